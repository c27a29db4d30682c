#include "app/SaveSlots.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "app/Application.h"
#include "app/Globals.h"
#include "engine/MemoryFile.h"
#include "platform/Drives.h"
#include "platform/Files.h"
#include "platform/MessageBox.h"
#include "script/ScriptImage.h"
#include "engine/ZeroFill.h"

// An alias, not a copy: when a load or reset assigns to current, users of this name see the new
// record at once.
ScenarioState& g_scenarioState = g_saveSlots.current;

namespace {

constexpr const char kDefaultFileName[] = "velmo_save.sav";
constexpr const char* kWriteFailed = SaveSlots::kWriteFailedText;

// The record is cleared bytewise, so ScenarioState must remain plain data without strings, vectors
// or virtual methods.
void Clear(ScenarioState& state) {
    std::memset(&state, 0, sizeof(state));
    state.animeFull = 1;
}

// Overwrites the last byte whatever it holds: a full 20-byte name keeps 19 characters, while a
// shorter text is unchanged.
void EndText(char* field, size_t size) { field[size - 1] = '\0'; }

template <size_t N, size_t M>
void EndTexts(char (&fields)[N][M]) {
    for (auto& field : fields) EndText(field, M);
}

bool InCode(int32_t offset, int32_t codeEnd) { return offset >= kImageHeaderSize && offset < codeEnd; }

// Kept save files are numbered up to this; past it the file is not written over.
constexpr int32_t kMostDamagedNames = 999;
// A save's year as a clock gives it (the date has no other check in the file).
constexpr int16_t kEarliestYear = 1900;
constexpr int16_t kLatestYear = 9999;

template <size_t N>
bool Ended(const char (&field)[N]) {
    return std::memchr(field, '\0', N) != nullptr;
}

template <size_t N, size_t M>
bool AllEnded(const char (&fields)[N][M]) {
    for (const auto& field : fields) {
        if (!Ended(field)) return false;
    }
    return true;
}

}  // namespace

SaveSlots::SaveSlots() {
    Clear(current);
    // The slots take megabytes and stay unwritten until a save file fills them.
    ZeroFill(slots, sizeof(slots));
}

void SaveSlots::ResetState() { Clear(current); }

// The slot comes back with the next successful ReadFile unless WriteFile ran in between.
int SaveSlots::ClearSlot(int32_t n) {
    if (n < 0 || n >= kSlotCount) return 0;
    Clear(slots[n]);
    return 1;
}

int SaveSlots::SaveToSlot(int32_t n) {
    if (n < 0 || n >= kSlotCount) return 0;
    StampTime();
    auto before = std::make_unique<ScenarioState>(slots[n]);
    slots[n] = current;
    slots[n].used = 1;
    if (WriteFile() == kStatusOk) return 1;
    // The file on disk still holds the slot as it was; so does the list.
    slots[n] = *before;
    platform::MessageBox(g_app.mainWindow, kWriteFailed, g_app.identity.CStr(), platform::MB_OK | platform::MB_ICONEXCLAMATION);
    return 0;
}

std::string SaveSlots::FilePath() {
    const char* folder = g_app.programFolder.CStr();
    const char* name = g_app.saveFileName[0] != '\0' ? g_app.saveFileName : kDefaultFileName;
    return std::string(folder != nullptr ? folder : "") + name;
}

StatusCode SaveSlots::WriteFile() {
    MemoryFile plain;
    plain.Allocate(kSlotBytes);
    if (plain.GetData() == nullptr) return kStatusNoMemory;
    std::memcpy(plain.GetData(), slots, kSlotBytes);
    MemoryFile framed;
    StatusCode status = scrambler.ScrambleStream(&plain, &framed);
    if (status != kStatusOk) return status;
    const std::string path = FilePath();
    if (unusable_ != path) return framed.SaveFileReplacing(path.c_str(), 0);
    // The slots in memory are not all of that file: it is kept before anything replaces it,
    // and only once the new file is whole on the disk, so that one of the two always stands
    // under the save file's name.
    std::string kept;
    status = framed.SaveFileReplacing(path.c_str(), 0, [&] {
        kept = KeepUnusable(path);
        return !kept.empty();
    });
    if (!kept.empty()) unusable_.clear();
    return status;
}

std::string SaveSlots::DamagedName(const std::string& path) {
    for (int32_t n = 1; n <= kMostDamagedNames; ++n) {
        std::string name = path + ".damaged-" + std::to_string(n);
        if (!platform::PathExists(name.c_str())) return name;
    }
    return std::string();
}

std::string SaveSlots::KeepUnusable(const std::string& path) {
    // Gone since it was read (the player moved it away): nothing is left to keep, and the
    // save must not fail for it.
    if (!platform::PathExists(path.c_str())) return path;
    const std::string native = platform::NativePath(path.c_str());
    for (int32_t n = 1; n <= kMostDamagedNames; ++n) {
        std::string name = path + ".damaged-" + std::to_string(n);
        const platform::KeepAsResult kept = platform::KeepFileAs(path.c_str(), name.c_str());
        if (kept == platform::KeepAsResult::kTaken) continue;
        if (kept == platform::KeepAsResult::kFailed) break;
        std::fprintf(stderr, "velmo: the save file that could not be used is kept as %s\n",
                     platform::NativePath(name.c_str()).c_str());
        return name;
    }
    std::fprintf(stderr, "velmo: %s could not be kept under another name (%s); it is not written over\n",
                 native.c_str(), std::strerror(errno));
    return std::string();
}

int SaveSlots::ReadFile() {
    const std::string path = FilePath();
    MemoryFile file;
    const StatusCode status = file.LoadFile(path.c_str(), 0);
    if (status != kStatusOk) {
        if (!platform::PathExists(path.c_str())) {
            // No save file yet (or no longer): nothing to keep.
            unusable_.clear();
            return 0;
        }
        NoteUnusable(path, status == kStatusNullPointer ? "empty" : "cannot be read", 0);
        return 0;
    }
    bool sound = false;
    const int taken = ReadFrame(&file, &sound);
    if (sound) {
        unusable_.clear();
        return taken;
    }
    int32_t games = 0;
    for (const ScenarioState& slot : slots) games += slot.used == 1 ? 1 : 0;
    const char* fault = "slots that make no sense";
    if (file.GetLength() < kFileBytes) {
        fault = "cut short";
    } else if (file.GetLength() > kFileBytes) {
        fault = "longer than a save file";
    } else if (taken == 0) {
        fault = "wrong frame";
    }
    NoteUnusable(path, fault, games);
    return taken;
}

void SaveSlots::NoteUnusable(const std::string& path, const char* fault, int32_t games) {
    if (unusable_ == path) return;  // said already in this run
    unusable_ = path;
    const std::string kept = DamagedName(path);
    const std::string native = platform::NativePath(path.c_str());
    std::fprintf(stderr, "velmo: the save file %s cannot be used as it stands (%s); ", native.c_str(), fault);
    if (games == 0) {
        std::fprintf(stderr, "no saved game could be read from it; ");
    } else {
        std::fprintf(stderr, "the %d saved game%s read from it %s listed; ", static_cast<int>(games),
                     games == 1 ? "" : "s", games == 1 ? "is" : "are");
    }
    if (kept.empty()) {
        std::fprintf(stderr, "no name is left to keep it under, so the game will not write over it\n");
    } else {
        std::fprintf(stderr, "before the next save it is kept as %s\n", platform::NativePath(kept.c_str()).c_str());
    }

    const std::string name = path.substr(path.find_last_of("\\/") + 1);
    std::string text = "セーブデータ「" + name + "」";
    if (std::strcmp(fault, "cannot be read") == 0) {
        text += "を読み込めませんでした。";
    } else if (games > 0) {
        text += "は壊れています。読み取れた" + std::to_string(games) + "件のセーブだけを一覧に出します。";
    } else {
        text += "は壊れていて、読み取れるセーブはありませんでした。";
    }
    if (kept.empty()) {
        text += "\r\n\r\n元のファイルを残す名前がないため、このままではセーブできません。";
    } else {
        const std::string keptName = kept.substr(kept.find_last_of("\\/") + 1);
        text += "\r\n\r\n元のファイルは、次にセーブするときに「" + keptName + "」という名前でゲームのフォルダに残します。";
    }
    platform::MessageBox(g_app.mainWindow, text.c_str(), g_app.identity.CStr(), platform::MB_OK | platform::MB_ICONEXCLAMATION);
}

int SaveSlots::ReadFrame(MemoryFile* framed, bool* sound) {
    if (sound != nullptr) *sound = false;
    if (framed == nullptr || framed->GetData() == nullptr) return 0;
    MemoryFile plain;
    if (scrambler.UnscrambleStream(framed, &plain) != kStatusOk || plain.GetData() == nullptr) return 0;
    // As many slots as the file holds whole; each is checked on its own, so that a cut file
    // or one damaged part-way gives back its sound games and never shows garbage.
    const uint32_t length = plain.GetLength();
    const uint32_t whole = std::min<uint32_t>(length / sizeof(ScenarioState), kSlotCount);
    bool allTaken = framed->GetLength() == kFileBytes;
    auto record = std::make_unique<ScenarioState>();
    for (uint32_t n = 0; n < whole; ++n) {
        std::memcpy(record.get(), plain.GetData() + n * sizeof(ScenarioState), sizeof(ScenarioState));
        if (CheckSlot(*record) == 1) {
            slots[n] = *record;
        } else {
            Clear(slots[n]);
            allTaken = false;
        }
    }
    // A slot cut part-way is no game; slots past the end stay as they were.
    if (whole < static_cast<uint32_t>(kSlotCount) && length % sizeof(ScenarioState) != 0) Clear(slots[whole]);
    if (sound != nullptr) *sound = allTaken;
    return whole > 0 || length % sizeof(ScenarioState) != 0 ? 1 : 0;
}

int SaveSlots::CheckSlot(const ScenarioState& r) {
    if (r.used == 0) return 1;
    if (r.used != 1) return 0;
    const SaveTime& t = r.saveTime;
    if (t.year < kEarliestYear || t.year > kLatestYear || t.month < 1 || t.month > 12 || t.day < 1 ||
        t.day > 31 || t.hour > 23 || t.minute > 59) {
        return 0;
    }
    const bool texts = Ended(r.saveTitle) && Ended(r.saveMemo) && Ended(r.saveComment) && Ended(r.bgName) &&
                       Ended(r.cutMovieName) && AllEnded(r.layerName) && AllEnded(r.loopSounds) &&
                       AllEnded(r.cgLoadNames) && AllEnded(r.stringFlags);
    return texts ? 1 : 0;
}

int SaveSlots::LoadSlot(int32_t n) {
    if (n < 0 || n >= kSlotCount) return 0;
    // ReadFile replaces all slots, so slot changes not yet written are lost even when slot n turns
    // out empty.
    if (ReadFile() != 1 || slots[n].used != 1) return 0;
    current = slots[n];
    return 1;
}

// Positions cannot be repaired, so a bad one refuses the record; texts and table indexes are
// corrected in place. RestoreGame passes a copy, which leaves the slot itself untouched.
int SaveSlots::MakeUsable(ScenarioState* r, int32_t codeEnd) {
    if (r->resumePos != 0 && !InCode(r->resumePos, codeEnd)) return 0;
    if (r->commandPos != 0 && !InCode(r->commandPos, codeEnd)) return 0;
    // Must precede the loop, which would otherwise read past the end of gosubStack.
    if (r->gosubDepth > ScenarioState::kGosubLevels) return 0;
    for (int32_t i = 0; i < r->gosubDepth; ++i) {
        if (!InCode(r->gosubStack[i], codeEnd)) return 0;
    }
    if (r->trainerPoint > 1) r->trainerPoint = 0;
    if (r->bgmTrack > 99) r->bgmTrack = 0;
    EndText(r->saveTitle, sizeof r->saveTitle);
    EndText(r->saveMemo, sizeof r->saveMemo);
    EndText(r->saveComment, sizeof r->saveComment);
    EndText(r->bgName, sizeof r->bgName);
    EndText(r->cutMovieName, sizeof r->cutMovieName);
    EndTexts(r->loopSounds);
    EndTexts(r->cgLoadNames);
    EndTexts(r->stringFlags);
    // A layer name fills its 20 bytes without a NUL only when the record was damaged; the
    // stage reads it through a longer buffer either way.
    EndTexts(r->layerName);
    if (r->flagSetLogCount < 0 || r->flagSetLogCount > ScenarioState::kFlagSetLogSize) r->flagSetLogCount = 0;
    return 1;
}
