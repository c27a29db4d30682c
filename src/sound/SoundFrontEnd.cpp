// The Application's voice, sound-effect and ambient methods, the volume law and the pending
// pitch. Each kind of sound has a fixed channel; its level and mute come from the settings.
#include <cstddef>
#include <cstring>
#include <string>

#include "app/Application.h"
#include "app/Globals.h"
#include "app/SystemSettings.h"

namespace {

// The high half of a handle is the channel and the low half the duplicate, so 0x10000 is channel
// 1, duplicate 0.
constexpr int32_t kVoiceHandle = 0x10000;
constexpr int32_t kVoice2Handle = SoundManager::kSecondVoiceChannel << 16;
constexpr int32_t kEffectHandle = 0x30000;
constexpr int32_t kLoopEffectHandle = 0x40000;
// Both markers are negative so that they cannot be mistaken for a byte offset. Test for them
// before calling VolumeByte().
constexpr int32_t kNoSetting = -1;
constexpr int32_t kByName = -2;

// Where a fixed channel takes its level and mute: byte offsets into the volume set. Channel 11
// follows ambient level 4 and mute 4, as the settings screen sets and restores it.
struct ChannelSetting {
    // Both ends of the range belong to it.
    int32_t firstChannel;
    int32_t lastChannel;
    int32_t level;
    int32_t mute;
};

constexpr int32_t kAmbientLevel = offsetof(VolumeSettings, ambientLevel);
constexpr int32_t kAmbientMute = offsetof(VolumeSettings, ambientMute);

// The ranges do not overlap, so the order of the rows does not matter. Channel 9 falls in the row
// 8 to 10 and takes ambient level 3 and mute 3; channel 2 has no row.
constexpr ChannelSetting kChannelSettings[] = {
    {1, 1, kByName, offsetof(VolumeSettings, voiceMute)},
    {80, 80, kByName, kNoSetting},
    {3, 4, offsetof(VolumeSettings, effectLevel), offsetof(VolumeSettings, effectMute)},
    {5, 5, kAmbientLevel + 0, kAmbientMute + 0},
    {6, 6, kAmbientLevel + 1, kAmbientMute + 1},
    {7, 7, kAmbientLevel + 2, kAmbientMute + 2},
    {8, 10, kAmbientLevel + 3, kAmbientMute + 3},
    {11, 16, kAmbientLevel + 4, kAmbientMute + 4},
};

const ChannelSetting* SettingOf(int32_t handle) {
    // Only duplicate 0 of a channel has a setting: 0x50000 finds the row of channel 5, 0x50001
    // finds none.
    if ((handle & 0xFFFF) != 0) return nullptr;
    const int32_t channel = handle >> 16;
    for (const ChannelSetting& row : kChannelSettings) {
        if (channel >= row.firstChannel && channel <= row.lastChannel) return &row;
    }
    return nullptr;
}

uint8_t VolumeByte(int32_t offset) {
    return reinterpret_cast<const uint8_t*>(&g_systemSettings.data.volumes)[offset];
}

}  // namespace

int Application::VoiceAllowed(const char*) { return 1; }

int Application::VoiceVolume(const char* name) {
    // Only a name of exactly eight characters carries a speaker letter at its end. Any other name,
    // null included, plays at 100.
    if (name == nullptr || std::strlen(name) != 8) return 100;
    const VolumeSettings& v = g_systemSettings.data.volumes;
    if (name[7] == 'a') return v.voiceLevel;
    if (name[7] == 'b') return v.voice2Level;
    return 100;
}

// Turns a level in percent into hundredths of a decibel, after the channel's own mute and the
// master setting. Level 80 with master 50 becomes 40, and (40 - 100) * 50 gives -3000.
void Application::SetChannelVolume(int32_t handle, int level) {
    const VolumeSettings& v = g_systemSettings.data.volumes;
    int32_t mute = kNoSetting;
    // The music handle can change at run time, so it is compared directly and before the table.
    // Zero means no music and must not match handle 0.
    if (musicHandle != 0 && handle == musicHandle) {
        mute = offsetof(VolumeSettings, musicMute);
    } else if (const ChannelSetting* row = SettingOf(handle)) {
        mute = row->mute;
    }
    if (mute != kNoSetting && VolumeByte(mute) == 1) level = 0;
    if (v.masterMute == 1) {
        level = 0;
    } else {
        level = static_cast<int>(static_cast<double>(level) * v.masterLevel / 100.0);
    }
    int32_t attenuation = (level - 100) * 50;
    // The line would end at -5000 for level 0, which is still faintly audible, so it drops to near
    // silence there. Level 1 stays at -4950.
    if (attenuation <= -5000) attenuation = -9999;
    soundManager.SetVolume(handle, attenuation);
}

// A frequency of 0 or more wins over the pending one, and a negative one asks for PendingPitch.
// Either way the pending value is used up once something has been set.
void Application::ApplyPendingPitch(int32_t handle, int32_t frequency) {
    if (frequency < 0) frequency = PendingPitch;
    if (frequency < 0) return;
    soundManager.SetFrequency(handle, frequency);
    PendingPitch = -1;
}

int Application::PlayFixedSound(int32_t handle, const char* name, int32_t looped, int level) {
    if (name == nullptr) name = "";
    const std::string folder = voiceFolder.CStr();
    // The bare .eog name is tried first, then the voice folder's .eog and .wav. When the pack is
    // missing, the folder's .wav takes the first place too.
    const std::string candidates[3] = {
        voicePackMissing == 0 ? std::string(name) + ".eog" : folder + name + ".wav",
        folder + name + ".eog",
        folder + name + ".wav",
    };
    int found = 0;
    for (const std::string& candidate : candidates) {
        // Each try empties the channel before it loads, so a sound not found leaves the channel
        // silent. When the manager refuses sound it reports 1, which ends the search at the first
        // name.
        if (soundManager.LoadFixedByHandle(handle, candidate.c_str()) != 1) continue;
        // Level and pitch before the start, so that not one sample plays at full level.
        SetChannelVolume(handle, level);
        // This clears PendingPitch, so the call after the loop finds nothing left to apply.
        ApplyPendingPitch(handle, -1);
        if (looped != 0) {
            soundManager.PlayLoop(handle, 0);
        } else {
            soundManager.PlayOnce(handle);
        }
        found = 1;
        break;
    }
    // A missing sound still takes the pending pitch.
    ApplyPendingPitch(handle, -1);
    return found;
}

void Application::PlayVoice(const char* name, int32_t looped) {
    if (VoiceAllowed(name) == 0) return;
    PlayFixedSound(kVoiceHandle, name, looped, VoiceVolume(name));
}

void Application::PlayVoice2(const char* name, int32_t looped) {
    if (VoiceAllowed(name) == 0) return;
    PlayFixedSound(kVoice2Handle, name, looped, VoiceVolume(name));
}

void Application::StopVoice() {
    // The volume set here does not carry over, because PlayFixedSound() loads a new buffer and
    // sets its level again.
    soundManager.SetVolume(kVoiceHandle, -10000);
    soundManager.Stop(kVoiceHandle);
}

void Application::StopVoice2() {
    soundManager.SetVolume(kVoice2Handle, -10000);
    soundManager.Stop(kVoice2Handle);
}

void Application::PlaySoundEffect(const char* name, int32_t looped) {
    const int level = g_systemSettings.data.volumes.effectLevel;
    // One-shot and looping effects have separate channels, so a new one-shot does not cut off a
    // running loop.
    PlayFixedSound(looped == 0 ? kEffectHandle : kLoopEffectHandle, name, looped == 0 ? 0 : 1, level);
}

void Application::StopSoundEffect() {
    soundManager.SetVolume(kEffectHandle, -10000);
    soundManager.Stop(kEffectHandle);
}

void Application::StopLoopEffect() {
    soundManager.SetVolume(kLoopEffectHandle, -10000);
    soundManager.Stop(kLoopEffectHandle);
}

void Application::PlayAmbientSound(const char* name, int32_t handle) {
    const ChannelSetting* row = SettingOf(handle);
    // The voice rows hold a negative marker instead of an offset, so they play at 100 here, as
    // does a handle without a row.
    const int level = row != nullptr && row->level >= 0 ? VolumeByte(row->level) : 100;
    PlayFixedSound(handle, name, 1, level);
}

void Application::StopAmbientSound(int32_t handle) {
    soundManager.SetVolume(handle, -10000);
    soundManager.Stop(handle);
}
