#include "screens/GameScreen.h"

#include "app/Application.h"
#include "app/Globals.h"
#include "app/InputManager.h"
#include "app/ProgramEntry.h"
#include "app/SystemSettings.h"
#include "effects/EnvironmentEffect.h"
#include "effects/ScreenOverlay.h"
#include "engine/Surface.h"
#include "message/MessageWindow.h"
#include "platform/Clock.h"
#include "platform/Keys.h"
#include "screens/ConfirmDialog.h"
#include "script/Script.h"
#include "script/SelectWindow.h"

namespace {

constexpr int32_t kBarX = 198;
constexpr int32_t kBarPitch = 66;
constexpr int32_t kBarY = 457;
constexpr int32_t kBarWidth = 64;
constexpr int32_t kBarHeight = 18;
constexpr Rect kTextRect = {20, 456, 750, 595};
constexpr Rect kWindowRect = {0, 444, 800, 600};
// Milliseconds per unit of the auto speed setting: a setting of 50 waits 2000 ms.
constexpr uint32_t kAutoStep = 40;
constexpr uint32_t kVoicePollInterval = 20;
// Sound handles of ambient channels 5 and 6, with the channel number in the upper 16 bits.
constexpr int32_t kAmbientA = 0x50000;
constexpr int32_t kAmbientB = 0x60000;

// The values double as hot zone ids and fix each button's place: kBarTitle, 8, starts at 198 + 66
// * 8 = 726. Changing the order moves the zones.
enum BarButton : int32_t {
    kBarSave = 0,
    kBarLoad = 1,
    kBarConfig = 2,
    kBarSound = 3,
    kBarSkip = 4,
    kBarAuto = 5,
    kBarVoice = 6,
    kBarBacklog = 7,
    kBarTitle = 8,
};

void Present(const Rect& area) {
    if (g_app.display != nullptr) g_app.display->Present(&area);
}

void PresentAll() {
    if (g_app.display != nullptr) g_app.display->PresentAll();
}

bool WindowShown() { return g_messageWindow.shown != 0; }

// The states the interpreter sends when the scenario stops to wait.
bool ScriptWait(int32_t state) {
    return state == kGameKeyWaitMovie || state == kGameCutMovie || state == kGameKeyWait ||
           state == kGameTrainer || state == kGameEventWait;
}

}  // namespace

GameScreen::~GameScreen() {
    if (dialogPicture != nullptr && g_app.display != nullptr) g_app.display->DestroySurface(dialogPicture);
    dialogPicture = nullptr;
}

// More than a query: a wait whose time has come is cleared here, so later calls return false at
// once. A sleepUntil of 0 means no wait.
bool GameScreen::TimedWaitRuns() {
    if (g_app.sleepUntil == 0) return false;
    if (!platform::TimeReached(platform::GetTime(), static_cast<uint32_t>(g_app.sleepUntil))) return true;
    g_app.sleepUntil = 0;
    return false;
}

void GameScreen::Notify(int code) {
    if (code == kGameRevealed) {
        if (gameState == kGamePaused) gameState = keptState;
        return;
    }
    if (code == kGamePaused) {
        // Auto and skip run through click-wait points.
        if (gameState >= kGameAuto && gameState <= kGameSkip) return;
        // A line revealed at once passes all its pauses: the state to go back to stays the one
        // from before the first.
        if (gameState == kGamePaused) return;
        keptState = gameState;
        gameState = kGamePaused;
        return;
    }
    if (gameState == kGamePaused) {
        gameState = keptState;
        return;
    }
    if (code != kGameNone) gameState = code;
}

int GameScreen::Run() {
    switch (mode) {
        case kModeInit: {
            if (dialogPicture == nullptr && g_app.display != nullptr) {
                dialogPicture = g_app.display->CreateDrawingSurface(0);
                if (dialogPicture != nullptr) g_app.LoadImage(dialogPicture, ConfirmDialog::PictureName());
            }
            SystemData& data = g_systemSettings.data;
            g_messageWindow.SetBaseFace(data.fontFace);
            g_messageWindow.ApplyConfigColours();
            if (data.windowStyle >= 0 && data.windowStyle <= 4) g_messageWindow.SetStyle(data.windowStyle);
            mode = kModeZones;
            // A new game has already run the script, which may have stopped in a wait of its
            // own (a movie, a key, an event area, the trainer point): that wait stands.
            if (!ScriptWait(gameState)) gameState = kGameReading;
            // A scene replay starts here; a new game and a load have already run the script.
            if (g_script.replayMode != 0) g_script.RunUntilWait(0);
            return 1;
        }
        case kModeZones: {
            ResetHover();
            g_input.DisableAllZones();
            int32_t first = !g_selectWindow.open && g_script.replayMode != 0 ? kBarConfig : 0;
            for (int32_t i = first; i < kBarZoneCount; ++i) {
                g_input.SetHotZone(i, kBarX + kBarPitch * i, kBarY, kBarWidth, kBarHeight);
            }
            if (g_selectWindow.open) g_selectWindow.RegisterZones();
            mode = kModeReading;
            return 1;
        }
        case kModeReading: return RunReading();
        case kModeTimedWait:
            g_app.PollMovie();
            g_app.PumpMusic();
            if (TimedWaitRuns()) return DrawStep();
            g_app.sleepUntil = 0;
            g_app.sleepActive = 0;
            mode = savedMode;
            g_script.RunUntilWait(0);
            if (g_app.sleepActive != 0 || TimedWaitRuns()) {
                mode = kModeTimedWait;
                return 0;
            }
            return DrawStep();
        case kModeQuitDialog:
        case kModeTitleDialog:
            HandleDialog();
            if (g_app.currentScreen == kScreenGame) {
                g_screenOverlay.DrawVolume();
                g_screenOverlay.DrawQuickNotice();
                PresentAll();
            }
            return 0;
        case kModeEventWait:
            HandleEventWait();
            return DrawStep();
        case kModeBacklogOpen:
        case kModeBacklog: return RunBacklog();
        default: return DrawStep();
    }
}

int GameScreen::RunReading() {
    if (gameState == kGamePaused) {
        HandlePausedInput();
        return DrawStep();
    }
    g_app.PollMovie();
    switch (gameState) {
        case kGameKeyWaitMovie:
        case kGameCutMovie:
            g_input.Poll();
            if (g_input.AnyPending() || g_app.moviePlayer.IsPlaying() == 0) {
                g_app.StopMovies(-1);
                g_app.ReleaseMovie(-1);
                platform::Sleep(10);
                gameState = kGameReading;
                g_script.RunUntilWait(0);
            }
            return DrawStep();
        case kGameKeyWait:
            g_input.Poll();
            if (g_input.AnyPending()) {
                gameState = kGameReading;
                g_script.RunUntilWait(0);
            }
            return DrawStep();
        case kGameAfterLoad:
            shownEntry = 0;
            gameState = kGameReading;
            return 1;
        case kGameEventWait:
            g_script.RebuildEventZones();
            // Skip and auto ended here and the bar takes no clicks: neither its buttons nor a
            // lit badge stay on the picture.
            g_messageWindow.HideButtonBar(g_app.backSurface);
            mode = kModeEventWait;
            return 0;
        case kGameTrainer:      // screen 10 does not exist: the hand-off is skipped
        case kGameAfterTrainer:
            mode = kModeZones;
            g_script.RunUntilWait(0);
            gameState = kGameReading;
            return 0;
        default: break;
    }
    const bool autoMode = gameState == kGameAuto;
    if (TimedWaitRuns() || (!autoMode && g_app.sleepActive != 0)) {
        savedMode = mode;
        mode = kModeTimedWait;
        return 0;
    }
    if (g_selectWindow.open) {
        HandleChoice();
        if (mode != kModeQuitDialog && mode != kModeTitleDialog) {
            g_selectWindow.DrawHover(g_app.backSurface, hoverId);
            // Kept skip still shows its mark at a choice; auto does not.
            g_messageWindow.DrawButtonBar(g_app.backSurface, hoverId, 0, gameState == kGameSkip ? 1 : 0);
        }
    } else {
        HandleInput();
        if (ShouldDrawBar()) {
            g_messageWindow.DrawButtonBar(g_app.backSurface, hoverId, gameState == kGameAuto ? 1 : 0,
                                          gameState == kGameSkip ? 1 : 0);
        }
    }
    return DrawStep();
}

int GameScreen::DrawStep() {
    DuckAmbient();
    if (g_app.currentScreen != kScreenGame) return 0;
    // Rain, snow and petals move over the story; a choice holds them still under its plates.
    if (g_environmentEffect.Running() && !g_selectWindow.open) {
        g_environmentEffect.Step();
        g_environmentEffect.Draw();
    }
    g_screenOverlay.DrawCursor();
    if (!g_selectWindow.open) g_screenOverlay.DrawBlinks();
    g_screenOverlay.AnimateKutiAnimes(Speaking());
    g_screenOverlay.DrawVolume();
    g_screenOverlay.DrawQuickNotice();
    g_screenOverlay.DrawFullAnimes();
    g_updateRects.Flush();
    PresentAll();
    return 0;
}

bool GameScreen::Speaking() const {
    if (mode != kModeReading || g_selectWindow.open) return false;
    if (g_app.soundManager.IsPlaying(kVoiceHandle) != 0) return true;
    // A click-wait point in the middle of the line is a pause in the speech.
    return WindowShown() && gameState != kGamePaused && g_messageWindow.revealCursor != nullptr;
}

bool GameScreen::ShouldDrawBar() const {
    if (gameState == kGameEventWait || gameState == kGameKeyWait || gameState == kGameKeyWaitMovie ||
        gameState == kGameTrainer) {
        return false;
    }
    if (mode == kModeInit || mode == kModeQuitDialog || mode == kModeTitleDialog || mode == kModeEventWait) return false;
    if (g_app.currentScreen != kScreenGame || g_selectWindow.open) return false;
    // Tested last because the call can clear an elapsed wait.
    return !TimedWaitRuns();
}

bool GameScreen::NextGlyphDue() const { return platform::TimeReached(platform::GetTime(), nextGlyphTime); }

void GameScreen::PresentTextRect() { Present(kTextRect); }

void GameScreen::RevealAll() {
    // RevealGlyph returns 1 as long as it has shown a glyph, so the empty loop ends when the text
    // is complete.
    while (g_messageWindow.RevealGlyph(g_app.backSurface, 0, 0) == 1) {
    }
}

// Called after a glyph has appeared, to decide when the next one may. A speed or glyphWait of 1
// means no pacing: the rest appears at once. Otherwise a nonzero glyphWait overrides the setting:
// with speed 30 and glyphWait 100 the next glyph comes after 100 ms, with glyphWait 0 after 30.
void GameScreen::ArmTextWait() {
    const int32_t speed = g_systemSettings.data.textSpeed;
    if (speed == 1 || glyphWait == 1) {
        RevealAll();
        PresentTextRect();
        return;
    }
    nextGlyphTime = platform::GetTime() + static_cast<uint32_t>(glyphWait != 0 ? glyphWait : speed);
}

// Shows at most one glyph per step when there is pacing, and does nothing until the deadline set
// by ArmTextWait.
void GameScreen::RevealStep() {
    if (!NextGlyphDue()) return;
    int revealed = g_messageWindow.RevealGlyph(g_app.backSurface, 0, 0);
    if (revealed == 1) {
        ArmTextWait();
    } else if (gameState == kGameReading && g_input.AnyPending()) {
        // A click that arrived while the window was inactive still advances.
        g_script.RunUntilWait(0);
    }
}

// One press does one of two things. If text is still to come, it is completed and the script waits
// for the next press; otherwise the voice stops and the script runs on. A hidden window ignores
// the call.
void GameScreen::Advance() {
    if (!WindowShown()) return;
    // The test itself reveals a glyph, so RevealAll only has to draw the remainder.
    if (g_messageWindow.RevealGlyph(g_app.backSurface, 0, 0) == 1) {
        nextGlyphTime = 0;
        RevealAll();
        PresentTextRect();
        return;
    }
    g_app.StopVoice();
    g_script.RunUntilWait(0);
}

// Call it only while the window is hidden, since ToggleVisible would hide a shown one. The reveal
// restarts and runs to the end at once, so the reader gets the text back without the glyph pacing.
void GameScreen::ShowWindowAgain() {
    g_messageWindow.ToggleVisible(g_app.backSurface);
    g_messageWindow.RestartReveal(nullptr);
    RevealAll();
    PresentTextRect();
}

void GameScreen::ToggleWindow() {
    if (WindowShown()) {
        g_messageWindow.ToggleVisible(g_app.backSurface);
    } else {
        ShowWindowAgain();
    }
}

void GameScreen::ArmAutoTimer() {
    autoDeadline = platform::GetTime() + static_cast<uint32_t>(g_systemSettings.data.autoSpeed) * kAutoStep;
    // Keeps later steps from pushing the deadline back; AutoTimerDue clears it, so the next text
    // gets a full wait of its own.
    autoArmed = 1;
}

int GameScreen::AutoTimerDue() {
    if (!platform::TimeReached(platform::GetTime(), autoDeadline)) return 0;
    autoArmed = 0;
    return 1;
}

void GameScreen::StartAuto() {
    shownEntry = 0;
    gameState = kGameAuto;
    // Nonzero means text is still coming. HandleAutoInput then reveals the rest and arms the timer
    // itself.
    if (g_messageWindow.RevealGlyph(g_app.backSurface, 0, 0) != 0) return;
    if (autoArmed == 0) ArmAutoTimer();
    // The voice is tested first, so the timer is not used up while it plays. If the deadline
    // passes meanwhile, the script goes on as soon as the voice ends.
    if (g_app.soundManager.IsPlaying(kVoiceHandle) == 0 && AutoTimerDue()) {
        PresentAll();
        g_script.RunUntilWait(0);
    }
}

void GameScreen::DuckAmbient() {
    const VolumeSettings& v = g_systemSettings.data.volumes;
    const bool voicePlays = g_app.soundManager.IsPlaying(kVoiceHandle) != 0;
    // The end of a voice brings the ambient sounds back and lets auto run on: look again soon.
    if (voicePlays) platform::NoteDeadline(platform::GetTime() + kVoicePollInterval);
    const int32_t handles[2] = {kAmbientA, kAmbientB};
    for (int i = 0; i < 2; ++i) {
        if (g_app.soundManager.IsPlaying(handles[i]) == 0) continue;
        // Entries 0 and 1 are the normal levels of the two channels, and entry 2 is the level both
        // take while a voice plays, or silence when its mute is set. Writing them each step lets a
        // changed setting take effect at once.
        int level = voicePlays ? (v.ambientMute[2] != 0 ? 0 : v.ambientLevel[2]) : v.ambientLevel[i];
        g_app.SetChannelVolume(handles[i], level);
    }
}

// Remembers the old position before reading the new one. A zone under the mouse clears the
// keyboard cursor, so the mouse wins; away from the zones the keyboard cursor is kept.
void GameScreen::CursorUpdate() {
    previousHover = hoverId != -1 ? hoverId : keyCursor;
    platform::Sleep(0);
    g_input.Poll();
    hoverId = g_input.ZoneAt(g_app.mainWindow);
    if (hoverId != -1) keyCursor = -1;
}

void GameScreen::SkipStep() {
    if (WindowShown()) {
        RevealAll();
        Present(kWindowRect);
        g_script.RunUntilWait(0);
    }
    // The run may have ended in a wait that set the state itself (an event area, a key wait,
    // a movie): that wait must not be read over.
    if (gameState != kGameSkip) return;
    if (g_script.skipStop == 1) {
        gameState = kGameReading;
    } else if (g_input.Current() != 0 && !TimedWaitRuns()) {
        gameState = kGameReading;
    }
}

void GameScreen::ActOnZone(int32_t zone) {
    switch (zone) {
        case kBarSave:
            // The snapshot is taken while the game picture still stands, before the other screen
            // opens.
            g_app.SnapshotScreen();
            OpenSave();
            break;
        case kBarLoad:
            g_app.SnapshotScreen();
            OpenLoad();
            break;
        case kBarConfig:
            g_app.SnapshotScreen();
            OpenConfig();
            break;
        case kBarSound:
            g_app.SnapshotScreen();
            OpenConfigSound();
            break;
        case kBarBacklog:
            // The backlog is not opened here: the mode sends the next Run to RunBacklog.
            mode = kModeBacklogOpen;
            g_app.SnapshotScreen();
            break;
        case kBarSkip: gameState = kGameSkip; break;
        case kBarAuto: StartAuto(); break;
        case kBarVoice:
            g_messageWindow.ReplayLogVoice(0);
            g_input.Consume();
            break;
        case kBarTitle: ShowTitleDialog(); break;
        // Reached by -1 as well, so a click away from the bar advances the text.
        default:
            Advance();
            g_input.Consume();
            break;
    }
}

void GameScreen::HandleInput() {
    if (gameState == kGameAuto) {
        HandleAutoInput();
        return;
    }
    CursorUpdate();
    if (gameState == kGameSkip) {
        SkipStep();
    } else {
        int32_t code = g_input.Current();
        switch (code) {
            case kInputNone: RevealStep(); break;
            case kInputLeftButton:
                if (WindowShown()) {
                    ActOnZone(hoverId != -1 ? hoverId : keyCursor);
                } else {
                    ShowWindowAgain();
                }
                break;
            case kInputRightButton:
            case platform::VK_SPACE:
                // While a movie plays, the window can be neither hidden nor shown this way.
                if (g_app.moviePlayer.IsPlaying() == 0) ToggleWindow();
                break;
            // Does in one step what takes Advance two presses: completes the text, stops the voice
            // and runs the script.
            case kInputCtrl:
                if (WindowShown()) {
                    RevealAll();
                    PresentTextRect();
                    g_app.StopVoice();
                    g_script.RunUntilWait(0);
                    g_input.Consume();
                }
                break;
            case platform::VK_ESCAPE:
                ShowQuitDialog();
                g_input.Consume();
                break;
            case platform::VK_UP:
            case kInputWheelForward:
                mode = kModeBacklogOpen;
                g_app.SnapshotScreen();
                break;
            case 'C':
            case 'V':
                // Works only with the window shown; with it hidden the key has no effect.
                if (WindowShown()) {
                    g_app.SnapshotScreen();
                    if (code == 'C') {
                        OpenConfig();
                    } else {
                        OpenConfigSound();
                    }
                }
                break;
            case 'L':
            case 'S':
                if (WindowShown()) {
                    g_app.SnapshotScreen();
                    if (code == 'L') {
                        OpenLoad();
                    } else {
                        OpenSave();
                    }
                }
                break;
            case 'A':
                if (WindowShown()) StartAuto();
                break;
            case 'F':
            case 'W': HandleDisplayKey(code); break;
            case 'P':
                if (WindowShown()) {
                    nextGlyphTime = 0;
                    gameState = kGameSkip;
                }
                break;
            case 'Q':
                ShowTitleDialog();
                g_input.Consume();
                break;
            case 'R':
                g_messageWindow.ReplayLogVoice(0);
                g_input.Consume();
                break;
            // Needs its own case, or dragging would fall to the default and advance the text.
            case kInputDrag: break;
            // Enter has no case of its own and lands here, so it advances even with the keyboard
            // cursor on a button.
            default:
                Advance();
                g_input.Consume();
                break;
        }
    }
    // Without a zone under the mouse the keyboard cursor becomes the hover, so the bar highlights
    // it.
    if (hoverId == -1 && keyCursor != -1) hoverId = keyCursor;
}

void GameScreen::HandleAutoInput() {
    CursorUpdate();
    int32_t code = g_input.Current();
    switch (code) {
        case kInputNone: {
            if (!NextGlyphDue()) break;
            if (g_messageWindow.RevealGlyph(g_app.backSurface, 0, 0) == 1) {
                ArmTextWait();
                break;
            }
            // Armed only once the last glyph is out, so the wait counts from the complete text.
            if (autoArmed == 0) ArmAutoTimer();
            if (g_app.soundManager.IsPlaying(kVoiceHandle) == 0 && AutoTimerDue()) {
                PresentAll();
                g_script.RunUntilWait(0);
            }
            break;
        }
        case kInputLeftButton:
        case platform::VK_RETURN: {
            // Only skip and auto keep their meaning during auto. A click on another button, such
            // as save, advances the text and returns to normal reading without opening anything.
            int32_t zone = hoverId != -1 ? hoverId : keyCursor;
            if (zone == kBarSkip) {
                gameState = kGameSkip;
            } else if (zone == kBarAuto) {
                gameState = kGameReading;
            } else {
                Advance();
                gameState = kGameReading;
            }
            break;
        }
        case kInputCtrl:
        case 'A': gameState = kGameReading; break;
        case kInputRightButton:
        case platform::VK_SPACE:
            if (g_app.moviePlayer.IsPlaying() == 0) ToggleWindow();
            gameState = kGameReading;
            break;
        case 'C':
        case 'V':
            gameState = kGameReading;
            g_app.SnapshotScreen();
            if (code == 'C') {
                OpenConfig();
            } else {
                OpenConfigSound();
            }
            g_input.Consume();
            break;
        case 'L':
        case 'S':
            g_app.SnapshotScreen();
            if (code == 'L') {
                OpenLoad();
            } else {
                OpenSave();
            }
            gameState = kGameReading;
            g_input.Consume();
            break;
        case 'P':
            nextGlyphTime = 0;
            gameState = kGameSkip;
            break;
        case 'F':
        case 'W': HandleDisplayKey(code); break;
        // The wheel only ends auto here; turning it forward does not open the backlog as it does
        // in normal reading.
        case kInputWheelForward:
        case kInputWheelBack:
            gameState = kGameReading;
            g_input.Consume();
            break;
        default:
            Advance();
            gameState = kGameReading;
            break;
    }
    if (hoverId == -1 && keyCursor != -1) hoverId = keyCursor;
}

// Without input the pause stays. The display keys act without ending it, while P leaves it
// straight for skip.
void GameScreen::HandlePausedInput() {
    g_input.Poll();
    int32_t code = g_input.Current();
    switch (code) {
        case kInputNone: break;
        case 'C':
            if (WindowShown()) OpenConfig();
            break;
        case 'F':
        case 'W': HandleDisplayKey(code); break;
        case 'P':
            if (WindowShown()) {
                nextGlyphTime = 0;
                gameState = kGameSkip;
            }
            break;
        default:
            // The reveal goes on; the code stays pending for the reading step.
            gameState = kGameReading;
            g_screenOverlay.EraseCursor(nullptr);
            break;
    }
}
