// velmo-tool scramble and unscramble, run as a developer runs them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "support/TempFolder.h"

namespace {
// Runs the tool through the shell and returns its exit status, or -1 when the command did not end
// by a normal exit. Callers put each path in single quotes themselves, since the shell splits the
// argument text.
int Tool(const std::string& arguments) {
    std::string command = std::string("'") + VELMO_TOOL_PATH + "' " + arguments + " 2>/dev/null";
    int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
}  // namespace

TEST(ScrambleTool, WrapsAndUnwrapsAnyFile) {
    TempFolder folder;
    std::vector<unsigned char> plain(1000);
    // The cast keeps the low byte, so i = 37 gives 259 and stores 3. Because 7 is odd, the 1000
    // bytes run through all 256 values.
    for (size_t i = 0; i < plain.size(); ++i) plain[i] = static_cast<unsigned char>(i * 7);
    struct Case {
        const char* name;
        std::vector<unsigned char> bytes;
    };
    // The last name holds a space and non-ASCII letters, so it only arrives intact if quoting and
    // path handling both work.
    const Case cases[] = {{"data.bin", plain}, {"empty.bin", {}}, {u8"セーブ データ.bin", {1, 2, 3}}};
    for (const Case& c : cases) {
        std::string in = folder.File(c.name);
        WriteWholeFile(in, c.bytes);
        ASSERT_EQ(Tool("scramble '" + in + "' '" + in + ".dat'"), 0) << c.name;
        std::vector<unsigned char> framed = ReadWholeFile(in + ".dat");
        // An assertion, not an expectation: framed[3] is read next and needs the 20 header bytes
        // to be there, even for the empty file.
        ASSERT_EQ(framed.size(), c.bytes.size() + 20) << c.name;
        EXPECT_EQ(framed[3], 1) << c.name;
        ASSERT_EQ(Tool("unscramble '" + in + ".dat' '" + in + ".out'"), 0) << c.name;
        EXPECT_EQ(ReadWholeFile(in + ".out"), c.bytes) << c.name;
    }
}

TEST(ScrambleTool, RefusesWhatItCannotUse) {
    TempFolder folder;
    std::string plain = folder.File("plain.txt");
    WriteWholeFile(plain, std::vector<unsigned char>(40, 'x'));
    struct Case {
        std::string arguments;
        int status;
    };
    // Status 1 stands for work that failed, 2 for a command line with an argument missing.
    const Case cases[] = {
        {"unscramble '" + plain + "' '" + folder.File("o") + "'", 1},  // no frame tag
        {"unscramble '" + folder.File("missing") + "' '" + folder.File("o") + "'", 1},
        {"scramble '" + plain + "' '" + folder.File("no/such/folder") + "'", 1},
        {"scramble '" + plain + "'", 2},
    };
    for (const Case& c : cases) EXPECT_EQ(Tool(c.arguments), c.status) << c.arguments;
    // Two of the refused calls name this file as their output, so a refusal must not leave even an
    // empty file behind.
    EXPECT_FALSE(FileExists(folder.File("o")));
}
