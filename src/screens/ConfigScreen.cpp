#include "screens/ConfigScreen.h"

#include <cstring>

#include "app/Application.h"
#include "app/Globals.h"
#include "app/InputManager.h"
#include "app/ProgramEntry.h"
#include "app/SaveSlots.h"
#include "app/SystemSettings.h"
#include "debug/FlagWindow.h"
#include "effects/EffectPlayer.h"
#include "engine/String.h"
#include "engine/Surface.h"
#include "message/FontFamilyTable.h"
#include "message/MessageWindow.h"
#include "platform/Keys.h"
#include "screens/ConfirmDialog.h"
#include "screens/SaveLoadScreen.h"

namespace {

constexpr int32_t kCrossFade = 20;
constexpr int32_t kDefaultsStrip = 350;
constexpr int32_t kDeleteStrip = 380;
constexpr uint32_t kMaskBlack = 0xFF000000;

// Gives null when there is no display, so users of the result test each surface separately.
PixelSurface* NewSurface(int32_t kind) {
    return g_app.display != nullptr ? g_app.display->CreateDrawingSurface(kind) : nullptr;
}

void Destroy(PixelSurface*& surface) {
    if (surface != nullptr && g_app.display != nullptr) g_app.display->DestroySurface(surface);
    surface = nullptr;
}

// Maps level 1 to −4950 and level 100 to 0 in steps of 50. Level 0 is set apart because the
// formula would give just −5000.
int32_t LevelToAttenuation(int32_t level) { return level == 0 ? -9999 : level * 50 - 5000; }

}  // namespace

ConfigScreen::ConfigScreen() = default;

ConfigScreen::~ConfigScreen() { ReleaseImages(); }

// Takes the slider position 0 to 255; further right gives a smaller value. Position 0 gives 200,
// 128 gives 100, and 255 truncates to 0 and is raised to 1.
int32_t ConfigScreen::TextSpeedAt(int32_t v) {
    int32_t speed = static_cast<int32_t>((1.0 - v / 256.0) * 200);
    return speed < 1 ? 1 : speed;
}

// The same curve on a scale of 50: position 128 gives 25, and the last few positions all end at 1.
int32_t ConfigScreen::AutoSpeedAt(int32_t v) {
    int32_t speed = static_cast<int32_t>((1.0 - v / 256.0) * 50);
    return speed < 1 ? 1 : speed;
}

int32_t ConfigScreen::WrapListOffset(int32_t offset, int32_t count) {
    // Also keeps the modulo from dividing by zero when there are no fonts. With 8 fonts, offset −1
    // becomes 7.
    if (count <= 0) return 0;
    int32_t wrapped = offset % count;
    return wrapped < 0 ? wrapped + count : wrapped;
}

void ConfigScreen::LoadImages() {
    // `work` marks the whole set as loaded, so repeated calls cost nothing until ReleaseImages
    // clears it.
    if (work != nullptr) return;
    work = NewSurface(0);
    page1Image = NewSurface(0);
    page2Image = NewSurface(0);
    helpImage = NewSurface(0);
    styleImage = NewSurface(0);
    dialogImage = NewSurface(0);
    textMask = NewSurface(1);
    textColour = NewSurface(0);
    if (work != nullptr) work->Create(800, 600);
    if (textMask != nullptr && textMask->Create(400, 60) == kStatusOk) textMask->Fill(kMaskBlack, nullptr);
    if (textColour != nullptr) textColour->Create(400, 60);
    if (page1Image != nullptr) g_app.LoadImage(page1Image, "p_config");
    if (page2Image != nullptr) g_app.LoadImage(page2Image, "p_config2");
    if (helpImage != nullptr) g_app.LoadImage(helpImage, "p_config2b");
    if (styleImage != nullptr) g_app.LoadImage(styleImage, "p_message");
    if (dialogImage != nullptr) g_app.LoadImage(dialogImage, ConfirmDialog::PictureName());
    if (g_app.display != nullptr) layoutReady = layoutA.Attach(g_app.display, 640, 120) == kStatusOk;
    // Without a working layout the preview style stays unset; other code tests layoutReady before
    // it touches the layout.
    if (!layoutReady || layoutA.GetDefaultStyle(&styleA) != kStatusOk) return;
    LogFont& font = styleA.font.logFont;
    font.height = 18;
    font.width = 9;
    CopyTextCut(font.faceName, g_systemSettings.data.fontFace);
    styleA.font.textColor = 0x00FFFFFF;
    styleA.font.shadowColor = 0;
    styleA.font.shadowOn = 1;
    styleA.font.doubleDrawOn = 0;
    layoutA.SetStyle(&styleA);
    savedStyleA = styleA;
}

void ConfigScreen::ReleaseImages() {
    // Walks over the addresses of the members, so that Destroy nulls the members themselves and
    // not copies.
    for (PixelSurface** surface :
         {&work, &page1Image, &page2Image, &helpImage, &styleImage, &dialogImage, &textMask, &textColour}) {
        Destroy(*surface);
    }
    // Detached only if Attach succeeded, and the flag is cleared so that a second release skips
    // it.
    if (layoutReady) layoutA.Detach();
    layoutReady = false;
}

int ConfigScreen::Run() {
    switch (state) {
        case kStateFirst:
            LoadImages();
            TakeMixerSnapshot();
            chosenFace[0] = 0;
            state = kStateEnter;
            [[fallthrough]];
        case kStateEnter:
            LoadImages();  // given back when the screen was left
            savedMusicTrack = g_scenarioState.bgmTrack;
            g_scenarioState.bgmTrack = 0;
            state = kStateShow;
            [[fallthrough]];
        case kStateShow:
            if (page == 1) {
                ShowPage2();
                page = 0;
            } else {
                ShowPage();
            }
            break;
        case kStatePage2:
            HandleInputPage2();
            if (state == kStatePage2) DrawPage2Step();
            break;
        case kStateDragPage2:
            if (g_input.Current() == kInputLeftButton || g_input.Current() == kInputDrag) {
                DragSliderPage2(hovered);
            } else {
                state = kStatePage2;
                drawnValid = false;
            }
            break;
        case kStatePage1:
            HandleInputPage1();
            if (state == kStatePage1) DrawHoverPicture();
            break;
        case kStateDefaultsDialog:
        case kStateDeleteDialog: DialogInput(); break;
        case kStateDragPage1:
            if (g_input.Current() == kInputLeftButton || g_input.Current() == kInputDrag) {
                DragSlider(hovered);
            } else {
                state = kStatePage1;
            }
            break;
        default: break;
    }
    if (g_app.display != nullptr) g_app.display->PresentAll();
    return 0;
}

void ConfigScreen::ShowPage() {
    StopSamples();
    faceChanged = 0;
    playAll = 0;
    RegisterPage1Zones();
    const Rect whole = {0, 0, 800, 600};
    if (work != nullptr && page1Image != nullptr) work->Blit(0, 0, page1Image, &whole);
    // Starts the font list at the font in use, compared without regard to case. If it is not
    // installed, the offset stays as it was.
    for (int32_t i = 0; i < g_fontFamilies.count; ++i) {
        if (g_fontFamilies.names[i].CompareNoCase(g_systemSettings.data.fontFace) == 0) {
            listOffset = i;
            break;
        }
    }
    DrawPageState(work);
    DrawPreview(work, true);
    if (work != nullptr) g_effectPlayer.Start(work, kCrossFade);
    // The transition was started from the composed page; now `work` gets the plain page back,
    // without state marks or preview.
    if (work != nullptr && page1Image != nullptr) work->Blit(0, 0, page1Image, &whole);
    hovered = -1;
    state = kStatePage1;
    // −1 matches no opacity, which runs from 0 to 255.
    opacityShown = -1;
    drawnValid = false;
    page = 0;
}

void ConfigScreen::RegisterPage1Zones() {
    struct Zone {
        int32_t id, x, y, width, height;
    };
    // The three slider zones are 256 pixels wide, one pixel per value; Activate and its bar test
    // rely on the same left edge, 459.
    static constexpr Zone kZones[] = {
        {kItemFullScreen, 70, 134, 120, 26}, {kItemWindow, 218, 134, 120, 26},
        {kItemEffectsOn, 70, 214, 120, 26},  {kItemEffectsOff, 218, 214, 120, 26},
        {kItemSkipUnread, 70, 323, 120, 26}, {kItemSkipReadOnly, 218, 323, 120, 26},
        {kItemStopSkip, 70, 385, 120, 26},   {kItemKeepSkip, 218, 385, 120, 26},
        {kItemTextSpeed, 459, 151, 256, 19}, {kItemAutoSpeed, 459, 196, 256, 19},
        {kItemOpacity, 459, 389, 256, 19},   {kItemReturn, 665, 15, 120, 30},
        {kItemDeleteAll, 540, 15, 120, 30},  {kItemDefaults, 415, 15, 120, 30},
        {kItemListUp, 419, 279, 72, 22},     {kItemListDown, 419, 309, 72, 22},
    };
    g_input.DisableAllZones();
    for (const Zone& z : kZones) g_input.SetHotZone(z.id, z.x, z.y, z.width, z.height);
    // The rows adjoin without gaps, 16 pixels each: row 2 starts at y 306.
    for (int32_t k = 0; k < kFontRows; ++k) g_input.SetHotZone(kItemFontRow0 + k, 503, 274 + 16 * k, 259, 16);
}

// Stores the choice and switches the display together, so setting and screen agree. Only 1 means
// full screen. Nothing is written to disk here.
void ConfigScreen::ApplyDisplay(int32_t fullScreen) {
    g_systemSettings.data.fullScreen = static_cast<uint8_t>(fullScreen);
    if (fullScreen == 1) {
        EnterFullScreen(800, 600);
    } else {
        RestoreDisplayMode();
    }
    g_app.CentreWindow();
}

void ConfigScreen::WriteSettings() {
    // Kept at once, so that a crash or a kill after the screen cannot lose the change.
    g_systemSettings.Save();
}

void ConfigScreen::OpenDialog(int32_t dialogState) {
    ConfirmDialog::Compose(g_app.backSurface, dialogImage,
                           dialogState == kStateDefaultsDialog ? kDefaultsStrip : kDeleteStrip);
    ConfirmDialog::RegisterZones(kItemYes, kItemNo);
    // Reset before drawing, so that the dialog opens with neither button highlighted.
    hovered = cursor = dialogHover = -1;
    // The state also records which question was asked; Activate reads it when yes is chosen.
    state = dialogState;
    DrawDialog();
}

void ConfigScreen::DrawDialog() {
    ConfirmDialog::DrawButtons(g_app.backSurface, dialogImage, hovered == kItemYes, hovered == kItemNo);
    // Remembers what was drawn, so DialogInput repaints only when the highlight changes.
    dialogHover = hovered;
}

void ConfigScreen::DialogInput() {
    g_input.Poll();
    if (g_input.MouseMoved(g_app.mainWindow)) {
        previous = hovered;
        hovered = cursor = g_input.ZoneAt(g_app.mainWindow);
    } else {
        int32_t code = g_input.Current();
        switch (code) {
            case kInputLeftButton:
            case platform::VK_RETURN:
                // A click or Return with neither button highlighted answers nothing.
                if (hovered == kItemYes || hovered == kItemNo) {
                    Activate();
                    // Activate has already set the next state, so the dialog must not be drawn
                    // again.
                    return;
                }
                break;
            case kInputRightButton:
            case platform::VK_ESCAPE:
                g_input.Consume();
                // Cancelling equals choosing no: the page is shown afresh, which also registers
                // its own zones again.
                state = kStateShow;
                return;
            case platform::VK_LEFT:
            case platform::VK_UP:
            case platform::VK_RIGHT:
            case platform::VK_DOWN:
                previous = cursor;
                // With two buttons any arrow just switches between them; with none chosen yet the
                // first press selects yes.
                cursor = cursor == kItemYes ? kItemNo : kItemYes;
                hovered = cursor;
                g_input.Consume();
                break;
            case 'F':
                ApplyDisplay(1);
                g_input.Consume();
                break;
            case 'W':
                ApplyDisplay(0);
                g_input.Consume();
                break;
            default: break;
        }
    }
    if (hovered != dialogHover) DrawDialog();
}

void ConfigScreen::Activate() {
    SystemData& data = g_systemSettings.data;
    const int32_t item = hovered;
    int32_t mouseX = 0, mouseY = 0;
    platform::GetCursorPos(g_app.mainWindow, &mouseX, &mouseY);
    // Limits the x position to 459..714, so the offset is 0 to 255 and fits the opacity's eight
    // bits. An activation with the mouse off the bar changes nothing.
    auto onBar = [&](int32_t top) { return mouseX >= 459 && mouseX <= 714 && mouseY >= top && mouseY <= top + 19; };
    switch (item) {
        case kItemFullScreen:
            // Picking the mode already active does not switch the display again.
            if (g_fullScreenActive != 1) ApplyDisplay(1);
            break;
        case kItemWindow:
            if (g_fullScreenActive == 1) ApplyDisplay(0);
            break;
        case kItemEffectsOn: data.effectMode = kEffectModeAll; break;
        case kItemEffectsOff: data.effectMode = kEffectModeNone; break;
        case kItemSkipReadOnly: data.skipUnread = 0; break;
        case kItemSkipUnread: data.skipUnread = 1; break;
        case kItemKeepSkip: data.keepSkipAfterChoice = 1; break;
        case kItemStopSkip: data.keepSkipAfterChoice = 0; break;
        case kItemTextSpeed:
            // A click at x 587 is position 128 and gives a speed of 100.
            if (onBar(151)) data.textSpeed = TextSpeedAt(mouseX - 459);
            break;
        case kItemAutoSpeed:
            if (onBar(196)) data.autoSpeed = AutoSpeedAt(mouseX - 459);
            break;
        case kItemOpacity:
            if (onBar(389)) data.windowOpacity = static_cast<uint8_t>(mouseX - 459);
            break;
        case kItemReturn: Leave(); return;
        case kItemDefaults:
        case kItemDeleteAll:
            // The press is used up before the dialog opens, so it does not remain pending for the
            // dialog.
            g_input.Consume();
            OpenDialog(item == kItemDefaults ? kStateDefaultsDialog : kStateDeleteDialog);
            return;
        case kItemListUp:
        case kItemListDown:
            // Wrapping lets the list scroll endlessly in both directions.
            listOffset = WrapListOffset(listOffset + (item == kItemListUp ? -kListStep : kListStep), g_fontFamilies.count);
            break;
        case kItemYes:
            if (state == kStateDefaultsDialog) {
                // Remembered beforehand, because `data` refers to the very settings that
                // SetDefaults overwrites; the display is then switched only if the mode really
                // changed.
                const uint8_t wasFullScreen = data.fullScreen;
                g_systemSettings.SetDefaults();
                if (data.fullScreen != wasFullScreen) ApplyDisplay(data.fullScreen);
                g_app.SetChannelVolume(g_app.musicHandle, data.volumes.musicLevel);
                // The preview keeps its own copy of the font name, so it has to follow the
                // restored default.
                CopyTextCut(styleA.font.logFont.faceName, data.fontFace);
                savedStyleA = styleA;
                if (layoutReady) layoutA.SetStyle(&styleA);
            } else if (state == kStateDeleteDialog) {
                // Clears the progress kept with the settings as well as the save slots: with
                // cgSeen zeroed the gallery shows its pictures locked again. The options
                // themselves stay as they are.
                std::memset(data.globalFlags, 0, sizeof data.globalFlags);
                std::memset(data.cgSeen, 0, sizeof data.cgSeen);
                std::memset(data.sceneUnlocked, 0, sizeof data.sceneUnlocked);
                std::memset(data.readMarks, 0, sizeof data.readMarks);
                SaveLoadScreen::DeleteAllSlots();
                g_flagWindow.RefreshGlobal();
            }
            // Saves for either question, so the reset or deletion is on disk before the page
            // returns.
            WriteSettings();
            g_input.Consume();
            state = kStateShow;
            return;
        case kItemNo:
            g_input.Consume();
            state = kStateShow;
            return;
        default:
            if (item >= kItemFontRow0 && item <= kItemFontRow3) ChooseFace(item - kItemFontRow0);
            break;
    }
    g_input.Consume();
}

void ConfigScreen::ChooseFace(int32_t row) {
    if (g_fontFamilies.count <= 0) return;
    // The visible rows wrap like the list: with 5 fonts, offset 4 and row 2 give index 1.
    const String& family = g_fontFamilies.names[WrapListOffset(listOffset + row, g_fontFamilies.count)];
    SystemData& data = g_systemSettings.data;
    CopyTextCut(chosenFace, family.CStr());
    CopyTextCut(data.fontFace, family.CStr());
    CopyTextCut(styleA.font.logFont.faceName, data.fontFace);
    // The preview layout works with the style handed to it, so the new font has to be set again.
    if (layoutReady) layoutA.SetStyle(&styleA);
    faceChanged = 1;
}

void ConfigScreen::RestartAmbientSounds() {
    // Every ambient sound the game had going comes back, each at its own row's level.
    for (int32_t n = 1; n <= 12 && n < ScenarioState::kLoopSoundCount; ++n) {
        const char* name = g_scenarioState.loopSounds[n];
        if (name[0] != 0) g_app.PlayAmbientSound(name, (n + 4) << 16);
    }
}

void ConfigScreen::Leave() {
    const VolumeSettings& levels = g_systemSettings.data.volumes;
    StopSamples();
    RestartAmbientSounds();
    g_app.StopMusic();
    if (returnScreen != kScreenTitle) {
        if (savedMusicTrack > 0) {
            g_app.PlayMusic(savedMusicTrack, 1);
        }
        g_app.SetChannelVolume(g_app.musicHandle, levels.musicLevel);
        g_app.moviePlayer.SetVolume(LevelToAttenuation(levels.musicLevel), -1);
    }
    g_messageWindow.SetBaseFace(g_systemSettings.data.fontFace);
    g_messageWindow.ApplyConfigColours();
    g_messageWindow.SetStyle(0);
    WriteSettings();
    g_app.SetScreen(returnScreen);
    if (returnScreen != kScreenTitle) g_effectPlayer.Start(g_app.RedrawMessageWindow(), kCrossFade);
    state = kStateEnter;
    hovered = cursor = previous = -1;
    g_input.Consume();
    // The pages' pictures are some thirteen megabytes that only the next opening needs again.
    ReleaseImages();
}
