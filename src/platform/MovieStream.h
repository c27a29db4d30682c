// Inside the movie graphs: one opened movie file with its demuxer, decoders and the sound path
// into the sound device. Used by one thread at a time (the graph's worker, or the caller under
// the manual clock); only the sound's end and clock are read from others.
#pragma once
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <mutex>
#include <vector>

struct AVFormatContext;
struct AVIOContext;
struct AVCodecContext;
struct AVPacket;
struct AVFrame;
struct SwrContext;

namespace platform {

class AudioDevice;
class AudioBuffer;

class MovieStream {
public:
    MovieStream() = default;
    MovieStream(const MovieStream&) = delete;
    MovieStream& operator=(const MovieStream&) = delete;
    ~MovieStream() { Close(); }

    // Reads the container from `file` (owned from now on) and opens the decoders; with a
    // device, the sound is prepared for it. 0 or a failure code of platform/Movie.h.
    int32_t OpenFile(FILE* file, AudioDevice* device);
    // The same over bytes in memory (not copied: they must outlive the stream).
    int32_t OpenMemory(const uint8_t* data, size_t size, AudioDevice* device);
    void Close();

    // Back to the start: demuxer, decoders and sound.
    void Rewind();
    int64_t Duration() const;  // 100-ns units, 0 when unknown

    // Sound. DecodeSound takes a sound packet; false (packet not taken) while the waiting sound
    // is full. DrainSound empties the decoder at the end of the file; true once it is empty.
    bool DecodeSound(const AVPacket* packet);
    bool DrainSound();
    // Writes waiting sound into the device buffer up to what it can hold ahead of the play
    // position (`clock`, microseconds of stream time, when the sound is not the clock). True
    // when something was written. The buffer starts with its first sound in it; with
    // `startEmpty` (the file gives no sound ahead of the pictures read so far) without.
    bool FeedSound(int64_t clock, bool startEmpty = false);
    // True when the sound plays through the device and its play position is the clock.
    bool SoundIsClock() const { return soundClock_; }
    int64_t SoundClock() const;  // microseconds of stream time played, running on between periods
    int64_t SoundEnd() const;    // microseconds: the end of the sound decoded so far
    bool SoundAheadOf(int64_t clock) const;
    void SetSoundRunning(bool running, double rate);
    void SetSoundRate(double rate);
    void SetSoundVolume(int32_t attenuation);

    AVFormatContext* format = nullptr;
    AVCodecContext* videoDecoder = nullptr;
    AVCodecContext* soundDecoder = nullptr;
    int videoIndex = -1;
    int soundIndex = -1;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
    int64_t frameDuration = 40000;  // microseconds a picture is shown
    bool endOfFile = false;
    bool videoFlushed = false;

private:
    int32_t OpenStreams(AudioDevice* device);
    void ResetSound();
    void DropPlayed(int64_t clockFrame);
    int StageConverted(const AVFrame* decoded);
    // Sets the resampler up for the sound format of `decoded`, which a stream may change on the
    // way; false when that format cannot be converted (the frame is then dropped).
    bool FitResampler(const AVFrame* decoded);

    FILE* file_ = nullptr;
    const uint8_t* memory_ = nullptr;
    size_t memorySize_ = 0;
    size_t memoryPos_ = 0;
    AVIOContext* io_ = nullptr;
    SwrContext* resampler_ = nullptr;
    // The sound format the resampler takes: sample format, rate, channel count.
    int resamplerFormat_ = -1;
    int resamplerRate_ = 0;
    int resamplerChannels_ = 0;
    AVFrame* soundFrame_ = nullptr;
    bool soundFlushed_ = false;
    bool running_ = false;  // set by the main thread, read by the decoding one, under startLock_

    // Decoded sound in the device's format, waiting to be written: frames of the stream's sound
    // time line from stagedStart_ on, in a ring.
    std::vector<int16_t> staging_;
    int64_t stagedStart_ = 0;
    int64_t stagedCount_ = 0;
    size_t stagingHead_ = 0;
    std::vector<int16_t> converted_;  // one decoded frame after conversion

    std::unique_ptr<AudioBuffer> buffer_;
    bool soundClock_ = false;
    int64_t written_ = 0;  // time-line frames written into the buffer
    // The buffer's frames taken when the time line was at 0 (its cursor then at 0 too).
    std::atomic<uint64_t> origin_{0};
    // `started_`: the buffer plays this pass through the stream; it starts only once the first
    // sound is in it. Under `startLock_` with the play and stop calls, as the main thread pauses
    // while the decoding one starts it.
    std::mutex startLock_;
    bool started_ = false;
    std::atomic<int64_t> soundEnd_{0};  // time-line frames decoded in all

    static int ReadPacket(void* opaque, uint8_t* buffer, int size);
    static int64_t Seek(void* opaque, int64_t offset, int whence);
};

}  // namespace platform
