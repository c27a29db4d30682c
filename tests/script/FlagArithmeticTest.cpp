/*
 * Checks the arithmetic behind script flags with tables of edge values: operations that would
 * overflow or divide by zero, the two random ranges, the six relations by number, and string flags
 * that must stay within a fixed field.
 */
#include "script/FlagArithmetic.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>

TEST(FlagArithmetic, OperationsWrapAndSurviveZeroAndMinusOne) {
    struct Case {
        FlagOperation op;
        int32_t flag, value, expected;
    };
    // Results wrap at 32 bits: 65536 * 65536 is 2^32 and leaves 0. Division rounds toward zero, so
    // -7 / 2 is -3, and the remainder takes the sign of the flag, here -1. INT32_MIN / -1 has no
    // 32-bit result and wraps back to INT32_MIN.
    const Case cases[] = {
        {FlagOperation::kAdd, 2, 3, 5},
        {FlagOperation::kAdd, INT32_MAX, 1, INT32_MIN},
        {FlagOperation::kSub, INT32_MIN, 1, INT32_MAX},
        {FlagOperation::kMul, 65536, 65536, 0},
        {FlagOperation::kMul, INT32_MIN, -1, INT32_MIN},
        {FlagOperation::kDiv, -7, 2, -3},
        {FlagOperation::kExc, -7, 2, -1},
        {FlagOperation::kExc, 7, -2, 1},
        {FlagOperation::kDiv, INT32_MIN, -1, INT32_MIN},
        {FlagOperation::kExc, INT32_MIN, -1, 0},
        {FlagOperation::kDiv, 9, 0, 9},  // by zero the flag keeps its value
        {FlagOperation::kExc, 9, 0, 9},
        {FlagOperation::kSet, 9, -4, -4},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ApplyFlagOperation(c.op, c.flag, c.value), c.expected)
            << static_cast<int>(c.op) << " " << c.flag << " " << c.value;
    }
}

TEST(FlagArithmetic, RandomRangesCoverTheirBoundsOnly) {
    struct Case {
        bool inclusive;  // FlagRand, else F2FRand
        int32_t low, high, min, max;
    };
    // Equal or reversed bounds do not fail: the inclusive form then gives low or low + 1, the
    // other form low alone. However wide the bounds, the result is at most 32767 above low.
    const Case cases[] = {
        {true, 1, 6, 1, 6},   {true, 5, 5, 5, 6},  {true, 9, 2, 9, 10},
        {false, 1, 6, 1, 5},  {false, 1, 2, 1, 1}, {false, 1, 1, 1, 1},
        {true, INT32_MIN, INT32_MAX, INT32_MIN, INT32_MIN + 32767},
        {false, INT32_MIN, INT32_MAX, INT32_MIN, INT32_MIN + 32767},
        {true, -2000000000, 2000000000, -2000000000, -2000000000 + 32767},
    };
    for (const Case& c : cases) {
        int32_t seenMin = INT32_MAX, seenMax = INT32_MIN;
        // Trying every random number from 0 to 32767 makes the smallest and largest results exact,
        // with no chance involved.
        for (int32_t r = 0; r <= 32767; ++r) {
            int32_t v = c.inclusive ? FlagRandValue(c.low, c.high, r) : F2FRandValue(c.low, c.high, r);
            seenMin = std::min(seenMin, v);
            seenMax = std::max(seenMax, v);
        }
        EXPECT_EQ(seenMin, c.min) << c.low << ".." << c.high;
        EXPECT_EQ(seenMax, c.max) << c.low << ".." << c.high;
    }
}

TEST(FlagArithmetic, Relations) {
    // The rows are, by number: equal, not equal, less, greater, less or equal, greater or equal.
    // Any other number, such as 6, never holds.
    const bool expected[6][3] = {
        // left < right, left == right, left > right
        {false, true, false}, {true, false, true}, {true, false, false},
        {false, false, true}, {true, true, false}, {false, true, true},
    };
    for (int relation = 0; relation < 6; ++relation) {
        EXPECT_EQ(FlagRelationHolds(relation, 1, 2), expected[relation][0]) << relation;
        EXPECT_EQ(FlagRelationHolds(relation, 2, 2), expected[relation][1]) << relation;
        EXPECT_EQ(FlagRelationHolds(relation, 3, 2), expected[relation][2]) << relation;
    }
    EXPECT_FALSE(FlagRelationHolds(6, 2, 2));
}

TEST(FlagArithmetic, StringFlagsStayInsideTheirField) {
    // The field is 101 bytes with its terminator, so 100 characters fit; the 8 bytes of 'Z' behind
    // it show a write past the end.
    char field[101 + 8];
    std::memset(field, 'Z', sizeof field);
    const std::string longText(150, 'a');
    SetStringFlag(field, 101, longText.c_str());
    EXPECT_EQ(std::strlen(field), 100u);
    EXPECT_EQ(field[101], 'Z');

    SetStringFlag(field, 101, "abc");
    AppendStringFlag(field, 101, field);  // joined to itself
    EXPECT_STREQ(field, "abcabc");
    // Each pass doubles the text: 12, 24, 48, 96, then cut at 100, where it stays.
    for (int i = 0; i < 6; ++i) AppendStringFlag(field, 101, field);
    EXPECT_EQ(std::strlen(field), 100u);
    EXPECT_EQ(field[101], 'Z');

    // A cut never leaves half of a two-byte character.
    std::string wide(98, 'x');
    SetStringFlag(field, 101, wide.c_str());
    // Two bytes are free after 98, so the first character fits whole and the second is dropped.
    AppendStringFlag(field, 101, "\x82\xa0\x82\xa2");
    EXPECT_EQ(std::strlen(field), 100u);
    AppendStringFlag(field, 101, "y");
    EXPECT_EQ(std::strlen(field), 100u);
    // With one byte free the two-byte character is left out entirely, so the length stays 99.
    SetStringFlag(field, 101, std::string(99, 'x').append("\x82\xa0").c_str());
    EXPECT_EQ(std::strlen(field), 99u);
}
