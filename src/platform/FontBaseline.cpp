/*
 * Renders a text glyph by glyph with a FreeType library and face opened for that one call, after
 * converting it to UTF-8 and splitting it into code points.
 */
#include "platform/FontBaseline.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <string>

#include "platform/Text.h"

namespace platform {

namespace {

// Next code point of UTF-8 text; advances i.
uint32_t NextCodePoint(const std::string& s, size_t* i) {
    auto c = static_cast<unsigned char>(s[*i]);
    int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
    // Keeps the payload bits of the first byte; each following byte adds six. For E3 81 82 that is
    // 3, then 0xC1, then 0x3042. Text that ends early yields what was gathered.
    uint32_t code = extra == 0 ? c : c & (0x3F >> extra);
    ++*i;
    for (int k = 0; k < extra && *i < s.size(); ++k, ++*i) code = (code << 6) | (static_cast<unsigned char>(s[*i]) & 0x3F);
    return code;
}

}  // namespace

int RenderTextUncached(const char* nativeFontFile, int pixelHeight, const char* text) {
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0) return -1;
    FT_Face face = nullptr;
    if (FT_New_Face(library, nativeFontFile, 0, &face) != 0) {
        FT_Done_FreeType(library);
        return -1;
    }
    FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixelHeight));
    std::string utf8 = Cp932ToUtf8(text);
    int rendered = 0;
    for (size_t i = 0; i < utf8.size();) {
        uint32_t code = NextCodePoint(utf8, &i);
        if (FT_Load_Char(face, code, FT_LOAD_RENDER) == 0) ++rendered;
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    return rendered;
}

}  // namespace platform
