// Whether a source text is code page 932, the only encoding the compilers read. An editor on
// Linux saves UTF-8; compiled as it stands, such a source gives garbled texts and loses its
// speakers (the name brackets are different bytes), so the compilers refuse it instead.
//
// Both encodings are multi-byte, and a short run of code page 932 can be valid UTF-8 by
// accident (half-width katakana pairs are two-byte UTF-8 sequences), so the judgement is
// conservative:
// - a byte-order mark (UTF-8, UTF-16) is never code page 932 text;
// - a text that is valid UTF-8 throughout is UTF-8 when it also holds bytes that are no code
//   page 932 characters, or when it has two or more sequences of three or four bytes (the
//   Japanese characters of UTF-8); two-byte sequences alone leave it code page 932;
// - any other text with bytes that are no code page 932 characters is refused as such.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

enum class SourceEncodingFault {
    kNone,
    kUtf8ByteOrderMark,
    kUtf16ByteOrderMark,
    kUtf8,
    kNotCp932,
};

struct SourceEncodingCheck {
    SourceEncodingFault fault = SourceEncodingFault::kNone;
    // 1-based: the first line with a UTF-8 character for kUtf8, the line of the first byte that
    // is no code page 932 character for kNotCp932, 1 for a byte-order mark; 0 for kNone.
    int32_t line = 0;
};

SourceEncodingCheck CheckSourceEncoding(const char* text, size_t length);

// The compile.log line for a fault, "(Line:" n ")" at its end; `source` names the file's kind
// as the other log lines do ("スクリプト", "定義ファイル"). Empty for kNone.
std::string SourceEncodingMessage(const SourceEncodingCheck& check, const char* source);
