// The music stream's ring, its refills, fades, stops and queue. Opening the file and reading
// or decoding its samples are in MusicStreamSource.cpp.
#include "sound/MusicStream.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/Clock.h"
#include "sound/MusicStreamSource.h"

namespace {

// Four seconds in 16 chunks makes a chunk about 250 ms, roughly four 60 ms ticks, so refilling at
// most one chunk per tick keeps up with the play cursor.
constexpr int32_t kRingSeconds = 4;
// Slightly below pi/180, so 90 degrees gives a cosine just above zero: a fade from 0 is then at
// -9997, not yet at the bottom. At 91 the cosine is negative and the clamp yields exactly -10000,
// the value Refill waits for.
constexpr float kRadiansPerDegree = 0.01745f;
constexpr int32_t kLastFadeDegree = 91;

}  // namespace

StreamGeometry ComputeStreamGeometry(uint32_t averageBytesPerSecond, uint32_t blockAlign, uint32_t pcmLength) {
    StreamGeometry g = {0, 0, 0};
    if (averageBytesPerSecond == 0 || blockAlign == 0) return g;
    // The product is taken in 64 bits so that a high byte rate can't wrap before the division. At
    // 22050 Hz mono 16-bit it is 44100 * 4 / 16 = 11025, and rounding down to 2-byte frames gives
    // a chunk of 11024 and a ring of 176384.
    const uint64_t quarter = static_cast<uint64_t>(averageBytesPerSecond) * kRingSeconds / MusicStream::kChunks;
    g.chunkSize = static_cast<uint32_t>(quarter - quarter % blockAlign);
    g.ringSize = g.chunkSize * MusicStream::kChunks;
    // The outer modulo turns a full chunk into 0 when the data ends exactly on a chunk boundary.
    if (g.chunkSize != 0) g.tailLength = (g.chunkSize - pcmLength % g.chunkSize) % g.chunkSize;
    return g;
}

int32_t MusicFadeVolume(int32_t fadeState, int32_t degrees, int32_t startVolume) {
    degrees = std::clamp(degrees, 0, kLastFadeDegree);
    const float angle = static_cast<float>(degrees) * kRadiansPerDegree;
    // A fade from -2000 has a scale of 8000, so 60 degrees gives about 4001 - 10000, truncated to
    // -5998. A quick stop starting from 0 has a scale of 0 and gives -10000 at every angle.
    const double scale = fadeState == MusicStream::kFadeQuickStop ? startVolume : startVolume + 10000.0;
    const double volume = std::cos(static_cast<double>(angle)) * scale - 10000.0;
    const int32_t truncated = static_cast<int32_t>(volume);
    return std::clamp(truncated, kVolumeMin, kVolumeMax);
}

MusicStream::MusicStream() = default;

MusicStream::~MusicStream() { MusicStream::Release(); }

void MusicStream::Release() {
    MmTimer::Stop();
    StopRing();
    // The decoder goes before the base class releases its part, because its state reads through
    // the raw streamFile_ pointer.
    ogg_.reset();
    SoundBuffer::Release();
}

// 8-bit PCM is unsigned with its midpoint at 0x80; 16-bit PCM is signed and rests at zero.
uint8_t MusicStream::SilenceByte() const { return pcmFormat_.bitsPerSample == 8 ? 0x80 : 0x00; }

void MusicStream::StopRing() {
    if (platform::AudioBuffer* ring = Duplicate(0)) ring->Stop();
}

void MusicStream::ClearFade() {
    fading_ = false;
    fadeState_ = kFadeNone;
    fadeLastTime_ = 0;
    fadeElapsed_ = 0;
    fadeMsPerDegree_ = 0;
}

void MusicStream::CancelFade() { ClearFade(); }

int32_t MusicStream::CreateDuplicate(platform::AudioDevice* device) {
    // Kept before any check, because Stop passes it back in to build the ring for a queued file.
    // The result is 0 on every path, so success shows only in duplicates_[0].
    device_ = device;
    if (!HasDuplicateTable()) return 0;
    geometry_ = ComputeStreamGeometry(pcmFormat_.avgBytesPerSec, pcmFormat_.blockAlign, pcmLength_);
    if (device == nullptr || geometry_.ringSize == 0) return 0;
    platform::AudioFormat format;
    format.channels = pcmFormat_.channels;
    format.rate = static_cast<int32_t>(pcmFormat_.samplesPerSec);
    format.bits = pcmFormat_.bitsPerSample;
    duplicates_[0] = device->CreateBuffer(format, geometry_.ringSize);
    if (duplicates_[0]) duplicates_[0]->SetCurrentPosition(0);
    return 0;
}

int MusicStream::InitialFill() {
    platform::AudioBuffer* ring = Duplicate(0);
    if (ring == nullptr || geometry_.ringSize == 0) return 0;
    void* first = nullptr;
    void* second = nullptr;
    uint32_t firstBytes = 0;
    uint32_t secondBytes = 0;
    if (!ring->Lock(0, 0, &first, &firstBytes, &second, &secondBytes, true)) return 0;
    FillChunk(static_cast<uint8_t*>(first), firstBytes);
    ring->Unlock();
    // The whole ring holds the next four seconds from its start, so it plays from there.
    ring->SetCurrentPosition(0);
    // Both offsets start at chunk 0: once the cursor has crossed it, ChunkDue moves mark_ on and
    // Refill overwrites that same chunk.
    writePosition_ = 0;
    mark_ = 0;
    return 1;
}

void MusicStream::StartPlaying(int32_t mode) {
    platform::AudioBuffer* ring = Duplicate(0);
    if (ring == nullptr) return;
    // The mode must be set before the fill, since the readers use it to choose between wrapping to
    // the loop point and ending the data.
    playMode_ = mode;
    InitialFill();
    ring->Play(true);
    MmTimer::Start(kTickMs, window_);
}

void MusicStream::PlayOnce(int32_t) {
    if (!HasDuplicateTable()) return;
    StartPlaying(kModeOnce);
}

void MusicStream::PlayLoop(int32_t, uint32_t loopStart) {
    if (!HasDuplicateTable()) return;
    const uint32_t block = std::max<uint32_t>(pcmFormat_.blockAlign, 1);
    loopStart -= loopStart % block;
    // A pcmLength_ of 0 means the length is unknown, and the requested point is then kept.
    loopPoint_ = pcmLength_ != 0 && loopStart >= pcmLength_ ? 0 : loopStart;
    fadeStartVolume_ = 0;
    StartPlaying(kModeLoop);
}

void MusicStream::PlayLoopMs(int32_t duplicate, int32_t ms) {
    // WAVE tracks use the conversion for the three fixed rates; Ogg tracks use the one that takes
    // any rate.
    PlayLoop(duplicate, dataKind_ == kWaveDataWave ? LoopPointFromMs(ms) : LoopPointFromMsClamped(ms));
}

uint32_t MusicStream::LoopPointFromMs(int32_t ms) const {
    int64_t divisor = 0;
    switch (pcmFormat_.samplesPerSec) {
        case 11025: divisor = 40; break;
        case 22050: divisor = 20; break;
        case 44100: divisor = 10; break;
        default: return 0;
    }
    if (ms < 0) return 0;
    // 441 / divisor is the number of frames per millisecond, 22.05 at 22050 Hz. The result may
    // fall inside a frame: 5 ms of 16-bit stereo gives 441 bytes, which PlayLoop takes down to
    // 440.
    const int64_t point = int64_t{pcmFormat_.bitsPerSample / 8} * pcmFormat_.channels * ms * 441 / divisor;
    return point >= pcmLength_ ? 0 : static_cast<uint32_t>(point);
}

uint32_t MusicStream::LoopPointFromMsClamped(int32_t ms) const {
    if (ms < 0) return 0;
    // Rounding to frames before multiplying keeps the point on a frame boundary: 5 ms at 22050 Hz
    // is 110 frames, or 440 bytes in 16-bit stereo.
    const int64_t frames = int64_t{ms} * pcmFormat_.samplesPerSec / 1000;
    const int64_t point = frames * pcmFormat_.blockAlign;
    if (point > UINT32_MAX) return 0;
    return pcmLength_ != 0 && point >= pcmLength_ ? 0 : static_cast<uint32_t>(point);
}

void MusicStream::OnTimer() {
    // The fade runs first so that Refill sees the bottom volume in the same tick and stops the
    // ring without filling another chunk.
    FadeStep();
    Refill();
}

void MusicStream::FadeStep() {
    if (!fading_ || fadeMsPerDegree_ == 0) return;
    const uint32_t now = platform::GetTime();
    // Unsigned subtraction gives the right interval even when the 32-bit time wraps between two
    // ticks.
    fadeElapsed_ += now - fadeLastTime_;
    fadeLastTime_ = now;
    const uint32_t degrees = std::min<uint32_t>(fadeElapsed_ / fadeMsPerDegree_, kLastFadeDegree);
    fadeVolume_ = MusicFadeVolume(fadeState_, static_cast<int32_t>(degrees), fadeStartVolume_);
    SoundBuffer::SetVolume(0, fadeVolume_);
}

void MusicStream::FadeOut(int32_t, int32_t seconds) {
    platform::AudioBuffer* ring = Duplicate(0);
    if (ring == nullptr || !ring->IsPlaying() || fading_) return;
    fadeState_ = kFadeOut;
    // Three seconds give 3000 / 90 = 33 ms per degree, so the bottom comes at 91 * 33 = 3003 ms.
    // The minimum of 1 keeps a zero-second fade running, as FadeStep ignores a step of 0.
    fadeMsPerDegree_ = std::max<uint32_t>(static_cast<uint32_t>(std::max(seconds, 0)) * 1000u / 90u, 1u);
    fadeLastTime_ = platform::GetTime();
    fadeElapsed_ = 0;
    fadeStartVolume_ = ring->GetVolume();
    fading_ = true;
}

void MusicStream::QuickStop(int32_t, int32_t seconds) {
    platform::AudioBuffer* ring = Duplicate(0);
    // Unlike FadeOut, this takes over a fade that is already running.
    if (ring == nullptr || !ring->IsPlaying()) return;
    fadeState_ = kFadeQuickStop;
    fadeMsPerDegree_ = std::max<uint32_t>(static_cast<uint32_t>(std::max(seconds, 0)) * 1000u / 90u, 1u);
    fadeLastTime_ = platform::GetTime();
    fadeElapsed_ = 0;
    fadeStartVolume_ = 0;
    fading_ = true;
    // One unit above the bottom: the ring is nearly silent at once, while the stop waits for the
    // next tick, when FadeStep writes -10000 and Refill reacts to it.
    SoundBuffer::SetVolume(0, -9999);
}

int MusicStream::ChunkDue() {
    platform::AudioBuffer* ring = Duplicate(0);
    if (ring == nullptr) return -1;
    uint32_t play = 0;
    uint32_t write = 0;
    ring->GetCurrentPosition(&play, &write);
    // With a 705600-byte ring, mark_ at 661500 and the cursor at 100, the distance is 44200, so a
    // 44100-byte chunk is due and mark_ wraps to 0. A late tick still advances only one chunk; the
    // following ticks catch up.
    uint32_t distance = play >= mark_ ? play - mark_ : play + geometry_.ringSize - mark_;
    if (distance < geometry_.chunkSize) return 0;
    ++chunksPlayed_;
    mark_ = (mark_ + geometry_.chunkSize) % geometry_.ringSize;
    return 1;
}

void MusicStream::Refill() {
    platform::AudioBuffer* ring = Duplicate(0);
    if (ring == nullptr || geometry_.ringSize == 0) return;
    // The test reads the ring's volume, not the fade state, so a bottom volume set by other means
    // also ends playback here.
    if (ring->GetVolume() == kVolumeMin) {
        // The fade has reached the bottom.
        MmTimer::Stop();
        StopRing();
        if (queueName_.GetLength() != 0 || playMode_ == kModeOnce) {
            Stop(0);
        } else {
            // A looping track with nothing queued is left stopped at its loop point, ready to be
            // played again.
            Rewind();
        }
        ClearFade();
        return;
    }
    GetPosition(0);
    if (ChunkDue() != 1) return;
    // The fill that meets the end counts as 1 and 16 silent ones bring the count to 17, so the
    // stop comes at the next due chunk. The final samples, written behind the cursor, need almost
    // a full turn of the ring to be heard.
    if (playMode_ == kModeOnce && endOfData_ && afterEndRefills_ > kSilentRefills) {
        // The ring has played out the track's last chunk and as much silence after it.
        MmTimer::Stop();
        StopRing();
        afterEndRefills_ = 0;
        Rewind();
        return;
    }
    void* first = nullptr;
    void* second = nullptr;
    uint32_t firstBytes = 0;
    uint32_t secondBytes = 0;
    if (!ring->Lock(writePosition_, geometry_.chunkSize, &first, &firstBytes, &second, &secondBytes)) return;
    FillChunk(static_cast<uint8_t*>(first), firstBytes);
    if (second != nullptr && secondBytes != 0) FillChunk(static_cast<uint8_t*>(second), secondBytes);
    ring->Unlock();
    writePosition_ = (writePosition_ + geometry_.chunkSize) % geometry_.ringSize;
}

void MusicStream::FillChunk(uint8_t* memory, uint32_t length) {
    // Silence goes in first, so whatever the reader leaves unfilled at the end of the track
    // doesn't replay old ring contents.
    std::memset(memory, SilenceByte(), length);
    if (!endOfData_) {
        if (dataKind_ == kWaveDataWave) {
            ReadWave(memory, length);
        } else {
            DecodeOgg(memory, length);
        }
    }
    if (endOfData_ && playMode_ == kModeOnce) ++afterEndRefills_;
}

void MusicStream::Rewind() {
    StopRing();
    chunksPlayed_ = 0;
    endOfData_ = false;
    afterEndRefills_ = 0;
    writePosition_ = 0;
    mark_ = 0;
    geometry_.tailLength = geometry_.chunkSize == 0 ? 0 : (geometry_.chunkSize - pcmLength_ % geometry_.chunkSize) % geometry_.chunkSize;
    if (platform::AudioBuffer* ring = Duplicate(0)) {
        ring->SetCurrentPosition(0);
        // After a fade the ring is still at the bottom; left there, the first tick of the next
        // play would stop it again. With nothing queued this is 0, full volume.
        ring->SetVolume(queueVolume_);
    }
    SeekToLoopPoint();
}

void MusicStream::Stop(int32_t) {
    if (!HasDuplicateTable()) return;
    MmTimer::Stop();
    StopRing();
    if (queueName_.GetLength() == 0) return;
    // Restart with the queued file.
    String name;
    name.Assign(queueName_.CStr());
    const int32_t volume = queueVolume_;
    const int32_t loop = queueLoop_;
    // The entry is emptied before the file is opened, so a name that fails to open isn't tried
    // again at the next stop.
    queueName_.Assign("");
    ClearFade();
    Release();
    // Release leaves these members alone, and a stale endOfData_ would keep the new track silent.
    playMode_ = kModeNone;
    endOfData_ = false;
    afterEndRefills_ = 0;
    chunksPlayed_ = 0;
    loopPoint_ = 0;
    if (Open(name.CStr()) != 1) return;
    CreateDuplicate(device_);
    SoundBuffer::SetVolume(0, volume);
    if (loop == 1) {
        PlayLoop(0, 0);
    } else {
        PlayOnce(0);
    }
    queueVolume_ = 0;
    queueLoop_ = 0;
}

void MusicStream::Seek(int32_t, int32_t ms) {
    if (!HasDuplicateTable() || ms < 0) return;
    const uint32_t block = std::max<uint32_t>(pcmFormat_.blockAlign, 1);
    uint64_t bytes = static_cast<uint64_t>(ms / 1000) * pcmFormat_.avgBytesPerSec;
    bytes -= bytes % block;
    if (pcmLength_ != 0 && bytes >= pcmLength_) bytes = 0;
    const uint32_t saved = loopPoint_;
    // The loop point is borrowed as the seek target and restored afterwards, so later loops still
    // return to the real one. For 2500 ms only the 2 whole seconds count: 352800 bytes at 176400
    // bytes per second.
    loopPoint_ = static_cast<uint32_t>(bytes);
    SeekToLoopPoint();
    loopPoint_ = saved;
    endOfData_ = false;
    afterEndRefills_ = 0;
    // Restarting the count from the target keeps GetPosition in step: 352800 / 44100 is 8 chunks,
    // again two seconds.
    chunksPlayed_ = bytes / std::max<uint32_t>(geometry_.chunkSize, 1);
    platform::AudioBuffer* ring = Duplicate(0);
    if (ring != nullptr && ring->IsPlaying()) InitialFill();
}

int32_t MusicStream::GetPosition(int32_t) {
    platform::AudioBuffer* ring = Duplicate(0);
    if (ring == nullptr || pcmFormat_.avgBytesPerSec == 0) return positionMs_;
    uint32_t play = 0;
    uint32_t write = 0;
    ring->GetCurrentPosition(&play, &write);
    const uint32_t since = play >= mark_ ? play - mark_ : play + geometry_.ringSize - mark_;
    uint64_t bytes = chunksPlayed_ * geometry_.chunkSize + since;
    if (pcmLength_ != 0 && bytes >= pcmLength_) {
        if (playMode_ == kModeLoop && pcmLength_ > loopPoint_) {
            // With a length of 1000000, a loop point of 200000 and 1900000 bytes played, the
            // position is 200000 + 900000 % 800000 = 300000.
            bytes = loopPoint_ + (bytes - pcmLength_) % (pcmLength_ - loopPoint_);
        } else {
            bytes = pcmLength_;
        }
    }
    positionMs_ = static_cast<int32_t>(static_cast<double>(bytes) / pcmFormat_.avgBytesPerSec * 1000.0);
    return positionMs_;
}

// The timer keeps running, and PlayBuffer starts the ring again without filling it anew.
void MusicStream::StopBuffer() { StopRing(); }

void MusicStream::PlayBuffer() {
    if (platform::AudioBuffer* ring = Duplicate(0)) ring->Play(true);
}

void MusicStream::Queue(const char* name, int32_t volume, int32_t loopFlag) {
    // A new entry replaces the one before it, and a null name empties the queue.
    queueName_.Assign(name != nullptr ? name : "");
    queueVolume_ = volume;
    queueLoop_ = loopFlag;
}
