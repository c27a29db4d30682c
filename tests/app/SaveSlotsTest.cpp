// The save file and the load of a saved game: the file's size and layout, refusal of anything
// but a whole save file, a failed write that keeps the old file and the old slot, the checks
// every loaded slot passes, and what a load runs on from.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <ctime>
#include <memory>
#include <string>

#include "app/Application.h"
#include "app/Globals.h"
#include "app/SaveSlots.h"
#include "engine/MemoryFile.h"
#include "engine/StreamScrambler.h"
#include "message/MessageWindow.h"
#include "platform/MessageBox.h"
#include "script/Script.h"
#include "script/ScriptOpcode.h"
#include "script/SelectWindow.h"
#include "support/ScenarioRunner.h"
#include "support/TempFolder.h"

namespace {

// The closing backslash is needed because the save file's name is appended directly to the program
// folder.
std::string WindowsFolder(const std::string& native) {
    std::string folder = native;
    for (char& c : folder) {
        if (c == '/') c = '\\';
    }
    return folder + "\\";
}

// The save slots in a folder of their own, with every slot marked so that a change shows.
class SaveFile : public ::testing::Test {
protected:
    // The slots and the application object are globals shared by all tests in the process, so each
    // test begins by emptying them. The hook answers 1 at once, which keeps a failing write from
    // waiting for a player, and counts the call.
    void SetUp() override {
        g_app.programFolder.Assign(WindowsFolder(folder.Path()).c_str());
        for (int n = 0; n < SaveSlots::kSlotCount; ++n) g_saveSlots.ClearSlot(n);
        g_saveSlots.ResetState();
        platform::SetMessageBoxHook([](const char*, const char*, uint32_t) {
            ++boxes;
            return 1;
        });
        boxes = 0;
    }
    // The temporary folder disappears with the fixture, so the program folder must not go on
    // naming it.
    void TearDown() override {
        platform::SetMessageBoxHook(nullptr);
        g_app.programFolder.Assign("");
        for (int n = 0; n < SaveSlots::kSlotCount; ++n) g_saveSlots.ClearSlot(n);
        g_saveSlots.ResetState();
    }
    std::string Path() const { return folder.File("velmo_save.sav"); }
    // The slots of the file on disk, unwrapped.
    std::vector<unsigned char> Unwrapped() const {
        // Two stages: the raw file is read into one memory file, then its frame is removed into a
        // second. A failure in either gives an empty vector. The bytes are copied out because both
        // memory files end with this function.
        MemoryFile framed;
        if (framed.LoadFile(Path().c_str(), 0) != kStatusOk) return {};
        MemoryFile plain;
        StreamScrambler scrambler;
        if (scrambler.UnscrambleStream(&framed, &plain) != kStatusOk || plain.GetData() == nullptr) return {};
        return std::vector<unsigned char>(plain.GetData(), plain.GetData() + plain.GetLength());
    }

    TempFolder folder;
    static int boxes;
};
int SaveFile::boxes = 0;

}  // namespace

TEST_F(SaveFile, ASaveWritesTheWholeFileAndReadsBackByteForByte) {
    g_scenarioState.localFlags[7] = 1234;
    std::strcpy(g_scenarioState.saveComment, "ミナ「おはよう。」");
    g_scenarioState.resumePos = 40;
    // Taken before the save, so that the date stored in the slot can be compared with it.
    const std::time_t before = std::time(nullptr);
    ASSERT_EQ(g_saveSlots.SaveToSlot(5), 1);
    // 100 slots of 31360 bytes make 3136000, and the frame adds 20. The size is the same however
    // many slots are in use.
    EXPECT_EQ(ReadWholeFile(Path()).size(), 3136020u);

    const std::vector<unsigned char> slots = Unwrapped();
    ASSERT_EQ(slots.size(), 3136000u);
    // Slots lie one after another without gaps, so slot 5 begins at 5 * 31360 = 156800. Its byte
    // 0x1F is 1 after the save while the same byte of slot 4 stays 0.
    const unsigned char* slot5 = slots.data() + 5 * 31360;
    EXPECT_EQ(slot5[0x1F], 1);
    EXPECT_EQ(slots[4 * 31360 + 0x1F], 0);
    std::tm local{};
    localtime_r(&before, &local);
    // The year takes two bytes, low byte first: 2024 would be E8 07. The month is stored from 1,
    // whereas tm_mon counts from 0.
    EXPECT_EQ(slot5[0x22] | slot5[0x23] << 8, local.tm_year + 1900);
    EXPECT_EQ(slot5[0x24], local.tm_mon + 1);
    EXPECT_EQ(slot5[0x25], local.tm_mday);
    EXPECT_STREQ(reinterpret_cast<const char*>(slot5 + 0x11A), "ミナ「おはよう。」");

    // Read into emptied slots: slot 5 comes back whole, its neighbours stay empty.
    ScenarioState saved = g_saveSlots.slots[5];
    for (int n = 0; n < SaveSlots::kSlotCount; ++n) g_saveSlots.ClearSlot(n);
    ASSERT_EQ(g_saveSlots.ReadFile(), 1);
    EXPECT_EQ(std::memcmp(&g_saveSlots.slots[5], &saved, sizeof saved), 0);
    EXPECT_EQ(g_saveSlots.slots[5].localFlags[7], 1234);
    EXPECT_EQ(g_saveSlots.slots[6].used, 0);

    // Clearing a slot leaves the file as it is until the next write.
    const auto file = ReadWholeFile(Path());
    g_saveSlots.ClearSlot(5);
    EXPECT_EQ(Unwrapped()[5 * 31360 + 0x1F], 1);
    ASSERT_EQ(g_saveSlots.WriteFile(), kStatusOk);
    EXPECT_EQ(Unwrapped()[5 * 31360 + 0x1F], 0);
    EXPECT_EQ(ReadWholeFile(Path()).size(), file.size());
}

TEST_F(SaveFile, AnythingButAWholeSaveFileLeavesEverySlotAsItWas) {
    g_scenarioState.localFlags[0] = 99;
    ASSERT_EQ(g_saveSlots.SaveToSlot(0), 1);
    const std::vector<unsigned char> good = ReadWholeFile(Path());
    struct Case {
        const char* what;
        std::vector<unsigned char> bytes;
    };
    // One changed byte in the frame is enough for a refusal, even though the size is still right.
    std::vector<unsigned char> wrongTag = good;
    wrongTag[0] ^= 0x5A;
    std::vector<unsigned char> longer = good;
    longer.push_back(0);
    const Case cases[] = {
        {"empty", {}},
        {"header only", std::vector<unsigned char>(good.begin(), good.begin() + 20)},
        {"one byte short", std::vector<unsigned char>(good.begin(), good.end() - 1)},
        {"one byte long", longer},
        {"wrong frame", wrongTag},
        {"plain slots", std::vector<unsigned char>(3136020, 0x41)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteWholeFile(Path(), c.bytes);
        // Both marks differ from what the good file holds (99 in slot 0, slot 1 unused), so even a
        // partly copied file would show. They are set again for each row.
        g_saveSlots.slots[0].localFlags[0] = 7;
        g_saveSlots.slots[1].used = 1;
        EXPECT_EQ(g_saveSlots.ReadFile(), 0);
        EXPECT_EQ(g_saveSlots.slots[0].localFlags[0], 7);
        EXPECT_EQ(g_saveSlots.slots[1].used, 1);
    }
    // A missing file is answered like a damaged one: 0, with the slots left alone.
    std::remove(Path().c_str());
    EXPECT_EQ(g_saveSlots.ReadFile(), 0);
    EXPECT_EQ(g_saveSlots.slots[0].localFlags[0], 7);
}

TEST_F(SaveFile, AFailedWriteTellsThePlayerAndKeepsTheOldFileAndTheOldSlot) {
    g_scenarioState.localFlags[1] = 1;
    ASSERT_EQ(g_saveSlots.SaveToSlot(3), 1);
    const std::vector<unsigned char> old = ReadWholeFile(Path());
    // The temporary file of the replacing write cannot be made where a folder stands.
    ASSERT_EQ(mkdir((Path() + ".tmp").c_str(), 0755), 0);
    // A value other than the saved 1, so that the slot shows whether the failed save was taken
    // back.
    g_scenarioState.localFlags[1] = 2;
    EXPECT_EQ(g_saveSlots.SaveToSlot(3), 0);
    EXPECT_EQ(boxes, 1);
    // The slot in memory returns to its earlier content when the write fails, so memory and file
    // keep agreeing. Slot 4, which was empty before its failed save, is empty again in the same
    // way.
    EXPECT_EQ(g_saveSlots.slots[3].localFlags[1], 1);
    EXPECT_EQ(g_saveSlots.SaveToSlot(4), 0);
    EXPECT_EQ(g_saveSlots.slots[4].used, 0);
    EXPECT_EQ(ReadWholeFile(Path()), old);
}

TEST_F(SaveFile, AKillAtAnyMomentOfASaveLeavesTheOldFileOrTheNewOneWhole) {
    ASSERT_EQ(g_saveSlots.SaveToSlot(0), 1);
    for (int round = 0; round < 8; ++round) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The child saves without end and never returns into the test framework. SIGKILL
            // cannot be caught, so no cleanup of its own runs when it stops.
            for (int32_t n = 0;; ++n) {
                g_scenarioState.localFlags[0] = n;
                g_saveSlots.SaveToSlot(n % SaveSlots::kSlotCount);
            }
        }
        // The delays run from 3 to 38 milliseconds in steps of 5, so the kill falls at different
        // points of a save.
        usleep(static_cast<useconds_t>(3000 + 5000 * round));
        kill(child, SIGKILL);
        // Waits until the child is really gone; before that the file could still change under the
        // checks.
        waitpid(child, nullptr, 0);
        SCOPED_TRACE(round);
        EXPECT_EQ(ReadWholeFile(Path()).size(), 3136020u);
        // A separate object, so that the slots come from the file and not from this process's
        // memory. It is made on the heap because 100 slots take over three megabytes. Slot 0 was
        // saved before the first fork, so it is in use in the old file and in the new one.
        auto reader = std::make_unique<SaveSlots>();
        EXPECT_EQ(reader->ReadFile(), 1);
        EXPECT_EQ(reader->slots[0].used, 1);
    }
}

TEST(SaveSlotChecks, PositionsAndTheGosubStackMustLieInTheCode) {
    // Being a compile-time constant, it can be used in the lambdas below without a capture, and
    // only lambdas without captures convert to the plain function pointer in Case.
    constexpr int32_t kEnd = 200;
    struct Case {
        const char* what;
        void (*damage)(ScenarioState&);
        int usable;
    };
    // Position 0 is accepted as the start of a fresh game. Otherwise a position must lie past the
    // header and before the end: with an end of 200, 12 and 199 pass while 4, 200 and -20 do not.
    const Case cases[] = {
        {"fresh game, resume 0", [](ScenarioState&) {}, 1},
        {"resume at the first command", [](ScenarioState& s) { s.resumePos = s.commandPos = 12; }, 1},
        {"resume at the last byte", [](ScenarioState& s) { s.resumePos = kEnd - 1; }, 1},
        {"resume in the header", [](ScenarioState& s) { s.resumePos = 4; }, 0},
        {"resume at the end", [](ScenarioState& s) { s.resumePos = kEnd; }, 0},
        {"resume negative", [](ScenarioState& s) { s.resumePos = -20; }, 0},
        {"command outside", [](ScenarioState& s) { s.commandPos = 100000; }, 0},
        {"depth 10, all inside",
         [](ScenarioState& s) {
             // Ten return positions are the most a slot may hold; depth 11 is refused.
             s.gosubDepth = 10;
             for (int32_t& at : s.gosubStack) at = 50;
         },
         1},
        {"depth 11", [](ScenarioState& s) { s.gosubDepth = 11; }, 0},
        {"return outside",
         [](ScenarioState& s) {
             s.gosubDepth = 2;
             s.gosubStack[0] = 50;
             s.gosubStack[1] = kEnd + 8;
         },
         0},
        {"garbage above the depth",
         [](ScenarioState& s) {
             // Only the entries below the depth are checked. With depth 1 that is entry 0, so the
             // -1 in entry 1 does no harm.
             s.gosubDepth = 1;
             s.gosubStack[0] = 50;
             s.gosubStack[1] = -1;
         },
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto record = std::make_unique<ScenarioState>();
        // From all zeros every row would be usable, so the damage alone decides the result.
        std::memset(record.get(), 0, sizeof *record);
        c.damage(*record);
        EXPECT_EQ(SaveSlots::MakeUsable(record.get(), kEnd), c.usable);
    }
}

TEST(SaveSlotChecks, TextFieldsEndInsideThemselvesAndCountsAreBounded) {
    auto record = std::make_unique<ScenarioState>();
    // Leaves no text field with a terminator and puts large nonsense into every number. The
    // positions and the depth are then set to 0, since with the nonsense the record would be
    // refused before the texts and counts could be looked at.
    std::memset(record.get(), 'A', sizeof *record);
    record->resumePos = record->commandPos = 0;
    record->gosubDepth = 0;
    record->bgmTrack = 200;
    ASSERT_EQ(SaveSlots::MakeUsable(record.get(), 100), 1);
    // Only the last byte of each text becomes the terminator; the characters before it are kept.
    EXPECT_EQ(std::strlen(record->saveTitle), sizeof record->saveTitle - 1);
    EXPECT_EQ(std::strlen(record->saveComment), sizeof record->saveComment - 1);
    EXPECT_EQ(std::strlen(record->bgName), sizeof record->bgName - 1);
    EXPECT_EQ(std::strlen(record->cutMovieName), sizeof record->cutMovieName - 1);
    EXPECT_EQ(std::strlen(record->loopSounds[20]), sizeof record->loopSounds[20] - 1);
    EXPECT_EQ(std::strlen(record->cgLoadNames[19]), sizeof record->cgLoadNames[19] - 1);
    EXPECT_EQ(std::strlen(record->stringFlags[120]), sizeof record->stringFlags[120] - 1);
    EXPECT_EQ(std::strlen(record->layerName[19]), sizeof record->layerName[19] - 1);
    // Numbers out of range go back to 0 and do not make the slot unusable, unlike a bad position.
    EXPECT_EQ(record->trainerPoint, 0);
    EXPECT_EQ(record->bgmTrack, 0);
    EXPECT_EQ(record->flagSetLogCount, 0);
}

namespace {

// Two lines with a flag set between them, then a choice with two answers, then a closing line.
// This gives one place to save at a message and one at a Select.
const char kTwoStops[] =
    "$ start\r\n"
    "\"一行目。\"\r\n"
    "FlagSet f5 77\r\n"
    "\"二行目。\"\r\n"
    "Select\r\n"
    "case \"はい\"\r\n  \"はいの行。\"\r\n  break\r\n"
    "case \"いいえ\"\r\n  \"いいえの行。\"\r\n  break\r\n"
    "endselect\r\n"
    "\"最後の行。\"\r\n";

// Entry 0 of the log is the latest line and is null while nothing has been shown, so null is
// turned into an empty text before comparing.
std::string Newest() { return g_messageWindow.logText[0] != nullptr ? g_messageWindow.logText[0] : ""; }

int BoxCount = 0;

}  // namespace

TEST(SaveLoad, ALoadRunsOnFromTheSavedLineOrTheSavedChoice) {
    ScenarioRunner runner{std::string(kTwoStops)};
    ASSERT_TRUE(runner.Loaded());
    runner.Start();
    runner.Click();
    ASSERT_EQ(Newest(), "二行目。");
    ASSERT_EQ(g_saveSlots.SaveToSlot(10), 1);
    // This click leads from the second line to the Select, where the command position is 0. Slot
    // 11 therefore holds the choice and slot 10 the message.
    runner.Click();
    ASSERT_EQ(g_scenarioState.commandPos, 0);
    ASSERT_EQ(g_saveSlots.SaveToSlot(11), 1);
    runner.Choose(2);
    ASSERT_EQ(Newest(), "いいえの行。");

    // At the message line: the line again, flags back.
    g_scenarioState.localFlags[5] = 0;
    // The result tells where the game goes on: 2 at a message line, 1 at a choice, -1 when nothing
    // was loaded.
    EXPECT_EQ(g_saveSlots.RestoreGame(10), 2);
    EXPECT_EQ(Newest(), "二行目。");
    EXPECT_EQ(g_messageWindow.logText[1], nullptr);  // the log starts over
    EXPECT_EQ(g_scenarioState.localFlags[5], 77);
    // At the choice: the Select runs again.
    EXPECT_EQ(g_saveSlots.RestoreGame(11), 1);
    EXPECT_EQ(g_scenarioState.commandPos, 0);
    EXPECT_EQ(g_script.lastOpcode, kOpSelect);
    // An empty slot and a number outside the slots change nothing.
    const int32_t resume = g_scenarioState.resumePos;
    EXPECT_EQ(g_saveSlots.RestoreGame(12), -1);
    EXPECT_EQ(g_saveSlots.RestoreGame(100), -1);
    EXPECT_EQ(g_saveSlots.RestoreGame(-1), -1);
    EXPECT_EQ(g_scenarioState.resumePos, resume);
    for (int n = 0; n < SaveSlots::kSlotCount; ++n) g_saveSlots.ClearSlot(n);
}

TEST(SaveLoad, TheSlotInMemoryServesWhenTheFileIsGoneButNotWhenTheFileEmptiedIt) {
    ScenarioRunner runner{std::string(kTwoStops)};
    ASSERT_TRUE(runner.Loaded());
    platform::SetMessageBoxHook([](const char*, const char*, uint32_t) {
        ++BoxCount;
        return 1;
    });
    runner.Start();
    ASSERT_EQ(g_saveSlots.SaveToSlot(0), 1);
    ASSERT_EQ(g_saveSlots.SaveToSlot(1), 1);
    runner.Click();
    ASSERT_EQ(Newest(), "二行目。");

    // Another copy of the game emptied slot 1 on disk: that load is refused.
    auto other = std::make_unique<SaveSlots>();
    other->ReadFile();
    other->ClearSlot(1);
    ASSERT_EQ(other->WriteFile(), kStatusOk);
    // The load reads the file again before it looks at the slot, so the emptied slot 1 replaces
    // the one in memory and the running game is left as it was.
    EXPECT_EQ(g_saveSlots.RestoreGame(1), -1);
    EXPECT_EQ(Newest(), "二行目。");
    EXPECT_EQ(g_saveSlots.slots[1].used, 0);

    // No file at all: slot 0 as it is in memory.
    std::remove(runner.Folder().File("velmo_save.sav").c_str());
    EXPECT_EQ(g_saveSlots.RestoreGame(0), 2);
    EXPECT_EQ(Newest(), "一行目。");

    // A slot whose resume position lies outside this scenario's code is refused whole.
    g_saveSlots.slots[0].resumePos = g_script.CodeEnd() + 4;
    g_scenarioState.localFlags[5] = 3;
    EXPECT_EQ(g_saveSlots.RestoreGame(0), -1);
    // The check comes before anything is copied into the running game, so the flag keeps its 3.
    EXPECT_EQ(g_scenarioState.localFlags[5], 3);
    platform::SetMessageBoxHook(nullptr);
    // Neither the missing file nor the refused slots put up a message box.
    EXPECT_EQ(BoxCount, 0);
    for (int n = 0; n < SaveSlots::kSlotCount; ++n) g_saveSlots.ClearSlot(n);
}
