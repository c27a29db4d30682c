// Laying out message markup: codes, line breaks, word wrap and hanging punctuation, into the
// run and glyph lists.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "app/Application.h"
#include "app/Globals.h"
#include "engine/String.h"
#include "engine/Surface.h"
#include "message/MessageText.h"
#include "message/MessageWindow.h"
#include "platform/MessageBox.h"

namespace {

// A log entry whose name equals this string is laid out as a choice: it gets no name line, and
// system message 7 is put before its text.
constexpr const char* kChoiceSpeaker = "選択";
constexpr int32_t kChoiceSystemMessage = 7;
// A string flag may itself hold a flag code; this bounds the insertions of one layout so that
// a flag that names itself cannot loop for ever.
constexpr int32_t kMaxInsertions = 64;

// Characters that may hang past the end of a full line, at most two of them.
const char* const kHangingPunctuation[] = {
    "」", "。", "）", "っ", "ッ", "ゃ", "ャ", "ゅ", "ュ", "』", "　", "？", "！", "♪", "、",
};

// Compares both bytes of the character with each table entry. A lead byte at the very end of the
// text is refused, so the caller can step two bytes after a match without passing the NUL.
bool IsHanging(const char* c) {
    if (!IsLeadByte(static_cast<unsigned char>(c[0])) || c[1] == '\0') return false;
    for (const char* hanging : kHangingPunctuation) {
        if (c[0] == hanging[0] && c[1] == hanging[1]) return true;
    }
    return false;
}

// Does not return, so callers go on to use the new record without a further check.
[[noreturn]] void OutOfMemory() {
    platform::MessageBox(nullptr, "メモリ確保に失敗しました", g_app.identity.CStr(), platform::MB_ICONEXCLAMATION);
    std::exit(0);
}

// A decimal number from at most `count` characters (fewer at the end of the text): leading
// blanks and a sign allowed, digits up to the first other character.
int32_t ReadNumber(const char* text, int32_t count, int32_t* consumed) {
    // Seven characters and the NUL; the longest number in the code table has four digits.
    char digits[8] = {};
    int32_t n = 0;
    // Counts every character taken, digit or not: with a count of 3, "12a" yields 12 and consumes
    // all three. Text without a leading number yields 0.
    while (n < count && n < 7 && text[n] != '\0') {
        digits[n] = text[n];
        ++n;
    }
    *consumed = n;
    return static_cast<int32_t>(std::strtol(digits, nullptr, 10));
}

// Reads RRGGBB and returns 0x00BBGGRR: "FF8000" becomes 0x000080FF. Characters that are not
// hexadecimal count as 0 but are consumed, and text that ends early leaves the remaining digits
// out, so "F" alone is red 15.
int32_t ReadColour(const char* text, int32_t* consumed) {
    int32_t n = 0;
    uint32_t rgb[3] = {};
    for (int32_t i = 0; i < 6 && text[i] != '\0'; ++i, ++n) {
        rgb[i / 2] = rgb[i / 2] * 16 + static_cast<uint32_t>(HexDigitValue(text[i]));
    }
    *consumed = n;
    return static_cast<int32_t>(rgb[0] | (rgb[1] << 8) | (rgb[2] << 16));
}

// Appends src to dest (holding at most capacity − 1 bytes), never splitting a two-byte
// character.
void AppendCut(char* dest, int32_t capacity, const char* src) {
    if (src == nullptr) return;
    size_t length = std::strlen(dest);
    size_t room = static_cast<size_t>(capacity) - 1;
    size_t i = 0;
    while (src[i] != '\0') {
        size_t n = IsMessageLeadByte(static_cast<unsigned char>(src[i])) && src[i + 1] != '\0' ? 2 : 1;
        // With a capacity of 5 and "abc" in dest, a two-byte character would need 5 bytes where 4
        // fit, so copying stops and "abc" stays whole. dest must already be NUL-terminated.
        if (length + n > room) break;
        std::memcpy(dest + length, src + i, n);
        length += n;
        i += n;
    }
    dest[length] = '\0';
}

enum MarkupCodeId {
    kCodeNewLine, kCodeParagraph, kCodeHalfLine, kCodeNameEnd, kCodeWait, kCodeFace, kCodeBold,
    kCodeItalic, kCodeTextColour, kCodeShadowColour, kCodeSize, kCodeStringFlag, kCodeLocalFlag,
    kCodeGlobalFlag, kCodeKeyWait, kCodeReset,
};

// The length covers the '@', the letters and a full argument, from which ApplyCode works out the
// argument's size: "ms" has 7 − 1 − 2 = 4 digits.
struct MarkupCode {
    const char* letters;
    int32_t length;  // with the '@'
    MarkupCodeId id;
};

// Longer codes first, so that "@ms" is not read as "@m".
const MarkupCode kMarkupCodes[] = {
    {"ms", 7, kCodeWait},          {"cc", 9, kCodeTextColour}, {"cs", 9, kCodeShadowColour},
    {"wh", 5, kCodeSize},          {"kw", 3, kCodeKeyWait},    {"n", 2, kCodeNewLine},
    {"p", 2, kCodeParagraph},      {"h", 2, kCodeHalfLine},    {"m", 2, kCodeNameEnd},
    {"l", 4, kCodeFace},           {"b", 2, kCodeBold},        {"i", 2, kCodeItalic},
    {"s", 5, kCodeStringFlag},     {"f", 5, kCodeLocalFlag},   {"g", 5, kCodeGlobalFlag},
    {"r", 2, kCodeReset},
};

// The first entry whose letters begin the text wins, whatever comes after them, so "@name" is a
// line break followed by "ame". The table's order therefore matters.
const MarkupCode* FindCode(const char* afterAt) {
    for (const MarkupCode& code : kMarkupCodes) {
        size_t n = std::strlen(code.letters);
        if (std::strncmp(afterAt, code.letters, n) == 0) return &code;
    }
    return nullptr;
}

// Used whenever no value source has been set on the window.
const GameValueSource kGameValues;

}  // namespace

int32_t HexDigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return 0;
}

// Gives an empty name, not null, for a number outside the list, so a face code with any number can
// be passed through.
const char* MessageWindow::FaceName(int32_t n) const {
    if (n < 0 || n >= faceCount || n >= kFaceCapacity) return "";
    const char* name = faces[n].CStr();
    return name != nullptr ? name : "";
}

// Builds a font from the template and the current layout state, with the width half the height:
// size 20 gives width 10. Bold takes effect only with anti-aliasing; otherwise the weight stays
// 400.
void MessageWindow::StateToLogFont(LogFont* out) const {
    *out = fontTemplate;
    out->height = fontSize;
    out->width = fontSize >> 1;
    out->italic = italic;
    out->weight = bold != 0 && g_app.g_antiAlias == 1 ? 700 : 400;
    // AppendCut adds to what is there, so the template's own face name has to be cleared first.
    std::memset(out->faceName, 0, sizeof out->faceName);
    AppendCut(out->faceName, sizeof out->faceName, FaceName(selectedFace));
}

void MessageWindow::CreateFont(const LogFont& font) {
    if (glyphSource == nullptr) return;
    // Remembers whether the selection worked, so that ReleaseFont does not release a font that was
    // not selected.
    fontSelected = glyphSource->SelectFont(font) != 0 ? 1 : 0;
}

void MessageWindow::ReleaseFont() {
    if (glyphSource != nullptr && fontSelected != 0) glyphSource->ReleaseFont();
    fontSelected = 0;
}

void MessageWindow::RecreateFont(const LogFont& font) {
    ReleaseFont();
    CreateFont(font);
}

int32_t MessageWindow::MeasureMeasuring(uint32_t code, int singleByte) {
    if (glyphSource == nullptr) return 0;
    AbcWidths abc;
    int32_t size = 0;
    return MeasureGlyph(glyphSource, code, &abc, &size, singleByte);
}

// When someone is speaking, the next line starts one opening bracket further in, under the first
// character after the bracket. Without a speaker, and for a choice, the indent is 0.
int32_t MessageWindow::IndentAfterBreak(int32_t speaker) {
    return speaker == 1 ? MeasureMeasuring(DoubleByteCode("「"), 0) : 0;
}

// Stores the collected text with the current state, empties runText and returns the record for the
// next run. The caller must continue with the returned record. It has to run before a code changes
// font or colour, since the state it stores belongs to the text before the code.
TextRun* MessageWindow::CloseRun(TextRun* run, int32_t lineX, char* runText) {
    run->x = runStartX;
    run->y = maskRow;
    std::memset(run->text, 0, sizeof run->text);
    AppendCut(run->text, TextRun::kTextCapacity, runText);
    run->used = 1;
    run->bold = bold;
    run->textColour = textColour;
    run->shadowColour = shadowColour;
    // The run is drawn with the font it was measured with, bold and italic included.
    StateToLogFont(&run->font);
    runStartX = lineX;
    // Records from an earlier layout are used again, and the list grows only when it is too short.
    if (run->next == nullptr) {
        run->next = new (std::nothrow) TextRun();
        if (run->next == nullptr) OutOfMemory();
    }
    runText[0] = '\0';
    return run->next;
}

// Lines the feet of differently sized glyphs up. With a default size of 20 and glyphY 4, size 12
// starts at 4 + 8 = 12 and ends at 24 like the default; size 30 starts at 4 − 10 + 3 = −3, a tenth
// of its size lower than a strict alignment.
int32_t MessageWindow::GlyphYForSize() const {
    if (sizeChanged == 1 && fontSize != defaultFontSize) {
        if (fontSize > defaultFontSize) return glyphY - (fontSize - defaultFontSize) + fontSize / 10;
        return glyphY + (defaultFontSize - fontSize);
    }
    return glyphY;
}

GlyphInfo* MessageWindow::FillGlyph(GlyphInfo* glyph, int32_t width, bool adjustForSize) {
    glyph->maskX = xInLine;
    glyph->maskY = maskRow;
    glyph->size = fontSize;
    glyph->width = width;
    // The mask is packed from its left edge, so the indent counts on the screen only and not in
    // maskX.
    glyph->x = indent + xInLine;
    glyph->y = adjustForSize ? GlyphYForSize() : glyphY;
    glyph->used = 1;
    glyph->name = nameGlyph;
    glyph->textColour = textColour;
    glyph->shadowColour = shadowColour;
    glyph->wait = glyphWait;
    glyph->kind = nextGlyphKind;
    // A pending key wait marks one glyph and is then used up.
    nextGlyphKind = kGlyphPlain;
    // Glyphs of the name are left out, so a key wait at the start of the text cannot attach to the
    // name.
    if (glyph->name == 0) lastTextGlyph_ = glyph;
    xInLine += width;
    if (glyph->next == nullptr) {
        glyph->next = new (std::nothrow) GlyphInfo();
        if (glyph->next == nullptr) OutOfMemory();
    }
    // Ends the list after this glyph; a reused record may still be marked from a longer message.
    glyph->next->used = 0;
    return glyph->next;
}

// The text goes in just after the code, where LayoutText reads on, so codes inside a flag's value
// are acted on too. When space is short, the inserted text comes first and the end of the markup
// is cut.
void MessageWindow::InsertMarkup(char* at, const char* insert) {
    if (insert == nullptr || insert[0] == '\0' || insertions_ >= kMaxInsertions) return;
    ++insertions_;
    char rest[kMarkupCapacity];
    // The tail is saved before the cut at this point, because the insertion overwrites it.
    std::strcpy(rest, at);
    *at = '\0';
    int32_t capacity = static_cast<int32_t>(markupEnd_ - at);
    AppendCut(at, capacity, insert);
    size_t inserted = std::strlen(at);
    AppendCut(at, capacity, rest);
    if (nameEnd_ != nullptr && nameEnd_ >= at) {
        // A name holding a flag code pushes its own end along: four inserted bytes move it by
        // four. If the cut removed that end, the pointer is dropped.
        nameEnd_ += inserted;
        if (nameEnd_ >= at + std::strlen(at)) nameEnd_ = nullptr;
    }
}

std::string MessageWindow::PlainText(const char* markup) {
    std::string out;
    if (markup == nullptr) return out;
    for (const char* p = markup; *p != '\0';) {
        if (IsLeadByte(static_cast<unsigned char>(*p)) && p[1] != '\0') {
            out.append(p, 2);
            p += 2;
        } else if (*p != '@') {
            out.push_back(*p++);
        } else {
            // A code with its arguments, or a lone '@', which the layout drops too.
            const MarkupCode* code = FindCode(p + 1);
            for (int32_t n = code != nullptr ? code->length : 1; n > 0 && *p != '\0'; --n) ++p;
        }
    }
    return out;
}

// Acts on the code at text[*p] ('@'). Returns 1 when the code broke the line (the rest is
// then laid out), else 0 with *p past the code.
int MessageWindow::ApplyCode(char* text, int32_t* p, TextRun** run, GlyphInfo* glyph, int32_t lineX,
                             char* runText, int32_t speaker) {
    static const MarkupCode kNameEnd = {"m", 2, kCodeNameEnd};
    const MarkupCode* code = text + *p == nameEnd_ ? &kNameEnd : FindCode(text + *p + 1);
    if (code == nullptr) {
        *p += 1;  // the '@' alone is dropped
        return 0;
    }
    int32_t letters = static_cast<int32_t>(std::strlen(code->letters));
    char* argument = text + *p + 1 + letters;
    int32_t argumentLength = code->length - 1 - letters;
    int32_t consumed = 0;
    int32_t value = 0;
    if (code->id == kCodeTextColour || code->id == kCodeShadowColour) {
        value = ReadColour(argument, &consumed);
    } else if (argumentLength > 0) {
        value = ReadNumber(argument, argumentLength, &consumed);
    }
    // Counts from what was really read, so an argument cut short by the end of the text does not
    // carry the position past the NUL.
    char* after = argument + consumed;
    *run = CloseRun(*run, lineX, runText);
    const MessageValueSource* values = valueSource != nullptr ? valueSource : &kGameValues;
    LogFont font;
    switch (code->id) {
        case kCodeNewLine:
        case kCodeParagraph:
        case kCodeHalfLine:
        case kCodeNameEnd:
            // At size 20 the screen row moves by 22 for "@n", 6 for "@p", 10 for "@h" and 20 for
            // "@m", while the mask row moves by the full 20 for each. Only "@n" sets the indent
            // anew.
            if (code->id == kCodeNewLine) {
                glyphY += fontSize + 2;
                indent = IndentAfterBreak(speaker);
            } else if (code->id == kCodeParagraph) {
                glyphY += static_cast<int32_t>(fontSize / 3.0);
            } else if (code->id == kCodeHalfLine) {
                glyphY += fontSize >> 1;
            } else {
                glyphY += fontSize;
                nameGlyph = 0;
            }
            maskRow += fontSize;
            // Lays out all the remaining text from here. The caller must then return, because its
            // run, glyph and position are out of date.
            LayoutText(after, *run, glyph, speaker);
            return 1;
        case kCodeWait:
            // Stays in force for every following glyph until a reset or another wait code.
            glyphWait = value;
            break;
        case kCodeFace:
            selectedFace = value;
            StateToLogFont(&font);
            RecreateFont(font);
            break;
        case kCodeBold:
        case kCodeItalic:
            // There is no code that turns just one of these off; both last until "@r". The new
            // font must be selected at once, as the next glyph is measured with it.
            if (code->id == kCodeBold) bold = 1; else italic = 1;
            StateToLogFont(&font);
            RecreateFont(font);
            break;
        case kCodeTextColour:
            textColour = static_cast<uint32_t>(value);
            break;
        case kCodeShadowColour:
            shadowColour = static_cast<uint32_t>(value);
            break;
        case kCodeSize:
            // A size of 0 or less would stack glyphs on one another.
            if (value > 0) {
                fontSize = value;
                sizeChanged = 1;
                maskRow += value;
                StateToLogFont(&font);
                RecreateFont(font);
            }
            break;
        case kCodeStringFlag:
            // A number out of range inserts nothing, and the code itself still disappears from the
            // text.
            if (value >= 0 && value < MessageValueSource::kStringFlagCount) InsertMarkup(after, values->StringFlag(value));
            break;
        case kCodeLocalFlag:
        case kCodeGlobalFlag:
            if (value >= 0 && value < MessageValueSource::kFlagCount) {
                // Room for the longest value, "-2147483648", which needs 12 bytes with its NUL.
                char number[16];
                int32_t flag = code->id == kCodeLocalFlag ? values->LocalFlag(value) : values->GlobalFlag(value);
                std::snprintf(number, sizeof number, "%d", flag);
                InsertMarkup(after, number);
            }
            break;
        case kCodeKeyWait:
            // The reader waits with the text before the point shown and nothing after it; a
            // point before any text of the entry waits at its first glyph.
            if (lastTextGlyph_ != nullptr) {
                lastTextGlyph_->kind = kGlyphKeyWait;
            } else {
                nextGlyphKind = kGlyphKeyWait;
            }
            break;
        case kCodeReset:
            // Moves past the row by the old size, so it must come before fontSize returns to the
            // default.
            maskRow += fontSize;
            bold = 0;
            italic = 0;
            textColour = defaultTextColour;
            shadowColour = defaultShadowColour;
            glyphWait = 0;
            nextGlyphKind = kGlyphPlain;
            fontSize = defaultFontSize;
            sizeChanged = 0;
            selectedFace = 0;
            StateToLogFont(&font);
            RecreateFont(font);
            break;
    }
    *p = static_cast<int32_t>(after - text);
    return 0;
}

// Lays out one line and calls itself for each further one, directly or through ApplyCode. The text
// must be writable, because flag codes insert their values into it. Position p counts bytes, and
// lineX is the width used so far without the indent.
void MessageWindow::LayoutText(char* text, TextRun* run, GlyphInfo* glyph, int32_t speaker) {
    int32_t lineX = 0;
    int32_t p = 0;
    char runText[TextRun::kTextCapacity] = {};
    size_t runLength = 0;
    runStartX = 0;
    xInLine = 0;
    // Adds bytes to the open run, closing it first when they would not fit.
    auto appendToRun = [&](const char* bytes, size_t n) {
        runLength = std::strlen(runText);
        if (runLength + n > TextRun::kTextCapacity - 1) {
            // CloseRun empties runText, so the bytes are then copied to the start of a new run
            // that begins at the current lineX.
            run = CloseRun(run, lineX, runText);
            runLength = 0;
        }
        std::memcpy(runText + runLength, bytes, n);
        runText[runLength + n] = '\0';
    };

    // The test comes before each character, so the last one may cross the edge. With glyphs 20
    // wide and no indent, 33 of them reach 660 and the loop stops.
    while (text[p] != '\0' && indent + lineX < kLineWidth) {
        auto c = static_cast<unsigned char>(text[p]);
        if (IsHalfWidthKatakana(c)) {
            // A character of its own, like a two-byte one, but one byte wide.
            appendToRun(text + p, 1);
            int32_t width = MeasureMeasuring(c, 1);
            glyph = FillGlyph(glyph, width, true);
            lineX += width;
            p += 1;
            continue;
        }
        if (IsMessageLeadByte(c)) {
            if (text[p + 1] == '\0') {  // a lead byte without its trail byte shows nothing
                p += 1;
                break;
            }
            appendToRun(text + p, 2);
            int32_t width = MeasureMeasuring(DoubleByteCode(text + p), 0);
            glyph = FillGlyph(glyph, width, true);
            lineX += width;
            p += 2;
            continue;
        }
        if (c == '@') {
            // glyph is not handed back, since a code that keeps the line adds no glyph itself.
            // Inserted text is picked up by the next turn of the loop.
            if (ApplyCode(text, &p, &run, glyph, lineX, runText, speaker) != 0) return;
            continue;
        }
        // Adds up the width of the whole word, up to a blank, a code or a two-byte character,
        // before placing any of it.
        int32_t wordWidth = lineX;
        for (int32_t q = p; text[q] != '\0' && text[q] != ' ' && text[q] != '@' &&
                            !IsLeadByte(static_cast<unsigned char>(text[q]));
             ++q) {
            wordWidth += MeasureMeasuring(static_cast<unsigned char>(text[q]), 1);
        }
        // At lineX 600 a word 70 wide would reach 670, so it moves to the next line. A word at the
        // start of a line stays even when it is too wide; moving it would repeat without end.
        if (indent + wordWidth > kLineWidth && lineX > 0) {
            run = CloseRun(run, lineX, runText);
            maskRow += fontSize;
            // A wrapped word moves down by the bare size, a full line further below by 4 more: 20
            // against 24 at size 20.
            glyphY += fontSize;
            indent = IndentAfterBreak(speaker);
            LayoutText(text + p, run, glyph, speaker);
            return;
        }
        while (text[p] != '\0' && text[p] != '@' && !IsLeadByte(static_cast<unsigned char>(text[p]))) {
            char byte = text[p];
            appendToRun(text + p, 1);
            int32_t width = MeasureMeasuring(static_cast<unsigned char>(byte), 1);
            glyph = FillGlyph(glyph, width, true);
            lineX += width;
            p += 1;
            // Stops after a blank so that the next word gets its own width test.
            if (byte == ' ') break;
        }
    }

    if (text[p] == '\0') {
        run = CloseRun(run, lineX, runText);
        // The record after the last run ends the list, as FillGlyph does for the glyphs; it may
        // hold a run of an earlier message.
        run->used = 0;
        return;
    }
    // A full line: closing punctuation may hang past its end.
    for (int hung = 0; hung < 2 && IsHanging(text + p); ++hung) {
        appendToRun(text + p, 2);
        int32_t width = MeasureMeasuring(DoubleByteCode(text + p), 0);
        // Hanging marks use the plain row, without the shift that other glyphs get for a changed
        // size.
        glyph = FillGlyph(glyph, width, false);
        lineX += width;
        p += 2;
    }
    run = CloseRun(run, lineX, runText);
    maskRow += fontSize;
    glyphY += fontSize + 4;
    indent = IndentAfterBreak(speaker);
    // When nothing follows the hanging marks, this call finds an empty text, closes an empty run
    // and ends the list.
    LayoutText(text + p, run, glyph, speaker);
}

// The run and glyph lists must exist. Codes may exchange the font during the layout, and the
// release at the end applies to whichever is selected then.
void MessageWindow::LayoutMarkup(int32_t speaker) {
    // Measured with the font the runs are drawn with.
    LogFont font;
    StateToLogFont(&font);
    CreateFont(font);
    LayoutText(markup_, runs, glyphs, speaker);
    ReleaseFont();
}

int MessageWindow::LayoutEntry(int32_t index) {
    if (index < 0 || index >= kLogSize) return -1;
    const char* name = logName[index];
    const char* text = logText[index];
    bool hasText = text != nullptr && text[0] != '\0';
    if ((name == nullptr || name[0] == '\0') && !hasText) return -1;
    shown = 1;
    maskKeyColour = g_app.g_antiAlias == 1 ? kMaskKeyAntiAliased : kMaskKeyPlain;
    currentEntry = index;
    // The entry is already marked current and the box shown, but without both lists there is
    // nowhere to lay out text, and the result is still 1.
    if (runs == nullptr || glyphs == nullptr) return 1;
    insertions_ = 0;
    nameEnd_ = nullptr;
    lastTextGlyph_ = nullptr;

    bool choice = name != nullptr && std::strcmp(name, kChoiceSpeaker) == 0;
    std::memset(markup_, 0, sizeof markup_);
    int32_t speaker = -1;
    if (!choice) {
        if (name != nullptr) {
            // Depends on the pointer, not on the content: an empty name that is not null also
            // counts as a speaker.
            speaker = 1;
            nameGlyph = 1;
            AppendCut(markup_, kMarkupCapacity, name);
            bool nameLine = style >= 0 && style <= 3;
            // Taken before the code is appended, so it points at its '@': a four-byte name gives
            // markup_ + 4.
            if (nameLine) nameEnd_ = markup_ + std::strlen(markup_);
            AppendCut(markup_, kMarkupCapacity, style == 0 ? "@m@p" : nameLine ? "@m" : "");
        } else {
            // The name flag belongs to the entry laid out, not to the one before it.
            nameGlyph = 0;
            // Without a name, a blank and a line break stand in for the name line, so the text
            // starts on a lower row as it does under a name.
            AppendCut(markup_, kMarkupCapacity, style == 0 ? " @n@p" : style >= 1 && style <= 3 ? " @n" : "");
        }
        AppendCut(markup_, kMarkupCapacity, text);
        markupEnd_ = markup_ + kMarkupCapacity;
    } else {
        nameGlyph = 0;
        const MessageValueSource* values = valueSource != nullptr ? valueSource : &kGameValues;
        AppendCut(markup_, kChoiceMarkupCapacity, values->SystemMessage(kChoiceSystemMessage));
        AppendCut(markup_, kChoiceMarkupCapacity, text);
        // The same limit of 199 bytes that cut the choice's text also holds for values inserted
        // during its layout.
        markupEnd_ = markup_ + kChoiceMarkupCapacity;
    }

    // An entry with a name but no text ends here too, so its name is not drawn.
    if (!hasText) {
        // Nothing to show: the lists end at their first records, so the previous message
        // does not come back.
        runs->used = 0;
        glyphs->used = 0;
        revealCursor = nullptr;
        FillGlyphMask();
        return 1;
    }

    if (!choice) indent = 0;
    runStartX = 0;
    maskRow = choice ? 1 : 0;
    xInLine = 0;
    glyphY = 4;
    bold = 0;
    italic = 0;
    selectedFace = 0;
    // The size returns to the default only when a size code changed it; a fontSize set in another
    // way is kept.
    if (sizeChanged == 1) fontSize = defaultFontSize;
    sizeChanged = 0;
    textColour = defaultTextColour;
    shadowColour = defaultShadowColour;
    if (!choice) {
        glyphWait = 0;
        nextGlyphKind = kGlyphPlain;
    }
    LayoutMarkup(speaker);
    // The mask is cleared before the runs are drawn into it, or glyphs of the previous message
    // would remain between the new ones.
    FillGlyphMask();
    RenderRuns(index);
    return 1;
}
