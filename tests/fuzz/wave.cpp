// The WAVE reader on any bytes; what it accepts goes through the RIFF image and is mixed, so
// that a format or length it lets through can never make the mixer read past the samples.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/AudioDevice.h"
#include "sound/WaveSource.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 200000) return 0;
    WaveSource source;
    if (source.ParseWave(data, static_cast<uint32_t>(size)) != 1) {
        if (source.PcmData() != nullptr || source.GetDataLength() != 0) std::abort();
        return 0;
    }
    const PcmFormat format = source.Format();
    const uint32_t length = source.GetDataLength();
    if (length == 0 || length > size || length % format.blockAlign != 0) std::abort();
    const uint8_t* riff = source.WriteRiff();
    WaveSource again;
    if (riff == nullptr || again.ParseWave(riff, length + 44) != 1 || again.GetDataLength() != length) std::abort();

    auto device = platform::AudioDevice::CreatePullMode();
    auto buffer = device->CreateBuffer({format.channels, static_cast<int32_t>(format.samplesPerSec), format.bitsPerSample},
                                       length);
    if (buffer == nullptr) return 0;  // a rate the device does not play
    void* first = nullptr;
    uint32_t bytes = 0;
    if (!buffer->Lock(0, 0, &first, &bytes, nullptr, nullptr, true)) std::abort();
    std::memcpy(first, source.PcmData(), bytes);
    buffer->Unlock();
    buffer->SetFrequency(100 + (length * 7919u) % 99901u);
    buffer->Play(true);
    std::vector<int16_t> out(512 * 2);
    device->Mix(out.data(), 512);
    return 0;
}
