// The Application's movie methods: where a movie file is found, its volume from the music level,
// the looping cut movie recorded for saving, and stop, pause, rate and polling.
#include <cstring>
#include <string>

#include "app/Application.h"
#include "app/Globals.h"
#include "app/SaveSlots.h"
#include "app/SystemSettings.h"
#include "platform/Movie.h"

namespace {

// The data disc's movie folder; the blank becomes the drive letter.
const char kDiscMoviePattern[] = " :\\setup\\movie\\";
// Global flag 10 keeps looping cut movies from playing.
constexpr int kNoLoopMovieFlag = 10;
const int32_t kWholeWindow[4] = {0, 0, 800, 600};

}  // namespace

void Application::InitMovies() {
    // The movies' sound plays through the sound manager's device (none: movies are silent).
    platform::SetMovieAudioDevice(soundManager.Device());
    moviePlayer.Init(mainWindow);
}

int32_t Application::StartMovieAt(const std::string& path, const int32_t* area, int32_t slot, bool looping) {
    if (looping) moviePlayer.loopFlag = 1;
    if (area == nullptr) return moviePlayer.PlayFull(path.c_str(), 0);
    return moviePlayer.PlayRect(path.c_str(), MovieArea{area[0], area[1], area[2], area[3]}, slot);
}

int32_t Application::PlayMovieFrom(const char* file, const int32_t* area, int32_t slot, bool looping) {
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

int Application::PlayMovie(const char* file, const int32_t* area, int32_t slot) {
    return PlayMovieFrom(file, area, slot, false);
}

int Application::PlayLoopMovie(const char* file, const int32_t* area, int32_t slot) {
    // The name may be the recorded one itself (a load restarts it): copy it first.
    char name[ScenarioState::kNameSize];
    std::strncpy(name, file != nullptr ? file : "", sizeof name - 1);
    name[sizeof name - 1] = 0;
    const int32_t* recorded = area != nullptr ? area : kWholeWindow;
    int32_t rect[4] = {recorded[0], recorded[1], recorded[2], recorded[3]};
    int result = 0;
    if (g_systemSettings.data.globalFlags[kNoLoopMovieFlag] == 0) result = PlayMovieFrom(name, area != nullptr ? rect : nullptr, slot, true);
    // Recorded even when the flag keeps it from playing, so that a save carries it.
    std::memcpy(g_scenarioState.cutMovieName, name, sizeof name);
    std::memcpy(g_scenarioState.cutMovieRect, rect, sizeof rect);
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

void Application::ShutdownMovies() {
    moviePlayer.Shutdown(1);
    platform::SetMovieAudioDevice(nullptr);
}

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
