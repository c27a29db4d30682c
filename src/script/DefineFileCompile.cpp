// The define source compiler: keywords (ignoring case) with their operands, one record each;
// any other token is skipped.
#include <algorithm>
#include <cstring>
#include <vector>

#include "app/Application.h"
#include "app/Globals.h"
#include "script/DefineFile.h"
#include "engine/String.h"
#include "script/Script.h"
#include "script/SourceEncoding.h"

// Working state of one compile. A handler reads its operands in source order, builds a single
// record with Begin and the Put calls, and closes it with End, or with EndAndApply when later
// keywords need the result in the tables.
struct DefineCompiler {
    DefineFile& file;
    // Shared by all the handlers and cleared by Begin, so only one record can be under
    // construction at a time.
    std::vector<uint8_t> record;
    bool fullReported = false;

    // The buffer must hold Script::kTokenBufferSize bytes. It is cleared first, so an operand
    // missing at the end of the source reads as an empty text instead of leftover stack bytes.
    void Token(char* buffer) {
        std::memset(buffer, 0, Script::kTokenBufferSize);
        file.tokenizer.NextToken(buffer, Script::kTokenBufferSize);
    }
    int32_t Number() {
        char buffer[Script::kTokenBufferSize];
        return static_cast<int32_t>(file.tokenizer.ReadUInt(buffer, sizeof(buffer)));
    }
    void Begin(int32_t type) {
        record.clear();
        PutInt(type);
    }
    void PutInt(int32_t value) {
        // Lowest byte first whatever the host's order, as Int32At in DefineRecords.cpp reads it:
        // 300 (0x12C) becomes 2C 01 00 00.
        for (int i = 0; i < 4; ++i) record.push_back(static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * i)));
    }
    // The terminator is stored too, because NextDefineRecord finds the end of a text by searching
    // for it; an empty text takes one byte.
    void PutText(const char* text) { record.insert(record.end(), text, text + std::strlen(text) + 1); }
    // Raw copy without a length in front: the size must equal the fixedSize that kLayouts gives
    // for the record's type, or the reader loses its place in the stream.
    void PutBytes(const void* bytes, size_t size) {
        const uint8_t* p = static_cast<const uint8_t*>(bytes);
        record.insert(record.end(), p, p + size);
    }
    // Appends the record built so far; one that does not fit the buffer is left out.
    bool End() {
        BinaryBuffer& out = file.records;
        // Tested before anything is written, so the stream never ends in half a record. A record
        // that ends exactly at the buffer's end still fits.
        if (out.Tell() + record.size() > out.GetLength()) {
            if (!fullReported) {
                fullReported = true;
                g_script.WriteLog("定義ファイルのコンパイル結果がバッファの大きさ（3000000バイト）を超えました。これ以降の定義は記録されません。");
            }
            return false;
        }
        out.PutBytes(record.data(), static_cast<uint32_t>(record.size()));
        return true;
    }
    // Keeps the tables current while compiling, as reading the record would.
    void EndAndApply() {
        // A record that was left out must not reach the tables either, or they would hold more
        // than the compiled file.
        if (!End()) return;
        size_t offset = 0;
        DefineRecord parsed;
        // Parsing the bytes just written sends them through the reader's own path. The parsed
        // texts point into `record`, so they hold only until the next Begin.
        if (NextDefineRecord(record.data(), record.size(), &offset, &parsed) == 1) file.ApplyRecord(parsed);
    }
};

namespace {

// The name is numbered with the table's current count, so its record is applied at once: the next
// name takes its number from the same count.
void CompileCgName(DefineCompiler& c) {
    char name[Script::kTokenBufferSize];
    c.Token(name);
    c.Begin(kDefineCgName);
    c.PutInt(c.file.cgNameCount);
    c.PutText(name);
    c.EndAndApply();
}

// Picture name, frame x, y, width, height, offset x, y.
void CompileFramedEntry(DefineCompiler& c, int32_t type, const char* groupName) {
    // Zeroed because the struct is stored whole: fields without an operand here, such as the mask
    // and the timing, go into the file as 0.
    AnimeEntry entry{};
    char name[Script::kTokenBufferSize];
    c.Token(name);
    CopyTextCut(entry.name, name);
    CopyTextCut(entry.groupName, groupName);
    // Each Number call consumes the next token, so the order of these statements is the source
    // syntax. Operands 10 20 64 32 5 6 give a 64x32 frame at 10,20 with offset 5,6.
    entry.frameX = c.Number();
    entry.frameY = c.Number();
    entry.frameWidth = c.Number();
    entry.frameHeight = c.Number();
    entry.offsetX = c.Number();
    entry.offsetY = c.Number();
    c.Begin(type);
    c.PutBytes(&entry, sizeof(entry));
    c.EndAndApply();
}

void CompileMepachi(DefineCompiler& c) { CompileFramedEntry(c, kDefineMepachi, ""); }

void CompileKutiAnime(DefineCompiler& c) {
    // Lip frames carry the name of the group current at this point in the source, so the group
    // keyword has to come before them. A group number outside 0 to 19 gives an empty name.
    const int32_t group = c.file.currentLipGroup;
    CompileFramedEntry(c, kDefineKutiAnime, group >= 0 && group < DefineFile::kLipGroups ? c.file.lipGroupNames[group] : "");
}

// Takes no name operand: the current full group's name goes into `name`, and `groupName` stays
// empty, unlike in the lip entries. Ten numbers follow the keyword, twelve in the alpha form.
void CompileFullAnime(DefineCompiler& c, bool withMask) {
    AnimeEntry entry{};
    const int32_t group = c.file.currentFullGroup;
    if (group >= 0 && group < DefineFile::kFullGroups) CopyTextCut(entry.name, c.file.fullGroupNames[group]);
    entry.frameX = c.Number();
    entry.frameY = c.Number();
    entry.frameWidth = c.Number();
    entry.frameHeight = c.Number();
    entry.offsetX = c.Number();
    entry.offsetY = c.Number();
    entry.frameTime = c.Number();
    entry.pause = c.Number();
    entry.randomPause = c.Number();
    entry.frameCount = c.Number();
    // Both forms write the same record type, so a plain entry reads back just like an alpha entry
    // with its mask at 0,0.
    if (withMask) {
        entry.maskX = c.Number();
        entry.maskY = c.Number();
    }
    c.Begin(kDefineFullAnime);
    c.PutBytes(&entry, sizeof(entry));
    c.EndAndApply();
}

void CompileFullAnimePlain(DefineCompiler& c) { CompileFullAnime(c, false); }
void CompileFullAnimeAlpha(DefineCompiler& c) { CompileFullAnime(c, true); }

void CompileMepachiTime(DefineCompiler& c) {
    c.Begin(kDefineMepachiTime);
    for (int i = 0; i < 3; ++i) c.PutInt(c.Number());
    c.EndAndApply();
}

// The record is its type alone, with an empty body. It is closed with End, so the compile stores
// it without touching the tables.
void CompileDebugCgList(DefineCompiler& c) {
    c.Begin(kDefineDebugCgList);
    c.End();
}

void CompileLanguage(DefineCompiler& c) {
    c.Begin(kDefineLanguage);
    c.PutInt(c.Number());
    c.End();
}

// Group number and name; the group becomes the current one.
void CompileGroup(DefineCompiler& c, int32_t type) {
    int32_t group = c.Number();
    char name[Script::kTokenBufferSize];
    c.Token(name);
    c.Begin(type);
    c.PutInt(group);
    c.PutText(name);
    // Applied at once because CompileKutiAnime and CompileFullAnime look up the current group and
    // its name for the entries that follow.
    c.EndAndApply();
}

void CompileKutiGroup(DefineCompiler& c) { CompileGroup(c, kDefineKutiGroup); }
void CompileFullGroup(DefineCompiler& c) { CompileGroup(c, kDefineFullGroup); }

void CompileAliasRecord(DefineCompiler& c) {
    char name[Script::kTokenBufferSize], value[Script::kTokenBufferSize];
    c.Token(name);
    c.Token(value);
    // The alias goes into the script's table here, which is why the record below is closed with
    // End: applying it as well would add the alias a second time. A refused alias leaves no
    // record.
    int result = g_script.AddAlias(name, value);
    switch (result) {
        case AliasTable::kAdded: {
            // Fixed body of 50 bytes: name from 0, value from 40, zeros between and behind, so a
            // reader can split it without searching for terminators.
            char body[50] = {};
            std::memcpy(body, name, std::strlen(name));
            std::memcpy(body + 40, value, std::strlen(value));
            c.Begin(kDefineAlias);
            c.PutBytes(body, sizeof(body));
            c.End();
            g_script.WarnAliasDuplicate(name, value);
            return;
        }
        default:
            g_script.ReportAliasRefused(result, name, value, false);
            return;
    }
}

// Number and `count` texts.
void CompileNumberedTexts(DefineCompiler& c, int32_t type, int count) {
    // `count` must match the type's textCount in kLayouts, since the record itself doesn't say how
    // many texts it holds. A text missing at the end of the source is still stored as an empty
    // one.
    int32_t n = c.Number();
    c.Begin(type);
    c.PutInt(n);
    for (int i = 0; i < count; ++i) {
        char text[Script::kTokenBufferSize];
        c.Token(text);
        c.PutText(text);
    }
    c.End();
}

void CompileMemoryText(DefineCompiler& c) { CompileNumberedTexts(c, kDefineMemoryText, 2); }
void CompileSystemMessage(DefineCompiler& c) { CompileNumberedTexts(c, kDefineSystemMessage, 1); }
void CompileFlowText(DefineCompiler& c) { CompileNumberedTexts(c, kDefineFlowText, 3); }

// Four numbers fill the 16-byte body; the reader also hands out the first as the record's number.
void CompileFlowXY(DefineCompiler& c) {
    c.Begin(kDefineFlowXY);
    for (int i = 0; i < 4; ++i) c.PutInt(c.Number());
    c.End();
}

// Writes no record: the name goes straight into the table, and names beyond its 100 places are
// dropped.
void CompileSystemParts(DefineCompiler& c) {
    char name[Script::kTokenBufferSize];
    c.Token(name);
    DefineFile& file = c.file;
    if (file.systemPartsCount < DefineFile::kSystemParts) CopyTextCut(file.systemParts[file.systemPartsCount++], name);
}

struct DefineKeyword {
    const char* word;
    void (*compile)(DefineCompiler& compiler);
};

// Long and short forms are separate rows sharing a handler. Whole words are compared, so SFA can't
// catch SFAA and the order of the rows doesn't affect the match.
const DefineKeyword kDefineKeywords[] = {
    {"FlagCGNameSet", CompileCgName},        {"FCGNS", CompileCgName},
    {"SetMepachi", CompileMepachi},          {"SMPC", CompileMepachi},
    {"SetMepachiTime", CompileMepachiTime},  {"SMTIME", CompileMepachiTime},
    {"DebugCgList", CompileDebugCgList},     {"DCL", CompileDebugCgList},
    {"SetLanguage", CompileLanguage},
    {"SetKutiGroup", CompileKutiGroup},      {"SKG", CompileKutiGroup},
    {"SetKutiAnime", CompileKutiAnime},      {"SKA", CompileKutiAnime},
    {"SetFullGroup", CompileFullGroup},      {"SFG", CompileFullGroup},
    {"SetFullAnime", CompileFullAnimePlain}, {"SFA", CompileFullAnimePlain},
    {"SetFullAnimeAlpha", CompileFullAnimeAlpha}, {"SFAA", CompileFullAnimeAlpha},
    {"Alias", CompileAliasRecord},
    {"MemoryText", CompileMemoryText},
    {"SystemPartsFile", CompileSystemParts},
    {"SystemMessage", CompileSystemMessage},
    {"FlowXYSet", CompileFlowXY},
    {"FlowTextSet", CompileFlowText},
};

}  // namespace

const char* DefineKeywordWord(size_t index) {
    return index < sizeof(kDefineKeywords) / sizeof(kDefineKeywords[0]) ? kDefineKeywords[index].word : nullptr;
}

int DefineFile::Compile() {
    // A source saved in another encoding would define garbled names and texts; nothing is written.
    const SourceEncodingCheck encoding =
        CheckSourceEncoding(tokenizer.TextData(), static_cast<size_t>(std::max(tokenizer.TextLength(), 0)));
    if (encoding.fault != SourceEncodingFault::kNone) {
        g_script.WriteLog(SourceEncodingMessage(encoding, "定義ファイル").c_str());
        return 0;
    }
    compiled_ = true;
    ResetTables();
    records.Allocate(kRecordBufferSize);
    if (!records.GetData()) return 0;
    records.Seek(0);
    DefineCompiler compiler{*this, {}, false};
    char token[Script::kTokenBufferSize];
    const int32_t length = tokenizer.TextLength();
    while (tokenizer.Position() < length) {
        std::memset(token, 0, sizeof(token));
        if (tokenizer.NextToken(token, sizeof(token)) == kStatusEndOfData && !token[0]) break;
        for (const DefineKeyword& keyword : kDefineKeywords) {
            if (CompareTextNoCase(keyword.word, token) == 0) {
                keyword.compile(compiler);
                break;
            }
        }
    }
    const uint32_t size = records.Tell();
    BinaryBuffer plain;  // no definitions leave it without data: an empty frame
    if (size) {
        plain.Allocate(size);
        if (!plain.GetData()) return 0;
        std::memcpy(plain.GetData(), records.GetData(), size);
    }
    records.Free();
    if (scrambler.ScrambleStream(&plain, &records) != kStatusOk) return 0;
    if (!compiledPath_.CStr()[0]) {
        compiledPath_.Assign(g_app.programFolder.CStr());
        compiledPath_.Append("velmo_define.dat");
    }
    return records.SaveFile(compiledPath_.CStr(), 0) == kStatusOk ? 1 : 0;
}
