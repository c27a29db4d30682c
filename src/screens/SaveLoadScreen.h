// The save/load screen: the 100 save slots as ten pages of ten rows, in save or load mode.
// Saving writes the slot with a 640×480 thumbnail picture; loading continues the game in the
// game screen. Opened by the game (either mode) and by the title and trial menus (load only).
#pragma once
#include <cstdint>
#include <string>

#include "app/Screen.h"
#include "engine/TextLayout.h"

class PixelSurface;

class SaveLoadScreen : public Screen {
public:
    enum Step : int32_t { kStepStart = 0, kStepShow = 1, kStepList = 3, kStepOverwrite = 4, kStepDeleteAll = 5 };
    enum Zone : int32_t {
        kFirstRowZone = 0,
        kFirstTabZone = 15,
        kLastTabZone = 24,
        kZoneToLoad = 30,
        kZoneToSave = 31,
        kZoneDeleteAll = 32,
        kZoneBack = 33,
        kZoneNo = 34,
        kZoneYes = 35,
    };
    static constexpr int32_t kRows = 10;
    static constexpr int32_t kPages = 10;
    static constexpr int32_t kCommentPreviewBytes = 120;

    SaveLoadScreen() = default;
    SaveLoadScreen(const SaveLoadScreen&) = delete;
    SaveLoadScreen& operator=(const SaveLoadScreen&) = delete;
    ~SaveLoadScreen() override;

    void Reset() override { step = kStepStart; }
    void ReleaseImages() override;
    int Run() override;
    void Notify(int screen) override { returnScreen = screen; }
    void SetMode(int value) override { saveLoadMode = value != 0 ? 1 : 0; }
    void ResetHover() override { hoverId = focusId = previousId = -1; }

    void LoadImages();
    void SetHotZones();
    void DrawPage(PixelSurface* target);
    void DrawScreen(PixelSurface* target, int32_t hover);
    void DrawDialog(PixelSurface* target, int32_t hover);
    void HandleInput();
    void HandleDialogInput();
    // Hover and focus follow the zone under the pointer; true when the hover changed.
    bool FollowPointer();
    // 1 when the list is to be redrawn.
    int Activate(int32_t id);
    void ClickSlot();
    void WriteThumbnail(bool write);
    void Return(bool loaded);

    // "@s012" and the slot's save time, or dashes for an empty slot.
    static std::string FormatSlotDate(int32_t slot);
    // The first `limit` bytes of a text, one byte fewer when the cut would split a character.
    static std::string CutWhole(const char* text, int32_t limit);
    // The next keyboard focus from `focus` for an arrow key (37 to 40).
    int32_t NextFocus(int32_t focus, int32_t key) const;
    // The slot of the selected row on this page, −1 for none.
    int32_t SelectedSlot() const { return selectedRow >= 0 ? page * kRows + selectedRow : -1; }
    // Empties every slot, writes the save file and removes the slots' thumbnails; when the
    // file cannot be written the player is told, the slots stay and the result is 0.
    static int DeleteAllSlots();
    // The thumbnail file of slot s: the program folder, "cg\p_SaveThumb" and two digits.
    static std::string ThumbnailPath(int32_t slot);
    static void ThumbnailName(int32_t slot, char* name);
    // True when the mode button is offered (never to a title or trial menu opener).
    bool SaveModeOffered() const { return returnScreen != kScreenTitle && returnScreen != kScreenTrialMenu; }

    int32_t step = kStepStart;
    int32_t hoverId = -1;
    int32_t focusId = -1;
    int32_t previousId = -1;
    int32_t returnScreen = kScreenGame;
    int32_t page = 0;
    int32_t selectedRow = -1;
    int32_t saveLoadMode = 0;
    // The slot a question was asked about, fixed while the question is open.
    int32_t questionSlot = -1;
    // The slot of the last load, for the looping movie on the way back.
    int32_t loadedSlot = -1;

    PixelSurface* pageBackground = nullptr;
    PixelSurface* partsPicture = nullptr;
    PixelSurface* thumbnailLayer = nullptr;
    PixelSurface* dialogPicture = nullptr;
    PixelSurface* spareSurface = nullptr;
    PixelSurface* newSaveSnapshot = nullptr;
    PixelSurface* overwriteSnapshot = nullptr;
    PixelSurface* thumbnailResult = nullptr;
    TextLayout textLayout;

private:
    void LoadPartsPicture();
    void Redraw();
    void RedrawDialog();
    void OpenDialog(int32_t dialogStep);
    void SwitchModeZone(int32_t zone);
    void DeleteAll();
    void SaveInto(int32_t slot, bool overwriting);
    void DrawRows(PixelSurface* target);
    void DrawInfo(PixelSurface* target, int32_t slot);
    void DrawDigits(PixelSurface* target, int32_t x, int32_t y, int32_t number, bool info);
    void RenderText(PixelSurface* target, int32_t x, int32_t y, const char* text);
};
