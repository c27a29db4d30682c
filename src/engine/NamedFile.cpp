/*
 * Keeps an owned copy of a file name and opens, seeks, transfers and closes within each block
 * call, so no handle stays open between calls. SetName must come first: without a name WriteAt and
 * ReadAt return kStatusCannotOpen.
 */
#include "engine/NamedFile.h"

#include <cstring>
#include <new>

char* CopyName(const char* text) {
    if (text == nullptr) return nullptr;
    size_t length = std::strlen(text);
    char* copy = new (std::nothrow) char[length + 1];
    if (copy != nullptr) std::memcpy(copy, text, length + 1);
    return copy;
}

NamedFile::~NamedFile() {
    delete[] name_;
    name_ = nullptr;
    File::Close();
}

StatusCode NamedFile::SetName(const char* name) {
    // The old copy goes first, so `name` must not be the pointer that Name() returned. If the new
    // copy fails, the object has no name.
    delete[] name_;
    name_ = nullptr;
    if (name == nullptr) return kStatusOk;
    name_ = CopyName(name);
    return name_ != nullptr ? kStatusOk : kStatusNoMemory;
}

StatusCode NamedFile::WriteAt(const void* buffer, int32_t offset, uint32_t length) {
    if (name_ == nullptr) return kStatusCannotOpen;
    if (buffer == nullptr) return kStatusNullPointer;
    StatusCode status = OpenWrite(name_);
    if (status != kStatusOk) return status;
    status = Seek(offset);
    if (status == kStatusOk) status = Write(buffer, length);
    StatusCode closed = Close();
    // The file is closed even after a failed seek or write, and the earlier error is the one
    // reported.
    return status != kStatusOk ? status : closed;
}

StatusCode NamedFile::ReadAt(void* buffer, int32_t offset, uint32_t length) {
    if (name_ == nullptr) return kStatusCannotOpen;
    if (buffer == nullptr) return kStatusNullPointer;
    StatusCode status = OpenRead(name_);
    if (status != kStatusOk) return status;
    status = Seek(offset);
    if (status == kStatusOk) status = Read(buffer, length);
    StatusCode closed = Close();
    return status != kStatusOk ? status : closed;
}
