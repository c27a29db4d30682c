// The arithmetic, tests and string joins of the flag commands, on plain values so that the
// interpreter's handlers and the tests share them.
#pragma once
#include <cstdint>

enum class FlagOperation : uint8_t { kAdd, kSub, kMul, kDiv, kExc, kSet };

// 32-bit two's-complement results without undefined behaviour. Division truncates towards
// zero and the remainder takes the dividend's sign; by zero the flag keeps its value, and the
// smallest number divided by -1 wraps to itself (remainder 0).
int32_t ApplyFlagOperation(FlagOperation operation, int32_t flag, int32_t value);

// a + (r mod (max(b - a, 1) + 1)): a to b inclusive, a or a + 1 when b <= a.
int32_t FlagRandValue(int32_t a, int32_t b, int32_t r);
// low + (r mod max(high - low, 1)): low to high - 1, low when high <= low + 1.
int32_t F2FRandValue(int32_t low, int32_t high, int32_t r);

// Relation 0..5: equal, not equal, less, greater, less or equal, greater or equal.
bool FlagRelationHolds(int relation, int32_t left, int32_t right);

// String flags hold at most `size` - 1 bytes and a NUL; longer results are cut, never in the
// middle of a two-byte character. `source` may be `destination` itself.
void SetStringFlag(char* destination, int32_t size, const char* source);
void AppendStringFlag(char* destination, int32_t size, const char* source);
