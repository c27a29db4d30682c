#include <gtest/gtest.h>

#include "message/MessageWindow.h"

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/Application.h"
#include "app/Globals.h"
#include "app/SaveSlots.h"
#include "app/SystemSettings.h"
#include "platform/Clock.h"
#include "platform/MessageBox.h"
#include "script/Script.h"
#include "support/ScenarioImage.h"
#include "support/ScenarioRunner.h"
#include "support/TempFolder.h"

namespace {

// Counts the message boxes shown while it lives.
class BoxCounter {
public:
    // The hook captures this, so the counter must stay where it was constructed for as long as the
    // hook is installed.
    BoxCounter() {
        platform::SetMessageBoxHook([this](const char* text, const char* caption, uint32_t) {
            texts.push_back(text);
            captions.push_back(caption);
            return 1;
        });
    }
    // Removing the hook keeps a later message box from writing into vectors that no longer exist.
    ~BoxCounter() { platform::SetMessageBoxHook(nullptr); }
    std::vector<std::string> texts;
    std::vector<std::string> captions;
};

}  // namespace

TEST(Interpreter, PlaysMessagesChoicesAndFlagsToEachWait) {
    ScenarioImage s;
    // A narration takes 9 bytes: the opcode, a 4-byte text index and a 4-byte message number. The
    // first stop is therefore at 12 + 9 = 21.
    s.Narration("Hello", 0);
    s.FlagOp(kOpFlagSet, kKindLocalFlag, 3, 5).FlagOp(kOpFlagSet, kKindGlobalFlag, 150, 7);
    s.Op(kOpStringSet).U16(0).Text("abc");
    s.Op(kOpSelect).U8(2).Text("Yes").Text("@s0");
    // Choosing 2 skips this body, so f3 stays at 5 and the addition must not show up in any
    // expected line.
    s.Op(kOpSelectCase).U8(1).Narration("Took yes", 1).FlagOp(kOpFlagAdd, kKindLocalFlag, 3, 1).Op(kOpGoto).Ref("end");
    s.Op(kOpSelectCase).U8(2).Narration("Took no", 2);
    s.Label("end").Op(kOpKeyWait).Narration("Bye", 3);
    const int32_t endOfCode = s.Here();
    ScenarioRunner runner(s.Build());
    ASSERT_TRUE(runner.Loaded());
    // Play returns one line for the start and one for each input, seven in all. EndOfCode does not
    // move the position, so the last two clicks give the same line.
    const std::vector<std::string> lines = runner.Play("c 2 c c c c");
    const std::string end = "pos=" + std::to_string(endOfCode) + " stop=EndOfCode depth=0";
    const std::vector<std::string> expected = {
        "pos=21 stop=MessageNarration message#0=\"Hello\" depth=0",
        "pos=54 stop=Select choices=Yes|abc f3=5 g150=7 s0=\"abc\" depth=0",
        "pos=89 stop=MessageNarration message#2=\"Took no\" depth=0",
        "pos=90 stop=KeyWait notify=11 depth=0",
        "pos=99 stop=MessageNarration message#3=\"Bye\" depth=0",
        end,
        end,
    };
    EXPECT_EQ(lines, expected);
    // The scan to case 2 passed case 1's line and marked it read; the chosen line as well.
    const uint8_t* marks = g_systemSettings.data.readMarks;
    // Bit 0 of an entry is the read mark. Combining the four entries with AND gives 1 only if
    // messages 0 to 3 are all marked.
    EXPECT_EQ(marks[0] & marks[1] & marks[2] & marks[3], 1);
    EXPECT_EQ(marks[4], 0);
    // The last message line's text is the save comment.
    EXPECT_STREQ(g_scenarioState.saveComment, "Bye");
}

TEST(Interpreter, ChoicesBecomeOneLogEntry) {
    ScenarioImage s;
    s.Op(kOpStringSet).U16(0).Text("abc");
    s.Op(kOpSelect).U8(2).Text("Yes").Text("@s0");
    s.Op(kOpSelectCase).U8(1).Narration("One", 0);
    s.Op(kOpSelectCase).U8(2).Narration("Two", 1);
    ScenarioRunner runner(s.Build());
    ASSERT_TRUE(runner.Loaded());
    runner.Play("");
    ASSERT_NE(g_messageWindow.logText[0], nullptr);
    // The choices are numbered from 1 in the log, and "@s0" appears as the string it names, not as
    // the raw text.
    EXPECT_STREQ(g_messageWindow.logText[0], "選択肢@n1. Yes@n2. abc@n");
}

TEST(Interpreter, OpcodeOneEightyIsASelect) {
    ScenarioImage s;
    s.Op(180).U8(2).Text("a").Text("b").Op(kOpSelectCase).U8(2).Narration("b taken", 1);
    ScenarioRunner runner(s.Build());
    runner.Start();
    // The resume offset is the start of the select, not the byte behind it, so resuming there
    // shows the choices again. The program counter is already past the operands: 12 + 1 + 1 + 8 =
    // 22.
    EXPECT_EQ(g_scenarioState.resumePos, 12);
    EXPECT_EQ(g_scenarioState.commandPos, 0);
    EXPECT_STREQ(g_scenarioState.saveComment, "選択肢");
    EXPECT_EQ(g_script.ProgramCounter(), 22);
    EXPECT_EQ(runner.Choose(2), "pos=33 stop=MessageNarration message#1=\"b taken\" depth=0");
}

TEST(Interpreter, CaseBodyWithoutBreakStopsAtTheNextCase) {
    ScenarioImage s;
    s.Op(kOpSelect).U8(2).Text("a").Text("b");
    s.Op(kOpSelectCase).U8(1).FlagOp(kOpFlagSet, kKindLocalFlag, 1, 1);
    s.Op(kOpSelectCase).U8(2).FlagOp(kOpFlagSet, kKindLocalFlag, 2, 2).Narration("after", 9);
    ScenarioRunner runner(s.Build());
    const std::vector<std::string> lines = runner.Play("1 c");
    // Running into a SelectCase ends the run just behind its two bytes, at 34. The next click
    // therefore carries on inside the body of case 2.
    EXPECT_EQ(lines[1], "pos=34 stop=SelectCase f1=1 depth=0");
    EXPECT_EQ(lines[2], "pos=51 stop=MessageNarration message#9=\"after\" f2=2 depth=0");
}

TEST(Interpreter, ScanToAMissingCaseOrAJumpToTheEndStopsAtTheEnd) {
    ScenarioImage s;
    s.Op(kOpSelect).U8(1).Text("only");
    // No label called "nowhere" is defined. Running this Goto leads to the end of the code, which
    // the last two clicks check.
    s.Op(kOpSelectCase).U8(1).Narration("one", 1).Op(kOpGoto).Ref("nowhere");
    const int32_t endOfCode = s.Here();
    ScenarioRunner runner(s.Build());
    runner.Start();
    // There is no case 4, so the scan passes everything up to EndOfCode. It marks message 1 as
    // read on the way, although the line was never shown.
    EXPECT_EQ(runner.Choose(4), "pos=" + std::to_string(endOfCode) + " stop=EndOfCode depth=0");
    EXPECT_EQ(g_systemSettings.data.readMarks[1], 1);

    // Going back to the select at 12 allows a second choice in the same runner, this time of the
    // case that exists.
    g_script.Jump(12);
    runner.Click();
    runner.Choose(1);
    // The label table begins right behind the EndOfCode byte: the jump stops there.
    EXPECT_EQ(runner.Click(), "pos=" + std::to_string(endOfCode + 1) + " stop=EndOfCode depth=0");
    EXPECT_EQ(runner.Click(), "pos=" + std::to_string(endOfCode + 1) + " stop=EndOfCode depth=0");
}

TEST(Interpreter, CodeCutShortNeverReadsPastItsEnd) {
    // A header whose label table starts inside a command: the command is not run.
    ScenarioImage s;
    s.FlagOp(kOpFlagSet, kKindLocalFlag, 1, 1).FlagOp(kOpFlagSet, kKindLocalFlag, 2, 2);
    std::vector<uint8_t> image = s.Build();
    // The second command covers offsets 20 to 27, so a limit of 24 falls in the middle of it.
    // Changing one byte is enough because the offset in this small image is below 256.
    image[0] = 12 + 8 + 4;  // three bytes short of the second command's end
    ScenarioRunner runner(image);
    EXPECT_EQ(runner.Start(), "pos=24 stop=EndOfCode f1=1 depth=0");
    EXPECT_EQ(g_scenarioState.localFlags[2], 0);
}

TEST(Interpreter, ScanConsumesExactlyTheOperandsOfEveryCommand) {
    // Every command of the table, its kind-byte operands in each width, then the wanted case.
    const uint8_t kinds[] = {kKindLocalFlag, kKindImmediate, kKindCgFlag, kKindText, kKindStringFlag, 0};
    size_t count = 0;
    // The image is generated from the interpreter's own opcode table, so a newly added command is
    // covered without changing this test.
    const ScriptOpcodeInfo* table = ScriptOpcodeTable(&count);
    for (uint8_t kind : kinds) {
        ScenarioImage s;
        for (size_t i = 0; i < count; ++i) {
            const ScriptOpcodeInfo& row = table[i];
            // EndOfCode would end the scan early, and SelectCase is what the scan looks for, so
            // both are left out of the body.
            if (row.opcode == kOpEndOfCode || row.opcode == kOpSelectCase) continue;
            s.Op(row.opcode);
            for (int k = 0; k < row.operandCount; ++k) {
                switch (row.operands[k]) {
                    case OperandForm::UInt8: s.U8(201); break;
                    case OperandForm::UInt16:
                    case OperandForm::StringFlagNo: s.U16(0xC9C9); break;
                    // The length of a choice list depends on its count byte, so the count has to
                    // be true: 2, followed by two 4-byte entries.
                    case OperandForm::ChoiceList: s.U8(2).I32(0).I32(0); break;
                    case OperandForm::FlagOrImm:
                    case OperandForm::FlagRef:
                    case OperandForm::FlagRefGF:
                    case OperandForm::StringRef:
                        s.U8(kind);
                        // The kind byte decides the width: 4 bytes for a number or a text, 2 for
                        // the other kinds. The same rule has to hold in the scan and when commands
                        // run.
                        if (kind == kKindImmediate || kind == kKindText) s.I32(0xC9C9C9C9);
                        else s.U16(0xC9C9);
                        break;
                    default: s.I32(0xC9C9C9C9); break;
                }
            }
        }
        s.Op(kOpSelectCase).U8(7);
        const int32_t behind = s.Here();
        s.Narration("chosen", 4);
        ScenarioRunner runner(s.Build());
        // The scan starts from the freshly loaded position without a Start, so nothing has been
        // executed before the checks below.
        g_script.JumpToCase(7);
        // A single operand byte too many or too few would put the scan out of step, and it would
        // not come to rest exactly behind the case number.
        EXPECT_EQ(g_script.ProgramCounter(), behind) << static_cast<int>(kind);
        for (int32_t flag : g_scenarioState.localFlags) ASSERT_EQ(flag, 0);
        for (int32_t flag : g_systemSettings.data.globalFlags) ASSERT_EQ(flag, 0);
        // The scan stops in front of the chosen message and must not mark it as read. That happens
        // when the line is run.
        EXPECT_EQ(g_systemSettings.data.readMarks[4], 0);
    }
}

TEST(Interpreter, ExecuteModeStaysInStepWhateverTheKindByte) {
    // Kinds 64 and 68 take 4 bytes and every other kind 2, in commands that expect a flag.
    struct Case {
        uint8_t kind;
        int wide;
    };
    const Case cases[] = {{kKindImmediate, 1}, {kKindText, 1}, {kKindStringFlag, 0}, {kKindCgFlag, 0}, {0, 0}, {99, 0}};
    for (const Case& c : cases) {
        ScenarioImage s;
        // The commands cover a changed flag, a stored result, a flag-to-flag copy and both kinds
        // of test, and all of them get an operand kind that does not fit.
        for (uint8_t opcode : {kOpFlagAdd, kOpTimeGet, kOpF2FSet, kOpFlagCheckEq, kOpF2FCheckEq}) {
            s.Op(opcode).U8(c.kind);
            if (c.wide) s.I32(0x01010101);
            else s.U16(0x0101);
            if (opcode == kOpFlagAdd) s.I32(1);
            if (opcode == kOpF2FSet) s.Imm(3);
            // The compared numbers are picked so that no test holds. The wide immediate 0x01010101
            // is 16843009, which is neither 99999 nor 12345.
            if (opcode == kOpF2FCheckEq) s.Imm(99999);
            if (opcode == kOpFlagCheckEq) s.I32(12345).Ref("wrong");
            if (opcode == kOpF2FCheckEq) s.Ref("wrong");
        }
        const int32_t message = s.Here();
        s.Narration("in step", 5).Label("wrong").Narration("jumped", 6);
        ScenarioRunner runner(s.Build());
        runner.Start();
        // The resume offset is that of the message which stopped the run. It equals the offset
        // noted above only if the commands before it were read with the right widths and no test
        // jumped.
        EXPECT_EQ(g_scenarioState.resumePos, message) << static_cast<int>(c.kind);
    }
}

TEST(Interpreter, GosubStackOverflowAndEmptyReturn) {
    ScenarioImage s;
    // Each Gosub jumps to the label directly behind itself, so the calls nest 11 deep without a
    // Return in between.
    for (int i = 0; i < 11; ++i) s.Op(kOpGosub).Ref("sub" + std::to_string(i)).Label("sub" + std::to_string(i));
    s.Op(kOpKeyWait).Op(kOpReturn).Op(kOpKeyWait);
    ScenarioRunner runner(s.Build());
    BoxCounter boxes;
    runner.Start();
    // The depth counts the eleventh call although the stack has room for ten return offsets.
    // Returns therefore have to check the depth before using it as an index.
    EXPECT_EQ(g_scenarioState.gosubDepth, 11);
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_EQ(boxes.texts[0], "GOSUBで飛べる限界を超えました");
    EXPECT_EQ(boxes.captions[0], g_app.identity.CStr() ? g_app.identity.CStr() : "");
    // A return offset points behind its 5-byte Gosub: 17 for the first level, 22 for the second
    // and 62 for the tenth.
    for (int i = 0; i < 10; ++i) EXPECT_EQ(g_scenarioState.gosubStack[i], 12 + 5 * (i + 1)) << i;
    // A Return beyond the tenth level shows the box and goes on behind itself.
    EXPECT_EQ(runner.Click(), "pos=" + std::to_string(12 + 55 + 3) + " stop=KeyWait notify=11 depth=11");
    EXPECT_EQ(boxes.texts.size(), 2u);

    ScenarioImage e;
    e.Op(kOpReturn).Op(kOpKeyWait);
    ScenarioRunner empty(e.Build());
    EXPECT_EQ(empty.Start(), "pos=14 stop=KeyWait notify=11 depth=0");
    // The counter is still alive from above, so this is the third box: one for the overflow and
    // one for each refused Return.
    EXPECT_EQ(boxes.texts.size(), 3u);
}

TEST(Interpreter, GosubAndReturnAndDamagedDepthFromASave) {
    ScenarioImage s;
    s.Op(kOpGosub).Ref("sub").Narration("back", 1).Op(kOpKeyWait);
    // Local flag 0 is 0, so the test holds and calls "inner" from within "sub", which makes the
    // depth 2.
    s.Label("sub").FlagOp(kOpFlagCheckGosubEq, kKindLocalFlag, 0, 0).Ref("inner").Op(kOpReturn);
    s.Label("inner").Narration("inner", 2).Op(kOpReturn);
    ScenarioRunner runner(s.Build());
    EXPECT_EQ(runner.Start(), "pos=49 stop=MessageNarration message#2=\"inner\" depth=2");
    // One click runs two Returns in a row, first to offset 39 behind the test and then to 17
    // behind the Gosub, before the message "back" stops the run.
    EXPECT_EQ(runner.Click(), "pos=26 stop=MessageNarration message#1=\"back\" depth=0");

    // A save with a depth of 200 or a return offset outside the code: the Return is ignored.
    BoxCounter boxes;
    g_scenarioState.gosubDepth = 200;
    // The last command is a one-byte Return, so this offset runs it with the damaged depth. The
    // depth has to stay as it was, since no level was left.
    g_script.Jump(s.Here() - 1);
    runner.Click();
    EXPECT_EQ(boxes.texts.size(), 1u);
    EXPECT_EQ(g_scenarioState.gosubDepth, 200);
    g_scenarioState.gosubDepth = 1;
    g_scenarioState.gosubStack[0] = -5;
    g_script.Jump(s.Here() - 1);
    runner.Click();
    EXPECT_EQ(g_scenarioState.gosubDepth, 1);
}

TEST(Interpreter, ReadMarksAndSkipStop) {
    // One row gives the mark and the skip setting before a line is shown, and the stop flag and
    // mark expected after it.
    struct Case {
        uint8_t mark, skipUnread;
        int32_t serial;
        int32_t skipStop;
        uint8_t markAfter;
    };
    const Case cases[] = {
        {0x01, 0, 5, 0, 0x01},  // read before: skipping goes on
        {0x00, 0, 5, 1, 0x01},  // unread, unread text may not be skipped: stop
        {0x00, 1, 5, 0, 0x01},  // unread, but skipping unread text is allowed
        {0xF0, 0, 5, 1, 0xF1},  // the other bits stay
        {0x00, 0, 49999, 1, 0x01},
        {0x00, 0, 50000, 7, 0x00},  // outside the table: nothing
        {0x00, 0, -1, 7, 0x00},
    };
    for (const Case& c : cases) {
        ScenarioImage s;
        s.Narration("line", c.serial);
        ScenarioRunner runner(s.Build());
        uint8_t* marks = g_systemSettings.data.readMarks;
        // Message numbers outside the table cannot index it, so entry 0 is watched instead to see
        // that it stays untouched.
        const int32_t at = c.serial >= 0 && c.serial < 50000 ? c.serial : 0;
        marks[at] = c.mark;
        g_systemSettings.data.skipUnread = c.skipUnread;
        // The interpreter sets this to 0 or 1. The 7 survives only where the message number is out
        // of range and the decision is skipped.
        g_script.skipStop = 7;
        runner.Start();
        EXPECT_EQ(g_script.skipStop, c.skipStop) << c.serial << " " << int(c.mark);
        EXPECT_EQ(marks[at], c.markAfter) << c.serial;
    }
}

TEST(Interpreter, WaitsAndNotices) {
    ScenarioImage s;
    s.Op(kOpSkipStop).Op(kOpSleep).U16(500).Op(kOpTrainer).Op(kOpKeyWaitMovie).Op(kOpEventStart);
    ScenarioRunner runner(s.Build());
    // SkipStop takes a byte but does not end the run, so the first stop is the Sleep: 12 + 1 + 3 =
    // 16.
    EXPECT_EQ(runner.Start(), "pos=16 stop=Sleep notify=1 depth=0");
    EXPECT_EQ(g_app.sleepActive, 1);
    // The end time is absolute: the manual clock stands at 1000 and the operand adds 500.
    EXPECT_EQ(g_app.sleepUntil, 1500);
    EXPECT_EQ(runner.Click(), "pos=17 stop=Trainer notify=15 depth=0");
    EXPECT_EQ(g_scenarioState.trainerPoint, 1);
    EXPECT_EQ(runner.Click(), "pos=18 stop=KeyWaitMovie notify=8 depth=0");
    EXPECT_EQ(g_scenarioState.trainerPoint, 0);
    EXPECT_EQ(runner.Click(), "pos=19 stop=EventStart notify=18 f0=-1 depth=0");
    // This flag belongs to the global application object and would still be set for the tests that
    // follow.
    g_app.sleepActive = 0;
}

TEST(Interpreter, ScanStillNotifiesAndSetsTheTrainerPoint) {
    ScenarioImage s;
    s.Op(kOpSelect).U8(3).Text("a").Text("b").Text("c");
    s.Op(kOpSelectCase).U8(1).Op(kOpKeyWait).Narration("one", 1).Op(kOpTrainer);
    s.Op(kOpSelectCase).U8(2).Op(kOpEventStart).Narration("two", 2);
    s.Op(kOpSelectCase).U8(3).Narration("three", 3);
    ScenarioRunner runner(s.Build());
    runner.Start();
    // The scan to case 3 passes the KeyWait and the Trainer of case 1, which still send notices 11
    // and 15. EventStart in case 2 sends 18 when run, but nothing when scanned.
    EXPECT_EQ(runner.Choose(3), "pos=" + std::to_string(s.Here()) + " stop=MessageNarration message#3=\"three\" notify=11,15 depth=0");
    EXPECT_EQ(g_scenarioState.localFlags[0], 0);  // EventStart takes effect only when run
    EXPECT_EQ(g_systemSettings.data.readMarks[1] + g_systemSettings.data.readMarks[2], 2);
}

TEST(Interpreter, SceneRecordsAndReplay) {
    ScenarioImage s;
    s.Op(kOpVideoStart).U8(4);
    // A scene is recorded with the offset behind its VideoStart, so a replay begins with the first
    // command of the scene.
    const int32_t sceneStart = s.Here();
    s.Narration("scene", 1).Op(kOpVideoEnd).Op(kOpVideoStart).U8(100).Op(kOpKeyWait);
    s.Op(kOpGosub).Ref("anime").Narration("returned", 2);
    s.Label("anime").Op(kOpVideoStartAnime).U8(5).Narration("anime goes on", 3);
    ScenarioRunner runner(s.Build());
    g_scenarioState.bgmTrack = 12;
    std::memset(g_scenarioState.bgName, 'b', sizeof g_scenarioState.bgName);  // no terminator
    EXPECT_EQ(runner.Start(), "pos=" + std::to_string(sceneStart + 9) + " stop=MessageNarration message#1=\"scene\" v4=1 depth=0");
    SystemData& data = g_systemSettings.data;
    EXPECT_EQ(data.sceneStart[4], sceneStart);
    EXPECT_EQ(data.sceneBgm[4], 12);
    // The unterminated name is cut to 19 characters and gets an end mark in the record.
    EXPECT_EQ(std::string(data.sceneBgName[4]), std::string(19, 'b'));
    EXPECT_TRUE(std::filesystem::exists(runner.SettingsPath()));

    // Outside a replay VideoEnd does nothing; an unlocked scene keeps its first record.
    std::filesystem::remove(runner.SettingsPath());
    g_scenarioState.bgmTrack = 3;
    // The click also passes VideoStart 100, which lies outside the scene table. No scene entry is
    // listed in the line.
    EXPECT_EQ(runner.Click(), "pos=" + std::to_string(sceneStart + 13) + " stop=KeyWait notify=11 depth=0");
    // VideoStartAnime reached by Gosub returns at once in normal play.
    EXPECT_EQ(runner.Click(), "pos=" + std::to_string(sceneStart + 27) + " stop=MessageNarration message#2=\"returned\" v5=1 depth=0");
    EXPECT_EQ(data.sceneBgm[5], 3);
    EXPECT_EQ(data.sceneBgm[4], 12);

    // In a replay the anime scene goes on, and VideoEnd returns to the scene memory.
    g_script.SetReplayMode(1);
    g_scenarioState.gosubDepth = 0;
    g_script.Jump(s.Here() - 10 - 2);
    g_scenarioState.gosubDepth = 1;
    runner.Click();
    // Message 3 comes after VideoStartAnime, so its mark shows that the replay went on instead of
    // returning to the caller.
    EXPECT_EQ(g_systemSettings.data.readMarks[3], 1);
    EXPECT_EQ(g_scenarioState.gosubDepth, 1);
    g_script.Jump(sceneStart + 9);
    runner.Click();
    EXPECT_EQ(g_app.currentScreen, kScreenMemory);
    EXPECT_EQ(g_script.lastOpcode, kOpVideoEnd);
    EXPECT_EQ(g_script.ProgramCounter(), sceneStart + 10);
    g_script.SetReplayMode(0);
}

TEST(Interpreter, ProgramCommands) {
    {
        ScenarioImage s;
        s.FlagOp(kOpFlagAdd, kKindLocalFlag, 1, 1).Op(kOpProgram).I32(7).I32(0).Op(kOpProgram).I32(1).I32(0);
        ScenarioRunner runner(s.Build());
        // Program takes 9 bytes, so the first stop is 12 + 8 + 9 = 29.
        EXPECT_EQ(runner.Start(), "pos=29 stop=Program f1=1 depth=0");  // 7: nothing but the end of the run
        // 1 restarts and runs to the first wait within the command; flags carry over.
        EXPECT_EQ(runner.Click(), "pos=29 stop=Program f1=2 depth=0");
    }
    {
        // A restart reached again before any wait ends the run instead of nesting without end.
        ScenarioImage s;
        s.FlagOp(kOpFlagAdd, kKindLocalFlag, 1, 1).Op(kOpProgram).I32(1).I32(0);
        ScenarioRunner runner(s.Build());
        // The restart adds 1 a second time and meets the same Program again. That one puts the
        // position back to 12 and ends the run, which is why f1 is 2 and not higher.
        EXPECT_EQ(runner.Start(), "pos=12 stop=Program f1=2 depth=0");
    }
    {
        ScenarioImage s;
        s.Op(kOpProgram).I32(3).I32(0).Op(kOpProgram).I32(0).I32(0).Op(kOpProgram).I32(1).I32(9).Narration("again", 1);
        ScenarioRunner runner(s.Build());
        runner.Start();
        EXPECT_EQ(g_app.currentScreen, kScreenEnding);
        runner.Click();
        EXPECT_EQ(g_app.currentScreen, kScreenTitle);
        g_app.currentScreen = kScreenGame;
        // 1 runs the restarted game to its first wait inside the command.
        EXPECT_EQ(runner.Click(), "pos=21 stop=Program depth=0");
    }
}

TEST(Interpreter, SaveStatusAndAutoSave) {
    ScenarioImage s;
    s.Op(kOpSaveStatus).Text(std::string(200, 't')).Text(std::string(150, 'm'));
    const int32_t autoSaveAt = s.Here();
    s.Op(kOpAutoSave).U16(7).Op(kOpAutoSave).U16(100).Op(kOpKeyWait);
    ScenarioRunner runner(s.Build());
    g_saveSlots.ClearSlot(7);
    // A game in progress whose every part shows in the slot; the old stamp's fields are all
    // unlike the new ones, so a field left unwritten shows.
    ScenarioState& state = g_scenarioState;
    for (int i = 0; i < ScenarioState::kLocalFlagCount; ++i) state.localFlags[i] = i * 7 - 300;
    std::strcpy(state.stringFlags[120], "last string flag");
    std::strcpy(state.saveComment, "ミナ「ここで？」");
    std::strcpy(state.bgName, "bg_hill");
    std::strcpy(state.layerName[19], "ch_mina");
    state.layerX[19] = 640;
    std::strcpy(state.loopSounds[12], "se_wind");
    std::strcpy(state.cutMovieName, "mv_sea");
    state.cutMovieRect[2] = 320;
    state.colorMode = 3;
    state.bgmTrack = 12;
    state.resumePos = 40;
    state.envEffect = 2;
    state.flagSetLog[0] = 150;
    state.flagSetLogCount = 1;
    state.saveTime = {1999, 1, 2, 3, 4};
    auto expected = std::make_unique<ScenarioState>(state);
    std::memset(expected->saveTitle, 0, sizeof expected->saveTitle);
    std::memset(expected->saveTitle, 't', 140);
    std::memset(expected->saveMemo, 0, sizeof expected->saveMemo);
    std::memset(expected->saveMemo, 'm', 100);
    expected->saveTime = {2031, 11, 29, 23, 58};
    expected->commandPos = autoSaveAt;
    expected->used = 1;

    platform::UseFixedLocalTime({2031, 11, 29, 23, 58});
    runner.Start();
    platform::UseSystemLocalTime();
    EXPECT_EQ(std::string(g_scenarioState.saveTitle), std::string(140, 't'));
    EXPECT_EQ(std::string(g_scenarioState.saveMemo), std::string(100, 'm'));
    const ScenarioState& slot = g_saveSlots.slots[7];
    EXPECT_EQ(slot.used, 1);
    EXPECT_EQ(slot.saveTime.year, 2031);
    EXPECT_EQ(slot.saveTime.month, 11);
    EXPECT_EQ(slot.saveTime.day, 29);
    EXPECT_EQ(slot.saveTime.hour, 23);
    EXPECT_EQ(slot.saveTime.minute, 58);
    EXPECT_EQ(std::memcmp(&g_scenarioState.saveTime, &slot.saveTime, sizeof slot.saveTime), 0);
    // Byte for byte the record at the AutoSave, marked used, in memory and in the file.
    EXPECT_EQ(std::memcmp(&slot, expected.get(), sizeof slot), 0);
    auto reread = std::make_unique<SaveSlots>();
    ASSERT_EQ(reread->ReadFile(), 1);
    EXPECT_EQ(std::memcmp(&reread->slots[7], expected.get(), sizeof slot), 0);
    for (int n = 0; n < SaveSlots::kSlotCount; ++n) {
        if (n != 7) {
            EXPECT_EQ(reread->slots[n].used, 0) << n;
        }
    }
    g_saveSlots.ClearSlot(7);
}

TEST(Interpreter, AutoSavesReachTheFileOnceTheRunStops) {
    ScenarioImage s;
    s.FlagOp(kOpFlagSet, kKindLocalFlag, 1, 11).Op(kOpAutoSave).U16(7);
    s.FlagOp(kOpFlagSet, kKindLocalFlag, 1, 12).Op(kOpAutoSave).U16(7).Op(kOpAutoSave).U16(8);
    s.Op(kOpKeyWait);
    ScenarioRunner runner(s.Build());
    g_saveSlots.ClearSlot(7);
    g_saveSlots.ClearSlot(8);
    const std::string path = runner.Folder().File("velmo_save.sav");
    // Command by command up to the wait: the slots take the game, the file waits for the stop.
    for (int i = 0; i < 5; ++i) g_script.RunCommand(0);
    EXPECT_EQ(g_saveSlots.slots[7].localFlags[1], 12);
    EXPECT_EQ(g_saveSlots.slots[8].used, 1);
    EXPECT_TRUE(g_saveSlots.HasPendingWrite());
    EXPECT_FALSE(FileExists(path));
    g_script.RunUntilWait(0);
    EXPECT_FALSE(g_saveSlots.HasPendingWrite());
    auto reread = std::make_unique<SaveSlots>();
    ASSERT_EQ(reread->ReadFile(), 1);
    EXPECT_EQ(reread->slots[7].used, 1);
    EXPECT_EQ(reread->slots[7].localFlags[1], 12);
    EXPECT_EQ(reread->slots[8].used, 1);
    g_saveSlots.ClearSlot(7);
    g_saveSlots.ClearSlot(8);
}

TEST(Interpreter, AnAutoSaveJustBeforeTheGameLeavesReachesTheFile) {
    struct Case {
        int32_t program;
        int32_t screen;
    };
    // The title, the ending, and a number that only ends the run (quitting is sticky in a test process).
    const Case cases[] = {{0, kScreenTitle}, {3, kScreenEnding}, {7, kScreenGame}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        ScenarioImage s;
        s.Op(kOpAutoSave).U16(6).Op(kOpProgram).I32(c.program).I32(0);
        ScenarioRunner runner(s.Build());
        g_saveSlots.ClearSlot(6);
        g_app.currentScreen = kScreenGame;
        runner.Start();
        EXPECT_EQ(g_app.currentScreen, c.screen);
        EXPECT_FALSE(g_saveSlots.HasPendingWrite());
        auto reread = std::make_unique<SaveSlots>();
        ASSERT_EQ(reread->ReadFile(), 1);
        EXPECT_EQ(reread->slots[6].used, 1);
        g_saveSlots.ClearSlot(6);
    }
    g_app.currentScreen = kScreenGame;
}

TEST(Interpreter, AFailedAutoSaveIsToldOnceAndTheSlotsKeepWhatTheFileHolds) {
    ScenarioImage s;
    s.Op(kOpAutoSave).U16(3).Op(kOpKeyWait);
    s.FlagOp(kOpFlagSet, kKindLocalFlag, 1, 5).Op(kOpAutoSave).U16(3).Op(kOpAutoSave).U16(4).Op(kOpKeyWait);
    ScenarioRunner runner(s.Build());
    g_saveSlots.ClearSlot(3);
    g_saveSlots.ClearSlot(4);
    const std::string path = runner.Folder().File("velmo_save.sav");
    runner.Start();
    const std::vector<unsigned char> old = ReadWholeFile(path);
    ASSERT_EQ(old.size(), SaveSlots::kFileBytes);
    // The replacing write cannot make its temporary file where a folder stands.
    std::filesystem::create_directories(path + ".tmp/keep");
    BoxCounter boxes;
    runner.Click();
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_EQ(boxes.texts[0], SaveSlots::kWriteFailedText);
    EXPECT_EQ(g_saveSlots.slots[3].used, 1);
    EXPECT_EQ(g_saveSlots.slots[3].localFlags[1], 0);
    EXPECT_EQ(g_saveSlots.slots[4].used, 0);
    EXPECT_FALSE(g_saveSlots.HasPendingWrite());
    EXPECT_EQ(ReadWholeFile(path), old);
    std::filesystem::remove_all(path + ".tmp");
    g_saveSlots.ClearSlot(3);
    g_saveSlots.ClearSlot(4);
}

TEST(Interpreter, DebugViewShowsTheSourceAroundTheCommand) {
    ScenarioImage s;
    s.Op(kOpKeyWait).Op(kOpKeyWait);
    ScenarioRunner runner(s.Build());
    std::vector<std::string> lines;
    // The strings are completed before pointers to them are taken, since a growing vector may move
    // its elements and leave such pointers invalid.
    for (int i = 0; i < 40; ++i) lines.push_back(std::to_string(i + 1) + " line");
    for (int i = 0; i < 40; ++i) g_script.sourceLines[i] = i == 5 ? nullptr : &lines[i][0];
    g_script.sourceLineCount = 40;
    // A record pairs the offset behind a command with a line index. The first KeyWait ends at 13,
    // which selects line index 2.
    g_script.debugRecords = {{13, 2}, {0, 0}, {14, 30}};
    for (String& row : g_script.debugRows) row.Assign("old");
    g_script.debugMode = 1;
    runner.Start();
    // Row k shows entry k - 9 when the line index is 2. Rows 0 to 8 would need negative entries
    // and keep their old text.
    for (int k = 0; k < 9; ++k) EXPECT_STREQ(g_script.debugRows[k].CStr(), "old") << k;
    EXPECT_STREQ(g_script.debugRows[11].CStr(), "3 line");  // entry 2
    EXPECT_STREQ(g_script.debugRows[12].CStr(), "4 line");  // entry L + 1, beside the marker
    EXPECT_STREQ(g_script.debugRows[14].CStr(), " ");  // entry 5 has no text
    EXPECT_STREQ(g_script.debugRows[25].CStr(), "17 line");
    // The list ends at the first record with offset 0.
    runner.Click();
    // This wait ends at 14, but its record comes after the one with offset 0 and is not found, so
    // the view does not change.
    EXPECT_STREQ(g_script.debugRows[12].CStr(), "4 line");  // unchanged
    g_script.debugMode = 0;
    // The table only borrows pointers into the local strings, which are destroyed when the test
    // ends.
    for (char*& line : g_script.sourceLines) line = nullptr;
    g_script.sourceLineCount = 0;
    g_script.debugRecords.clear();
}

TEST(Interpreter, RunsACompiledSourceText) {
    ScenarioRunner runner(std::string("First\nGoto later\nSkipped\nLabel later\nLast\n"));
    ASSERT_TRUE(runner.Loaded());
    const std::vector<std::string> lines = runner.Play("c c");
    // Messages are numbered in source order, including the one jumped over, so "Last" is number 2.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_NE(lines[0].find("stop=MessageNarration message#0=\"First\""), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find("stop=MessageNarration message#2=\"Last\""), std::string::npos) << lines[1];
    EXPECT_NE(lines[2].find("stop=EndOfCode"), std::string::npos) << lines[2];
    // A Goto jumps straight to its label. Unlike the scan for a case, it leaves the lines in
    // between unread.
    EXPECT_EQ(g_systemSettings.data.readMarks[1], 0);
}

TEST(Interpreter, ValueOperandsByKind) {
    struct Case {
        uint8_t kind;
        int wide;
        int32_t expected;
    };
    const Case cases[] = {
        {kKindLocalFlag, 0, 11},  {kKindGlobalFlag, 0, 22}, {kKindImmediate, 1, -5},
        {kKindText, 1, -5},       {kKindStringFlag, 0, 0},  {kKindLocalFlag, 0, 0},  // number 900: none
    };
    for (const Case& c : cases) {
        ScenarioImage s;
        // The image holds a bare operand without an opcode, because ReadValue is called directly
        // below rather than through a command.
        s.U8(c.kind);
        if (c.wide) s.I32(-5);
        else s.U16(c.expected == 0 && c.kind == kKindLocalFlag ? 900 : 3);
        const int32_t behind = s.Here();
        ScenarioRunner runner(s.Build());
        g_scenarioState.localFlags[3] = 11;
        g_systemSettings.data.globalFlags[3] = 22;
        g_script.Jump(12);
        EXPECT_EQ(g_script.ReadValue(), c.expected) << int(c.kind);
        // The position has to move past the operand even when it yields no value, or the next one
        // would be read from the wrong place.
        EXPECT_EQ(g_script.ProgramCounter(), behind) << int(c.kind);
    }
}
