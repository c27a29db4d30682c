// Growable NUL-terminated byte string in the program's code page, with cuts that never split
// a two-byte character.
#pragma once
#include <cstdint>

// Two-byte text rule: any byte from 0x81 to 0xFF starts a two-byte character (0xFF counts,
// 0x80 does not). Every width count, cut and line-break test follows it.
inline bool IsLeadByte(unsigned char c) { return c >= 0x81; }

// Copies a text into a fixed field, cut so that it ends before the field does and never
// inside a two-byte character; the field is always terminated.
template <unsigned long N>
void CopyTextCut(char (&field)[N], const char* text) {
    unsigned long length = 0;
    while (text != nullptr && text[length]) {
        unsigned long width = IsLeadByte(static_cast<unsigned char>(text[length])) && text[length + 1] ? 2 : 1;
        if (length + width > N - 1) break;
        length += width;
    }
    for (unsigned long i = 0; i < length; ++i) field[i] = text[i];
    field[length] = 0;
}

class String {
public:
    String();
    explicit String(int32_t capacity);
    String(const char* text, int32_t capacity = 0);
    String(const String&) = delete;
    String& operator=(const String&) = delete;

    virtual ~String();
    virtual int32_t GetLength() const { return length_; }
    virtual int32_t GetCapacity() const { return capacity_; }
    // The buffer; null when the string has none (allocation failed, or built from null).
    virtual const char* CStr() const { return data_; }
    virtual int32_t FindString(const String& other, int32_t start) const;
    virtual int32_t Find(const char* text, int32_t start) const;
    virtual int32_t FindChar(char byte, int32_t start) const;
    virtual int CompareNoCaseString(const String& other) const;
    virtual int CompareNoCase(const char* text) const;
    virtual void FillChar(char byte);
    virtual void Truncate(int32_t pos);
    virtual void KeepRight(int32_t n);
    virtual void Mid(int32_t start, int32_t count);
    virtual void Grow(int32_t n);
    virtual void Reserve(int32_t n);
    virtual void SetInitialCapacity(int32_t n);
    virtual void SetGrowStep(int32_t n);

    // 1 when the byte at pos is the second byte of a two-byte character.
    int IsTrailByte(int32_t pos) const;
    // The byte at pos, 0 outside the text.
    char CharAt(int32_t pos) const;
    void Assign(const char* text);
    void AssignString(const String& other);
    void Append(const char* text);
    void AppendString(const String& other);

    // The class-wide settings, for tests.
    static int32_t InitialCapacity();
    static int32_t GrowStep();

private:
    char* data_ = nullptr;
    int32_t length_ = 0;
    int32_t capacity_ = 0;
};

// Locale-independent case-insensitive comparison of code page 932 text, as the string
// compare of the system the game was written for: ASCII letters fold, two-byte characters
// compare as their two bytes. Negative, 0 or positive. Null sorts before any text.
int CompareTextNoCase(const char* a, const char* b);

