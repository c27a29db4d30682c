// The token reader of the source languages: skips // and /* */ comments, reads a token in
// double quotes whole, and reads tokens as numbers in decimal, hexadecimal and bit patterns.
#pragma once
#include "engine/TokenReader.h"

class ScriptTokenizer : public TokenReader {
public:
    ScriptTokenizer() = default;
    ~ScriptTokenizer() override = default;

    void SkipDelimiters(const char* delimiters, int32_t count) override;
    void ReadTokenMax(const char* delimiters, int32_t count, char* buffer, int32_t maximum) override;
    int ReadToken(const char* delimiters, int32_t count, char* buffer, int32_t capacity) override;

    // Each reads the next token into `buffer` (it holds the token text either way), keeps the
    // token's status as the last status, and returns 0 when that status is not 0 (an end of
    // text is 16), else the token's value. A non-digit ends a number: the digits read so far
    // are multiplied once more by the base. Values wrap in 32 bits.
    virtual int32_t ReadInt(char* buffer, int32_t capacity);
    virtual uint32_t ReadUInt(char* buffer, int32_t capacity);
    virtual uint32_t ReadHex(char* buffer, int32_t capacity);
    virtual double ReadReal(char* buffer, int32_t capacity);
    virtual uint32_t ReadHex8(char* buffer, int32_t capacity);

    StatusCode GetLastStatus() const { return lastStatus_; }

    // The value of a token text by the rules of the readers above, without reading.
    static int32_t IntValue(const char* token);
    static uint32_t UIntValue(const char* token);
    static uint32_t HexValue(const char* token);
    static uint32_t Hex8Value(const char* token);
    static double RealValue(const char* token);

private:
    void SkipComments();
    // Copies token bytes: stops at `limit` stored bytes when `stopAtLimit`, else passes over the
    // rest. Returns the token's full length in bytes.
    int32_t ScanToken(const char* delimiters, int32_t count, char* buffer, int32_t limit, bool stopAtLimit);

    StatusCode lastStatus_ = kStatusOk;
};
