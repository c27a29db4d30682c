#include "platform/Text.h"

#include <iconv.h>

#include <cerrno>
#include <cstring>

namespace platform {
namespace {

std::string Convert(const char* text, const char* to, const char* from, const char* replacement) {
    std::string out;
    if (text == nullptr) return out;
    iconv_t cd = iconv_open(to, from);
    // Without a converter for this pair the input bytes come back unchanged.
    if (cd == reinterpret_cast<iconv_t>(-1)) return text;
    char* in = const_cast<char*>(text);
    size_t inLeft = std::strlen(text);
    char buffer[256];
    while (inLeft > 0) {
        char* outPtr = buffer;
        size_t outLeft = sizeof buffer;
        size_t r = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
        out.append(buffer, static_cast<size_t>(outPtr - buffer));
        if (r == static_cast<size_t>(-1)) {
            // E2BIG only means the buffer is full: iconv has moved in and inLeft past what it
            // converted, so the loop resumes there.
            if (errno == E2BIG) continue;
            // Invalid or incomplete sequence: replace one byte and go on.
            out += replacement;
            ++in;
            --inLeft;
            // A UTF-8 character without a target form: skip its continuation bytes too.
            if (std::strcmp(from, "UTF-8") == 0) {
                // Continuation bytes look like 10xxxxxx, so a three-byte character yields one '?',
                // not three.
                while (inLeft > 0 && (static_cast<unsigned char>(*in) & 0xC0) == 0x80) {
                    ++in;
                    --inLeft;
                }
            }
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
        }
    }
    iconv_close(cd);
    return out;
}

}  // namespace

std::string Cp932ToUtf8(const char* text) { return Convert(text, "UTF-8", "CP932", u8"\uFFFD"); }

std::string Utf8ToCp932(const char* text) { return Convert(text, "CP932", "UTF-8", "?"); }

size_t FindNonCp932(const char* bytes, size_t length) {
    if (bytes == nullptr || length == 0) return length;
    iconv_t cd = iconv_open("UTF-32LE", "CP932");
    if (cd == reinterpret_cast<iconv_t>(-1)) return length;
    char* in = const_cast<char*>(bytes);
    size_t inLeft = length;
    char buffer[1024];
    while (inLeft > 0) {
        char* outPtr = buffer;
        size_t outLeft = sizeof buffer;
        if (iconv(cd, &in, &inLeft, &outPtr, &outLeft) != static_cast<size_t>(-1)) break;
        if (errno != E2BIG) break;  // EILSEQ, or EINVAL for a lead byte at the very end
    }
    iconv_close(cd);
    return length - inLeft;
}

}  // namespace platform
