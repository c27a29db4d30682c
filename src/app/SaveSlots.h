// The game in progress and the 100 save slots of the save file.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "app/ScenarioState.h"
#include "engine/StatusCode.h"
#include "engine/StreamScrambler.h"

class MemoryFile;

class SaveSlots {
public:
    static constexpr int32_t kSlotCount = 100;
    static constexpr uint32_t kSlotBytes = kSlotCount * sizeof(ScenarioState);
    // The scrambling frame's header and the slots.
    static constexpr uint32_t kFileBytes = 20 + kSlotBytes;
    // Slots whose load restarts a recorded looping cut movie.
    static constexpr int32_t kFirstMovieSlot = 90;
    // The box of a save that did not reach the disk.
    static constexpr const char kWriteFailedText[] =
        "セーブデータを書き込めませんでした。\r\n\r\nディスクの空きや書き込みの権限を確かめてください。";

    SaveSlots();
    virtual ~SaveSlots() = default;

    // Zeroes the current record; looping character animations start on.
    void ResetState();
    // Empties slot n (0..99) in memory only; 0 for any other n.
    int ClearSlot(int32_t n);
    // Stamps the local time into the current record, copies it into slot n (0..99) marked
    // used and writes the save file. When the file cannot be written the player is told, the
    // slot keeps what it held and the result is 0; 0 also for any other n.
    int SaveToSlot(int32_t n);
    // The AutoSave: stamps and copies as SaveToSlot does but leaves the file to WritePending,
    // so that AutoSaves in a loop cost a copy each and the file is written once when the run
    // stops. 0 for n outside 0..99.
    int StoreInSlot(int32_t n);
    // Writes the save file when a slot was stored since the last write; 1 when nothing waited
    // or the write succeeded. A failed write tells the player once and puts every slot stored
    // since back to what the file holds; 0 then.
    int WritePending();
    bool HasPendingWrite() const { return pendingWrite_; }
    // Reads the save file again and copies slot n into the current record; 0 (nothing
    // changed) when the file cannot be read or slot n holds no game there.
    int LoadSlot(int32_t n);
    // The load of a saved game: −1 (nothing changed) for an empty or unusable slot; 1 when
    // the scenario ran on from a later wait (a choice shown again), 2 from the message line.
    int RestoreGame(int32_t n);
    // Writes the 100 slots in the scrambling frame, crash-safe; the status of the write. A
    // save file that the last read could not use is first kept under a name of its own
    // (DamagedName); when it cannot be kept, nothing is written and the result is a failure.
    StatusCode WriteFile();
    // Reads the save file over the slots: 1 when slots were taken from it, 0 when it is
    // missing, cannot be read or carries a wrong frame (slots unchanged). Of a cut, long or
    // damaged file every whole slot that makes sense (CheckSlot) is taken and the others of
    // its length are emptied; such a file, or one that cannot be read, is kept at the next
    // write, and the player is told once which file it is and where it will be kept.
    int ReadFile();
    // The reading step on a framed file already in memory; `sound`, when given, says whether
    // it was a whole save file whose every slot was taken.
    int ReadFrame(MemoryFile* framed, bool* sound = nullptr);

    // What a slot read from a file must hold to be listed: a used mark of 0 or 1, and for a
    // used slot a date that a clock can give and every text field ended within itself.
    static int CheckSlot(const ScenarioState& record);
    // "<save file>.damaged-N" with the lowest N from 1 that names no file yet; empty when
    // every name is taken.
    static std::string DamagedName(const std::string& path);

    // Checks a slot's record before it is used: 0 when a position or a gosub return lies
    // outside the code [12, codeEnd) (a resume position of 0 means the first command) or the
    // gosub depth is above 10; otherwise 1, with every text field ended within itself and the
    // values that index tables bounded.
    static int MakeUsable(ScenarioState* record, int32_t codeEnd);

    // The program folder and "velmo_save.sav".
    static std::string FilePath();

    ScenarioState current;
    ScenarioState slots[kSlotCount];
    StreamScrambler scrambler;

private:
    // The local date and time into the current record's saveTime.
    void StampTime();

    bool pendingWrite_ = false;
    // What each slot stored since the last write held before, for a write that fails.
    std::unique_ptr<ScenarioState> pendingBefore_[kSlotCount];

    // Says once on standard error and in a box that `path` could not be used (`fault`) and
    // marks it to be kept before the next write.
    void NoteUnusable(const std::string& path, const char* fault, int32_t games);
    // Gives the unusable file its kept name; the name (the path itself when the file is gone),
    // or empty when it could not be kept.
    std::string KeepUnusable(const std::string& path);

    // The save file that the last read could not use as it stands, until it is kept.
    std::string unusable_;
};

// The current record, which the interpreter and the stage read and change.
extern ScenarioState& g_scenarioState;
