// The settings file as a player meets it: written at exit, read at the next start.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/Globals.h"
#include "app/SystemSettings.h"
#include "message/MessageWindow.h"
#include "platform/Clock.h"
#include "platform/MessageBox.h"
#include "platform/Random.h"
#include "support/GameDriver.h"
#include "support/SettingsRecord.h"
#include "support/TempFolder.h"

namespace {

// One run of the program from start to close, as a fresh process starts it.
void PlayOnce(GameDriver& driver, uint32_t clockStart = 1000) {
    // The settings are a global shared by the tests in this process, so without this reset values
    // from an earlier run would pass for defaults or for values read from the file.
    g_systemSettings.data = SystemSettings().data;
    // The clock is set before Start so that the whole run counts from clockStart, which is what
    // TwoRunsWriteDifferentKeys varies between its two runs.
    platform::UseManualClock(clockStart);
    // A failing ASSERT returns from this helper only; the calling test still carries on with its
    // own checks.
    ASSERT_EQ(driver.Start(""), 1);
    driver.Close(GameDriver::Now() + 100);
    driver.Run();
    ASSERT_TRUE(driver.Ended());
    driver.Shutdown();
}

// The record inside the file, unwrapped with the developer tool.
void ExpectDefaultRecord(const std::vector<unsigned char>& r) {
    // The size is asserted first because the lines below index the record directly, as far as the
    // font face at 0xE544 (58692).
    ASSERT_EQ(r.size(), 59300u);
    EXPECT_EQ(Int32At(r, 0x8C), 20);  // text speed
    EXPECT_EQ(Int32At(r, 0x90), 50);  // auto speed
    EXPECT_EQ(r[0xA8], 100);          // window opacity
    // Only 21 values are listed; the language fills the other nine with zero, and they are
    // compared too.
    const unsigned char current[30] = {100, 0, 90, 0, 100, 0, 100, 0, 80, 0,
                                       90,  90, 80, 80, 80, 70, 70, 70, 70, 70, 70};
    // Differs from the current set in two places: index 11 is 80 instead of 90, and index 14 is 95
    // instead of 80.
    const unsigned char preset[30] = {100, 0, 90, 0, 100, 0, 100, 0, 80, 0,
                                      90,  80, 80, 80, 95, 70, 70, 70, 70, 70, 70};
    EXPECT_EQ(std::vector<unsigned char>(r.begin() + 0x25, r.begin() + 0x25 + 30),
              std::vector<unsigned char>(current, current + 30));
    EXPECT_EQ(std::vector<unsigned char>(r.begin() + 0x57, r.begin() + 0x57 + 30),
              std::vector<unsigned char>(preset, preset + 30));
    const unsigned char colours[20] = {0xff, 0xff, 0xff, 0xff, 0xff, 0, 0, 0, 0xff, 0xff,
                                       0xff, 0xff, 0xff, 0, 0, 0, 0xff, 0xff, 0xff, 0xff};
    // Twenty bytes from 0x94 end at 0xA7, just before the window opacity at 0xA8.
    EXPECT_EQ(std::memcmp(&r[0x94], colours, 20), 0);
    for (size_t offset : {0xE534u, 0xE538u, 0xE53Cu, 0xE540u}) EXPECT_EQ(Int32At(r, offset), 1) << offset;
    EXPECT_STREQ(reinterpret_cast<const char*>(&r[0xE544]), kDefaultFontFace);
}

}  // namespace

TEST(SettingsFile, FirstRunWritesTheDefaultsAtExit) {
    GameDriver driver;
    std::string path = driver.Folder() + "/velmo_system.dat";
    int settingsBoxes = 0;
    platform::SetMessageBoxHook([&settingsBoxes](const char* text, const char*, uint32_t) {
        if (std::strstr(text, "velmo_system.dat") != nullptr) ++settingsBoxes;
        return 1;
    });
    PlayOnce(driver);
    platform::SetMessageBoxHook(nullptr);
    EXPECT_EQ(settingsBoxes, 0);  // a first start is no failure
    std::vector<unsigned char> file = ReadWholeFile(path);
    ASSERT_EQ(file.size(), 59320u);
    EXPECT_EQ(std::vector<unsigned char>(file.begin(), file.begin() + 4), (std::vector<unsigned char>{0, 0, 0, 1}));
    ExpectDefaultRecord(Unwrap(path));
    EXPECT_FALSE(FileExists(path + ".tmp"));
}

TEST(SettingsFile, TwoRunsWriteDifferentKeys) {
    std::vector<std::vector<unsigned char>> keys;
    std::vector<std::vector<unsigned char>> records;
    // Each start time gets its own driver, and the file is read inside the loop while that driver
    // and its folder path still exist.
    for (uint32_t start : {1000u, 7777u}) {
        GameDriver driver;
        PlayOnce(driver, start);
        std::string path = driver.Folder() + "/velmo_system.dat";
        std::vector<unsigned char> file = ReadWholeFile(path);
        ASSERT_EQ(file.size(), 59320u);
        // Bytes 4 to 19 are the key; the four bytes before it are the same in each file and would
        // prove nothing.
        keys.emplace_back(file.begin() + 4, file.begin() + 20);
        records.push_back(Unwrap(path));
    }
    // The keys must differ while the unwrapped records match, so the key affects how the record is
    // wrapped and not what it says.
    EXPECT_NE(keys[0], keys[1]);
    EXPECT_EQ(records[0], records[1]);
}

TEST(SettingsFile, AGarbageFileIsSurvivedAndReplacedByAValidOne) {
    GameDriver driver;
    std::string path = driver.Folder() + "/velmo_system.dat";
    std::vector<unsigned char> garbage(5000);
    // A fixed seed gives the same garbage in each test run, so a failure can be repeated.
    platform::SeedRandom(3);
    for (unsigned char& b : garbage) b = static_cast<unsigned char>(platform::Random());
    WriteWholeFile(path, garbage);
    PlayOnce(driver);
    std::vector<unsigned char> file = ReadWholeFile(path);
    ASSERT_EQ(file.size(), 59320u);
    // Finding exactly the defaults shows that nothing from the garbage leaked into the settings
    // before they were written back.
    ExpectDefaultRecord(Unwrap(path));
}

TEST(SettingsFile, SavedSettingsApplyAtTheNextStart) {
    GameDriver driver;
    std::string path = driver.Folder() + "/velmo_system.dat";
    {
        // A separate object writes the file, so the global settings never hold these values until
        // Start loads them.
        SystemSettings earlier;
        earlier.data.windowStyle = 3;
        std::strcpy(earlier.data.fontFace, "ＭＳ 明朝");
        earlier.data.globalFlags[10] = 1;
        ASSERT_EQ(earlier.SaveTo(path.c_str()), kStatusOk);
    }
    // PlayOnce is not used here because the loaded values have to be checked, and one changed,
    // between Start and the close.
    g_systemSettings.data = SystemSettings().data;
    ASSERT_EQ(driver.Start(""), 1);
    EXPECT_EQ(g_messageWindow.style, 3);
    EXPECT_STREQ(g_messageWindow.faces[0].CStr(), "ＭＳ 明朝");
    EXPECT_EQ(g_systemSettings.data.globalFlags[10], 1);
    // A change in the run reaches the file at exit.
    g_systemSettings.data.textSpeed = 1;
    driver.Close(GameDriver::Now() + 100);
    driver.Run();
    driver.Shutdown();
    std::vector<unsigned char> record = Unwrap(path);
    ASSERT_EQ(record.size(), 59300u);
    EXPECT_EQ(Int32At(record, 0x8C), 1);
    EXPECT_EQ(Int32At(record, 0xAC), 3);
    // Flags take four bytes each, so globalFlags[10] lies 40 bytes past the start of the flags at
    // 0xA74. Like the window style above, it was loaded and not touched, and must survive the
    // save.
    EXPECT_EQ(Int32At(record, 0xA74 + 40), 1);
}

TEST(SettingsFile, AFileThatCannotBeReadIsLeftAsItIsAndSaid) {
    // A folder in its place reads as no file can; a file without permission does too, unless
    // the tests run with the rights to read anything.
    struct Case {
        const char* name;
        bool folder;
    };
    std::vector<Case> cases = {{"a folder in its place", true}};
    if (geteuid() != 0) cases.push_back({"no permission", false});
    for (const Case& c : cases) {
        GameDriver driver;
        std::string path = driver.Folder() + "/velmo_system.dat";
        SystemSettings earlier;
        earlier.data.textSpeed = 77;
        if (c.folder) {
            ASSERT_EQ(mkdir(path.c_str(), 0755), 0);
        } else {
            ASSERT_EQ(earlier.SaveTo(path.c_str()), kStatusOk);
            ASSERT_EQ(chmod(path.c_str(), 0), 0);
        }
        const std::vector<unsigned char> before = c.folder ? std::vector<unsigned char>() : ReadWholeFile(path);
        std::vector<std::string> boxes;
        // The test folder has no pictures: their boxes are not counted.
        platform::SetMessageBoxHook([&boxes](const char* text, const char*, uint32_t) {
            if (std::strstr(text, "velmo_system.dat") != nullptr) boxes.push_back(text);
            return 1;
        });
        testing::internal::CaptureStderr();
        PlayOnce(driver);
        std::string err = testing::internal::GetCapturedStderr();
        platform::SetMessageBoxHook(nullptr);
        // The player is told in the game's own box too, once.
        EXPECT_EQ(boxes.size(), 1u) << c.name;
        EXPECT_EQ(g_systemSettings.data.textSpeed, 20) << c.name;  // played with the defaults
        size_t said = err.find("velmo_system.dat cannot be read");
        EXPECT_NE(said, std::string::npos) << c.name << ": " << err;
        EXPECT_EQ(err.find("cannot be read", said + 40), std::string::npos) << c.name;  // once
        EXPECT_EQ(err.find("could not be saved"), std::string::npos) << c.name;
        struct stat info;
        ASSERT_EQ(stat(path.c_str(), &info), 0);
        EXPECT_EQ(S_ISDIR(info.st_mode), c.folder) << c.name;
        if (!c.folder) {
            chmod(path.c_str(), 0600);
            EXPECT_EQ(ReadWholeFile(path), before) << c.name;
        }
        EXPECT_FALSE(FileExists(path + ".tmp")) << c.name;
    }
}

TEST(SettingsFile, ASaveThatFailsSaysSo) {
    GameDriver driver;
    std::string path = driver.Folder() + "/velmo_system.dat";
    ASSERT_EQ(mkdir((path + ".tmp").c_str(), 0755), 0);  // the crash-safe write cannot make its file
    testing::internal::CaptureStderr();
    PlayOnce(driver);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("the settings could not be saved to"), std::string::npos) << err;
    // The settings path itself stays empty: when the temporary file cannot be made, nothing is
    // written straight to the final name instead.
    EXPECT_FALSE(FileExists(path));
}
