/*
 * Turns a marked-up string into pixels one run at a time, a run being a stretch of text on one
 * line in one style. SetText replaces variable references, LayoutLine applies the '@' codes at the
 * read position and gathers characters into line_, and DrawLine draws them and advances the pen.
 * Full rendering and the typewriter share this path and its state: the read position, the pen, the
 * current_ style and a pending break that takes effect when the next run starts. base_ holds the
 * style that BeginText and the @R code copy into current_.
 */
#include "engine/TextLayout.h"

#include <cstring>
#include <new>
#include <string>

#include "engine/DisplayDevice.h"
#include "engine/Surface.h"

namespace {

// Line-start-prohibited punctuation: 、。！？）」
const char kDefaultKinsokuList[] = "\x81\x41\x81\x42\x81\x49\x81\x48\x81\x6a\x81\x76";

// Variable substitution stops growing a text here, so that variables that name each other
// cannot expand without end.
constexpr size_t kMaxSubstitutedLength = 8192;

// Every byte from 0x81 up counts as the first half of a two-byte character. The cast matters where
// char is signed, since such bytes would compare as negative.
bool IsLead(char c) { return static_cast<unsigned char>(c) >= 0x81; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsWordChar(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || IsDigit(c); }
char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
int32_t HexValue(char c) {
    if (IsDigit(c)) return c - '0';
    c = Upper(c);
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return 0;
}
// Pen and margin fields hold 16 bits while the sums are done in int, so 10 - 25 arrives as -15 and
// becomes 0 instead of wrapping to 65521.
uint16_t Clamp16(int32_t value) {
    if (value < 0) return 0;
    if (value > 0xFFFF) return 0xFFFF;
    return static_cast<uint16_t>(value);
}

}  // namespace

TextLayout::TextLayout() : line_(300) { SetDefaultKinsoku(); }

TextLayout::~TextLayout() { Detach(); }

// An offset outside the text reads as 0, just like its end, so the markup code can look a
// character or two ahead without a length check.
char TextLayout::At(int32_t offset) const {
    const char* text = text_.CStr();
    if (text == nullptr || offset < 0 || offset >= text_.GetLength()) return 0;
    return text[offset];
}

const char* TextLayout::Variable(int32_t n) const {
    if (n < 0 || n >= kVariableCount || variables_[n] == nullptr) return "";
    return variables_[n];
}

void TextLayout::FreeVariables() {
    for (char*& variable : variables_) {
        delete[] variable;
        variable = nullptr;
    }
}

int TextLayout::Attach(DisplayDevice* device, int32_t width, int32_t height) {
    if (device == nullptr) return kStatusNullPointer;
    if (width < 1 || height < 1) return kStatusBadArgument;
    // Besides the previous surface this frees all variables, so definitions do not survive a
    // second Attach.
    Detach();
    device_ = device;
    surface_ = device->CreateDrawingSurface(1);
    if (surface_ == nullptr) return kStatusNoSurface;
    int status = surface_->Create(width, height);
    // The default right margin is the surface's width, so the style is reset only after Create.
    ResetStyle();
    return status;
}

int TextLayout::Detach() {
    FreeVariables();
    // The surface goes back to the device that made it, so the device has to outlive the
    // attachment; the destructor takes this path too.
    if (surface_ != nullptr && device_ != nullptr) device_->DestroySurface(surface_);
    surface_ = nullptr;
    device_ = nullptr;
    return kStatusOk;
}

int TextLayout::GetDefaultStyle(TextStyle* out) {
    if (out == nullptr) return kStatusNullPointer;
    std::memset(out, 0, sizeof *out);
    out->size = kTextStyleSize;
    font_.ResetRecord(&out->font);
    out->colourKey = kDefaultColourKey;
    out->rightMargin = surface_ != nullptr ? Clamp16(surface_->Width()) : 0;
    out->lineHeight = 20;
    out->lineGap = 4;
    return kStatusOk;
}

int TextLayout::ResetStyle() { return GetDefaultStyle(&base_); }

int TextLayout::SetStyle(const TextStyle* style) {
    if (style == nullptr) return kStatusNullPointer;
    if (style->size != kTextStyleSize) return kStatusBadRecordSize;
    // Only base_ changes; current_ keeps its values until BeginText or an @R code copies the base
    // again.
    base_ = *style;
    return kStatusOk;
}

int TextLayout::SetDefaultKinsoku() {
    kinsoku_.Assign(kDefaultKinsokuList);
    return kStatusOk;
}

int TextLayout::SetKinsoku(const char* list) {
    if (list == nullptr) return kStatusNullPointer;
    size_t length = std::strlen(list);
    if (length == 0 || length % 2 != 0) return kStatusBadArgument;
    // The whole list is checked before it is stored, so a refused list leaves the old one in
    // force.
    for (size_t i = 0; i < length; i += 2) {
        if (!IsLead(list[i])) return kStatusBadArgument;
    }
    kinsoku_.Assign(list);
    return kStatusOk;
}

bool TextLayout::IsKinsoku(const char* pair) const {
    const char* list = kinsoku_.CStr();
    if (list == nullptr) return false;
    for (int32_t i = 0; i + 1 < kinsoku_.GetLength(); i += 2) {
        if (list[i] == pair[0] && list[i + 1] == pair[1]) return true;
    }
    return false;
}

int TextLayout::ClearSurface() {
    if (surface_ == nullptr) return kStatusNoSurface;
    // The key is in surface order; Fill takes a Windows colour, and the swap is its own inverse.
    return surface_->Fill(ColourToPixel(base_.colourKey), nullptr);
}

int TextLayout::ClearAndRender(const char* text) {
    int status = ClearSurface();
    if (status != kStatusOk) return status;
    return ResetAndRender(text);
}

int TextLayout::ResetAndRender(const char* text) {
    if (text == nullptr) return kStatusNullPointer;
    // RenderAll starts from the read position and pen as they stand, so both are set back first.
    BeginText();
    return RenderAll(text);
}

int TextLayout::RenderAll(const char* text) {
    if (text == nullptr) return kStatusNullPointer;
    SetText(text);
    // An empty run still makes progress: it has consumed codes or set a break for the next pass to
    // carry out.
    while (At(readPos_) != 0) {
        LayoutLine();
        DrawLine(line_.CStr());
    }
    EndText();
    return kStatusOk;
}

// Appends `text` with its references to set variables replaced, their own references too; a
// variable met again inside its own expansion stays a reference, so no chain repeats forever.
void TextLayout::Expand(const char* text, VariableSet active, std::string* out, int depth) const {
    for (size_t i = 0; text[i] != 0; ++i) {
        if (out->size() >= kMaxSubstitutedLength) return;
        if (text[i] == '@' && (text[i + 1] == 'Z' || text[i + 1] == 'z') && IsDigit(text[i + 2]) &&
            IsDigit(text[i + 3])) {
            int n = (text[i + 2] - '0') * 10 + (text[i + 3] - '0');
            // A reference left in place prints nothing, because ApplyMarkup skips it. With
            // variable 7 set to "a@Z07b", the text "@Z07" becomes "a@Z07b" and shows as "ab".
            if (variables_[n] != nullptr && !active.Has(n) && depth < kVariableCount) {
                // The set is passed by value, so the mark lasts only for the nested call and the
                // same variable can appear twice side by side.
                Expand(variables_[n], active.With(n), out, depth + 1);
                i += 3;
                continue;
            }
        }
        out->push_back(text[i]);
    }
}

int TextLayout::SetText(const char* text) {
    std::string work;
    Expand(text != nullptr ? text : "", VariableSet{}, &work, 0);
    text_.Assign(work.c_str());
    return kStatusOk;
}

void TextLayout::BeginText() {
    current_ = base_;
    // penY is the bottom of the line, so the first line starts one font height down. The base must
    // be copied first, as FontHeight reads current_.
    current_.penY = Clamp16(current_.penY + FontHeight());
    readPos_ = 0;
    wordScanEnd_ = 0;
    finished_ = false;
    alignX_ = -1;
    StartLine();
}

void TextLayout::StartLine() {
    current_.lineHeight = base_.lineHeight;
    current_.penX = current_.leftMargin;
    breakPending_ = false;
    extraGap_ = 0;
    lineHasText_ = false;
}

void TextLayout::NewLine() {
    current_.penX = current_.leftMargin;
    // With line height 20 and gap 4 the pen goes from 24 to 48; after @NA010 it goes to 58.
    current_.penY = Clamp16(current_.penY + current_.lineGap + current_.lineHeight + extraGap_);
    extraGap_ = 0;
    wordScanEnd_ = 0;
    breakPending_ = false;
    lineHasText_ = false;
    if (alignX_ >= 0) current_.penX = Clamp16(alignX_);
    alignX_ = -1;
}

int32_t TextLayout::Limit() const {
    int32_t limit = current_.rightMargin;
    // Two character widths are held back so that one punctuation pair can hang past the limit:
    // margin 320 and width 12 give 296.
    if (flags_ & kKinsoku) limit -= 2 * CharWidth();
    return limit;
}

int TextLayout::WordFits() {
    // Inside a word already measured the answer is 0, so each word is judged once, at its first
    // letter.
    if (wordScanEnd_ > readPos_ || !IsWordChar(At(readPos_))) return 0;
    wordScanEnd_ = readPos_;
    for (char c = At(wordScanEnd_); IsWordChar(c) || c == '\'' || c == '-'; c = At(wordScanEnd_)) ++wordScanEnd_;
    int64_t wordLength = wordScanEnd_ - readPos_;
    // One extra pixel per character is allowed for. With margin 146, width 8 and hanging on, the
    // limit is 130; 10 characters on the line plus a word of 5 from pen 0 need 15 * 9 = 135, so
    // the word wraps.
    int64_t needed = (line_.GetLength() + wordLength) * (static_cast<int64_t>(CharWidth()) + 1) + current_.penX;
    return needed >= Limit() ? 1 : 0;
}

int TextLayout::LayoutLine() {
    if (At(readPos_) == 0) return kStatusOk;
    line_.Assign("");
    // The break waits until here, so codes directly after a break code run before it: a new line
    // height already counts, while a horizontal pen move is lost.
    if (breakPending_) NewLine();
    while (At(readPos_) == '@') ApplyMarkup();
    // Position and limit are taken after the codes, which may have changed the pen, margin or
    // character width.
    int64_t x = current_.penX;
    const int32_t limit = Limit();
    while (!breakPending_ && At(readPos_) != 0) {
        // WordFits must be called even on an empty line, because it records the word's end.
        // Otherwise a word wider than the line would be measured from its second letter and broken
        // off after the first.
        if ((flags_ & kWordWrap) && WordFits() == 1 && (lineHasText_ || line_.GetLength() > 0)) {
            breakPending_ = true;
            break;
        }
        char character[3] = {At(readPos_), 0, 0};
        int32_t bytes = 1;
        // Both halves are taken together, so a second byte equal to '@' is not mistaken for a
        // code.
        if (IsLead(character[0]) && At(readPos_ + 1) != 0) {
            character[1] = At(readPos_ + 1);
            bytes = 2;
        }
        int32_t width = bytes * CharWidth();
        bool placed = lineHasText_ || line_.GetLength() > 0;
        // The first character of a line is placed even if it is too wide; a margin narrower than
        // one character would otherwise cause breaks without end.
        if (x + width < limit || !placed) {
            line_.Append(character);
            readPos_ += bytes;
            x += width;
            lineHasText_ = true;
        } else {
            breakPending_ = true;
            // The pair goes into the space Limit held back. Only one can hang, since the pending
            // break ends the loop.
            if ((flags_ & kKinsoku) && bytes == 2 && IsKinsoku(character)) {
                line_.Append(character);
                readPos_ += bytes;
                x += width;
            }
        }
        // The run ends before a code so that DrawLine still uses the style these characters were
        // measured with.
        if (At(readPos_) == '@') break;
    }
    return kStatusOk;
}

int TextLayout::DrawLine(const char* run) {
    if (run == nullptr) return kStatusNullPointer;
    int32_t length = static_cast<int32_t>(std::strlen(run));
    if (length > 0 && surface_ != nullptr) {
        font_.SetRecord(&current_.font);
        // Drawing upwards from penY lines up mixed sizes at the bottom: at penY 40, height 24
        // starts at 16 and height 12 at 28.
        font_.DrawOnSurface(surface_, current_.penX, current_.penY - FontHeight(), run);
    }
    current_.penX = Clamp16(current_.penX + length * CharWidth());
    return kStatusOk;
}

// Takes up to the given number of characters, whatever they are, and counts a non-digit as 0:
// "1x5" gives 105. The end of the text stops it early.
int32_t TextLayout::ReadDecimal(int32_t digits) {
    int32_t value = 0;
    for (int32_t i = 0; i < digits && At(readPos_) != 0; ++i) {
        char c = At(readPos_++);
        value = value * 10 + (IsDigit(c) ? c - '0' : 0);
    }
    return value;
}

// Reads six hex digits in the order red, green, blue and packs red lowest, as Windows colours are:
// "FF8000" gives 0x000080FF. Digits missing at the end of the text count as 0.
uint32_t TextLayout::ReadColor() {
    uint32_t channels[3] = {};
    for (uint32_t& channel : channels) {
        int32_t high = At(readPos_) != 0 ? HexValue(At(readPos_++)) : 0;
        int32_t low = At(readPos_) != 0 ? HexValue(At(readPos_++)) : 0;
        channel = static_cast<uint32_t>(high * 16 + low);
    }
    return channels[0] | channels[1] << 8 | channels[2] << 16;
}

// Stores the text up to @ZE, or to the end if there is none: "@ZS05Bob@ZE" sets variable 5 to
// "Bob". References were replaced before layout began, so the new value first shows in the next
// SetText. If memory runs out, the old value stays and the definition is still skipped.
void TextLayout::DefineVariable() {
    int32_t n = ReadDecimal(2);
    int32_t start = readPos_;
    int32_t end = start;
    while (At(end) != 0 && !(At(end) == '@' && Upper(At(end + 1)) == 'Z' && Upper(At(end + 2)) == 'E')) ++end;
    char* value = new (std::nothrow) char[static_cast<size_t>(end - start) + 1];
    if (value != nullptr) {
        std::memcpy(value, text_.CStr() + start, static_cast<size_t>(end - start));
        value[end - start] = 0;
        delete[] variables_[n];
        variables_[n] = value;
    }
    readPos_ = At(end) != 0 ? end + 3 : end;
}

void TextLayout::AlignAfterBreak(char code) {
    int64_t textWidth = static_cast<int64_t>(text_.GetLength()) * CharWidth();
    int64_t right = current_.rightMargin;
    int64_t x = 0;
    if (code == 'C') x = (right + current_.penX) / 2 - textWidth / 2;
    if (code == 'M') x = (right - CharWidth() + current_.penX) / 2 - textWidth / 2;
    if (code == 'R') x = right - textWidth;
    // The result is at least the left margin and so never negative, which keeps -1 free to mean
    // that no alignment is waiting. NewLine uses it once and clears it.
    alignX_ = x < current_.leftMargin ? current_.leftMargin : static_cast<int32_t>(x > 0xFFFF ? 0xFFFF : x);
    breakPending_ = true;
}

int TextLayout::ApplyMarkup() {
    if (At(readPos_) != '@') return kStatusNotAtMarkup;
    // Going back to this position drops just the '@' and leaves the letters as text, so "@AXyz"
    // shows "AXyz".
    const int32_t afterAt = ++readPos_;
    FontRecord& font = current_.font;
    // An E directly after the letter turns the effect off, so text that starts with E there loses
    // it to the code.
    auto endMark = [this]() {
        if (Upper(At(readPos_)) != 'E') return false;
        ++readPos_;
        return true;
    };
    char code = Upper(At(readPos_));
    char second = Upper(At(readPos_ + 1));
    switch (code) {
        case 'A':
            readPos_ += 2;
            switch (second) {
                case 'B': font.doubleDrawOn = endMark() ? 0 : 1; break;
                case 'I': font.logFont.italic = endMark() ? 0 : 1; break;
                case 'S': font.shadowOn = endMark() ? 0 : 1; break;
                case 'U': font.logFont.underline = endMark() ? 0 : 1; break;
                case 'E':
                    font.doubleDrawOn = 0;
                    font.logFont.italic = 0;
                    font.shadowOn = 0;
                    font.logFont.underline = 0;
                    break;
                default: readPos_ = afterAt; break;
            }
            break;
        case 'C':
            // S is not a hex digit, so @CS cannot be confused with a text colour.
            if (second == 'S') {
                readPos_ += 2;
                font.shadowColor = ReadColor();
            } else {
                readPos_ += 1;
                font.textColor = ReadColor();
            }
            break;
        case 'L':
            readPos_ += 2;
            switch (second) {
                case 'H': current_.lineHeight = Clamp16(ReadDecimal(3)); break;
                case 'D': current_.lineGap = Clamp16(ReadDecimal(3)); break;
                // A column counted from the surface's left edge, not from the margin: 005 at width
                // 12 puts the pen at 60.
                case 'C': current_.penX = Clamp16(ReadDecimal(3) * CharWidth()); break;
                default: readPos_ = afterAt; break;
            }
            break;
        case 'M':
            readPos_ += 2;
            switch (second) {
                case 'E':
                    current_.leftMargin = 0;
                    current_.rightMargin = surface_ != nullptr ? Clamp16(surface_->Width()) : 0;
                    break;
                case 'L': current_.leftMargin = Clamp16(ReadDecimal(3)); break;
                case 'R': current_.rightMargin = Clamp16(ReadDecimal(3)); break;
                default: readPos_ = afterAt; break;
            }
            break;
        case 'N':
            readPos_ += 1;
            // Text after a plain @N that begins with A, H, C, M or R is read as part of the code.
            switch (second) {
                case 'A':
                    ++readPos_;
                    breakPending_ = true;
                    extraGap_ = ReadDecimal(3);
                    break;
                case 'H':
                    ++readPos_;
                    breakPending_ = true;
                    extraGap_ = FontHeight() / 2;
                    break;
                case 'C':
                case 'M':
                case 'R':
                    ++readPos_;
                    AlignAfterBreak(second);
                    break;
                default: breakPending_ = true; break;
            }
            break;
        case 'P': {
            bool letter = second >= 'A' && second <= 'Z';
            // Any letter after P is consumed, even one without a meaning; another character stays
            // as text.
            readPos_ += letter ? 2 : 1;
            switch (second) {
                case 'D': current_.penY = Clamp16(current_.penY + ReadDecimal(3)); break;
                case 'U': current_.penY = Clamp16(current_.penY - ReadDecimal(3)); break;
                case 'R': current_.penX = Clamp16(current_.penX + ReadDecimal(3)); break;
                case 'L': current_.penX = Clamp16(current_.penX - ReadDecimal(3)); break;
                default: break;
            }
            break;
        }
        case 'R': {
            ++readPos_;
            uint16_t penX = current_.penX;
            uint16_t penY = current_.penY;
            // Everything returns to the base except the pen, so the text carries on where it was.
            current_ = base_;
            current_.penX = penX;
            current_.penY = penY;
            break;
        }
        case 'S':
            if (second == 'H') {
                readPos_ += 2;
                font.logFont.height = ReadDecimal(3);
            } else if (second == 'W') {
                readPos_ += 2;
                font.logFont.width = ReadDecimal(3);
            } else if (second >= 'A' && second <= 'Z') {
                // not a code: the letters are text
            } else {
                readPos_ += 1;
                int32_t n = ReadDecimal(3);
                // One number sets both sizes, with the width half the height: @S024 gives 24 by
                // 12.
                font.logFont.height = n;
                font.logFont.width = n / 2;
            }
            break;
        case 'Z':
            if (second == 'S') {
                readPos_ += 2;
                DefineVariable();
            } else if (second == 'E') {
                readPos_ += 2;
            } else if (IsDigit(At(readPos_ + 1)) && IsDigit(At(readPos_ + 2))) {
                readPos_ += 3;
            }
            break;
        default: break;
    }
    return kStatusOk;
}

int TextLayout::BeginTypewriter(const char* text) {
    if (text == nullptr) return kStatusNullPointer;
    BeginText();
    SetText(text);
    // An empty line with its position at 0 makes the first DrawNextChar lay out a run.
    line_.Assign("");
    typeRunPos_ = 0;
    typePos_ = 0;
    finished_ = false;
    return kStatusOk;
}

int TextLayout::AppendText(const char* text) {
    if (text == nullptr) return kStatusNullPointer;
    // The addition does not pass through Expand, so variable references in it print nothing.
    // Reading continues from where it stopped.
    text_.Append(text);
    finished_ = false;
    return kStatusOk;
}

int TextLayout::DrawNextChar() {
    if (text_.GetLength() == 0) return kStatusNoText;
    // The same runs as RenderAll, each drawn one character per call.
    while (typeRunPos_ >= line_.GetLength()) {
        // Reached on the call after the last character was drawn, so the finished flag comes one
        // call later than the last drawing.
        if (At(readPos_) == 0) {
            finished_ = true;
            return kStatusOk;
        }
        // The next run is laid out only once the last is used up, because layout changes the style
        // and pen that DrawLine reads. An empty run sends the loop round again.
        LayoutLine();
        typeRunPos_ = 0;
    }
    const char* run = line_.CStr();
    char character[3] = {run[typeRunPos_], 0, 0};
    if (IsLead(character[0]) && run[typeRunPos_ + 1] != 0) character[1] = run[typeRunPos_ + 1];
    typeRunPos_ += character[1] != 0 ? 2 : 1;
    typePos_ = readPos_;
    return DrawLine(character);
}
