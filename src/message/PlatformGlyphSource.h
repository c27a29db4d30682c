// The message window's glyph source on the platform font service: fonts are selected into
// one device context (the glyph mask's, or a memory DC of its own when there is none).
#pragma once
#include <vector>

#include "message/GlyphSource.h"
#include "platform/Graphics.h"

class PlatformGlyphSource : public GlyphSource {
public:
    explicit PlatformGlyphSource(platform::DeviceContext dc = nullptr);
    PlatformGlyphSource(const PlatformGlyphSource&) = delete;
    PlatformGlyphSource& operator=(const PlatformGlyphSource&) = delete;
    ~PlatformGlyphSource() override;

    int SelectFont(const LogFont& font) override;
    void ReleaseFont() override;
    int GetAbcWidths(uint32_t code, AbcWidths* out) override;
    int32_t GetGlyphGrey(uint32_t code, GlyphMetrics* metrics, uint8_t* buffer, int32_t size) override;
    int32_t GetAscent() override;
    void TextOut(PixelSurface* surface, int32_t x, int32_t y, const char* text, uint32_t colour) override;

    platform::DeviceContext GetDC() const { return dc_; }

private:
    struct Selection {
        platform::FontHandle font;
        platform::FontHandle previous;
    };
    platform::DeviceContext dc_ = nullptr;
    bool ownDC_ = false;
    std::vector<Selection> selections_;
};
