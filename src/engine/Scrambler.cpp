#include "engine/Scrambler.h"

#include <cstring>

#include "platform/Random.h"

namespace {

// A term of a mixing step: a running key byte 0..15, the selector, or a constant.
constexpr int16_t kSelectorTerm = 16;
constexpr int16_t Constant(int value) { return static_cast<int16_t>(0x100 | value); }

// One replacement: key[target] = first + second (mod 256). Steps run in order, so a later step
// reads the key bytes that earlier steps of the same variant have already replaced.
struct MixStep {
    uint8_t target;
    int16_t first;
    int16_t second;
};

struct MixVariant {
    uint8_t count;
    MixStep steps[8];
};

// The eight variants, chosen by the selector's low three bits. Every framed file the program
// has written depends on these exact values: never change them.
constexpr int16_t S = kSelectorTerm;
const MixVariant kMixVariants[8] = {
    {4, {{0, 0, 7}, {5, 5, S}, {10, 10, Constant(0x3B)}, {15, 15, 2}}},
    {5, {{1, 1, 12}, {3, 3, S}, {6, 6, Constant(0xA5)}, {9, 9, 1}, {13, 13, Constant(0x17)}}},
    {6, {{2, 2, 11}, {4, 4, Constant(0x6D)}, {7, 7, S}, {8, 8, 4}, {12, 12, 0}, {14, 14, Constant(0xC9)}}},
    {7, {{0, 0, S}, {3, 3, 14}, {5, 5, Constant(0x55)}, {9, 9, 0}, {11, 11, 6}, {13, 13, Constant(0x8F)},
         {15, 15, S}}},
    {8, {{1, 1, 8}, {2, 2, Constant(0x2D)}, {4, 4, 15}, {6, 6, S}, {10, 10, 1}, {12, 12, Constant(0xE3)},
         {14, 14, 9}, {15, 15, Constant(0x71)}}},
    {4, {{0, 0, Constant(0x9A)}, {6, 6, 3}, {8, 8, S}, {11, 11, 0}}},
    {6, {{2, 2, S}, {5, 5, 13}, {7, 7, Constant(0x4B)}, {10, 10, 5}, {14, 14, S}, {15, 15, 7}}},
    {7, {{1, 1, Constant(0xD1)}, {3, 3, 10}, {4, 4, S}, {8, 8, 3}, {9, 9, Constant(0x29)}, {12, 12, 4},
         {13, 13, 8}}},
};

uint8_t TermValue(const uint8_t key[16], uint8_t selector, int16_t term) {
    if (term < 16) return key[term];
    if (term == kSelectorTerm) return selector;
    return static_cast<uint8_t>(term & 0xFF);
}

}  // namespace

void Scrambler::MixKey(uint8_t key[16], uint8_t selector) {
    const MixVariant& variant = kMixVariants[selector & 7];
    for (uint8_t i = 0; i < variant.count; ++i) {
        const MixStep& step = variant.steps[i];
        key[step.target] = static_cast<uint8_t>(TermValue(key, selector, step.first) +
                                                TermValue(key, selector, step.second));
    }
}

void Scrambler::Transform(const uint8_t* input, uint32_t length, uint8_t* output, const uint8_t headerKey[16],
                          bool plainIsInput) {
    uint8_t key[16];
    std::memcpy(key, headerKey, sizeof key);
    // Whole blocks at once: the key changes only between blocks, from the block's plain byte 14.
    uint32_t i = 0;
    for (; length - i >= 16; i += 16) {
        uint8_t block[16];
        std::memcpy(block, input + i, 16);
        for (int k = 0; k < 16; ++k) block[k] = static_cast<uint8_t>(block[k] ^ key[k]);
        const uint8_t selector = plainIsInput ? input[i + 14] : block[14];
        std::memcpy(output + i, block, 16);
        MixKey(key, selector);
    }
    for (uint32_t j = 0; i < length; ++i, ++j) output[i] = static_cast<uint8_t>(input[i] ^ key[j]);
}

StatusCode Scrambler::Scramble(const uint8_t* data, uint32_t length, uint8_t* output, uint32_t capacity,
                               uint32_t* resultLength) {
    if (data == nullptr || output == nullptr || resultLength == nullptr) return kStatusNullPointer;
    if (length > UINT32_MAX - kScrambleHeaderSize) return kStatusBadArgument;
    *resultLength = ScrambledSize(length);
    if (*resultLength > capacity) return kStatusOutputTooSmall;
    ScrambleHeader header;
    header.tag = kScrambleTag;
    for (uint8_t& byte : header.key) byte = static_cast<uint8_t>(platform::Random() & 0xFF);
    // Little-endian tag, whatever the host's byte order.
    for (int i = 0; i < 4; ++i) output[i] = static_cast<uint8_t>(header.tag >> (8 * i));
    std::memcpy(output + 4, header.key, sizeof header.key);
    Transform(data, length, output + kScrambleHeaderSize, header.key, true);
    return kStatusOk;
}

StatusCode Scrambler::Unscramble(const uint8_t* framed, uint32_t length, uint8_t* output, uint32_t capacity,
                                 uint32_t* resultLength) {
    if (framed == nullptr || output == nullptr || resultLength == nullptr) return kStatusNullPointer;
    if (length < kScrambleHeaderSize) {
        *resultLength = 0;
        return kStatusBadArgument;
    }
    *resultLength = PlainSize(length);
    if (*resultLength > capacity) return kStatusOutputTooSmall;
    uint32_t tag = 0;
    for (int i = 0; i < 4; ++i) tag |= static_cast<uint32_t>(framed[i]) << (8 * i);
    if (tag != kScrambleTag) return kStatusBadTag;
    Transform(framed + kScrambleHeaderSize, *resultLength, output, framed + 4, false);
    return kStatusOk;
}
