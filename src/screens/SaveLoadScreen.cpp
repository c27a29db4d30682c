#include "screens/SaveLoadScreen.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "app/Application.h"
#include "app/Globals.h"
#include "app/InputManager.h"
#include "app/ProgramEntry.h"
#include "app/SaveSlots.h"
#include "app/SystemSettings.h"
#include "app/Thumbnail.h"
#include "effects/EffectPlayer.h"
#include "engine/PngCodec.h"
#include "engine/Surface.h"
#include "message/MessageWindow.h"
#include "platform/Files.h"
#include "platform/Keys.h"
#include "platform/MessageBox.h"
#include "screens/ConfirmDialog.h"
#include "screens/GameScreen.h"
#include "script/Script.h"
#include "script/SelectWindow.h"

namespace {

constexpr int32_t kCrossFade = 20;
constexpr int32_t kCut = 0;
constexpr int32_t kThumbnailWidth = 640;
constexpr int32_t kThumbnailHeight = 480;
// The movie switch of the global flags: when set, no looping cut movie plays.
constexpr int32_t kMovieOffFlag = 10;
// Rows of the stage copied over the bottom of the overwrite snapshot (the message window).
constexpr int32_t kWindowTop = 430;
constexpr int32_t kStripOverwrite = 410;
constexpr int32_t kStripDeleteAll = 500;

// Shown when RestoreGame fails: this save data cannot be read. The message after it says that the
// save data could not be written and the deletion was cancelled.
constexpr const char kUnreadable[] = "このセーブデータは読み込めません。";
constexpr const char kDeleteFailed[] = "セーブデータを書き込めませんでした。削除は取り消されました。";

bool IsTab(int32_t id) { return id >= SaveLoadScreen::kFirstTabZone && id <= SaveLoadScreen::kLastTabZone; }

// A width of 0 skips Create, which is used for the two pictures that LoadImage fills afterwards.
PixelSurface* CreateSurface(int32_t width, int32_t height) {
    if (g_app.display == nullptr) return nullptr;
    PixelSurface* surface = g_app.display->CreateDrawingSurface(0);
    if (surface != nullptr && width > 0) surface->Create(width, height);
    return surface;
}

void Destroy(PixelSurface*& surface) {
    if (surface != nullptr && g_app.display != nullptr) g_app.display->DestroySurface(surface);
    surface = nullptr;
}

}  // namespace

SaveLoadScreen::~SaveLoadScreen() { ReleaseImages(); }

void SaveLoadScreen::ReleaseImages() {
    // The list holds the addresses of the members, not their values, so that Destroy can clear
    // each pointer itself.
    for (PixelSurface** surface : {&pageBackground, &partsPicture, &thumbnailLayer, &dialogPicture, &spareSurface,
                                   &newSaveSnapshot, &overwriteSnapshot, &thumbnailResult}) {
        Destroy(*surface);
    }
    textLayout.Detach();
}

// Picks the picture by saveLoadMode, so the mode has to be set before the call.
void SaveLoadScreen::LoadPartsPicture() {
    if (partsPicture != nullptr) g_app.LoadImage(partsPicture, saveLoadMode == 0 ? "p_save" : "p_load");
    const Rect whole = {0, 0, 800, 600};
    if (pageBackground != nullptr && partsPicture != nullptr) pageBackground->Blit(0, 0, partsPicture, &whole);
}

void SaveLoadScreen::LoadImages() {
    // The eight surfaces are created together, with pageBackground standing for all of them. The
    // parts picture is still loaded on every call, because the mode may differ from the last
    // visit.
    if (pageBackground == nullptr) {
        pageBackground = CreateSurface(800, 600);
        partsPicture = CreateSurface(0, 0);
        thumbnailLayer = CreateSurface(kThumbnailWidth, kThumbnailHeight);
        dialogPicture = CreateSurface(0, 0);
        spareSurface = CreateSurface(800, 600);
        newSaveSnapshot = CreateSurface(800, 600);
        overwriteSnapshot = CreateSurface(800, 600);
        thumbnailResult = CreateSurface(kThumbnailWidth, kThumbnailHeight);
        if (dialogPicture != nullptr) g_app.LoadImage(dialogPicture, ConfirmDialog::PictureName());
    }
    LoadPartsPicture();
    textLayout.Detach();
    if (g_app.display == nullptr) return;
    textLayout.Attach(g_app.display, 570, 230);
    TextStyle style = {};
    if (textLayout.GetDefaultStyle(&style) != kStatusOk) return;
    FontRecord& font = style.font;
    font.logFont.height = 20;
    font.logFont.width = 10;
    font.shadowOn = 1;
    font.doubleDrawOn = 0;
    font.textColor = 0x00FFFFFF;
    font.shadowColor = 0x00444444;
    // The message window's face, so that the list speaks the game's own type.
    const char* face = g_messageWindow.faces[0].CStr();
    if (face != nullptr && face[0] != '\0') {
        // strncpy adds no terminator when the name fills the buffer, so the last byte is set by
        // hand.
        std::strncpy(font.logFont.faceName, face, sizeof font.logFont.faceName - 1);
        font.logFont.faceName[sizeof font.logFont.faceName - 1] = '\0';
    }
    textLayout.SetStyle(&style);
}

int SaveLoadScreen::Run() {
    switch (step) {
        case kStepStart:
            LoadImages();
            [[fallthrough]];
        case kStepShow: {
            step = kStepShow;
            SetHotZones();
            hoverId = -1;
            selectedRow = -1;
            // The list is drawn onto pageBackground for the transition, and the bare page is
            // copied back over it once the transition has been started.
            DrawScreen(pageBackground, -1);
            if (pageBackground != nullptr) g_effectPlayer.Start(pageBackground, kCrossFade);
            const Rect whole = {0, 0, 800, 600};
            if (pageBackground != nullptr && partsPicture != nullptr) pageBackground->Blit(0, 0, partsPicture, &whole);
            step = kStepList;
            break;
        }
        case kStepList: HandleInput(); break;
        case kStepOverwrite:
        case kStepDeleteAll: HandleDialogInput(); break;
        default: break;
    }
    return 0;
}

void SaveLoadScreen::SetHotZones() {
    if (step == kStepOverwrite || step == kStepDeleteAll) {
        ConfirmDialog::RegisterZones(kZoneYes, kZoneNo);
        return;
    }
    g_input.DisableAllZones();
    for (int32_t row = 0; row < kRows; ++row) g_input.SetHotZone(kFirstRowZone + row, 658, 105 + 48 * row, 128, 45);
    for (int32_t k = 0; k < kPages; ++k) g_input.SetHotZone(kFirstTabZone + k, 223 + 56 * k, 67, 48, 24);
    g_input.SetHotZone(kZoneDeleteAll, 415, 15, 120, 30);
    g_input.SetHotZone(kZoneBack, 665, 15, 120, 30);
    // The load and save buttons share the rectangle at (540, 15), so only one of them is
    // registered at a time. In load mode with no save mode on offer, that place has no zone.
    if (saveLoadMode == 0) {
        g_input.SetHotZone(kZoneToLoad, 540, 15, 120, 30);
    } else if (SaveModeOffered()) {
        g_input.SetHotZone(kZoneToSave, 540, 15, 120, 30);
    }
}

// Run does not present on this screen, so each redraw has to do it.
void SaveLoadScreen::Redraw() {
    DrawScreen(g_app.backSurface, hoverId);
    if (g_app.display != nullptr) g_app.display->PresentAll();
}

void SaveLoadScreen::RedrawDialog() {
    DrawDialog(g_app.backSurface, hoverId);
    if (g_app.display != nullptr) g_app.display->PresentAll();
}

// Moves hover and keyboard focus together to the zone under the pointer and tells whether the
// hover changed, so that callers redraw only when needed.
bool SaveLoadScreen::FollowPointer() {
    const int32_t zone = g_input.ZoneAt(g_app.mainWindow);
    const bool changed = zone != hoverId;
    hoverId = focusId = zone;
    return changed;
}

void SaveLoadScreen::HandleInput() {
    g_input.Poll();
    if (g_input.MouseMoved(g_app.mainWindow)) {
        if (FollowPointer()) Redraw();
        return;
    }
    const int32_t code = g_input.Current();
    switch (code) {
        case kInputLeftButton:
        case platform::VK_RETURN:
            // A result of 0 means that the action has already drawn, opened a question or left the
            // screen; redrawing the list then would cover it.
            if (Activate(hoverId) == 1) Redraw();
            break;
        case kInputRightButton:
        case platform::VK_ESCAPE: Return(false); break;
        case platform::VK_PRIOR:
        case kInputWheelForward:
            // Adding kPages first keeps the remainder from going negative: page 0 goes to kPages -
            // 1. The selected row belonged to the old page and is dropped.
            page = (page + kPages - 1) % kPages;
            selectedRow = -1;
            Redraw();
            // A wheel has no release: without this the next notch would count as a repeat.
            if (code == kInputWheelForward) g_input.Consume();
            break;
        case platform::VK_NEXT:
        case kInputWheelBack:
            page = (page + 1) % kPages;
            selectedRow = -1;
            Redraw();
            if (code == kInputWheelBack) g_input.Consume();
            break;
        case platform::VK_LEFT:
        case platform::VK_UP:
        case platform::VK_RIGHT:
        case platform::VK_DOWN:
            focusId = NextFocus(focusId, code);
            hoverId = focusId;
            Redraw();
            break;
        case 'F':
        case 'W': HandleDisplayKey(code); break;
        default:
            if (focusId == -1 && FollowPointer()) Redraw();
            break;
    }
}

void SaveLoadScreen::HandleDialogInput() {
    g_input.Poll();
    if (g_input.MouseMoved(g_app.mainWindow)) {
        if (FollowPointer()) RedrawDialog();
        return;
    }
    const int32_t code = g_input.Current();
    switch (code) {
        case kInputLeftButton:
        case platform::VK_RETURN:
            // The question's slot stays the one it was asked about; only its buttons answer.
            if (hoverId == kZoneYes || hoverId == kZoneNo) Activate(hoverId);
            break;
        case kInputRightButton:
        case platform::VK_ESCAPE: WriteThumbnail(false); break;
        case platform::VK_LEFT:
        case platform::VK_UP:
        case platform::VK_RIGHT:
        case platform::VK_DOWN:
            // With two buttons, every arrow swaps them; when neither has the focus, the first
            // arrow lands on Yes.
            focusId = focusId == kZoneYes ? kZoneNo : kZoneYes;
            hoverId = focusId;
            RedrawDialog();
            break;
        case 'F':
        case 'W': HandleDisplayKey(code); break;
        default:
            // Page keys and the wheel change nothing while a question is open.
            if (focusId == -1 && FollowPointer()) RedrawDialog();
            break;
    }
}

// Picks a set of four moves by the current focus, then one of them by the key. The arrow key codes
// are consecutive in the order left, up, right, down, so Down gives 3 and reads m.down; the moves
// array must keep that order.
int32_t SaveLoadScreen::NextFocus(int32_t f, int32_t key) const {
    const int32_t dir = key - platform::VK_LEFT;  // 0 Left, 1 Up, 2 Right, 3 Down
    if (dir < 0 || dir > 3) return f;
    const bool save = saveLoadMode == 0;
    const int32_t mode = save ? kZoneToLoad : kZoneToSave;
    struct Moves {
        int32_t left, up, right, down;
    };
    Moves m = {f, f, f, f};
    if (f == -1) {
        m = {0, 9, 0, 0};
    } else if (f == 0) {
        m = {0, kLastTabZone, 0, 1};
    } else if (f >= 1 && f <= 8) {
        m = {f, f - 1, f, f + 1};
    } else if (f == 9) {
        m = {9, 8, 9, kZoneBack};
    } else if (f == kFirstTabZone) {
        // The tabs form a ring for Left and Right, while Up leads to the back button and Down to
        // the first row.
        m = {kLastTabZone, kZoneBack, f + 1, 0};
    } else if (f > kFirstTabZone && f < kLastTabZone) {
        m = {f - 1, kZoneBack, f + 1, 0};
    } else if (f == kLastTabZone) {
        m = {f - 1, kZoneBack, kFirstTabZone, 0};
    } else if (f == kZoneToLoad) {
        m = {kZoneDeleteAll, 9, kZoneBack, kFirstTabZone};
    } else if (f == kZoneToSave) {
        m = {kZoneBack, 9, kZoneBack, kFirstTabZone};
    } else if (f == kZoneDeleteAll) {
        m = {kZoneBack, 9, mode, kFirstTabZone};
    } else if (f == kZoneBack) {
        m = {mode, 9, save ? kZoneDeleteAll : kZoneToSave, kLastTabZone};
    }
    const int32_t moves[4] = {m.left, m.up, m.right, m.down};
    return moves[dir];
}

int SaveLoadScreen::Activate(int32_t id) {
    if (id >= kFirstRowZone && id < kFirstRowZone + kRows) {
        selectedRow = id - kFirstRowZone;
        ClickSlot();
        return 0;
    }
    if (IsTab(id)) {
        page = id - kFirstTabZone;
        return 1;
    }
    switch (id) {
        case kZoneToLoad:
            // The mode changes first, because LoadPartsPicture and SetHotZones both read it.
            saveLoadMode = 1;
            LoadPartsPicture();
            SwitchModeZone(kZoneToSave);
            return 1;
        case kZoneToSave:
            if (SaveModeOffered()) {
                saveLoadMode = 0;
                LoadPartsPicture();
                SwitchModeZone(kZoneToLoad);
            }
            return 1;
        case kZoneDeleteAll: OpenDialog(kStepDeleteAll); return 0;
        case kZoneBack: Return(false); return 0;
        case kZoneYes:
            if (step == kStepDeleteAll) {
                DeleteAll();
                WriteThumbnail(false);
            } else if (step == kStepOverwrite) {
                SaveInto(questionSlot, true);
            }
            return 0;
        case kZoneNo: WriteThumbnail(false); return 0;
        default: return 1;
    }
}

void SaveLoadScreen::SwitchModeZone(int32_t zone) {
    // The button now leads back: its zone changes with the mode, and the cursor on it with it.
    SetHotZones();
    if (hoverId == kZoneToLoad || hoverId == kZoneToSave) hoverId = zone;
    if (focusId == kZoneToLoad || focusId == kZoneToSave) focusId = zone;
}

void SaveLoadScreen::OpenDialog(int32_t dialogStep) {
    step = dialogStep;
    // The question is composed once over the list in the back surface; RedrawDialog later repaints
    // only its buttons.
    ConfirmDialog::Compose(g_app.backSurface, dialogPicture, dialogStep == kStepOverwrite ? kStripOverwrite : kStripDeleteAll);
    // Consumed so that the press that opened the question does not answer it as well.
    g_input.Consume();
    SetHotZones();
    hoverId = focusId = -1;
    if (g_app.display != nullptr) g_app.display->PresentAll();
}

void SaveLoadScreen::DrawDialog(PixelSurface* target, int32_t hover) {
    ConfirmDialog::DrawButtons(target, dialogPicture, hover == kZoneYes, hover == kZoneNo);
}

// Decides by slot and mode: a used slot is asked about when saving and restored when loading. An
// empty one is saved into at once or, when loading, only brings the list back.
void SaveLoadScreen::ClickSlot() {
    const int32_t s = SelectedSlot();
    if (s < 0 || s >= SaveSlots::kSlotCount) return;
    const bool used = g_saveSlots.slots[s].used == 1;
    if (used && saveLoadMode == 0) {
        questionSlot = s;
        OpenDialog(kStepOverwrite);
        return;
    }
    if (used) {
        const int32_t opener = returnScreen;
        const int result = g_saveSlots.RestoreGame(s);
        g_input.Consume();
        if (result == -1) {
            // A damaged slot, or one emptied on disk meanwhile: the game stays as it is.
            platform::MessageBox(g_app.mainWindow, kUnreadable, g_app.identity.CStr(), platform::MB_OK | platform::MB_ICONEXCLAMATION);
            WriteThumbnail(false);
            return;
        }
        // Return reads loadedSlot to decide about the movie, so it is set before that call.
        loadedSlot = s;
        // The reopened choice keeps the text box on the picture under its plates.
        if (result == 1 && g_selectWindow.open) g_messageWindow.DrawWindow(g_selectWindow.screenCopy);
        if (opener == kScreenTitle || opener == kScreenTrialMenu) {
            g_app.SetScreen(kScreenGame);
            g_app.ResetCurrentScreen();
            if (Screen* game = g_app.GetScreen(kScreenGame)) game->Notify(kGameLoadedFromTitle);
            step = kStepStart;
            hoverId = focusId = previousId = -1;
            Return(true);
        } else {
            if (result == 2) g_selectWindow.Close();
            // Return(true) leaves step alone, unlike Return(false), so it is set here for the next
            // visit to start with loading.
            step = kStepStart;
            returnScreen = kScreenGame;
            Return(true);
        }
        return;
    }
    if (saveLoadMode == 0) {
        SaveInto(s, false);
    } else {
        WriteThumbnail(false);
    }
}

// Saves the slot first, then makes its picture from the stage. A new save copies the stage and
// draws an open choice onto the copy without a highlight. An overwrite with a choice open takes
// the first work surface and covers its rows 430 to 600 with those of the stage; with none open it
// uses the stage directly.
void SaveLoadScreen::SaveInto(int32_t slot, bool overwriting) {
    const int saved = g_saveSlots.SaveToSlot(slot);
    PixelSurface* stage = g_script.TintedCanvas();
    PixelSurface* source = stage;
    if (!overwriting) {
        if (newSaveSnapshot != nullptr && stage != nullptr) newSaveSnapshot->Blit(0, 0, stage, nullptr);
        if (g_selectWindow.open && newSaveSnapshot != nullptr) g_selectWindow.Draw(newSaveSnapshot, -1);
        source = newSaveSnapshot;
    } else if (g_selectWindow.open && overwriteSnapshot != nullptr && g_app.workSurfaces[0] != nullptr) {
        overwriteSnapshot->Blit(0, 0, g_app.workSurfaces[0], nullptr);
        const Rect bottom = {0, kWindowTop, 800, 600};
        if (stage != nullptr) overwriteSnapshot->Blit(0, kWindowTop, stage, &bottom);
        source = overwriteSnapshot;
    }
    bool made = false;
    if (source != nullptr && thumbnailResult != nullptr) {
        made = MakeThumbnail(source, thumbnailResult, kThumbnailWidth, kThumbnailHeight) == 1;
    }
    if (made && thumbnailLayer != nullptr) thumbnailLayer->Blit(0, 0, thumbnailResult, nullptr);
    // A picture is stored only if both the save and the thumbnail succeeded; the list comes back
    // either way.
    WriteThumbnail(saved == 1 && made);
}

void SaveLoadScreen::DeleteAll() { DeleteAllSlots(); }

// Returns 1 when the emptied slots have been written and 0 when the old ones were put back. The
// write comes before any thumbnail is deleted, so a failure keeps the pictures that still belong
// to their games.
int SaveLoadScreen::DeleteAllSlots() {
    auto before = std::make_unique<ScenarioState[]>(SaveSlots::kSlotCount);
    std::copy(g_saveSlots.slots, g_saveSlots.slots + SaveSlots::kSlotCount, before.get());
    for (int32_t n = 0; n < SaveSlots::kSlotCount; ++n) g_saveSlots.ClearSlot(n);
    if (g_saveSlots.WriteFile() != kStatusOk) {
        // The file still holds every game: so must the list.
        std::copy(before.get(), before.get() + SaveSlots::kSlotCount, g_saveSlots.slots);
        platform::MessageBox(g_app.mainWindow, kDeleteFailed, g_app.identity.CStr(), platform::MB_OK | platform::MB_ICONEXCLAMATION);
        return 0;
    }
    // A later save into an emptied slot without a thumbnail (an AutoSave) must not show the
    // deleted game's picture.
    for (int32_t n = 0; n < SaveSlots::kSlotCount; ++n) platform::DeleteFile(ThumbnailPath(n).c_str());
    return 1;
}

// Puts the tens digit at position 11 and the units at 12: slot 37 becomes p_SaveThumb37. Two
// digits tell slots 0 to 99 apart, and the caller's buffer needs at least 14 bytes.
void SaveLoadScreen::ThumbnailName(int32_t slot, char* name) {
    std::strcpy(name, "p_SaveThumb00");
    name[11] = static_cast<char>('0' + slot / 10 % 10);
    name[12] = static_cast<char>('0' + slot % 10);
}

std::string SaveLoadScreen::ThumbnailPath(int32_t slot) {
    char name[16];
    ThumbnailName(slot, name);
    // Nothing is put between the folder and cg, so programFolder has to end in a separator. A null
    // folder gives a path relative to the current directory.
    const char* folder = g_app.programFolder.CStr();
    return std::string(folder != nullptr ? folder : "") + "cg\\" + name + ".mrp";
}

void SaveLoadScreen::WriteThumbnail(bool write) {
    // Worked out before step, questionSlot and selectedRow are reset below, since the answer
    // depends on them. During an overwrite it is the slot the question was about.
    const int32_t slot = step == kStepOverwrite ? questionSlot : SelectedSlot();
    if (write && slot >= 0 && thumbnailLayer != nullptr) {
        PngCodec codec;
        codec.SaveContainer(ThumbnailPath(slot).c_str(), thumbnailLayer);
    }
    step = kStepList;
    SetHotZones();
    hoverId = focusId = previousId = -1;
    questionSlot = -1;
    DrawScreen(pageBackground, -1);
    if (pageBackground != nullptr) g_effectPlayer.Start(pageBackground, kCut);
    const Rect whole = {0, 0, 800, 600};
    if (pageBackground != nullptr && partsPicture != nullptr) pageBackground->Blit(0, 0, partsPicture, &whole);
    selectedRow = -1;
}

void SaveLoadScreen::Return(bool loaded) {
    g_app.SetScreen(returnScreen);
    if (!loaded) {
        if (SaveModeOffered()) {
            PixelSurface* picture = g_app.RedrawMessageWindow();
            if (picture != nullptr) g_effectPlayer.Start(picture, kCrossFade);
        }
        step = kStepStart;
    } else if (loadedSlot >= SaveSlots::kFirstMovieSlot && g_systemSettings.data.globalFlags[kMovieOffFlag] == 0 &&
               g_scenarioState.cutMovieName[0] != '\0') {
        // The loader has started the slot's looping movie already; the window takes its style.
        g_script.SetMessageWindowStyle(1);
    }
    hoverId = focusId = previousId = -1;
    g_input.Consume();
    // Some ten megabytes of pages and snapshots that only the next opening needs again; the
    // transition above has finished with them.
    ReleaseImages();
}
