// A whole text file held in memory (the memory buffer; the read position is the buffer
// position) and cut into tokens at a set of delimiter bytes, with a count of the line feeds
// passed. The terminating 0 of the delimiter set is a delimiter too,
// and a 0 byte at the read position means that no tokens are left.
#pragma once
#include <cstddef>
#include <cstdint>

#include "engine/MemoryFile.h"

class TokenReader : public MemoryFile {
public:
    TokenReader();
    TokenReader(const TokenReader&) = delete;
    TokenReader& operator=(const TokenReader&) = delete;
    ~TokenReader() override;

    virtual void SkipDelimiters(const char* delimiters, int32_t count);
    // Copies the next token, at most `maximum` bytes. A shorter token is terminated; of a longer
    // one exactly `maximum` bytes are stored without terminator and reading goes on with the
    // first byte not stored (the caller sees the cut as a non-zero byte maximum - 1).
    virtual void ReadTokenMax(const char* delimiters, int32_t count, char* buffer, int32_t maximum);
    // Copies the next token into a buffer of `capacity` bytes, always terminated. A longer token
    // is cut to capacity - 1 bytes and the rest of it is passed over; the result is 1 then.
    virtual int ReadToken(const char* delimiters, int32_t count, char* buffer, int32_t capacity);
    virtual StatusCode LoadText(const char* fileName);
    virtual StatusCode SetDelimiters(const char* text);
    virtual StatusCode SetDefaultDelimiters();
    virtual StatusCode NextTokenMax(char* buffer, int32_t maximum);
    // 11 (output too small) when the token had to be cut to the buffer; the buffer then holds
    // its first capacity - 1 bytes, terminated.
    virtual StatusCode NextToken(char* buffer, int32_t capacity);
    virtual int32_t GetLine() const { return line_; }
    virtual void SetLine(int32_t line) { line_ = line; }

    // Takes a copy of `length` bytes as the text, as LoadText does with a file's bytes.
    StatusCode SetText(const char* text, int32_t length);

    int32_t TextLength() const { return static_cast<int32_t>(GetLength()); }
    int32_t Position() const { return static_cast<int32_t>(Tell()); }
    const char* TextData() const { return reinterpret_cast<const char*>(GetData()); }
    bool HasText() const { return GetData() != nullptr; }

protected:
    bool IsDelimiter(const char* delimiters, int32_t count, uint8_t byte) const;
    bool AtEnd() const { return Tell() >= GetLength(); }
    uint8_t Peek(int32_t ahead = 0) const { return GetData()[Tell() + static_cast<uint32_t>(ahead)]; }
    // Moves on by one byte, counting a line feed.
    void Advance() {
        uint32_t at = Tell();
        if (GetData()[at] == '\n') ++line_;
        SetTell(at + 1);
    }
    StatusCode NextTokenCommon(char* buffer, int32_t limit, bool cutAtLimit);

    int32_t line_ = 0;
    int32_t delimiterCount_ = 0;
    char* delimiters_ = nullptr;
};
