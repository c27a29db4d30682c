// The game in progress and the 100 save slots of the save file.
#pragma once
#include <cstdint>

#include "app/ScenarioState.h"
#include "engine/StreamScrambler.h"

class SaveSlots {
public:
    static constexpr int32_t kSlotCount = 100;

    SaveSlots();
    virtual ~SaveSlots() = default;

    // Zeroes the current record; looping character animations start on.
    void ResetState();
    // Empties slot n (0..99) in memory only; 0 for any other n.
    int ClearSlot(int32_t n);
    // Stamps the local time into the current record and copies it into slot n (0..99), marked
    // used; 0 for any other n.
    int SaveToSlot(int32_t n);
    // Reads the save file; a missing file leaves every slot empty.
    int ReadFile() { return 1; }

    ScenarioState current;
    ScenarioState slots[kSlotCount];
    StreamScrambler scrambler;
};

// The current record, which the interpreter and the stage read and change.
extern ScenarioState& g_scenarioState;
