// The pack reader on any bytes written to a file: opening, and every lookup and read of the
// entries it accepted, which must lie inside the file.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/PackFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 100000) return 0;
    static const std::string path = "/tmp/velmo-fuzz-pack-" + std::to_string(getpid()) + ".pck";
    FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr) return 0;
    if (size > 0) std::fwrite(data, 1, size, out);
    std::fclose(out);

    PackFile pack;
    if (pack.Open(path.c_str()) == kStatusOk) {
        for (int32_t i = 0; i < pack.Count(); ++i) {
            const PackEntry* entry = pack.Entry(i);
            if (entry == nullptr || static_cast<uint64_t>(entry->offset) + entry->size > size) std::abort();
            MemoryFile stream;
            if (pack.ReadByName(pack.EntryName(i), &stream) != kStatusOk) std::abort();
            if (pack.ReadByKey(entry->key, &stream) != kStatusOk) std::abort();
            std::vector<uint8_t> buffer(16);
            pack.ReadByKeyToBuffer(entry->key, buffer.data(), 16);
            PackEntry record;
            if (pack.GetEntryByName(pack.EntryName(i), &record) != kStatusOk) std::abort();
        }
    }
    unlink(path.c_str());
    return 0;
}
