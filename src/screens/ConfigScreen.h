// The settings screen (screen 7). Page 1: display mode, transitions, skipping, text and auto
// speed, the text box opacity with a live preview of the text box, the message font from the
// installed families, and the two questions (restore the default options, delete all data).
#pragma once
#include <cstdint>

#include "app/Screen.h"
#include "engine/TextLayout.h"

class PixelSurface;

class ConfigScreen : public Screen {
public:
    enum State : int32_t {
        kStateFirst = 0,
        kStateEnter = 1,
        kStateShow = 2,
        kStatePage1 = 3,
        kStatePage2 = 4,
        kStateDefaultsDialog = 7,
        kStateDeleteDialog = 8,
        kStateDragPage1 = 11,
        kStateDragPage2 = 12,
    };
    // Page-1 items; each is also its hot zone's id.
    enum Item : int32_t {
        kItemFullScreen = 0,
        kItemWindow = 1,
        kItemEffectsOn = 2,
        kItemEffectsOff = 3,
        kItemSkipReadOnly = 4,
        kItemSkipUnread = 5,
        kItemKeepSkip = 6,
        kItemStopSkip = 7,
        kItemTextSpeed = 8,
        kItemAutoSpeed = 9,
        kItemOpacity = 22,
        kItemReturn = 31,
        kItemDefaults = 33,
        kItemDeleteAll = 34,
        kItemFontRow0 = 39,
        kItemFontRow3 = 42,
        kItemListUp = 44,
        kItemListDown = 45,
        kItemNo = 48,
        kItemYes = 49,
        // Page 2: the sliders 50 + row, the mute switches 62 + row (the master's is 60), the
        // sample switches 71 + row (play-all is 61), the presets 90 + k.
        kItemSlider0 = 50,
        kItemMasterMute = 60,
        kItemPlayAll = 61,
        kItemRowMute0 = 62,
        kItemSample0 = 71,
        kItemPreset0 = 90,
        kItemStorePreset = 96,
        kItemResetVolumes = 97,
    };
    static constexpr int32_t kMixerRows = 10;
    static constexpr int32_t kFontRows = 4;
    static constexpr int32_t kListStep = 5;

    ConfigScreen();
    ~ConfigScreen() override;

    void Reset() override { state = kStateFirst; }
    void ReleaseImages() override;
    int Run() override;
    int GetState() override { return state; }
    void Notify(int screen) override { returnScreen = screen; }
    void SetMode(int value) override { page = value; }

    // Text speed and auto speed of a slider position 0..256: the further right, the faster.
    static int32_t TextSpeedAt(int32_t v);
    static int32_t AutoSpeedAt(int32_t v);
    // The list offset brought into 0..count − 1, wrapping both ways; 0 without families.
    static int32_t WrapListOffset(int32_t offset, int32_t count);

    int32_t state = kStateFirst;
    int32_t hovered = -1;
    int32_t cursor = -1;
    int32_t previous = -1;
    int32_t returnScreen = 1;
    int32_t page = 0;
    int32_t listOffset = 0;
    char chosenFace[32] = {};
    int32_t opacityShown = -1;
    int32_t faceChanged = 0;
    int32_t savedMusicTrack = 0;
    // The mixer: mute copies of the ten rows (0 the master), which row's sample is audible.
    int32_t rowMute[kMixerRows] = {};
    int32_t playing[kMixerRows] = {};
    int32_t playAll = 0;

private:
    void LoadImages();
    void HandleInputPage1();
    // Polls the input; a pointer move (hover and any drag follow it) is all this frame handles.
    bool PollPointerMove();
    void Activate();
    void DialogInput();
    void Leave();
    void ShowPage();
    void OpenDialog(int32_t dialogState);
    void DrawDialog();
    void BeginDrag();
    void DragSlider(int32_t item);
    void MoveCursor(int32_t key);
    void ChangeSlider(int32_t item, int32_t delta);
    void RegisterPage1Zones();
    void ChooseFace(int32_t row);
    void ApplyDisplay(int32_t fullScreen);
    void WriteSettings();

    // Page 2.
    void TakeMixerSnapshot();
    void PlaySample(int32_t item, int32_t apply);
    void MuteSample(int32_t item);
    void ApplyPlayingSamples();
    void SilenceAllSamples();
    void StopSamples();
    void RegisterPage2Zones();
    void ShowPage2();
    void HandleInputPage2();
    void ActivatePage2();
    void DragSliderPage2(int32_t item);
    void DrawNumber(PixelSurface* surface, int32_t x, int32_t y, int32_t value);
    void DrawLevel(PixelSurface* surface, int32_t row);
    void DrawPage2Hover(PixelSurface* surface);
    void DrawPage2Step();
    uint64_t MixerSignature() const;
    void RestartAmbientSounds();

    // Drawing.
    void DrawHoverPicture();
    void DrawPageState(PixelSurface* surface);
    void DrawOptionButtons(PixelSurface* surface);
    void DrawKnob(PixelSurface* surface, int32_t x, int32_t y, bool lit);
    void DrawKnobs(PixelSurface* surface);
    void DrawFontList(PixelSurface* surface);
    void DrawHoverMark(PixelSurface* surface);
    void DrawPreview(PixelSurface* surface, bool force);
    // White anti-aliased text through the text mask, at (x, y) within width × height.
    void DrawWhiteText(PixelSurface* surface, const char* face, int32_t height, int32_t width, int32_t x, int32_t y,
                       const char* text, int32_t areaWidth, int32_t areaHeight);
    int32_t KnobX(int32_t item) const;
    // What the page-1 picture shows, so that a step that changes nothing draws nothing.
    uint64_t PageSignature() const;

    PixelSurface* work = nullptr;
    PixelSurface* page1Image = nullptr;
    PixelSurface* page2Image = nullptr;
    PixelSurface* styleImage = nullptr;
    PixelSurface* textMask = nullptr;
    PixelSurface* textColour = nullptr;
    PixelSurface* dialogImage = nullptr;
    PixelSurface* helpImage = nullptr;
    TextStyle styleA = {};
    TextStyle savedStyleA = {};
    TextLayout layoutA;
    bool layoutReady = false;
    uint64_t drawnSignature = 0;
    bool drawnValid = false;
    int32_t dialogHover = -1;
};
