// The game screen, where the scenario is played: it runs the interpreter to its next wait,
// reveals the message glyph by glyph, waits for a click, the auto timer or skip, serves the
// key, movie, event and timed waits, handles the button bar and the keys, and asks the yes/no
// questions of returning to the title and quitting.
#pragma once
#include <cstdint>

#include "app/Screen.h"

class PixelSurface;

// How reading proceeds; set through Screen::Notify by the interpreter, the message window, the
// save loader and the menus, and by the game screen itself for auto, skip and the hand-off.
enum GameState : int32_t {
    kGameReading = 1,
    kGameLoadedFromTitle = 2,
    kGameAuto = 3,
    kGameSkip = 6,
    kGameReplay = 7,
    kGameKeyWaitMovie = 8,
    kGameCutMovie = 9,
    kGameKeyWait = 11,
    kGamePaused = 12,
    kGameRevealed = 13,
    kGameNone = 14,
    kGameTrainer = 15,
    kGameAfterTrainer = 16,
    kGameAfterLoad = 17,
    kGameEventWait = 18,
};

class GameScreen : public Screen {
public:
    enum Mode : int32_t {
        kModeInit = 0,
        kModeZones = 1,
        kModeReading = 2,
        kModeTimedWait = 3,
        kModeDrawOnly = 4,
        kModeBacklogOpen = 7,
        kModeBacklog = 8,
        kModeQuitDialog = 10,
        kModeTitleDialog = 11,
        kModeEventWait = 12,
    };
    static constexpr int32_t kBarZoneCount = 9;
    static constexpr int32_t kYesZone = 20;
    static constexpr int32_t kNoZone = 21;
    static constexpr int32_t kVoiceHandle = 0x10000;

    ~GameScreen() override;
    void Reset() override { mode = kModeInit; }
    void ReleaseImages() override {}
    int Run() override;
    int GetState() override { return gameState; }
    void Notify(int code) override;
    void ResetHover() override { hoverId = keyCursor = previousHover = -1; }
    void SetTextWait(int ms) override { glyphWait = ms; }
    void SetLogEntry(int entry) override { shownEntry = entry; }

    void HandleInput();
    void HandleAutoInput();
    void HandlePausedInput();
    void Advance();
    void ArmTextWait();
    bool NextGlyphDue() const;
    void StartAuto();
    void ArmAutoTimer();
    int AutoTimerDue();
    void DuckAmbient();
    bool ShouldDrawBar() const;
    // The speaker's line is still being typed (and not paused), or its voice plays.
    bool Speaking() const;

    // Input while a choice window is open, and the hover update when the mouse moved.
    void HandleChoice();
    void ChoiceHover();
    // The backlog view (modes 7 and 8).
    void HandleBacklog();
    void CloseBacklog();
    // The calls that leave the game for the settings and save/load screens.
    void OpenConfig();
    void OpenConfigSound();
    void OpenSave();
    void OpenLoad();

    // The yes/no questions.
    void ShowTitleDialog();
    void ShowQuitDialog();
    void HandleDialog();
    void DrawDialogButtons(PixelSurface* surface, int32_t highlighted);
    // The event wait: a left click on an event area gives local flag 0 its value and reading
    // runs on; anything else waits.
    void HandleEventWait();

    // True while the script's timed wait runs; a test that finds it over clears the deadline.
    static bool TimedWaitRuns();

    int32_t mode = kModeInit;
    int32_t savedMode = 0;
    int32_t gameState = 0;
    int32_t keptState = 0;
    int32_t shownEntry = 0;
    int32_t hoverId = -1;
    int32_t keyCursor = -1;
    int32_t previousHover = -1;
    uint32_t autoDeadline = 0;
    int32_t autoArmed = 0;
    uint32_t nextGlyphTime = 0;
    int32_t glyphWait = 0;
    PixelSurface* dialogPicture = nullptr;

private:
    int RunReading();
    // Overlay, update list and the whole picture presented; 0, the result of a drawing step.
    int DrawStep();
    void RevealStep();
    void RevealAll();
    void PresentTextRect();
    void ShowWindowAgain();
    void ToggleWindow();
    // The bar button or zone under a click while reading.
    void ActOnZone(int32_t zone);
    void CursorUpdate();
    void SkipStep();
    void ReturnFromDialog();
    // Choice k (0-based) handed to the interpreter; the window closes and reading runs on.
    void Choose(int32_t k);
    // Acts on the zone of a click or Enter while a choice window is open.
    void ActOnChoiceZone(int32_t id);
    int RunBacklog();
    // Moves the log page `steps` entries older (positive) or newer (negative) and redraws it.
    void ScrollBacklog(int32_t steps);
    void OpenSettingsPage(int32_t page);
    void OpenSaveLoad(int32_t saveLoadMode, int32_t lowerKey, int32_t upperKey);
};
