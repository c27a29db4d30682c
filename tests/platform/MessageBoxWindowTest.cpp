// The platform's own message box: its layout for the program's long Japanese texts and what
// its keys do. (Drawing it needs a display; the end-to-end check looks at it under Xvfb.)
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/MessageBox.h"
#include "platform/MessageBoxWindow.h"

namespace {

// 8 pixels a byte: a two-byte character is 16.
int Measure(const char*, int length, void*) { return 8 * length; }

const char kFullColour[] =
    "このゲームは、フルカラーでプレイすることを前提としているため、現在の設定では、正しくプレイできません。"
    "\r\n設定をフルカラーに変更して、お楽しみ下さい。";

}  // namespace

TEST(MessageBoxWindow, LongTextsWrapInsideASmallBox) {
    platform::MessageBoxLayout layout = platform::LayOutMessageBox(kFullColour, platform::MB_ICONEXCLAMATION, Measure, nullptr, 20);
    EXPECT_LE(layout.width, 480);  // never wider than a small part of an 800-pixel screen
    ASSERT_GE(layout.lines.size(), 3u);
    std::string joined;
    for (const std::string& line : layout.lines) {
        EXPECT_LE(Measure(line.c_str(), static_cast<int>(line.size()), nullptr), layout.width - 2 * 18) << line;
        joined += line;
    }
    // Every character is kept, none is cut in half; the CR LF starts a line of its own.
    std::string expected(kFullColour);
    expected.erase(expected.find("\r\n"), 2);
    EXPECT_EQ(joined, expected);
    EXPECT_EQ(layout.lines.back(), "設定をフルカラーに変更して、お楽しみ下さい。");
    ASSERT_EQ(layout.buttons.size(), 1u);
    EXPECT_EQ(layout.buttons[0].result, platform::IDOK);
    EXPECT_GT(layout.buttons[0].rect.y, layout.firstLineY + static_cast<int>(layout.lines.size() - 1) * 20);
    EXPECT_LE(layout.buttons[0].rect.y + layout.buttons[0].rect.height, layout.height);

    // An English line breaks at a blank, never inside a word; a short text gives a small box.
    const std::string english =
        "velmo could not open the picture file because the folder that should hold it is missing entirely";
    layout = platform::LayOutMessageBox(english.c_str(), platform::MB_OK, Measure, nullptr, 20);
    ASSERT_GE(layout.lines.size(), 2u);
    std::string rejoined;
    for (const std::string& line : layout.lines) {
        EXPECT_NE(line.front(), ' ');
        EXPECT_NE(line.back(), ' ');
        rejoined += (rejoined.empty() ? "" : " ") + line;
    }
    EXPECT_EQ(rejoined, english);
    layout = platform::LayOutMessageBox("OK?", platform::MB_OK, Measure, nullptr, 20);
    EXPECT_EQ(layout.lines.size(), 1u);
    EXPECT_LT(layout.width, 300);
}

TEST(MessageBoxWindow, KeysMoveTheFocusAndAnswer) {
    struct Case {
        uint32_t type;
        std::vector<platform::BoxKey> keys;
        int answer;
    };
    using platform::BoxKey;
    const Case cases[] = {
        {platform::MB_OK, {BoxKey::kEnter}, platform::IDOK},
        {platform::MB_OK, {BoxKey::kEscape}, platform::IDOK},
        {platform::MB_YESNO, {BoxKey::kEnter}, platform::IDYES},
        {platform::MB_YESNO | platform::MB_DEFBUTTON2, {BoxKey::kEnter}, platform::IDNO},
        {platform::MB_YESNO, {BoxKey::kEscape}, platform::IDNO},
        {platform::MB_YESNO, {BoxKey::kRight, BoxKey::kEnter}, platform::IDNO},
        {platform::MB_YESNO, {BoxKey::kRight, BoxKey::kRight, BoxKey::kEnter}, platform::IDYES},
        {platform::MB_YESNO, {BoxKey::kLeft, BoxKey::kEnter}, platform::IDNO},
        {platform::MB_YESNO, {BoxKey::kTab, BoxKey::kOther, BoxKey::kEnter}, platform::IDNO},
    };
    for (const Case& c : cases) {
        platform::MessageBoxLayout layout = platform::LayOutMessageBox("よろしいですか？", c.type, Measure, nullptr, 20);
        int answer = 0;
        bool closed = false;
        for (BoxKey key : c.keys) {
            ASSERT_FALSE(closed);
            closed = platform::MessageBoxKey(&layout, key, &answer);
        }
        EXPECT_TRUE(closed);
        EXPECT_EQ(answer, c.answer) << c.type << " " << c.keys.size();
    }
}
