// The program as a player starts, uses and closes it.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "app/Application.h"
#include "app/Globals.h"
#include "app/InputManager.h"
#include "app/ProgramEntry.h"
#include "app/SaveSlots.h"
#include "app/SystemSettings.h"
#include "effects/ScreenOverlay.h"
#include "platform/Dialog.h"
#include "platform/Instance.h"
#include "platform/Keys.h"
#include "platform/TestInput.h"
#include "platform/Window.h"
#include "support/GameDriver.h"

namespace {

// A screen that records what it reads, put in place of the logo for the test.
class ProbeScreen : public Screen {
public:
    void Reset() override {}
    void ReleaseImages() override {}
    int Run() override {
        // Counted before input is read, so passes with nothing pending still show that the loop
        // reached this screen.
        ++runs;
        // As every screen reads input: poll, read, consume.
        g_input.Poll();
        int32_t code = g_input.Current();
        // Zero stands for no pending input, so idle passes add nothing and `seen` keeps real codes
        // in the order they were read.
        if (code != 0) {
            seen.push_back(code);
            // Without this the same code could be read again on the next pass. The tests that
            // compare `seen` exactly, or expect `pending` to be 0 afterwards, depend on it.
            g_input.Consume();
        }
        return 0;
    }
    int runs = 0;
    std::vector<int32_t> seen;
};

// Call it after a successful `Start`. The returned pointer is for looking at; `g_app` owns the
// probe from here on, so do not use it after `Shutdown`.
ProbeScreen* InstallProbe() {
    auto* probe = new ProbeScreen;
    // Deleted before the slot is overwritten, because the slot's pointer is what the old screen is
    // owned by.
    delete g_app.screens[kScreenLogo];
    g_app.screens[kScreenLogo] = probe;
    return probe;
}

}  // namespace

TEST(ProgramEntry, StartsInOrderAndShutsDownInOrderWhenClosed) {
    std::vector<std::string> trace;
    // Set before `Start`, so the start-up steps are recorded too. The global keeps a plain pointer
    // to this local vector and is therefore put back to null before the test ends.
    g_entryTrace = &trace;
    GameDriver driver;
    ASSERT_EQ(driver.Start(""), 1);
    // Whole lists are compared, so a missing, extra or swapped step fails.
    // `Application::CentreWindow` belongs here twice: once after the settings are loaded and once
    // just before the timer is set.
    const std::vector<std::string> startUp = {
        "SeedRandom", "Application::Init", "SingleInstance", "SaveDesktopMode", "CreateWindow",
        "Application::SetupDisplay", "Application::LocateVoicePack", "SaveSlots::ReadFile", "SystemSettings::Load",
        "Application::CentreWindow", "DefineFile::Load", "Script::Load", "ScreenOverlay::Init",
        "EnvironmentEffect::Init", "MessageWindow::Init", "EffectPlayer::Init", "Application::CentreWindow",
        "SetTimer"};
    EXPECT_EQ(trace, startUp);

    // The window, its back surface and the work surfaces exist; the logo is current.
    ASSERT_NE(g_app.mainWindow, nullptr);
    // An assertion that stops the test, since the next lines dereference the pointer.
    ASSERT_NE(g_app.backSurface, nullptr);
    EXPECT_EQ(g_app.backSurface->Width(), 800);
    EXPECT_EQ(g_app.backSurface->Height(), 600);
    for (PixelSurface* work : g_app.workSurfaces) ASSERT_NE(work, nullptr);
    EXPECT_EQ(g_app.currentScreen, kScreenLogo);
    EXPECT_STREQ(g_app.identity.CStr(), "Velmoria  Ver.1.00");

    // Emptied while the trace stays attached, so the second comparison sees the shut-down steps
    // alone.
    trace.clear();
    driver.Close(1500);
    driver.Run();
    EXPECT_TRUE(driver.Ended());
    // Checked between `Run` and `Shutdown`: the loop has ended by itself, but nothing has been
    // released yet.
    EXPECT_EQ(g_app.currentScreen, kScreenQuit);
    driver.Shutdown();
    // The timer stops first and the settings are saved before the releases begin.
    const std::vector<std::string> shutDown = {
        "KillTimer", "SystemSettings::Save", "ScreenOverlay::Release", "EnvironmentEffect::Release",
        "SelectWindow::Close", "MessageWindow::Release", "Script::FreeAll", "Application::Release",
        "FlagWindow::Release", "RestoreDisplayMode"};
    EXPECT_EQ(trace, shutDown);
    EXPECT_EQ(g_app.display, nullptr);
    g_entryTrace = nullptr;
}

TEST(ProgramEntry, MouseAndKeysBecomePendingInputCodes) {
    GameDriver driver;
    ASSERT_EQ(driver.Start(""), 1);
    ProbeScreen* probe = InstallProbe();

    // `give` queues one action at the given time, `expected` is the code that must turn up, and
    // `what` names the row in a failure message.
    struct Case {
        const char* what;
        std::function<void(GameDriver&, uint32_t)> give;
        int32_t expected;
    };
    // Mouse actions have codes of their own, while a key arrives as its own key value: `VK_RETURN`
    // and 'S' come through unchanged.
    const Case cases[] = {
        {"left click", [](GameDriver& d, uint32_t t) { d.Click(t, 100, 100); }, kInputLeftButton},
        {"right click", [](GameDriver& d, uint32_t t) { d.RightClick(t, 100, 100); }, kInputRightButton},
        {"wheel forward", [](GameDriver& d, uint32_t t) { d.Wheel(t, 1); }, kInputWheelForward},
        {"wheel back", [](GameDriver& d, uint32_t t) { d.Wheel(t, -1); }, kInputWheelBack},
        {"key", [](GameDriver& d, uint32_t t) { d.Key(t, platform::VK_RETURN); }, platform::VK_RETURN},
        {"letter", [](GameDriver& d, uint32_t t) { d.Key(t, 'S'); }, 'S'},
        {"drag", [](GameDriver& d, uint32_t t) { d.Drag(t, 10, 10, 200, 200); }, kInputDrag},
    };
    uint32_t t = GameDriver::Now() + 100;
    for (const Case& c : cases) {
        // Cleared for each row, so a code left from the row before cannot satisfy this one.
        probe->seen.clear();
        c.give(driver, t);
        // Runs 300 past the input, and the next row starts 400 after this one. With the first
        // input at 1000, the loop runs to 1300 and the second input comes at 1400, so rows do not
        // overlap.
        driver.RunUntil(t + 300);
        ASSERT_FALSE(probe->seen.empty()) << c.what;
        // A search instead of an exact comparison, so a row also passes when its action yields
        // further codes beside the expected one.
        EXPECT_NE(std::find(probe->seen.begin(), probe->seen.end(), c.expected), probe->seen.end()) << c.what;
        EXPECT_EQ(g_input.pending, 0) << c.what;
        t += 400;
    }
    EXPECT_GT(probe->runs, 0);
}

TEST(ProgramEntry, APressQueuedWithItsReleaseStillReachesTheScreen) {
    GameDriver driver;
    ASSERT_EQ(driver.Start(""), 1);
    ProbeScreen* probe = InstallProbe();
    uint32_t t = GameDriver::Now() + 50;
    // A tap: move, press and release all queued before the loop looks.
    driver.At(t, [] {
        platform::InjectMouseMove(GameDriver::Window(), 30, 40, false);
        platform::InjectMouseButton(GameDriver::Window(), 30, 40, platform::MOUSE_LEFT, true);
        platform::InjectMouseButton(GameDriver::Window(), 30, 40, platform::MOUSE_LEFT, false);
        GameDriver::PressKey('Z', true);
        GameDriver::PressKey('Z', false);
    });
    driver.RunUntil(t + 100);
    EXPECT_EQ(probe->seen, (std::vector<int32_t>{kInputLeftButton, 'Z'}));
    EXPECT_EQ(g_input.pending, 0);
}

TEST(ProgramEntry, PlainMouseMoveClearsAPendingKey) {
    GameDriver driver;
    ASSERT_EQ(driver.Start(""), 1);
    // The logo screen reads no input yet, so the code stays as the window procedure left it.
    uint32_t t = GameDriver::Now() + 50;
    driver.At(t, [] { GameDriver::PressKey('A', true); });
    driver.RunUntil(t + 30);
    EXPECT_EQ(g_input.pending, 'A');
    driver.At(t + 40, [] { platform::InjectMouseMove(GameDriver::Window(), 5, 5, false); });
    driver.RunUntil(t + 80);
    EXPECT_EQ(g_input.pending, 0);
}

TEST(ProgramEntry, VolumeKeysChangeLevelsWithinBoundsAndNeverReachThePendingCode) {
    GameDriver driver;
    ASSERT_EQ(driver.Start(""), 1);
    InstallProbe();
    VolumeSettings& v = g_systemSettings.data.volumes;
    // Both levels start at a bound, music at the top and voice at the bottom, so a step past
    // either end would show.
    v.musicLevel = 100;
    v.voiceLevel = 0;
    g_screenOverlay.volumeShown = false;

    uint32_t t = GameDriver::Now() + 50;
    driver.Key(t, platform::VK_F2);  // already at 100
    driver.RunUntil(t + 100);
    EXPECT_EQ(v.musicLevel, 100);
    // The volume display appears even though the level had no room to rise.
    EXPECT_TRUE(g_screenOverlay.volumeShown);
    EXPECT_EQ(g_input.pending, 0);

    driver.Key(t + 200, platform::VK_F1);
    driver.Key(t + 400, platform::VK_F3);  // already at 0
    driver.Key(t + 600, platform::VK_F4);
    driver.RunUntil(t + 800);
    EXPECT_EQ(v.musicLevel, 99);
    // F3 at 0 must stay at 0 before F4 adds one. Had F3 gone to -1, F4 would have ended at 0
    // instead of 1.
    EXPECT_EQ(v.voiceLevel, 1);
}

TEST(ProgramEntry, AltF4ClosesAndTheShutDownStillRuns) {
    std::vector<std::string> trace;
    GameDriver driver;
    ASSERT_EQ(driver.Start(""), 1);
    // The same key without Alt raises the voice level; with Alt it has to end the loop, as no
    // `Close` is scheduled here.
    driver.AltKey(GameDriver::Now() + 100, platform::VK_F4);
    driver.Run();
    EXPECT_TRUE(driver.Ended());
    // Attached after the loop has ended, so the trace holds shut-down steps alone. `KillTimer`
    // comes first, which puts saving the settings at index 1.
    g_entryTrace = &trace;
    driver.Shutdown();
    g_entryTrace = nullptr;
    ASSERT_FALSE(trace.empty());
    EXPECT_EQ(trace[1], "SystemSettings::Save");
}

TEST(ProgramEntry, SecondInstanceEndsAtOnceWithoutAWindow) {
    std::vector<std::string> trace;
    g_entryTrace = &trace;
    GameDriver driver;
    // Another copy holds the lock: a process of its own, which waits until told to end.
    int ready[2], done[2];
    // Two pipes keep the processes in step: `ready` brings the child's lock result to the parent,
    // and `done` tells the child that it may end.
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(done), 0);
    // The driver already exists, so the child inherits what its constructor set up in this
    // process. The fork comes before `Start`, so the lock is taken first.
    pid_t other = fork();
    ASSERT_GE(other, 0);
    if (other == 0) {
        // The name must equal the program's identity string, including its two spaces, or the two
        // copies would not compete for one lock.
        char byte = platform::AcquireSingleInstance("Velmoria  Ver.1.00") ? 1 : 0;
        // After reporting, the child blocks in `read`, which keeps its process alive while the
        // parent tries to start. It leaves through `_exit`, so no destructors or test framework
        // code run a second time.
        if (write(ready[1], &byte, 1) != 1 || read(done[0], &byte, 1) != 1) _exit(1);
        _exit(0);
    }
    char locked = 0;
    // Blocks until the child has tried to take the lock, so `Start` cannot get there first.
    ASSERT_EQ(read(ready[0], &locked, 1), 1);
    ASSERT_EQ(locked, 1);
    testing::internal::CaptureStderr();
    EXPECT_EQ(driver.Start(""), 0);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("another copy of the game is running"), std::string::npos);
    // The last step recorded is the instance check, so start-up stopped before `CreateWindow`.
    EXPECT_EQ(trace.back(), "SingleInstance");
    EXPECT_EQ(g_app.mainWindow, nullptr);
    g_entryTrace = nullptr;
    EXPECT_EQ(write(done[1], "x", 1), 1);
    int status = 0;
    // Collects the ended child, so it does not stay behind as a zombie process.
    waitpid(other, &status, 0);
    for (int fd : {ready[0], ready[1], done[0], done[1]}) close(fd);
}

TEST(ProgramEntry, QuitSticksAgainstLaterScreenSwitches) {
    GameDriver driver;
    ASSERT_EQ(driver.Start(""), 1);
    driver.Close(GameDriver::Now() + 50);
    driver.Run();
    ASSERT_EQ(g_app.currentScreen, kScreenQuit);
    // A nested loop that switches screens after the window closed does not revive the game.
    EXPECT_EQ(g_app.SetScreen(kScreenGame), 0);
    EXPECT_EQ(g_app.currentScreen, kScreenQuit);
    // False tells the caller to stop looping, even after the attempt to switch screens.
    EXPECT_FALSE(ProgramLoopOnce());
}

TEST(ProgramEntry, CompileOnlyModesEndAfterTheLoaders) {
    for (const char* mode : {"2", "4"}) {
        std::vector<std::string> trace;
        g_entryTrace = &trace;
        GameDriver driver;
        // Mode 4 compiles the define source and ends; without a source it would play.
        std::FILE* source = std::fopen((driver.Folder() + "/velmo_define.txt").c_str(), "wb");
        ASSERT_NE(source, nullptr);
        std::fputs("FlagCGNameSet ev01\n", source);
        std::fclose(source);
        // Start returns 0 here, as for a second instance: the program ended during start-up and
        // there is nothing to play.
        EXPECT_EQ(driver.Start(mode), 0) << mode;
        EXPECT_TRUE(trace.back() == "Script::Load" || trace.back() == "DefineFile::Load") << mode;
        // Detached before `Shutdown`, because this vector lives for one pass of the loop.
        g_entryTrace = nullptr;
        driver.Shutdown();
        platform::ShutdownVideo();
    }
}

TEST(ProgramEntry, DisplayKeysSwitchFullScreenAndBack) {
    std::vector<std::string> trace;
    g_entryTrace = &trace;
    GameDriver driver;
    g_systemSettings.data.fullScreen = 1;  // as a settings file that asks for full screen
    ASSERT_EQ(driver.Start(""), 1);
    g_entryTrace = nullptr;
    EXPECT_NE(std::find(trace.begin(), trace.end(), "EnterFullScreen"), trace.end());
    EXPECT_EQ(g_fullScreenActive, 1);

    EXPECT_EQ(HandleDisplayKey('W'), 1);
    EXPECT_EQ(g_fullScreenActive, 0);
    EXPECT_EQ(g_systemSettings.data.fullScreen, 0);
    // Back in the window the picture is 1:1 again, also where nothing answered the request.
    platform::ScreenRect window;
    ASSERT_TRUE(platform::GetWindowRect(g_app.mainWindow, &window));
    EXPECT_EQ(window.right - window.left, 800);
    EXPECT_EQ(window.bottom - window.top, 600);
    EXPECT_EQ(HandleDisplayKey('F'), 1);
    EXPECT_EQ(g_fullScreenActive, 1);
    EXPECT_EQ(g_systemSettings.data.fullScreen, 1);
    EXPECT_EQ(EnterFullScreen(800, 600), 0);  // already switched
    EXPECT_EQ(HandleDisplayKey('Q'), 0);
}

TEST(ProgramEntry, EveryRunStartsFromACleanProgramState) {
    // What an earlier run in this process left behind: full screen asked for and switched on,
    // a key pending, a zone registered, a slot used.
    g_systemSettings.data.fullScreen = 1;
    g_systemSettings.data.textSpeed = 1;
    g_fullScreenActive = 1;
    g_input.SetPending('A');
    g_input.SetHotZone(40, 0, 0, 800, 600);
    g_saveSlots.slots[3].used = 1;
    g_saveSlots.current.used = 1;
    // Everything above is set before the driver is constructed, which is what has to clear it. The
    // values differ from the start values, for example text speed 1 against 20, so a skipped reset
    // shows.
    GameDriver driver;
    ASSERT_EQ(driver.Start(""), 1);
    EXPECT_EQ(g_systemSettings.data.fullScreen, 0);
    EXPECT_EQ(g_systemSettings.data.textSpeed, 20);
    EXPECT_EQ(g_fullScreenActive, 0);
    // Asks the window itself, since the flag alone could be reset while the window stayed full
    // screen.
    EXPECT_FALSE(platform::IsFullScreen(g_app.mainWindow));
    EXPECT_EQ(g_input.pending, 0);
    EXPECT_EQ(g_input.zones[40].enabled, 0);
    EXPECT_EQ(g_saveSlots.slots[3].used, 0);
    EXPECT_EQ(g_saveSlots.current.used, 0);
}

TEST(ProgramEntry, PaintPresentsTheBackSurface) {
    GameDriver driver;
    ASSERT_EQ(driver.Start(""), 1);
    ASSERT_NE(g_app.backSurface, nullptr);
    g_app.backSurface->Fill(0x0000FF, nullptr);  // red, as a Windows colour value
    auto* pixels = static_cast<uint32_t*>(g_app.backSurface->Lock());
    ASSERT_NE(pixels, nullptr);
    // A Windows colour value has red in its lowest byte, while the surface keeps red in bits 16 to
    // 23. So 0x0000FF is stored as 0x00FF0000.
    EXPECT_EQ(pixels[0], 0x00FF0000u);
    g_app.backSurface->Unlock();
    // The message goes straight to the window procedure, without the queue. 0 means that it was
    // handled.
    EXPECT_EQ(MainWindowProc(g_app.mainWindow, platform::WM_PAINT, 0, 0), 0);

    // What the player sees, written by the driver at a given time.
    std::string shot = driver.Folder() + "/frame.png";
    uint32_t t = GameDriver::Now() + 30;
    driver.Snapshot(t, shot);
    // Runs past the snapshot's time, so the file has been written before it is opened.
    driver.RunUntil(t + 20);
    FILE* file = std::fopen(shot.c_str(), "rb");
    ASSERT_NE(file, nullptr);
    unsigned char signature[8] = {};
    EXPECT_EQ(std::fread(signature, 1, 8, file), 8u);
    std::fclose(file);
    // A PNG file starts with the byte 0x89 followed by the letters PNG, so 'P' is at index 1.
    EXPECT_EQ(signature[1], 'P');
}
