// The records of the compiled define file: an int32 type, then a body whose size the type
// fixes (texts NUL-terminated). The stream has no header and no count.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

enum DefineRecordType : int32_t {
    kDefineCgName = 2,
    kDefineMepachi = 3,
    kDefineMepachiTime = 4,
    kDefineDebugCgList = 5,
    kDefineKutiAnime = 6,
    kDefineKutiGroup = 7,
    kDefineFullGroup = 8,
    kDefineFullAnime = 9,
    kDefineLanguage = 10,
    kDefineFlowXY = 11,
    kDefineFlowText = 12,
    kDefineAlias = 13,
    kDefineMemoryText = 14,
    kDefineSystemMessage = 15,
};

// The entry layout shared by the blink, lip-sync and loop-animation tables, stored whole.
struct AnimeEntry {
    char name[260];
    char groupName[200];
    int32_t frameX;
    int32_t frameY;
    int32_t frameWidth;
    int32_t frameHeight;
    int32_t maskX;
    int32_t maskY;
    int32_t offsetX;
    int32_t offsetY;
    int32_t frameCount;
    int32_t frameTime;
    int32_t pause;
    int32_t randomPause;
    int32_t groupIndex;  // 0 in the file; set when the records are read
};
static_assert(sizeof(AnimeEntry) == 512, "entry is 512 bytes");
static_assert(offsetof(AnimeEntry, groupName) == 260, "group name at 260");
static_assert(offsetof(AnimeEntry, frameX) == 460, "frame x at 460");
static_assert(offsetof(AnimeEntry, maskX) == 476, "mask x at 476");
static_assert(offsetof(AnimeEntry, offsetX) == 484, "offset x at 484");
static_assert(offsetof(AnimeEntry, frameCount) == 492, "frame count at 492");
static_assert(offsetof(AnimeEntry, randomPause) == 504, "random pause at 504");
static_assert(offsetof(AnimeEntry, groupIndex) == 508, "group index at 508");

using MepachiEntry = AnimeEntry;
using KutiEntry = AnimeEntry;
using FullAnimeEntry = AnimeEntry;

struct DefineRecord {
    int32_t type = 0;
    const uint8_t* body = nullptr;
    size_t size = 0;
    // Up to three texts of the body, pointing into it (terminated there).
    int32_t number = 0;  // the leading int32 of the types that have one
    const char* texts[3] = {};
};

// Reads the record at `*offset`; on success moves `*offset` behind it. 0 at the end of the data,
// -1 for a record that is unknown or runs past the data (reading must stop there).
int NextDefineRecord(const uint8_t* data, size_t length, size_t* offset, DefineRecord* record);

// The source keyword that writes a record type, for listings.
const char* DefineRecordName(int32_t type);

// One line per record of a plain (unscrambled) define file, in file order. 0 when the data end
// in an unknown or cut record, whose offset the last line names.
int ListDefineRecords(const uint8_t* data, size_t length, std::string* out);
