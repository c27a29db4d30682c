// Program location and file names (stands in for GetModuleFileName and the Windows file-name
// rules). The game works with Windows-style names in code page 932; these turn them into paths
// that the POSIX file calls accept.
#pragma once
#include <string>

namespace platform {

// The program's own path, as a Windows-style name: code page 932, `\` separators, for example
// "\home\me\game\velmo". Empty when /proc/self/exe cannot be read.
std::string GetModuleFileName();

// Test hook: makes GetModuleFileName report `path` (native, UTF-8) instead, so that a test can
// play from a folder of its own. Empty restores the real path.
void SetModuleFileNameForTests(const std::string& path);

// Turns a name given with `\` or `/` separators (code page 932) into a native UTF-8 path. Each
// component that does not exist by its exact name is looked up in its folder ignoring case
// (data sets made on Windows mix cases); where several match, the first in name order wins.
// Components that match nothing are kept as given, so that a file can still be created there.
std::string NativePath(const char* name);

}  // namespace platform
