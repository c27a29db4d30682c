// Random markup through the text layout, whole and one character per call: it must end, never
// read past its text, and keep its variables bounded however they refer to each other.
#include <cstdint>
#include <string>

#include "engine/TextLayout.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2 || size > 4096) return 0;
    TextLayout layout;
    layout.SetFlags(static_cast<uint16_t>((data[0] & 1) | (data[0] & 2) << 7));
    TextStyle style;
    layout.GetDefaultStyle(&style);
    style.rightMargin = static_cast<uint16_t>(data[1] * 4);
    layout.SetStyle(&style);
    // The rest is several texts split at NUL bytes, laid out in turn so that variables defined
    // by one serve the next.
    std::string texts(reinterpret_cast<const char*>(data + 2), size - 2);
    size_t start = 0;
    int pass = 0;
    while (start <= texts.size()) {
        size_t end = texts.find('\0', start);
        if (end == std::string::npos) end = texts.size();
        std::string text = texts.substr(start, end - start);
        if (pass++ % 2 == 0) {
            layout.ResetAndRender(text.c_str());
        } else {
            layout.BeginTypewriter(text.c_str());
            for (int steps = 0; steps < 100000 && !layout.IsFinished(); ++steps) {
                if (layout.DrawNextChar() != kStatusOk) break;
            }
        }
        start = end + 1;
    }
    return 0;
}
