/*
 * Turns script text into tokens and tokens into numbers, moving through the text with the base
 * class's Peek, Advance and AtEnd. ReadTokenMax and ReadToken both run ScanToken, which steps over
 * comments inside unquoted tokens and strips double quotes; they differ in what happens to a token
 * that is too long. The numeric readers fetch a token with NextToken, store its status in
 * lastStatus_ and hand the text to the static value functions, which share Digits and the digit
 * tests above it.
 */
#include "engine/ScriptTokenizer.h"

namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

int DecimalDigit(char c) { return c >= '0' && c <= '9' ? c - '0' : -1; }

// Bits of the pattern after "0b": 1 * O o are set, 0 - X x clear.
int PrefixedBit(char c) {
    if (c == '1' || c == '*' || c == 'O' || c == 'o') return 1;
    if (c == '0' || c == '-' || c == 'X' || c == 'x') return 0;
    return -1;
}

// Bits of the pattern without prefix: the digits 1 and 0 are not part of it.
int BareBit(char c) {
    if (c == '*' || c == 'O' || c == 'o') return 1;
    if (c == '-' || c == 'X' || c == 'x') return 0;
    return -1;
}

// The digit test returns -1 for a character outside the notation, which ends the number after one
// more multiplication: decimal "12a" gives 120. Reaching maxDigits or the end of the text skips
// that multiplication. The default of -1 sets no limit, since n never equals it.
uint32_t Digits(const char* p, uint32_t base, int (*digit)(char), int maxDigits = -1) {
    uint32_t value = 0;
    for (int n = 0; *p && n != maxDigits; ++p, ++n) {
        int d = digit(*p);
        if (d < 0) return value * base;
        value = value * base + static_cast<uint32_t>(d);
    }
    return value;
}

bool HexPrefix(const char* t) { return t[0] == '0' && (t[1] == 'x' || t[1] == 'X'); }
bool BitPrefix(const char* t) { return t[0] == '0' && (t[1] == 'b' || t[1] == 'B'); }
// The marks * and - are left out because IntValue reads a leading minus as a sign; UIntValue tests
// for both itself.
bool BarePatternStart(char c) { return c == 'O' || c == 'o' || c == 'X' || c == 'x'; }

}  // namespace

void ScriptTokenizer::SkipComments() {
    // The loop takes comments that follow each other directly. An unclosed block comment runs to
    // the end of the text.
    while (Position() + 1 < TextLength() && Peek() == '/' && (Peek(1) == '/' || Peek(1) == '*')) {
        if (Peek(1) == '/') {
            while (!AtEnd() && Peek() != '\n') Advance();
            if (!AtEnd()) Advance();  // the line feed
        } else {
            Advance();
            Advance();
            while (!AtEnd() && !(Peek() == '*' && Position() + 1 < TextLength() && Peek(1) == '/')) Advance();
            if (!AtEnd()) {
                Advance();
                Advance();
            }
        }
    }
}

// Comments and delimiters may alternate, so comments are tried again after every delimiter.
void ScriptTokenizer::SkipDelimiters(const char* delimiters, int32_t count) {
    for (;;) {
        SkipComments();
        if (AtEnd() || !IsDelimiter(delimiters, count, Peek())) return;
        Advance();
    }
}

int32_t ScriptTokenizer::ScanToken(const char* delimiters, int32_t count, char* buffer, int32_t limit,
                                   bool stopAtLimit) {
    int32_t length = 0;
    // Counts every byte but stores only the first `limit`, so the caller can tell from the
    // returned length that the token was cut.
    auto take = [&](uint8_t byte) {
        if (length < limit) buffer[length] = static_cast<char>(byte);
        ++length;
        Advance();
    };
    if (!AtEnd() && Peek() == '"') {
        Advance();
        while (!AtEnd() && Peek() != '"') {
            // The cursor stays on the first byte that did not fit, so the next read continues in
            // the middle of the quoted text.
            if (stopAtLimit && length >= limit) return length;
            take(Peek());
        }
        if (!AtEnd()) Advance();  // the closing quote
        return length;
    }
    for (;;) {
        if (length > 0) SkipComments();
        if (AtEnd()) return length;
        uint8_t byte = Peek();
        if (IsDelimiter(delimiters, count, byte)) return length;
        if (byte == '"' && length > 0) return length;  // the next call reads the quoted token
        if (stopAtLimit && length >= limit) return length;
        take(byte);
    }
}

void ScriptTokenizer::ReadTokenMax(const char* delimiters, int32_t count, char* buffer, int32_t maximum) {
    int32_t length = ScanToken(delimiters, count, buffer, maximum, true);
    // A token that fills all `maximum` bytes gets no terminating zero, so the caller must not
    // treat the buffer as a C string then.
    if (length < maximum) buffer[length] = 0;
}

// Needs a capacity of at least 1, as one byte is kept for the zero. With capacity 4, abcdef stores
// "abc" and returns 1, and the cursor is past the whole token.
int ScriptTokenizer::ReadToken(const char* delimiters, int32_t count, char* buffer, int32_t capacity) {
    int32_t length = ScanToken(delimiters, count, buffer, capacity - 1, false);
    buffer[length < capacity - 1 ? length : capacity - 1] = 0;
    return length > capacity - 1 ? 1 : 0;
}

int32_t ScriptTokenizer::IntValue(const char* t) {
    if (HexPrefix(t)) return static_cast<int32_t>(Digits(t + 2, 16, HexDigit));
    if (BitPrefix(t)) return static_cast<int32_t>(Digits(t + 2, 2, PrefixedBit));
    if (BarePatternStart(t[0])) return static_cast<int32_t>(Digits(t, 2, BareBit));
    bool negative = t[0] == '-';
    uint32_t value = Digits(negative ? t + 1 : t, 10, DecimalDigit);
    // Negating as unsigned lets "-2147483648" through without signed overflow.
    return static_cast<int32_t>(negative ? 0u - value : value);
}

uint32_t ScriptTokenizer::UIntValue(const char* t) {
    if (HexPrefix(t)) return Digits(t + 2, 16, HexDigit);
    if (BitPrefix(t)) return Digits(t + 2, 2, PrefixedBit);
    // Here a leading * or - starts a bit pattern: "-*-*" is 0101, so 5, while IntValue takes the
    // minus as a sign and gives 0.
    if (BarePatternStart(t[0]) || t[0] == '*' || t[0] == '-') return Digits(t, 2, BareBit);
    return Digits(t, 10, DecimalDigit);
}

uint32_t ScriptTokenizer::HexValue(const char* t) { return Digits(HexPrefix(t) ? t + 2 : t, 16, HexDigit); }

// Looks at eight characters at most and knows no prefix: "11223344FF" gives 0x11223344, but "0x12"
// gives 0 because the x ends the number.
uint32_t ScriptTokenizer::Hex8Value(const char* t) { return Digits(t, 16, HexDigit, 8); }

double ScriptTokenizer::RealValue(const char* t) {
    bool negative = t[0] == '-';
    const char* p = negative ? t + 1 : t;
    uint32_t digits = 0;
    int fractionDigits = 0;
    bool point = false;
    for (; *p; ++p) {
        if (*p == '.' && !point) {
            point = true;
            continue;
        }
        int d = DecimalDigit(*p);
        if (d < 0) {
            // The extra factor of ten is not counted as a fraction digit, so "1.5x" becomes 150
            // with one fraction digit, which is 15.
            digits *= 10;
            break;
        }
        digits = digits * 10 + static_cast<uint32_t>(d);
        if (point) ++fractionDigits;
    }
    // The digits on both sides of the point form one 32-bit integer, "12.5" being 125 scaled once
    // by 0.1. Together they must not exceed 2147483647, or the value wraps.
    double value = static_cast<double>(static_cast<int32_t>(digits));
    for (int i = 0; i < fractionDigits; ++i) value *= 0.1;
    return negative ? -value : value;
}

// A result of 0 can be a real value or a failed read; GetLastStatus tells them apart until the
// next numeric read replaces the status.
int32_t ScriptTokenizer::ReadInt(char* buffer, int32_t capacity) {
    lastStatus_ = NextToken(buffer, capacity);
    return lastStatus_ == kStatusOk ? IntValue(buffer) : 0;
}

uint32_t ScriptTokenizer::ReadUInt(char* buffer, int32_t capacity) {
    lastStatus_ = NextToken(buffer, capacity);
    return lastStatus_ == kStatusOk ? UIntValue(buffer) : 0;
}

uint32_t ScriptTokenizer::ReadHex(char* buffer, int32_t capacity) {
    lastStatus_ = NextToken(buffer, capacity);
    return lastStatus_ == kStatusOk ? HexValue(buffer) : 0;
}

double ScriptTokenizer::ReadReal(char* buffer, int32_t capacity) {
    lastStatus_ = NextToken(buffer, capacity);
    return lastStatus_ == kStatusOk ? RealValue(buffer) : 0.0;
}

uint32_t ScriptTokenizer::ReadHex8(char* buffer, int32_t capacity) {
    lastStatus_ = NextToken(buffer, capacity);
    return lastStatus_ == kStatusOk ? Hex8Value(buffer) : 0;
}
