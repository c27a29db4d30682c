#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ScriptFixture.h"
#include "script/ScriptOpcode.h"

using ScriptLoad = ScriptFixture;

TEST_F(ScriptLoad, CompileOnlyModeWritesTheFilesAndEnds) {
    EXPECT_EQ(script_->Load("velmo_sce", 2), 0);  // no source: nothing compiled
    EXPECT_FALSE(Exists("velmo_sce.dat"));

    WriteFile("velmo_sce.txt", "A\r\nB\r\n");
    EXPECT_EQ(script_->Load("velmo_sce", 2), 0);
    EXPECT_TRUE(Exists("velmo_sce.dat"));
    EXPECT_TRUE(Exists("modebug.bin"));
    EXPECT_EQ(script_->code.GetData(), nullptr);  // the compile's buffer is freed
    EXPECT_EQ(script_->Load(nullptr, 3), 0);
}

TEST_F(ScriptLoad, CompileAndPlayLoadsTheWrittenImage) {
    WriteFile("velmo_sce.txt", "$ top\n太郎「やあ」\nGoto top\n");
    ASSERT_EQ(script_->Load("velmo_sce", 3), 1);
    ASSERT_EQ(script_->labelCount, 1);
    EXPECT_STREQ(script_->labelNames[0], "top");
    EXPECT_EQ(script_->labelOffsets[0], 12);
    ASSERT_EQ(script_->textCount, 2);
    EXPECT_STREQ(script_->texts[1], "「やあ」");
    EXPECT_EQ(script_->debugMode, 0);
    EXPECT_TRUE(script_->debugRecords.empty());
    // The program counter reads the code from offset 12.
    script_->code.Seek(12);
    EXPECT_EQ(script_->ReadU8(), kOpMessageSpeaker);
    EXPECT_EQ(script_->ReadU32(), 0u);
    EXPECT_EQ(script_->ReadU32(), 1u);
    EXPECT_EQ(script_->ReadU32(), 0u);
    EXPECT_EQ(script_->ReadU8(), kOpGoto);
    EXPECT_EQ(script_->ReadU32(), 12u);
}

TEST_F(ScriptLoad, FailedOrUnresolvedCompileEnds) {
    for (const std::string& source : {std::string("A\0B", 3), std::string("Goto nowhere")}) {
        script_ = std::make_unique<Script>();
        WriteFile("velmo_sce.txt", source);
        EXPECT_EQ(script_->Load("velmo_sce", 3), 0);
    }
}

TEST_F(ScriptLoad, PlayModesLoadWithoutCompiling) {
    EXPECT_EQ(script_->Load("velmo_sce", 0), 0);  // no image at all

    WriteFile("velmo_sce.txt", "Old");
    ASSERT_EQ(script_->Load("velmo_sce", 2), 0);
    std::vector<uint8_t> image = ReadFile("velmo_sce.dat");
    WriteFile("velmo_sce.txt", "New text that would not compile \"");
    for (int mode : {0, 4, 7, -1}) {
        script_ = std::make_unique<Script>();
        ASSERT_EQ(script_->Load("velmo_sce", mode), 1) << mode;
        ASSERT_EQ(script_->textCount, 1);
        EXPECT_STREQ(script_->texts[0], "Old");
        EXPECT_EQ(ReadFile("velmo_sce.dat"), image);
    }
    std::remove("velmo_sce.txt");
    script_ = std::make_unique<Script>();
    EXPECT_EQ(script_->Load("velmo_sce", 3), 1);  // without a source the shipped image plays
}

TEST_F(ScriptLoad, DamagedImageEnds) {
    const std::vector<std::string> files = {
        std::string("short"),
        std::string("\x01\x00\x00\x00", 4) + std::string(40, 'x'),  // wrong byte order of the tag
        std::string("\x00\x00\x00\x01", 4) + std::string(16, '\0') + std::string("\xff\xff\xff\x7f", 4) + std::string(20, '\0'),
    };
    for (const std::string& file : files) {
        script_ = std::make_unique<Script>();
        WriteFile("velmo_sce.dat", file);
        EXPECT_EQ(script_->Load("velmo_sce", 0), 0);
    }
}

TEST_F(ScriptLoad, DebugModesReadTheLineMapAndNumberedLines) {
    for (const std::string eol : {"\n", "\r\n"}) {
        const std::string source = "first" + eol + eol + "third" + eol;
        WriteFile("velmo_sce.txt", source);
        ASSERT_EQ(script_->Load("velmo_sce", 2), 0);
        for (int mode : {1, 5, 6}) {
            script_ = std::make_unique<Script>();
            ASSERT_EQ(script_->Load("velmo_sce", mode), 1);
            EXPECT_EQ(script_->debugMode, 1);
            ASSERT_EQ(script_->sourceLineCount, 3);
            const std::string cr = eol == "\r\n" ? "\r" : "";
            EXPECT_EQ(std::string(script_->sourceLines[0]), "1 first" + cr);
            EXPECT_EQ(std::string(script_->sourceLines[1]), "2 " + cr);
            EXPECT_EQ(std::string(script_->sourceLines[2]), "3 third" + cr);
            ASSERT_EQ(script_->debugRecords.size(), 3u);  // two message lines and the end
            EXPECT_EQ(script_->debugRecords[0].offset, 13);
            EXPECT_EQ(script_->debugRecords[0].line, -1);
            EXPECT_EQ(script_->debugRecords[1].line, 1);
        }
    }
    // A missing source or line map leaves the debug view empty.
    std::remove("velmo_sce.txt");
    std::remove("modebug.bin");
    script_ = std::make_unique<Script>();
    ASSERT_EQ(script_->Load("velmo_sce", 5), 1);
    EXPECT_EQ(script_->sourceLineCount, 0);
    EXPECT_TRUE(script_->debugRecords.empty());
}

TEST_F(ScriptLoad, FreeAllTwiceFindsNothingLeft) {
    WriteFile("velmo_sce.txt", "A B\nC");
    ASSERT_EQ(script_->Load("velmo_sce", 5), 0);  // no image yet
    ASSERT_EQ(script_->Load("velmo_sce", 3), 1);
    script_->FreeAll();
    EXPECT_EQ(script_->textCount, 0);
    EXPECT_EQ(script_->labelCount, 0);
    EXPECT_EQ(script_->sourceLineCount, 0);
    script_->FreeAll();
}

TEST_F(ScriptLoad, AliasLogAppends) {
    script_->AddAlias("hp", "f1");
    script_->AddAlias("mp", "f2");
    script_->WriteAliasLog();
    script_->WriteAliasLog();
    std::vector<uint8_t> bytes = ReadFile("alias_name.log");
    const std::string once = "\r\n*** alias できる文字列リスト ***\r\n\r\n\r\nhp\r\nmp\r\n";
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), once + once);
}

TEST_F(ScriptLoad, SourceLineListStopsAtItsLimit) {
    std::string source;
    for (int i = 0; i < kMaxSourceLines + 5; ++i) source += "a\n";
    WriteFile("velmo_sce.txt", source);
    ASSERT_EQ(script_->Load("velmo_sce", 2), 0);
    boxes_.clear();
    script_ = std::make_unique<Script>();
    ASSERT_EQ(script_->Load("velmo_sce", 6), 1);
    EXPECT_EQ(script_->sourceLineCount, kMaxSourceLines);
    EXPECT_STREQ(script_->sourceLines[kMaxSourceLines - 1], "50000 a");
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].caption, "SYSTEM");
    EXPECT_EQ(boxes_[0].text, "デバッグ用のシナリオを保持する領域の限界を超えました。\r\nプログラマに連絡ください。");
}
