/*
 * Measures glyphs, fetches their grey bitmaps and draws plain text through a GDI-style device
 * context. SelectFont creates a font and pushes it on a stack with the font it displaced; the
 * measuring calls then use whatever is selected in dc_, and ReleaseFont undoes the latest
 * selection. Each successful SelectFont therefore needs one ReleaseFont, in reverse order. TextOut
 * draws on the target surface's own context, so it carries the top font across for the length of
 * the call.
 */
#include "message/PlatformGlyphSource.h"

#include <cstring>

#include "engine/Surface.h"
#include "platform/Font.h"

PlatformGlyphSource::PlatformGlyphSource(platform::DeviceContext dc) : dc_(dc) {
    if (dc_ == nullptr) {
        dc_ = platform::CreateCompatibleDC(nullptr);
        // Only a context created here is marked as owned; one passed in is left for the caller to
        // delete.
        ownDC_ = dc_ != nullptr;
    }
}

PlatformGlyphSource::~PlatformGlyphSource() {
    while (!selections_.empty()) ReleaseFont();
    if (ownDC_) platform::DeleteDC(dc_);
}

int PlatformGlyphSource::SelectFont(const LogFont& font) {
    if (dc_ == nullptr) return 0;
    platform::FontHandle handle = platform::CreateFontIndirect(&font);
    if (handle == nullptr) return 0;
    selections_.push_back({handle, platform::SelectObject(dc_, handle)});
    return 1;
}

void PlatformGlyphSource::ReleaseFont() {
    if (selections_.empty()) return;
    Selection selection = selections_.back();
    selections_.pop_back();
    // The old font goes back first, because a font should not be deleted while it is selected into
    // a context.
    if (selection.previous != nullptr) platform::SelectObject(dc_, selection.previous);
    platform::DeleteObject(selection.font);
}

int PlatformGlyphSource::GetAbcWidths(uint32_t code, AbcWidths* out) {
    if (!platform::GetCharABCWidths(dc_, code, code, out)) {
        *out = {};
        return 0;
    }
    return 1;
}

// A null buffer passes size 0, which turns the call into a size query. The result is a byte count,
// 0 for a glyph without a bitmap, or -1 on failure.
int32_t PlatformGlyphSource::GetGlyphGrey(uint32_t code, GlyphMetrics* metrics, uint8_t* buffer, int32_t size) {
    uint32_t result = platform::GetGlyphOutline(dc_, code, platform::GGO_GRAY8_BITMAP, metrics,
                                                buffer != nullptr ? static_cast<uint32_t>(size) : 0, buffer);
    return result == platform::kGdiError ? -1 : static_cast<int32_t>(result);
}

int32_t PlatformGlyphSource::GetAscent() {
    platform::TextMetrics metrics = {};
    return platform::GetTextMetrics(dc_, &metrics) ? metrics.ascent : 0;
}

void PlatformGlyphSource::TextOut(PixelSurface* surface, int32_t x, int32_t y, const char* text, uint32_t colour) {
    if (surface == nullptr || text == nullptr) return;
    platform::DeviceContext target = surface->GetDC();
    if (target == nullptr) return;
    // The text goes out in the font selected here.
    platform::FontHandle font = selections_.empty() ? nullptr : selections_.back().font;
    // When the target is dc_ itself, the font is already selected there, so before stays null and
    // nothing is restored afterwards.
    platform::FontHandle before = font != nullptr && target != dc_ ? platform::SelectObject(target, font) : nullptr;
    platform::SetBkMode(target, platform::TRANSPARENT);
    platform::SetTextAlign(target, platform::TA_LEFT | platform::TA_TOP);
    platform::SetTextColor(target, colour);
    platform::TextOut(target, x, y, text, static_cast<int>(std::strlen(text)));
    if (before != nullptr) platform::SelectObject(target, before);
    surface->ReleaseDC();
}
