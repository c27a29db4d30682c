// The game screen's choices: the hover by mouse, the wrapping keyboard cursor, the hand-over of
// the chosen choice to the interpreter; and the calls that leave for the settings and save/load
// screens.
#include "app/Application.h"
#include "app/Globals.h"
#include "app/InputManager.h"
#include "app/ProgramEntry.h"
#include "app/SystemSettings.h"
#include "effects/ScreenOverlay.h"
#include "engine/Surface.h"
#include "message/MessageWindow.h"
#include "platform/Keys.h"
#include "screens/GameScreen.h"
#include "script/Script.h"
#include "script/SelectWindow.h"

namespace {

constexpr const char* kChoiceName = "選択";

constexpr bool kSaveLoadReady = true;

enum ChoiceZone : int32_t {
    kZoneSave = 0,
    kZoneLoad = 1,
    kZoneConfig = 2,
    kZoneSound = 3,
    kZoneTitle = 8,
};

bool WindowShown() { return g_messageWindow.shown != 0; }

bool IsChoiceZone(int32_t id) {
    return id >= SelectWindow::kFirstZone && id < SelectWindow::kFirstZone + SelectWindow::kMaxChoices;
}

// The choice index of a zone, −1 for a zone that is no choice.
int32_t ChoiceOf(int32_t id) { return IsChoiceZone(id) ? id - SelectWindow::kFirstZone : -1; }

}  // namespace

void GameScreen::ChoiceHover() {
    previousHover = hoverId;
    g_input.Poll();
    hoverId = g_input.ZoneAt(g_app.mainWindow);
    keyCursor = hoverId >= SelectWindow::kFirstZone ? hoverId - SelectWindow::kFirstZone : -1;
}

void GameScreen::HandleChoice() {
    g_input.Poll();
    if (g_input.MouseMoved(g_app.mainWindow)) {
        // The click of this step waits for the next one, on the choice now under the mouse.
        ChoiceHover();
        g_screenOverlay.CursorOff();
        return;
    }
    const int32_t n = g_selectWindow.count;
    const int32_t code = g_input.Current();
    switch (code) {
        case kInputLeftButton:
            hoverId = g_input.ZoneAt(g_app.mainWindow);
            // A click beside every choice leaves no cursor behind, so that a later Down starts
            // at the first choice rather than on a bar button.
            keyCursor = ChoiceOf(hoverId);
            if (WindowShown()) ActOnChoiceZone(hoverId != -1 ? hoverId : (keyCursor != -1 ? keyCursor + 12 : -1));
            break;
        case platform::VK_RETURN:
            if (WindowShown()) ActOnChoiceZone(hoverId != -1 ? hoverId : (keyCursor != -1 ? keyCursor + 12 : -1));
            break;
        case 'C':
            if (WindowShown()) {
                gameState = kGameReading;
                OpenConfig();
                g_input.Consume();
            }
            break;
        case 'S':
            if (WindowShown()) {
                g_app.SnapshotScreen();
                OpenSave();
                gameState = kGameReading;
                g_input.Consume();
            }
            break;
        case 'L':
            if (WindowShown()) {
                g_app.SnapshotScreen();
                OpenLoad();
            }
            break;
        case 'F':
        case 'W': HandleDisplayKey(code); break;
        case platform::VK_UP:
            if (n <= 0) break;
            previousHover = keyCursor;
            keyCursor = keyCursor <= 0 || keyCursor >= n ? n - 1 : keyCursor - 1;
            hoverId = keyCursor + SelectWindow::kFirstZone;
            break;
        case platform::VK_DOWN:
            if (n <= 0) break;
            previousHover = keyCursor;
            keyCursor = keyCursor >= n - 1 ? 0 : keyCursor + 1;
            hoverId = keyCursor + SelectWindow::kFirstZone;
            break;
        case platform::VK_ESCAPE:
            ShowQuitDialog();
            g_input.Consume();
            break;
        case 'Q':
            ShowTitleDialog();
            g_input.Consume();
            break;
        case 'R':
            g_messageWindow.ReplayLogVoice(0);
            g_input.Consume();
            break;
        default:
            if (keyCursor == -1) {
                hoverId = g_input.ZoneAt(g_app.mainWindow);
                keyCursor = ChoiceOf(hoverId);
            }
            break;
    }
    g_screenOverlay.CursorOff();
}

void GameScreen::ActOnChoiceZone(int32_t id) {
    switch (id) {
        case kZoneSave:
            g_app.SnapshotScreen();
            OpenSave();
            gameState = kGameReading;
            g_input.Consume();
            break;
        case kZoneLoad: OpenLoad(); break;
        case kZoneConfig:
            gameState = kGameReading;
            OpenConfig();
            g_input.Consume();
            break;
        case kZoneSound:
            gameState = kGameReading;
            OpenConfigSound();
            g_input.Consume();
            break;
        case kZoneTitle: ShowTitleDialog(); break;
        default:
            if (IsChoiceZone(id)) Choose(ChoiceOf(id));
            break;
    }
}

void GameScreen::Choose(int32_t k) {
    if (k < 0 || k >= g_selectWindow.count) return;
    const SystemData& data = g_systemSettings.data;
    if (data.keepSkipAfterChoice == 0 && gameState == kGameSkip) gameState = kGameReading;
    if (data.keepAutoAfterChoice == 0 && gameState == kGameAuto) gameState = kGameReading;
    const char* text = g_selectWindow.choices[k].text;
    // The entry of the choice list becomes the choice that was taken.
    g_messageWindow.SetLatestLog(nullptr, kChoiceName, text != nullptr ? text : "");
    g_script.JumpToCase(k + 1);
    g_selectWindow.Close();
    // The plates go with the window: the stage comes back as shown, and the text box takes it
    // as its background again instead of the picture with the plates and the old box.
    PixelSurface* stage = g_script.ShownPicture();
    if (stage != nullptr && g_app.backSurface != nullptr) {
        g_app.backSurface->Blit(0, 0, stage, nullptr);
        g_script.Refresh(nullptr);
    }
    g_script.RunUntilWait(0);
    hoverId = keyCursor = previousHover = -1;
    g_input.Consume();
}

void GameScreen::OpenSettingsPage(int32_t page) {
    g_app.FinishMovie();
    g_app.SetScreen(kScreenConfig);
    Screen* settings = g_app.GetScreen(kScreenConfig);
    if (settings != nullptr) {
        settings->Notify(kScreenGame);
        settings->SetMode(page);
    }
    mode = kModeZones;
    g_input.Release(page == 0 ? 'c' : 'v');
    g_input.Release(page == 0 ? 'C' : 'V');
}

void GameScreen::OpenConfig() { OpenSettingsPage(0); }

void GameScreen::OpenConfigSound() { OpenSettingsPage(1); }

void GameScreen::OpenSaveLoad(int32_t saveLoadMode, int32_t lowerKey, int32_t upperKey) {
    if (kSaveLoadReady && g_script.replayMode == 0) {
        g_app.FinishMovie();
        g_app.SetScreen(kScreenSaveLoad);
        Screen* saveLoad = g_app.GetScreen(kScreenSaveLoad);
        if (saveLoad != nullptr) {
            saveLoad->SetMode(saveLoadMode);
            saveLoad->Notify(kScreenGame);
        }
        mode = kModeZones;
    }
    g_input.Release(lowerKey);
    g_input.Release(upperKey);
}

void GameScreen::OpenSave() { OpenSaveLoad(0, 's', 'S'); }

void GameScreen::OpenLoad() { OpenSaveLoad(1, 'l', 'L'); }
