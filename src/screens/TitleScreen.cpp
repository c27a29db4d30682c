/*
 * Runs the title menu as a state machine: each Run does the work of the current state and then
 * presents the display. The two entry states draw the menu, register its zones, start the music
 * and hand over to the menu state, where input moves hoverId and Activate acts on it. Zone numbers
 * equal item numbers and the dialog's answers continue them, so one switch serves both. Leaving
 * for another screen sets kStateReturn, so that the next Run here draws everything anew. The state
 * decides which zones RegisterZones sets.
 */
#include "screens/TitleScreen.h"

#include "app/Application.h"
#include "app/Globals.h"
#include "app/InputManager.h"
#include "app/ProgramEntry.h"
#include "app/SaveSlots.h"
#include "debug/FlagWindow.h"
#include "effects/EffectPlayer.h"
#include "effects/EnvironmentEffect.h"
#include "effects/ScreenOverlay.h"
#include "engine/Surface.h"
#include "message/MessageWindow.h"
#include "platform/Keys.h"
#include "screens/ConfirmDialog.h"
#include "script/Script.h"

namespace {

constexpr int32_t kItemX = 40;
constexpr int32_t kItemTop = 212;
// Items are 30 pixels high with gaps of 6: item 2 starts at 212 + 36 * 2 = 284, and item 8 ends at
// 212 + 288 + 30 = 530, the bottom of menuRect.
constexpr int32_t kItemPitch = 36;
constexpr int32_t kItemWidth = 256;
constexpr int32_t kItemHeight = 30;
constexpr int32_t kCrossFade = 20;
constexpr int32_t kFirstAmbient = 5;
constexpr int32_t kLastAmbient = 16;

// Items whose screens exist: every one of them now.
constexpr bool kItemReady[TitleScreen::kItemCount] = {true, true, true, true, true, true, true, true, true};

PixelSurface* CreatePicture() { return g_app.display != nullptr ? g_app.display->CreateDrawingSurface(0) : nullptr; }

// Takes the pointer by reference so that the member itself becomes null, which is what makes Run
// load the pictures again.
void DestroyPicture(PixelSurface*& picture) {
    if (picture != nullptr && g_app.display != nullptr) g_app.display->DestroySurface(picture);
    picture = nullptr;
}

}  // namespace

TitleScreen::~TitleScreen() { ReleaseImages(); }

void TitleScreen::ReleaseImages() {
    DestroyPicture(menuPicture);
    DestroyPicture(workPicture);
    DestroyPicture(dialogPicture);
}

// The range is tested before the table is read, so the -1 of an empty hover gives 0 instead of
// reading outside the table.
int TitleScreen::ItemAvailable(int32_t item) { return item >= 0 && item < kItemCount && kItemReady[item] ? 1 : 0; }

void TitleScreen::ClearMusic() {
    g_app.soundManager.QueueNext(g_app.musicHandle, "", -9999, 1);
    g_app.StopMusic();
}

// Leaves workPicture as the menu without a highlight; DrawHighlight later copies from it to wipe
// the old one.
void TitleScreen::ShowMenu() {
    // Weather left running by the story has no place over the menu.
    g_environmentEffect.StopWithoutRestore();
    const Rect whole = {0, 0, 800, 600};
    if (workPicture != nullptr && menuPicture != nullptr) workPicture->Blit(0, 0, menuPicture, &whole);
    DrawHighlight(workPicture, -1);
    if (workPicture != nullptr) g_effectPlayer.Start(workPicture, kCrossFade);
    if (workPicture != nullptr && menuPicture != nullptr) workPicture->Blit(0, 0, menuPicture, &whole);
    g_screenOverlay.SaveVolumeBackground(workPicture);
    g_screenOverlay.SaveNoticeBackground(workPicture);
}

int TitleScreen::Run() {
    switch (state) {
        case kStateFirst:
            g_input.Consume();
            ClearMusic();
            // The pictures are kept between visits, so a reset to kStateFirst loads them again
            // only after ReleaseImages.
            if (menuPicture == nullptr) {
                menuPicture = CreatePicture();
                workPicture = CreatePicture();
                dialogPicture = CreatePicture();
                if (workPicture != nullptr) workPicture->Create(800, 600);
                if (menuPicture != nullptr) g_app.LoadImage(menuPicture, "p_menu");
                if (dialogPicture != nullptr) g_app.LoadImage(dialogPicture, ConfirmDialog::PictureName());
            }
            ShowMenu();
            g_script.SetReplayMode(0);
            RegisterZones();
            // With keyCursor at -1, the default branch of HandleInput looks up the zone under a
            // mouse that has not moved.
            ResetHover();
            state = kStateMenu;
            g_app.StopSoundEffect();
            g_app.StopLoopEffect();
            g_app.StopVoice();
            g_app.PlayMusic(kTitleTrack, 1);
            break;
        case kStateReturn:
            ClearMusic();
            g_input.Consume();
            ShowMenu();
            // Must come before RegisterZones, which under kStateReturn would disable the zones and
            // register none.
            state = kStateMenu;
            g_app.StopSoundEffect();
            g_app.StopLoopEffect();
            // The channel number is passed in the upper 16 bits: channel 5 becomes 5 << 16 =
            // 327680.
            for (int32_t channel = kFirstAmbient; channel <= kLastAmbient; ++channel) g_app.StopAmbientSound(channel << 16);
            g_app.StopVoice();
            g_app.PlayMusic(kTitleTrack, 1);
            g_script.SetReplayMode(0);
            RegisterZones();
            // The hover of the last visit is stale: the item under the mouse now is the one a
            // click without a move acts on.
            hoverId = keyCursor = g_input.ZoneAt(g_app.mainWindow);
            previousHover = -1;
            g_messageWindow.ClearLog();
            break;
        case kStateMenu:
            HandleInput();
            // HandleInput may have opened the quit box or left for another screen; drawing the
            // menu items then would paint over the box.
            if (state == kStateMenu) DrawHighlight(g_app.backSurface, hoverId);
            break;
        case kStateDialog: HandleDialog(); break;
        default: break;
    }
    if (g_app.display != nullptr) g_app.display->PresentAll();
    return 0;
}

// Copies the whole item column back from workPicture first, so the old highlight goes away
// whichever item it was on. An item outside 0 to 8 stops there and leaves nothing highlighted.
void TitleScreen::DrawHighlight(PixelSurface* surface, int32_t item) {
    if (surface == nullptr || menuPicture == nullptr) return;
    if (workPicture != nullptr) surface->Blit(menuRect.left, menuRect.top, workPicture, &menuRect);
    if (item < 0 || item >= kItemCount) return;
    // The highlighted items are stacked below the visible 600 rows of the menu picture: item 2 is
    // taken from rows 660 to 690 and drawn at y 284.
    const Rect highlighted = {256, 600 + 30 * item, 512, 630 + 30 * item};
    surface->Blit(kItemX, kItemTop + kItemPitch * item, menuPicture, &highlighted);
}

void TitleScreen::RegisterZones() {
    g_input.DisableAllZones();
    if (state == kStateFirst || state == kStateMenu) {
        for (int32_t i = 0; i < kItemCount; ++i) g_input.SetHotZone(i, kItemX, kItemTop + kItemPitch * i, kItemWidth, kItemHeight);
    } else if (state == kStateDialog) {
        ConfirmDialog::RegisterZones(kYesZone, kNoZone);
    }
}

void TitleScreen::HandleInput() {
    g_input.Poll();
    // A mouse move wins over a key or click: the hover is updated and the call ends before Current
    // is asked.
    if (g_input.MouseMoved(g_app.mainWindow)) {
        hoverId = keyCursor = g_input.ZoneAt(g_app.mainWindow);
        return;
    }
    int32_t code = g_input.Current();
    switch (code) {
        case kInputLeftButton:
        case platform::VK_RETURN: Activate(); break;
        case platform::VK_LEFT:
        case platform::VK_UP:
            ConfirmDialog::StepMenuCursor({&hoverId, &keyCursor, &previousHover}, -1, kItemCount);
            break;
        case platform::VK_RIGHT:
        case platform::VK_DOWN:
            ConfirmDialog::StepMenuCursor({&hoverId, &keyCursor, &previousHover}, 1, kItemCount);
            break;
        case platform::VK_ESCAPE: ShowQuitDialog(); break;
        case 'C':
            if (ItemAvailable(5)) {
                // Activate acts on hoverId, so a shortcut key first puts the hover on its item.
                hoverId = 5;
                Activate();
            }
            break;
        case 'V':
            if (ItemAvailable(6)) {
                hoverId = 6;
                Activate();
            }
            break;
        case 'L':
            if (ItemAvailable(1)) {
                hoverId = 1;
                Activate();
            }
            g_input.Consume();
            break;
        case 'F':
        case 'W': HandleDisplayKey(code); break;
        default:
            // While keyCursor holds an item, a resting mouse does not pull the hover away from it.
            if (keyCursor == -1) hoverId = keyCursor = g_input.ZoneAt(g_app.mainWindow);
            break;
    }
}

void TitleScreen::Activate() {
    // The answer zones 9 and 10 lie outside the item range and pass this test.
    if (hoverId >= 0 && hoverId < kItemCount && !ItemAvailable(hoverId)) return;
    switch (hoverId) {
        case 0: {
            ClearMusic();
            g_app.SetScreen(kScreenGame);
            g_app.ResetCurrentScreen();
            if (Screen* game = g_app.GetScreen(kScreenGame)) game->Notify(1);
            state = kStateReturn;
            g_saveSlots.ResetState();
            if (g_script.debugMode == 1) g_flagWindow.RefreshLocal();
            g_flagWindow.RefreshGlobal();
            g_script.Restart();
            g_script.RunUntilWait(0);
            break;
        }
        case 1:
            state = kStateReturn;
            g_app.SetScreen(kScreenSaveLoad);
            if (Screen* screen = g_app.GetScreen(kScreenSaveLoad)) {
                screen->Notify(kScreenTitle);
                screen->SetMode(1);
            }
            g_input.Release(108);
            g_input.Release('L');
            break;
        case 2:
        case 3:
        case 4:
        case 7: {
            // Indexed by item number. The zeros fill the places of items that have their own
            // cases; item 7 finds kScreenSeries in the last place.
            static constexpr int32_t kTargets[] = {0, 0, kScreenCgGallery, kScreenMemory, kScreenMusicRoom, 0, 0, kScreenSeries};
            g_app.SetScreen(kTargets[hoverId]);
            g_app.ResetCurrentScreen();
            state = kStateReturn;
            break;
        }
        case 5:
        case 6:
            if (hoverId == 6) ClearMusic();
            g_app.SetScreen(kScreenConfig);
            if (Screen* screen = g_app.GetScreen(kScreenConfig)) {
                screen->Notify(kScreenTitle);
                screen->SetMode(hoverId == 5 ? 0 : 1);
            }
            state = kStateReturn;
            g_input.Release(hoverId == 5 ? 99 : 118);
            g_input.Release(hoverId == 5 ? 'C' : 'V');
            break;
        case kQuitItem: ShowQuitDialog(); break;
        case kYesZone:
            g_app.SetScreen(kScreenQuit);
            state = kStateReturn;
            break;
        case kNoZone:
            // The box was drawn onto the back surface, so No goes through the entry state, which
            // draws the menu and puts the item zones back.
            state = kStateReturn;
            ResetHover();
            g_input.Consume();
            break;
        default: break;
    }
}

void TitleScreen::ShowQuitDialog() {
    ConfirmDialog::Compose(g_app.backSurface, dialogPicture, ConfirmDialog::kStripQuit);
    // Takes the hover off the item that opened the box, so that no answer is chosen at first.
    hoverId = -1;
    g_input.Consume();
    state = kStateDialog;
    RegisterZones();
    g_input.Consume();
}

void TitleScreen::DrawDialogButtons(PixelSurface* surface, int32_t highlighted) {
    ConfirmDialog::DrawButtons(surface, dialogPicture, highlighted == kYesZone, highlighted == kNoZone);
}

void TitleScreen::HandleDialog() {
    bool changed = false;
    ConfirmDialog::Cursors cursors = {&hoverId, &keyCursor, &previousHover};
    // The cursors go in as pointers, so hoverId already names the answer for kAnswerHovered, while
    // kAnswerNo has it set here. The 0 stands where the trial menu passes its extra full-screen
    // key code.
    switch (ConfirmDialog::HandleMenuInput(cursors, kYesZone, kNoZone, 0, &changed)) {
        case ConfirmDialog::kAnswerHovered:
            Activate();
            break;
        case ConfirmDialog::kAnswerNo:
            hoverId = kNoZone;
            Activate();
            break;
        case ConfirmDialog::kNoAnswer:
            break;
    }
    // Activate may have ended the dialog, and its buttons must not be drawn after that.
    if (changed && state == kStateDialog) DrawDialogButtons(g_app.backSurface, hoverId);
}
