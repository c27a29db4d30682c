/*
 * Does the flag commands' arithmetic, random ranges, comparisons and string joins without touching
 * interpreter state. Numbers are computed in 64 bits and then cut back to 32, so no step overflows
 * a signed 32-bit value. Random results depend only on the number passed in, which makes them
 * repeatable. The string functions measure what fits before copying and then write the terminator
 * themselves.
 */
#include "script/FlagArithmetic.h"

#include <cstring>

#include "engine/String.h"

namespace {

// Keeps the low 32 bits: 2147483647 + 1 becomes -2147483648.
int32_t Wrap(int64_t value) { return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(value))); }

// Bytes of `text` that fit in `room` bytes without splitting a two-byte character.
size_t FittingLength(const char* text, size_t room) {
    size_t at = 0;
    while (text[at] != 0) {
        // A lead byte right before the terminator counts as one byte, so the scan can't step over
        // the end. With room for 4 bytes, one single-byte and two double-byte characters give 3,
        // as the second pair would end at 5.
        size_t width = IsLeadByte(static_cast<unsigned char>(text[at])) && text[at + 1] != 0 ? 2 : 1;
        if (at + width > room) break;
        at += width;
    }
    return at;
}

}  // namespace

int32_t ApplyFlagOperation(FlagOperation operation, int32_t flag, int32_t value) {
    switch (operation) {
        case FlagOperation::kAdd: return Wrap(static_cast<int64_t>(flag) + value);
        case FlagOperation::kSub: return Wrap(static_cast<int64_t>(flag) - value);
        case FlagOperation::kMul: return Wrap(static_cast<int64_t>(flag) * value);
        case FlagOperation::kDiv:
            if (value == 0) return flag;
            return Wrap(static_cast<int64_t>(flag) / value);
        case FlagOperation::kExc:
            if (value == 0) return flag;
            // The 64-bit operands matter here too: the smallest int32 % -1 would be undefined in
            // 32 bits.
            return Wrap(static_cast<int64_t>(flag) % value);
        case FlagOperation::kSet: return value;
    }
    return flag;
}

// The spans are 64-bit: in 32 bits a range wider than 2^31 would wrap to a span of 1 or less
// and give only its first value or two.
int32_t FlagRandValue(int32_t a, int32_t b, int32_t r) {
    // For a = 3, b = 5, r = 7 the span is 2 and 7 % 3 = 1, giving 4. The range holds for r of 0 or
    // more.
    int64_t span = static_cast<int64_t>(b) - a;
    if (span < 1) span = 1;
    return Wrap(a + static_cast<int64_t>(r) % (span + 1));
}

int32_t F2FRandValue(int32_t low, int32_t high, int32_t r) {
    // The modulus is the span itself, so `high` is left out: 3, 5 and r = 7 give 3 + 7 % 2 = 4.
    int64_t span = static_cast<int64_t>(high) - low;
    if (span < 1) span = 1;
    return Wrap(low + static_cast<int64_t>(r) % span);
}

bool FlagRelationHolds(int relation, int32_t left, int32_t right) {
    switch (relation) {
        case 0: return left == right;
        case 1: return left != right;
        case 2: return left < right;
        case 3: return left > right;
        case 4: return left <= right;
        case 5: return left >= right;
    }
    return false;
}

void SetStringFlag(char* destination, int32_t size, const char* source) {
    if (size <= 0) return;
    size_t length = FittingLength(source, static_cast<size_t>(size) - 1);
    std::memmove(destination, source, length);
    destination[length] = 0;
}

void AppendStringFlag(char* destination, int32_t size, const char* source) {
    if (size <= 0) return;
    // The search stops at size - 1, so a full flag leaves no room below and stays unchanged.
    size_t have = strnlen(destination, static_cast<size_t>(size) - 1);
    // A flag joined to itself: copy the original part before it grows.
    char copy[1024];
    if (source == destination) {
        size_t kept = have < sizeof(copy) - 1 ? have : sizeof(copy) - 1;
        std::memcpy(copy, destination, kept);
        copy[kept] = 0;
        source = copy;
    }
    size_t length = FittingLength(source, static_cast<size_t>(size) - 1 - have);
    std::memmove(destination + have, source, length);
    destination[have + length] = 0;
}
