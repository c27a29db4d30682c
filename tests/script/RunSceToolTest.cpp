// velmo-tool run-sce, run as a scenario author runs it.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/MemoryFile.h"
#include "engine/StreamScrambler.h"
#include "support/ScenarioImage.h"
#include "support/TempFolder.h"

namespace {

// Collects standard output alone, since standard error is discarded, so a failing run can be
// expected to give an empty string. The status is the exit code, or -1 if the tool did not exit
// normally; it is left unset when the pipe cannot be opened.
std::string ToolOutput(const std::string& arguments, int* status) {
    std::string command = std::string("'") + VELMO_TOOL_PATH + "' " + arguments + " 2>/dev/null";
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return output;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe)) output += buffer;
    int result = pclose(pipe);
    *status = WIFEXITED(result) ? WEXITSTATUS(result) : -1;
    return output;
}

// Puts a plain image through the scrambler before saving it, the form in which the tool reads
// velmo_sce.dat.
void WriteFramed(const std::string& path, const std::vector<uint8_t>& image) {
    MemoryFile plain, framed;
    plain.Allocate(static_cast<uint32_t>(image.size()));
    std::memcpy(plain.GetData(), image.data(), image.size());
    StreamScrambler scrambler;
    scrambler.ScrambleStream(&plain, &framed);
    framed.SaveFile(path.c_str(), 0);
}

}  // namespace

TEST(RunSceTool, PrintsTheStateAtEachWaitAndLeavesTheFolderAlone) {
    // Code starts at offset 12, behind the header, which is where Select stands. The second case's
    // narration lies at 48 and takes 9 bytes (opcode, text index, serial), so Sleep follows at 57.
    ScenarioImage s;
    s.Op(kOpSelect).U8(2).Text("left").Text("right");
    s.Op(kOpSelectCase).U8(1).Narration("went left", 0).Op(kOpGoto).Ref("end");
    s.Op(kOpSelectCase).U8(2).FlagOp(kOpFlagSet, kKindGlobalFlag, 4, 1).Narration("went right", 1);
    s.Label("end").Op(kOpSleep).U16(100);
    TempFolder folder;
    WriteFramed(folder.File("velmo_sce.dat"), s.Build());
    int status = -1;
    // The 2 answers the choice, so the second case sets g4 and "went left" never appears in the
    // output.
    const std::string output = ToolOutput("run-sce '" + folder.Path() + "' 2 t100", &status);
    EXPECT_EQ(status, 0);
    // Each stop is named by the offset of its command, as the disassembly numbers it.
    EXPECT_EQ(output,
              "pos=12 stop=Select choices=left|right depth=0\n"
              "pos=48 stop=MessageNarration message#1=\"went right\" g4=1 depth=0\n"
              "pos=57 stop=Sleep depth=0\n");
    EXPECT_FALSE(std::filesystem::exists(folder.File("velmo_system.dat")));
    // The listing must show the same offsets as the run, so that an author can look up a stop
    // there.
    const std::string listing = ToolOutput("dump-sce '" + folder.File("velmo_sce.dat") + "'", &status);
    for (const char* command : {"      12  Select", "      48  MessageNarration", "      57  Sleep"}) {
        EXPECT_NE(listing.find(command), std::string::npos) << listing;
    }

    // A choice answer where the story stops at no choice is refused, not scanned for.
    EXPECT_EQ(ToolOutput("run-sce '" + folder.Path() + "' 2 1", &status),
              "pos=12 stop=Select choices=left|right depth=0\n"
              "pos=48 stop=MessageNarration message#1=\"went right\" g4=1 depth=0\n"
              "refused: answer 1 where the story does not stop at a choice\n");
    EXPECT_EQ(status, 1);

    // The two failures have different codes: 1 for a folder that cannot be run, 2 for a call
    // without its arguments.
    EXPECT_EQ(ToolOutput("run-sce '" + folder.File("missing") + "'", &status), "");
    EXPECT_EQ(status, 1);
    EXPECT_EQ(ToolOutput("run-sce", &status), "");
    EXPECT_EQ(status, 2);
}
