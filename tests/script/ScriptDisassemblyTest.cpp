#include "script/ScriptDisassembly.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ScriptFixture.h"

using ScriptDisassembly = ScriptFixture;

TEST_F(ScriptDisassembly, ListsCommandsLabelsAndTexts) {
    ASSERT_EQ(Compile("Goto end\nw0010001「あ」\n$ end\nCF p_bg\nGoto nowhere\n"), 0);  // one unresolved jump
    std::vector<uint8_t> image = Image();
    std::string listing, error;
    ASSERT_EQ(DisassembleImage(image.data(), image.size(), &listing, &error), 1) << error;
    const char* expected[] = {
        "      12  Goto  @30 end\n",
        "      17  MessageVoice  #0 \"w0010001\", #1 \"「あ」\", serial 0\n",
        "      30  CgFull  #2 \"p_bg\"\n",
        "      35  Goto  @0 (unresolved)\n",
        "      40  EndOfCode\n",
        "labels: 1\n      30  end\n",
        "texts: 3\n       0  w0010001\n       1  「あ」\n       2  p_bg\n",
    };
    size_t at = 0;
    for (const char* line : expected) {
        size_t found = listing.find(line, at);
        ASSERT_NE(found, std::string::npos) << line << "\n" << listing;
        at = found;
    }
}

TEST_F(ScriptDisassembly, DamagedCodeStopsTheListing) {
    // Header, a Goto cut short by the label table.
    const std::vector<uint8_t> image = {15, 0, 0, 0, 16, 0, 0, 0, 0, 0, 0, 0, 11, 1, 2, 0, 0};
    std::string listing, error;
    EXPECT_EQ(DisassembleImage(image.data(), image.size(), &listing, &error), 0);
    EXPECT_NE(listing.find("      12  ?? byte 11"), std::string::npos) << listing;
    EXPECT_EQ(error, "damaged command at offset 12");
}

TEST_F(ScriptDisassembly, DebugRecords) {
    const std::vector<uint8_t> data = {13, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 18, 0, 0, 0, 2, 0, 0, 0, 7};
    EXPECT_EQ(ListDebugRecords(data.data(), data.size()),
              "records: 2\n"
              "       0  offset 13  line -1 (source line 1)\n"
              "       1  offset 18  line 2 (source line 4)\n"
              "(1 trailing bytes ignored)\n");
}
