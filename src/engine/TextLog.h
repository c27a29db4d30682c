// An append-only text file, opened and closed again for every line, so that the log survives
// a crash up to its last line and can be read while the program runs. Lines end in CR LF.
#pragma once
#include "engine/File.h"

class TextLog : public File {
public:
    TextLog() = default;
    ~TextLog() override;

    // The flag is kept for callers; nothing in the log reads it.
    virtual void ClearFlag() { flag_ = 0; }
    virtual void SetFlag() { flag_ = 1; }
    virtual StatusCode SetName(const char* name);
    // Appends the text and max(count, 1) CR LF pairs. An empty text is refused with
    // kStatusBadArgument and nothing is written.
    virtual StatusCode AppendLine(const char* text, int32_t count);
    virtual StatusCode AppendEmptyLines(int32_t count);

    int32_t Flag() const { return flag_; }
    const char* Name() const { return name_; }

private:
    StatusCode Append(const char* text, int32_t count);

    char* name_ = nullptr;
    int32_t flag_ = 0;
};
