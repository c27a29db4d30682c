// velmo-tool pack-build OUT.pck FILES... / pack-list FILE.pck: make pack archives for tests and
// the demo, and show what one holds. Entries are named after the files' base names.
#include <algorithm>
#include <cstdio>
#include <string>

#include "ToolCommands.h"
#include "engine/PackFile.h"
#include "platform/Text.h"

int RunPackBuild(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: velmo-tool pack-build OUT.pck FILES...\n");
        return 2;
    }
    PackFile pack;
    StatusCode status = pack.BeginBuild(argc - 1);
    for (int i = 1; i < argc && status == kStatusOk; ++i) {
        // Program names use backslashes, and the entry name is what follows the last one.
        std::string name = platform::Utf8ToCp932(argv[i]);
        std::replace(name.begin(), name.end(), '/', '\\');
        status = pack.AddFile(name.c_str());
        if (status != kStatusOk) std::fprintf(stderr, "velmo-tool pack-build: cannot add %s (status %d)\n", argv[i], status);
    }
    if (status != kStatusOk) return 1;
    std::string out = platform::Utf8ToCp932(argv[0]);
    status = pack.BuildAll(out.c_str());
    if (status != kStatusOk) {
        std::fprintf(stderr, "velmo-tool pack-build: cannot write %s (status %d)\n", argv[0], status);
        return 1;
    }
    return 0;
}

int RunPackList(int argc, char** argv) {
    if (argc != 1) {
        std::fprintf(stderr, "usage: velmo-tool pack-list FILE.pck\n");
        return 2;
    }
    std::string in = platform::Utf8ToCp932(argv[0]);
    PackFile pack;
    StatusCode status = pack.Open(in.c_str());
    if (status != kStatusOk) {
        std::fprintf(stderr, "velmo-tool pack-list: cannot read %s (status %d)\n", argv[0], status);
        return 1;
    }
    std::printf("%10s %10s %10s  %s\n", "key", "offset", "size", "name");
    for (int32_t i = 0; i < pack.Count(); ++i) {
        const PackEntry* entry = pack.Entry(i);
        std::printf("%10u %10u %10u  %s\n", entry->key, entry->offset, entry->size,
                    platform::Cp932ToUtf8(pack.EntryName(i)).c_str());
    }
    return 0;
}
