/*
 * Draws text from a settings record that the object owns. The setters only change the record; Draw
 * builds a platform font from it, uses it and deletes it again, so a change shows at the next
 * Draw. DrawOnSurface borrows a surface's DC around the same call. If the constructor could not
 * allocate the record, the setters and Draw report kStatusNoMemory.
 */
#include "engine/Font.h"

#include <cstring>
#include <new>

#include "engine/Surface.h"

const char kDefaultFaceName[] = "ＭＳ ゴシック";

Font::Font() : record_(new (std::nothrow) FontRecord) { ResetRecord(record_); }

Font::~Font() { delete record_; }

int Font::Draw(platform::DeviceContext dc, int x, int y, const char* text) {
    if (dc == nullptr || text == nullptr) return kStatusNullPointer;
    if (record_ == nullptr) return kStatusNoMemory;
    platform::FontHandle font = platform::CreateFontIndirect(&record_->logFont);
    if (font == nullptr) return kStatusNotCreated;
    platform::FontHandle previous = platform::SelectObject(dc, font);
    // Keeps the background, so that a later pass does not wipe out the passes drawn beneath it.
    platform::SetBkMode(dc, platform::TRANSPARENT);
    platform::SetTextAlign(dc, platform::TA_LEFT | platform::TA_TOP);
    int length = static_cast<int>(std::strlen(text));
    // The shadow goes first so that the text covers it. At (10, 20) with both flags on, the shadow
    // lands at (11, 21) and (12, 21), and the text at (11, 20) and (10, 20). Only the value 1
    // turns a flag on.
    if (record_->shadowOn == 1) {
        platform::SetTextColor(dc, record_->shadowColor);
        platform::TextOut(dc, x + 1, y + 1, text, length);
        if (record_->doubleDrawOn == 1) platform::TextOut(dc, x + 2, y + 1, text, length);
    }
    platform::SetTextColor(dc, record_->textColor);
    if (record_->doubleDrawOn == 1) platform::TextOut(dc, x + 1, y, text, length);
    platform::TextOut(dc, x, y, text, length);
    // The font must be out of the DC before it can be deleted.
    platform::SelectObject(dc, previous);
    platform::DeleteObject(font);
    return kStatusOk;
}

int Font::DrawOnSurface(Surface* surface, int x, int y, const char* text) {
    if (surface == nullptr || text == nullptr) return kStatusNullPointer;
    platform::DeviceContext dc = surface->GetDC();
    if (dc == nullptr) return kStatusNoDC;
    int status = Draw(dc, x, y, text);
    int released = surface->ReleaseDC();
    // The DC is released even after a failed Draw, whose status takes precedence.
    return status != kStatusOk ? status : released;
}

int Font::ResetRecord(FontRecord* record) {
    if (record == nullptr) return kStatusNullPointer;
    std::memset(record, 0, sizeof *record);
    record->size = kFontRecordSize;
    record->logFont.height = 16;
    record->logFont.width = 8;
    record->logFont.weight = platform::FW_NORMAL;
    record->logFont.charSet = kGameCharSet;
    // Copies at most size - 1 bytes; the memset above supplies the terminator.
    std::strncpy(record->logFont.faceName, kDefaultFaceName, sizeof record->logFont.faceName - 1);
    record->textColor = 0x00FFFFFF;
    record->shadowColor = 0x00000000;
    record->shadowOn = 0;
    record->doubleDrawOn = 1;
    return kStatusOk;
}

int Font::Reset() { return ResetRecord(record_); }

int Font::SetRecord(const FontRecord* record) {
    if (record == nullptr) return kStatusNullPointer;
    if (record->size != kFontRecordSize) return kStatusBadRecordSize;
    if (record_ == nullptr) return kStatusNoMemory;
    std::memcpy(record_, record, sizeof *record_);
    return kStatusOk;
}

int Font::SetSize(int32_t n) {
    if (record_ == nullptr) return kStatusNoMemory;
    // A size of 24 gives 12 × 24 cells. A size of 1 changes only the height, since half of it
    // would be 0, and 0 or less changes nothing.
    if (n > 1) record_->logFont.width = n / 2;
    if (n > 0) record_->logFont.height = n;
    return kStatusOk;
}

int Font::SetWidthHeight(int32_t width, int32_t height) {
    if (record_ == nullptr) return kStatusNoMemory;
    // Each value is taken separately, so 0 or less keeps the current one.
    if (width > 0) record_->logFont.width = width;
    if (height > 0) record_->logFont.height = height;
    return kStatusOk;
}

int Font::SetFaceName(const char* name) {
    if (name == nullptr) return kStatusOk;
    if (record_ == nullptr) return kStatusNoMemory;
    // Cut at a whole character, so that no lead byte is left without its trail byte.
    size_t limit = sizeof record_->logFont.faceName - 1;
    size_t length = 0;
    while (name[length] != '\0') {
        // A byte from 0x81 up is taken together with the next one, unless that is the terminator,
        // which must not be stepped over. With one byte of room left, a step of 2 ends the loop.
        size_t step = static_cast<unsigned char>(name[length]) >= 0x81 && name[length + 1] != '\0' ? 2 : 1;
        if (length + step > limit) break;
        length += step;
    }
    std::memcpy(record_->logFont.faceName, name, length);
    record_->logFont.faceName[length] = '\0';
    return kStatusOk;
}

int Font::SetItalic(uint8_t italic) {
    if (record_ == nullptr) return kStatusNoMemory;
    record_->logFont.italic = italic;
    return kStatusOk;
}

int Font::SetDoubleDraw(uint8_t on) {
    if (record_ == nullptr) return kStatusNoMemory;
    record_->doubleDrawOn = on;
    return kStatusOk;
}

int Font::SetShadow(uint8_t on) {
    if (record_ == nullptr) return kStatusNoMemory;
    record_->shadowOn = on;
    return kStatusOk;
}

int Font::SetTextColor(uint32_t colour) {
    if (record_ == nullptr) return kStatusNoMemory;
    record_->textColor = colour;
    return kStatusOk;
}

int Font::SetShadowColor(uint32_t colour) {
    if (record_ == nullptr) return kStatusNoMemory;
    record_->shadowColor = colour;
    return kStatusOk;
}

// This is the live record, still owned by the font: edits through it skip SetRecord's size check
// and affect the next Draw.
FontRecord* Font::GetRecord() { return record_; }
