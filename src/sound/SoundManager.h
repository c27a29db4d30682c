// The sound device and its table of channels. A channel holds a whole sound (SoundBuffer) or a
// streamed music track (MusicStream); a SoundHandle names a channel in its high 16 bits and a
// duplicate of it in the low 16. Without a working device every play is refused, the loaders
// report success, and the game goes on silently.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/PackFile.h"
#include "engine/String.h"
#include "platform/Window.h"

class SoundBuffer;
namespace platform {
class AudioDevice;
}

// The part that holds the sound pack: its reader, the window, the disabled flag and its path.
class SoundDevice {
public:
    virtual ~SoundDevice() = default;
    void SetDisabledFlag(int32_t flag) { disabled = flag; }

    PackFile soundPack;
    platform::WindowHandle window = nullptr;
    int32_t disabled = 0;
    String packPath;
};

class SoundManager : public SoundDevice {
public:
    // Channels below this are fixed channels of the front end, never handed out at run time.
    static constexpr int32_t kFirstRuntimeChannel = 27;
    // The second voice's fixed channel lies among the run-time ones; it is never handed out.
    static constexpr int32_t kSecondVoiceChannel = 80;
    static constexpr int32_t kMaxDuplicates = 10;

    SoundManager();
    SoundManager(const SoundManager&) = delete;
    SoundManager& operator=(const SoundManager&) = delete;
    ~SoundManager() override;

    // 0 (success) or an error code; the set-up failures after the device exists show a
    // "MESSAGE" box. 0 at once, doing nothing, when already initialised.
    int32_t Init(platform::WindowHandle window, const char* packPath, int32_t use3D, int32_t channelCount,
                 int32_t cooperativeLevel, int32_t outputChannels, int32_t rate, int32_t bits);
    int IsInitialised() const { return initialised_; }
    // Releases every channel and the device.
    void Shutdown();
    // Stores the flag and stops everything that plays.
    void SetDisabled(int32_t flag);

    // First free channel from 27 up (80 excepted); -1 when none.
    int32_t FindFreeChannel() const;
    // Run-time channels; -1 when refused or when no channel is free.
    int32_t CreateEffect(const char* name, int32_t duplicates);
    int32_t CreateBlank(int32_t channels, int32_t rate, int32_t bits);
    int32_t CreateMusic(const char* path);
    // The handle of the channel's next duplicate; 0 when none could be made.
    int32_t CreateDuplicate(int32_t channel);
    // Loads `name` into a fixed channel with one duplicate: 1 when it was made (and 1, doing
    // nothing, without a device), else 0.
    int LoadFixed(int32_t channel, const char* name);
    int LoadFixedByHandle(int32_t handle, const char* name);
    int LoadChannel3(const char* name);

    void PlayOnce(int32_t handle);
    void PlayLoop(int32_t handle, int32_t loopStart);
    void PlayLoopMs(int32_t handle, int32_t milliseconds);
    void Stop(int32_t handle);
    void QuickStop(int32_t handle, int32_t seconds);
    void QuickStopDefault(int32_t handle);
    void FadeOut(int32_t handle, int32_t seconds);
    void FadeOutAny(int32_t handle, int32_t seconds);
    // Ends a running music fade and leaves the level where the caller sets it.
    void CancelFade(int32_t handle);
    // Queues a track to follow the playing one; an empty name clears the queue.
    void QueueNext(int32_t handle, const char* name, int32_t volume, int32_t loop);
    // One fade step and refill of a music channel.
    void OnTimer(int32_t handle);

    int IsPlaying(int32_t handle) const;
    int32_t GetDuration(int32_t handle) const;
    uint32_t DataLength(int32_t handle) const;
    int32_t GetPosition(int32_t handle);
    int32_t GetFadeState(int32_t handle) const;
    // -10,000 when the channel or duplicate does not exist.
    int32_t GetVolume(int32_t handle) const;

    void SetFrequency(int32_t handle, int32_t hertz);
    void AddFrequency(int32_t handle, int32_t step);
    void SetPan(int32_t handle, int32_t pan);
    void AddPan(int32_t handle, int32_t step);
    void PanLeft(int32_t handle);
    void PanRight(int32_t handle);
    void SetVolume(int32_t handle, int32_t attenuation);
    void AddVolume(int32_t handle, int32_t step);
    void Seek(int32_t handle, int32_t milliseconds);
    void StopBuffer(int32_t handle);
    void PlayBuffer(int32_t handle, int32_t value);

    void StopAll();
    void ReleaseChannel(int32_t handle);
    void ReleaseAll();

    static void SplitHandle(int32_t handle, int32_t* channel, int32_t* duplicate);
    int32_t ChannelCount() const { return channelCount_; }
    // The channel object at `index`, or null when free or outside the table.
    SoundBuffer* Channel(int32_t index) const;

    // Test hook: when set, every call above that plays, stops, fades, loads, sets a volume or
    // a frequency, or makes or releases a channel appends one line ("play 0x10000", …).
    static std::vector<std::string>* trace;
    // Test hook: Init makes a device without output, mixed only through Device()->Mix.
    static bool pullModeForTests;
    platform::AudioDevice* Device() const { return device_.get(); }

private:
    bool Refused() const { return disabled == 1 || initialised_ == 0; }
    SoundBuffer* Find(int32_t handle, int32_t* duplicate) const;
    // Calls the per-duplicate setter on the sound the handle names; nothing when there is none.
    void ApplyToSound(int32_t handle, void (SoundBuffer::*set)(int32_t, int32_t), int32_t value);

    std::unique_ptr<platform::AudioDevice> device_;
    SoundBuffer** channels_ = nullptr;
    int32_t channelCount_ = 0;
    int initialised_ = 0;
    int32_t use3D_ = 0;
};
