// Conversion of the program's code page 932 text where it leaves the program (window titles,
// message boxes, file names, font names, the terminal).
#pragma once
#include <string>

namespace platform {

// Code page 932 bytes to UTF-8. Bytes that do not convert become U+FFFD; never fails.
std::string Cp932ToUtf8(const char* text);

// UTF-8 to code page 932. Characters without a code page 932 form become '?'.
std::string Utf8ToCp932(const char* text);

}  // namespace platform
