// Layout of the compiled scenario (header, code stream, label table, text table) and of the
// debug line map, with the limits that the compiler and the readers share.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Positions in the image are byte offsets from its start, header included.
struct ScriptImageHeader {
    int32_t labelTableOffset;
    int32_t textTableOffset;
    int32_t reserved;  // nothing reads it; written as 0
};
static_assert(sizeof(ScriptImageHeader) == 12, "image header is 12 bytes");
static_assert(offsetof(ScriptImageHeader, labelTableOffset) == 0, "label table offset at 0");
static_assert(offsetof(ScriptImageHeader, textTableOffset) == 4, "text table offset at 4");
static_assert(offsetof(ScriptImageHeader, reserved) == 8, "reserved word at 8");

// One entry of modebug.bin: the image offset just after a byte written through EmitOp and the
// source line (line feeds passed minus 1) it came from.
struct DebugRecord {
    int32_t offset;
    int32_t line;
};
static_assert(sizeof(DebugRecord) == 8, "debug record is 8 bytes");
static_assert(offsetof(DebugRecord, offset) == 0, "offset at 0");
static_assert(offsetof(DebugRecord, line) == 4, "line at 4");

constexpr int32_t kImageHeaderSize = 12;
constexpr int32_t kCodeBufferSize = 3000000;
constexpr int32_t kDebugBufferSize = 3000000;
// The compiler writes and the debug modes read the same number of records, so that every
// command a compile maps can be found again.
constexpr int32_t kDebugRecordCapacity = kDebugBufferSize / static_cast<int32_t>(sizeof(DebugRecord));
constexpr int32_t kMaxLabels = 1000;
constexpr int32_t kMaxJumpRefs = 2000;
constexpr int32_t kMaxTexts = 50000;
constexpr int32_t kMaxTableString = 999;  // bytes of a label name or text, terminator apart
constexpr int32_t kMaxSourceLines = 50000;

struct ScriptLabel {
    std::string name;
    int32_t offset;
};

// A compiled image read for inspection: every offset and string is checked against the image's
// length, so a damaged file gives an error text instead of a read outside it.
struct ScriptImageView {
    ScriptImageHeader header{};
    int32_t codeEnd = 0;  // first byte after the code stream (the label table's offset)
    std::vector<ScriptLabel> labels;
    std::vector<std::string> texts;

    // 1 when the header and both tables parse; else 0 with a reason in `error`.
    int Parse(const uint8_t* image, size_t length, std::string* error);
};

// Reads the records of a debug line map, at most kDebugRecordCapacity; a trailing part record
// is dropped.
std::vector<DebugRecord> ParseDebugRecords(const uint8_t* data, size_t length);
