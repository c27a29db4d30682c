// Single-instance rule (stands in for "a window with the same class and title exists").
#pragma once

namespace platform {

// Takes an advisory lock on a file named after `identity` in $XDG_RUNTIME_DIR (else /tmp).
// Returns false when another process holds it. The lock lasts until the process ends.
bool AcquireSingleInstance(const char* identity);

}  // namespace platform
