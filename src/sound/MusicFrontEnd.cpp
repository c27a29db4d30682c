// The Application's music methods: tracks by number, the one-entry queue that follows a
// fade-out, the per-pass service, the tick pump and the logo screen's silent track.
#include <cstdio>

#include "app/Application.h"
#include "app/Globals.h"
#include "app/SaveSlots.h"
#include "app/ScenarioState.h"
#include "app/SystemSettings.h"
#include "debug/FlagWindow.h"
#include "platform/Clock.h"

namespace {

constexpr int32_t kQueueFadeSeconds = 3;
constexpr uint32_t kTrackSettleMs = 100;

}  // namespace

int Application::FindTrack(int32_t track, String* path) {
    char name[16];
    std::snprintf(name, sizeof name, "%02d.eog", static_cast<int>(track));
    if (LocateBgm(path, name) == 1) return 1;
    std::snprintf(name, sizeof name, "%02d.wav", static_cast<int>(track));
    return LocateBgm(path, name);
}

void Application::StartTrackChannel(const String& path) {
    // Whatever the old channel held (a bare Ogg track or a failed open has no duration), it
    // goes: otherwise every such track would keep a channel until none is left.
    if (musicHandle != 0) soundManager.ReleaseChannel(musicHandle);
    const int32_t channel = soundManager.CreateMusic(path.CStr());
    musicHandle = soundManager.CreateDuplicate(channel);
    SetChannelVolume(musicHandle, g_systemSettings.data.volumes.musicLevel);
}

void Application::PlayMusic(int32_t track, int32_t looped) {
    ScenarioState& state = g_scenarioState;
    if (track == 0) {
        StopMusic();
    } else if (track == state.bgmTrack || g_systemSettings.data.musicOff != 0) {
        // Asked again for the track that is fading out to a queued one: it stays.
        if (track == state.bgmTrack && queuedTrack > 0 && soundManager.IsPlaying(musicHandle) == 1) {
            queuedTrack = -1;
            soundManager.CancelFade(musicHandle);
            SetChannelVolume(musicHandle, g_systemSettings.data.volumes.musicLevel);
        }
    } else {
        String path;
        if (FindTrack(track, &path) == 0) return;
        platform::Sleep(kTrackSettleMs);
        if (soundManager.IsPlaying(musicHandle) == 1) {
            queuedTrack = track;
            queuedTrackLoops = looped;
            FadeOutMusic(kQueueFadeSeconds);
        } else {
            StartTrackChannel(path);
            state.bgmTrack = static_cast<uint8_t>(track);
            if (looped == 1) {
                soundManager.PlayLoop(musicHandle, 0);
            } else {
                StopMusic();
                soundManager.PlayOnce(musicHandle);
            }
        }
    }
    ApplyPendingPitch(musicHandle, -1);
}

void Application::ServiceMusic() {
    if (soundManager.IsPlaying(musicHandle) == 1) return;
    ScenarioState& state = g_scenarioState;
    state.bgmTrack = 0;
    g_flagWindow.SetSoundText(0, " ");
    if (queuedTrack <= 0) return;
    String path;
    if (FindTrack(queuedTrack, &path) == 0) {
        queuedTrack = -1;
        return;
    }
    StartTrackChannel(path);
    state.bgmTrack = static_cast<uint8_t>(queuedTrack);
    if (queuedTrackLoops == 1) {
        soundManager.PlayLoop(musicHandle, 0);
    } else {
        soundManager.PlayOnce(musicHandle);
    }
    ApplyPendingPitch(musicHandle, -1);
    queuedTrack = -1;
    char text[12];
    std::snprintf(text, sizeof text, "%d", static_cast<int>(state.bgmTrack));
    g_flagWindow.SetSoundText(0, text);
}

void Application::FadeOutMusic(int32_t seconds) {
    if (musicHandle != 0 && soundManager.IsPlaying(musicHandle) == 1) soundManager.FadeOut(musicHandle, seconds);
}

void Application::StopMusic() {
    soundManager.Stop(musicHandle);
    g_scenarioState.bgmTrack = 0;
    queuedTrack = -1;
}

void Application::PumpMusic() { soundManager.OnTimer(musicHandle); }

void Application::PlaySilentTrack() {
    String path;
    if (FindTrack(0, &path) == 0) return;
    if (silentTrackHandle == 0 || soundManager.GetDuration(silentTrackHandle) == 0) {
        if (silentTrackHandle != 0) soundManager.ReleaseChannel(silentTrackHandle);
        silentTrackHandle = soundManager.CreateDuplicate(soundManager.CreateMusic(path.CStr()));
    }
    // Unheard from its first sample; it is never pumped.
    soundManager.SetVolume(silentTrackHandle, -10000);
    soundManager.PlayLoop(silentTrackHandle, 0);
}
