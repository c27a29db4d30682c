// One open file with a byte position: the base of every loader and writer.
#pragma once
#include <cstdint>

#include "engine/StatusCode.h"
#include "platform/Files.h"

class File {
public:
    File() = default;
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    virtual ~File();

    // Each open closes the handle held first; on success the position is 0, on failure the file
    // is closed and the result is kStatusCannotOpen. Names are program (Windows-style) names.
    virtual StatusCode OpenReadWrite(const char* name);  // created or emptied, read and write
    virtual StatusCode OpenAlways(const char* name);     // opened, created when missing, read and write
    virtual StatusCode OpenRead(const char* name);       // existing file, read only
    virtual StatusCode OpenWrite(const char* name);      // created or emptied, write only
    virtual StatusCode Close();

    // Moves `length` bytes. A read that cannot fill the whole buffer (the end of the file came
    // first) sets the end flag and returns kStatusEndOfData, so that no caller takes unfilled
    // bytes for data; the bytes that did arrive still count towards the position.
    virtual StatusCode Read(void* buffer, uint32_t length);
    virtual StatusCode Write(const void* buffer, uint32_t length);

    virtual int32_t IsEnd() const { return endFlag_; }
    virtual int32_t GetPosition() const { return position_; }
    virtual StatusCode Seek(int32_t offset);
    virtual StatusCode SeekEnd();
    // Size in bytes; 12 (not open) for a closed file, which callers never ask. Files past
    // 2 GiB report INT32_MAX.
    virtual int32_t Size();

    // Pushes written bytes to the disk (for files that must survive a crash).
    StatusCode Flush();
    bool IsOpen() const { return handle_ != nullptr; }

private:
    StatusCode Open(const char* name, unsigned access, platform::FileDisposition disposition);

    platform::FileHandle handle_ = nullptr;
    int32_t position_ = 0;
    int32_t endFlag_ = 0;
};
