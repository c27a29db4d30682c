/*
 * Runs small scenarios against the flag, string, random-number and save-query commands and checks
 * what they leave behind. A test assembles command bytes with ScenarioImage, gives them to
 * ScenarioRunner and steps through with Start and Click. The line a step returns holds the offset,
 * the stop reason and the values that changed in that step, so a missing flag is as telling as a
 * listed one. The commands work on process-wide objects, so tests seed these after building the
 * runner and before Start. Whether the settings file exists afterwards shows if a step saved.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "app/Globals.h"
#include "app/SaveSlots.h"
#include "app/SystemSettings.h"
#include "platform/Clock.h"
#include "platform/Random.h"
#include "script/Script.h"
#include "support/ScenarioImage.h"
#include "support/ScenarioRunner.h"

namespace {

bool Exists(const std::string& path) { return std::filesystem::exists(path); }

}  // namespace

// The expected offsets follow from the encoding: code starts at 12, a FlagOp takes 8 bytes and a
// KeyWait 1. Eleven flag commands and a wait end at 12 + 88 + 1 = 101, and the later steps add 9
// apiece.
TEST(FlagCommands, ArithmeticOnLocalAndGlobalFlags) {
    ScenarioImage s;
    // Division truncates toward zero, so -7 by 2 gives -3. The remainder takes the sign of the
    // left side, so the same pair gives -1 in flag 2.
    s.FlagOp(kOpFlagSet, kKindLocalFlag, 1, -7).FlagOp(kOpFlagDiv, kKindLocalFlag, 1, 2);
    s.FlagOp(kOpFlagSet, kKindLocalFlag, 2, -7).FlagOp(kOpFlagExc, kKindLocalFlag, 2, 2);
    // A divisor of zero leaves the flag at 9.
    s.FlagOp(kOpFlagSet, kKindLocalFlag, 3, 9).FlagOp(kOpFlagDiv, kKindLocalFlag, 3, 0);
    // The true quotient 2147483648 does not fit in 32 bits, and a plain C++ division would be
    // undefined here. The flag has to keep INT32_MIN.
    s.FlagOp(kOpFlagSet, kKindLocalFlag, 4, INT32_MIN).FlagOp(kOpFlagDiv, kKindLocalFlag, 4, -1);
    // Flag 5 is not set first, so the chain starts from 0: plus 3 is 3, times 4 is 12, minus 20 is
    // -8.
    s.FlagOp(kOpFlagAdd, kKindLocalFlag, 5, 3).FlagOp(kOpFlagMul, kKindLocalFlag, 5, 4).FlagOp(kOpFlagSub, kKindLocalFlag, 5, 20);
    s.Op(kOpKeyWait);
    s.FlagOp(kOpFlagSet, kKindLocalFlag, 150, 8).Op(kOpKeyWait);  // also global 150, no file write
    s.FlagOp(kOpFlagAdd, kKindGlobalFlag, 7, 2).Op(kOpKeyWait);   // a global flag writes the file
    s.FlagOp(kOpFlagSet, kKindGlobalFlag, 150, 9).Op(kOpKeyWait);
    ScenarioRunner runner(s.Build());
    EXPECT_EQ(runner.Start(), "pos=101 stop=KeyWait notify=11 f1=-3 f2=-1 f3=9 f4=-2147483648 f5=-8 depth=0");
    EXPECT_FALSE(Exists(runner.SettingsPath()));
    EXPECT_EQ(runner.Click(), "pos=110 stop=KeyWait notify=11 f150=8 g150=8 depth=0");
    EXPECT_FALSE(Exists(runner.SettingsPath()));
    EXPECT_EQ(runner.Click(), "pos=119 stop=KeyWait notify=11 g7=2 depth=0");
    ASSERT_TRUE(Exists(runner.SettingsPath()));
    // The file from the previous step has to go, or the next existence check would pass without a
    // new write.
    std::filesystem::remove(runner.SettingsPath());
    EXPECT_EQ(runner.Click(), "pos=128 stop=KeyWait notify=11 g150=9 depth=0");
    EXPECT_TRUE(Exists(runner.SettingsPath()));
    // The settings file holds the record as it stands.
    SystemSettings reread;
    ASSERT_EQ(reread.LoadFrom(runner.SettingsPath().c_str()), 1);
    EXPECT_EQ(reread.data.globalFlags[7], 2);
    EXPECT_EQ(reread.data.globalFlags[150], 9);
    // Both sets of number 150 are logged, the local one and the global one. The sets of local
    // flags 1 to 4 and the FlagAdd on global 7 leave no entry.
    EXPECT_EQ(g_scenarioState.flagSetLogCount, 2);
    EXPECT_EQ(g_scenarioState.flagSetLog[0], 150);
    EXPECT_EQ(g_scenarioState.flagSetLog[1], 150);
}

TEST(FlagCommands, FlagNumberOfEightHundredIsLoggedAndChangesNothing) {
    ScenarioImage s;
    // The operands behind a bad flag number must still be consumed, here the two bounds of
    // FlagRand, or the following commands would be read from the wrong offset.
    s.FlagOp(kOpFlagAdd, kKindLocalFlag, 800, 1).Op(kOpFlagRand).Local(65535).I32(1).I32(6);
    // Comparing with 0 matters: if flag 900 simply read as 0, the test would hold and jump to
    // "bad". An invalid number has to make the test fail instead.
    s.FlagOp(kOpFlagCheckEq, kKindLocalFlag, 900, 0).Ref("bad").Op(kOpTimeGet).Global(800);
    s.Narration("in step", 1).Label("bad").Narration("jumped", 2);
    ScenarioRunner runner(s.Build());
    EXPECT_NE(runner.Start().find("message#1=\"in step\" depth=0"), std::string::npos);
    const std::vector<unsigned char> log = ReadWholeFile(runner.Folder().File("compile.log"));
    const std::string text(log.begin(), log.end());
    EXPECT_NE(text.find("フラグ番号「800」が指定されています。 --- フラグ番号は「0-399」が有効です。 ---"), std::string::npos);
    EXPECT_NE(text.find("フラグ番号「65535」"), std::string::npos);
    EXPECT_NE(text.find("フラグ番号「900」"), std::string::npos);
    // TimeGet names global flag 800, yet the rejected write must not cause a save either.
    EXPECT_FALSE(Exists(runner.SettingsPath()));
}

TEST(FlagCommands, FlagTestsByRelationAndKind) {
    // Left side 2 against 1, 2 and 3: which of the six relations jump.
    const char* expected[6] = {"010", "101", "001", "100", "011", "110"};
    for (int relation = 0; relation < 6; ++relation) {
        for (int right = 1; right <= 3; ++right) {
            for (int family = 0; family < 3; ++family) {
                ScenarioImage s;
                s.FlagOp(kOpFlagSet, kKindLocalFlag, 9, 2);
                // The six relations have consecutive opcodes in each family, so the Eq opcode plus
                // the relation index picks the command. The families are jump, gosub and
                // flag-to-flag jump.
                if (family == 0) s.FlagOp(kOpFlagCheckEq + relation, kKindLocalFlag, 9, right).Ref("yes");
                if (family == 1) s.FlagOp(kOpFlagCheckGosubEq + relation, kKindLocalFlag, 9, right).Ref("yes");
                if (family == 2) s.Op(kOpF2FCheckEq + relation).Local(9).Imm(right).Ref("yes");
                // The "no" message ends the run before "yes" can be reached by falling through, so
                // "yes" in the result proves a jump.
                s.Narration("no", 1).Label("yes").Narration("yes", 2);
                ScenarioRunner runner(s.Build());
                std::string line = runner.Start();
                bool jumped = line.find("\"yes\"") != std::string::npos;
                EXPECT_EQ(jumped, expected[relation][right - 1] == '1') << relation << " " << right << " " << family;
                // Only a gosub test that holds may push a level. One that fails must leave the
                // depth at 0.
                EXPECT_EQ(g_scenarioState.gosubDepth, family == 1 && jumped ? 1 : 0);
            }
        }
    }
}

TEST(FlagCommands, TestsReadCgSeenAndSceneFlagsInsideTheirTables) {
    ScenarioImage s;
    // The KeyWait behind each of the first two tests catches a jump that was not taken, since the
    // run would then stop there without a message.
    s.Op(kOpFlagCheckEq).Flag(kKindCgFlag, 12).I32(1).Ref("cg").Op(kOpKeyWait);
    s.Label("cg").Op(kOpFlagCheckGosubEq).Flag(kKindSceneFlag, 3).I32(1).Ref("scene").Op(kOpKeyWait);
    // CG number 650 lies outside the table. The test does not hold even against 0, so "inside" is
    // reached at depth 1, the level left by the scene gosub.
    s.Label("scene").Op(kOpFlagCheckEq).Flag(kKindCgFlag, 650).I32(0).Ref("outside").Narration("inside", 1);
    s.Label("outside").Narration("outside", 2);
    ScenarioRunner runner(s.Build());
    g_systemSettings.data.cgSeen[12] = 1;
    g_systemSettings.data.sceneUnlocked[3] = 1;
    EXPECT_NE(runner.Start().find("message#1=\"inside\" depth=1"), std::string::npos);
}

TEST(FlagCommands, CgSeenAndSceneSourcesReadTheirOwnTables) {
    // Local flags 5 and 3 hold other values, so that reading them instead shows.
    ScenarioImage s;
    s.FlagOp(kOpFlagSet, kKindLocalFlag, 5, 9).FlagOp(kOpFlagSet, kKindLocalFlag, 3, 9);
    s.Op(kOpF2FSet).Local(1).Flag(kKindCgFlag, 5);
    s.Op(kOpF2FAdd).Local(2).Flag(kKindSceneFlag, 3);
    s.Op(kOpF2FSub).Local(4).Flag(kKindCgFlag, 5);
    s.Op(kOpF2FSet).Local(6).Flag(kKindCgFlag, 650);  // outside the table: nothing
    // Flag 1 holds 1 from the CG table and the scene entry is 1 as well, so the jump is taken.
    // Reading local flag 3 instead would compare 1 with 9.
    s.Op(kOpF2FCheckEq).Local(1).Flag(kKindSceneFlag, 3).Ref("equal").Narration("differ", 1);
    s.Label("equal").Narration("equal", 2);
    ScenarioRunner runner(s.Build());
    g_systemSettings.data.cgSeen[5] = 1;
    g_systemSettings.data.sceneUnlocked[3] = 1;
    std::string line = runner.Start();
    EXPECT_NE(line.find("f1=1 f2=1 f3=9 f4=-1 f5=9"), std::string::npos) << line;
    EXPECT_NE(line.find("\"equal\""), std::string::npos) << line;
    // With the entry back at 0, the c5=1 reported by the next run can come only from its own
    // FlagCg line.
    g_systemSettings.data.cgSeen[5] = 0;
    g_systemSettings.data.sceneUnlocked[3] = 0;

    // The same through the header words, as an author writes them.
    ScenarioRunner compiled(std::string("QuorinScript\r\nFlagCg 5\r\nFlagSet f5 9\r\nFlagSet f2 c5\r\n"
                                        "JZ f2 c5 same\r\nFlagSet f7 1\r\n$ same\r\nKeyWait\r\n"));
    ASSERT_TRUE(compiled.Loaded());
    line = compiled.Start();
    // JZ jumps when both sides are equal. Flag 2 received 1 from c5, so the FlagSet on f7 is
    // passed over and f7 is missing from the line.
    EXPECT_NE(line.find("stop=KeyWait notify=11 f2=1 f5=9 c5=1 depth=0"), std::string::npos) << line;
    g_systemSettings.data.cgSeen[5] = 0;
}

TEST(FlagCommands, SettingsAreWrittenOnceWhenTheRunStopsAndOnlyForAChange) {
    ScenarioImage s;
    // The 500 repeats would mean hundreds of writes if a command saved by itself. Changes must be
    // collected and written once when the run stops.
    for (int i = 0; i < 500; ++i) s.Op(kOpFlagCg).U8(0);
    s.FlagOp(kOpFlagSet, kKindGlobalFlag, 5, 1).FlagOp(kOpFlagAdd, kKindGlobalFlag, 6, 2);
    s.Op(kOpF2FSet).Global(7).Imm(3).Op(kOpVideoStart).U8(4).Op(kOpKeyWait);
    // Nothing changes: the CG was seen, the flags hold these values already.
    s.Op(kOpFlagCg).U8(0).FlagOp(kOpFlagSet, kKindGlobalFlag, 5, 1).FlagOp(kOpFlagAdd, kKindGlobalFlag, 6, 0);
    s.Op(kOpF2FSet).Global(7).Imm(3).Op(kOpVideoStart).U8(4).Op(kOpKeyWait);
    s.FlagOp(kOpFlagSet, kKindLocalFlag, 150, 4).Op(kOpKeyWait);  // a local destination
    ScenarioRunner runner(s.Build());
    // The counter is part of a global object, so only the difference from its value before Start
    // is meaningful.
    const int32_t before = g_systemSettings.saveCount;
    runner.Start();
    EXPECT_EQ(g_systemSettings.saveCount, before + 1);
    SystemSettings reread;
    ASSERT_EQ(reread.LoadFrom(runner.SettingsPath().c_str()), 1);
    EXPECT_EQ(reread.data.cgSeen[0], 1);
    EXPECT_EQ(reread.data.globalFlags[5], 1);
    EXPECT_EQ(reread.data.globalFlags[6], 2);
    EXPECT_EQ(reread.data.globalFlags[7], 3);
    EXPECT_EQ(reread.data.sceneUnlocked[4], 1);
    // Without the file, the two clicks below can show that neither unchanged global values nor a
    // local destination brings it back.
    std::filesystem::remove(runner.SettingsPath());
    runner.Click();
    runner.Click();
    EXPECT_EQ(g_systemSettings.saveCount, before + 1);
    EXPECT_FALSE(Exists(runner.SettingsPath()));
    g_systemSettings.data.cgSeen[0] = 0;
    g_systemSettings.data.sceneUnlocked[4] = 0;
}

TEST(FlagCommands, FlagToFlagCommands) {
    ScenarioImage s;
    // Flag 2 is set to 0 on purpose as the divisor below. It had that value already, so the
    // expected line does not list it.
    s.FlagOp(kOpFlagSet, kKindLocalFlag, 1, 10).FlagOp(kOpFlagSet, kKindLocalFlag, 2, 0);
    s.Op(kOpF2FAdd).Local(1).Local(1);     // 20
    s.Op(kOpF2FDiv).Local(1).Local(2);     // by zero: stays 20
    s.Op(kOpF2FSet).Global(3).Local(1);    // g3 := 20, writes the file
    s.Op(kOpF2FSub).Local(4).Global(3);    // -20
    s.Op(kOpF2FSet).Local(5).Imm(77);      // a number as the source
    s.Op(kOpF2FSet).Local(900).Imm(1);     // outside the table: nothing
    s.Op(kOpF2FSet).Imm(6).Imm(1);         // a number as the destination: nothing
    s.Op(kOpKeyWait);
    ScenarioRunner runner(s.Build());
    EXPECT_EQ(runner.Start(), "pos=" + std::to_string(s.Here()) + " stop=KeyWait notify=11 f1=20 f4=-20 f5=77 g3=20 depth=0");
    EXPECT_TRUE(Exists(runner.SettingsPath()));
}

TEST(FlagCommands, RandomNumbersStayInTheirRanges) {
    // One range to draw from. The set holds the exact values that have to occur, so both a stray
    // value and a missing one fail the case.
    struct Case {
        bool f2f;
        int32_t low, high;
        std::set<int32_t> values;
    };
    const Case cases[] = {
        {false, 5, 5, {5, 6}},
        {false, 1, 6, {1, 2, 3, 4, 5, 6}},
        {true, 1, 6, {1, 2, 3, 4, 5}},
        {true, 1, 2, {1}},
        {true, 1, 1, {1}},
    };
    // A fixed seed makes the draws repeatable. It is set once, so adding or reordering cases
    // shifts the numbers that later cases get.
    platform::SeedRandom(1234);
    for (const Case& c : cases) {
        ScenarioImage s;
        // F2FRand takes its upper bound from a flag, while FlagRand has it as a plain number.
        s.FlagOp(kOpFlagSet, kKindLocalFlag, 2, c.high);
        for (int i = 0; i < 200; ++i) {
            // The upper bound is exclusive for F2FRand and inclusive for FlagRand: 1 and 6 give 1
            // to 5 in one and 1 to 6 in the other. Equal bounds are special, as 5 and 5 give 5 or
            // 6 with FlagRand, but 1 and 1 give just 1 with F2FRand.
            if (c.f2f) s.Op(kOpF2FRand).Local(10 + i).I32(c.low).Local(2);
            else s.Op(kOpFlagRand).Local(10 + i).I32(c.low).I32(c.high);
        }
        s.Op(kOpKeyWait);
        ScenarioRunner runner(s.Build());
        runner.Start();
        std::set<int32_t> seen;
        for (int i = 0; i < 200; ++i) seen.insert(g_scenarioState.localFlags[10 + i]);
        EXPECT_EQ(seen, c.values) << c.f2f << " " << c.low << " " << c.high;
    }
}

TEST(FlagCommands, StringFlags) {
    const std::string longText(120, 'x');
    ScenarioImage s;
    s.Op(kOpStringSet).U16(0).Text("ab");
    s.Op(kOpS2SConnect).U16(0).U16(0);          // joined to itself: abab
    s.Op(kOpS2TextConnect).U16(0).Text("@s1");  // texts are copied as stored
    // A string flag holds at most 100 characters, so 20 of these 120 are cut off. The join on the
    // next line then finds no room and changes nothing.
    s.Op(kOpStringSet).U16(1).Text(longText);
    s.Op(kOpS2SConnect).U16(1).U16(0);
    s.Op(kOpStringSet).U16(121).Text("outside");
    s.Op(kOpS2SConnect).U16(0).U16(500);
    s.Op(kOpStringSet).U16(2).I32(99999);       // a text index outside the table
    s.Op(kOpKeyWait);
    ScenarioRunner runner(s.Build());
    // The filler makes the empty result below meaningful, because an ignored command would leave
    // the letters in place.
    std::memset(g_scenarioState.stringFlags[2], 'q', 10);
    runner.Start();
    EXPECT_STREQ(g_scenarioState.stringFlags[0], "abab@s1");
    EXPECT_EQ(std::string(g_scenarioState.stringFlags[1]), std::string(100, 'x'));
    EXPECT_STREQ(g_scenarioState.stringFlags[2], "");
    EXPECT_EQ(g_scenarioState.stringFlags[0][100], 0);
    // "@s" and "@{alias}" name string flags where a command resolves its text.
    EXPECT_EQ(std::string(g_script.ResolveString("@s1")), std::string(100, 'x'));
    // Resolving ends at the number, and the text behind it is dropped.
    EXPECT_STREQ(g_script.ResolveString("@s0 tail"), "abab@s1");
    EXPECT_STREQ(g_script.ResolveString("@s121"), "");
    EXPECT_STREQ(g_script.ResolveString("plain"), "plain");
    g_script.aliases.Add("name", "s0");
    EXPECT_STREQ(g_script.ResolveString("@{name}"), "abab@s1");
    EXPECT_STREQ(g_script.ResolveString("@{x1}"), g_scenarioState.stringFlags[1]);  // unknown: the name
    // The alias table belongs to the global script object and would otherwise carry "name" into
    // later tests.
    g_script.aliases.Clear();
}

TEST(FlagCommands, SaveQueries) {
    ScenarioImage s;
    s.Op(kOpSaveGetDate).U16(0).I32(4).Op(kOpSaveGetDate).U16(1).I32(5);
    s.Op(kOpSaveGetTitle).U16(2).I32(4).Op(kOpSaveGetMemo).U16(3).I32(4);
    // Slot number 100 is rejected and leaves the target string alone, which the preset "kept"
    // shows.
    s.Op(kOpSaveGetTitle).U16(4).I32(100).Op(kOpSaveGetTitle).U16(5).I32(6).Op(kOpKeyWait);
    ScenarioRunner runner(s.Build());
    ScenarioState& slot = g_saveSlots.slots[4];
    std::memset(&slot, 0, sizeof slot);
    slot.used = 1;
    slot.saveTime = {2003, 4, 5, 6, 7};
    std::strcpy(slot.saveTitle, "A");
    std::strcpy(slot.saveMemo, "B");
    g_saveSlots.ClearSlot(5);
    // The query must stop by itself at the 100 characters a string flag can hold, as the source
    // has no end mark.
    std::memset(g_saveSlots.slots[6].saveTitle, 't', sizeof g_saveSlots.slots[6].saveTitle);  // no terminator
    std::strcpy(g_scenarioState.stringFlags[4], "kept");
    runner.Start();
    EXPECT_STREQ(g_scenarioState.stringFlags[0], "2003/04/05 06:07");
    EXPECT_STREQ(g_scenarioState.stringFlags[1], "0000/00/00 00:00");
    EXPECT_STREQ(g_scenarioState.stringFlags[2], "A");
    EXPECT_STREQ(g_scenarioState.stringFlags[3], "A");  // the memo query reads the title too
    EXPECT_STREQ(g_scenarioState.stringFlags[4], "kept");
    EXPECT_EQ(std::string(g_scenarioState.stringFlags[5]), std::string(100, 't'));
}

TEST(FlagCommands, CgFlagsClockSkipAndCtrl) {
    ScenarioImage s;
    s.Op(kOpFlagCg).U8(12).Op(kOpKeyWait);
    s.Op(kOpTimeGet).Global(1).Op(kOpSkipGet).Local(2).Op(kOpCtrlGet).Local(3).Op(kOpKeyWait);
    s.Op(kOpFlagCg).U8(13).Op(kOpKeyWait);
    ScenarioRunner runner(s.Build());
    EXPECT_EQ(runner.Start(), "pos=15 stop=KeyWait notify=11 c12=1 depth=0");
    EXPECT_TRUE(Exists(runner.SettingsPath()));
    std::filesystem::remove(runner.SettingsPath());
    // The manual clock stands at 1000 here, so 234 more makes TimeGet store 1234.
    platform::AdvanceManualClock(234);
    runner.SetScreenState(6);
    // CtrlGet stores 0 in this run. Starting from 5 turns that into a change, so f3=0 appears in
    // the line.
    g_scenarioState.localFlags[3] = 5;
    EXPECT_EQ(runner.Click(), "pos=28 stop=KeyWait notify=11 f2=1 f3=0 g1=1234 depth=0");
    EXPECT_FALSE(Exists(runner.SettingsPath()));  // these write the flag only
    // During a scene replay no CG is marked seen.
    g_script.SetReplayMode(1);
    EXPECT_EQ(runner.Click(), "pos=31 stop=KeyWait notify=11 depth=0");
    g_script.SetReplayMode(0);
}
