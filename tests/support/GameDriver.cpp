#include "support/GameDriver.h"

#include <gtest/gtest.h>
#include <png.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "app/Application.h"
#include "app/Globals.h"
#include "app/InputManager.h"
#include "app/PassScheduler.h"
#include "app/ProgramEntry.h"
#include "app/SaveSlots.h"
#include "app/SystemSettings.h"
#include "debug/FlagWindow.h"
#include "effects/EnvironmentEffect.h"
#include "effects/ScreenOverlay.h"
#include "message/MessageWindow.h"
#include "engine/BinaryBuffer.h"
#include "engine/StreamScrambler.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/Font.h"
#include "platform/Keys.h"
#include "platform/TestInput.h"
#include "script/Script.h"
#include "script/SelectWindow.h"

namespace {
std::string MakeTempFolder() {
    char pattern[] = "/tmp/velmo-e2e-XXXXXX";
    const char* made = mkdtemp(pattern);
    return made != nullptr ? std::string(made) : std::string("/tmp");
}

// The program ends at start-up without a compiled scenario, so a folder without one gets the
// smallest valid image: a lone end-of-code command and two empty tables.
void PlaceEmptyScenario(const std::string& folder) {
    std::string path = folder + "/velmo_sce.dat";
    if (access(path.c_str(), F_OK) == 0) return;
    const uint8_t image[15] = {13, 0, 0, 0, 14, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0};
    BinaryBuffer plain, framed;
    plain.Allocate(sizeof(image));
    std::memcpy(plain.GetData(), image, sizeof(image));
    StreamScrambler scrambler;
    if (scrambler.ScrambleStream(&plain, &framed) != kStatusOk) return;
    framed.SaveFile(path.c_str(), 0);
}

// SDL keycodes (SDLK_… numbers) the driver presses for the game's virtual keys: a list of its
// own, so that a key the window layer maps wrongly reaches the game wrongly and shows.
int32_t SdlKeyFor(uint32_t vk) {
    if (vk >= 'A' && vk <= 'Z') return static_cast<int32_t>(0x61 + (vk - 'A'));  // a…z
    if (vk >= '0' && vk <= '9') return static_cast<int32_t>(0x30 + (vk - '0'));
    if (vk >= 0x70 && vk <= 0x7B) return static_cast<int32_t>(0x4000003A + (vk - 0x70));  // F1…F12
    if (vk == 0x60) return 0x40000062;                                                    // keypad 0
    if (vk >= 0x61 && vk <= 0x69) return static_cast<int32_t>(0x40000059 + (vk - 0x61));  // keypad 1…9
    static const struct {
        uint32_t vk;
        int32_t sdl;
    } kKeys[] = {
        {0x08, 0x08},        // Backspace
        {0x09, 0x09},        // Tab
        {0x0D, 0x0D},        // Return
        {0x10, 0x400000E1},  // left Shift
        {0x11, 0x400000E0},  // left Ctrl
        {0x12, 0x400000E2},  // left Alt
        {0x13, 0x40000048},  // Pause
        {0x1B, 0x1B},        // Escape
        {0x20, 0x20},        // Space
        {0x21, 0x4000004B},  // Page Up
        {0x22, 0x4000004E},  // Page Down
        {0x23, 0x4000004D},  // End
        {0x24, 0x4000004A},  // Home
        {0x25, 0x40000050},  // Left
        {0x26, 0x40000052},  // Up
        {0x27, 0x4000004F},  // Right
        {0x28, 0x40000051},  // Down
        {0x2D, 0x40000049},  // Insert
        {0x2E, 0x7F},        // Delete
    };
    for (const auto& key : kKeys) {
        if (key.vk == vk) return key.sdl;
    }
    ADD_FAILURE() << "the driver has no key for virtual key " << vk;
    return 0;
}

// What start-up reads or sets, back as a fresh process has it, so that a run does not inherit
// an earlier one's settings record (a missing settings file keeps the record in memory), save
// slots, pending input or display mode.
void ResetProgramState() {
    static const SystemSettings fresh;
    g_systemSettings.data = fresh.data;
    for (int32_t slot = 0; slot < SaveSlots::kSlotCount; ++slot) g_saveSlots.ClearSlot(slot);
    g_saveSlots.ResetState();
    g_input.Consume();
    g_input.repeat = KeyRepeat();
    g_input.DisableAllZones();
    g_fullScreenActive = 0;
    g_app.sleepUntil = 0;
    g_app.sleepActive = 0;
    // A compile ends in the keyword set it switched to; a fresh process starts in the main one.
    g_script.headerMode = 0;
    g_messageWindow.ClearLog();
    g_messageWindow.ResetTextRect();  // a run that ended on the log page left the page's rows
}
}  // namespace

GameDriver::GameDriver(std::string gameFolder) : folder_(std::move(gameFolder)) {
    ResetProgramState();
    if (folder_.empty()) folder_ = MakeTempFolder();
    mkdir(folder_.c_str(), 0755);
    PlaceEmptyScenario(folder_);
    // A lock folder of its own, so that tests running side by side are not second instances.
    std::string runtime = folder_ + "/.runtime";
    mkdir(runtime.c_str(), 0700);
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    platform::SetModuleFileNameForTests(folder_ + "/velmo");
    platform::UseManualClock(1000);
    // An installed program finds its font aliases beside itself; here they come from the tree.
    static const bool fontAliases = platform::LoadFontAliasFile(VELMO_SOURCE_DIR "/data/fonts/velmo-fonts.conf");
    (void)fontAliases;
}

GameDriver::~GameDriver() {
    ReportUnrunSteps();
    if (started_ && !shutDown_) Shutdown();
    // A start that ended early skips the shut-down steps, as the process end frees everything;
    // here the next run must not find this run's stage, surfaces, display device or window.
    g_screenOverlay.Release();
    g_environmentEffect.Release();
    g_selectWindow.Close();
    g_messageWindow.Release();
    g_script.FreeAll();
    g_app.Release();
    g_flagWindow.Release();
    platform::ShutdownVideo();
    // The window died with the video; later runs in this process must not see its handle.
    g_app.mainWindow = nullptr;
    platform::SetModuleFileNameForTests(std::string());
    platform::UseRealClock();
}

uint32_t GameDriver::Now() { return platform::GetTime(); }

platform::WindowHandle GameDriver::Window() { return g_app.mainWindow; }

void GameDriver::Add(uint32_t at, std::function<void()> action, bool followUp) {
    steps_.push_back({at, nextOrder_++, std::move(action), followUp});
    std::stable_sort(steps_.begin(), steps_.end(), [](const Step& a, const Step& b) {
        return a.time != b.time ? static_cast<int32_t>(a.time - b.time) < 0 : a.order < b.order;
    });
}

void GameDriver::DropStepsFrom(uint32_t time) {
    steps_.erase(std::remove_if(steps_.begin(), steps_.end(),
                                [time](const Step& step) { return platform::TimeReached(step.time, time); }),
                 steps_.end());
}

// A release left over after its press ran belongs to an input the program ended on (a click
// on a quit button); a step whose own start never came is a check or an input that was lost.
void GameDriver::ReportUnrunSteps() {
    std::string times;
    int count = 0;
    for (const Step& step : steps_) {
        if (step.followUp) continue;
        if (count < 12) times += (count > 0 ? ", " : "") + std::to_string(step.time);
        ++count;
    }
    steps_.clear();
    if (count == 0) return;
    if (count > 12) times += ", ...";
    std::string why = ended_ ? "the program ended at " + std::to_string(endedAt_) + " ms"
                             : "the driver stopped at " + std::to_string(Now()) + " ms";
    ADD_FAILURE() << count << " scheduled step(s) never ran, at " << times << " ms (" << why
                  << "); a test that means to schedule past the end says so with DropStepsFrom";
}

void GameDriver::At(uint32_t at, std::function<void()> action) {
    // An action changes the game behind the loop's back: the loop must not sleep through it.
    Add(at, [action = std::move(action)] {
        action();
        g_passScheduler.Wake();
        platform::ReleaseTimer(Window(), 0);
    });
}

void GameDriver::Click(uint32_t at, int x, int y) {
    Add(at, [x, y] {
        platform::InjectMouseMove(Window(), x, y, false);
        platform::InjectMouseButton(Window(), x, y, platform::MOUSE_LEFT, true);
    });
    Add(at + 50, [x, y] { platform::InjectMouseButton(Window(), x, y, platform::MOUSE_LEFT, false); }, true);
}

void GameDriver::MoveThenClick(uint32_t at, int x, int y) {
    At(at - 40, [x, y] { platform::InjectMouseMove(Window(), x, y, false); });
    Click(at, x, y);
}

void GameDriver::RightClick(uint32_t at, int x, int y) {
    Add(at, [x, y] {
        platform::InjectMouseMove(Window(), x, y, false);
        platform::InjectMouseButton(Window(), x, y, platform::MOUSE_RIGHT, true);
    });
    Add(at + 50, [x, y] { platform::InjectMouseButton(Window(), x, y, platform::MOUSE_RIGHT, false); }, true);
}

void GameDriver::Key(uint32_t at, uint32_t vk) {
    int32_t key = SdlKeyFor(vk);
    Add(at, [key] { platform::InjectSdlKey(Window(), key, true); });
    Add(at + 50, [key] { platform::InjectSdlKey(Window(), key, false); }, true);
}

void GameDriver::PressKey(uint32_t vk, bool pressed) { platform::InjectSdlKey(Window(), SdlKeyFor(vk), pressed); }

void GameDriver::AltKey(uint32_t at, uint32_t vk) {
    int32_t key = SdlKeyFor(vk);
    Add(at, [key] { platform::InjectSdlKey(Window(), key, true, true); });
    Add(at + 50, [key] { platform::InjectSdlKey(Window(), key, false, true); }, true);
}

void GameDriver::Wheel(uint32_t at, int notches) {
    Add(at, [notches] { platform::InjectWheel(Window(), notches); });
}

void GameDriver::Drag(uint32_t at, int x0, int y0, int x1, int y1) {
    Add(at, [x0, y0] {
        platform::InjectMouseMove(Window(), x0, y0, false);
        platform::InjectMouseButton(Window(), x0, y0, platform::MOUSE_LEFT, true);
    });
    for (int i = 1; i <= 4; ++i) {
        int x = x0 + (x1 - x0) * i / 4;
        int y = y0 + (y1 - y0) * i / 4;
        Add(at + 25 * static_cast<uint32_t>(i), [x, y] { platform::InjectMouseMove(Window(), x, y, true); }, true);
    }
    Add(at + 125, [x1, y1] { platform::InjectMouseButton(Window(), x1, y1, platform::MOUSE_LEFT, false); }, true);
}

void GameDriver::Close(uint32_t at) {
    Add(at, [] { platform::InjectClose(Window()); });
}

void GameDriver::Snapshot(uint32_t at, const std::string& path) {
    Add(at, [path] {
        PixelSurface* back = g_app.backSurface;
        if (back == nullptr) return;
        auto* pixels = static_cast<const uint32_t*>(back->Lock());
        if (pixels != nullptr) WritePixelsPng(path, pixels, back->Width(), back->Height(), back->Pitch());
        back->Unlock();
    });
}

int GameDriver::Start(const char* commandLine) {
    started_ = true;
    int result = ProgramStart(commandLine);
    if (result != 1) {
        ended_ = true;
        endedAt_ = Now();
    }
    return result;
}

void GameDriver::FireDue() {
    uint32_t now = Now();
    while (!steps_.empty() && platform::TimeReached(now, steps_.front().time)) {
        Step step = std::move(steps_.front());
        steps_.erase(steps_.begin());
        step.action();
    }
}

void GameDriver::RunUntil(uint32_t time) {
    while (!ended_) {
        FireDue();
        if (platform::TimeReached(Now(), time)) break;
        if (!ProgramLoopOnce()) {
            ended_ = true;
            endedAt_ = Now();
        }
    }
    FireDue();
}

void GameDriver::Run(uint32_t extra) {
    uint32_t last = steps_.empty() ? Now() : steps_.back().time;
    RunUntil(last + extra);
}

void GameDriver::Shutdown() {
    if (shutDown_) return;
    shutDown_ = true;
    ProgramShutdown();
}

bool WritePixelsPng(const std::string& path, const uint32_t* pixels, int width, int height, int pitch) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    if (png == nullptr || info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<png_byte> row(static_cast<size_t>(width) * 3);
    for (int y = 0; y < height; ++y) {
        const uint32_t* source = pixels + static_cast<size_t>(y) * pitch;
        for (int x = 0; x < width; ++x) {
            row[x * 3 + 0] = static_cast<png_byte>(source[x] >> 16);
            row[x * 3 + 1] = static_cast<png_byte>(source[x] >> 8);
            row[x * 3 + 2] = static_cast<png_byte>(source[x]);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    return true;
}
