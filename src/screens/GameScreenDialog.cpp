// The game screen's yes/no questions (return to the title or the scene memory, quit) and its
// event wait.
#include "app/Application.h"
#include "app/Globals.h"
#include "app/InputManager.h"
#include "app/ProgramEntry.h"
#include "app/SaveSlots.h"
#include "effects/EffectPlayer.h"
#include "effects/EnvironmentEffect.h"
#include "effects/ScreenOverlay.h"
#include "platform/Keys.h"
#include "screens/ConfirmDialog.h"
#include "screens/GameScreen.h"
#include "script/Script.h"
#include "script/SelectWindow.h"

namespace {

constexpr int32_t kCrossFade = 20;

// Shared opening of both questions. The snapshot comes before Compose draws on the back surface,
// so the question is not part of it. With hoverId at -1, a click or Enter matches neither answer
// until one is highlighted.
void OpenDialog(GameScreen& screen, int32_t mode, int32_t strip) {
    g_app.SnapshotScreen();
    g_screenOverlay.CursorOff();
    ConfirmDialog::Compose(g_app.backSurface, screen.dialogPicture, strip);
    screen.hoverId = -1;
    g_input.Consume();
    screen.mode = mode;
    ConfirmDialog::RegisterZones(GameScreen::kYesZone, GameScreen::kNoZone);
    g_input.Consume();
    // Saved after Compose, so these backgrounds contain the question; ReturnFromDialog has to save
    // them again once the game picture is back.
    g_screenOverlay.SaveVolumeBackground(g_app.backSurface);
    g_screenOverlay.SaveNoticeBackground(g_app.backSurface);
}

}  // namespace

void GameScreen::ShowTitleDialog() {
    OpenDialog(*this, kModeTitleDialog, g_script.replayMode != 0 ? ConfirmDialog::kStripMemory : ConfirmDialog::kStripTitle);
}

void GameScreen::ShowQuitDialog() { OpenDialog(*this, kModeQuitDialog, ConfirmDialog::kStripQuit); }

// Any id other than the two answers, such as -1, leaves both buttons plain.
void GameScreen::DrawDialogButtons(PixelSurface* surface, int32_t highlighted) {
    ConfirmDialog::DrawButtons(surface, dialogPicture, highlighted == kYesZone, highlighted == kNoZone);
}

// The way back for No, right click and Escape. It leaves gameState as it was, and the redraw must
// come before the two backgrounds are saved from the back surface.
void GameScreen::ReturnFromDialog() {
    mode = kModeZones;
    g_effectPlayer.Start(g_app.RedrawMessageWindow(), kCrossFade);
    g_input.Consume();
    g_screenOverlay.SaveVolumeBackground(g_app.backSurface);
    g_screenOverlay.SaveNoticeBackground(g_app.backSurface);
}

// Serves both questions: mode tells which one a Yes answers. The buttons are redrawn only when a
// branch reports a changed highlight.
void GameScreen::HandleDialog() {
    g_input.Poll();
    bool changed = false;
    if (g_input.MouseMoved(g_app.mainWindow)) {
        previousHover = hoverId;
        hoverId = g_input.ZoneAt(g_app.mainWindow);
        keyCursor = hoverId;
        changed = hoverId != previousHover;
    } else {
        int32_t code = g_input.Current();
        switch (code) {
            case kInputLeftButton:
            case platform::VK_RETURN:
                // Acts on hoverId for click and Enter alike, which is why the arrow keys below
                // write their cursor into hoverId as well.
                if (hoverId == kYesZone && mode == kModeTitleDialog) {
                    g_app.StopMovies(-1);
                    g_app.ReleaseMovie(-1);
                    g_screenOverlay.StopBlink(-1);
                    g_environmentEffect.Stop();
                    g_selectWindow.Close();
                    // The next Run of this screen starts from the initial mode instead of resuming
                    // the question.
                    mode = kModeInit;
                    // A replay goes back to the scene memory and drops its play state to plain
                    // reading; a normal game goes to the title with gameState untouched.
                    if (g_script.replayMode != 0) {
                        gameState = kGameReading;
                        g_app.SetScreen(kScreenMemory);
                    } else {
                        g_app.SetScreen(kScreenTitle);
                    }
                    shownEntry = 0;
                    g_input.Consume();
                } else if (hoverId == kYesZone) {
                    g_app.SetScreen(kScreenQuit);
                } else if (hoverId == kNoZone) {
                    ReturnFromDialog();
                }
                break;
            case kInputRightButton:
            case platform::VK_ESCAPE: ReturnFromDialog(); break;
            case platform::VK_LEFT:
            case platform::VK_UP:
            case platform::VK_RIGHT:
            case platform::VK_DOWN:
                previousHover = keyCursor;
                // All four arrows do the same toggle, and Yes comes first when nothing is
                // selected: -1 becomes 20, then 21, then 20 again.
                keyCursor = keyCursor == kYesZone ? kNoZone : kYesZone;
                hoverId = keyCursor;
                changed = true;
                break;
            case 'F':
            case 'W': HandleDisplayKey(code); break;
            default:
                // Without a cursor, the zone under a resting mouse is picked up, so a button can
                // light up before the mouse moves. An existing cursor is kept.
                if (keyCursor == -1) {
                    hoverId = g_input.ZoneAt(g_app.mainWindow);
                    changed = hoverId != previousHover;
                    keyCursor = hoverId;
                } else {
                    previousHover = keyCursor;
                }
                break;
        }
    }
    if (changed && (mode == kModeQuitDialog || mode == kModeTitleDialog)) DrawDialogButtons(g_app.backSurface, hoverId);
}

void GameScreen::HandleEventWait() {
    g_input.Poll();
    int32_t code = g_input.Current();
    // The display keys are served without ending the wait.
    if (code == 'F' || code == 'W') {
        HandleDisplayKey(code);
        return;
    }
    if (code != kInputLeftButton) return;
    const Script::EventArea* area = g_script.FindEventArea(g_input.ZoneAt(g_app.mainWindow));
    if (area == nullptr) return;
    // The flag, gameState and mode are all set before RunUntilWait: the script runs on inside that
    // call, can read the flag there, and may set a new state that later assignments would
    // overwrite.
    g_scenarioState.localFlags[0] = area->value;
    g_input.Consume();
    gameState = kGameReading;
    mode = kModeZones;
    g_script.RunUntilWait(0);
}
