// The game screen's backlog view: the last messages on the log screen, scrolled by buttons,
// keys and the wheel, their voices replayed, and the cross-fade back to the game.
#include "app/Application.h"
#include "app/Globals.h"
#include "app/InputManager.h"
#include "app/ProgramEntry.h"
#include "effects/EffectPlayer.h"
#include "message/MessageWindow.h"
#include "platform/Keys.h"
#include "screens/GameScreen.h"

namespace {

constexpr int32_t kCrossFade = 20;

// The numbers are used as values: HandleBacklog indexes its step table with zones 0 to 3 and
// passes 4 to 6 unchanged to ReplayLogVoiceAt, so renumbering one means changing those uses too.
enum LogZone : int32_t {
    kOlderPage = 0,
    kOlder = 1,
    kNewer = 2,
    kNewerPage = 3,
    kFirstVoice = 4,
    kLastVoice = 6,
    kReturn = 7,
};

}  // namespace

// The first step only opens the log, draws its page and returns 1 without reading input. Each
// later step handles input, draws and returns 0.
int GameScreen::RunBacklog() {
    if (mode == kModeBacklogOpen) {
        g_messageWindow.OpenLogScreen();
        g_messageWindow.DrawLogPage();
        mode = kModeBacklog;
        return 1;
    }
    HandleBacklog();
    // HandleBacklog may just have closed the view and set kModeZones; the log buttons must then
    // stay off the game picture that CloseBacklog redrew.
    if (mode == kModeBacklog) {
        g_messageWindow.DrawLogButtons(g_app.backSurface, hoverId);
        if (g_app.currentScreen == kScreenGame) {
            g_updateRects.Flush();
            if (g_app.display != nullptr) g_app.display->PresentAll();
        }
    }
    DuckAmbient();
    return 0;
}

void GameScreen::ScrollBacklog(int32_t steps) {
    MessageWindow& log = g_messageWindow;
    // The top entry stops at logCount - 3. With 10 entries and logTop 6, a request for 3 older
    // steps moves to 7 and ends there, as 7 + 1 is not below 8. With three entries or fewer it
    // never rises from 0.
    for (; steps > 0 && log.logTop + 1 < log.logCount - 2; --steps) ++log.logTop;
    for (; steps < 0 && log.logTop > 0; ++steps) --log.logTop;
    log.DrawLogPage();
}

void GameScreen::HandleBacklog() {
    previousHover = hoverId != -1 ? hoverId : keyCursor;
    g_input.Poll();
    // A step in which the mouse moved only updates the hover; the input code is not looked at.
    if (g_input.MouseMoved(g_app.mainWindow)) {
        previousHover = hoverId;
        hoverId = g_input.ZoneAt(g_app.mainWindow);
        keyCursor = hoverId;
    } else {
        const int32_t code = g_input.Current();
        switch (code) {
            case kInputRightButton:
            case platform::VK_ESCAPE:
            case platform::VK_RIGHT:
                CloseBacklog();
                g_input.Consume();
                break;
            case kInputLeftButton: {
                // The log screen is a view of its own: its buttons answer even when the game's
                // text box was hidden and the log had no entry to show it again.
                const int32_t zone = hoverId != -1 ? hoverId : keyCursor;
                if (zone >= kOlderPage && zone <= kNewerPage) {
                    // Indexed by zone: kOlderPage scrolls by 3, kNewerPage by -3. The sign follows
                    // ScrollBacklog, where positive means older.
                    static const int32_t kSteps[4] = {3, 1, -1, -3};
                    ScrollBacklog(kSteps[zone]);
                    g_input.Consume();
                } else if (zone >= kFirstVoice && zone <= kLastVoice) {
                    g_messageWindow.ReplayLogVoiceAt(zone);
                    g_input.Consume();
                } else if (zone == kReturn) {
                    CloseBacklog();
                    g_input.Consume();
                }
                break;
            }
            case platform::VK_UP:
            case kInputWheelForward:
                ScrollBacklog(1);
                g_input.Consume();
                break;
            case platform::VK_DOWN:
            case kInputWheelBack:
                ScrollBacklog(-1);
                g_input.Consume();
                break;
            case 'F':
            case 'W': HandleDisplayKey(code); break;
            default: break;
        }
    }
    // A cursor kept in keyCursor stands in for a missing hover, so that RunBacklog has a zone to
    // pass to DrawLogButtons.
    if (hoverId == -1 && keyCursor != -1) hoverId = keyCursor;
}

// Redraws the game picture and starts the fade to it. Leaving kModeBacklog here is what makes
// RunBacklog skip its own drawing in the same step.
void GameScreen::CloseBacklog() {
    g_messageWindow.ResetTextRect();
    PixelSurface* picture = g_app.RedrawMessageWindow();
    g_effectPlayer.Start(picture, kCrossFade);
    mode = kModeZones;
}
