#include "app/ProgramEntry.h"

#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "app/Application.h"
#include "app/Globals.h"
#include "app/InputManager.h"
#include "app/PassScheduler.h"
#include "app/SaveSlots.h"
#include "app/SystemSettings.h"
#include "debug/FlagWindow.h"
#include "engine/Display16.h"
#include "effects/EffectPlayer.h"
#include "effects/EnvironmentEffect.h"
#include "effects/ScreenOverlay.h"
#include "message/MessageWindow.h"
#include "platform/Clock.h"
#include "platform/Dialog.h"
#include "platform/Files.h"
#include "platform/Instance.h"
#include "platform/Keys.h"
#include "platform/MessageBox.h"
#include "platform/Random.h"
#include "script/DefineFile.h"
#include "script/Script.h"
#include "script/SelectWindow.h"

DisplayModeRecord g_desktopMode = {};
int g_exitStatus = 0;
// 1 only after the platform accepted full screen, so a refused switch can be tried again.
int32_t g_fullScreenActive = 0;
std::vector<std::string>* g_entryTrace = nullptr;

namespace {

// MainWindowProc ignores timer messages; the loop recognises its own tick by comparing wparam with
// this id.
constexpr uintptr_t kLoopTimer = 0;
constexpr uint32_t kLoopTimerInterval = 2;
constexpr uint32_t kMusicTickMessage = platform::WM_APP + 1;
// A sound handle carries its channel number in the upper 16 bits: channel 3 is 3 << 16, or
// 0x30000. The ambient sounds restored with a saved game start at channel 5, so these values must
// stay below 0x50000.
constexpr int32_t kVoiceHandle = 0x10000;
constexpr int32_t kEffectHandle = 0x30000;
constexpr int32_t kLoopEffectHandle = 0x40000;

// The bits have the values of the Win32 DEVMODE field flags and tell which members of
// DisplayModeRecord were filled in.
enum DisplayModeFields : uint32_t {
    kFieldBitsPerPel = 0x40000,
    kFieldPelsWidth = 0x80000,
    kFieldPelsHeight = 0x100000,
    kFieldFrequency = 0x400000,
};

void Trace(const char* step) {
    if (g_entryTrace != nullptr) g_entryTrace->emplace_back(step);
}

// Attenuation in hundredths of a decibel for a level of 0..100.
int32_t LevelToAttenuation(int level) {
    // Each level step is worth 50: level 100 gives 0, level 50 gives -2500 and level 1 gives
    // -4950. Level 0 would give -5000, little quieter than level 1, so it drops to -9999 instead.
    int32_t value = (level - 100) * 50;
    return value <= -5000 ? -9999 : value;
}

// Handles F1 to F4: F1 and F2 lower and raise the music, F3 and F4 the voices. The new level goes
// into the settings, so ProgramShutdown saves it, and to the channels at once, so it is heard
// without a restart.
void ChangeVolumeLevel(uint32_t key) {
    VolumeSettings& v = g_systemSettings.data.volumes;
    bool music = key == platform::VK_F1 || key == platform::VK_F2;
    uint8_t& level = music ? v.musicLevel : v.voiceLevel;
    int step = (key == platform::VK_F1 || key == platform::VK_F3) ? -1 : 1;
    // The sum is made in int because the level is an unsigned byte: stepping down from 0 gives -1,
    // which the range test refuses, where a byte would wrap to 255.
    int changed = level + step;
    if (changed >= 0 && changed <= 100) {
        level = static_cast<uint8_t>(changed);
        if (music) {
            g_app.SetChannelVolume(g_app.musicHandle, v.musicLevel);
            g_app.moviePlayer.SetVolume(LevelToAttenuation(v.musicLevel), -1);
        } else {
            g_app.SetChannelVolume(kVoiceHandle, v.voiceLevel);
            g_app.SetChannelVolume(kEffectHandle, v.effectLevel);
            g_app.SetChannelVolume(kLoopEffectHandle, v.effectLevel);
        }
    }
    // Shown also when the level was already at its limit, so the key press still gets an answer.
    g_screenOverlay.ShowVolume();
}

// Names the messages after which ProgramLoopOnce runs an extra pass. A new kind of press that sets
// pending input belongs here too, or its release could clear it before a screen sees it.
bool IsPressMessage(uint32_t message) {
    switch (message) {
        case platform::WM_KEYDOWN:
        case platform::WM_LBUTTONDOWN:
        case platform::WM_RBUTTONDOWN:
        case platform::WM_MBUTTONDOWN:
        case platform::WM_MOUSEWHEEL:
            return true;
        default:
            return false;
    }
}

// Set when the start-up reached the loop, so that shut-down runs only after a real start.
bool g_started = false;

// Tells where compile.log is when the compile wrote lines into it.
void ReportCompileLog() {
    if (!g_script.logOpened) return;
    char folder[4096];
    const char* here = getcwd(folder, sizeof(folder));
    std::fprintf(stderr, "velmo: the compiler wrote messages to %s/compile.log\n", here ? here : ".");
}

// Launch modes 2 and 4: the compilers alone. 0 when every compile that ran succeeded.
int CompileOnly(int mode) {
    Trace("DefineFile::Load");
    g_defineFile.Load("velmo_define", mode);
    // For the definitions only 0 counts as a failure; -1, a source that could not be read, does
    // not. The scenario below is stricter and must give exactly 1.
    int failed = g_defineFile.compileResult == 0;
    if (mode == 2) {
        Trace("Script::Load");
        g_script.Load("velmo_sce", mode);
        if (g_script.compileResult == -1) {
            std::fprintf(stderr, "velmo: %svelmo_sce.txt cannot be read; nothing was compiled\n",
                         platform::NativePath(g_app.programFolder.CStr()).c_str());
        }
        failed |= g_script.compileResult != 1;
    }
    ReportCompileLog();
    return failed ? 1 : 0;
}

// Tests presence alone. A damaged file passes here and is reported later, when Script::Load does
// not return 1.
bool CompiledScenarioExists() {
    String path(g_app.programFolder.CStr());
    path.Append("velmo_sce.dat");
    return access(platform::NativePath(path.CStr()).c_str(), F_OK) == 0;
}

// Launch mode 3 plays the compiled file when a source that is there could not be read: say
// so, or an author plays an old game without knowing it.
void WarnUnreadableSource(const char* source, int compileResult) {
    if (compileResult != -1) return;
    String path(g_app.programFolder.CStr());
    path.Append(source);
    const std::string native = platform::NativePath(path.CStr());
    if (access(native.c_str(), F_OK) != 0) return;  // no source at all: the compiled file is the game
    std::fprintf(stderr, "velmo: %s cannot be read or is empty; playing the compiled file that is there\n",
                 native.c_str());
}

// A play start that cannot go on: which file is the matter and how to make it.
void ReportUnplayable(const char* file, bool compileFailed) {
    if (compileFailed) {
        ReportCompileLog();
    } else {
        std::fprintf(stderr,
                     "velmo: %s%s is missing or damaged; launch mode 3 (velmo 3) compiles the sources and plays\n",
                     platform::NativePath(g_app.programFolder.CStr()).c_str(), file);
    }
    g_exitStatus = 1;
}

}  // namespace

// Reading stops at the first character that is not a digit: " -3x" gives -3 and "x3" gives 0. A
// null pointer also gives 0, the plain play mode.
int ParseLaunchMode(const char* text) {
    if (text == nullptr) return 0;
    while (*text == ' ' || *text == '\t') ++text;
    bool negative = false;
    if (*text == '+' || *text == '-') negative = *text++ == '-';
    long value = 0;
    while (std::isdigit(static_cast<unsigned char>(*text))) {
        value = value * 10 + (*text++ - '0');
        // The value is at most 1000000 before another digit is added, so it never exceeds 10000009
        // and the cast to int is exact.
        if (value > 1000000) break;  // no mode is that large; keep the number bounded
    }
    return static_cast<int>(negative ? -value : value);
}

// Must run before the first EnterFullScreen: it clears g_fullScreenActive, and a later call would
// make the program forget that the window fills the screen.
void SaveDesktopMode() {
    g_desktopMode = {};
    g_desktopMode.width = platform::GetSystemMetrics(platform::SM_CXSCREEN);
    g_desktopMode.height = platform::GetSystemMetrics(platform::SM_CYSCREEN);
    g_desktopMode.bitsPerPel = platform::GetDesktopBitsPerPixel();
    g_desktopMode.frequency = 60;
    g_desktopMode.fields = kFieldBitsPerPel | kFieldPelsWidth | kFieldPelsHeight | kFieldFrequency;
    g_fullScreenActive = 0;
}

// Returns 1 only when this call made the switch; 0 means that full screen was already on or that
// the platform refused. The size arguments are not used.
int EnterFullScreen(int32_t, int32_t) {
    if (g_fullScreenActive == 1) return 0;
    // The desktop keeps its own mode; the 800×600 picture is scaled into it.
    if (!platform::SetFullScreen(g_app.mainWindow, true)) return 0;
    g_fullScreenActive = 1;
    return 1;
}

void RestoreDisplayMode() {
    platform::SetFullScreen(g_app.mainWindow, false);
    g_fullScreenActive = 0;
}

// The choice is stored before the switch is tried and kept even if the platform refuses it, so the
// next start tries full screen again. The window is placed anew after either switch.
int HandleDisplayKey(int32_t code) {
    if (code == 'F') {
        g_systemSettings.data.fullScreen = 1;
        EnterFullScreen(800, 600);
        g_app.CentreWindow();
        return 1;
    }
    if (code == 'W') {
        g_systemSettings.data.fullScreen = 0;
        RestoreDisplayMode();
        g_app.CentreWindow();
        return 1;
    }
    return 0;
}

// Returns 1 once the back surface and the three work surfaces exist. A display that already has a
// primary surface and work surfaces that are already there are kept, so a repeated call creates
// only what is absent. On a desktop of 16 bits or fewer the player is told and the process ends
// here, without a return to ProgramStart.
int Application::SetupDisplay(platform::WindowHandle window, int32_t width, int32_t height) {
    if (window == nullptr || width < 1 || height < 1) return 0;
    mainWindow = window;
    int desktopBits = platform::GetDesktopBitsPerPixel();
    if (desktopBits <= 16) {
        bitsPerPixel = 16;
        if (display == nullptr) display = new (std::nothrow) Display16;
        if (display != nullptr) {
            DisplayDesc desc = {kDisplayDescSize, 0, 0, static_cast<uint32_t>(width), static_cast<uint32_t>(height), 16, window};
            display->Init(&desc);
        }
        g_antiAlias = 0;
        platform::MessageBox(window,
                             "このゲームは、フルカラーでプレイすることを前提としているため、現在の設定では、正しくプレイできません。"
                             "\r\n設定をフルカラーに変更して、お楽しみ下さい。",
                             identity.CStr(), platform::MB_ICONEXCLAMATION);
        std::exit(0);
    }
    bitsPerPixel = 24;
    if (display == nullptr) display = new (std::nothrow) Display32;
    if (display != nullptr && display->GetPrimary() == nullptr) {
        DisplayDesc desc = {kDisplayDescSize, 0, 0, static_cast<uint32_t>(width), static_cast<uint32_t>(height), 24, window};
        display->Init(&desc);
    }
    g_antiAlias = 1;
    backSurface = display != nullptr ? display->GetPrimary() : nullptr;
    screenRect = {0, 0, width, height};
    // A back surface that cannot be locked is as useless as none, so both make the set-up fail and
    // ProgramStart show its message.
    if (backSurface == nullptr || backSurface->Lock() == nullptr) return 0;
    for (int i = 0; i < 3; ++i) {
        if (workSurfaces[i] != nullptr) continue;
        workSurfaces[i] = display->CreateDrawingSurface(0);
        // A new surface is black already; filling it would only make its pages resident.
        if (workSurfaces[i] == nullptr || workSurfaces[i]->Create(800, 600) != kStatusOk) return 0;
    }
    return 1;
}

void Application::CentreWindow() {
    // An author's debug windows go beside the game, which then stands at the top left.
    if (g_script.debugMode != 0) {
        ArrangeDebugWindows(g_flagWindow.dialog, g_script.scenarioWindow);
        return;
    }
    int w = 800 + 2 * platform::GetSystemMetrics(platform::SM_CXDLGFRAME);
    int h = 600 + 2 * platform::GetSystemMetrics(platform::SM_CYDLGFRAME);
    int c = platform::GetSystemMetrics(platform::SM_CYCAPTION);
    platform::SetWindowPos(mainWindow, (platform::GetSystemMetrics(platform::SM_CXSCREEN) - w) / 2,
                           (platform::GetSystemMetrics(platform::SM_CYSCREEN) - h) / 2 - c, w, h + c);
}

intptr_t MainWindowProc(platform::WindowHandle window, uint32_t message, uintptr_t wparam, intptr_t lparam) {
    using namespace platform;
    switch (message) {
        case WM_DESTROY:
            // Setting the quit screen is what ends the loop: ProgramLoopOnce sees it at the end of
            // its turn and returns false.
            g_app.SetScreen(kScreenQuit);
            g_app.StopMusic();
            RestoreDisplayMode();
            return 0;
        case WM_PAINT: {
            PaintRect area;
            BeginPaint(window, &area);
            if (g_app.display != nullptr) {
                Rect r{area.left, area.top, area.right, area.bottom};
                g_app.display->Present(&r);
            }
            EndPaint(window);
            return 0;
        }
        case WM_KEYDOWN:
            // The volume keys are used up here and never become pending input, so no screen can
            // react to them.
            if (wparam >= VK_F1 && wparam <= VK_F4) {
                ChangeVolumeLevel(static_cast<uint32_t>(wparam));
            } else {
                g_input.SetPending(static_cast<int32_t>(wparam));
            }
            return 0;
        case WM_KEYUP:
            g_input.Release(static_cast<int32_t>(wparam));
            return 0;
        case WM_SYSKEYDOWN:
            return DefWindowProc(window, message, wparam, lparam);
        case WM_TIMER:
            // The tick has no work of its own. Its arrival ends the wait in GetMessage, and
            // ProgramLoopOnce then runs a pass.
            return 0;
        case WM_MOUSEMOVE:
            if (wparam & MK_LBUTTON) {
                g_input.SetPending(kInputDrag);
            } else {
                g_input.Consume();
            }
            return 0;
        case WM_LBUTTONDOWN: g_input.SetPending(kInputLeftButton); return 0;
        case WM_RBUTTONDOWN: g_input.SetPending(kInputRightButton); return 0;
        case WM_MBUTTONDOWN: g_input.SetPending(kInputMiddleButton); return 0;
        case WM_LBUTTONUP: g_input.Release(kInputLeftButton); return 0;
        case WM_RBUTTONUP: g_input.Release(kInputRightButton); return 0;
        case WM_MBUTTONUP: g_input.Release(kInputMiddleButton); return 0;
        case WM_MOUSEWHEEL:
            g_input.SetPending(WheelDelta(wparam) > 0 ? kInputWheelForward : kInputWheelBack);
            return 0;
        case MM_MCINOTIFY:
            return 0;
        case kMusicTickMessage:
            // The stream is fed from the message itself, so music continues while the scheduler
            // sleeps and no pass runs.
            g_app.PumpMusic();
            return 0;
        default:
            return DefWindowProc(window, message, wparam, lparam);
    }
}

// Modes 2 and 4 only compile, and 3 compiles and then plays. Modes 1 and 6 add the flag window, 5
// and 6 the scenario window. Returning 0 does not mean failure by itself: g_exitStatus tells a
// failed compile or an unplayable game from a finished compile or a second instance.
int ProgramStart(const char* commandLine) {
    g_started = false;
    g_exitStatus = 0;
    Trace("SeedRandom");
    platform::SeedRandom(platform::GetTime());
    Trace("Application::Init");
    if (g_app.Init(nullptr, nullptr, commandLine, 1) == 0) return 0;
    // Compiling needs no window and no lock: an author compiles from any shell, also while a
    // copy of the game plays.
    const int launchMode = ParseLaunchMode(g_app.commandLine);
    if (launchMode == 2 || launchMode == 4) {
        g_exitStatus = CompileOnly(launchMode);
        return 0;
    }
    // Without a compiled scenario nothing can play: say so before asking for a window, so the
    // word reaches a shell without a display too (launch mode 3 makes the file first).
    if (launchMode != 3 && !CompiledScenarioExists()) {
        ReportUnplayable("velmo_sce.dat", false);
        return 0;
    }
    Trace("SingleInstance");
    if (!platform::AcquireSingleInstance(g_app.identity.CStr())) return 0;
    Trace("SaveDesktopMode");
    if (!platform::InitVideo()) {
        g_exitStatus = 1;
        return 0;
    }
    SaveDesktopMode();
    Trace("CreateWindow");
    platform::WindowHandle window = platform::CreateMainWindow(g_app.identity.CStr(), 800, 600, MainWindowProc);
    if (window == nullptr) return 0;
    g_app.mainWindow = window;
    platform::ShowWindow(window);
    Trace("Application::SetupDisplay");
    if (g_app.SetupDisplay(window, 800, 600) == 0) {
        // Without a back surface nothing could be drawn; say so rather than fail later.
        platform::MessageBox(window, "画面の作成に失敗しました", g_app.identity.CStr(), platform::MB_ICONEXCLAMATION);
        return 0;
    }
    Trace("Application::LocateVoicePack");
    g_app.LocateVoicePack();
    Trace("SaveSlots::ReadFile");
    // The result is not needed: without a readable save file the slots stay empty and the game
    // starts all the same.
    g_saveSlots.ReadFile();
    Trace("SystemSettings::Load");
    g_systemSettings.Load();
    if (g_systemSettings.data.fullScreen == 1) {
        Trace("EnterFullScreen");
        EnterFullScreen(800, 600);
    }
    Trace("Application::CentreWindow");
    g_app.CentreWindow();
    int mode = launchMode;
    Trace("DefineFile::Load");
    if (g_defineFile.Load("velmo_define", mode) != 1) {
        // A compileResult of 0 means that a compile ran and failed, so the user is pointed to the
        // log; otherwise the compiled file itself is named as missing or damaged.
        ReportUnplayable("velmo_define.dat", g_defineFile.compileResult == 0);
        return 0;
    }
    if (mode == 3) WarnUnreadableSource("velmo_define.txt", g_defineFile.compileResult);
    Trace("Script::Load");
    if (g_script.Load("velmo_sce", mode) != 1) {
        ReportUnplayable("velmo_sce.dat", g_script.compileResult == 0);
        return 0;
    }
    if (mode == 3) WarnUnreadableSource("velmo_sce.txt", g_script.compileResult);
    Trace("ScreenOverlay::Init");
    g_screenOverlay.Init();
    Trace("EnvironmentEffect::Init");
    g_environmentEffect.Init();
    Trace("MessageWindow::Init");
    g_messageWindow.Init();
    Trace("EffectPlayer::Init");
    g_effectPlayer.Init();
    // A stored style outside 0 to 4 is passed over, and the window keeps the style it has after
    // Init.
    if (g_systemSettings.data.windowStyle >= 0 && g_systemSettings.data.windowStyle <= 4) {
        g_messageWindow.SetStyle(g_systemSettings.data.windowStyle);
    }
    g_messageWindow.SetBaseFace(g_systemSettings.data.fontFace);
    if (mode == 1 || mode == 6) {
        Trace("FlagWindow::Init");
        g_flagWindow.Init(platform::CreateDialog(&FlagWindowTemplate(), window, FlagWindowProc));
        g_flagWindow.RefreshAll();
    }
    if (mode == 5 || mode == 6) {
        Trace("ScenarioWindow");
        g_script.scenarioWindow = platform::CreateDialog(&ScenarioWindowTemplate(), window, ScenarioWindowProc);
    }
    Trace("Application::CentreWindow");
    g_app.CentreWindow();
    Trace("SetTimer");
    platform::SetTimer(window, kLoopTimer, kLoopTimerInterval);
    // Counts and sleep state from an earlier run in the same process must not carry over, as the
    // timer has just been started afresh.
    g_passScheduler.Reset();
    g_started = true;
    return 1;
}

// One turn handles the waited message, runs a pass, then drains the queue. A message other than a
// loop or music tick marks the turn as handled, which makes EndPass wake a sleeping loop.
bool ProgramLoopOnce() {
    if (g_app.currentScreen == kScreenQuit) return false;
    platform::Message message;
    int got = platform::GetMessage(&message);
    // A tick slept through (manual clock): no pass.
    if (got < 0 && g_passScheduler.Sleeping()) return true;
    // The loop tick and the music tick wake the loop without waking the screens: music that
    // plays on keeps an idle screen asleep.
    auto isLoopTick = [](const platform::Message& m) {
        return (m.message == platform::WM_TIMER && m.wparam == kLoopTimer) || m.message == kMusicTickMessage;
    };
    // While the loop sleeps, a music tick refills the stream without a pass: only the music
    // stopping (the next track is due, the screens may show it) needs one.
    bool dispatched = false;
    if (got >= 0 && message.message == kMusicTickMessage && g_passScheduler.Sleeping()) {
        int wasPlaying = g_app.soundManager.IsPlaying(g_app.musicHandle);
        platform::DispatchMessage(message);
        if (g_app.soundManager.IsPlaying(g_app.musicHandle) == wasPlaying) {
            g_passScheduler.SkipPass();
            return true;
        }
        // The message has been dispatched already; without this mark the code below would send it
        // a second time and pump the music twice.
        dispatched = true;
    }
    // The snapshot comes before the dispatch, so a repaint or a change of screen caused by the
    // message also counts as activity in EndPass.
    g_passScheduler.BeginPass(g_app.mainWindow, g_app.currentScreen);
    bool handled = false;
    // A quit message does not end the loop; only screen index 12 does.
    if (got >= 0 && message.message != platform::WM_QUIT && !dispatched) {
        platform::DispatchMessage(message);
        handled = !isLoopTick(message);
    }
    g_app.RunPass();
    while (platform::PeekMessage(&message)) {
        if (message.message != platform::WM_QUIT) platform::DispatchMessage(message);
        handled = handled || !isLoopTick(message);
        // A press queued together with its release (a tap, a fast click) must reach a screen
        // before the release clears it: give it a pass of its own, as a waited message gets.
        if (IsPressMessage(message.message)) g_app.RunPass();
    }
    // The screen is read again here: if it differs from the one given to BeginPass, the new screen
    // gets regular ticks at once.
    g_passScheduler.EndPass(g_app.mainWindow, kLoopTimer, g_app.currentScreen, handled, g_input.AnyPending());
    return g_app.currentScreen != kScreenQuit;
}

// Does nothing unless ProgramStart succeeded, and nothing on a second call. The timer stops first,
// the settings are saved before anything is released, and the effects and windows that draw
// through g_app go before g_app itself.
void ProgramShutdown() {
    if (!g_started) return;
    g_started = false;
    Trace("KillTimer");
    platform::KillTimer(g_app.mainWindow, kLoopTimer);
    Trace("SystemSettings::Save");
    g_systemSettings.Save();
    Trace("ScreenOverlay::Release");
    g_screenOverlay.Release();
    Trace("EnvironmentEffect::Release");
    g_environmentEffect.Release();
    Trace("SelectWindow::Close");
    g_selectWindow.Close();
    Trace("MessageWindow::Release");
    g_messageWindow.Release();
    Trace("Script::FreeAll");
    g_script.FreeAll();
    Trace("Application::Release");
    g_app.Release();
    Trace("FlagWindow::Release");
    g_flagWindow.Release();
    g_script.scenarioWindow = nullptr;  // the dialog dies with the video
    Trace("RestoreDisplayMode");
    RestoreDisplayMode();
}

int WinMain(const char* commandLine) {
    if (ProgramStart(commandLine) == 1) {
        while (ProgramLoopOnce()) {
        }
        ProgramShutdown();
    }
    // Reached on every outcome, including compile-only runs that ended before InitVideo was
    // called.
    platform::ShutdownVideo();
    return g_exitStatus;
}
