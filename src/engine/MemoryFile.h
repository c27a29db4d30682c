// A whole file or block held in an owned memory buffer with its own position, so that a file
// can be loaded, worked on in memory and saved again. Seek and SeekEnd move the buffer
// position; GetPosition and Size still speak of the file handle.
#pragma once
#include <functional>

#include "engine/File.h"

class MemoryFile : public File {
public:
    MemoryFile() = default;
    ~MemoryFile() override;

    // `position` is taken as unsigned: below the size it is taken, any other value puts the
    // position at the size and returns kStatusEndOfData.
    StatusCode Seek(int32_t position) override;
    // The position becomes the last byte (size - 1).
    StatusCode SeekEnd() override;

    // A new zero-filled buffer of `size` bytes with the position at 0; the same size as now
    // keeps buffer and position. A failed allocation leaves no buffer. Always kStatusOk.
    virtual StatusCode Allocate(uint32_t size);
    virtual StatusCode Free();
    virtual StatusCode FillByte(uint8_t value);
    // Writes the first `length` bytes of the buffer (0: up to the position) to a file made anew.
    virtual StatusCode SaveFile(const char* name, uint32_t length);
    // Loads `length` bytes (0: the whole file) from the start of the file into a buffer of that
    // size. When the file holds fewer bytes the result is kStatusEndOfData and no buffer is
    // left, so that no reader works on unfilled bytes.
    virtual StatusCode LoadFile(const char* name, uint32_t length);
    virtual uint32_t Tell() const { return position_; }
    virtual StatusCode SeekBy(int32_t distance);
    // Copy at the position, cut at the end of the buffer; `copied` gets the bytes moved.
    virtual StatusCode WriteBytes(const void* source, uint32_t length, uint32_t* copied = nullptr);
    virtual StatusCode ReadBytes(void* destination, uint32_t length, uint32_t* copied = nullptr);
    virtual uint32_t GetLength() const { return size_; }
    virtual uint8_t* GetData() const { return buffer_; }

    // As SaveFile, but crash-safe: the bytes go to "<name>.tmp" in the same folder (made anew
    // over one that an earlier crash left), are flushed to the disk and then renamed over
    // `name`, so that a crash or a full disk leaves the earlier file whole. `beforeReplace`,
    // when given, runs once the temporary file is on the disk and before the rename; when it
    // answers false nothing is replaced. On failure the temporary file is removed.
    StatusCode SaveFileReplacing(const char* name, uint32_t length,
                                 const std::function<bool()>& beforeReplace = nullptr);

protected:
    // The bytes from the position to the end of the buffer.
    uint32_t Remaining() const { return size_ - position_; }
    void SetTell(uint32_t position) { position_ = position <= size_ ? position : size_; }

private:
    StatusCode WriteOpenFile(uint32_t length);

    uint8_t* buffer_ = nullptr;
    uint32_t position_ = 0;
    uint32_t size_ = 0;
};
