// The Application's movie methods: where a movie file is found, its volume from the music level,
// the looping cut movie recorded for saving, and stop, pause, rate and polling.
#include <cstring>
#include <string>

#include "app/Application.h"
#include "app/Globals.h"
#include "app/SaveSlots.h"
#include "app/SystemSettings.h"

namespace {

// The data disc's movie folder; the blank becomes the drive letter.
const char kDiscMoviePattern[] = " :\\setup\\movie\\";
// Global flag 10 keeps looping cut movies from playing.
constexpr int kNoLoopMovieFlag = 10;
const MovieArea kWholeWindow = {0, 0, 800, 600};

}  // namespace

void Application::InitMovies() { moviePlayer.Init(mainWindow); }

int32_t Application::StartMovieAt(const std::string& path, const MovieArea* area, int32_t slot, bool looping) {
    if (looping) moviePlayer.loopFlag = 1;
    return area != nullptr ? moviePlayer.PlayRect(path.c_str(), *area, slot) : moviePlayer.PlayFull(path.c_str(), 0);
}

int32_t Application::PlayMovieFrom(const char* file, const MovieArea* area, int32_t slot, bool looping) {
    if (file == nullptr) file = "";
    std::string path = std::string(programFolder.CStr()) + "movie\\" + file;
    int32_t result = StartMovieAt(path, area, slot, looping);
    if (result != 0) {
        char letter = FindDiscDrive();
        if (letter != 0) {
            std::string disc = std::string(kDiscMoviePattern) + file;
            disc[0] = letter;
            result = StartMovieAt(disc, area, slot, looping);
        }
    }
    moviePlayer.loopFlag = 0;
    moviePlayer.SetVolume(MovieAttenuation(g_systemSettings.data.volumes.musicLevel), -1);
    return result;
}

int32_t Application::PlayMovie(const char* file, const MovieArea* area, int32_t slot) {
    return PlayMovieFrom(file, area, slot, false);
}

int32_t Application::PlayLoopMovie(const char* file, const MovieArea* area, int32_t slot) {
    int32_t result = 0;
    if (g_systemSettings.data.globalFlags[kNoLoopMovieFlag] == 0) result = PlayMovieFrom(file, area, slot, true);
    // Recorded even when the flag keeps it from playing, so that a save carries it.
    const MovieArea& recorded = area != nullptr ? *area : kWholeWindow;
    std::strncpy(g_scenarioState.cutMovieName, file != nullptr ? file : "", ScenarioState::kNameSize - 1);
    g_scenarioState.cutMovieName[ScenarioState::kNameSize - 1] = 0;
    g_scenarioState.cutMovieRect[0] = recorded.x;
    g_scenarioState.cutMovieRect[1] = recorded.y;
    g_scenarioState.cutMovieRect[2] = recorded.width;
    g_scenarioState.cutMovieRect[3] = recorded.height;
    return result;
}

int Application::PollMovie() { return moviePlayer.Poll(); }

void Application::SetMovieRate(int32_t slot, int32_t tenths) {
    if (tenths <= 0) return;
    moviePlayer.SetRate(static_cast<double>(tenths) / 10.0, slot);
}

void Application::ToggleMoviePause(int32_t) {
    // One alternation for the whole program: the first toggle pauses.
    if (moviePauseToggles_++ % 2 == 0) {
        moviePlayer.Pause(0);
    } else {
        moviePlayer.Run(0);
    }
}

void Application::StopMovies(int32_t slot) {
    if (slot >= 0) return;
    for (int32_t i = 0; i < MoviePlayer::kSlotCount; ++i) moviePlayer.Stop(i);
}

void Application::ShutdownMovies() { moviePlayer.Shutdown(1); }

void Application::ReleaseMovie(int32_t) {
    g_scenarioState.cutMovieName[0] = 0;
    moviePlayer.Shutdown(1);
}

void Application::FinishMovie() {
    StopMovies(-1);
    ShutdownMovies();
    if (g_systemSettings.data.globalFlags[kNoLoopMovieFlag] != 0 || g_scenarioState.cutMovieName[0] == 0) return;
    // The looping movie covered the picture; the screen that follows starts from black.
    if (backSurface != nullptr) backSurface->Fill(0, nullptr);
    if (display != nullptr) display->PresentAll();
}
