/*
 * Lays out a paged grid of thumbnails, follows the pointer and the arrow keys over it, and starts
 * the chosen scene in the game screen. The first Run loads and cross-fades the page in; later ones
 * poll input, redraw into the back surface and present it. Cells are hot zones 0 to 7, page
 * buttons 8 to 12 and the back button 13, and hoverId carries that id from input to both drawing
 * and ReplayScene. Between draws pageCanvas holds the bare background, because DrawThumbnails
 * wipes with it.
 */
#include "screens/MemoryScreen.h"

#include <cstdio>
#include <cstring>

#include "app/Application.h"
#include "app/Globals.h"
#include "app/InputManager.h"
#include "app/ProgramEntry.h"
#include "app/SaveSlots.h"
#include "app/SystemSettings.h"
#include "debug/FlagWindow.h"
#include "effects/EffectPlayer.h"
#include "effects/EnvironmentEffect.h"
#include "effects/ScreenOverlay.h"
#include "engine/Surface.h"
#include "message/MessageWindow.h"
#include "platform/Keys.h"
#include "script/DefineFile.h"
#include "script/FlagArithmetic.h"
#include "script/Script.h"

namespace {

constexpr int32_t kCrossFade = 20;
constexpr int32_t kColumns = 4;
constexpr int32_t kReplayedScene = 7;  // the game screen's state for a replayed scene
constexpr int32_t kFirstAmbient = 5;
constexpr int32_t kLastAmbient = 16;
constexpr int32_t kFirstCommand = 12;
constexpr Rect kWhole = {0, 0, 800, 600};
// Source rectangles that start at row 600 or lower lie beneath the 800 by 600 background in the
// same picture, and so do the masks.
constexpr Rect kLocked = {408, 600, 568, 720};
constexpr int32_t kLockedMaskX = 408, kLockedMaskY = 844;
// The frame is 164 by 124, two pixels larger on each side than a thumbnail, so DrawScreen places
// it 2 pixels up and left of the cell.
constexpr Rect kFrame = {408, 720, 572, 844};
constexpr int32_t kFrameMaskX = 572, kFrameMaskY = 720;
constexpr Rect kBackNormal = {0, 600, 120, 630};
constexpr Rect kBackHighlighted = {120, 600, 240, 630};
constexpr int32_t kBackX = 665, kBackY = 15;
constexpr int32_t kCaptionX = 40, kCaptionY = 427;

// Cells fill row by row: cell 5 is column 1, row 1, and lands at (227, 300).
int32_t CellX(int32_t cell) { return 40 + 187 * (cell % kColumns); }
int32_t CellY(int32_t cell) { return 143 + 157 * (cell / kColumns); }
int32_t PageButtonX(int32_t p) { return 241 + 54 * p; }
constexpr int32_t kPageButtonY = 67;

void Destroy(Surface*& surface) {
    if (surface != nullptr && g_app.display != nullptr) g_app.display->DestroySurface(surface);
    surface = nullptr;
}

}  // namespace

MemoryScreen::~MemoryScreen() { ReleaseImages(); }

void MemoryScreen::ReleaseImages() {
    // Destroy takes a reference to a Surface pointer, which a PixelSurface pointer cannot bind to.
    // These two go through copies, so their members are cleared by hand below.
    Surface* canvas = pageCanvas;
    Surface* back = background;
    Destroy(canvas);
    Destroy(back);
    Destroy(pagePicture);
    Destroy(captionStrips);
    pageCanvas = nullptr;
    background = nullptr;
}

// Clamps the define file's count to the range 0 to kSceneCount, so that Exists admits no scene
// number of kSceneCount or above.
int32_t MemoryScreen::SceneCount() {
    const int32_t count = g_defineFile.memoryTextCount;
    if (count < 0) return 0;
    return count > kSceneCount ? kSceneCount : count;
}

bool MemoryScreen::Exists(int32_t scene) { return scene >= 0 && scene < SceneCount(); }

// Exists is tested first, so a scene number out of range never reaches the array. Only the value 1
// counts as unlocked.
bool MemoryScreen::Unlocked(int32_t scene) { return Exists(scene) && g_systemSettings.data.sceneUnlocked[scene] == 1; }

int MemoryScreen::Run() {
    switch (state) {
        case kStateEnter:
            LoadImages();
            RegisterZones();
            LoadPagePicture();
            DrawScreen(pageCanvas, -1);
            if (pageCanvas != nullptr) g_effectPlayer.Start(pageCanvas, kCrossFade);
            // The canvas carried the finished page for the cross-fade. It gets the bare background
            // back, or DrawThumbnails would wipe with a page full of thumbnails.
            if (pageCanvas != nullptr && background != nullptr) pageCanvas->Blit(0, 0, background, &kWhole);
            hoverId = previousId = -1;
            state = kStateInput;
            StopSounds();
            break;
        case kStateInput: HandleInput(); break;
        default: break;
    }
    // HandleInput may have switched screens in this same call. Each exit also sets kStateEnter, so
    // the next visit loads the images again.
    if (g_app.currentScreen != kScreenMemory) ReleaseImages();
    if (g_app.display != nullptr) g_app.display->PresentAll();
    return 0;
}

void MemoryScreen::StopSounds() {
    g_app.StopSoundEffect();
    g_app.StopLoopEffect();
    for (int32_t channel = kFirstAmbient; channel <= kLastAmbient; ++channel) g_app.StopAmbientSound(channel << 16);
    g_app.StopVoice();
    g_app.soundManager.QueueNext(g_app.musicHandle, "", -9999, 1);
    g_app.StopMusic();
    // Weather that a replayed scene left running ends with it.
    g_environmentEffect.StopWithoutRestore();
}

void MemoryScreen::LoadImages() {
    DisplayDevice* display = g_app.display;
    if (display == nullptr) return;
    // pageCanvas stands for all four surfaces: they are created together here and cleared together
    // in ReleaseImages.
    if (pageCanvas == nullptr) {
        pageCanvas = display->CreateDrawingSurface(0);
        background = display->CreateDrawingSurface(0);
        pagePicture = display->CreateSurface(0);
        captionStrips = display->CreateSurface(0);
        if (pageCanvas != nullptr) pageCanvas->Create(800, 600);
        if (background != nullptr) g_app.LoadImage(background, "p_memory");
        if (captionStrips != nullptr) g_app.LoadImage(captionStrips, "p_memoryB");
    }
    if (pageCanvas != nullptr && background != nullptr) pageCanvas->Blit(0, 0, background, &kWhole);
}

void MemoryScreen::RegisterZones() {
    // Zones of another screen are switched off first. All eight cells get a zone even where the
    // page has no scene, so drawing and replay check the scene themselves.
    g_input.DisableAllZones();
    for (int32_t cell = 0; cell < kCellsPerPage; ++cell) g_input.SetHotZone(cell, CellX(cell), CellY(cell), 160, 120);
    for (int32_t p = 0; p < kPageCount; ++p) g_input.SetHotZone(kFirstPageButton + p, PageButtonX(p), kPageButtonY, 48, 24);
    g_input.SetHotZone(kBackZone, kBackX, kBackY, 120, 30);
}

void MemoryScreen::LoadPagePicture() {
    if (pagePicture == nullptr) return;
    char name[24];
    std::snprintf(name, sizeof name, "p_metn%02d", page + 1);
    pagePicture->Release();
    g_app.LoadImage(pagePicture, name);
}

// An unlocked scene shows its normal thumbnail from the upper half of the page picture, a locked
// one the lock image, and a cell past the last scene stays empty. On page 2, cell 6 is scene 22,
// cut from (320, 120) to (480, 240).
void MemoryScreen::DrawThumbnails(PixelSurface* surface) {
    if (surface == nullptr) return;
    // Erases the old thumbnails with the canvas's background. When the canvas is itself the
    // target, DrawScreen has just laid the background there.
    if (pageCanvas != nullptr && surface != pageCanvas) {
        surface->Blit(thumbnailArea.left, thumbnailArea.top, pageCanvas, &thumbnailArea);
    }
    for (int32_t cell = 0; cell < kCellsPerPage; ++cell) {
        const int32_t scene = kCellsPerPage * page + cell;
        const int32_t c = cell % kColumns, r = cell / kColumns;
        if (Unlocked(scene)) {
            const Rect thumb = {160 * c, 120 * r, 160 * c + 160, 120 * r + 120};
            if (pagePicture != nullptr) surface->Blit(CellX(cell), CellY(cell), pagePicture, &thumb);
        } else if (Exists(scene) && background != nullptr) {
            surface->BlitMask(CellX(cell), CellY(cell), background, &kLocked, background, kLockedMaskX, kLockedMaskY);
        }
    }
}

void MemoryScreen::DrawPageButton(PixelSurface* surface) {
    if (surface == nullptr || background == nullptr) return;
    const Rect selected = {336, 600 + 24 * page, 384, 624 + 24 * page};
    surface->Blit(PageButtonX(page), kPageButtonY, background, &selected);
}

// Paints from back to front, so the order matters: background, thumbnails, the current page's
// button, then the highlight. Hovering the current page's button therefore shows the hover image
// in place of the selected one. A hover of -1 draws no highlight.
void MemoryScreen::DrawScreen(PixelSurface* surface, int32_t hover) {
    if (surface == nullptr || background == nullptr) return;
    surface->Blit(0, 0, background, &kWhole);
    DrawThumbnails(surface);
    DrawPageButton(surface);
    if (hover >= kFirstPageButton && hover < kFirstPageButton + kPageCount) {
        const int32_t p = hover - kFirstPageButton;
        const Rect under = {288, 600 + 24 * p, 336, 624 + 24 * p};
        surface->Blit(PageButtonX(p), kPageButtonY, background, &under);
    } else if (hover >= 0 && hover < kCellsPerPage) {
        const int32_t scene = kCellsPerPage * page + hover;
        const int32_t c = hover % kColumns, r = hover / kColumns;
        if (Unlocked(scene)) {
            const Rect thumb = {160 * c, 240 + 120 * r, 160 * c + 160, 360 + 120 * r};
            if (pagePicture != nullptr) surface->Blit(CellX(hover), CellY(hover), pagePicture, &thumb);
            // Captions are 720 by 140 and run down ten to a column: scene 23 is column 2, row 3,
            // so its strip starts at (1440, 420).
            const Rect caption = {720 * (scene / 10), 140 * (scene % 10), 720 * (scene / 10) + 720,
                                  140 * (scene % 10) + 140};
            if (captionStrips != nullptr) surface->Blit(kCaptionX, kCaptionY, captionStrips, &caption);
        }
        if (Exists(scene)) {
            surface->BlitMask(CellX(hover) - 2, CellY(hover) - 2, background, &kFrame, background, kFrameMaskX, kFrameMaskY);
        }
    } else if (hover == kBackZone) {
        surface->Blit(kBackX, kBackY, background, &kBackHighlighted);
    }
    if (hover != kBackZone) surface->Blit(kBackX, kBackY, background, &kBackNormal);
}

// Wraps a page that is one step past either end, 5 to 0 and -1 to 4. One correction is enough,
// because callers move by one or take the page from a button.
void MemoryScreen::ChangePage() {
    if (page > kPageCount - 1) page -= kPageCount;
    if (page < 0) page += kPageCount;
    LoadPagePicture();
    DrawPageButton(g_app.backSurface);
}

void MemoryScreen::Redraw() {
    DrawThumbnails(g_app.backSurface);
    DrawScreen(g_app.backSurface, hoverId);
}

// Depends only on its arguments and the scene count. The local last is the page's last existing
// cell: with 19 scenes, page 2 holds scenes 16 to 18, so last is 2. There, Left from cell 0 goes
// to 2, Right from 2 returns to 0 because cell 3 has no scene, and Down from 2 goes to the back
// button because cell 6 has none.
int32_t MemoryScreen::MoveCursor(int32_t c, int32_t key, int32_t page) {
    const int32_t base = kCellsPerPage * page;
    int32_t last = kCellsPerPage - 1;
    while (last >= 0 && !Exists(base + last)) --last;
    if (last < 0) last = 0;  // an empty page: the first cell still has a zone
    auto exists = [base](int32_t offset) { return Exists(base + offset); };
    switch (key) {
        case platform::VK_LEFT:
            if (c == 0) return last;
            if (c >= 1 && c <= 7) return c - 1;
            if (c == 8) return 11;
            if (c >= 9 && c <= 12) return c - 1;
            if (c == kBackZone) return kBackZone;
            return 0;  // no cursor yet: the first cell
        case platform::VK_UP:
            if (c >= 0 && c <= 3) return 8;
            if (c >= 4 && c <= 6) return c - 4;
            if (c == 7) return 3;
            if (c >= 8 && c <= 11) return kBackZone;
            if (c == 12) return 8;
            if (c == kBackZone) return last;
            return 0;
        case platform::VK_RIGHT:
            if (c >= 0 && c <= 6) return exists(c + 1) ? c + 1 : 0;
            if (c == 7) return 0;
            if (c >= 8 && c <= 10) return c + 1;
            if (c == 11) return 8;
            if (c == 12) return exists(13) ? kBackZone : 0;
            if (c == kBackZone) return kBackZone;
            return exists(c + 1) ? c + 1 : 0;
        case platform::VK_DOWN:
            if (c >= 0 && c <= 3) return exists(c + 4) ? c + 4 : kBackZone;
            if (c >= 4 && c <= 7) return kBackZone;
            if (c >= 8 && c <= 12) return 0;  // every page button leads down to the first cell
            if (c == kBackZone) return 8;
            return 0;
        default: return c;
    }
}

void MemoryScreen::HandleInput() {
    g_input.Poll();
    // A pointer move comes before any key: it takes over both hover and cursor, and redraws only
    // when the zone has changed.
    if (g_input.MouseMoved(g_app.mainWindow)) {
        previousId = hoverId;
        hoverId = cursorId = g_input.ZoneAt(g_app.mainWindow);
        if (hoverId != previousId) Redraw();
        return;
    }
    const int32_t code = g_input.Current();
    switch (code) {
        case kInputLeftButton:
        case platform::VK_RETURN:
            ReplayScene();
            g_input.Consume();
            // ReplayScene may have switched to another screen, and the grid must not be painted
            // into the shared back surface after that.
            if (g_app.currentScreen == kScreenMemory) Redraw();
            break;
        case kInputRightButton:
        case platform::VK_ESCAPE:
            g_app.SetScreen(kScreenTitle);
            g_app.FadeOutMusic(1);
            g_input.Consume();
            state = kStateEnter;
            break;
        case platform::VK_PRIOR:
        case kInputWheelForward:
            --page;
            ChangePage();
            g_input.Consume();
            Redraw();
            break;
        case platform::VK_NEXT:
        case kInputWheelBack:
            ++page;
            ChangePage();
            g_input.Consume();
            Redraw();
            break;
        case platform::VK_LEFT:
        case platform::VK_UP:
        case platform::VK_RIGHT:
        case platform::VK_DOWN:
            // Left pending, so a held arrow repeats.
            previousId = cursorId;
            cursorId = MoveCursor(cursorId, code, page);
            hoverId = cursorId;
            Redraw();
            break;
        case 'F':
        case 'W': HandleDisplayKey(code); break;
        default:
            // Without a cursor, the zone under a resting pointer is picked up, for example when
            // the screen opens with the pointer on a cell. The cursor then keeps that zone until
            // the next move or arrow key.
            if (cursorId < 0) {
                hoverId = g_input.ZoneAt(g_app.mainWindow);
                cursorId = hoverId;
                if (hoverId != previousId) Redraw();
            } else {
                previousId = cursorId;
            }
            break;
    }
}

void MemoryScreen::ReplayScene() {
    const int32_t id = hoverId;
    if (id > kBackZone || id < 0) return;
    if (id >= kFirstPageButton && id < kBackZone) {
        page = id - kFirstPageButton;
        ChangePage();
        return;
    }
    if (id == kBackZone) {
        g_app.SetScreen(kScreenTitle);
        g_app.FadeOutMusic(1);
        state = kStateEnter;
        return;
    }
    const int32_t scene = kCellsPerPage * page + id;
    if (!Unlocked(scene)) return;
    const SystemData& data = g_systemSettings.data;
    // The settings file is outside data: its start must lie inside this scenario's code.
    const int32_t start = data.sceneStart[scene];
    if (start < kFirstCommand || start >= g_script.CodeEnd()) return;
    // One byte longer than the stored name and zeroed, so the copy ends in a null even when the
    // name fills its field.
    char backgroundName[kSceneBgNameSize + 1] = {};
    std::memcpy(backgroundName, data.sceneBgName[scene], kSceneBgNameSize);
    const int32_t music = data.sceneBgm[scene];

    // The reset comes before commandPos and the background name are written, so that the replay's
    // own values are the ones that remain.
    g_saveSlots.ResetState();
    g_screenOverlay.SaveVolumeBackground(g_app.backSurface);
    g_screenOverlay.SaveNoticeBackground(g_app.backSurface);
    g_scenarioState.commandPos = start;
    if (g_script.backCanvas != nullptr) g_script.backCanvas->Fill(0, nullptr);
    g_script.ClearBackground();
    g_script.Jump(start);
    SetStringFlag(g_scenarioState.bgName, ScenarioState::kNameSize, backgroundName);
    g_script.SetBackground(backgroundName);
    // The scene opens on its background, which the text box then takes as its own.
    g_script.ComposeStage();
    g_script.ShowStage(0);
    if (music != 0) {
        g_app.PlayMusic(music, 1);
    } else {
        g_app.FadeOutMusic(3);
    }
    g_messageWindow.ClearLog();
    g_script.SetReplayMode(1);
    g_app.SetScreen(kScreenGame);
    // The order counts: SetScreen makes the game screen current, so the reset reaches that one,
    // and Notify follows so that the reset cannot undo the request.
    g_app.ResetCurrentScreen();
    if (Screen* game = g_app.GetScreen(kScreenGame)) game->Notify(kReplayedScene);
    state = kStateEnter;
    if (g_script.debugMode == 1) g_flagWindow.RefreshLocal();
    g_flagWindow.RefreshGlobal();
}
