// The load of a saved game: the slot's record becomes the current one, then music, stage,
// environment, sounds and movie come back and the scenario runs on from the recorded line.
#include <cstring>
#include <memory>

#include "app/Application.h"
#include "app/Globals.h"
#include "app/SaveSlots.h"
#include "debug/FlagWindow.h"
#include "effects/EnvironmentEffect.h"
#include "effects/ScreenOverlay.h"
#include "message/MessageWindow.h"
#include "screens/GameScreen.h"
#include "script/Script.h"
#include "script/SelectWindow.h"

namespace {

constexpr int32_t kAmbientEntries = 12;
constexpr int32_t kFirstAmbientChannel = 5;
constexpr int32_t kLoadedCode = 17;

void RestoreSounds(const ScenarioState& state) {
    if (state.loopSounds[0][0] != '\0') {
        g_app.PlaySoundEffect(state.loopSounds[0], 1);
    } else {
        g_app.StopSoundEffect();
        g_app.StopLoopEffect();
    }
    for (int32_t k = 1; k <= kAmbientEntries; ++k) {
        const int32_t handle = (kFirstAmbientChannel - 1 + k) << 16;
        if (state.loopSounds[k][0] != '\0') {
            g_app.PlayAmbientSound(state.loopSounds[k], handle);
            g_flagWindow.SetSoundText(k, state.loopSounds[k]);
        } else {
            g_app.StopAmbientSound(handle);
            g_flagWindow.SetSoundText(k, " ");
        }
    }
}

}  // namespace

int SaveSlots::RestoreGame(int32_t n) {
    if (n < 0 || n >= kSlotCount || slots[n].used != 1) return -1;
    // The file is read again; when it cannot be read, the slot in memory is the game.
    ReadFile();
    auto loaded = std::make_unique<ScenarioState>(slots[n]);
    if (loaded->used != 1 || !MakeUsable(loaded.get(), g_script.CodeEnd())) return -1;
    current = *loaded;

    g_messageWindow.ClearLog();
    const int32_t track = current.bgmTrack;
    current.bgmTrack = 0;
    g_app.StopMusic();
    g_app.PlayMusic(track, 1);
    if (Screen* screen = g_app.GetScreen(g_app.currentScreen)) screen->Notify(kLoadedCode);

    // Weather of the game left behind must not run over the loaded one (nor bring its picture
    // back); the loaded one starts on its own stage.
    g_environmentEffect.StopWithoutRestore();
    g_script.RestoreStage();
    if (current.envEffect != 0) g_environmentEffect.Start(current.envEffect);
    RestoreSounds(current);
    g_screenOverlay.CursorOff();
    if (Screen* game = g_app.GetScreen(kScreenGame)) {
        game->Notify(kGameReading);
        game->SetLogEntry(0);
    }
    if (n >= kFirstMovieSlot && current.cutMovieName[0] != '\0') {
        // The player records the movie into the current record again: hand it a copy.
        char name[ScenarioState::kNameSize];
        std::memcpy(name, current.cutMovieName, sizeof name);
        int32_t area[4];
        std::memcpy(area, current.cutMovieRect, sizeof area);
        g_app.InitMovies();
        g_app.PlayLoopMovie(name, area, 0);
    }

    int result = 2;
    if (current.trainerPoint == 1) {
        g_script.Jump(current.resumePos);
        g_script.RunUntilWait(0);
    } else if (current.commandPos != current.resumePos && current.resumePos != 0) {
        // Saved while a choice waited (or in a wait after the line): that command runs again.
        g_script.Jump(current.resumePos);
        g_script.RunUntilWait(0);
        result = 1;
    } else {
        g_selectWindow.Close();
        g_app.ResetCurrentScreenHover();
        g_script.Jump(current.resumePos);
        g_script.RunUntilWait(0);
    }
    if (g_script.debugMode == 1) g_flagWindow.RefreshLocal();
    g_flagWindow.RefreshGlobal();
    return result;
}
