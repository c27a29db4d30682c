// Listings of the compiled scenario and its debug line map.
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
#include "script/ScriptDisassembly.h"

namespace {

// Replaces the contents of bytes. An empty file counts as read and leaves an empty vector, so
// callers must cope with size 0.
bool ReadWholeFile(const char* path, std::vector<uint8_t>* bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// The image inside a framed file; a file without the frame's tag is taken as a plain image
// (what the unwrap command leaves).
bool PlainImage(const std::vector<uint8_t>& file, std::vector<uint8_t>* image, std::string* error) {
    const uint8_t tag[4] = {0, 0, 0, 1};
    // The size test comes first so that memcmp cannot read past a short file: three bytes pass
    // through as a plain image, while a file starting 00 00 00 01 goes on to the unscrambler.
    if (file.size() < 4 || std::memcmp(file.data(), tag, 4) != 0) {
        *image = file;
        return true;
    }
    BinaryBuffer framed, plain;
    framed.Allocate(static_cast<uint32_t>(file.size()));
    // The buffer's pointer tells whether the allocation worked, and memcpy must not run without
    // it.
    if (!framed.GetData()) {
        *error = "out of memory";
        return false;
    }
    std::memcpy(framed.GetData(), file.data(), file.size());
    StreamScrambler scrambler;
    if (scrambler.UnscrambleStream(&framed, &plain) != kStatusOk) {
        *error = "the scrambling frame cannot be unwrapped";
        return false;
    }
    // Copied out because the plain buffer is local and ends with this function.
    image->assign(plain.GetData(), plain.GetData() + plain.GetLength());
    return true;
}

}  // namespace

int RunDumpSce(int argc, char** argv) {
    if (argc != 1) {
        std::fprintf(stderr, "usage: velmo-tool dump-sce FILE\n");
        return 2;
    }
    std::vector<uint8_t> file, image;
    std::string error;
    if (!ReadWholeFile(argv[0], &file)) {
        std::fprintf(stderr, "dump-sce: cannot read %s\n", argv[0]);
        return 1;
    }
    if (!PlainImage(file, &image, &error)) {
        std::fprintf(stderr, "dump-sce: %s: %s\n", argv[0], error.c_str());
        return 1;
    }
    std::string listing;
    int ok = DisassembleImage(image.data(), image.size(), &listing, &error);
    // The listing is printed before the result is checked, so whatever was listed ahead of a
    // failure still reaches stdout while the error goes to stderr. The texts are in code page 932
    // and are converted for the terminal.
    std::fputs(platform::Cp932ToUtf8(listing.c_str()).c_str(), stdout);
    if (!ok) {
        std::fprintf(stderr, "dump-sce: %s: %s\n", argv[0], error.c_str());
        return 1;
    }
    return 0;
}

// Unlike dump-sce, hands the bytes over as they are, without looking for a scrambling frame. Once
// the file is read the command returns 0.
int RunDumpDebug(int argc, char** argv) {
    if (argc != 1) {
        std::fprintf(stderr, "usage: velmo-tool dump-debug FILE\n");
        return 2;
    }
    std::vector<uint8_t> file;
    if (!ReadWholeFile(argv[0], &file)) {
        std::fprintf(stderr, "dump-debug: cannot read %s\n", argv[0]);
        return 1;
    }
    std::fputs(ListDebugRecords(file.data(), file.size()).c_str(), stdout);
    return 0;
}
