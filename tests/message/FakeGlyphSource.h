// A font of fixed metrics for the message window's tests: a byte is half the font height
// wide, a two-byte character the full height; every glyph is a solid box of grey level 64 the
// size of its advance and the height, but blanks, which have a 1×1 empty box.
#pragma once
#include <cstring>
#include <string>
#include <vector>

#include "message/GlyphSource.h"

class FakeGlyphSource : public GlyphSource {
public:
    int SelectFont(const LogFont& font) override {
        stack.push_back(font);
        selected.push_back(font);
        return 1;
    }
    void ReleaseFont() override {
        if (!stack.empty()) stack.pop_back();
    }
    int GetAbcWidths(uint32_t code, AbcWidths* out) override {
        int32_t height = Height();
        *out = {0, static_cast<uint32_t>(code < 0x100 ? height / 2 : height), 0};
        return 1;
    }
    int32_t GetGlyphGrey(uint32_t code, GlyphMetrics* metrics, uint8_t* buffer, int32_t size) override {
        if (missing == code) return -1;
        bool blank = code == ' ' || code == 0x8140;
        uint32_t w = blank ? 1 : static_cast<uint32_t>(code < 0x100 ? Height() / 2 : Height()) + extraBlackBox;
        uint32_t h = blank ? 1 : static_cast<uint32_t>(Height());
        *metrics = {w, h, 0, Height(), static_cast<int16_t>(w), 0};
        int32_t needed = static_cast<int32_t>(((w + 3) & ~3u) * h);
        if (buffer != nullptr) {
            if (size < needed) return -1;
            std::memset(buffer, blank ? 0 : level, static_cast<size_t>(needed));
        }
        return needed;
    }
    int32_t GetAscent() override { return Height(); }
    void TextOut(PixelSurface*, int32_t x, int32_t y, const char* text, uint32_t colour) override {
        outputs.push_back({x, y, text, colour});
    }

    int32_t Height() const { return stack.empty() ? 20 : stack.back().height; }

    struct Output {
        int32_t x;
        int32_t y;
        std::string text;
        uint32_t colour;
    };
    std::vector<LogFont> stack;
    std::vector<LogFont> selected;
    std::vector<Output> outputs;
    uint32_t missing = 0xFFFFFFFF;
    uint32_t extraBlackBox = 0;
    uint8_t level = 64;
};
