// Pushing messages into the log: references expanded at push time, the oldest entry dropped,
// the speaker name handed to the lip-sync, and the save comment written from the message.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/Globals.h"
#include "app/SaveSlots.h"
#include "app/SystemSettings.h"
#include "message/MessageWindow.h"
#include "platform/MessageBox.h"
#include "script/Script.h"
#include "support/TempFolder.h"

namespace {

struct BoxCounter {
    BoxCounter() {
        platform::SetMessageBoxHook([this](const char* text, const char*, uint32_t) {
            texts.emplace_back(text);
            return platform::IDOK;
        });
    }
    ~BoxCounter() { platform::SetMessageBoxHook(nullptr); }
    std::vector<std::string> texts;
};

std::string Expand(const char* text) {
    String out;
    g_messageWindow.ExpandText(&out, text);
    return out.CStr();
}

}  // namespace

TEST(MessageLog, ReferencesAreReplacedByTheirValuesAtPushTime) {
    std::strcpy(g_scenarioState.stringFlags[12], "");
    std::strcpy(g_scenarioState.stringFlags[3], "ミナ");
    g_scenarioState.localFlags[0] = 4;
    g_scenarioState.localFlags[12] = -5;
    g_systemSettings.data.globalFlags[7] = 77;
    g_script.aliases.Add("hero", "g7");
    struct Case {
        const char* text;
        const char* expected;
    };
    const Case cases[] = {
        {"名前は@s003です", "名前はミナです"},
        {"[@s012]", "[]"},               // an empty string flag leaves nothing
        {"@f012と@g007", "-5と77"},
        {"@{hero}", "77"},               // the alias names global flag 7
        {"@{fog}", "4"},                 // no such alias: the name itself, "og" reads as 0
        {"@x@", "@x@"},                  // other codes stay as they are
        {"ｱ@f012ｵ", "ｱ-5ｵ"},             // a half-width katakana is one character
        // Numbers beyond their tables name nothing.
        {"[@s121][@f800][@g800][@f-01][@g-99]", "[][][][][]"},
    };
    for (const Case& c : cases) EXPECT_EQ(Expand(c.text), c.expected) << c.text;
    g_script.aliases.Clear();
}

TEST(MessageLog, PushKeepsSixtyOneEntriesNewestFirst) {
    g_messageWindow.ClearLog();
    for (int i = 0; i < 62; ++i) {
        std::string text = "line " + std::to_string(i);
        g_messageWindow.PushLog(nullptr, nullptr, text.c_str(), nullptr);
    }
    EXPECT_STREQ(g_messageWindow.logText[0], "line 61");
    EXPECT_STREQ(g_messageWindow.logText[60], "line 1");
    EXPECT_EQ(g_messageWindow.logName[0], nullptr);
    EXPECT_EQ(g_messageWindow.logVoice[0], nullptr);
    g_messageWindow.ClearLog();
}

TEST(MessageLog, SpeakerNameForLipSyncAndTheSaveComment) {
    BoxCounter boxes;
    char name[100];
    g_messageWindow.PushLog("v001", "ミナ", "「こんにちは」", name);
    EXPECT_STREQ(name, "ミナ");
    EXPECT_STREQ(g_messageWindow.logVoice[0], "v001");
    EXPECT_STREQ(g_scenarioState.saveComment, "ミナ「こんにちは」");
    // A thought moves no lips; the log keeps the name.
    g_messageWindow.PushLog(nullptr, "ミナ", "（考えごと）", name);
    EXPECT_STREQ(name, "");
    EXPECT_STREQ(g_messageWindow.logName[0], "ミナ");

    struct Case {
        size_t length;
        bool textInComment;
    };
    for (const Case& c : {Case{399, true}, Case{400, false}}) {
        boxes.texts.clear();
        std::string text(c.length, 'a');
        g_messageWindow.PushLog(nullptr, "N", text.c_str(), nullptr);
        EXPECT_EQ(std::string(g_scenarioState.saveComment), c.textInComment ? "N" + text : "N") << c.length;
        EXPECT_EQ(boxes.texts.size(), c.textInComment ? 0u : 1u) << c.length;
    }
    // Without a name the text alone, cut to the comment's 601 bytes.
    g_messageWindow.PushLog(nullptr, nullptr, std::string(700, 'b').c_str(), nullptr);
    EXPECT_EQ(std::strlen(g_scenarioState.saveComment), 601u);
    g_messageWindow.ClearLog();
}

// A reference whose alias names no flag: the warning, the alias list in the current folder, and
// the reference left out of the text.
TEST(MessageLog, AnAliasThatNamesNoFlagIsReportedListedAndDropped) {
    TempFolder folder;
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    ASSERT_EQ(chdir(folder.Path().c_str()), 0);
    g_script.aliases.Add("place", "x12");
    BoxCounter boxes;
    EXPECT_EQ(Expand("[@{place}][@{zzz}]end"), "[][]end");
    EXPECT_EQ(Expand("open @{place"), "open ");  // the end of the text ends the name
    ASSERT_EQ(boxes.texts.size(), 3u);
    EXPECT_EQ(boxes.texts[0],
              "「place」を検索してください。\r\nAlias変換エラーが発生しています。\r\n\r\nスクリプタ、プログラマへの連絡が必要です。");
    EXPECT_NE(boxes.texts[1].find("「zzz」"), std::string::npos);
    const std::vector<unsigned char> list = ReadWholeFile(folder.File("alias_name.log"));
    EXPECT_NE(std::string(list.begin(), list.end()).find("place"), std::string::npos);
    g_script.aliases.Clear();
    ASSERT_EQ(chdir(cwd), 0);
}
