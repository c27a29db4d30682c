/*
 * Reads a compiled image and a debug line map from raw bytes. Parse checks the header offsets
 * first, since both table loops start from them, then collects the labels and the texts until an
 * empty string ends each table. A failed check leaves a reason and returns 0, and the entries read
 * up to then stay in the view.
 */
#include "script/ScriptImage.h"

#include <cstring>

namespace {

int32_t ReadInt32(const uint8_t* p) {
    return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                                static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24);
}

// A NUL-terminated string at `at`; 0 when its terminator is missing or it is too long.
int ReadTableString(const uint8_t* image, size_t length, size_t* at, std::string* out) {
    // The search is limited to the bytes left, which needs *at to be no greater than length; a
    // larger value would wrap the subtraction.
    const void* end = std::memchr(image + *at, 0, length - *at);
    if (!end) return 0;
    size_t size = static_cast<const uint8_t*>(end) - (image + *at);
    if (size > static_cast<size_t>(kMaxTableString)) return 0;
    out->assign(reinterpret_cast<const char*>(image + *at), size);
    *at += size + 1;
    return 1;
}

}  // namespace

int ScriptImageView::Parse(const uint8_t* image, size_t length, std::string* error) {
    labels.clear();
    texts.clear();
    if (length < static_cast<size_t>(kImageHeaderSize)) {
        *error = "image shorter than its 12-byte header";
        return 0;
    }
    header.labelTableOffset = ReadInt32(image);
    header.textTableOffset = ReadInt32(image + 4);
    header.reserved = ReadInt32(image + 8);
    // The signed comparisons come first and refuse negative offsets, so the casts to size_t never
    // see one.
    if (header.labelTableOffset < kImageHeaderSize || static_cast<size_t>(header.labelTableOffset) >= length ||
        header.textTableOffset < header.labelTableOffset || static_cast<size_t>(header.textTableOffset) >= length) {
        *error = "table offsets outside the image";
        return 0;
    }
    codeEnd = header.labelTableOffset;

    size_t at = static_cast<size_t>(header.labelTableOffset);
    for (;;) {
        std::string name;
        if (!ReadTableString(image, length, &at, &name)) {
            *error = "label table: name without terminator or too long";
            return 0;
        }
        if (name.empty()) break;
        // The offset behind the name needs four whole bytes; at never exceeds length here, so the
        // subtraction cannot wrap.
        if (length - at < 4) {
            *error = "label table: offset cut off";
            return 0;
        }
        labels.push_back({name, ReadInt32(image + at)});
        at += 4;
    }
    // Starts from the header's offset, not from where the label loop stopped, so bytes between the
    // tables are passed over.
    at = static_cast<size_t>(header.textTableOffset);
    for (;;) {
        std::string text;
        if (!ReadTableString(image, length, &at, &text)) {
            *error = "text table: text without terminator or too long";
            return 0;
        }
        if (text.empty()) break;
        texts.push_back(text);
    }
    return 1;
}

std::vector<DebugRecord> ParseDebugRecords(const uint8_t* data, size_t length) {
    std::vector<DebugRecord> records;
    size_t count = length / sizeof(DebugRecord);
    // 3000000 / 8 gives a limit of 375000 records.
    if (count > static_cast<size_t>(kDebugRecordCapacity)) count = kDebugRecordCapacity;
    records.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* p = data + i * sizeof(DebugRecord);
        records.push_back({ReadInt32(p), ReadInt32(p + 4)});
    }
    return records;
}
