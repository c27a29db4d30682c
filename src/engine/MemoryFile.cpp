#include "engine/MemoryFile.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

MemoryFile::~MemoryFile() {
    MemoryFile::Free();
    File::Close();
}

StatusCode MemoryFile::Seek(int32_t position) {
    if (buffer_ == nullptr) return kStatusNoBuffer;
    // A negative position becomes a very large unsigned value, so it ends at the size like one
    // past the end.
    uint32_t wanted = static_cast<uint32_t>(position);
    if (wanted < size_) {
        position_ = wanted;
        return kStatusOk;
    }
    position_ = size_;
    return kStatusEndOfData;
}

StatusCode MemoryFile::SeekEnd() {
    if (buffer_ == nullptr) return kStatusNoBuffer;
    // Cannot wrap below 0, because an existing buffer holds at least one byte.
    position_ = size_ - 1;
    return kStatusOk;
}

StatusCode MemoryFile::Allocate(uint32_t size) {
    if (size == size_) return kStatusOk;
    Free();
    if (size > 0) {
        // calloc: a large buffer comes zeroed from the system, untouched until written.
        buffer_ = static_cast<uint8_t*>(std::calloc(size, 1));
        // The size is set just on success, so after a failure the same request tries again instead
        // of matching size_.
        if (buffer_ != nullptr) size_ = size;
    }
    return kStatusOk;
}

StatusCode MemoryFile::Free() {
    std::free(buffer_);
    buffer_ = nullptr;
    position_ = 0;
    size_ = 0;
    return kStatusOk;
}

StatusCode MemoryFile::FillByte(uint8_t value) {
    if (buffer_ == nullptr) return kStatusNoBuffer;
    std::memset(buffer_, value, size_);
    return kStatusOk;
}

StatusCode MemoryFile::WriteOpenFile(uint32_t length) {
    // After a run of WriteBytes from the start, the position is the number of bytes written.
    if (length == 0) length = position_;
    // Never past the end of the buffer, whatever the caller asks.
    if (length > size_) length = size_;
    return Write(buffer_, length);
}

StatusCode MemoryFile::SaveFile(const char* name, uint32_t length) {
    // Tested before the open, which would already empty an existing file.
    if (buffer_ == nullptr) return kStatusNoBuffer;
    StatusCode status = OpenWrite(name);
    if (status != kStatusOk) return status;
    status = WriteOpenFile(length);
    StatusCode closed = Close();
    return status != kStatusOk ? status : closed;
}

StatusCode MemoryFile::SaveFileReplacing(const char* name, uint32_t length,
                                         const std::function<bool()>& beforeReplace) {
    if (buffer_ == nullptr) return kStatusNoBuffer;
    if (name == nullptr) return kStatusCannotOpen;
    std::string temporary = std::string(name) + ".tmp";
    StatusCode status = OpenWrite(temporary.c_str());
    if (status != kStatusOk) return status;
    status = WriteOpenFile(length);
    if (status == kStatusOk) status = Flush();
    Close();
    if (status == kStatusOk && beforeReplace && !beforeReplace()) status = kStatusReadWriteFailed;
    if (status == kStatusOk && !platform::MoveFileReplace(temporary.c_str(), name)) {
        status = kStatusReadWriteFailed;
    }
    if (status != kStatusOk) platform::DeleteFile(temporary.c_str());
    return status;
}

StatusCode MemoryFile::LoadFile(const char* name, uint32_t length) {
    StatusCode status = OpenRead(name);
    if (status != kStatusOk) return status;
    if (length == 0) {
        int32_t size = Size();
        // An empty file or a failed size query gives 0, which frees the old buffer and ends in
        // kStatusNullPointer.
        length = size > 0 ? static_cast<uint32_t>(size) : 0;
    }
    Allocate(length);  // a length of 0 leaves no buffer
    if (length == 0 || buffer_ == nullptr) {
        Close();
        return kStatusNullPointer;
    }
    status = Read(buffer_, length);
    StatusCode closed = Close();
    if (status != kStatusOk) {
        Free();
        return status;
    }
    return closed;
}

StatusCode MemoryFile::SeekBy(int32_t distance) {
    if (buffer_ == nullptr) return kStatusNoBuffer;
    if (distance == 0) return kStatusOk;
    if (distance > 0) {
        // Landing exactly on the end counts as the end, as in Seek: with size 10 and position 4, a
        // distance of 5 succeeds and 6 gives kStatusEndOfData.
        if (static_cast<uint32_t>(distance) >= Remaining()) {
            position_ = size_;
            return kStatusEndOfData;
        }
        position_ += static_cast<uint32_t>(distance);
        return kStatusOk;
    }
    // Negated in 64 bits, since the lowest int32_t has no positive 32-bit counterpart.
    uint32_t back = static_cast<uint32_t>(-(static_cast<int64_t>(distance)));
    if (back > position_) {
        position_ = 0;
        return kStatusEndOfData;
    }
    position_ -= back;
    return kStatusOk;
}

StatusCode MemoryFile::WriteBytes(const void* source, uint32_t length, uint32_t* copied) {
    if (buffer_ == nullptr) return kStatusNoBuffer;
    if (source == nullptr) return kStatusNullPointer;
    if (length == 0) return kStatusBadArgument;
    // A cut copy still returns kStatusOk, so a caller must compare `copied` with its length to
    // notice it. The buffer does not grow.
    if (length > Remaining()) length = Remaining();
    if (length > 0) std::memmove(buffer_ + position_, source, length);
    position_ += length;
    if (copied != nullptr) *copied = length;
    return kStatusOk;
}

StatusCode MemoryFile::ReadBytes(void* destination, uint32_t length, uint32_t* copied) {
    if (buffer_ == nullptr) return kStatusNoBuffer;
    if (destination == nullptr) return kStatusNullPointer;
    if (length == 0) return kStatusBadArgument;
    if (length > Remaining()) length = Remaining();
    // memmove, because the destination may lie inside this same buffer.
    if (length > 0) std::memmove(destination, buffer_ + position_, length);
    position_ += length;
    if (copied != nullptr) *copied = length;
    return kStatusOk;
}
