#include "script/SourceEncoding.h"

#include <algorithm>
#include <cstdio>

#include "platform/Text.h"

namespace {

struct Utf8Scan {
    bool valid = true;
    int32_t multiByte = 0;   // sequences of two to four bytes
    int32_t longSequences = 0;  // of three or four bytes
    size_t firstMultiByte = 0;
};

// The length of the well-formed UTF-8 sequence at p (1 for a byte below 0x80), or 0.
size_t Utf8SequenceLength(const uint8_t* p, size_t left) {
    const uint8_t lead = p[0];
    if (lead < 0x80) return 1;
    size_t length;
    uint8_t low = 0x80, high = 0xBF;  // the range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;   // no overlong forms
        if (lead == 0xED) high = 0x9F;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;  // nothing beyond U+10FFFF
    } else {
        return 0;
    }
    if (left < length || p[1] < low || p[1] > high) return 0;
    for (size_t i = 2; i < length; ++i) {
        if (p[i] < 0x80 || p[i] > 0xBF) return 0;
    }
    return length;
}

Utf8Scan ScanUtf8(const uint8_t* text, size_t length) {
    Utf8Scan scan;
    for (size_t at = 0; at < length;) {
        size_t n = Utf8SequenceLength(text + at, length - at);
        if (n == 0) {
            scan.valid = false;
            return scan;
        }
        if (n > 1) {
            if (scan.multiByte++ == 0) scan.firstMultiByte = at;
            if (n > 2) ++scan.longSequences;
        }
        at += n;
    }
    return scan;
}

int32_t LineAt(const char* text, size_t offset) {
    return 1 + static_cast<int32_t>(std::count(text, text + offset, '\n'));
}

}  // namespace

SourceEncodingCheck CheckSourceEncoding(const char* text, size_t length) {
    SourceEncodingCheck check;
    if (!text || length == 0) return check;
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(text);
    if (length >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) {
        return {SourceEncodingFault::kUtf8ByteOrderMark, 1};
    }
    if (length >= 2 && ((bytes[0] == 0xFF && bytes[1] == 0xFE) || (bytes[0] == 0xFE && bytes[1] == 0xFF))) {
        return {SourceEncodingFault::kUtf16ByteOrderMark, 1};
    }
    // A plain ASCII text is both and needs no converter.
    if (std::all_of(bytes, bytes + length, [](uint8_t b) { return b < 0x80; })) return check;
    const size_t notCp932 = platform::FindNonCp932(text, length);
    const Utf8Scan utf8 = ScanUtf8(bytes, length);
    if (utf8.valid && utf8.multiByte > 0 && (notCp932 < length || utf8.longSequences >= 2)) {
        return {SourceEncodingFault::kUtf8, LineAt(text, utf8.firstMultiByte)};
    }
    if (notCp932 < length) return {SourceEncodingFault::kNotCp932, LineAt(text, notCp932)};
    return check;
}

std::string SourceEncodingMessage(const SourceEncodingCheck& check, const char* source) {
    const char* what;
    switch (check.fault) {
        case SourceEncodingFault::kUtf8ByteOrderMark:
            what = "の先頭にUTF-8のBOMがあります。BOMなしのShift-JIS（コードページ932）で保存し直してください。";
            break;
        case SourceEncodingFault::kUtf16ByteOrderMark:
            what = "がUTF-16で保存されています。Shift-JIS（コードページ932）で保存し直してください。";
            break;
        case SourceEncodingFault::kUtf8:
            what = "がUTF-8で保存されています。Shift-JIS（コードページ932）で保存し直してください。";
            break;
        case SourceEncodingFault::kNotCp932:
            what = "にShift-JIS（コードページ932）の文字ではないバイトがあります。Shift-JISで保存し直してください。";
            break;
        default:
            return std::string();
    }
    char suffix[32];
    std::snprintf(suffix, sizeof(suffix), "(Line:%d)", static_cast<int>(check.line));
    std::string message(source);
    message += what;
    message += "コンパイル処理はここで終了します。";
    message += suffix;
    return message;
}
