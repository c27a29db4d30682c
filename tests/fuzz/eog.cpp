// The packed-sound and Ogg Vorbis decoder on any bytes: never a crash, a hang or a claimed
// length that is not kept to.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "sound/WaveSource.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 100000) return 0;
    WaveSource source;
    int32_t result = source.DecodeOgg(data, static_cast<uint32_t>(size));
    if (result != 1) {
        if (source.PcmData() != nullptr || source.GetDataLength() != 0) std::abort();
        return 0;
    }
    const PcmFormat& format = source.Format();
    if (format.channels < 1 || format.channels > 2 || format.bitsPerSample != 16) std::abort();
    if (source.GetDataLength() % format.blockAlign != 0) std::abort();
    if (size >= 8 && std::memcmp(data, "MRV", 3) == 0) {
        uint32_t claimed = data[4] | (data[5] << 8) | (data[6] << 16) | (static_cast<uint32_t>(data[7]) << 24);
        if (source.GetDataLength() > claimed) std::abort();
    }
    if (source.GetDataLength() > 0 && source.WriteRiff() == nullptr) std::abort();
    return 0;
}
