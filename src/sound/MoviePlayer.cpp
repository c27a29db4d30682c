/*
 * Plays movies in a fixed set of slots, each holding one platform graph. Init makes the graphs
 * once; PlayFull and PlayRect then go through Start, which renders, places and runs the movie and
 * hands loopFlag to the slot. Poll has to be called regularly, because an ended movie is rewound
 * or stopped there. A slot is active once a movie is rendered in it and playing while that movie
 * counts as running; Stop clears only the second. Shutdown drops all of this, after which Init can
 * run again.
 */
#include "sound/MoviePlayer.h"

#include <cstring>

// Level 100 gives 0, level 50 gives -2500 and level 1 gives -4950. A level above 100 would give a
// positive value, which SetVolume refuses.
int32_t MovieAttenuation(int musicLevel) { return musicLevel <= 0 ? -9999 : musicLevel * 50 - 5000; }

int32_t MoviePlayer::Init(platform::WindowHandle owner) {
    if (initialised != 0) return 0;
    window = owner;
    if (CreateGraphs() != 0) {
        // Releases the graphs made before the one that failed.
        Shutdown(1);
        return 1;
    }
    initialised = 1;
    return 0;
}

int32_t MoviePlayer::CreateGraphs() {
    for (MovieSlot& slot : slots) {
        if (slot.graph == nullptr) slot.graph = platform::CreateMovieGraph();
        if (slot.graph == nullptr) return kFailed;
    }
    return 0;
}

int32_t MoviePlayer::Start(const char* path, const MovieArea& area, int32_t slot) {
    MovieSlot& s = slots[slot];
    // Rendering replaces whatever the graph held, so a stopped slot gets no second decoders.
    int32_t result = platform::RenderMovieFile(s.graph, path);
    if (result != 0) {
        s.active = 0;
        s.playing = 0;
        return result;
    }
    // Set before the window is placed, so that Stop can still hide and stop the movie if a later
    // step fails.
    s.active = 1;
    result = platform::SetMovieWindow(s.graph, window, area.x, area.y, area.width, area.height);
    if (result == 0) {
        platform::ShowMovieWindow(s.graph, true);
        result = platform::PauseMovie(s.graph);
    }
    if (result == 0) result = platform::RunMovie(s.graph);
    if (result != 0) return result;
    s.playing = 1;
    // The flag is used up only by a successful start; after a failure it stays set for the next
    // attempt.
    s.looping = loopFlag;
    loopFlag = 0;
    std::strncpy(lastPath, path, kPathSize - 1);
    lastPath[kPathSize - 1] = 0;
    return 0;
}

int32_t MoviePlayer::PlayFull(const char* path, int32_t) {
    if (slots[0].graph == nullptr || path == nullptr) return kFailed;
    if (slots[0].playing != 0) {
        Stop(0);
        return kFailed;
    }
    return Start(path, MovieArea{0, 0, 800, 600}, 0);
}

int32_t MoviePlayer::PlayRect(const char* path, const MovieArea& area, int32_t slot) {
    if (!ValidSlot(slot)) return platform::kMovieInvalidArgument;
    if (slots[slot].graph == nullptr || path == nullptr) return kFailed;
    int32_t result = Start(path, area, slot);
    if (result == 0) duration = platform::GetMovieDuration(slots[slot].graph);
    return result;
}

void MoviePlayer::Stop(int32_t slot) {
    if (!ValidSlot(slot)) return;
    MovieSlot& s = slots[slot];
    if (s.graph == nullptr) return;
    if (s.active != 0) {
        platform::ShowMovieWindow(s.graph, false);
        platform::StopMovie(s.graph);
        // The slot stays active, since its movie is still rendered in the graph.
        s.playing = 0;
    }
    s.looping = 0;
}

int MoviePlayer::Poll() {
    if (slots[0].graph == nullptr) return 0;
    for (int32_t i = 0; i < kSlotCount; ++i) {
        MovieSlot& s = slots[i];
        int32_t event = 0;
        // The event is asked for last, so idle slots are skipped without touching their graphs.
        if (s.active == 0 || s.playing == 0 || !platform::GetMovieEvent(s.graph, &event)) continue;
        if (event != platform::kMovieEventComplete) continue;
        if (s.looping != 0) {
            platform::SetMoviePosition(s.graph, 0);
        } else {
            Stop(i);
        }
    }
    return IsPlaying();
}

int MoviePlayer::IsPlaying() const {
    for (const MovieSlot& s : slots) {
        if (s.playing != 0) return 1;
    }
    return 0;
}

int MoviePlayer::IsSlotPlaying(int32_t slot) const { return ValidSlot(slot) && slots[slot].playing != 0 ? 1 : 0; }

int MoviePlayer::SetVolume(int32_t attenuation, int32_t slot) {
    // Beyond this check, inactive slots are passed over, so the result is 1 even when no slot is
    // active.
    if (attenuation < -10000 || attenuation > 0) return 0;
    int result = 1;
    for (int32_t i = 0; i < kSlotCount; ++i) {
        if ((slot != -1 && slot != i) || slots[i].active == 0) continue;
        if (platform::SetMovieVolume(slots[i].graph, attenuation) != 0) result = 0;
    }
    return result;
}

void MoviePlayer::SetRate(double rate, int32_t slot) {
    // Written as a negated comparison so that a NaN rate is refused as well.
    if (!ValidSlot(slot) || slots[slot].active == 0 || !(rate > 0.0)) return;
    platform::SetMovieRate(slots[slot].graph, rate);
}

// The playing flag is left alone, so IsPlaying still returns 1 for a paused movie.
void MoviePlayer::Pause(int32_t slot) {
    if (ValidSlot(slot) && slots[slot].active != 0) platform::PauseMovie(slots[slot].graph);
}

void MoviePlayer::Run(int32_t slot) {
    if (ValidSlot(slot) && slots[slot].active != 0) platform::RunMovie(slots[slot].graph);
}

void MoviePlayer::HideAll(int32_t) {
    for (MovieSlot& s : slots) {
        if (s.graph != nullptr) platform::ShowMovieWindow(s.graph, false);
    }
}

void MoviePlayer::ReleaseAll() {
    for (MovieSlot& s : slots) {
        platform::ReleaseMovieGraph(s.graph);
        // Clears the graph pointer and the flags together, so CreateGraphs will make a new graph
        // for the slot.
        s = MovieSlot();
    }
}

void MoviePlayer::Shutdown(int32_t flag) {
    // Hiding needs the graphs, so it comes before their release.
    HideAll(flag);
    ReleaseAll();
    loopFlag = 0;
    initialised = 0;
}
