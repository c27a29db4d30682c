// The save file and the load of a saved game: the file's size and layout, refusal of anything
// but a whole save file, a failed write that keeps the old file and the old slot, the checks
// every loaded slot passes, and what a load runs on from.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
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

TEST_F(SaveFile, NoFileOrNoFrameLeavesEverySlotAsItWas) {
    g_scenarioState.localFlags[0] = 99;
    ASSERT_EQ(g_saveSlots.SaveToSlot(0), 1);
    const std::vector<unsigned char> good = ReadWholeFile(Path());
    struct Case {
        const char* what;
        std::vector<unsigned char> bytes;
    };
    std::vector<unsigned char> wrongTag = good;
    wrongTag[0] ^= 0x5A;
    const Case cases[] = {
        {"empty", {}},
        {"header only", std::vector<unsigned char>(good.begin(), good.begin() + 20)},
        {"wrong frame", wrongTag},
        {"plain slots", std::vector<unsigned char>(3136020, 0x41)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteWholeFile(Path(), c.bytes);
        g_saveSlots.slots[0].localFlags[0] = 7;
        g_saveSlots.slots[1].used = 1;
        EXPECT_EQ(g_saveSlots.ReadFile(), 0);
        EXPECT_EQ(g_saveSlots.slots[0].localFlags[0], 7);
        EXPECT_EQ(g_saveSlots.slots[1].used, 1);
    }
    std::remove(Path().c_str());
    EXPECT_EQ(g_saveSlots.ReadFile(), 0);
    EXPECT_EQ(g_saveSlots.slots[0].localFlags[0], 7);
}

namespace {

// A save file of games in slots 0, 2, 7 and 99, each with a flag of its own.
const int kGames[] = {0, 2, 7, 99};

void SaveTheGames() {
    for (int n : kGames) {
        g_scenarioState.localFlags[3] = 1000 + n;
        std::strcpy(g_scenarioState.saveTitle, "第一章");
        ASSERT_EQ(g_saveSlots.SaveToSlot(n), 1);
    }
}

// The slots in the scrambling frame, as the game writes them.
std::vector<unsigned char> Framed(const std::vector<unsigned char>& slots) {
    MemoryFile plain;
    plain.Allocate(static_cast<uint32_t>(slots.size()));
    std::memcpy(plain.GetData(), slots.data(), slots.size());
    plain.Seek(static_cast<int32_t>(slots.size()) - 1);
    plain.SeekBy(1);
    MemoryFile framed;
    StreamScrambler scrambler;
    if (scrambler.ScrambleStream(&plain, &framed) != kStatusOk) return {};
    return std::vector<unsigned char>(framed.GetData(), framed.GetData() + framed.GetLength());
}

// The games of the slots in memory: the slot numbers whose used mark is 1.
std::vector<int> UsedSlots() {
    std::vector<int> used;
    for (int n = 0; n < SaveSlots::kSlotCount; ++n) {
        if (g_saveSlots.slots[n].used == 1) used.push_back(n);
    }
    return used;
}

}  // namespace

TEST_F(SaveFile, AFileTheGameCannotUseIsKeptBeforeTheFirstWriteAndItsSoundGamesStay) {
    SaveTheGames();
    const std::vector<unsigned char> good = ReadWholeFile(Path());
    std::vector<unsigned char> slots = Unwrapped();
    auto damaged = [&](int n, auto change) {
        std::vector<unsigned char> copy = slots;
        change(copy.data() + n * 31360);
        return Framed(copy);
    };
    std::vector<unsigned char> wrongTag = good;
    wrongTag[3] ^= 0x01;
    std::vector<unsigned char> wrongKey = good;
    wrongKey[9] ^= 0x40;
    std::vector<unsigned char> longer = good;
    longer.push_back(0);
    struct Case {
        const char* what;
        std::vector<unsigned char> bytes;
        std::vector<int> games;  // listed after the read, and still there after a save
    };
    const std::vector<int> all(std::begin(kGames), std::end(kGames));
    const Case cases[] = {
        {"one byte short", std::vector<unsigned char>(good.begin(), good.end() - 1), {0, 2, 7}},
        {"cut inside slot 7", std::vector<unsigned char>(good.begin(), good.begin() + 20 + 7 * 31360 + 500), {0, 2}},
        {"one byte long", longer, all},
        {"wrong frame tag", wrongTag, {}},
        {"wrong key byte", wrongKey, {}},
        {"empty", {}, {}},
        {"used mark 2", damaged(2, [](unsigned char* s) { s[0x1F] = 2; }), {0, 7, 99}},
        {"month 13", damaged(7, [](unsigned char* s) { s[0x24] = 13; }), {0, 2, 99}},
        {"minute 60", damaged(0, [](unsigned char* s) { s[0x27] = 60; }), {2, 7, 99}},
        {"year 0", damaged(0, [](unsigned char* s) { s[0x22] = s[0x23] = 0; }), {2, 7, 99}},
        {"title without its end", damaged(2, [](unsigned char* s) { std::memset(s + 0x28, 'A', 141); }), {0, 7, 99}},
        {"string flag without its end",
         damaged(99, [](unsigned char* s) { std::memset(s + 0x3E38 + 120 * 101, 'A', 101); }),
         {0, 2, 7}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder run;
        g_app.programFolder.Assign(WindowsFolder(run.Path()).c_str());
        const std::string path = run.File("velmo_save.sav");
        WriteWholeFile(path, c.bytes);
        for (int n = 0; n < SaveSlots::kSlotCount; ++n) g_saveSlots.ClearSlot(n);
        boxes = 0;
        testing::internal::CaptureStderr();
        g_saveSlots.ReadFile();
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(boxes, 1);
        EXPECT_NE(said.find(path), std::string::npos) << said;
        EXPECT_NE(said.find(path + ".damaged-1"), std::string::npos) << said;
        EXPECT_EQ(UsedSlots(), c.games);
        for (int n : c.games) EXPECT_EQ(g_saveSlots.slots[n].localFlags[3], 1000 + n);
        // Read again (a load does): the player is not told twice.
        g_saveSlots.ReadFile();
        EXPECT_EQ(boxes, 1);
        EXPECT_EQ(ReadWholeFile(path), c.bytes);

        // A new game saved into another slot: the damaged file is kept whole under its own
        // name, and the new file holds its sound games beside the new one.
        g_scenarioState.localFlags[3] = 5050;
        ASSERT_EQ(g_saveSlots.SaveToSlot(50), 1);
        EXPECT_EQ(ReadWholeFile(path + ".damaged-1"), c.bytes);
        for (int n = 0; n < SaveSlots::kSlotCount; ++n) g_saveSlots.ClearSlot(n);
        ASSERT_EQ(g_saveSlots.ReadFile(), 1);
        std::vector<int> expected = c.games;
        expected.push_back(50);
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(UsedSlots(), expected);
        EXPECT_EQ(g_saveSlots.slots[50].localFlags[3], 5050);
        // Later saves replace the new file only; the kept one stays as it is.
        ASSERT_EQ(g_saveSlots.SaveToSlot(51), 1);
        EXPECT_EQ(ReadWholeFile(path + ".damaged-1"), c.bytes);
        EXPECT_NE(access((path + ".damaged-2").c_str(), F_OK), 0);
        EXPECT_EQ(boxes, 1);
    }
}

TEST_F(SaveFile, AFileThatCannotBeReadIsKeptAndNeverWrittenOver) {
    SaveTheGames();
    const std::vector<unsigned char> good = ReadWholeFile(Path());
    // A folder stands for a file this run cannot open (mode 000 does not stop root).
    ASSERT_EQ(std::remove(Path().c_str()), 0);
    ASSERT_EQ(mkdir(Path().c_str(), 0755), 0);
    WriteWholeFile(Path() + "/inside", {1, 2, 3});
    // An earlier damaged file keeps its name; this one takes the next.
    WriteWholeFile(Path() + ".damaged-1", {9});
    for (int n = 0; n < SaveSlots::kSlotCount; ++n) g_saveSlots.ClearSlot(n);
    testing::internal::CaptureStderr();
    EXPECT_EQ(g_saveSlots.ReadFile(), 0);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find(Path() + ".damaged-2"), std::string::npos) << said;
    EXPECT_EQ(boxes, 1);
    EXPECT_TRUE(UsedSlots().empty());
    ASSERT_EQ(g_saveSlots.SaveToSlot(4), 1);
    EXPECT_EQ(ReadWholeFile(Path() + ".damaged-2/inside"), (std::vector<unsigned char>{1, 2, 3}));
    EXPECT_EQ(ReadWholeFile(Path() + ".damaged-1"), std::vector<unsigned char>{9});
    EXPECT_EQ(ReadWholeFile(Path()).size(), 3136020u);

    if (geteuid() != 0) {
        WriteWholeFile(Path(), good);
        ASSERT_EQ(chmod(Path().c_str(), 0), 0);
        for (int n = 0; n < SaveSlots::kSlotCount; ++n) g_saveSlots.ClearSlot(n);
        boxes = 0;
        EXPECT_EQ(g_saveSlots.ReadFile(), 0);
        EXPECT_EQ(boxes, 1);
        ASSERT_EQ(g_saveSlots.SaveToSlot(4), 1);
        chmod((Path() + ".damaged-3").c_str(), 0600);
        EXPECT_EQ(ReadWholeFile(Path() + ".damaged-3"), good);
    }

    // With no name left to keep it under, the file is not written over: the save fails with
    // the game's own box and the slot stays as it was.
    const std::vector<unsigned char> cut(good.begin(), good.end() - 1);
    WriteWholeFile(Path(), cut);
    for (int n = 3; n <= 999; ++n) WriteWholeFile(Path() + ".damaged-" + std::to_string(n), {});
    for (int n = 0; n < SaveSlots::kSlotCount; ++n) g_saveSlots.ClearSlot(n);
    boxes = 0;
    testing::internal::CaptureStderr();
    g_saveSlots.ReadFile();
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(boxes, 1);
    EXPECT_EQ(g_saveSlots.SaveToSlot(8), 0);
    EXPECT_EQ(boxes, 2);
    EXPECT_EQ(g_saveSlots.slots[8].used, 0);
    EXPECT_EQ(ReadWholeFile(Path()), cut);
    EXPECT_NE(access((Path() + ".tmp").c_str(), F_OK), 0);
}

// A refused file that the player moves away while the game runs leaves nothing to keep: the
// next save writes as on a first start.
TEST_F(SaveFile, ARefusedFileThatIsGoneBeforeTheSaveLetsTheSaveThrough) {
    SaveTheGames();
    std::vector<unsigned char> cut = ReadWholeFile(Path());
    cut.pop_back();
    WriteWholeFile(Path(), cut);
    testing::internal::CaptureStderr();
    g_saveSlots.ReadFile();
    testing::internal::GetCapturedStderr();
    ASSERT_EQ(std::remove(Path().c_str()), 0);
    EXPECT_EQ(g_saveSlots.SaveToSlot(6), 1);
    EXPECT_EQ(ReadWholeFile(Path()).size(), 3136020u);
    EXPECT_NE(access((Path() + ".damaged-1").c_str(), F_OK), 0);
    EXPECT_EQ(boxes, 1);  // the one at the read, no failed save
}

TEST_F(SaveFile, ASoundFileOrNoneIsNeverKept) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(g_saveSlots.ReadFile(), 0);  // a first start
    ASSERT_EQ(g_saveSlots.SaveToSlot(1), 1);
    EXPECT_EQ(g_saveSlots.ReadFile(), 1);
    ASSERT_EQ(g_saveSlots.SaveToSlot(2), 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(boxes, 0);
    EXPECT_NE(access((Path() + ".damaged-1").c_str(), F_OK), 0);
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
