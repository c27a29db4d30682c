// One in-memory sound channel for voices and effects: the sound decoded once (WaveSource)
// and copied into up to ten device buffers, its duplicates, so that it can sound several
// times at once. A duplicate is addressed by its index, the low half of a sound handle.
// Effects and 3D sound are not offered: nothing in the game turns them on.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/AudioDevice.h"
#include "sound/WaveSource.h"

constexpr int32_t kMaxDuplicates = 10;
constexpr int32_t kBlankPcmBytes = 88200;

constexpr int32_t kFrequencyMin = 100;
constexpr int32_t kFrequencyMax = 100000;
constexpr int32_t kPanLeft = -10000;
constexpr int32_t kPanRight = 10000;
constexpr int32_t kVolumeMin = -10000;  // `Attenuation`: hundredths of a decibel
constexpr int32_t kVolumeMax = 0;

// A sound handle: channel × 65,536 + duplicate.
using SoundHandle = int32_t;
inline SoundHandle MakeSoundHandle(int32_t channel, int32_t duplicate) {
    return static_cast<SoundHandle>((static_cast<uint32_t>(channel) << 16) | (static_cast<uint32_t>(duplicate) & 0xFFFFu));
}
inline int32_t HandleChannel(SoundHandle handle) { return static_cast<int32_t>(static_cast<uint32_t>(handle) >> 16); }
inline int32_t HandleDuplicate(SoundHandle handle) { return static_cast<int32_t>(static_cast<uint32_t>(handle) & 0xFFFFu); }

class SoundBuffer : public WaveSource {
public:
    SoundBuffer() = default;
    ~SoundBuffer() override;

    // Stops and frees every duplicate and the duplicate table, then the sound data.
    void Release() override;

    // Stream opening for the music stream (defined with it; here they give 0).
    virtual int32_t OpenWaveStream(const char* name);
    virtual int32_t OpenOggStream(const char* name);
    virtual int32_t ReadVorbisHeaders(uint32_t* byteCounter);

    // Reads the duplicate's play cursor as milliseconds and keeps it as the last known
    // position (0 without such a duplicate).
    virtual int32_t GetPosition(int32_t duplicate);
    // The sound pack the names are looked up in (owned by the sound manager).
    virtual void Attach(PackFile* pack, const String* packPath);
    // Loads `name` (WAVE, else packed sound / Ogg) for `count` duplicates. A count above 10,
    // or 0 or less, changes nothing. Only a sound that loads gets a duplicate table (count
    // empty entries; earlier duplicates released) and the count; a failed load leaves the
    // channel without either. Returns 1 when loaded, else 0.
    virtual int32_t Load(const char* name, int32_t count);
    // The music stream opens its file here; nothing for a whole sound.
    virtual int32_t Open(const char* name);
    // A silent sound of 88,200 bytes in that format with one duplicate; returns the duration
    // in ms (0 when the PCM could not be allocated).
    virtual int32_t CreateBlank(int32_t channels, int32_t rate, int32_t bits);
    // Makes (or refills) the duplicate at the next index on `device` with the PCM, cursor 0,
    // full volume, and moves the index round-robin; returns the index used, or -1 (no table,
    // no device, the device refused the buffer).
    virtual int32_t CreateDuplicate(platform::AudioDevice* device);

    // Setters clamp into range; they, the steps and GetVolume do nothing (GetVolume gives 0)
    // without a table or for an index outside the count or an unmade duplicate.
    virtual void SetFrequency(int32_t duplicate, int32_t frequency);
    virtual void AddFrequency(int32_t duplicate, int32_t step);
    virtual void SetPan(int32_t duplicate, int32_t pan);
    virtual void AddPan(int32_t duplicate, int32_t step);
    virtual void PanLeft(int32_t duplicate) { SetPan(duplicate, kPanLeft); }
    virtual void PanRight(int32_t duplicate) { SetPan(duplicate, kPanRight); }
    virtual void SetVolume(int32_t duplicate, int32_t volume);
    virtual void AddVolume(int32_t duplicate, int32_t step);
    virtual int32_t GetVolume(int32_t duplicate);
    // Current frequency and pan of a duplicate (0 without it), for the relative steps' callers.
    int32_t GetFrequency(int32_t duplicate);
    int32_t GetPan(int32_t duplicate);

    // Plays once from the current position (the position is recorded first).
    virtual void PlayOnce(int32_t duplicate);
    // Plays looping over the whole sound; the loop start means nothing to a whole sound.
    virtual void PlayLoop(int32_t duplicate, uint32_t loopStart);
    virtual void PlayLoopMs(int32_t duplicate, int32_t ms) { (void)ms; PlayLoop(duplicate, 0); }
    // A whole sound stops at once (and rewinds) instead of fading.
    virtual void FadeOut(int32_t duplicate, int32_t seconds);
    virtual void QuickStop(int32_t duplicate, int32_t seconds);
    // Rewinds to 0 and stops.
    virtual void Stop(int32_t duplicate);
    virtual void Seek(int32_t duplicate, int32_t ms);

    virtual int32_t IsPlaying(int32_t duplicate);
    virtual int32_t GetDuration() const { return durationMs_; }
    virtual int32_t GetPositionMs() const { return positionMs_; }
    virtual int32_t GetDuplicateCount() const { return duplicateCount_; }
    // The music stream stops and plays its ring with these; nothing here.
    virtual void StopBuffer() {}
    virtual void PlayBuffer() {}

    // The device buffer of a duplicate, or null (tests, the music stream).
    platform::AudioBuffer* Duplicate(int32_t duplicate);
    bool HasDuplicateTable() const { return !duplicates_.empty(); }

protected:
    // Duration from the PCM length and bytes a second (0 when either is 0).
    void UpdateDuration();
    // Empties the first `count` entries (or makes a table of `count` empty entries).
    void ResetDuplicateTable(int32_t count);

    std::vector<std::unique_ptr<platform::AudioBuffer>> duplicates_;
    uint32_t streamOggStart_ = 0;
};
