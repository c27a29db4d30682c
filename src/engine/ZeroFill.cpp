/*
 * Compares the memory with zeros in chunks of 4096 bytes, the last maybe shorter, and writes only
 * chunks that differ.
 */
#include "engine/ZeroFill.h"

#include <cstdint>
#include <cstring>

void ZeroFill(void* memory, size_t bytes) {
    constexpr size_t kChunk = 4096;
    static const uint8_t kZero[kChunk] = {};
    auto* p = static_cast<uint8_t*>(memory);
    while (bytes > 0) {
        const size_t n = bytes < kChunk ? bytes : kChunk;
        if (std::memcmp(p, kZero, n) != 0) std::memset(p, 0, n);
        p += n;
        bytes -= n;
    }
}
