// A complete description of how a piece of text is drawn (face, size, weight, colours, a
// one-pixel shadow and a double-drawn bold effect) and the drawing of a string with it.
#pragma once
#include <cstddef>
#include <cstdint>

#include "engine/StatusCode.h"
#include "platform/Font.h"
#include "platform/Graphics.h"

class Surface;

// The face that fonts use until the settings, fonttype.txt or the script name another; the
// settings record's font face starts from it too.
extern const char kDefaultFaceName[];

// Character set number that every font of the game is created with.
constexpr uint8_t kGameCharSet = 134;

constexpr uint16_t kFontRecordSize = 76;

struct FontRecord {
    uint16_t size;  // must hold kFontRecordSize
    uint16_t reserved;
    platform::LogFont logFont;
    uint32_t textColor;    // 0x00BBGGRR
    uint32_t shadowColor;  // 0x00BBGGRR
    uint8_t shadowOn;
    uint8_t doubleDrawOn;
    uint8_t reserved2[2];
};
static_assert(sizeof(FontRecord) == kFontRecordSize, "FontRecord is stored and handed over whole");
static_assert(offsetof(FontRecord, logFont) == 4, "FontRecord layout");
static_assert(offsetof(FontRecord, textColor) == 64 && offsetof(FontRecord, shadowColor) == 68, "FontRecord layout");
static_assert(offsetof(FontRecord, shadowOn) == 72 && offsetof(FontRecord, doubleDrawOn) == 73, "FontRecord layout");

class Font {
public:
    Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;
    virtual ~Font();

    // Draws the text at (x, y), the top-left of its cell: the shadow passes first, the text
    // last. A platform font is made for the call and deleted after it.
    virtual int Draw(platform::DeviceContext dc, int x, int y, const char* text);
    // Draw on the surface's device context; 23 when the surface has none.
    virtual int DrawOnSurface(Surface* surface, int x, int y, const char* text);
    virtual int ResetRecord(FontRecord* record);
    virtual int Reset();
    // Copies a whole record in; 8 when its size word is not 76.
    virtual int SetRecord(const FontRecord* record);
    // n > 1: width n / 2; n > 0: height n.
    virtual int SetSize(int32_t n);
    // Each is set only when above 0.
    virtual int SetWidthHeight(int32_t width, int32_t height);
    // Cut to 31 bytes; a null name changes nothing.
    virtual int SetFaceName(const char* name);
    virtual int SetItalic(uint8_t italic);
    virtual int SetDoubleDraw(uint8_t on);
    virtual int SetShadow(uint8_t on);
    virtual int SetTextColor(uint32_t colour);
    virtual int SetShadowColor(uint32_t colour);
    // The owned record; callers read and change it directly. Null when it could not be made.
    virtual FontRecord* GetRecord();

private:
    FontRecord* record_;
};
