// The settings reader on any bytes. The first byte chooses how they reach it: as the whole
// file, as the leading part of a record in a valid frame, or as its trailing part (where the
// font face lies). The loaded record must always be safe to use.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <vector>

#include "app/SystemSettings.h"
#include "engine/MemoryFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 100000) return 0;
    int mode = data[0] % 3;
    const uint8_t* bytes = data + 1;
    size_t count = size - 1;

    auto settings = std::make_unique<SystemSettings>();
    MemoryFile file;
    if (mode == 0) {
        file.Allocate(static_cast<uint32_t>(count));
        if (count > 0) std::memcpy(file.GetData(), bytes, count);
    } else {
        std::vector<uint8_t> record(sizeof(SystemData));
        std::memcpy(record.data(), &settings->data, record.size());
        if (mode == 1) {
            record.assign(bytes, bytes + count);  // shorter or longer than the record
        } else {
            size_t n = count < record.size() ? count : record.size();
            std::memcpy(record.data() + record.size() - n, bytes, n);
        }
        MemoryFile plain;
        plain.Allocate(static_cast<uint32_t>(record.size()));
        if (!record.empty()) std::memcpy(plain.GetData(), record.data(), record.size());
        if (settings->scrambler.ScrambleStream(&plain, &file) != kStatusOk) std::abort();
    }
    settings->ReadFrame(&file);

    const SystemData& d = settings->data;
    if (std::memchr(d.fontFace, 0, sizeof d.fontFace) == nullptr) std::abort();
    for (const auto& name : d.sceneBgName) {
        if (std::memchr(name, 0, sizeof name) == nullptr) std::abort();
    }
    for (const VolumeSettings* v : {&d.volumes, &d.presetVolumes}) {
        if (v->masterLevel > 100 || v->musicLevel > 100 || v->voiceLevel > 100 || v->voice2Level > 100 ||
            v->effectLevel > 100) {
            std::abort();
        }
        for (uint8_t level : v->ambientLevel) {
            if (level > 100) std::abort();
        }
    }
    if (d.windowStyle < 0 || d.windowStyle > 4 || d.effectMode > 2) std::abort();
    return 0;
}
