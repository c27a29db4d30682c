// The sound channel of a music track: instead of decoding the whole file it keeps a ring of
// four seconds in 16 chunks that always plays looping, and on every tick of a 60 ms timer the
// main thread refills the chunk the play cursor has just left with the next part of the track,
// raw samples of a WAVE file or samples decoded from an Ogg Vorbis (eog) stream. The track
// plays once or from a loop point, fades out along a cosine, and carries a one-entry queue.
#pragma once
#include <cstdint>
#include <memory>

#include "engine/String.h"
#include "sound/MmTimer.h"
#include "sound/SoundBuffer.h"

// Ring and chunk sizes of a stream. The chunk is a whole number of frames and the ring exactly
// 16 chunks, whatever the rate and channel count; the tail is what completes the chunk that
// crosses the end of the data.
struct StreamGeometry {
    uint32_t ringSize;
    uint32_t chunkSize;
    uint32_t tailLength;
};
StreamGeometry ComputeStreamGeometry(uint32_t averageBytesPerSecond, uint32_t blockAlign, uint32_t pcmLength);

// The fade law: the ring's volume `degrees` into a fade (state 2) or quick stop (state 1) from
// `startVolume`, truncated and clamped to -10,000 … 0. The angle stops at 91 degrees, where
// the curve has reached the bottom (past 180 the cosine would climb again).
int32_t MusicFadeVolume(int32_t fadeState, int32_t degrees, int32_t startVolume);

class MusicStream : public SoundBuffer, public MmTimer {
public:
    static constexpr int32_t kChunks = 16;
    static constexpr uint32_t kTickMs = 60;
    static constexpr int32_t kSilentRefills = 16;
    static constexpr int32_t kModeNone = 0;
    static constexpr int32_t kModeOnce = 1;
    static constexpr int32_t kModeLoop = 2;
    static constexpr int32_t kFadeNone = 0;
    static constexpr int32_t kFadeQuickStop = 1;
    static constexpr int32_t kFadeOut = 2;

    MusicStream();
    ~MusicStream() override;

    // Opens the track: the name as a sound-pack entry, else as a loose file; WAVE first, then
    // eog or bare Ogg. 1 when opened; otherwise the channel has no duplicate table and never
    // plays.
    int32_t Open(const char* name) override;
    int32_t OpenWaveStream(const char* name) override;
    int32_t OpenOggStream(const char* name) override;
    int32_t ReadVorbisHeaders(uint32_t* byteCounter) override;
    // The ring buffer on `device`, as duplicate 0.
    int32_t CreateDuplicate(platform::AudioDevice* device) override;
    void Release() override;

    void PlayOnce(int32_t duplicate) override;
    // `loopStart` in bytes of PCM from the start of the data; taken to a whole frame, and
    // 0 when at or beyond the end.
    void PlayLoop(int32_t duplicate, uint32_t loopStart) override;
    void PlayLoopMs(int32_t duplicate, int32_t ms) override;
    void FadeOut(int32_t duplicate, int32_t seconds) override;
    void QuickStop(int32_t duplicate, int32_t seconds) override;
    // Stops the timer and the ring; with a queued name the stream restarts with that file.
    void Stop(int32_t duplicate) override;
    // Whole seconds from the start of the data; the ring is filled again from there.
    void Seek(int32_t duplicate, int32_t ms) override;
    int32_t GetPosition(int32_t duplicate) override;
    void StopBuffer() override;
    void PlayBuffer() override;
    int32_t GetFadeState() override { return fadeState_; }
    void Queue(const char* name, int32_t volume, int32_t loopFlag) override;
    // One tick on the main thread: a fade step, then at most one chunk refilled.
    void OnTimer() override;
    void OnTick() override { OnTimer(); }

    // The window the timer's ticks are posted to.
    void SetWindow(platform::WindowHandle window) { window_ = window; }
    // Ends a running fade; the ring keeps its volume until the caller sets it.
    void CancelFade();
    void FadeStep();
    void Refill();
    // Stops the ring and puts the stream back at its loop point, stopped.
    void Rewind();
    uint32_t LoopPointFromMs(int32_t ms) const;
    uint32_t LoopPointFromMsClamped(int32_t ms) const;

    // For tests and benchmarks.
    const StreamGeometry& Geometry() const { return geometry_; }
    int32_t PlayMode() const { return playMode_; }
    uint32_t LoopPoint() const { return loopPoint_; }
    uint32_t StreamDataStart() const { return streamDataStart_; }
    uint32_t PcmLength() const { return pcmLength_; }
    int32_t CurrentFadeVolume() const { return fadeVolume_; }

    // The Ogg decoder's state (MusicStreamSource.h).
    struct OggState;

private:

    // Fills `length` bytes (a whole number of frames) with the next audio of the track, or
    // silence after its end; counts the refills after the end of a track played once.
    void FillChunk(uint8_t* memory, uint32_t length);
    uint32_t ReadWave(uint8_t* memory, uint32_t length);
    uint32_t DecodeOgg(uint8_t* memory, uint32_t length);
    // Back to the loop point of the data (WAVE position, Ogg decoder).
    bool SeekToLoopPoint();
    int InitialFill();
    int ChunkDue();
    void StartPlaying(int32_t mode);
    void StopRing();
    void ClearFade();
    uint8_t SilenceByte() const;

    StreamGeometry geometry_ = {};
    platform::AudioDevice* device_ = nullptr;
    platform::WindowHandle window_ = nullptr;
    uint32_t writePosition_ = 0;
    uint32_t mark_ = 0;
    uint32_t loopPoint_ = 0;
    int32_t playMode_ = kModeNone;
    int32_t fadeState_ = kFadeNone;
    int32_t fadeVolume_ = 0;
    bool fading_ = false;
    uint32_t fadeLastTime_ = 0;
    uint32_t fadeElapsed_ = 0;
    uint32_t fadeMsPerDegree_ = 0;
    int32_t fadeStartVolume_ = 0;
    bool endOfData_ = false;
    int32_t afterEndRefills_ = 0;
    uint64_t chunksPlayed_ = 0;
    // Bytes of PCM taken from the data since its start (WAVE), for the file position.
    uint32_t waveRead_ = 0;
    // Bytes of PCM decoded since the data start or the loop point (Ogg), and whether the
    // current pass has yielded any.
    uint64_t oggDecoded_ = 0;
    bool passYielded_ = false;
    uint32_t entryStart_ = 0;
    uint32_t entryEnd_ = 0;
    std::unique_ptr<OggState> ogg_;
    String queueName_;
    int32_t queueVolume_ = 0;
    int32_t queueLoop_ = 0;
};
