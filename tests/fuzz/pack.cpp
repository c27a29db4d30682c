// The pack reader on any bytes written to a file: opening, and every lookup and read of the
// entries it accepted.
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
        // The directory is kept as stored: an entry inside the file reads, one past its end
        // fails as a short read does, and neither asks for more memory than the file holds.
        auto expected = [&](int32_t j) {
            const PackEntry* e = pack.Entry(j);
            if (e == nullptr) std::abort();
            return e->size == 0 || static_cast<uint64_t>(e->offset) + e->size <= size ? kStatusOk : kStatusEndOfData;
        };
        for (int32_t i = 0; i < pack.Count(); ++i) {
            const PackEntry* entry = pack.Entry(i);
            if (entry == nullptr) std::abort();
            MemoryFile stream;
            if (pack.ReadByName(pack.EntryName(i), &stream) != expected(pack.FindByName(pack.EntryName(i)))) std::abort();
            if (pack.ReadByKey(entry->key, &stream) != expected(pack.FindByKey(entry->key))) std::abort();
            std::vector<uint8_t> buffer(16);
            pack.ReadByKeyToBuffer(entry->key, buffer.data(), 16);
            PackEntry record;
            if (pack.GetEntryByName(pack.EntryName(i), &record) != kStatusOk) std::abort();
        }
    }
    unlink(path.c_str());
    return 0;
}
