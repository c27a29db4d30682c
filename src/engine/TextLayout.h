// Lays a text with its own in-line markup out on a private 32-bit surface: line breaking at a
// width limit, hanging punctuation, whole-word wrap, font, colour, margin and pen changes from
// '@' codes, and text variables. The owner blits the surface with the style's colour key.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/Font.h"
#include "engine/StatusCode.h"
#include "engine/String.h"

class DisplayDevice;
class PixelSurface;

constexpr uint16_t kTextStyleSize = 96;

struct TextStyle {
    uint16_t size;  // must hold kTextStyleSize
    uint16_t reserved;
    FontRecord font;
    uint32_t colourKey;  // 0x00RRGGBB
    uint16_t penX;
    uint16_t penY;  // bottom of the current line
    uint16_t leftMargin;
    uint16_t rightMargin;
    uint16_t lineHeight;
    uint16_t lineGap;
};
static_assert(sizeof(TextStyle) == kTextStyleSize, "TextStyle is handed over whole");
static_assert(offsetof(TextStyle, font) == 4 && offsetof(TextStyle, colourKey) == 80, "TextStyle layout");
static_assert(offsetof(TextStyle, penX) == 84 && offsetof(TextStyle, lineGap) == 94, "TextStyle layout");

class TextLayout {
public:
    static constexpr uint16_t kKinsoku = 0x0001;
    static constexpr uint16_t kWordWrap = 0x0100;
    static constexpr int32_t kVariableCount = 100;
    static constexpr uint32_t kDefaultColourKey = 0x00FF00FF;

    TextLayout();
    TextLayout(const TextLayout&) = delete;
    TextLayout& operator=(const TextLayout&) = delete;

    virtual int SetText(const char* text);
    // Lays out one run (one style, one line) into the line buffer.
    virtual int LayoutLine();
    // Applies the '@' code at the read position; 7 when none stands there.
    virtual int ApplyMarkup();
    virtual int32_t ReadDecimal(int32_t digits);
    virtual uint32_t ReadColor();
    virtual void Unused() {}
    // 1 when the alphanumeric word at the read position does not fit on the line.
    virtual int WordFits();
    virtual void BeginText();
    virtual void StartLine();
    virtual void NewLine();
    virtual void EndText() {}
    virtual int DrawLine(const char* run);
    virtual ~TextLayout();
    virtual int Attach(DisplayDevice* device, int32_t width, int32_t height);
    virtual int Detach();
    virtual void SetFlags(uint16_t value) { flags_ = value; }
    virtual PixelSurface* GetSurface() { return surface_; }
    virtual int GetDefaultStyle(TextStyle* out);
    virtual int ResetStyle();
    virtual int SetStyle(const TextStyle* style);
    virtual int SetDefaultKinsoku();
    virtual int SetKinsoku(const char* list);
    virtual int ClearAndRender(const char* text);
    virtual int ClearSurface();
    virtual int ResetAndRender(const char* text);
    virtual int RenderAll(const char* text);
    virtual int BeginTypewriter(const char* text);
    virtual int AppendText(const char* text);
    virtual int DrawNextChar();
    virtual int IsFinished() const { return finished_ ? 1 : 0; }

    // Read access for the owners and the tests.
    const TextStyle& BaseStyle() const { return base_; }
    const TextStyle& CurrentStyle() const { return current_; }
    const char* Variable(int32_t n) const;
    const char* StoredText() const { return text_.CStr(); }
    uint16_t Flags() const { return flags_; }

private:
    char At(int32_t offset) const;
    bool IsKinsoku(const char* pair) const;
    int32_t CharWidth() const { return current_.font.logFont.width; }
    int32_t FontHeight() const { return current_.font.logFont.height; }
    int32_t Limit() const;
    void DefineVariable();
    void AlignAfterBreak(char code);
    void FreeVariables();
    // The variables being expanded, one bit each.
    struct VariableSet {
        uint64_t bits[2] = {0, 0};
        bool Has(int n) const { return (bits[n / 64] >> (n % 64)) & 1u; }
        VariableSet With(int n) const {
            VariableSet next = *this;
            next.bits[n / 64] |= uint64_t{1} << (n % 64);
            return next;
        }
    };
    void Expand(const char* text, VariableSet active, std::string* out, int depth) const;

    uint16_t flags_ = kKinsoku | kWordWrap;
    String kinsoku_;
    int32_t wordScanEnd_ = 0;
    int32_t readPos_ = 0;
    int32_t typeRunPos_ = 0;  // next character of the typewriter's run
    int32_t typePos_ = 0;
    String text_;
    String line_;
    bool finished_ = false;
    bool breakPending_ = false;
    int32_t extraGap_ = 0;
    int32_t alignX_ = -1;  // pen x for the line after an @NC, @NM or @NR break
    bool lineHasText_ = false;
    TextStyle base_ = {};
    TextStyle current_ = {};
    char* variables_[kVariableCount] = {};
    DisplayDevice* device_ = nullptr;
    PixelSurface* surface_ = nullptr;
    Font font_;
};
