// velmo-tool scramble IN OUT / unscramble IN OUT: wrap any file in the scrambling frame or
// take it out of one, so that framed files can be inspected and tests can make fixtures.
#include <cstdio>
#include <string>

#include "ToolCommands.h"
#include "engine/BinaryBuffer.h"
#include "engine/File.h"
#include "engine/StreamScrambler.h"
#include "platform/Clock.h"
#include "platform/Random.h"
#include "platform/Text.h"

namespace {

int RunFrameCommand(int argc, char** argv, bool scramble) {
    const char* name = scramble ? "scramble" : "unscramble";
    if (argc != 2) {
        std::fprintf(stderr, "usage: velmo-tool %s IN OUT\n", name);
        return 2;
    }
    // The file layer takes program names (code page 932); the shell gives UTF-8 paths.
    std::string in = platform::Utf8ToCp932(argv[0]);
    std::string outName = platform::Utf8ToCp932(argv[1]);
    BinaryBuffer input;
    StatusCode status = input.LoadFile(in.c_str(), 0);
    // An empty input is a valid plain file: it frames to the header alone.
    bool emptyPlain = scramble && status == kStatusNullPointer;
    if (status != kStatusOk && !emptyPlain) {
        std::fprintf(stderr, "velmo-tool %s: cannot read %s (status %d)\n", name, argv[0], status);
        return 1;
    }
    StreamScrambler scrambler;
    BinaryBuffer output;
    if (scramble) {
        platform::SeedRandom(platform::GetTime());
        status = scrambler.ScrambleStream(&input, &output);
    } else {
        status = scrambler.UnscrambleStream(&input, &output);
    }
    if (status != kStatusOk) {
        std::fprintf(stderr, "velmo-tool %s: %s is %s (status %d)\n", name, argv[0],
                     status == kStatusBadTag ? "not a framed file" : "refused", status);
        return 1;
    }
    File out;
    status = out.OpenWrite(outName.c_str());
    if (status == kStatusOk && output.GetLength() > 0) status = out.Write(output.GetData(), output.GetLength());
    StatusCode closed = out.Close();
    if (status == kStatusOk) status = closed;
    if (status != kStatusOk) {
        std::fprintf(stderr, "velmo-tool %s: cannot write %s (status %d)\n", name, argv[1], status);
        return 1;
    }
    return 0;
}

}  // namespace

int RunScramble(int argc, char** argv) { return RunFrameCommand(argc, argv, true); }
int RunUnscramble(int argc, char** argv) { return RunFrameCommand(argc, argv, false); }
