// How message text splits into characters.
#pragma once

// In message text a half-width katakana (0xA1 to 0xDF) is one character, as code page 932
// reads it; every other byte from 0x81 up leads a two-byte character.
inline bool IsHalfWidthKatakana(unsigned char c) { return c >= 0xA1 && c <= 0xDF; }
inline bool IsMessageLeadByte(unsigned char c) { return c >= 0x81 && !IsHalfWidthKatakana(c); }
