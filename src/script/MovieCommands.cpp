// The movie commands: cut movies played once or looping in an area, their rate and pause, and
// the release of every movie.
#include "app/Application.h"
#include "app/Globals.h"
#include "message/MessageWindow.h"
#include "platform/Clock.h"
#include "script/Script.h"

namespace {

constexpr int kScanMode = 1;
// The game screen's state while a cut movie plays.
constexpr int kGameStateCutMovie = 9;
// How long a started movie may take before the scenario goes on regardless.
constexpr uint32_t kStartWait = 500;

void NotifyCurrentScreen(int code) {
    Screen* screen = g_app.GetScreen(g_app.currentScreen);
    if (screen) screen->Notify(code);
}

}  // namespace

const Script::HandlerRow Script::kMovieHandlers[] = {
    {kOpPlayCutMovie, &Script::OnPlayCutMovie},
    {kOpPlayCutMovieLoop, &Script::OnPlayCutMovie},
    {kOpPlayMovieRateSet, &Script::OnMovieRate},
    {kOpPlayMoviePause, &Script::OnMoviePause},
    {kOpReleaseMovie, &Script::OnReleaseMovie},
    {0, nullptr},
};

uint8_t Script::OnPlayCutMovie(const ScriptOpcodeInfo& info, const Operands& ops, int mode) {
    if (mode == kScanMode) return info.opcode;
    const int32_t slot = ops.items[0].value;
    const int32_t area[4] = {ops.items[1].value, ops.items[2].value, ops.items[3].value, ops.items[4].value};
    const char* name = Text(ops.items[5].value);
    const bool looping = info.opcode == kOpPlayCutMovieLoop;
    g_app.InitMovies();
    int32_t result = looping ? g_app.PlayLoopMovie(name, area, slot) : g_app.PlayMovie(name, area, slot);
    // A movie that did not start is not waited for: the scenario goes on at once.
    if (result == 0) {
        const uint32_t start = platform::GetTime();
        while (g_app.PollMovie() == 0 && !platform::TimeReached(platform::GetTime(), start + kStartWait)) {
            platform::Sleep(1);
        }
    }
    if (looping) {
        g_messageWindow.CaptureBackground(backCanvas);
    } else {
        NotifyCurrentScreen(kGameStateCutMovie);
    }
    return info.opcode;
}

uint8_t Script::OnMovieRate(const ScriptOpcodeInfo& info, const Operands& ops, int mode) {
    if (mode != kScanMode) g_app.SetMovieRate(ops.items[0].value, ops.items[1].value);
    return info.opcode;
}

uint8_t Script::OnMoviePause(const ScriptOpcodeInfo& info, const Operands& ops, int mode) {
    if (mode != kScanMode) g_app.ToggleMoviePause(ops.items[0].value);
    return info.opcode;
}

uint8_t Script::OnReleaseMovie(const ScriptOpcodeInfo& info, const Operands&, int mode) {
    if (mode == kScanMode) return info.opcode;
    g_app.StopMovies(-1);
    g_app.ReleaseMovie(-1);
    g_messageWindow.CaptureBackground(backCanvas);
    return info.opcode;
}
