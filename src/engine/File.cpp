/*
 * Wraps one platform file handle and keeps its own copy of the byte position and an end flag. The
 * four public opens differ only in the access and disposition they pass to Open, which closes the
 * previous file first. Read, Write and the seeks then move the handle and position_ together, and
 * return kStatusNotOpen without a handle.
 */
#include "engine/File.h"

#include <cstdint>

File::~File() { File::Close(); }

StatusCode File::Open(const char* name, unsigned access, platform::FileDisposition disposition) {
    // Comes before the name check, so even a null name leaves the object closed.
    Close();
    if (name == nullptr) return kStatusCannotOpen;
    handle_ = platform::CreateFile(name, access, disposition);
    if (handle_ == nullptr) return kStatusCannotOpen;
    position_ = 0;
    endFlag_ = 0;
    return kStatusOk;
}

StatusCode File::OpenReadWrite(const char* name) {
    return Open(name, platform::kFileRead | platform::kFileWrite, platform::FileDisposition::kCreateAlways);
}

StatusCode File::OpenAlways(const char* name) {
    return Open(name, platform::kFileRead | platform::kFileWrite, platform::FileDisposition::kOpenAlways);
}

StatusCode File::OpenRead(const char* name) {
    return Open(name, platform::kFileRead, platform::FileDisposition::kOpenExisting);
}

StatusCode File::OpenWrite(const char* name) {
    return Open(name, platform::kFileWrite, platform::FileDisposition::kCreateAlways);
}

StatusCode File::Close() {
    if (handle_ != nullptr) {
        platform::CloseHandle(handle_);
        handle_ = nullptr;
    }
    position_ = 0;
    endFlag_ = 0;
    return kStatusOk;
}

StatusCode File::Read(void* buffer, uint32_t length) {
    if (handle_ == nullptr) return kStatusNotOpen;
    if (buffer == nullptr) return kStatusNullPointer;
    if (length == 0) return kStatusBadArgument;
    uint32_t moved = 0;
    if (!platform::ReadFile(handle_, buffer, length, &moved)) return kStatusReadWriteFailed;
    position_ += static_cast<int32_t>(moved);
    // With 10 bytes left and a length of 16, the position moves by 10 and the flag is set. A read
    // that ends exactly at the end of the file succeeds; the next one moves 0 bytes and sets the
    // flag.
    if (moved < length) {
        endFlag_ = 1;
        return kStatusEndOfData;
    }
    return kStatusOk;
}

StatusCode File::Write(const void* buffer, uint32_t length) {
    if (handle_ == nullptr) return kStatusNotOpen;
    if (buffer == nullptr) return kStatusNullPointer;
    if (length == 0) return kStatusBadArgument;
    uint32_t moved = 0;
    bool written = platform::WriteFile(handle_, buffer, length, &moved);
    // Updated before the result is judged, so the bytes of a partial write still count.
    position_ += static_cast<int32_t>(moved);
    if (moved == 0) endFlag_ = 1;
    // A partial write (a full disk) is a failure, not a success with bytes missing.
    return written ? kStatusOk : kStatusReadWriteFailed;
}

StatusCode File::Seek(int32_t offset) {
    if (handle_ == nullptr) return kStatusNotOpen;
    // The flag is cleared even if the seek then fails; the position changes only on success.
    endFlag_ = 0;
    if (offset < 0 || !platform::SetFilePointer(handle_, offset, platform::SeekOrigin::kFromStart)) {
        return kStatusSeekFailed;
    }
    position_ = offset;
    return kStatusOk;
}

StatusCode File::SeekEnd() {
    if (handle_ == nullptr) return kStatusNotOpen;
    position_ = Size();
    if (!platform::SetFilePointer(handle_, 0, platform::SeekOrigin::kFromEnd)) return kStatusSeekFailed;
    return kStatusOk;
}

int32_t File::Size() {
    if (handle_ == nullptr) return kStatusNotOpen;
    int64_t size = platform::GetFileSize(handle_);
    if (size < 0) return 0;
    // Positions are 32-bit, so the 64-bit size is capped rather than allowed to wrap to a negative
    // number.
    return size > INT32_MAX ? INT32_MAX : static_cast<int32_t>(size);
}

StatusCode File::Flush() {
    if (handle_ == nullptr) return kStatusNotOpen;
    return platform::FlushFileBuffers(handle_) ? kStatusOk : kStatusReadWriteFailed;
}
