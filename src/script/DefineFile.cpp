#include "script/DefineFile.h"

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/Application.h"
#include "app/Globals.h"
#include "platform/Drives.h"
#include "platform/Files.h"
#include "platform/MessageBox.h"
#include "engine/String.h"
#include "engine/ZeroFill.h"
#include "script/Script.h"

namespace {

// Copies the record body as raw bytes in the layout of AnimeEntry. The last byte of both texts is
// then set to zero, since a text that fills its field would otherwise run on into the next one.
void ReadEntry(AnimeEntry* entry, const DefineRecord& record) {
    std::memcpy(entry, record.body, sizeof(AnimeEntry));
    entry->name[sizeof(entry->name) - 1] = 0;
    entry->groupName[sizeof(entry->groupName) - 1] = 0;
}

bool InRange(int32_t value, int32_t count) { return value >= 0 && value < count; }

}  // namespace

DefineFile::DefineFile() {
    // The program's one instance is a global: what is zero already stays unwritten.
    ZeroFill(mepachi, sizeof(mepachi));
    ZeroFill(kuti, sizeof(kuti));
    ZeroFill(fullAnime, sizeof(fullAnime));
    ZeroFill(lipMembers, sizeof(lipMembers));
    ZeroFill(lipGroupNames, sizeof(lipGroupNames));
    ZeroFill(fullMembers, sizeof(fullMembers));
    ZeroFill(fullGroupNames, sizeof(fullGroupNames));
    ZeroFill(memoryFirst, sizeof(memoryFirst));
    ZeroFill(memorySecond, sizeof(memorySecond));
    ZeroFill(systemMessages, sizeof(systemMessages));
    ZeroFill(systemParts, sizeof(systemParts));
    ZeroFill(flowTexts, sizeof(flowTexts));
    // Written after the fill above, which would wipe them.
    std::strcpy(systemParts[0], ".");
    std::strcpy(systemParts[1], "..");
}

int DefineFile::Load(const char* baseName, int mode) {
    // One compile log for the run: the define compile's alias warnings come first and the
    // scenario compile appends to them.
    g_script.BeginCompileLog();
    if (!baseName) return 0;
    String source(g_app.programFolder.CStr());
    source.Append(baseName);
    source.Append(".txt");
    compiledPath_.Assign(g_app.programFolder.CStr());
    compiledPath_.Append(baseName);
    compiledPath_.Append(".dat");
    compiled_ = false;
    compileResult = -1;

    if (tokenizer.LoadText(source.CStr()) == kStatusOk && (mode == 2 || mode == 3 || mode == 4)) {
        int result = Compile();
        compileResult = result ? 1 : 0;
        tokenizer.Free();
        if (mode == 4 || !result) return 0;
    }

    compiledDamaged = 0;
    BinaryBuffer framed;
    if (framed.LoadFile(compiledPath_.CStr(), 0) != kStatusOk) {
        // A game without a define file is a plain one; a file that is there and cannot be read
        // is a broken installation that the author or player should hear of.
        if (platform::PathExists(compiledPath_.CStr())) ReportDamaged("it cannot be read or is empty", "without its tables");
        return 1;
    }
    // A file that is no framed define file leaves the tables empty, as a missing one does.
    if (scrambler.UnscrambleStream(&framed, &records) != kStatusOk) {
        records.Free();
        ReportDamaged("it is no compiled define file", "without its tables");
        return 1;
    }
    ReadRecords();
    if (recordsBrokenAt >= 0) {
        const std::string where = "its records break off at byte " + std::to_string(recordsBrokenAt) + " of " +
                                  std::to_string(records.GetLength());
        ReportDamaged(where.c_str(), "with the records before that");
    }
    return 1;
}

void DefineFile::ReportDamaged(const char* what, const char* playing) {
    compiledDamaged = 1;
    std::fprintf(stderr, "velmo: %s is damaged: %s; playing %s (velmo 3 compiles it again from the source)\n",
                 platform::NativePath(compiledPath_.CStr()).c_str(), what, playing);
}

void DefineFile::ResetTables() {
    cgNameCount = 0;
    mepachiCount = 0;
    kutiCount = 0;
    fullAnimeCount = 0;
    // Animation records that come before any group record go into group 0.
    currentLipGroup = 0;
    currentFullGroup = 0;
    memoryTextCount = 0;
    std::memset(lipMemberCounts, 0, sizeof(lipMemberCounts));
    std::memset(fullMemberCounts, 0, sizeof(fullMemberCounts));
    // A flow entry read before is no duplicate of the same entry read again.
    for (FlowEntry& flow : flows) flow.used = 0;
}

int DefineFile::ReadRecords() {
    ResetTables();
    const uint8_t* data = records.GetData();
    const size_t length = data ? records.GetLength() : 0;
    size_t offset = 0;
    DefineRecord record;
    // A record that runs past the data or has an unknown type ends the reading: nothing behind
    // it can be found again.
    int next = 0;
    while ((next = NextDefineRecord(data, length, &offset, &record)) == 1) ApplyRecord(record);
    recordsBrokenAt = next < 0 ? static_cast<int64_t>(offset) : -1;
    return 1;
}

// The number of a record is an index for names, groups, flow entries and messages, but a plain
// value for the language. Records with an index outside their table or beyond a full one are
// dropped without a message.
void DefineFile::ApplyRecord(const DefineRecord& record) {
    const int32_t n = record.number;
    switch (record.type) {
        case kDefineCgName:
            if (!InRange(n, kMaxCgNames)) return;
            cgNames[n].Assign(record.texts[0]);
            // Counts records, not the highest index: a lone name with number 7 gives a count of 1.
            if (cgNameCount < kMaxCgNames) ++cgNameCount;
            return;
        case kDefineMepachi:
            if (mepachiCount >= kMaxEntries) return;
            ReadEntry(&mepachi[mepachiCount++], record);
            return;
        case kDefineMepachiTime:
            std::memcpy(&blinkTiming, record.body, sizeof(blinkTiming));
            return;
        case kDefineDebugCgList: debugCgList = 1; return;
        case kDefineKutiAnime: {
            if (kutiCount >= kMaxEntries) return;
            KutiEntry& entry = kuti[kutiCount++];
            ReadEntry(&entry, record);
            // The entry is already in the kuti table, so FindKuti finds it even when the group is
            // full or invalid; it is just not listed as a member for SetupLipSync.
            if (InRange(currentLipGroup, kLipGroups) && lipMemberCounts[currentLipGroup] < kGroupMembers) {
                CopyTextCut(lipMembers[currentLipGroup][lipMemberCounts[currentLipGroup]], entry.name);
                ++lipMemberCounts[currentLipGroup];
            }
            return;
        }
        case kDefineKutiGroup:
            // A group outside the table takes no members.
            currentLipGroup = InRange(n, kLipGroups) ? n : -1;
            // A second record for the same group replaces the name but keeps the members, and
            // later entries are added behind them.
            if (currentLipGroup >= 0) CopyTextCut(lipGroupNames[n], record.texts[0]);
            return;
        case kDefineFullGroup:
            currentFullGroup = InRange(n, kFullGroups) ? n : -1;
            if (currentFullGroup >= 0) CopyTextCut(fullGroupNames[n], record.texts[0]);
            return;
        case kDefineFullAnime: {
            if (fullAnimeCount >= kMaxEntries) return;
            // An animation needs a frame to show; one without is refused.
            int32_t frames = 0;
            // The frame count is read from the raw body before an entry is taken, so a refused
            // record uses up no place in the table.
            std::memcpy(&frames, record.body + offsetof(AnimeEntry, frameCount), sizeof frames);
            if (frames < 1) return;
            FullAnimeEntry& entry = fullAnime[fullAnimeCount++];
            ReadEntry(&entry, record);
            // Without a valid group the index stays -1, which no place in a group has.
            entry.groupIndex = -1;
            if (!InRange(currentFullGroup, kFullGroups)) return;
            int32_t& members = fullMemberCounts[currentFullGroup];
            // The place in the group in reading order: the first animation gets 0, the third gets
            // 2. It is taken before the count goes up.
            entry.groupIndex = members;
            if (members < kGroupMembers) {
                CopyTextCut(fullMembers[currentFullGroup][members], entry.name);
                ++members;
            }
            return;
        }
        case kDefineLanguage: language = n; return;
        case kDefineFlowXY: {
            if (!InRange(n, kFlowEntries)) return;
            FlowEntry& flow = flows[n];
            // The first setting of a flow number wins; a second one is reported in a message box
            // and dropped.
            if (flow.used) {
                char text[96];
                std::snprintf(text, sizeof(text), "フローシステムのフラグ設定が重複しています(FlagNo:%d)", n);
                platform::MessageBox(nullptr, text, "SYSTEM", platform::MB_OK);
                return;
            }
            std::memcpy(&flow.a, record.body + 4, 4);
            std::memcpy(&flow.b, record.body + 8, 4);
            std::memcpy(&flow.c, record.body + 12, 4);
            // Follows from c alone: 0 gives 5, 1 gives 6, 2 gives 7, and any other value gives 0.
            flow.d = flow.c == 0 ? 5 : flow.c == 1 ? 6 : flow.c == 2 ? 7 : 0;
            flow.used = 1;
            return;
        }
        case kDefineFlowText:
            if (!InRange(n, kFlowEntries)) return;
            // Flow texts do not look at the used mark, so a later record replaces an earlier one.
            CopyTextCut(flowTexts[n].first, record.texts[0]);
            CopyTextCut(flowTexts[n].second, record.texts[1]);
            CopyTextCut(flowTexts[n].third, record.texts[2]);
            return;
        case kDefineAlias:
            // The name takes bytes 0 to 39 and the value bytes 40 to 49, as in AliasEntry; the
            // last byte of each is forced to zero before both are used as strings.
            std::memcpy(aliasRecord, record.body, sizeof(aliasRecord));
            aliasRecord[39] = 0;
            aliasRecord[49] = 0;
            // A compile in this run has already put the aliases into the table.
            if (!compiled_) g_script.AddAlias(aliasRecord, aliasRecord + 40);
            return;
        case kDefineMemoryText:
            if (!InRange(n, kMemoryTexts)) return;
            CopyTextCut(memoryFirst[n], record.texts[0]);
            CopyTextCut(memorySecond[n], record.texts[1]);
            if (memoryTextCount < kMemoryTexts) ++memoryTextCount;
            return;
        case kDefineSystemMessage: {
            if (!InRange(n, kSystemMessages)) return;
            char* text = systemMessages[n];
            CopyTextCut(systemMessages[n], record.texts[0]);
            // Both the mark and the line break are two bytes, so the text is changed in place and
            // keeps its length: "A@gB" becomes A, CR, LF, B. The step of 2 goes on behind the new
            // break.
            for (char* p = text; (p = std::strstr(p, "@g")) != nullptr; p += 2) {
                p[0] = '\r';
                p[1] = '\n';
            }
            return;
        }
        default: return;
    }
}

int DefineFile::FindCgName(const char* name) const {
    // Scans the whole table and skips empty names, because names sit at their record numbers and
    // cgNameCount does not tell how far they reach.
    for (int32_t i = 0; i < kMaxCgNames; ++i) {
        if (cgNames[i].CStr()[0] && CompareTextNoCase(cgNames[i].CStr(), name) == 0) return i;
    }
    return -1;
}

const MepachiEntry* DefineFile::FindMepachi(const char* name) const {
    for (int32_t i = 0; i < mepachiCount; ++i) {
        if (CompareTextNoCase(mepachi[i].name, name) == 0) return &mepachi[i];
    }
    return nullptr;
}

// Looks at the name only, so with equal names in several groups the first one read is returned;
// FindKutiInGroup tells them apart. The pointer leads into the table, which the next reading fills
// again.
const KutiEntry* DefineFile::FindKuti(const char* name) const {
    for (int32_t i = 0; i < kutiCount; ++i) {
        if (CompareTextNoCase(kuti[i].name, name) == 0) return &kuti[i];
    }
    return nullptr;
}

const KutiEntry* DefineFile::FindKutiInGroup(const char* name, const char* groupName) const {
    for (int32_t i = 0; i < kutiCount; ++i) {
        if (CompareTextNoCase(kuti[i].name, name) == 0 && CompareTextNoCase(kuti[i].groupName, groupName) == 0)
            return &kuti[i];
    }
    return nullptr;
}

// Both the place in the group and the name must match, since the same place number occurs in every
// group.
const FullAnimeEntry* DefineFile::FindFullAnime(int32_t index, const char* name) const {
    for (int32_t i = 0; i < fullAnimeCount; ++i) {
        if (fullAnime[i].groupIndex == index && CompareTextNoCase(fullAnime[i].name, name) == 0) return &fullAnime[i];
    }
    return nullptr;
}

int DefineFile::IsSystemPartsFile(const char* fileName) const {
    for (int32_t i = 0; i < systemPartsCount; ++i) {
        if (CompareTextNoCase(systemParts[i], fileName) == 0) return 1;
    }
    return 0;
}
