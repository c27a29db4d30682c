// Opens a web address in the desktop's browser (stands in for ShellExecute's "open" verb).
#pragma once

namespace platform {

// Starts the desktop's opener (xdg-open) for an http or https address, without a shell and
// without waiting for it; 1 when it was started. Any other address, an address with control
// characters, no desktop session or no opener: 0, and nothing happens.
int OpenWebAddress(const char* address);

// 1 for an address OpenWebAddress accepts.
int IsWebAddress(const char* address);

}  // namespace platform
