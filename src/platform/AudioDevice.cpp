// The mixer behind the sound device: every buffer is a voice in one intrusive list, guarded by
// one mutex that the audio callback holds while it mixes a period and the other threads hold
// for a few field updates. Nothing in the mix allocates; PCM is freed outside the lock.
#include "platform/AudioDevice.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <mutex>
#include <new>

namespace platform {

namespace {

constexpr uint32_t kMaxBufferBytes = 256u * 1024u * 1024u;
constexpr int kFractionBits = 32;
constexpr uint64_t kFractionOne = uint64_t{1} << kFractionBits;
// Bounds the mixing array on the stack: 256 stereo frames are 512 floats, whatever length the
// callback asks for.
constexpr int32_t kMixChunkFrames = 256;

// Hundredths of a decibel to a linear gain; -10,000 is exact silence.
float GainOf(int32_t attenuation) {
    if (attenuation <= kAudioVolumeSilent) return 0.0f;
    if (attenuation >= 0) return 1.0f;
    // Dividing by 2000 combines the hundredths with the 20 of the amplitude decibel formula: -2000
    // gives 0.1 and -600 gives about 0.5.
    return static_cast<float>(std::pow(10.0, attenuation / 2000.0));
}

// Source frames to advance per output frame, in 32.32 fixed point. A source at half the output
// rate gives 0x80000000, which is 0.5.
uint64_t StepOf(uint32_t frequency) {
    return (static_cast<uint64_t>(frequency) << kFractionBits) / static_cast<uint64_t>(kAudioOutputRate);
}

}  // namespace

int64_t MixClockMicros() {
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// MixVoice has code for just these four channel and sample size pairs, so CreateBuffer rejects
// everything else here.
bool IsValidAudioFormat(const AudioFormat& format) {
    return (format.channels == 1 || format.channels == 2) && (format.bits == 8 || format.bits == 16) &&
           format.rate >= static_cast<int32_t>(kAudioFrequencyMin) && format.rate <= static_cast<int32_t>(kAudioFrequencyMax);
}

// Sample data shared by a buffer and its duplicates, freed with the last of them. frames counts
// whole frames only: 10 bytes of 16-bit stereo hold 2 frames, and the last 2 bytes are not played.
struct PcmStore {
    AudioFormat format;
    uint32_t size = 0;
    uint32_t frames = 0;
    std::unique_ptr<uint8_t[]> bytes;
};

struct AudioBuffer::Voice {
    std::shared_ptr<PcmStore> pcm;
    // Source position in frames, 32.32 fixed point: 64 bits hold any buffer's length.
    uint64_t position = 0;
    uint64_t step = 0;
    // 32.32 fixed point as the position: all frames taken, and those of the last mix.
    uint64_t taken = 0;
    uint64_t lastTaken = 0;
    int64_t takenAt = -1;  // MixClockMicros of the last mix, -1 for none
    int32_t volume = 0;
    int32_t pan = 0;
    uint32_t frequency = 0;
    // Gains are kept ready here so that the mix needs no power function. UpdateGains must follow
    // every change of volume or pan.
    float gainLeft = 1.0f;
    float gainRight = 1.0f;
    bool playing = false;
    bool looping = false;
    Voice* previous = nullptr;
    Voice* next = nullptr;

    void UpdateGains() {
        float gain = GainOf(volume);
        // Panning only weakens the opposite side: pan 600 leaves the right gain alone and
        // multiplies the left by about 0.5.
        gainLeft = gain * (pan > 0 ? GainOf(-pan) : 1.0f);
        gainRight = gain * (pan < 0 ? GainOf(pan) : 1.0f);
    }
    // Zero selects the PCM's own rate, so pcm must be set before this is called. The position is
    // left alone, and a playing voice goes on from the same place at the new speed.
    void SetFrequency(uint32_t hz) {
        if (hz == 0) hz = static_cast<uint32_t>(pcm->format.rate);
        frequency = std::clamp(hz, kAudioFrequencyMin, kAudioFrequencyMax);
        step = StepOf(frequency);
    }
};

class AudioMixer {
public:
    using Voice = AudioBuffer::Voice;

    void Link(Voice* voice) {
        std::lock_guard<std::mutex> hold(lock_);
        voice->next = head_;
        if (head_ != nullptr) head_->previous = voice;
        head_ = voice;
    }
    // Once this returns, no mix can be using the voice, because Mix holds the same lock for its
    // whole run. That is what lets the owner delete it.
    void Unlink(Voice* voice) {
        std::lock_guard<std::mutex> hold(lock_);
        if (voice->previous != nullptr) voice->previous->next = voice->next;
        else head_ = voice->next;
        if (voice->next != nullptr) voice->next->previous = voice->previous;
        voice->previous = voice->next = nullptr;
    }

    void Mix(int16_t* out, int32_t frames, int64_t atMicros) {
        std::lock_guard<std::mutex> hold(lock_);
        for (Voice* voice = head_; voice != nullptr; voice = voice->next) {
            if (!voice->playing) continue;
            voice->lastTaken = 0;
            voice->takenAt = atMicros;
        }
        float sum[kMixChunkFrames * 2];
        while (frames > 0) {
            int32_t count = std::min(frames, kMixChunkFrames);
            std::fill(sum, sum + count * 2, 0.0f);
            for (Voice* voice = head_; voice != nullptr; voice = voice->next) {
                if (!voice->playing) continue;
                const uint64_t advance = voice->step * static_cast<uint64_t>(count);
                voice->taken += advance;
                voice->lastTaken += advance;
                if (voice->gainLeft == 0.0f && voice->gainRight == 0.0f) Skip(voice, count);
                else MixVoice(voice, sum, count);
            }
            for (int32_t i = 0; i < count * 2; ++i) {
                float value = std::clamp(sum[i], -32768.0f, 32767.0f);
                out[i] = static_cast<int16_t>(std::lrint(value));
            }
            out += count * 2;
            frames -= count;
        }
    }

    std::mutex& Lock() { return lock_; }
    std::atomic<uint64_t> callbacks{0};

private:
    // Advances a silent voice as if it had been mixed.
    static void Skip(Voice* voice, int32_t frames) {
        uint64_t end = static_cast<uint64_t>(voice->pcm->frames) << kFractionBits;
        uint64_t position = voice->position + voice->step * static_cast<uint64_t>(frames);
        if (position >= end) {
            if (voice->looping) {
                // The remainder also covers several laps in one chunk. With 100 frames, position
                // 90 and step 2, ten output frames lead to 110 and so to 10. end is not zero,
                // because CreateBuffer demands at least one frame.
                position %= end;
            } else {
                // A voice that runs out is rewound, so the next Play begins at the start;
                // MixFormat does the same.
                position = 0;
                voice->playing = false;
            }
        }
        voice->position = position;
    }

    template <int Channels, int Bits>
    static float SampleAt(const uint8_t* bytes, uint32_t frame, int channel) {
        // 8-bit samples are unsigned around 128 and are scaled to the 16-bit range: 0 becomes
        // -32768, 128 becomes 0 and 255 becomes 32512.
        if (Bits == 8) return static_cast<float>((static_cast<int>(bytes[frame * Channels + channel]) - 128) * 256);
        int16_t value;
        // memcpy reads the sample without relying on the byte pointer's alignment.
        std::memcpy(&value, bytes + (static_cast<size_t>(frame) * Channels + channel) * 2, 2);
        return static_cast<float>(value);
    }

    // Resamples by linear interpolation and adds the result to sum. Channels and Bits are template
    // arguments so that the format tests are settled at compile time, not for every sample.
    template <int Channels, int Bits>
    static void MixFormat(Voice* voice, float* sum, int32_t frames) {
        const PcmStore& pcm = *voice->pcm;
        const uint8_t* bytes = pcm.bytes.get();
        const uint32_t last = pcm.frames - 1;
        const uint64_t end = static_cast<uint64_t>(pcm.frames) << kFractionBits;
        uint64_t position = voice->position;
        const uint64_t step = voice->step;
        const float gainLeft = voice->gainLeft, gainRight = voice->gainRight;
        for (int32_t i = 0; i < frames; ++i) {
            uint32_t frame = static_cast<uint32_t>(position >> kFractionBits);
            // The low 32 bits scaled to 0 up to 1: 0x80000000 is halfway between this frame and
            // the following one.
            float fraction = static_cast<float>(position & (kFractionOne - 1)) * (1.0f / 4294967296.0f);
            // The frame after the last is the first when looping, else silence.
            uint32_t following = frame < last ? frame + 1 : 0;
            bool hasFollowing = frame < last || voice->looping;
            float left0 = SampleAt<Channels, Bits>(bytes, frame, 0);
            float left1 = hasFollowing ? SampleAt<Channels, Bits>(bytes, following, 0) : 0.0f;
            // With samples 1000 and 2000 and a fraction of 0.25 this gives 1250. Mono uses the
            // same value on both sides.
            float left = left0 + (left1 - left0) * fraction;
            float right = left;
            if (Channels == 2) {
                float right0 = SampleAt<Channels, Bits>(bytes, frame, 1);
                float right1 = hasFollowing ? SampleAt<Channels, Bits>(bytes, following, 1) : 0.0f;
                right = right0 + (right1 - right0) * fraction;
            }
            sum[i * 2] += left * gainLeft;
            sum[i * 2 + 1] += right * gainRight;
            position += step;
            if (position >= end) {
                if (voice->looping) {
                    position %= end;
                } else {
                    position = 0;
                    voice->playing = false;
                    // The rest of the chunk gets nothing from this voice, and whatever other
                    // voices put in sum stays.
                    break;
                }
            }
        }
        voice->position = position;
    }

    static void MixVoice(Voice* voice, float* sum, int32_t frames) {
        const AudioFormat& format = voice->pcm->format;
        if (format.channels == 1) {
            if (format.bits == 8) MixFormat<1, 8>(voice, sum, frames);
            else MixFormat<1, 16>(voice, sum, frames);
        } else {
            if (format.bits == 8) MixFormat<2, 8>(voice, sum, frames);
            else MixFormat<2, 16>(voice, sum, frames);
        }
    }

    std::mutex lock_;
    Voice* head_ = nullptr;
};

// ---- AudioBuffer

AudioBuffer::AudioBuffer(std::shared_ptr<AudioMixer> mixer, Voice* voice) : mixer_(std::move(mixer)), voice_(voice) {
    // Linking makes the voice visible to the audio thread, so it must be fully set up by now. The
    // buffer owns it from here on.
    mixer_->Link(voice_);
}

AudioBuffer::~AudioBuffer() {
    mixer_->Unlink(voice_);
    delete voice_;  // drops its share of the PCM outside the lock
}

const AudioFormat& AudioBuffer::Format() const { return voice_->pcm->format; }

uint32_t AudioBuffer::Size() const { return voice_->pcm->size; }

// Gives direct pointers into the PCM for a range that may wrap past the end. In a 1000-byte
// buffer, offset 900 with 300 bytes gives 100 bytes in first and 200 from the start in second.
// Zero bytes means the whole buffer, as whole does, and then the offset is ignored.
bool AudioBuffer::Lock(uint32_t offset, uint32_t bytes, void** first, uint32_t* firstBytes, void** second,
                       uint32_t* secondBytes, bool whole) {
    if (first) *first = nullptr;
    if (firstBytes) *firstBytes = 0;
    if (second) *second = nullptr;
    if (secondBytes) *secondBytes = 0;
    PcmStore& pcm = *voice_->pcm;
    if (whole || bytes == 0) {
        offset = 0;
        bytes = pcm.size;
    }
    if (offset >= pcm.size || bytes > pcm.size || first == nullptr || firstBytes == nullptr) return false;
    uint32_t head = std::min(bytes, pcm.size - offset);
    *first = pcm.bytes.get() + offset;
    *firstBytes = head;
    if (head < bytes) {
        // A wrapped range can't be described without the second pair, so the call fails and clears
        // the first pair instead of returning part of it.
        if (second == nullptr || secondBytes == nullptr) {
            *first = nullptr;
            *firstBytes = 0;
            return false;
        }
        *second = pcm.bytes.get();
        *secondBytes = bytes - head;
    }
    return true;
}

// Nothing to do: Lock hands out the PCM itself, so there is no copy to write back.
void AudioBuffer::Unlock() {}

void AudioBuffer::Play(bool looping) {
    std::lock_guard<std::mutex> hold(mixer_->Lock());
    // A buffer started again runs its clock from the frames taken so far.
    if (!voice_->playing) voice_->lastTaken = 0;
    voice_->looping = looping;
    voice_->playing = true;
}

void AudioBuffer::PlayWith(int32_t volume, uint32_t frequency, bool looping) {
    std::lock_guard<std::mutex> hold(mixer_->Lock());
    voice_->volume = std::clamp(volume, kAudioVolumeSilent, kAudioVolumeFull);
    voice_->UpdateGains();
    if (frequency != 0) voice_->SetFrequency(frequency);
    if (!voice_->playing) voice_->lastTaken = 0;
    voice_->looping = looping;
    voice_->playing = true;
}

void AudioBuffer::Stop() {
    std::lock_guard<std::mutex> hold(mixer_->Lock());
    voice_->playing = false;
}

uint32_t AudioBuffer::GetStatus() const {
    std::lock_guard<std::mutex> hold(mixer_->Lock());
    if (!voice_->playing) return 0;
    // The looping flag is reported only while playing, though the field keeps its value after a
    // stop.
    return kAudioStatusPlaying | (voice_->looping ? kAudioStatusLooping : 0);
}

// Both results are byte offsets of whole frames: frame 1000 of 16-bit stereo is 4000. The write
// offset lies one output period ahead of a playing voice, wrapped at the end, and equals the play
// offset when stopped.
void AudioBuffer::GetCurrentPosition(uint32_t* play, uint32_t* write) const {
    std::lock_guard<std::mutex> hold(mixer_->Lock());
    const PcmStore& pcm = *voice_->pcm;
    uint32_t align = static_cast<uint32_t>(pcm.format.BlockAlign());
    uint64_t frame = voice_->position >> kFractionBits;
    if (play) *play = static_cast<uint32_t>(frame * align);
    if (write) {
        uint64_t ahead = (voice_->step * static_cast<uint64_t>(kAudioPeriodFrames)) >> kFractionBits;
        *write = static_cast<uint32_t>(((frame + (voice_->playing ? ahead : 0)) % pcm.frames) * align);
    }
}

void AudioBuffer::SetCurrentPosition(uint32_t offset) {
    std::lock_guard<std::mutex> hold(mixer_->Lock());
    const PcmStore& pcm = *voice_->pcm;
    // Rounds down to a frame and stops at the last one, which keeps the position below the end as
    // the mix requires. Offset 10 in 16-bit stereo becomes frame 2.
    uint64_t frame = std::min<uint64_t>(offset / static_cast<uint32_t>(pcm.format.BlockAlign()), pcm.frames - 1);
    voice_->position = frame << kFractionBits;
}

uint64_t AudioBuffer::FramesTaken() const {
    std::lock_guard<std::mutex> hold(mixer_->Lock());
    return voice_->taken >> kFractionBits;
}

uint64_t AudioBuffer::FramesPlayedAt(int64_t nowMicros) const {
    std::lock_guard<std::mutex> hold(mixer_->Lock());
    const Voice& voice = *voice_;
    if (!voice.playing || voice.takenAt < 0 || voice.lastTaken == 0 || nowMicros < voice.takenAt) {
        return voice.taken >> kFractionBits;
    }
    const uint64_t start = voice.taken - voice.lastTaken;
    // Frames at the buffer's frequency in the time since, 32.32 (a second or more is past any
    // period, and the cap applies).
    const uint64_t elapsed = std::min<uint64_t>(static_cast<uint64_t>(nowMicros - voice.takenAt), 1000000);
    const uint64_t product = elapsed * voice.frequency;
    const uint64_t since = ((product / 1000000) << kFractionBits) + ((product % 1000000) << kFractionBits) / 1000000;
    return (start + std::min(since, voice.lastTaken)) >> kFractionBits;
}

void AudioBuffer::SetVolume(int32_t volume) {
    std::lock_guard<std::mutex> hold(mixer_->Lock());
    voice_->volume = std::clamp(volume, kAudioVolumeSilent, kAudioVolumeFull);
    voice_->UpdateGains();
}

int32_t AudioBuffer::GetVolume() const {
    std::lock_guard<std::mutex> hold(mixer_->Lock());
    return voice_->volume;
}

void AudioBuffer::SetPan(int32_t pan) {
    std::lock_guard<std::mutex> hold(mixer_->Lock());
    voice_->pan = std::clamp(pan, kAudioPanLeft, kAudioPanRight);
    voice_->UpdateGains();
}

int32_t AudioBuffer::GetPan() const {
    std::lock_guard<std::mutex> hold(mixer_->Lock());
    return voice_->pan;
}

void AudioBuffer::SetFrequency(uint32_t frequency) {
    std::lock_guard<std::mutex> hold(mixer_->Lock());
    voice_->SetFrequency(frequency);
}

uint32_t AudioBuffer::GetFrequency() const {
    std::lock_guard<std::mutex> hold(mixer_->Lock());
    return voice_->frequency;
}

// The copy shares the samples, so data written through either buffer is heard in both. It doesn't
// take over volume, pan, frequency or position: it starts stopped, at the beginning, with the
// defaults.
std::unique_ptr<AudioBuffer> AudioBuffer::Duplicate() const {
    Voice* voice = new (std::nothrow) Voice;
    if (voice == nullptr) return nullptr;
    voice->pcm = voice_->pcm;  // the store is never replaced, so no lock is needed to share it
    voice->SetFrequency(0);
    voice->UpdateGains();
    AudioBuffer* buffer = new (std::nothrow) AudioBuffer(mixer_, voice);
    if (buffer == nullptr) {
        // No buffer was made to take ownership, so the voice has to be deleted here.
        delete voice;
        return nullptr;
    }
    return std::unique_ptr<AudioBuffer>(buffer);
}

// ---- AudioDevice

AudioDevice::AudioDevice() : mixer_(std::make_shared<AudioMixer>()) {}

// The device is closed in the body, before the mixer_ member is released, because the callback
// holds only a raw pointer to the mixer. In pull mode the id is 0 and SDL was not started.
AudioDevice::~AudioDevice() {
    if (sdlDevice_ != 0) {
        SDL_CloseAudioDevice(sdlDevice_);  // waits for a running callback to end
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
}

namespace {
void SDLCALL FillFromMixer(void* user, Uint8* stream, int length) {
    auto* mixer = static_cast<AudioMixer*>(user);
    mixer->Mix(reinterpret_cast<int16_t*>(stream), length / static_cast<int>(sizeof(int16_t) * kAudioOutputChannels),
               MixClockMicros());
    mixer->callbacks.fetch_add(1, std::memory_order_relaxed);
}
}  // namespace

// Returns null on failure, after undoing its own SDL_InitSubSystem. sdlDevice_ is set only after a
// successful open, so the destructor doesn't quit the subsystem a second time on the failed path.
std::unique_ptr<AudioDevice> AudioDevice::Open() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return nullptr;
    std::unique_ptr<AudioDevice> device(new (std::nothrow) AudioDevice);
    if (device == nullptr) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    SDL_AudioSpec want{};
    want.freq = kAudioOutputRate;
    want.format = AUDIO_S16SYS;
    want.channels = kAudioOutputChannels;
    want.samples = kAudioPeriodFrames;
    want.callback = FillFromMixer;
    want.userdata = device->mixer_.get();
    SDL_AudioSpec have{};
    // No allowed changes: SDL converts to whatever the hardware takes.
    SDL_AudioDeviceID id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (id == 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    device->sdlDevice_ = id;
    // SDL opens devices paused; the callback begins to run from here.
    SDL_PauseAudioDevice(id, 0);
    return device;
}

// A device without SDL output: samples come out only when the caller asks for them through Mix.
// IsOpen is false for it.
std::unique_ptr<AudioDevice> AudioDevice::CreatePullMode() {
    return std::unique_ptr<AudioDevice>(new (std::nothrow) AudioDevice);
}

bool AudioDevice::IsOpen() const { return sdlDevice_ != 0; }

std::unique_ptr<AudioBuffer> AudioDevice::CreateBuffer(const AudioFormat& format, uint32_t bytes) {
    if (!IsValidAudioFormat(format)) return nullptr;
    uint32_t align = static_cast<uint32_t>(format.BlockAlign());
    // At least one whole frame is required, since the mix and the position code use frames - 1 and
    // take remainders by frames.
    if (bytes < align || bytes > kMaxBufferBytes) return nullptr;
    auto pcm = std::make_shared<PcmStore>();
    pcm->bytes.reset(new (std::nothrow) uint8_t[bytes]);
    if (pcm->bytes == nullptr) return nullptr;
    // A new buffer is silent until filled: the midpoint of unsigned 8-bit samples is 0x80, that of
    // signed 16-bit samples is 0.
    std::memset(pcm->bytes.get(), format.bits == 8 ? 0x80 : 0, bytes);
    pcm->format = format;
    pcm->size = bytes;
    pcm->frames = bytes / align;
    AudioBuffer::Voice* voice = new (std::nothrow) AudioBuffer::Voice;
    if (voice == nullptr) return nullptr;
    voice->pcm = std::move(pcm);
    voice->SetFrequency(0);
    voice->UpdateGains();
    AudioBuffer* buffer = new (std::nothrow) AudioBuffer(mixer_, voice);
    if (buffer == nullptr) {
        delete voice;
        return nullptr;
    }
    return std::unique_ptr<AudioBuffer>(buffer);
}

void AudioDevice::Mix(int16_t* out, int32_t frames, int64_t atMicros) {
    if (out == nullptr || frames <= 0) return;
    mixer_->Mix(out, frames, atMicros);
}

// Relaxed order is enough for a plain count; it says nothing about when other data becomes
// visible.
uint64_t AudioDevice::CallbackCount() const { return mixer_->callbacks.load(std::memory_order_relaxed); }

}  // namespace platform
