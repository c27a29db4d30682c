// The in-memory sound channel: load, duplicates round-robin, and the per-duplicate controls.
#include "sound/SoundBuffer.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace {

// current + step held to [low, high], summed wide so that no step overflows.
int32_t AddClamped(int64_t current, int32_t step, int64_t low, int64_t high) {
    // A pan of 9,000 stepped by 5,000 sums to 14,000 and comes back as 10,000. The limits passed
    // in fit an int32_t, so the narrowing cast loses nothing.
    return static_cast<int32_t>(std::clamp<int64_t>(current + step, low, high));
}

}  // namespace

// Virtual calls in a destructor stop at this class, and the qualified name says so. A derived
// class's Release() is not reached from here.
SoundBuffer::~SoundBuffer() { SoundBuffer::Release(); }

void SoundBuffer::Release() {
    for (auto& duplicate : duplicates_) {
        if (duplicate) duplicate->Stop();
        duplicate.reset();
    }
    duplicates_.clear();
    // With -1 no index is below the count, so Duplicate() gives null and the per-duplicate
    // controls do nothing until the next load.
    duplicateCount_ = -1;
    nextDuplicate_ = 0;
    WaveSource::Release();
}

int32_t SoundBuffer::GetPosition(int32_t duplicate) {
    platform::AudioBuffer* buffer = Duplicate(duplicate);
    // The byte rate is the divisor below, so a sound without a format must leave here.
    if (buffer == nullptr || pcmFormat_.avgBytesPerSec == 0) return 0;
    uint32_t play = 0;
    buffer->GetCurrentPosition(&play, nullptr);
    // The product is widened because 32 bits would overflow past about 4.29 million bytes. A
    // cursor of 88,200 at 176,400 bytes a second gives 500 ms.
    uint64_t ms = static_cast<uint64_t>(play) * 1000u / pcmFormat_.avgBytesPerSec;
    positionMs_ = static_cast<int32_t>(std::min<uint64_t>(ms, INT32_MAX));
    return positionMs_;
}

void SoundBuffer::Attach(PackFile* pack, const String* packPath) { SetPack(pack, packPath); }

void SoundBuffer::UpdateDuration() {
    if (pcmFormat_.avgBytesPerSec == 0) {
        durationMs_ = 0;
        return;
    }
    // A forged bytes-a-second value can make it longer than an int holds.
    double ms = static_cast<double>(pcmLength_) / pcmFormat_.avgBytesPerSec * 1000.0;
    // The limit is tested before the cast, since converting a double that does not fit an int32_t
    // is undefined.
    durationMs_ = ms >= static_cast<double>(INT32_MAX) ? INT32_MAX : static_cast<int32_t>(ms);
}

// Every old entry is emptied before the resize, which alone would keep the ones that still fit.
// The count is not set here, so callers set duplicateCount_ to the same number themselves.
void SoundBuffer::ResetDuplicateTable(int32_t count) {
    for (auto& duplicate : duplicates_) duplicate.reset();
    duplicates_.resize(static_cast<size_t>(count));
    nextDuplicate_ = 0;
}

int32_t SoundBuffer::Load(const char* name, int32_t count) {
    if (count > kMaxDuplicates || count <= 0) return 0;
    int32_t result = LoadWave(name);
    // Ogg is tried only when LoadWave() gives 0. Any other result except 1 goes straight to the
    // failure branch.
    if (result == 0) result = LoadOgg(name);
    if (result != 1) {
        // Nothing loaded: no table, so every later call on this channel does nothing.
        for (auto& duplicate : duplicates_) duplicate.reset();
        duplicates_.clear();
        duplicateCount_ = -1;
        return 0;
    }
    duplicateCount_ = count;
    ResetDuplicateTable(count);
    UpdateDuration();
    return 1;
}

int32_t SoundBuffer::Open(const char*) { return 0; }

int32_t SoundBuffer::CreateBlank(int32_t channels, int32_t rate, int32_t bits) {
    WaveSource::Release();
    pcmFormat_.formatTag = 1;
    pcmFormat_.channels = static_cast<uint16_t>(channels);
    pcmFormat_.samplesPerSec = static_cast<uint32_t>(rate);
    pcmFormat_.bitsPerSample = static_cast<uint16_t>(bits);
    // The byte rate below is built from this value, so it comes first: 2 channels of 16 bits make
    // 4 bytes a frame, and 44,100 frames a second make 176,400 bytes.
    pcmFormat_.blockAlign = static_cast<uint16_t>(channels * bits / 8);
    pcmFormat_.avgBytesPerSec = static_cast<uint32_t>(rate) * pcmFormat_.blockAlign;
    pcmFormat_.extraSize = 0;
    dataKind_ = kWaveDataWave;
    if (!AllocatePcm(kBlankPcmBytes)) return 0;
    // Silence of 8-bit PCM is the mid value.
    if (bits == 8) std::memset(pcm_, 0x80, pcmLength_);
    duplicateCount_ = 1;
    ResetDuplicateTable(1);
    UpdateDuration();
    return durationMs_;
}

// Takes the slot at the round-robin index, fills it if it is empty, then rewinds it and restores
// full volume. A slot that already has a buffer is reused, so a duplicate still sounding there is
// rewound as well.
int32_t SoundBuffer::CreateDuplicate(platform::AudioDevice* device) {
    if (duplicates_.empty() || device == nullptr || duplicateCount_ <= 0) return -1;
    int32_t index = nextDuplicate_;
    if (index >= duplicateCount_ || index >= static_cast<int32_t>(duplicates_.size())) index = 0;
    std::unique_ptr<platform::AudioBuffer>& slot = duplicates_[static_cast<size_t>(index)];
    bool made = false;
    if (!slot) {
        // A later duplicate shares the PCM of one already made.
        for (auto& other : duplicates_) {
            // The chosen slot is empty here, so the search cannot pick it as its own source.
            if (other) {
                slot = other->Duplicate();
                break;
            }
        }
        if (!slot) {
            platform::AudioFormat format{pcmFormat_.channels, static_cast<int32_t>(pcmFormat_.samplesPerSec),
                                         pcmFormat_.bitsPerSample};
            slot = device->CreateBuffer(format, pcmLength_);
            // Only a buffer fresh from the device needs the PCM copied in. One made from another
            // duplicate already has it.
            made = true;
        }
        if (!slot) return -1;
    }
    slot->SetCurrentPosition(0);
    slot->SetVolume(kVolumeMax);
    // Without PCM the index is returned but not advanced, so the next call uses the same slot.
    if (pcm_ == nullptr) return index;
    if (made) {
        void* first = nullptr;
        uint32_t firstBytes = 0;
        if (!slot->Lock(0, 0, &first, &firstBytes, nullptr, nullptr, true)) return -1;
        // The smaller of the two lengths keeps the copy inside both the locked region and the PCM.
        std::memcpy(first, pcm_, std::min(firstBytes, pcmLength_));
        slot->Unlock();
    }
    // With three duplicates the index runs 0, 1, 2 and back to 0.
    nextDuplicate_ = static_cast<uint16_t>(index < duplicateCount_ - 1 ? index + 1 : 0);
    return index;
}

// The per-duplicate methods go through this check, so an index out of range and a slot not yet
// made look the same to them: null.
platform::AudioBuffer* SoundBuffer::Duplicate(int32_t duplicate) {
    if (duplicate < 0 || duplicate >= duplicateCount_ || duplicate >= static_cast<int32_t>(duplicates_.size())) {
        return nullptr;
    }
    return duplicates_[static_cast<size_t>(duplicate)].get();
}

void SoundBuffer::SetFrequency(int32_t duplicate, int32_t frequency) {
    if (platform::AudioBuffer* buffer = Duplicate(duplicate)) {
        // Clamping comes before the cast, so a negative frequency becomes 100 and not a huge
        // unsigned number.
        buffer->SetFrequency(static_cast<uint32_t>(std::clamp(frequency, kFrequencyMin, kFrequencyMax)));
    }
}

void SoundBuffer::AddFrequency(int32_t duplicate, int32_t step) {
    if (platform::AudioBuffer* buffer = Duplicate(duplicate)) {
        // The step starts from the device's present value and ends in the virtual setter, so an
        // override of SetFrequency() also sees stepped changes.
        SetFrequency(duplicate, AddClamped(buffer->GetFrequency(), step, kFrequencyMin, kFrequencyMax));
    }
}

int32_t SoundBuffer::GetFrequency(int32_t duplicate) {
    platform::AudioBuffer* buffer = Duplicate(duplicate);
    return buffer ? static_cast<int32_t>(buffer->GetFrequency()) : 0;
}

void SoundBuffer::SetPan(int32_t duplicate, int32_t pan) {
    if (platform::AudioBuffer* buffer = Duplicate(duplicate)) buffer->SetPan(std::clamp(pan, kPanLeft, kPanRight));
}

void SoundBuffer::AddPan(int32_t duplicate, int32_t step) {
    if (platform::AudioBuffer* buffer = Duplicate(duplicate)) {
        SetPan(duplicate, AddClamped(buffer->GetPan(), step, kPanLeft, kPanRight));
    }
}

int32_t SoundBuffer::GetPan(int32_t duplicate) {
    platform::AudioBuffer* buffer = Duplicate(duplicate);
    return buffer ? buffer->GetPan() : 0;
}

void SoundBuffer::SetVolume(int32_t duplicate, int32_t volume) {
    if (platform::AudioBuffer* buffer = Duplicate(duplicate)) buffer->SetVolume(std::clamp(volume, kVolumeMin, kVolumeMax));
}

void SoundBuffer::AddVolume(int32_t duplicate, int32_t step) {
    if (platform::AudioBuffer* buffer = Duplicate(duplicate)) {
        SetVolume(duplicate, AddClamped(buffer->GetVolume(), step, kVolumeMin, kVolumeMax));
    }
}

int32_t SoundBuffer::GetVolume(int32_t duplicate) {
    platform::AudioBuffer* buffer = Duplicate(duplicate);
    return buffer ? buffer->GetVolume() : 0;
}

void SoundBuffer::PlayOnce(int32_t duplicate) {
    if (platform::AudioBuffer* buffer = Duplicate(duplicate)) {
        GetPosition(duplicate);
        buffer->Play(false);
    }
}

void SoundBuffer::PlayLoop(int32_t duplicate, uint32_t) {
    // The cursor is not moved, so looping starts wherever the buffer stands.
    if (platform::AudioBuffer* buffer = Duplicate(duplicate)) buffer->Play(true);
}

void SoundBuffer::FadeOut(int32_t duplicate, int32_t) { Stop(duplicate); }

// A whole sound plays on after this call; FadeOut() and Stop() are the ones that silence it.
void SoundBuffer::QuickStop(int32_t, int32_t) {}

void SoundBuffer::Stop(int32_t duplicate) {
    if (platform::AudioBuffer* buffer = Duplicate(duplicate)) {
        buffer->Stop();
        // PlayOnce() does not rewind, so without this line the next play would go on from where
        // this one stopped.
        buffer->SetCurrentPosition(0);
    }
}

void SoundBuffer::Seek(int32_t, int32_t) {}

int32_t SoundBuffer::IsPlaying(int32_t duplicate) {
    platform::AudioBuffer* buffer = Duplicate(duplicate);
    return buffer != nullptr && buffer->IsPlaying() ? 1 : 0;
}
