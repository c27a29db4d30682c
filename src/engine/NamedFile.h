// A file that remembers its name and reads or writes whole blocks at an offset.
#pragma once
#include "engine/File.h"

class NamedFile : public File {
public:
    NamedFile() = default;
    ~NamedFile() override;

    // Keeps a copy of `name` (null clears it); kStatusNoMemory when the copy fails.
    virtual StatusCode SetName(const char* name);
    // Creates the named file anew (an existing one is emptied), writes the block at `offset`
    // and closes; the bytes before the offset read as zeros.
    virtual StatusCode WriteAt(const void* buffer, int32_t offset, uint32_t length);
    // Opens the named file for reading, reads the block at `offset` and closes.
    virtual StatusCode ReadAt(void* buffer, int32_t offset, uint32_t length);

    const char* Name() const { return name_; }

private:
    char* name_ = nullptr;
};

// An owned copy of `text` allocated with new[], or null (for null text or no memory).
char* CopyName(const char* text);
