/*
 * Checks how Application sets itself up, switches between screens and shuts down. The fixture runs
 * a real Init under a made-up program path; tests that need control over a screen then swap a
 * scripted one into the table. Scripted screens log their names in a shared list, and the tests
 * compare that list with the order RunPass should produce. The list is global, so it is cleared
 * before each test.
 */
#include "app/Application.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Files.h"

namespace {

// Records the order of events across screens and the music service.
std::vector<std::string> g_events;

class ScriptedScreen : public Screen {
public:
    ScriptedScreen(Application* app, std::string name) : app_(app), name_(std::move(name)) {}
    void Reset() override {}
    void ReleaseImages() override {}
    // A pending switch is used up first and decides the result; otherwise `repeats` counts down.
    // With repeats = 2 the results are 1, 1, 0, which makes three runs.
    int Run() override {
        g_events.push_back(name_);
        if (switchTo >= 0) {
            app_->SetScreen(switchTo);
            switchTo = -1;
            return runAgainAfterSwitch;
        }
        return repeats-- > 0 ? 1 : 0;
    }
    int32_t switchTo = -1;
    int runAgainAfterSwitch = 0;
    int repeats = 0;

private:
    Application* app_;
    std::string name_;
};

class ApplicationTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The path has to be in place before Init, which derives the folder and file names from
        // it.
        platform::SetModuleFileNameForTests("/opt/velmo game/velmo/velmo");
        ASSERT_EQ(app.Init(nullptr, nullptr, "3", 1), 1);
        platform::SetModuleFileNameForTests(std::string());
        g_events.clear();
    }
    // The old screen is deleted here, so pointers to it taken earlier become invalid.
    ScriptedScreen* Replace(int index, const char* name) {
        delete app.screens[index];
        auto* screen = new ScriptedScreen(&app, name);
        app.screens[index] = screen;
        return screen;
    }
    Application app;
};

}  // namespace

TEST_F(ApplicationTest, InitFillsNamesAndTheScreenTable) {
    // The folder ends at the last separator even when a folder shares the file's name.
    EXPECT_STREQ(app.programFolder.CStr(), "\\opt\\velmo game\\velmo\\");
    EXPECT_STREQ(app.programFileName.CStr(), "velmo");
    EXPECT_STREQ(app.identity.CStr(), "Velmoria  Ver.1.00");
    EXPECT_STREQ(app.commandLine, "3");
    EXPECT_STREQ(app.soundPackName, "velmo_wave.pck");
    EXPECT_STREQ(app.graphicsPackName, "velmo_gra.pck");
    EXPECT_STREQ(app.saveFileName, "velmo_save.sav");
    EXPECT_EQ(app.discLabel.GetLength(), 8);
    EXPECT_EQ(app.currentScreen, kScreenLogo);
    for (int index = 0; index < kScreenTableSize; ++index) {
        bool empty = index == kScreenNone || index == kScreenQuit || index == 13;
        EXPECT_EQ(app.GetScreen(index) == nullptr, empty) << index;
    }
    // -1 is no table position: GetScreen has to answer null instead of indexing with it.
    for (int index : {10, 12, 13, -1, 14}) EXPECT_EQ(app.GetScreen(index), nullptr) << index;
}

TEST_F(ApplicationTest, SetScreenAcceptsZeroToTwelveOnly) {
    // A refused index must leave the current screen as it was, not just return 0.
    for (int index : {13, 17, -1}) {
        EXPECT_EQ(app.SetScreen(index), 0) << index;
        EXPECT_EQ(app.currentScreen, kScreenLogo);
    }
    EXPECT_EQ(app.SetScreen(kScreenGame), 1);
    EXPECT_EQ(app.currentScreen, kScreenGame);
    EXPECT_EQ(app.SetScreen(kScreenQuit), 1);
    // Quitting sticks.
    EXPECT_EQ(app.SetScreen(kScreenTitle), 0);
    EXPECT_EQ(app.currentScreen, kScreenQuit);
}

TEST_F(ApplicationTest, RunPassRunsANewlyChosenScreenInTheSamePass) {
    ScriptedScreen* logo = Replace(kScreenLogo, "logo");
    Replace(kScreenTitle, "title");
    logo->repeats = 2;  // non-zero results run it again at once
    logo->switchTo = -1;
    EXPECT_EQ(app.RunPass(), 1);
    EXPECT_EQ(g_events, (std::vector<std::string>{"logo", "logo", "logo"}));

    g_events.clear();
    // The logo returns 0 after switching, yet the title still runs before RunPass returns.
    logo->switchTo = kScreenTitle;
    EXPECT_EQ(app.RunPass(), 1);
    EXPECT_EQ(g_events, (std::vector<std::string>{"logo", "title"}));
    EXPECT_EQ(app.currentScreen, kScreenTitle);
}

TEST_F(ApplicationTest, QuitFromAScreenEndsThePass) {
    ScriptedScreen* logo = Replace(kScreenLogo, "logo");
    logo->switchTo = kScreenQuit;
    // The screen asks to run again, but the quit request wins: one event is logged and the pass
    // returns 0.
    logo->runAgainAfterSwitch = 1;
    EXPECT_EQ(app.RunPass(), 0);
    EXPECT_EQ(g_events, (std::vector<std::string>{"logo"}));
    EXPECT_EQ(app.currentScreen, kScreenQuit);
}

TEST_F(ApplicationTest, EmptyEntryAndCurrentScreenHelpers) {
    // This index is accepted although its entry is empty, so each helper has to cope with a null
    // screen.
    app.SetScreen(kScreenNone);
    EXPECT_EQ(app.RunPass(), 0);
    EXPECT_EQ(app.GetCurrentScreenState(), 0);
    app.ResetCurrentScreen();  // nothing to reset, no crash
    app.ResetCurrentScreenHover();
    app.SetScreen(kScreenLogo);
    // Sets a screen that exists (-1 here) apart from an empty entry, which gave 0 above.
    EXPECT_EQ(app.GetCurrentScreenState(), -1);
}

TEST_F(ApplicationTest, ReleaseTwiceIsHarmless) {
    app.Release();
    EXPECT_EQ(app.commandLine, nullptr);
    EXPECT_EQ(app.GetScreen(kScreenLogo), nullptr);
    // The second call meets pointers the first has already cleared and must not free them again.
    app.Release();
    EXPECT_EQ(app.display, nullptr);
}
