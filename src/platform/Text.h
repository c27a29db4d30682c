// Conversion of the program's code page 932 text where it leaves the program (window titles,
// message boxes, file names, font names, the terminal).
#pragma once
#include <cstddef>
#include <string>

namespace platform {

// Code page 932 bytes to UTF-8. Bytes that do not convert become U+FFFD; never fails.
std::string Cp932ToUtf8(const char* text);

// UTF-8 to code page 932. Characters without a code page 932 form become '?'.
std::string Utf8ToCp932(const char* text);

// The offset of the first byte of `bytes` that does not begin a code page 932 character (a
// byte that is no character, a lead byte without its trail byte, an unassigned pair), or
// `length` when every byte belongs to one. Without a code page 932 converter it reports
// `length`: no fault is claimed that could not be checked.
size_t FindNonCp932(const char* bytes, size_t length);

}  // namespace platform
