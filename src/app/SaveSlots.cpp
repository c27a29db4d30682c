#include "app/SaveSlots.h"

#include <cstring>
#include <memory>

#include "app/Application.h"
#include "app/Globals.h"
#include "engine/MemoryFile.h"
#include "platform/MessageBox.h"
#include "script/ScriptImage.h"
#include "engine/ZeroFill.h"

ScenarioState& g_scenarioState = g_saveSlots.current;

namespace {

constexpr const char kDefaultFileName[] = "velmo_save.sav";
constexpr const char* kWriteFailed = SaveSlots::kWriteFailedText;

void Clear(ScenarioState& state) {
    std::memset(&state, 0, sizeof(state));
    state.animeFull = 1;
}

void EndText(char* field, size_t size) { field[size - 1] = '\0'; }

template <size_t N, size_t M>
void EndTexts(char (&fields)[N][M]) {
    for (auto& field : fields) EndText(field, M);
}

bool InCode(int32_t offset, int32_t codeEnd) { return offset >= kImageHeaderSize && offset < codeEnd; }

}  // namespace

SaveSlots::SaveSlots() {
    Clear(current);
    // The slots take megabytes and stay unwritten until a save file fills them.
    ZeroFill(slots, sizeof(slots));
}

void SaveSlots::ResetState() { Clear(current); }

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
    return framed.SaveFileReplacing(FilePath().c_str(), 0);
}

int SaveSlots::ReadFile() {
    MemoryFile file;
    if (file.LoadFile(FilePath().c_str(), 0) != kStatusOk) return 0;
    return ReadFrame(&file);
}

int SaveSlots::ReadFrame(MemoryFile* framed) {
    // Anything but a whole save file is refused before a byte is copied: a cut or foreign file
    // must not leave the slots half old and half new.
    if (framed == nullptr || framed->GetData() == nullptr || framed->GetLength() != kFileBytes) return 0;
    MemoryFile plain;
    if (scrambler.UnscrambleStream(framed, &plain) != kStatusOk) return 0;
    if (plain.GetData() == nullptr || plain.GetLength() != kSlotBytes) return 0;
    std::memcpy(slots, plain.GetData(), kSlotBytes);
    return 1;
}

int SaveSlots::LoadSlot(int32_t n) {
    if (n < 0 || n >= kSlotCount) return 0;
    if (ReadFile() != 1 || slots[n].used != 1) return 0;
    current = slots[n];
    return 1;
}

int SaveSlots::MakeUsable(ScenarioState* r, int32_t codeEnd) {
    if (r->resumePos != 0 && !InCode(r->resumePos, codeEnd)) return 0;
    if (r->commandPos != 0 && !InCode(r->commandPos, codeEnd)) return 0;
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
