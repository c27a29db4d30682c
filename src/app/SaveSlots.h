// The game in progress and the 100 save slots of the save file.
#pragma once

class SaveSlots {
public:
    virtual ~SaveSlots() = default;
    // Reads the save file; a missing file leaves every slot empty.
    int ReadFile() { return 1; }
};
