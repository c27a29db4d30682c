// The music stream's opener and refills on any file: whatever it opens is played looping and
// once through a pull-mode device for a few seconds of ticks, so that no header, chunk size or
// truncated stream can make it read outside the track, write outside the ring or spin.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/AudioDevice.h"
#include "platform/Clock.h"
#include "sound/MusicStream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 300000) return 0;
    static const std::string path = "/tmp/velmo-fuzz-stream-" + std::to_string(getpid()) + ".bin";
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return 0;
    std::fwrite(data, 1, size, file);
    std::fclose(file);
    platform::UseManualClock(1000);
    auto device = platform::AudioDevice::CreatePullMode();
    std::vector<int16_t> out(2646 * 2);
    for (int mode = 0; mode < 2; ++mode) {
        MusicStream stream;
        if (stream.Open(path.c_str()) != 1) {
            if (stream.HasDuplicateTable()) std::abort();
            return 0;
        }
        stream.CreateDuplicate(device.get());
        const StreamGeometry g = stream.Geometry();
        if (g.ringSize != g.chunkSize * 16 || (g.chunkSize != 0 && g.chunkSize % stream.Format().blockAlign != 0)) std::abort();
        if (mode == 0) {
            stream.PlayLoop(0, size > 8 ? data[size / 2] * 1000u : 0);
            if (stream.PcmLength() != 0 && stream.LoopPoint() >= stream.PcmLength()) std::abort();
        } else {
            stream.PlayOnce(0);
        }
        for (int tick = 0; tick < 40; ++tick) {
            device->Mix(out.data(), 2646);
            platform::AdvanceManualClock(60);
            stream.OnTimer();
        }
    }
    return 0;
}
