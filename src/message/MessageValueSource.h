// The values that message markup reads from the game: string, local and global flags and the
// define file's system messages.
#pragma once
#include <cstdint>

class MessageValueSource {
public:
    static constexpr int32_t kStringFlagCount = 121;
    static constexpr int32_t kFlagCount = 800;

    virtual ~MessageValueSource() = default;
    // Text of string flag n (0..120); never null.
    virtual const char* StringFlag(int32_t) const { return ""; }
    virtual int32_t LocalFlag(int32_t) const { return 0; }
    virtual int32_t GlobalFlag(int32_t) const { return 0; }
    // System message n of the define file; never null.
    virtual const char* SystemMessage(int32_t) const { return ""; }
};

// The values the game holds so far: the global flags of the settings record.
class GameValueSource : public MessageValueSource {
public:
    int32_t GlobalFlag(int32_t n) const override;
};
