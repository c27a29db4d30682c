/*
 * Both kinds of append go through one routine that opens the stored name, seeks to the end, writes
 * and closes, with the first failure ending the writing.
 */
#include "engine/TextLog.h"

#include <cstring>

#include "engine/NamedFile.h"

TextLog::~TextLog() {
    delete[] name_;
    name_ = nullptr;
    File::Close();
}

StatusCode TextLog::SetName(const char* name) {
    delete[] name_;
    name_ = nullptr;
    if (name == nullptr) return kStatusOk;
    name_ = CopyName(name);
    return name_ != nullptr ? kStatusOk : kStatusNoMemory;
}

StatusCode TextLog::Append(const char* text, int32_t count) {
    StatusCode status = OpenAlways(name_);
    if (status != kStatusOk) return status;
    status = SeekEnd();
    if (status == kStatusOk && text != nullptr) {
        status = Write(text, static_cast<uint32_t>(std::strlen(text)));
    }
    // A count below 1 still ends the line once; 3 after a text leaves two blank lines.
    for (int32_t i = 0; status == kStatusOk && i < (count > 1 ? count : 1); ++i) {
        status = Write("\r\n", 2);
    }
    // Close runs even after a failed write, and the earlier error is returned.
    StatusCode closed = Close();
    return status != kStatusOk ? status : closed;
}

StatusCode TextLog::AppendLine(const char* text, int32_t count) {
    if (text == nullptr) return kStatusNullPointer;
    return Append(text, count);
}

StatusCode TextLog::AppendEmptyLines(int32_t count) { return Append(nullptr, count); }
