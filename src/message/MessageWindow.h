// The game's text box: its surfaces and frame, the button bar and auto/skip indicator, the
// installed font families and face list, the layout of message markup into text runs and
// glyph records, and the glyph-by-glyph reveal.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "engine/Rect.h"
#include "engine/String.h"
#include "message/GlyphInfo.h"
#include "message/GlyphSource.h"
#include "message/LogFont.h"
#include "message/MessageValueSource.h"
#include "message/PlatformGlyphSource.h"
#include "message/TextRun.h"

class PixelSurface;
struct FontFamilyTable;

// Value of a hexadecimal digit ('0'-'9', 'A'-'F', 'a'-'f'); any other character counts 0.
int32_t HexDigitValue(char c);
// Character code of a two-byte character: lead byte × 256 + trail byte.
inline uint32_t DoubleByteCode(const char* c) {
    return static_cast<uint32_t>(static_cast<unsigned char>(c[0])) * 256u + static_cast<unsigned char>(c[1]);
}

class MessageWindow {
public:
    static constexpr int32_t kLogSize = 61;
    static constexpr int32_t kFaceCapacity = 100;
    static constexpr int32_t kSurfaceCount = 14;
    static constexpr int32_t kLineWidth = 660;
    static constexpr int32_t kMarkupCapacity = 1000;  // 999 bytes and the NUL
    static constexpr int32_t kChoiceMarkupCapacity = 200;
    static constexpr uint32_t kMaskKeyAntiAliased = 0xFF000000;
    // Magenta with a zero top byte, as text output leaves it, so that the keyed copy skips it.
    static constexpr uint32_t kMaskKeyPlain = 0x00FF00FF;
    // Face of the message font when the settings and fonttype.txt name none.
    static constexpr const char* kDefaultFace = "ＭＳ ゴシック";

    enum SurfaceIndex : int32_t {
        kStyleImage = 0,  // 0..4, one per style
        kClean = 5,
        kComposed = 6,
        kLogImage = 7,
        kLogSnapshot = 8,
        kGlyphMask = 9,
        kShadowColour = 10,
        kTextColour = 11,
        kIndicatorImage = 12,
        kIndicatorBack = 13,
    };

    MessageWindow();
    MessageWindow(const MessageWindow&) = delete;
    MessageWindow& operator=(const MessageWindow&) = delete;
    virtual ~MessageWindow();

    // Object and start-up.
    int Init();
    void Release();
    void SetStyle(int32_t value);
    void BuildFontTemplate();
    void SetFaceName(const char* name);
    void SelectFace(int32_t n);
    void AddFace(const char* name);
    int IsFontInstalled(const char* name) const;
    void SetBaseFace(const char* name);
    // One family reported by the enumeration: kept unless the table is full, it is a raster
    // or device font, or its name marks a vertical or private font.
    static void AddFontFamily(FontFamilyTable* table, const char* name, int rasterOrDevice);
    // Acts on the tokens of fonttype.txt after the face: anti-aliasing, size, list request.
    // Returns 1 when fontlist.log is asked for.
    int ApplyFontSettings(const char* face, int32_t antiAlias, int32_t size, int32_t writeList);
    // Writes the family names, one per line, into `path` (deleted first).
    static int WriteFontList(const char* path);

    // Box and bar.
    void ToggleVisible(PixelSurface* surface);
    void RestartReveal(PixelSurface* surface);
    void CaptureBackground(PixelSurface* surface);
    void ComposeFrame();
    void DrawWindow(PixelSurface* surface);
    void DrawButtonBar(PixelSurface* surface, int32_t highlighted, int32_t autoOn, int32_t skipOn);
    // The box's own picture where the buttons and the auto/skip indicator were: a wait that
    // takes no bar clicks shows no bar.
    void HideButtonBar(PixelSurface* surface);
    void DrawHook(PixelSurface*, int32_t, int32_t, int32_t) {}
    void ResetTextRect();
    void ApplyConfigColours();

    // Log storage (the log itself is pushed and shown elsewhere).
    void ClearLog();
    // Replaces entry i's parts with copies (null leaves a part absent). 0 for a bad index.
    int SetLogEntry(int32_t i, const char* voice, const char* name, const char* text);
    // Pushes a message as entry 0 (any part may be null), expanding its references, and writes
    // the save comment; `nameOut` (may be null) receives the expanded name for the lip-sync.
    void PushLog(const char* voice, const char* name, const char* text, char* nameOut);
    // String, local and global flag references and aliases replaced by their values now.
    void ExpandText(String* out, const char* text);
    // Replaces each given part of entry 0 with a copy, without expansion (a clicked choice).
    void SetLatestLog(const char* voice, const char* name, const char* text);
    // Plays entry i's voice once, when it has one.
    void ReplayLogVoice(int32_t index);

    // Log screen: three entries at a time over the darkened game picture, newest at the bottom.
    void OpenLogScreen();
    void DrawLogPage();
    void DrawLogButtons(PixelSurface* surface, int32_t highlighted);
    // Plays the voice of the row of zone 4 (bottom), 5 or 6 (top) once.
    void ReplayLogVoiceAt(int32_t zone);

    // Layout.
    // Lays log entry 0..60 out into the run and glyph lists and draws the glyph mask; -1 for
    // a bad index or an entry without name and text. The caller restarts the reveal.
    int LayoutEntry(int32_t index);
    void LayoutText(char* text, TextRun* run, GlyphInfo* glyph, int32_t speaker);
    // The text of a message without its '@' codes, for places that show it through another
    // markup (the save list's preview); two-byte characters are kept whole.
    static std::string PlainText(const char* markup);
    TextRun* CloseRun(TextRun* run, int32_t lineX, char* runText);
    void StateToLogFont(LogFont* out) const;
    void CreateFont(const LogFont& font);
    void RecreateFont(const LogFont& font);
    void ReleaseFont();
    void FreeRuns();
    void FreeGlyphs();

    // Glyphs and reveal.
    void RenderRuns(int32_t logIndex);
    // Grey coverage of the text in the font's selected font, the first cell's top-left at
    // (x, y). Callers holding a DC with a font selected wrap it in a PlatformGlyphSource.
    void DrawAntiAliasedText(GlyphSource* font, int32_t x, int32_t y, const char* text, PixelSurface* surface);
    int32_t MeasureGlyph(GlyphSource* font, uint32_t code, AbcWidths* abc, int32_t* bitmapSize, int singleByte);
    uint8_t* FetchGlyphBitmap(GlyphSource* font, uint32_t code, GlyphMetrics* metrics, int32_t size);
    // Draws the pending name glyphs and the next glyph; 1 while glyphs remain. A log index
    // below 0 means the current entry; the log page passes 1.
    int RevealGlyph(PixelSurface* surface, int32_t logIndex, int32_t logPage);

    int32_t currentEntry = 0;
    LogFont fontTemplate = {};
    int32_t defaultFontSize = 20;
    Rect barRect = {198, 457, 800, 485};
    Rect windowRect = {0, 444, 800, 600};
    Rect textRect = {20, 456, 750, 595};
    PixelSurface* surfaces[kSurfaceCount] = {};
    uint32_t indicatorDeadline = 0;
    int32_t indicatorFrame = 0;
    int32_t shown = 1;
    int32_t style = 0;
    int32_t glyphWait = 0;
    char* logVoice[kLogSize] = {};
    char* logName[kLogSize] = {};
    char* logText[kLogSize] = {};
    TextRun* runs = nullptr;
    GlyphInfo* glyphs = nullptr;
    GlyphInfo* revealCursor = nullptr;
    int32_t runStartX = 0;
    int32_t maskRow = 0;
    int32_t xInLine = 0;
    int32_t glyphY = 4;
    int32_t indent = 0;
    int32_t fontSize = 20;
    int32_t bold = 0;
    uint8_t italic = 0;
    int32_t nameGlyph = 0;
    uint32_t textColour = 0x00FFFFFF;
    uint32_t shadowColour = 0x00888888;
    uint32_t defaultTextColour = 0x00FFFFFF;
    uint32_t defaultShadowColour = 0x00444444;
    int32_t sizeChanged = 0;
    int32_t nextGlyphKind = kGlyphPlain;
    String faces[kFaceCapacity];
    int32_t faceCount = 1;
    int32_t selectedFace = 0;
    // The measuring font: the glyph source with the layout's font selected into it.
    GlyphSource* glyphSource = nullptr;
    int32_t fontSelected = 0;
    uint32_t maskKeyColour = kMaskKeyAntiAliased;
    uint32_t shadowColourCache = 0x00444444;
    uint32_t textColourCache = 0x00FFFFFF;
    int32_t logTop = 0;
    int32_t logCount = 0;
    // Where markup reads flag values and system messages.
    const MessageValueSource* valueSource = nullptr;

private:
    // Name of face n, empty for one not listed.
    const char* FaceName(int32_t n) const;
    GlyphInfo* FillGlyph(GlyphInfo* glyph, int32_t width, bool adjustForSize);
    int32_t GlyphYForSize() const;
    int32_t MeasureMeasuring(uint32_t code, int singleByte);
    int32_t IndentAfterBreak(int32_t speaker);
    // Inserts text into the markup at `at`, keeping it within the markup's capacity.
    void InsertMarkup(char* at, const char* insert);
    int ApplyCode(char* text, int32_t* p, TextRun** run, GlyphInfo* glyph, int32_t lineX,
                  char* runText, int32_t speaker);
    void DrawGlyph(PixelSurface* dest, const GlyphInfo& glyph, int32_t logIndex, int32_t logPage);
    void LayoutMarkup(int32_t speaker);
    void LoadPictures();
    void EnumerateFontFamilies();
    void ReadFontSettingsFile();
    // Fills a colour surface with an opaque colour (0x00BBGGRR).
    void FillColourSurface(int32_t index, uint32_t colour);
    // Colour (0x00BBGGRR) and alpha of a settings colour entry.
    static uint32_t ConfigColour(int32_t entry);
    static int32_t ConfigAlpha(int32_t entry);
    // Fills the glyph mask with the mask key colour (a full 32-bit value, alpha byte kept).
    void FillGlyphMask();

    std::unique_ptr<PlatformGlyphSource> platformGlyphs_;
    // The log page's text under the three voice-button squares, rows 0 to 2 top to bottom.
    PixelSurface* pageSquares_ = nullptr;
    char markup_[kMarkupCapacity] = {};
    char* markupEnd_ = nullptr;  // one past the last usable byte of the markup being laid out
    GlyphInfo* lastTextGlyph_ = nullptr;  // the last glyph of the entry's text laid out so far
    int32_t insertions_ = 0;
    // The "@m" that ends the speaker's name in the markup being laid out: always the name's
    // end, even when the text after it begins with 's'.
    char* nameEnd_ = nullptr;
};
