/*
 * Checks how MessageWindow picks its fonts: which families enter the installed-family table, how
 * faces are numbered and replaced when not installed, and how the tokens of fonttype.txt set face,
 * size and anti-alias flag. The family table, the program folder and the flag are globals that
 * outlive a window, so the fixture resets them after a test. Tests that look faces up fill the
 * table through Families first; the Init test leaves that to Init and needs the IPAGothic font on
 * the machine.
 */
#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "app/Application.h"
#include "app/Globals.h"
#include "engine/Surface.h"
#include "message/FontFamilyTable.h"
#include "message/MessageWindow.h"

namespace {

// Keeps the installed-family table of the test run and puts it back afterwards.
class MessageWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A std::string must not be built from a null pointer, so an unset folder is kept as "".
        savedFolder = g_app.programFolder.CStr() != nullptr ? g_app.programFolder.CStr() : "";
        // mkdtemp writes the chosen name over the X's, so the pattern has to be a writable array.
        char pattern[] = "/tmp/velmo-message-XXXXXX";
        folder = mkdtemp(pattern);
    }
    void TearDown() override {
        g_app.programFolder.Assign(savedFolder.c_str());
        g_app.g_antiAlias = 0;
        // A count of 0 empties the table, so the next test finds no families from this one.
        g_fontFamilies.count = 0;
        std::string command = "rm -rf '" + folder + "'";
        EXPECT_EQ(std::system(command.c_str()), 0);
    }
    void Families(std::initializer_list<const char*> names) {
        g_fontFamilies.count = 0;
        for (const char* name : names) MessageWindow::AddFontFamily(&g_fontFamilies, name, 0);
    }

    std::string savedFolder;
    std::string folder;
};

TEST_F(MessageWindowTest, FamilyTableSkipsVerticalPrivateAndRasterFonts) {
    FontFamilyTable table;
    MessageWindow::AddFontFamily(&table, "@IPAGothic", 0);
    MessageWindow::AddFontFamily(&table, "$Private", 0);
    MessageWindow::AddFontFamily(&table, "&Private", 0);
    MessageWindow::AddFontFamily(&table, "symbol", 0);
    MessageWindow::AddFontFamily(&table, "Fixedsys", 1);
    MessageWindow::AddFontFamily(&table, "IPAGothic", 0);
    ASSERT_EQ(table.count, 1);
    EXPECT_STREQ(table.names[0].CStr(), "IPAGothic");
    // With IPAGothic in slot 0, F1 to F999 fill slots 1 to 999; F1000 and F1001 find the table
    // full and are dropped.
    for (int i = 1; i < 1002; ++i) MessageWindow::AddFontFamily(&table, ("F" + std::to_string(i)).c_str(), 0);
    EXPECT_EQ(table.count, 1000);
    EXPECT_STREQ(table.names[999].CStr(), "F999");
}

TEST_F(MessageWindowTest, FaceListAndTemplate) {
    Families({"IPAGothic", "ＭＳ 明朝"});
    MessageWindow window;
    // The built-in face stands in slot 0 although the table does not list it.
    EXPECT_STREQ(window.faces[0].CStr(), "ＭＳ ゴシック");
    EXPECT_EQ(window.IsFontInstalled("ipagothic"), 1);
    EXPECT_EQ(window.IsFontInstalled("Nothing"), 0);

    window.SetBaseFace("Nothing");
    EXPECT_STREQ(window.faces[0].CStr(), "ＭＳ ゴシック");
    // The lookup ignores case, and the face keeps the spelling of the caller, not that of the
    // table.
    window.SetBaseFace("ipagothic");
    EXPECT_STREQ(window.faces[0].CStr(), "ipagothic");
    EXPECT_STREQ(window.fontTemplate.faceName, "ipagothic");

    // An uninstalled face takes a copy of face 0, so the numbers stay in step.
    window.AddFace("ＭＳ 明朝");
    window.AddFace("Nothing");
    ASSERT_EQ(window.faceCount, 3);
    EXPECT_STREQ(window.faces[1].CStr(), "ＭＳ 明朝");
    EXPECT_STREQ(window.faces[2].CStr(), "ipagothic");
    // These are 102 more calls on top of 3 faces: 97 fill the list to 100 and the last 5 are
    // ignored.
    for (int i = 3; i < 105; ++i) window.AddFace("IPAGothic");
    EXPECT_EQ(window.faceCount, 100);

    window.SelectFace(1);
    EXPECT_STREQ(window.fontTemplate.faceName, "ＭＳ 明朝");
    // Valid numbers end at 99, so 100 leaves the earlier selection in place.
    window.SelectFace(100);
    EXPECT_EQ(window.selectedFace, 1);

    // The face field holds 31 bytes, cut before a two-byte character that would not fit.
    window.SetFaceName((std::string(30, 'a') + "あ").c_str());
    EXPECT_EQ(std::string(window.fontTemplate.faceName), std::string(30, 'a'));

    window.fontSize = 25;
    window.BuildFontTemplate();
    EXPECT_EQ(window.fontTemplate.height, 25);
    // Half the height, rounded down: 25 / 2 = 12.
    EXPECT_EQ(window.fontTemplate.width, 12);
    EXPECT_EQ(window.fontTemplate.weight, 400);
    EXPECT_EQ(window.fontTemplate.charSet, 134);
}

TEST_F(MessageWindowTest, FontSettingsTokens) {
    Families({"IPAGothic"});
    struct Case {
        int32_t antiAlias;
        int32_t size;
        int32_t list;
        int32_t expectedAntiAlias;
        int32_t expectedSize;
        int expectedList;
    };
    // Only the low byte of a number counts: 257 acts as 1 and 256 as 0. A size of 0 means the
    // default of 20, and an anti-alias value of 2 is not 1, so it leaves the flag off.
    const Case cases[] = {
        {1, 0, 0, 1, 20, 0}, {257, 256, 1, 1, 20, 1}, {2, 255, 257, 0, 255, 1}, {0, 24, 256, 0, 24, 0},
    };
    for (const Case& c : cases) {
        MessageWindow window;
        g_app.g_antiAlias = 0;
        EXPECT_EQ(window.ApplyFontSettings("ipagothic", c.antiAlias, c.size, c.list), c.expectedList);
        EXPECT_EQ(g_app.g_antiAlias, c.expectedAntiAlias);
        EXPECT_EQ(window.defaultFontSize, c.expectedSize);
        EXPECT_EQ(window.fontSize, c.expectedSize);
        EXPECT_STREQ(window.faces[0].CStr(), "ipagothic");  // as written in the file
    }
    MessageWindow window;
    window.ApplyFontSettings("Nothing", 0, 0, 0);
    EXPECT_STREQ(window.faces[0].CStr(), "ＭＳ ゴシック");
}

TEST_F(MessageWindowTest, InitReadsFontTypeFileAndWritesTheList) {
    {
        std::ofstream file(folder + "/fonttype.txt", std::ios::binary);
        // The tokens are face, anti-alias flag, size and list flag; a block comment can stand
        // between two of them in place of a comma.
        file << "// message font\r\n\"IPAGothic\", 1 /* size */ 26, 1\r\n";
    }
    g_app.programFolder.Assign((folder + "/").c_str());
    char previous[4096];
    ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
    // The working directory and the program folder are now the same place, so the stale file below
    // is the one read back later. The old directory is restored before TearDown deletes this one.
    ASSERT_EQ(chdir(folder.c_str()), 0);
    {
        // Old content shows that the list replaces the file: anything left over or appended to
        // would break the exact comparison below.
        std::ofstream stale("fontlist.log");
        stale << "stale";
    }
    MessageWindow window;
    window.Init();
    EXPECT_EQ(chdir(previous), 0);

    EXPECT_GT(g_fontFamilies.count, 0);
    EXPECT_EQ(g_app.g_antiAlias, 1);
    EXPECT_EQ(window.defaultFontSize, 26);
    EXPECT_EQ(window.fontTemplate.height, 26);
    EXPECT_EQ(window.style, 0);
    EXPECT_EQ(window.IsFontInstalled("IPAGothic"), 1);
    EXPECT_STREQ(window.faces[0].CStr(), "IPAGothic");

    std::ifstream list(folder + "/fontlist.log", std::ios::binary);
    std::stringstream text;
    text << list.rdbuf();
    std::string expected;
    for (int i = 0; i < g_fontFamilies.count; ++i) expected += std::string(g_fontFamilies.names[i].CStr()) + "\r\n";
    EXPECT_EQ(text.str(), expected);
    EXPECT_EQ(text.str().find("\n@"), std::string::npos);

    // Without the file the face, size and flag stay as they were.
    std::remove((folder + "/fonttype.txt").c_str());
    // The first Init set the global flag to 1; it must be 0 again to show that an Init without the
    // file leaves it alone.
    g_app.g_antiAlias = 0;
    MessageWindow plain;
    plain.Init();
    EXPECT_EQ(plain.defaultFontSize, 20);
    EXPECT_EQ(g_app.g_antiAlias, 0);
}

}  // namespace
