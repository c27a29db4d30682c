/*
 * Checks the opcode table, the lookup by opcode byte and the measuring of compiled commands
 * against fixed expectations. The table test proves order and lookup over the table itself, and
 * the later tests pin chosen commands by length and chosen entries by name. No state passes
 * between the tests, so they can run in any order.
 */
#include "script/ScriptOpcode.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

TEST(ScriptOpcode, TableIsInOrderAndAvoidsKindBytes) {
    size_t count = 0;
    const ScriptOpcodeInfo* table = ScriptOpcodeTable(&count);
    ASSERT_EQ(count, 133u);
    for (size_t i = 0; i < count; ++i) {
        if (i > 0) {
            EXPECT_LT(table[i - 1].opcode, table[i].opcode) << table[i].name;
        }
        // Compares addresses, so the lookup has to return the table's own entry and not a copy.
        EXPECT_EQ(FindScriptOpcode(table[i].opcode), &table[i]);
        EXPECT_LE(table[i].operandCount, kMaxOperands);
    }
    // 63 is left out of the list because it is a real opcode, AliasAdd.
    for (int kind : {0, 5, 61, 62, 64, 65, 66, 67, 68, 255}) EXPECT_EQ(FindScriptOpcode(static_cast<uint8_t>(kind)), nullptr) << kind;
}

// Lengths add up from the operand layout. Select takes 2 bytes plus 4 for each text, so 3 texts
// give 14 and none gives 2. TextOut takes 1 + 16 bytes plus a string operand of 3 or 5, giving 20
// or 22.
TEST(ScriptOpcode, CommandLengths) {
    struct Case {
        std::vector<uint8_t> bytes;
        size_t length;
    };
    const Case cases[] = {
        {{kOpEndOfCode}, 1},
        {{kOpMacroEntry}, 1},
        {{kOpFlagAdd, kKindLocalFlag, 3, 0, 1, 0, 0, 0}, 8},                      // flag operand: 3 bytes
        {{kOpFlagAdd, kKindImmediate, 3, 0, 0, 0, 1, 0, 0, 0}, 10},               // number operand: 5 bytes
        {{kOpFlagSet, kKindCgFlag, 3, 0, 1, 0, 0, 0}, 8},                         // header destination kind
        {{kOpSelect, 3, 0, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0}, 14},                 // count byte and three texts
        {{kOpSelect, 0}, 2},
        {{kOpEffectScroll, 1, 0, 0, 0, 0}, 6},
        {{kOpHeaderCgMidAuto, 1, 0, 0, 0, 0}, 6},
        {{kOpHeaderCgMid, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 14},
        {{kOpMessageNarration, 0, 0, 0, 0, 7, 0, 0, 0}, 9},
        {{kOpMessageVoiceSpeaker, 0, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 7, 0, 0, 0}, 17},
        {{kOpTextOut, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, kKindStringFlag, 2, 0}, 20},
        {{kOpTextOut, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, kKindText, 2, 0, 0, 0}, 22},
        {{kOpCgDrawKey, 0, 0, 0, 0, kKindImmediate, 0, 0, 0, 0, kKindGlobalFlag, 1, 0, kKindLocalFlag, 1, 0,
          kKindLocalFlag, 1, 0, kKindLocalFlag, 1, 0, kKindLocalFlag, 1, 0},
         25},
        // Damaged commands measure 0: unknown opcode, a wrong kind byte, a cut-off operand.
        {{0}, 0},
        {{kKindLocalFlag, 0, 0}, 0},
        {{kOpFlagAdd, kKindText, 3, 0, 1, 0, 0, 0}, 0},
        {{kOpFlagCheckEq, kKindImmediate, 3, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0}, 0},
        {{kOpTextOut, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, kKindLocalFlag, 2, 0}, 0},
        {{kOpGoto, 1, 2, 3}, 0},
        {{kOpSelect, 2, 0, 0, 0, 0, 1, 0, 0}, 0},
        {{kOpFlagAdd}, 0},
    };
    for (const Case& c : cases) {
        // The size passed in is the exact length of the vector, so a cut-off operand can be
        // noticed only through that limit.
        EXPECT_EQ(MeasureCommand(c.bytes.data(), c.bytes.size()), c.length) << "opcode " << int(c.bytes[0]);
    }
}

TEST(ScriptOpcode, NamesFollowTheOpcodes) {
    struct Case {
        uint8_t opcode;
        const char* name;
    };
    const Case cases[] = {{1, "EndOfCode"}, {36, "FlagCheckEq"}, {60, "F2FCheckGe"}, {63, "AliasAdd"},
                          {124, "SoundEffectPlayLoopStopABCDALL"}, {200, "Select"}, {233, "MessageNarration"},
                          {240, "Program"}};
    for (const Case& c : cases) {
        const ScriptOpcodeInfo* info = FindScriptOpcode(c.opcode);
        // Stops on a missing opcode, because the next line reads through the pointer.
        ASSERT_NE(info, nullptr) << int(c.opcode);
        EXPECT_STREQ(info->name, c.name);
    }
}
