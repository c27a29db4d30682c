// velmo-tool dump-define FILE: the records of a compiled define file.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ToolCommands.h"
#include "engine/BinaryBuffer.h"
#include "engine/StreamScrambler.h"
#include "platform/Text.h"
#include "script/DefineRecords.h"

// Returns 2 for wrong usage, 1 when the file cannot be read, unwrapped or listed in full, and 0
// otherwise.
int RunDumpDefine(int argc, char** argv) {
    if (argc != 1) {
        std::fprintf(stderr, "usage: velmo-tool dump-define FILE\n");
        return 2;
    }
    std::ifstream in(argv[0], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "dump-define: cannot read %s\n", argv[0]);
        return 1;
    }
    std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A file without the frame's tag is taken as plain records (what unscramble leaves).
    std::vector<uint8_t> plain = file;
    const uint8_t tag[4] = {0, 0, 0, 1};
    // The length is tested first so that the comparison never reads past a file shorter than the
    // tag.
    if (file.size() >= 4 && std::memcmp(file.data(), tag, 4) == 0) {
        BinaryBuffer framed, out;
        framed.Allocate(static_cast<uint32_t>(file.size()));
        if (!framed.GetData()) return 1;
        std::memcpy(framed.GetData(), file.data(), file.size());
        StreamScrambler scrambler;
        if (scrambler.UnscrambleStream(&framed, &out) != kStatusOk) {
            std::fprintf(stderr, "dump-define: %s: the scrambling frame cannot be unwrapped\n", argv[0]);
            return 1;
        }
        // The unwrapped bytes replace the raw copy, so the listing below works the same way for
        // framed and plain files.
        plain.assign(out.GetData(), out.GetData() + out.GetLength());
    }
    std::string listing;
    int ok = ListDefineRecords(plain.data(), plain.size(), &listing);
    // The listing is printed before the result is looked at, so whatever was gathered still
    // appears when ok is 0. Its text is CP932 and is converted to UTF-8 for the terminal.
    std::fputs(platform::Cp932ToUtf8(listing.c_str()).c_str(), stdout);
    return ok ? 0 : 1;
}
