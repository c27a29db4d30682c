/*
 * Walks the compiled define stream one record at a time. The stream stores no lengths, so the type
 * at the front of a record selects a row of a layout table, and that row fixes the body's leading
 * bytes and the texts behind them. The results point into the caller's data, which must outlive
 * them. The same table gives the names for listings, so a new record type needs a row here before
 * it can be read or named.
 */
#include "script/DefineRecords.h"

#include <cstring>

namespace {

struct RecordLayout {
    int32_t type;
    const char* name;
    size_t fixedSize;  // bytes before the texts (the leading number included)
    int textCount;
    bool hasNumber;
};

const RecordLayout kLayouts[] = {
    {kDefineCgName, "FlagCGNameSet", 4, 1, true},
    {kDefineMepachi, "SetMepachi", sizeof(AnimeEntry), 0, false},
    {kDefineMepachiTime, "SetMepachiTime", 12, 0, false},
    {kDefineDebugCgList, "DebugCgList", 0, 0, false},
    {kDefineKutiAnime, "SetKutiAnime", sizeof(AnimeEntry), 0, false},
    {kDefineKutiGroup, "SetKutiGroup", 4, 1, true},
    {kDefineFullGroup, "SetFullGroup", 4, 1, true},
    {kDefineFullAnime, "SetFullAnime", sizeof(AnimeEntry), 0, false},
    {kDefineLanguage, "SetLanguage", 4, 0, true},
    {kDefineFlowXY, "FlowXYSet", 16, 0, true},
    {kDefineFlowText, "FlowTextSet", 4, 3, true},
    {kDefineAlias, "Alias", 50, 0, false},
    {kDefineMemoryText, "MemoryText", 4, 2, true},
    {kDefineSystemMessage, "SystemMessage", 4, 1, true},
};

const RecordLayout* LayoutOf(int32_t type) {
    for (const RecordLayout& layout : kLayouts) {
        if (layout.type == type) return &layout;
    }
    return nullptr;
}

int32_t Int32At(const uint8_t* p) {
    return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                                static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24);
}

}  // namespace

int NextDefineRecord(const uint8_t* data, size_t length, size_t* offset, DefineRecord* record) {
    size_t at = *offset;
    if (at >= length) return 0;
    // `at` never passes `length`, so these unsigned differences can't wrap. On each failure
    // `*offset` is left at the start of the bad record.
    if (length - at < 4) return -1;
    *record = DefineRecord{};
    record->type = Int32At(data + at);
    const RecordLayout* layout = LayoutOf(record->type);
    if (!layout) return -1;
    at += 4;
    record->body = data + at;
    if (length - at < layout->fixedSize) return -1;
    if (layout->hasNumber) record->number = Int32At(data + at);
    at += layout->fixedSize;
    for (int i = 0; i < layout->textCount; ++i) {
        // The search is bounded by the data that remain, so a text without a terminator counts as
        // a cut record.
        const void* end = std::memchr(data + at, 0, length - at);
        if (!end) return -1;
        record->texts[i] = reinterpret_cast<const char*>(data + at);
        at = static_cast<size_t>(static_cast<const uint8_t*>(end) - data) + 1;
    }
    // The body's size without the type. A CG name record with the text "ev01" has 4 bytes of
    // number and 5 of text: size 9, and the offset moves by 13.
    record->size = at - (*offset + 4);
    *offset = at;
    return 1;
}

const char* DefineRecordName(int32_t type) {
    const RecordLayout* layout = LayoutOf(type);
    return layout ? layout->name : "?";
}
