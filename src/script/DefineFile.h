// The tables filled from the define file: CG names, the blink, lip-sync and loop-animation
// entries with their groups, blink timing, scene-memory texts, system messages, the system
// picture list, and the language and flow tables that nothing reads. Compiles velmo_define.txt
// into framed records and reads them back at start-up.
#pragma once
#include <cstddef>
#include <cstdint>

#include "engine/BinaryBuffer.h"
#include "engine/ScriptTokenizer.h"
#include "engine/StreamScrambler.h"
#include "engine/String.h"
#include "script/DefineRecords.h"

class Surface;

struct BlinkTiming {
    int32_t basePeriod;   // ms
    int32_t randomRange;  // ms
    int32_t third;        // nothing uses it
};

struct FlowEntry {
    int32_t a, b, c, d;
    uint8_t used;
};

struct FlowText {
    char first[80];
    char second[300];
    char third[81];
};

// The define source's keywords in table order (long and short forms), for the authors'
// reference; null past the last.
const char* DefineKeywordWord(size_t index);

class DefineFile {
public:
    static constexpr int32_t kMaxCgNames = 600;
    static constexpr int32_t kMaxEntries = 300;
    static constexpr int32_t kLipGroups = 20;
    static constexpr int32_t kFullGroups = 500;
    static constexpr int32_t kGroupMembers = 50;
    static constexpr int32_t kNameSize = 260;
    static constexpr int32_t kLipGroupNameSize = 120;
    static constexpr int32_t kMemoryTexts = 100;
    static constexpr int32_t kMemoryTextSize = 400;
    static constexpr int32_t kSystemMessages = 10;
    static constexpr int32_t kSystemMessageSize = 270;
    static constexpr int32_t kSystemParts = 100;
    static constexpr int32_t kFlowEntries = 500;
    static constexpr int32_t kRecordBufferSize = 3000000;

    DefineFile();
    DefineFile(const DefineFile&) = delete;
    DefineFile& operator=(const DefineFile&) = delete;
    virtual ~DefineFile() = default;

    // Compiles (modes 2, 3, 4) and loads the define file; 1 to go on, 0 to end.
    int Load(const char* baseName, int mode);
    // Compiles the source held in `tokenizer`; 1 when the compiled file was written.
    int Compile();
    // Fills the tables from the unscrambled records in `records`.
    int ReadRecords();

    int FindCgName(const char* name) const;
    const MepachiEntry* FindMepachi(const char* name) const;
    const KutiEntry* FindKuti(const char* name) const;
    const KutiEntry* FindKutiInGroup(const char* name, const char* groupName) const;
    const FullAnimeEntry* FindFullAnime(int32_t index, const char* name) const;
    // 1 when the picture is one of the system picture files (left out of the compiler's report
    // of pictures the scenario never names), else 0.
    int IsSystemPartsFile(const char* fileName) const;
    // Finishes the previous line's lip frames, then registers the speaker's frames for the
    // pictures on the stage (layers, and the background's group members).
    void SetupLipSync(const char* speaker);
    // The loop animations of the background's full group, one overlay slot per entry.
    void SetupFullAnime(const char* backgroundName, Surface* surface);

    ScriptTokenizer tokenizer;
    BinaryBuffer records;
    StreamScrambler scrambler;

    String cgNames[kMaxCgNames];
    // What the last Load's compile gave: 1 compiled, 0 failed, -1 no compile ran.
    int compileResult = -1;
    // 1 when the last Load found the compiled file there but could not use all of it (it cannot
    // be read, is empty, is no framed file, or its records break off); said on standard error.
    int compiledDamaged = 0;
    // Where the last reading of the records stopped short (a record that runs past the data or
    // has an unknown type), or -1 when every record was read.
    int64_t recordsBrokenAt = -1;
    int32_t cgNameCount = 0;
    MepachiEntry mepachi[kMaxEntries];
    int32_t mepachiCount = 0;
    BlinkTiming blinkTiming{};
    int32_t debugCgList = 0;
    KutiEntry kuti[kMaxEntries];
    int32_t kutiCount = 0;
    int32_t currentLipGroup = 0;
    int32_t lipMemberCounts[kLipGroups] = {};
    char lipMembers[kLipGroups][kGroupMembers][kNameSize];
    char lipGroupNames[kLipGroups][kLipGroupNameSize];
    FullAnimeEntry fullAnime[kMaxEntries];
    int32_t fullAnimeCount = 0;
    int32_t currentFullGroup = 0;
    char fullMembers[kFullGroups][kGroupMembers][kNameSize];
    char fullGroupNames[kFullGroups][kNameSize];
    int32_t fullMemberCounts[kFullGroups] = {};
    char aliasRecord[50] = {};
    char memoryFirst[kMemoryTexts][kMemoryTextSize];
    char memorySecond[kMemoryTexts][kMemoryTextSize];
    int32_t memoryTextCount = 0;
    char systemMessages[kSystemMessages][kSystemMessageSize];
    char systemParts[kSystemParts][kNameSize];
    int32_t systemPartsCount = 2;
    int32_t language = 0;
    FlowEntry flows[kFlowEntries] = {};
    FlowText flowTexts[kFlowEntries];

private:
    friend struct DefineCompiler;
    void ResetTables();
    void ApplyRecord(const DefineRecord& record);
    // Says on standard error what is wrong with the compiled file and what the game plays with.
    void ReportDamaged(const char* what, const char* playing);

    String compiledPath_;
    bool compiled_ = false;  // the aliases went into the table while compiling
};
