/*
 * Drives a three-item menu in the same way as the title: Run works on the state, HandleInput moves
 * hoverId, and Activate carries out the item or dialog answer it names. One entry state serves the
 * first visit, a return from another screen and a No in the quit box, and it draws the picture,
 * starts the music and registers the zones each time. Items have zones 0 to 2 and the answers 3
 * and 4, so both go through one switch.
 */
#include "screens/TrialMenuScreen.h"

#include "app/Application.h"
#include "app/Globals.h"
#include "app/InputManager.h"
#include "app/ProgramEntry.h"
#include "app/SaveSlots.h"
#include "debug/FlagWindow.h"
#include "effects/EffectPlayer.h"
#include "effects/ScreenOverlay.h"
#include "engine/Surface.h"
#include "platform/Keys.h"
#include "screens/ConfirmDialog.h"
#include "screens/TitleScreen.h"
#include "script/Script.h"

namespace {

constexpr int32_t kItemX = 516;
// The items start 75 rows apart and are 68 high, which leaves 7 rows between them that belong to
// no item.
constexpr int32_t kItemY[TrialMenuScreen::kItemCount] = {61, 136, 211};
constexpr int32_t kItemWidth = 240;
constexpr int32_t kItemHeight = 68;
// Must cover all three items, since copying it is what wipes the old highlight: 516 + 240 = 756,
// and the last item ends at 211 + 68 = 279.
constexpr Rect kMenuArea = {516, 61, 756, 280};
constexpr int32_t kCrossFade = 20;
// The trial build's lower-case 'f' key code also switches to full screen.
constexpr int32_t kFullScreenAlternate = 102;

}  // namespace

TrialMenuScreen::~TrialMenuScreen() { ReleaseImages(); }

void TrialMenuScreen::ReleaseImages() {
    // Walks over the addresses of the members, so the members themselves become null and a second
    // call finds nothing to destroy.
    for (PixelSurface** picture : {&menuPicture, &dialogPicture}) {
        if (*picture != nullptr && g_app.display != nullptr) g_app.display->DestroySurface(*picture);
        *picture = nullptr;
    }
}

int TrialMenuScreen::Run() {
    switch (state) {
        case kStateEnter: {
            g_input.Consume();
            // This state is entered again on every return, so the pictures are loaded only when
            // they are not there yet.
            if (menuPicture == nullptr && g_app.display != nullptr) {
                menuPicture = g_app.display->CreateDrawingSurface(0);
                dialogPicture = g_app.display->CreateDrawingSurface(0);
                if (menuPicture != nullptr) g_app.LoadImage(menuPicture, "p_trialmenu");
                if (dialogPicture != nullptr) g_app.LoadImage(dialogPicture, ConfirmDialog::PictureName());
            }
            // The menu is composed on a work surface of the application, which this screen does
            // not own and ReleaseImages does not touch.
            PixelSurface* shown = g_app.workSurfaces[0];
            const Rect whole = {0, 0, 800, 600};
            if (shown != nullptr && menuPicture != nullptr) {
                shown->Blit(0, 0, menuPicture, &whole);
                g_effectPlayer.Start(shown, kCrossFade);
            }
            g_screenOverlay.SaveVolumeBackground(g_app.backSurface);
            g_app.FadeOutMusic(3);
            g_app.PlayMusic(TitleScreen::kTitleTrack, 1);
            g_script.SetReplayMode(0);
            state = kStateMenu;
            // After a No this puts the three items back in place of the dialog's zones.
            RegisterZones();
            // Clearing keyCursor lets HandleInput pick up the item under a mouse that has not
            // moved.
            ResetHover();
            break;
        }
        case kStateMenu:
            HandleInput();
            // Skipped once HandleInput has opened the quit box, since copying the item column back
            // would cover part of it.
            if (state == kStateMenu) DrawHighlight(g_app.backSurface, hoverId);
            break;
        case kStateDialog: HandleDialog(); break;
        default: break;
    }
    if (g_app.display != nullptr) g_app.display->PresentAll();
    return 0;
}

void TrialMenuScreen::DrawHighlight(PixelSurface* surface, int32_t item) {
    if (surface == nullptr || menuPicture == nullptr) return;
    // The plain items come straight from the menu picture, whose visible part has screen
    // coordinates, so one rectangle serves as source and target.
    surface->Blit(kMenuArea.left, kMenuArea.top, menuPicture, &kMenuArea);
    if (item < 0 || item >= kItemCount) return;
    // The highlighted items stand side by side from row 668 down: item 1 is the block from x 240
    // to 480, drawn at 516, 136.
    const Rect highlighted = {240 * item, 668, 240 * item + 240, 736};
    surface->Blit(kItemX, kItemY[item], menuPicture, &highlighted);
}

void TrialMenuScreen::RegisterZones() {
    if (state == kStateDialog) {
        ConfirmDialog::RegisterZones(kYesZone, kNoZone);
        return;
    }
    g_input.DisableAllZones();
    for (int32_t i = 0; i < kItemCount; ++i) g_input.SetHotZone(i, kItemX, kItemY[i], kItemWidth, kItemHeight);
}

void TrialMenuScreen::HandleInput() {
    g_input.Poll();
    if (g_input.MouseMoved(g_app.mainWindow)) {
        hoverId = keyCursor = g_input.ZoneAt(g_app.mainWindow);
        return;
    }
    int32_t code = g_input.Current();
    switch (code) {
        case kInputLeftButton:
        case platform::VK_RETURN: Activate(); break;
        case platform::VK_UP:
            ConfirmDialog::StepMenuCursor({&hoverId, &keyCursor, &previousHover}, -1, kItemCount);
            break;
        case platform::VK_DOWN:
            ConfirmDialog::StepMenuCursor({&hoverId, &keyCursor, &previousHover}, 1, kItemCount);
            break;
        case 'L':
            hoverId = 1;
            Activate();
            g_input.Consume();
            break;
        case kInputRightButton:
        case platform::VK_ESCAPE: ShowQuitDialog(); break;
        // Passed on as 'F', so that both key codes lead to the same display change.
        case kFullScreenAlternate: HandleDisplayKey('F'); break;
        case 'F':
        case 'W': HandleDisplayKey(code); break;
        default:
            if (keyCursor == -1) hoverId = keyCursor = g_input.ZoneAt(g_app.mainWindow);
            break;
    }
}

void TrialMenuScreen::Activate() {
    switch (hoverId) {
        case 0:
            g_app.soundManager.QueueNext(g_app.musicHandle, "", -9999, 1);
            g_app.StopMusic();
            g_app.SetScreen(kScreenGame);
            g_app.ResetCurrentScreen();
            if (Screen* game = g_app.GetScreen(kScreenGame)) game->Notify(1);
            state = kStateEnter;
            g_saveSlots.ResetState();
            if (g_script.debugMode == 1) g_flagWindow.RefreshLocal();
            g_flagWindow.RefreshGlobal();
            g_script.Restart();
            g_script.RunUntilWait(0);
            break;
        case 1:
            // Loading is item 1 in both menus, so the title's table decides here too; a refusal
            // leaves the state and the screen as they are.
            if (!TitleScreen::ItemAvailable(1)) break;
            state = kStateEnter;
            g_app.SetScreen(kScreenSaveLoad);
            if (Screen* screen = g_app.GetScreen(kScreenSaveLoad)) {
                // Passes this menu's own screen number, where the title passes kScreenTitle.
                screen->Notify(kScreenTrialMenu);
                screen->SetMode(1);
            }
            g_input.Release(108);
            g_input.Release('L');
            break;
        case 2: ShowQuitDialog(); break;
        case kYesZone: g_app.SetScreen(kScreenQuit); break;
        case kNoZone:
            // The entry state draws the whole picture again, which removes the box.
            state = kStateEnter;
            ResetHover();
            g_input.Consume();
            break;
        default: break;
    }
}

void TrialMenuScreen::ShowQuitDialog() {
    ConfirmDialog::Compose(g_app.backSurface, dialogPicture, ConfirmDialog::kStripQuit);
    hoverId = -1;
    g_input.Consume();
    // Must be set before RegisterZones, which would otherwise register the menu items instead of
    // the two answers.
    state = kStateDialog;
    RegisterZones();
    g_input.Consume();
}

void TrialMenuScreen::HandleDialog() {
    bool changed = false;
    ConfirmDialog::Cursors cursors = {&hoverId, &keyCursor, &previousHover};
    switch (ConfirmDialog::HandleMenuInput(cursors, kYesZone, kNoZone, kFullScreenAlternate, &changed)) {
        case ConfirmDialog::kAnswerHovered:
            Activate();
            break;
        case ConfirmDialog::kAnswerNo:
            // This answer does not depend on the hover, so the hover is put on No before Activate
            // reads it.
            hoverId = kNoZone;
            Activate();
            break;
        case ConfirmDialog::kNoAnswer:
            break;
    }
    // Activate may have left kStateDialog; the buttons are redrawn only while the box is still
    // open and the input changed something.
    if (changed && state == kStateDialog) {
        ConfirmDialog::DrawButtons(g_app.backSurface, dialogPicture, hoverId == kYesZone, hoverId == kNoZone);
    }
}
