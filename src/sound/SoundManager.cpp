// The sound manager: the device set-up, the channel table with its fixed and run-time channels,
// and every operation on a handle, forwarded to the channel's whole sound or music stream.
#include "sound/SoundManager.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <memory>
#include <new>

#include "platform/AudioDevice.h"
#include "platform/MessageBox.h"
#include "sound/MusicStream.h"
#include "sound/SoundBuffer.h"

// One list shared by every manager. Null turns tracing off, and the list belongs to whoever sets
// it, as nothing here frees it.
std::vector<std::string>* SoundManager::trace = nullptr;
// Read only when Init() opens the device, so changing it later has no effect until the next
// Init().
bool SoundManager::pullModeForTests = false;

namespace {

// Both codes have the top bit set and are negative as an int32_t, while Init() gives 0 for
// success.
constexpr int32_t kGeneralFailure = static_cast<int32_t>(0x80004005);  // E_FAIL
constexpr int32_t kNoDevice = static_cast<int32_t>(0x88780078);       // DSERR_NODRIVER
constexpr const char* kCaption = "MESSAGE";

// The attribute lets the compiler check the arguments against the format string, as it does for
// printf.
void Trace(const char* format, ...) __attribute__((format(printf, 1, 2)));
void Trace(const char* format, ...) {
    if (SoundManager::trace == nullptr) return;
    // A longer line is cut by vsnprintf at 399 characters and still ends in a null.
    char line[400];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    SoundManager::trace->emplace_back(line);
}

// The %X conversion expects an unsigned argument.
unsigned Hex(int32_t handle) { return static_cast<unsigned>(handle); }

}  // namespace

SoundManager::SoundManager() = default;

SoundManager::~SoundManager() { Shutdown(); }

// Opens the device first and then checks the arguments, so each later failure gives back what was
// taken before it returns. initialised_ is set last, which lets a failed call be tried again. A
// call on a manager already set up returns 0 and changes nothing.
int32_t SoundManager::Init(platform::WindowHandle mainWindow, const char* path, int32_t use3D, int32_t channelCount,
                           int32_t cooperativeLevel, int32_t outputChannels, int32_t rate, int32_t bits) {
    if (initialised_ == 1) return 0;
    use3D_ = use3D;
    window = mainWindow;
    device_ = pullModeForTests ? platform::AudioDevice::CreatePullMode() : platform::AudioDevice::Open();
    if (!device_) return kNoDevice;
    // The priority levels of the system the game was written for: normal 1 to write-primary 4.
    if (cooperativeLevel < 1 || cooperativeLevel > 4) {
        platform::MessageBox(nullptr, "DS CooperativeLevl Set FALSE", kCaption, platform::MB_OK);
        device_.reset();
        return kGeneralFailure;
    }
    platform::AudioFormat primary;
    primary.channels = outputChannels;
    primary.rate = rate;
    primary.bits = bits;
    // The output format is only checked here. The device was opened without it, and each sound's
    // buffer is made in the format of its own PCM.
    if (!platform::IsValidAudioFormat(primary)) {
        platform::MessageBox(nullptr, "PRIMARY BUFFER CREATE FAILED!", kCaption, platform::MB_OK);
        device_.reset();
        return kGeneralFailure;
    }
    // The trailing parentheses set every entry to null, which is the mark of a free channel. A
    // count of 0 or less takes the same failure path as an allocation that fails.
    channels_ = channelCount > 0 ? new (std::nothrow) SoundBuffer*[channelCount]() : nullptr;
    if (channels_ == nullptr) {
        platform::MessageBox(nullptr, "MEMORY GET FAILED", kCaption, platform::MB_OK);
        device_.reset();
        return kGeneralFailure;
    }
    channelCount_ = channelCount;
    // A null or empty path opens no pack, and the stored path is then empty.
    if (path != nullptr && *path != 0) soundPack.Open(path);
    packPath.Assign(path != nullptr ? path : "");
    if (use3D_ != 0) {
        // No 3D listener is offered here.
        platform::MessageBox(nullptr, "DS 3D LISTENER FALSE", kCaption, platform::MB_OK);
        delete[] channels_;
        channels_ = nullptr;
        channelCount_ = 0;
        device_.reset();
        return kGeneralFailure;
    }
    initialised_ = 1;
    Trace("init %d", channelCount);
    return 0;
}

// Can be called again without effect, as the destructor does after an explicit call. Channels go
// before the device because their duplicates are buffers that the device made.
void SoundManager::Shutdown() {
    if (channels_ != nullptr) {
        for (int32_t i = 0; i < channelCount_; ++i) {
            if (channels_[i] == nullptr) continue;
            channels_[i]->Release();
            delete channels_[i];
            channels_[i] = nullptr;
        }
        delete[] channels_;
        channels_ = nullptr;
    }
    channelCount_ = 0;
    device_.reset();
    // Logged only after a successful Init(), so the trace pairs each shutdown with an init.
    if (initialised_ == 1) Trace("shutdown");
    initialised_ = 0;
}

void SoundManager::SetDisabled(int32_t flag) {
    SetDisabledFlag(flag);
    // StopAll() works on the channels directly and does not ask Refused(), so the flag set just
    // before cannot keep it from silencing them.
    StopAll();
}

// Either output may be null when the caller needs only one half. 0x30002 splits into channel 3 and
// duplicate 2.
void SoundManager::SplitHandle(int32_t handle, int32_t* channel, int32_t* duplicate) {
    if (channel != nullptr) *channel = HandleChannel(handle);
    if (duplicate != nullptr) *duplicate = HandleDuplicate(handle);
}

SoundBuffer* SoundManager::Channel(int32_t index) const {
    // A handle can name channels up to 65,535, far beyond the usual table, so the bounds are
    // checked here for every handle that comes through Find(). Handle -1 names channel 65,535.
    if (channels_ == nullptr || index < 0 || index >= channelCount_) return nullptr;
    return channels_[index];
}

SoundBuffer* SoundManager::Find(int32_t handle, int32_t* duplicate) const {
    int32_t channel = 0;
    SplitHandle(handle, &channel, duplicate);
    return Channel(channel);
}

// Gives the lowest free channel, or -1 when none is left or the table ends before the run-time
// range. The second voice's channel is skipped even when empty, because PlayVoice2() addresses it
// by a fixed handle.
int32_t SoundManager::FindFreeChannel() const {
    for (int32_t i = kFirstRuntimeChannel; i < channelCount_; ++i) {
        if (i != kSecondVoiceChannel && channels_[i] == nullptr) return i;
    }
    return -1;
}

// Returns a channel number, not a handle; CreateDuplicate() makes a buffer on that channel and
// gives the handle to play.
int32_t SoundManager::CreateEffect(const char* name, int32_t duplicates) {
    if (Refused() || duplicates > kMaxDuplicates) return -1;
    const int32_t channel = FindFreeChannel();
    if (channel < 0) return -1;
    auto* made = new (std::nothrow) SoundBuffer();
    if (made == nullptr) return -1;
    made->Attach(&soundPack, &packPath);
    // The channel is taken whether or not the sound loads. After a failed load it has no duplicate
    // table, so CreateDuplicate() on it gives 0.
    made->Load(name, duplicates);
    channels_[channel] = made;
    Trace("effect %d %s", channel, name != nullptr ? name : "");
    return channel;
}

int32_t SoundManager::CreateBlank(int32_t channelsOut, int32_t rate, int32_t bits) {
    if (Refused()) return -1;
    const int32_t channel = FindFreeChannel();
    if (channel < 0) return -1;
    auto* made = new (std::nothrow) SoundBuffer();
    if (made == nullptr) return -1;
    made->Attach(&soundPack, &packPath);
    // As with a loaded effect, no device buffer exists yet; the first CreateDuplicate() makes it.
    made->CreateBlank(channelsOut, rate, bits);
    channels_[channel] = made;
    return channel;
}

int32_t SoundManager::CreateMusic(const char* path) {
    if (Refused()) return -1;
    const int32_t channel = FindFreeChannel();
    // Traced before the check, so a request with no free channel shows up as channel -1.
    Trace("music %d %s", channel, path != nullptr ? path : "");
    if (channel < 0) return -1;
    auto* made = new (std::nothrow) MusicStream();
    if (made == nullptr) return -1;
    made->Attach(&soundPack, &packPath);
    made->SetWindow(window);
    made->Open(path);
    // The channel holds the stream through its base class, so the handle operations reach the
    // stream's own versions by virtual calls.
    channels_[channel] = made;
    return channel;
}

// Failure is 0 here, while the methods that create channels give -1. Channel 20 with duplicate 2
// gives 0x140002.
int32_t SoundManager::CreateDuplicate(int32_t channel) {
    if (Refused() || channel < 0) return 0;
    SoundBuffer* sound = Channel(channel);
    if (sound == nullptr) return 0;
    const int32_t index = sound->CreateDuplicate(device_.get());
    if (index < 0) return 0;
    return MakeSoundHandle(channel, index);
}

int SoundManager::LoadFixed(int32_t channel, const char* name) {
    if (Refused()) {
        Trace("load 0x%X %s 1", Hex(MakeSoundHandle(channel, 0)), name != nullptr ? name : "");
        // Reporting success while sound is refused keeps a caller that tries several names from
        // going through them all.
        return 1;
    }
    if (channel < 0 || channel >= channelCount_) return 0;
    // The channel's object is made on first use and kept for later loads; only its contents are
    // replaced.
    if (channels_[channel] == nullptr) {
        auto* made = new (std::nothrow) SoundBuffer();
        if (made == nullptr) return 0;
        made->Attach(&soundPack, &packPath);
        channels_[channel] = made;
    }
    SoundBuffer* sound = channels_[channel];
    sound->Stop(0);
    // The old sound goes before the new one is tried, so a failed load leaves the channel empty
    // and not playing the previous sound.
    sound->Release();
    int result = 0;
    // With a count of 1 the only index is 0, so the channel's handle always has a low half of 0.
    // No device buffer is asked for when the load fails.
    if (sound->Load(name, 1) == 1 && sound->CreateDuplicate(device_.get()) >= 0) result = 1;
    Trace("load 0x%X %s %d", Hex(MakeSoundHandle(channel, 0)), name != nullptr ? name : "", result);
    return result;
}

int SoundManager::LoadFixedByHandle(int32_t handle, const char* name) { return LoadFixed(HandleChannel(handle), name); }

int SoundManager::LoadChannel3(const char* name) { return LoadFixed(3, name); }

void SoundManager::PlayOnce(int32_t handle) {
    // The trace comes before the refusal test, so it records what was asked for even when no
    // channel is reached.
    Trace("play 0x%X", Hex(handle));
    int32_t duplicate = 0;
    SoundBuffer* sound = Refused() ? nullptr : Find(handle, &duplicate);
    if (sound != nullptr) sound->PlayOnce(duplicate);
}

void SoundManager::PlayLoop(int32_t handle, int32_t loopStart) {
    Trace("loop 0x%X %d", Hex(handle), loopStart);
    int32_t duplicate = 0;
    SoundBuffer* sound = Refused() ? nullptr : Find(handle, &duplicate);
    // A negative start becomes 0 before the cast; -1 would otherwise turn into 4,294,967,295.
    if (sound != nullptr) sound->PlayLoop(duplicate, static_cast<uint32_t>(std::max(loopStart, 0)));
}

void SoundManager::PlayLoopMs(int32_t handle, int32_t milliseconds) {
    Trace("loop-ms 0x%X %d", Hex(handle), milliseconds);
    int32_t duplicate = 0;
    SoundBuffer* sound = Refused() ? nullptr : Find(handle, &duplicate);
    if (sound != nullptr) sound->PlayLoopMs(duplicate, milliseconds);
}

void SoundManager::Stop(int32_t handle) {
    Trace("stop 0x%X", Hex(handle));
    int32_t duplicate = 0;
    SoundBuffer* sound = Refused() ? nullptr : Find(handle, &duplicate);
    if (sound != nullptr) sound->Stop(duplicate);
}

void SoundManager::QuickStop(int32_t handle, int32_t seconds) {
    Trace("quick-stop 0x%X %d", Hex(handle), seconds);
    int32_t duplicate = 0;
    SoundBuffer* sound = Refused() ? nullptr : Find(handle, &duplicate);
    if (sound != nullptr) sound->QuickStop(duplicate, seconds);
}

// Acts on duplicate 0 whatever the handle's low half says, and leaves the same trace line as
// QuickStop() with 3 seconds. It does not ask Refused().
void SoundManager::QuickStopDefault(int32_t handle) {
    Trace("quick-stop 0x%X 3", Hex(handle));
    SoundBuffer* sound = Find(handle, nullptr);
    if (sound != nullptr) sound->QuickStop(0, 3);
}

void SoundManager::FadeOut(int32_t handle, int32_t seconds) {
    Trace("fade 0x%X %d", Hex(handle), seconds);
    int32_t duplicate = 0;
    // Unlike Stop(), this reaches the channel even while sound is refused.
    SoundBuffer* sound = Find(handle, &duplicate);
    if (sound != nullptr) sound->FadeOut(duplicate, seconds);
}

void SoundManager::FadeOutAny(int32_t handle, int32_t seconds) { FadeOut(handle, seconds); }

void SoundManager::CancelFade(int32_t handle) {
    Trace("cancel-fade 0x%X", Hex(handle));
    // The cast gives null both for an empty channel and for a whole sound, so only a music stream
    // is touched.
    if (auto* stream = dynamic_cast<MusicStream*>(Find(handle, nullptr))) stream->CancelFade();
}

void SoundManager::QueueNext(int32_t handle, const char* name, int32_t volume, int32_t loop) {
    if (Refused()) return;
    SoundBuffer* sound = Find(handle, nullptr);
    if (sound != nullptr) sound->Queue(name, volume, loop);
}

void SoundManager::OnTimer(int32_t handle) {
    if (Refused()) return;
    SoundBuffer* sound = Find(handle, nullptr);
    if (sound != nullptr) sound->OnTimer();
}

int SoundManager::IsPlaying(int32_t handle) const {
    int32_t duplicate = 0;
    SoundBuffer* sound = Find(handle, &duplicate);
    return sound != nullptr && sound->IsPlaying(duplicate) == 1 ? 1 : 0;
}

int32_t SoundManager::GetDuration(int32_t handle) const {
    SoundBuffer* sound = Find(handle, nullptr);
    return sound != nullptr ? sound->GetDuration() : 0;
}

uint32_t SoundManager::DataLength(int32_t handle) const {
    SoundBuffer* sound = Find(handle, nullptr);
    return sound != nullptr ? sound->GetDataLength() : 0;
}

int32_t SoundManager::GetPosition(int32_t handle) {
    int32_t duplicate = 0;
    SoundBuffer* sound = Find(handle, &duplicate);
    return sound != nullptr ? sound->GetPosition(duplicate) : 0;
}

int32_t SoundManager::GetFadeState(int32_t handle) const {
    SoundBuffer* sound = Find(handle, nullptr);
    return sound != nullptr ? sound->GetFadeState() : 0;
}

int32_t SoundManager::GetVolume(int32_t handle) const {
    int32_t duplicate = 0;
    SoundBuffer* sound = Find(handle, &duplicate);
    // A duplicate that does not exist reads as silence, -10000. SoundBuffer::GetVolume() alone
    // would give 0, which is full volume.
    if (sound == nullptr || sound->Duplicate(duplicate) == nullptr) return kVolumeMin;
    return sound->GetVolume(duplicate);
}

// Shared path of the setters that take one value. The call through the member pointer is still
// virtual, so a music stream's override is the one that runs. An empty channel is ignored.
void SoundManager::ApplyToSound(int32_t handle, void (SoundBuffer::*set)(int32_t, int32_t), int32_t value) {
    int32_t duplicate = 0;
    SoundBuffer* sound = Find(handle, &duplicate);
    if (sound != nullptr) (sound->*set)(duplicate, value);
}

void SoundManager::SetFrequency(int32_t handle, int32_t hertz) {
    // Clamped before the trace, so the log shows the value passed on: 200,000 is logged as
    // 100,000.
    hertz = std::clamp(hertz, kFrequencyMin, kFrequencyMax);
    Trace("frequency 0x%X %d", Hex(handle), hertz);
    ApplyToSound(handle, &SoundBuffer::SetFrequency, hertz);
}

void SoundManager::AddFrequency(int32_t handle, int32_t step) {
    // The step is passed on as it is, since only the sound knows its present value and can hold
    // the sum in range.
    ApplyToSound(handle, &SoundBuffer::AddFrequency, step);
}

void SoundManager::SetPan(int32_t handle, int32_t pan) {
    pan = std::clamp(pan, kPanLeft, kPanRight);
    ApplyToSound(handle, &SoundBuffer::SetPan, pan);
}

void SoundManager::AddPan(int32_t handle, int32_t step) {
    ApplyToSound(handle, &SoundBuffer::AddPan, step);
}

void SoundManager::PanLeft(int32_t handle) { SetPan(handle, kPanLeft); }

void SoundManager::PanRight(int32_t handle) { SetPan(handle, kPanRight); }

void SoundManager::SetVolume(int32_t handle, int32_t attenuation) {
    attenuation = std::clamp(attenuation, kVolumeMin, kVolumeMax);
    Trace("volume 0x%X %d", Hex(handle), attenuation);
    ApplyToSound(handle, &SoundBuffer::SetVolume, attenuation);
}

void SoundManager::AddVolume(int32_t handle, int32_t step) {
    ApplyToSound(handle, &SoundBuffer::AddVolume, step);
}

void SoundManager::Seek(int32_t handle, int32_t milliseconds) {
    ApplyToSound(handle, &SoundBuffer::Seek, milliseconds);
}

void SoundManager::StopBuffer(int32_t handle) {
    SoundBuffer* sound = Find(handle, nullptr);
    if (sound != nullptr) sound->StopBuffer();
}

void SoundManager::PlayBuffer(int32_t handle, int32_t) {
    SoundBuffer* sound = Find(handle, nullptr);
    if (sound != nullptr) sound->PlayBuffer();
}

void SoundManager::StopAll() {
    if (channels_ == nullptr) return;
    for (int32_t i = 0; i < channelCount_; ++i) {
        SoundBuffer* sound = channels_[i];
        if (sound == nullptr) continue;
        // A channel without a loaded sound has a count of -1, so this loop does not run for it.
        for (int32_t d = 0; d < sound->GetDuplicateCount(); ++d) {
            // Stop() also rewinds, so duplicates that are not playing are left alone and keep
            // their position.
            if (sound->IsPlaying(d) == 1) sound->Stop(d);
        }
    }
}

// Only the channel half of the handle counts: the sound goes with all its duplicates, and their
// handles stop working.
void SoundManager::ReleaseChannel(int32_t handle) {
    const int32_t channel = HandleChannel(handle);
    SoundBuffer* sound = Channel(channel);
    if (sound == nullptr) return;
    Trace("release %d", channel);
    // Called while the object is still whole, so a derived class's Release() runs; the base
    // destructor would not reach it.
    sound->Release();
    delete sound;
    // Null marks the channel as free again, for FindFreeChannel() and for the next fixed load.
    channels_[channel] = nullptr;
}

void SoundManager::ReleaseAll() {
    // The table and the device stay, so new sounds can be created afterwards; Shutdown() is what
    // gives those back.
    for (int32_t i = 0; i < channelCount_; ++i) ReleaseChannel(MakeSoundHandle(i, 0));
}
