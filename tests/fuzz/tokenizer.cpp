// Random text through every reader of the script tokenizer: it must end, never read or write
// outside its text or the caller's buffer, and always terminate what it stores.
#include <cstdint>
#include <cstring>

#include "engine/ScriptTokenizer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0 || size > 1 << 20) return 0;
    ScriptTokenizer tokenizer;
    tokenizer.SetText(reinterpret_cast<const char*>(data), static_cast<int32_t>(size));
    char buffer[64];
    // The first byte picks a small buffer so that cuts happen often.
    const int32_t capacity = 1 + data[0] % 63;
    for (int steps = 0; steps < 100000; ++steps) {
        int32_t before = tokenizer.Position();
        StatusCode status;
        switch (steps % 7) {
            case 0: tokenizer.ReadInt(buffer, capacity); status = tokenizer.GetLastStatus(); break;
            case 1: tokenizer.ReadUInt(buffer, capacity); status = tokenizer.GetLastStatus(); break;
            case 2: tokenizer.ReadHex(buffer, capacity); status = tokenizer.GetLastStatus(); break;
            case 3: tokenizer.ReadReal(buffer, capacity); status = tokenizer.GetLastStatus(); break;
            case 4: tokenizer.ReadHex8(buffer, capacity); status = tokenizer.GetLastStatus(); break;
            case 5: {
                std::memset(buffer, 0, sizeof(buffer));
                status = tokenizer.NextTokenMax(buffer, capacity);
                break;
            }
            default: status = tokenizer.NextToken(buffer, capacity); break;
        }
        if (status != kStatusOk && status != kStatusOutputTooSmall) break;
        if (steps % 7 != 5 && std::memchr(buffer, 0, static_cast<size_t>(capacity)) == nullptr) __builtin_trap();
        if (tokenizer.Position() <= before) __builtin_trap();  // every token moves the reader on
    }
    return 0;
}
