/*
 * Cuts a text held in memory into tokens. Both public token calls go through NextTokenCommon,
 * which skips leading delimiters and then copies bytes up to the next delimiter or the end of the
 * text. Reading moves on through Advance, one byte at a time, so the line count stays in step with
 * the position. A text must be loaded before a token is asked for; the constructor has already set
 * the default delimiters.
 */
#include "engine/TokenReader.h"

#include <cstring>
#include <new>


namespace {
const char kDefaultDelimiters[] = "\r\n\t ,";
}

TokenReader::TokenReader() { SetDefaultDelimiters(); }

TokenReader::~TokenReader() { delete[] delimiters_; }

bool TokenReader::IsDelimiter(const char* delimiters, int32_t count, uint8_t byte) const {
    for (int32_t i = 0; i < count; ++i) {
        // char may be signed; without the cast a delimiter from 0x80 up would never equal its
        // byte.
        if (static_cast<uint8_t>(delimiters[i]) == byte) return true;
    }
    return false;
}

void TokenReader::SkipDelimiters(const char* delimiters, int32_t count) {
    while (!AtEnd() && IsDelimiter(delimiters, count, Peek())) Advance();
}

void TokenReader::ReadTokenMax(const char* delimiters, int32_t count, char* buffer, int32_t maximum) {
    int32_t stored = 0;
    // Room is tested first, so a byte that does not fit is not consumed: with maximum 4, "abcdef"
    // gives "abcd" now and "ef" on the next call.
    while (stored < maximum && !AtEnd() && !IsDelimiter(delimiters, count, Peek())) {
        buffer[stored++] = static_cast<char>(Peek());
        Advance();
    }
    if (stored < maximum) buffer[stored] = 0;
}

int TokenReader::ReadToken(const char* delimiters, int32_t count, char* buffer, int32_t capacity) {
    int32_t stored = 0;
    int cut = 0;
    while (!AtEnd() && !IsDelimiter(delimiters, count, Peek())) {
        if (stored < capacity - 1) buffer[stored++] = static_cast<char>(Peek());
        else cut = 1;
        Advance();
    }
    if (capacity > 0) buffer[stored] = 0;
    return cut;
}

StatusCode TokenReader::LoadText(const char* fileName) {
    line_ = 0;
    SetTell(0);
    return LoadFile(fileName, 0);
}

StatusCode TokenReader::SetText(const char* text, int32_t length) {
    line_ = 0;
    Free();
    // The old text is released before this test, so a refused call still drops it.
    if (!text || length <= 0) return kStatusNullPointer;
    Allocate(static_cast<uint32_t>(length));
    if (!GetData()) return kStatusNoMemory;
    std::memcpy(GetData(), text, static_cast<size_t>(length));
    SetTell(0);
    return kStatusOk;
}

StatusCode TokenReader::SetDelimiters(const char* text) {
    if (!text) return kStatusNullPointer;
    // The old set goes first: if the copy fails, delimiters_ stays null and NextTokenCommon
    // reports that nothing is loaded.
    delete[] delimiters_;
    delimiters_ = nullptr;
    delimiterCount_ = 0;
    size_t length = std::strlen(text);
    char* copy = new (std::nothrow) char[length + 1];
    if (!copy) return kStatusNoMemory;
    std::memcpy(copy, text, length + 1);
    delimiters_ = copy;
    delimiterCount_ = static_cast<int32_t>(length + 1);
    return kStatusOk;
}

StatusCode TokenReader::SetDefaultDelimiters() { return SetDelimiters(kDefaultDelimiters); }

StatusCode TokenReader::NextTokenCommon(char* buffer, int32_t limit, bool cutAtLimit) {
    if (!buffer) return kStatusNullPointer;
    if (!HasText() || !delimiters_) return kStatusNothingLoaded;
    if (limit > 0) buffer[0] = 0;
    // Tested before the skip, because 0 belongs to the delimiter set and SkipDelimiters would step
    // over it.
    if (AtEnd() || Peek() == 0) return kStatusEndOfData;
    SkipDelimiters(delimiters_, delimiterCount_);
    if (AtEnd() || Peek() == 0) return kStatusEndOfData;
    if (cutAtLimit) {
        ReadTokenMax(delimiters_, delimiterCount_, buffer, limit);
        return kStatusOk;
    }
    return ReadToken(delimiters_, delimiterCount_, buffer, limit) ? kStatusOutputTooSmall : kStatusOk;
}

StatusCode TokenReader::NextTokenMax(char* buffer, int32_t maximum) {
    // A maximum of 0 would store nothing and never move on.
    if (maximum < 1) return kStatusBadArgument;
    return NextTokenCommon(buffer, maximum, true);
}

StatusCode TokenReader::NextToken(char* buffer, int32_t capacity) {
    if (capacity < 1) return kStatusBadArgument;
    return NextTokenCommon(buffer, capacity, false);
}
