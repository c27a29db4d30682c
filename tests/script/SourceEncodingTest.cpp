// Sources saved in another encoding than code page 932: how they are told from real code page
// 932 text, and what the two compilers do with them.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "ScriptFixture.h"
#include "app/Globals.h"
#include "platform/Text.h"
#include "script/DefineFile.h"
#include "script/Script.h"
#include "script/SourceEncoding.h"

namespace {

using Fault = SourceEncodingFault;

std::string TreeFile(const std::string& name) {
    std::ifstream in(std::string(VELMO_SOURCE_DIR) + "/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Plain literals are code page 932 bytes here; u8 literals are UTF-8.
TEST(SourceEncoding, TellsCodePage932FromOtherEncodings) {
    struct Case {
        const char* what;
        std::string text;
        Fault fault;
        int32_t line;
    };
    const Case cases[] = {
        {"empty", "", Fault::kNone, 0},
        {"ASCII only", "$ start\r\nGoto start\r\n", Fault::kNone, 0},
        {"code page 932", "$ start\r\nミナ「こんにちは」\r\n", Fault::kNone, 0},
        {"half-width katakana", "ﾐﾅ「ｶﾀｶﾅ、ﾃｽﾄ」\r\n", Fault::kNone, 0},
        // ﾃｽ is C3 BD, also the UTF-8 of ý: two-byte sequences alone prove nothing.
        {"half-width pair that is UTF-8", "ﾃｽ\r\n", Fault::kNone, 0},
        {"UTF-8 Latin letter, also code page 932 (ﾃｩ)", u8"café\n", Fault::kNone, 0},
        // 艢０ is E4 80 82 4F, the UTF-8 of U+4002 and O: one sequence is no proof either.
        {"code page 932 with one UTF-8 sequence", "艢０\r\n", Fault::kNone, 0},
        {"UTF-8", u8"$ start\r\nミナ「こんにちは」\r\n", Fault::kUtf8, 2},
        {"UTF-8 in LF lines", u8"// 序章\nGoto x\n", Fault::kUtf8, 1},
        // Line 2 also reads as code page 932 (縺ゅ≠); the UTF-8 starts there all the same.
        {"UTF-8 whose first line reads as code page 932", u8"$ a\nああ\nミナ「はい」\n", Fault::kUtf8, 2},
        {"one UTF-8 character that is no code page 932", u8"a\nb\nあA\n", Fault::kUtf8, 3},
        {"two-byte UTF-8 that is no code page 932", u8"x\n\u0400\n", Fault::kUtf8, 2},
        {"UTF-8 byte-order mark", "\xEF\xBB\xBF$ start\r\n", Fault::kUtf8ByteOrderMark, 1},
        {"UTF-8 byte-order mark and UTF-8", u8"\uFEFF$ start\r\nミナ「あ」\r\n", Fault::kUtf8ByteOrderMark, 1},
        {"UTF-16 byte-order mark", std::string("\xFF\xFE$\0 \0", 6), Fault::kUtf16ByteOrderMark, 1},
        {"trail byte out of range", "OK\r\n\x81\x7F\r\n", Fault::kNotCp932, 2},
        {"lead byte at the end", "abc\n\x82", Fault::kNotCp932, 2},
        {"lead byte before a line break", "a\n\x82\nb\n", Fault::kNotCp932, 2},
        {"0x80", "a\n\n\x80\n", Fault::kNotCp932, 3},
        {"0xFD", "\xFD\n", Fault::kNotCp932, 1},
        {"unassigned pair", "ok\n\x85\x40\n", Fault::kNotCp932, 2},
        // Code page 932 with one line pasted in UTF-8: no UTF-8 text, so the first bad byte.
        {"code page 932 with a UTF-8 line", std::string("ミナ「はい」\r\n") + u8"ミナ「はい」\r\n", Fault::kNotCp932, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SourceEncodingCheck check = CheckSourceEncoding(c.text.data(), c.text.size());
        EXPECT_EQ(check.fault, c.fault);
        EXPECT_EQ(check.line, c.line);
    }
}

TEST(SourceEncoding, TheDemoSourcesAreCodePage932AndTheirUtf8CopiesAreNot) {
    for (const char* name : {"demo/velmo_sce.txt", "demo/velmo_define.txt"}) {
        SCOPED_TRACE(name);
        const std::string source = TreeFile(name);
        ASSERT_FALSE(source.empty());
        SourceEncodingCheck check = CheckSourceEncoding(source.data(), source.size());
        EXPECT_EQ(check.fault, Fault::kNone);
        const std::string utf8 = platform::Cp932ToUtf8(source.c_str());
        ASSERT_EQ(utf8.find(u8"\uFFFD"), std::string::npos);
        size_t firstNonAscii = 0;
        while (static_cast<unsigned char>(utf8[firstNonAscii]) < 0x80) ++firstNonAscii;
        const int32_t line = 1 + static_cast<int32_t>(std::count(utf8.begin(), utf8.begin() + firstNonAscii, '\n'));
        check = CheckSourceEncoding(utf8.data(), utf8.size());
        EXPECT_EQ(check.fault, Fault::kUtf8);
        EXPECT_EQ(check.line, line);
    }
}

TEST(SourceEncoding, MessagesEndWithTheLine) {
    EXPECT_EQ(SourceEncodingMessage({Fault::kNone, 0}, "スクリプト"), "");
    EXPECT_EQ(SourceEncodingMessage({Fault::kUtf8, 12}, "スクリプト"),
              "スクリプトがUTF-8で保存されています。Shift-JIS（コードページ932）で保存し直してください。"
              "コンパイル処理はここで終了します。(Line:12)");
    for (Fault fault : {Fault::kUtf8ByteOrderMark, Fault::kUtf16ByteOrderMark, Fault::kNotCp932}) {
        std::string message = SourceEncodingMessage({fault, 1}, "定義ファイル");
        EXPECT_EQ(message.rfind("定義ファイル", 0), 0u) << message;
        EXPECT_EQ(message.substr(message.size() - 8), "(Line:1)") << message;
    }
}

using ScenarioEncoding = ScriptFixture;

TEST_F(ScenarioEncoding, AUtf8SourceFailsWithItsLineAndWritesNothing) {
    const std::string cp932 = "$ start\r\nナレーション\r\nミナ「こんにちは」\r\nGoto start\r\n";
    ASSERT_EQ(Compile(u8"$ start\r\nナレーション\r\nミナ「こんにちは」\r\nGoto start\r\n"), 0);
    EXPECT_EQ(script_->lastOutcome, CompileOutcome::kFailed);
    EXPECT_FALSE(Exists("velmo_sce.dat"));
    EXPECT_FALSE(Exists("modebug.bin"));
    EXPECT_EQ(LogMessages(), (std::vector<std::string>{"スクリプトがUTF-8で保存されています。Shift-JIS（コードページ932）で"
                                                       "保存し直してください。コンパイル処理はここで終了します。(Line:2)"}));
    // A failed compile leaves no end banner, as the other failures do.
    EXPECT_EQ(Log().find("終了 ***"), std::string::npos);

    script_ = std::make_unique<Script>();
    ASSERT_EQ(Compile(cp932), 1);
    EXPECT_FALSE(Exists("compile.log")) << Log();
    EXPECT_TRUE(Exists("velmo_sce.dat"));
}

TEST_F(ScenarioEncoding, ABadByteFailsBeforeTheZeroByteCheck) {
    ASSERT_EQ(Compile(std::string("A\n\x81\x20\nB\0C\n", 10)), 0);
    std::vector<std::string> messages = LogMessages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].rfind("スクリプトにShift-JIS（コードページ932）の文字ではないバイトがあります。", 0), 0u) << messages[0];
    EXPECT_EQ(messages[0].substr(messages[0].size() - 8), "(Line:2)");
}

class DefineEncoding : public ScriptFixture {
protected:
    void SetUp() override {
        ScriptFixture::SetUp();
        Reset();
        define_ = std::make_unique<DefineFile>();
    }
    void TearDown() override {
        Reset();
        define_.reset();
        ScriptFixture::TearDown();
    }
    static void Reset() {
        g_script.FreeAll();
        g_script.aliases.Clear();
        g_script.compileLogBegun = false;
        g_script.logOpened = 0;
    }
    std::unique_ptr<DefineFile> define_;
};

TEST_F(DefineEncoding, AUtf8DefineSourceFailsWithItsLineAndWritesNothing) {
    WriteFile("velmo_define.txt", u8"FlagCGNameSet ev01\r\nMemoryText 0 \"丘の上\" \"出会い\"\r\n");
    EXPECT_EQ(define_->Load("velmo_define", 2), 0);
    EXPECT_EQ(define_->compileResult, 0);
    EXPECT_FALSE(Exists("velmo_define.dat"));
    EXPECT_EQ(LogMessages(), (std::vector<std::string>{"定義ファイルがUTF-8で保存されています。Shift-JIS（コードページ932）で"
                                                       "保存し直してください。コンパイル処理はここで終了します。(Line:2)"}));

    Reset();
    define_ = std::make_unique<DefineFile>();
    WriteFile("velmo_define.txt", "FlagCGNameSet ev01\r\nMemoryText 0 \"丘の上\" \"出会い\"\r\n");
    EXPECT_EQ(define_->Load("velmo_define", 2), 1);
    EXPECT_EQ(define_->compileResult, 1);
    EXPECT_EQ(define_->memoryTextCount, 1);
    EXPECT_FALSE(Exists("compile.log")) << Log();
}

}  // namespace
