/*
 * Builds the table of screens and runs whichever one is current, while owning the resources they
 * share. Init derives the program folder and pack names, creates and resets the screens, and then
 * locates the graphics pack, which needs those names. SetScreen only changes an index; RunPass
 * notices the change on its next step and carries on with the new screen. Release tears everything
 * down in dependency order and also serves as the destructor's work.
 */
#include "app/Application.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "platform/Files.h"
#include "platform/MessageBox.h"
#include "screens/CgScreen.h"
#include "screens/ConfigScreen.h"
#include "screens/EndingScreen.h"
#include "screens/GameScreen.h"
#include "screens/LogoScreen.h"
#include "screens/MemoryScreen.h"
#include "screens/MusicRoomScreen.h"
#include "screens/SaveLoadScreen.h"
#include "screens/SeriesScreen.h"
#include "screens/TitleScreen.h"
#include "screens/TrialMenuScreen.h"

namespace {

// A failed allocation and an index without a case both give nullptr. Init stores that in the table
// as it is, so users of the table must expect empty entries.
Screen* CreateScreen(int32_t index) {
    switch (index) {
        case kScreenLogo: return new (std::nothrow) LogoScreen;
        case kScreenTitle: return new (std::nothrow) TitleScreen;
        case kScreenTrialMenu: return new (std::nothrow) TrialMenuScreen;
        case kScreenGame: return new (std::nothrow) GameScreen;
        case kScreenCgGallery: return new (std::nothrow) CgScreen;
        case kScreenMemory: return new (std::nothrow) MemoryScreen;
        case kScreenMusicRoom: return new (std::nothrow) MusicRoomScreen;
        case kScreenConfig: return new (std::nothrow) ConfigScreen;
        case kScreenSaveLoad: return new (std::nothrow) SaveLoadScreen;
        case kScreenSeries: return new (std::nothrow) SeriesScreen;
        case kScreenEnding: return new (std::nothrow) EndingScreen;
        default: return nullptr;
    }
}

// strncpy writes no terminator when the name fills the space it is given, so the last byte is set
// by hand. A 16-byte target therefore keeps at most 15 characters.
void CopyName(char* target, size_t size, const char* name) {
    std::strncpy(target, name, size - 1);
    target[size - 1] = 0;
}

}  // namespace

Application::Application() = default;

Application::~Application() { Release(); }

int Application::Init(void* instanceHandle, void* previous, const char* command, int show) {
    instance = instanceHandle;
    previousInstance = previous;
    showCommand = show;
    identity.Assign(kIdentity);

    const char* text = command != nullptr ? command : "";
    size_t length = std::strlen(text);
    // Freeing the previous copy first lets Init run again on the same object; the screens below
    // are replaced in the same way.
    delete[] commandLine;
    commandLine = new (std::nothrow) char[length + 1];
    if (commandLine == nullptr) {
        platform::MessageBox(nullptr, "メモリ確保に失敗しました", identity.CStr(), platform::MB_ICONEXCLAMATION);
        std::exit(0);
    }
    std::memcpy(commandLine, text, length + 1);

    std::string modulePath = platform::GetModuleFileName();
    if (!modulePath.empty()) {
        // The folder is everything up to the last separator, so a folder whose name contains
        // the file name cannot cut it short.
        size_t slash = modulePath.rfind('\\');
        // The separator stays with the folder, because other code appends names straight to it:
        // "C:\game\a.exe" splits into "C:\game\" and "a.exe". Without a separator the folder is
        // empty and the whole path is the file name.
        std::string folder = slash == std::string::npos ? std::string() : modulePath.substr(0, slash + 1);
        std::string file = slash == std::string::npos ? modulePath : modulePath.substr(slash + 1);
        programFolder.Assign(folder.c_str());
        programFileName.Assign(file.c_str());
        discLabel.Assign(kDiscLabel);
        CopyName(soundPackName, sizeof soundPackName, "velmo_wave.pck");
        CopyName(graphicsPackName, sizeof graphicsPackName, "velmo_gra.pck");
        CopyName(saveFileName, sizeof saveFileName, "velmo_save.sav");
    }

    for (int32_t index = 0; index < kScreenTableSize; ++index) {
        delete screens[index];
        screens[index] = CreateScreen(index);
        if (screens[index] != nullptr) screens[index]->Reset();
    }
    currentScreen = kScreenLogo;
    // A new run starts with screen switches allowed again (a test process runs many).
    quitRequested_ = false;
    // Must follow the name set-up above, as the search joins programFolder and graphicsPackName.
    LocateGraphicsPack();
    return 1;
}

void Application::Release() {
    // Movies show over the main window; they go before it does.
    ShutdownMovies();
    delete[] commandLine;
    commandLine = nullptr;
    // Work surfaces are destroyed through the display, so this has to happen before the display
    // itself is deleted. Clearing each pointer makes a second Release harmless.
    if (display != nullptr) {
        for (PixelSurface*& surface : workSurfaces) {
            if (surface != nullptr) display->DestroySurface(surface);
            surface = nullptr;
        }
    }
    for (Screen*& screen : screens) {
        delete screen;
        screen = nullptr;
    }
    delete display;
    display = nullptr;
    // The back surface is only forgotten here, not destroyed separately.
    backSurface = nullptr;
    // Every channel stops and goes before the device, while the window its music ticks are
    // posted to still exists.
    soundManager.Shutdown();
    musicHandle = 0;
    silentTrackHandle = 0;
    queuedTrack = -1;
}

int Application::SetScreen(int32_t index) {
    // The quit index is accepted although no screen is created for it; the empty lookup that
    // follows is what ends RunPass.
    if (index < 0 || index > kScreenQuit) return 0;
    if (quitRequested_ && index != kScreenQuit) return 0;
    if (index == kScreenQuit) quitRequested_ = true;
    currentScreen = index;
    return 1;
}

Screen* Application::GetScreen(int32_t index) const {
    if (index < 0 || index >= kScreenTableSize) return nullptr;
    return screens[index];
}

// The inner loop looks up the current screen again before every step, so a switch made inside Run
// takes effect at once, and it ends when a step returns 0. If the screen then differs from the
// remembered one, another round starts: going from logo to title runs the title before returning
// 1. After a switch to quit the lookup finds no screen and the result is 0.
int Application::RunPass() {
    for (;;) {
        int32_t remembered = currentScreen;
        if (GetScreen(remembered) == nullptr) return 0;
        for (;;) {
            Screen* screen = GetScreen(currentScreen);
            if (screen == nullptr || screen->Run() == 0) break;
        }
        ServiceMusic();
        if (currentScreen == remembered) return 1;
    }
}

void Application::ResetCurrentScreen() {
    if (Screen* screen = GetScreen(currentScreen)) screen->Reset();
}

void Application::ResetCurrentScreenHover() {
    if (Screen* screen = GetScreen(currentScreen)) screen->ResetHover();
}

// A result of 0 can also mean that there is no current screen.
int Application::GetCurrentScreenState() const {
    Screen* screen = GetScreen(currentScreen);
    return screen != nullptr ? screen->GetState() : 0;
}
