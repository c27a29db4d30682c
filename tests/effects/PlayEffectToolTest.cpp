/*
 * Runs the command-line tool through the shell and judges it by its exit status and by the files
 * it leaves in a temporary folder. Both tests quote the paths in the command, so a folder name
 * with spaces still arrives as one argument.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/GameDriver.h"
#include "support/TempFolder.h"

TEST(PlayEffectToolTest, WritesTheChosenFramesAndEveryPresent) {
    TempFolder folder;
    std::vector<uint32_t> a(800 * 600, 0x00204060), b(800 * 600, 0x00F0C090);
    ASSERT_TRUE(WritePixelsPng(folder.File("a.png"), a.data(), 800, 600, 800));
    ASSERT_TRUE(WritePixelsPng(folder.File("b.png"), b.data(), 800, 600, 800));
    std::string command = std::string("'") + VELMO_TOOL_PATH + "' play-effect 49 '" + folder.File("a.png") + "' '" +
                          folder.File("b.png") + "' '" + folder.Path() + "' 0 39 > /dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    EXPECT_TRUE(std::filesystem::exists(folder.File("frame_000.png")));
    EXPECT_TRUE(std::filesystem::exists(folder.File("frame_039.png")));
    EXPECT_FALSE(std::filesystem::exists(folder.File("frame_001.png")));
    EXPECT_TRUE(std::filesystem::exists(folder.File("final.png")));
    std::ifstream list(folder.File("presents.txt"));
    std::vector<std::string> lines;
    for (std::string line; std::getline(list, line);) lines.push_back(line);
    // Just two frames were asked for as pictures, yet the list has a line for each of the 40
    // presents.
    ASSERT_EQ(lines.size(), 40u);
    // The last four numbers are a rectangle 20 pixels wide. The strips run from right to left: 800
    // / 20 = 40 presents, so number 39 ends at column 0.
    EXPECT_EQ(lines[0], "0 0 780 0 800 600");
    EXPECT_EQ(lines[39], "39 390 0 0 20 600");
}

TEST(PlayEffectToolTest, RefusesPicturesItCannotRead) {
    TempFolder folder;
    std::string command = std::string("'") + VELMO_TOOL_PATH + "' play-effect 20 '" + folder.File("none.png") + "' '" +
                          folder.File("none.png") + "' '" + folder.Path() + "' 2> /dev/null";
    EXPECT_NE(std::system(command.c_str()), 0);
}
