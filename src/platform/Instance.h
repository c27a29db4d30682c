// Single-instance rule (stands in for "a window with the same class and title exists").
#pragma once

namespace platform {

// Takes an advisory record lock on a file named after `identity` in $XDG_RUNTIME_DIR (else
// /tmp). Returns false, with a line on standard error, when another process holds it. The
// lock lasts until the process ends; a forked child does not hold it; a second call in the
// same process succeeds.
bool AcquireSingleInstance(const char* identity);

}  // namespace platform
