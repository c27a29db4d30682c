// The sound output (stands in for a DirectSound 8 device and its secondary buffers).
// A device mixes every playing buffer into 44,100 Hz 16-bit stereo with a mixer of our own;
// an opened device feeds SDL's audio callback from it, a pull-mode device is mixed only when a
// caller asks (tests, benchmarks). Buffers keep the mixer alive, so a buffer may outlive its
// device (it then just no longer reaches the speakers).
//
// Threads: every call below may be made from any thread; each takes the one mixer lock for a
// few field updates only (never while a file is read or a sound decoded). One buffer object
// is used by one thread at a time.
#pragma once
#include <cstdint>
#include <memory>

namespace platform {

constexpr int32_t kAudioOutputRate = 44100;     // frames a second of the mix
constexpr int32_t kAudioOutputChannels = 2;     // interleaved left, right
constexpr int32_t kAudioPeriodFrames = 1024;    // frames asked for by each callback

constexpr int32_t kAudioVolumeSilent = -10000;  // hundredths of a decibel; exact silence
constexpr int32_t kAudioVolumeFull = 0;
constexpr int32_t kAudioPanLeft = -10000;       // the right side silent
constexpr int32_t kAudioPanCentre = 0;
constexpr int32_t kAudioPanRight = 10000;       // the left side silent
constexpr uint32_t kAudioFrequencyMin = 100;
constexpr uint32_t kAudioFrequencyMax = 100000;

// Status bits of a buffer (as DirectSound reports them).
constexpr uint32_t kAudioStatusPlaying = 0x1;
constexpr uint32_t kAudioStatusLooping = 0x4;

// PCM layout of a buffer: 8-bit unsigned (silence 0x80) or 16-bit signed little-endian,
// mono or stereo (channels interleaved), any rate from 100 to 100,000 Hz.
struct AudioFormat {
    int32_t channels = 2;
    int32_t rate = kAudioOutputRate;
    int32_t bits = 16;
    int32_t BlockAlign() const { return channels * bits / 8; }
};
bool IsValidAudioFormat(const AudioFormat& format);

// Microseconds of a steady clock (not the program's millisecond clock, which a test may stop),
// the time base of FramesPlayedAt.
int64_t MixClockMicros();

class AudioMixer;

// One secondary buffer: PCM bytes with a play cursor, volume, pan and frequency. A duplicate
// shares the bytes (a write through Lock is heard by both) and has its own cursor, volume, pan,
// frequency and play state. Destroying a buffer stops it.
class AudioBuffer {
public:
    ~AudioBuffer();
    AudioBuffer(const AudioBuffer&) = delete;
    AudioBuffer& operator=(const AudioBuffer&) = delete;

    const AudioFormat& Format() const;
    uint32_t Size() const;  // bytes

    // Stands in for IDirectSoundBuffer::Lock: write access to `bytes` bytes from `offset`
    // (0 bytes, or `whole`, means the whole buffer), split in two where the region wraps past
    // the end (`second` null and `secondBytes` 0 when it does not). False, with nothing given
    // out, for an offset at or past the size or a length above it. The memory is the buffer's
    // own: the mixer may read the part it is playing meanwhile, as the device would.
    bool Lock(uint32_t offset, uint32_t bytes, void** first, uint32_t* firstBytes, void** second,
              uint32_t* secondBytes, bool whole = false);
    // Ends a Lock; the written bytes are heard from the next mix on.
    void Unlock();

    // Starts playing from the play cursor, once (at the end it stops by itself and the cursor
    // goes back to 0, so that playing it again starts over) or looping over the whole buffer
    // (the end joins the start with no gap). Playing a buffer that plays only changes the
    // loop mode.
    void Play(bool looping);
    // Volume, frequency and play under one mixer lock, so that no mix hears the sound at its
    // old settings (a frequency of 0 keeps the current one).
    void PlayWith(int32_t volume, uint32_t frequency, bool looping);
    // Stops; the play cursor stays where it was.
    void Stop();
    uint32_t GetStatus() const;
    bool IsPlaying() const { return (GetStatus() & kAudioStatusPlaying) != 0; }

    // Byte offsets in the buffer. The play cursor is the next byte the mixer takes; the write
    // cursor is one mix period ahead of it (bytes before it may already be mixed), wrapped.
    void GetCurrentPosition(uint32_t* play, uint32_t* write) const;
    // Moves the play cursor (taken to a whole frame, clamped below the size).
    void SetCurrentPosition(uint32_t offset);

    // Frames of this buffer the mixer has taken since the buffer was made: a running count
    // that, unlike the play cursor, never wraps and is not moved by SetCurrentPosition.
    uint64_t FramesTaken() const;
    // The same as a clock that runs on evenly between the device's periods (an opened device
    // takes a period's frames at once, every 23 ms): the start of the frames taken last, plus
    // the time since they were taken at the buffer's frequency, up to their end. `nowMicros`
    // is MixClockMicros(); a pull-mode mix without a time, and a stopped buffer, give
    // FramesTaken.
    uint64_t FramesPlayedAt(int64_t nowMicros) const;

    // Hundredths of a decibel, clamped to -10,000 … 0. Gain 10^(volume / 2000); -10,000 is
    // exact silence (the buffer is skipped by the mixer, its cursor still advances).
    void SetVolume(int32_t volume);
    int32_t GetVolume() const;
    // -10,000 (left) … 10,000 (right), clamped: a pan towards one side attenuates the other by
    // the same law as the volume; the near side keeps its level.
    void SetPan(int32_t pan);
    int32_t GetPan() const;
    // Playback rate in Hz, clamped to 100 … 100,000 (0 goes back to the format's rate). The
    // mixer steps through the PCM by frequency / 44,100 frames per output frame, linearly
    // interpolated.
    void SetFrequency(uint32_t frequency);
    uint32_t GetFrequency() const;

    // A new buffer sharing these bytes, stopped, cursor 0, at full volume, centred, at the
    // format's rate. Null only when memory runs out.
    std::unique_ptr<AudioBuffer> Duplicate() const;

private:
    friend class AudioDevice;
    friend class AudioMixer;
    struct Voice;
    AudioBuffer(std::shared_ptr<AudioMixer> mixer, Voice* voice);
    std::shared_ptr<AudioMixer> mixer_;
    Voice* voice_;
};

class AudioDevice {
public:
    ~AudioDevice();
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;

    // Stands in for DirectSoundCreate8 and the primary buffer's format: opens SDL's default
    // output at 44,100 Hz, 16-bit stereo, about 1,024 frames a period, and starts its callback.
    // Null, without a message and without waiting, when there is no sound output or it cannot
    // be opened: the caller then plays nothing. SDL_AUDIODRIVER=dummy or disk opens and calls
    // back as a real device does.
    static std::unique_ptr<AudioDevice> Open();
    // A device with no output: nothing is heard, the mix runs only through Mix.
    static std::unique_ptr<AudioDevice> CreatePullMode();

    bool IsOpen() const;  // true for an opened device, false for a pull-mode one

    // Stands in for CreateSoundBuffer: a stopped buffer of `bytes` bytes (at least one whole
    // frame; a trailing part frame is never played) filled with the format's silence, cursor 0,
    // full volume, centred, at the format's rate. Null for a format outside the ranges above,
    // a size below one frame or above 256 MiB, or when memory runs out.
    std::unique_ptr<AudioBuffer> CreateBuffer(const AudioFormat& format, uint32_t bytes);

    // Pull mode: mixes the next `frames` frames of every playing buffer into `out` (frames × 2
    // interleaved samples), advancing their cursors, exactly as the callback does. On an opened
    // device it races the callback for the same buffers, so tests use pull-mode devices.
    // `atMicros` (MixClockMicros, or -1 for none) is when the frames are taken, for
    // FramesPlayedAt; the callback passes the time it runs.
    void Mix(int16_t* out, int32_t frames, int64_t atMicros = -1);

    // Test hook: the number of callbacks an opened device has run.
    uint64_t CallbackCount() const;

private:
    AudioDevice();
    std::shared_ptr<AudioMixer> mixer_;
    uint32_t sdlDevice_ = 0;
};

}  // namespace platform
