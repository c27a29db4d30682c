/*
 * Compiles short sources through the fixture and checks what comes out: the image bytes, the debug
 * records, the log, the message boxes and the recorded outcome. Compile returns 1 or 0, and
 * lastOutcome tells the kinds of failure apart. An unresolved label still leaves both output
 * files, while the other failures tested for it leave no image. Texts already in a Script stay
 * there when Compile starts, so a test that compiles twice puts a new Script in script_ first.
 * Capacity tests go just up to a limit or just past it.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include <filesystem>
#include <string>
#include <vector>

#include "ScriptFixture.h"
#include "script/ScriptImage.h"
#include "script/ScriptOpcode.h"

using ScriptCompile = ScriptFixture;

// The header takes 12 bytes and the end-of-code opcode sits at 12, so the code ends at 13, the
// first number in the header. The other two bytes are what follows the code when there are no
// texts or labels.
TEST_F(ScriptCompile, SourceWithoutTokensGivesTheFifteenByteImage) {
    for (const std::string source : {"", "  \r\n\t,\n", "// only a comment\n/* and a block\n*/\n\n"}) {
        ASSERT_EQ(Compile(source), 1) << source;
        const std::vector<uint8_t> expected = {13, 0, 0, 0, 14, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0};
        EXPECT_EQ(Image(), expected);
        // The saved file is 20 bytes longer than the 15-byte image inside it.
        EXPECT_EQ(ReadFile("velmo_sce.dat").size(), 35u);
        std::vector<uint8_t> debug = ReadFile("modebug.bin");
        ASSERT_EQ(debug.size(), 8u);
        EXPECT_EQ(I32At(debug, 0), 13);
        int32_t feeds = static_cast<int32_t>(std::count(source.begin(), source.end(), '\n'));
        // Even the end-of-code opcode has a record. Its line is the number of line feeds passed
        // minus one: -1 for the empty source, 1 for the second source with its two feeds.
        EXPECT_EQ(I32At(debug, 4), feeds - 1);
        EXPECT_FALSE(Exists("compile.log"));  // no message, no log
        EXPECT_EQ(script_->lastOutcome, CompileOutcome::kCompiled);
        script_ = std::make_unique<Script>();
    }
}

// A message token is split by its shape. A w or W with seven digits in front is the voice, what
// stands before the opening bracket is the speaker, and the rest, brackets included, is the text.
// The mark @! is dropped and stops the speaker split, so 名前「x」 stays one text.
TEST_F(ScriptCompile, MessageLines) {
    struct Case {
        const char* token;
        uint8_t opcode;
        std::vector<std::string> texts;  // voice, speaker, text as present
    };
    const Case cases[] = {
        {"w0010001「あ」", kOpMessageVoice, {"w0010001", "「あ」"}},
        {"太郎「こんにちは」", kOpMessageSpeaker, {"太郎", "「こんにちは」"}},
        {"太郎（心の声）", kOpMessageSpeaker, {"太郎", "（心の声）"}},
        {"W1234567花子「はい」", kOpMessageVoiceSpeaker, {"W1234567", "花子", "「はい」"}},
        {"@!「独り言」", kOpMessageNarration, {"「独り言」"}},
        {"w0010001@!名前「x」", kOpMessageVoice, {"w0010001", "名前「x」"}},
        {"「最初から括弧」", kOpMessageNarration, {"「最初から括弧」"}},
        {"ただの地の文", kOpMessageNarration, {"ただの地の文"}},
        {"wow", kOpMessageNarration, {"wow"}},  // too short for a voice name
    };
    for (const Case& c : cases) {
        script_ = std::make_unique<Script>();
        ASSERT_EQ(Compile(c.token), 1) << c.token;
        std::vector<uint8_t> image = Image();
        ScriptImageView view;
        std::string error;
        ASSERT_EQ(view.Parse(image.data(), image.size(), &error), 1) << error;
        EXPECT_EQ(image[12], c.opcode) << c.token;
        EXPECT_EQ(view.texts, c.texts) << c.token;
        // Each case starts with an empty text table, so the operands number the texts 0, 1, 2 in
        // the order voice, speaker, text.
        for (size_t i = 0; i < c.texts.size(); ++i) EXPECT_EQ(I32At(image, 13 + 4 * i), static_cast<int32_t>(i));
        EXPECT_EQ(I32At(image, 13 + 4 * c.texts.size()), 0);  // serial
        // One opcode byte, four bytes for each text index and four for the serial: a line with
        // voice and speaker measures 1 + 12 + 4 = 17.
        EXPECT_EQ(MeasureCommand(image.data() + 12, image.size() - 12), 1 + 4 * c.texts.size() + 4);
    }
}

// Texts are matched exactly, case and brackets included, so "Abc", "abc" and 「Abc」 are three
// entries. The serial counts message lines, whether or not their text is new.
TEST_F(ScriptCompile, TextsAreSharedButSerialsRunOn) {
    ASSERT_EQ(Compile("Abc abc Abc 太郎「Abc」"), 1);
    std::vector<uint8_t> image = Image();
    ScriptImageView view;
    std::string error;
    ASSERT_EQ(view.Parse(image.data(), image.size(), &error), 1);
    EXPECT_EQ(view.texts, (std::vector<std::string>{"Abc", "abc", "太郎", "「Abc」"}));
    // 233 Abc #0, 233 abc #1, 233 Abc #2 (text 0 again), 231 太郎 「Abc」 #3
    const std::vector<uint8_t> code(image.begin() + 12, image.begin() + view.codeEnd);
    std::vector<uint8_t> expected = {kOpMessageNarration};
    AppendI32(expected, 0), AppendI32(expected, 0);
    expected.push_back(kOpMessageNarration), AppendI32(expected, 1), AppendI32(expected, 1);
    expected.push_back(kOpMessageNarration), AppendI32(expected, 0), AppendI32(expected, 2);
    expected.push_back(kOpMessageSpeaker), AppendI32(expected, 2), AppendI32(expected, 3), AppendI32(expected, 3);
    expected.push_back(kOpEndOfCode);
    EXPECT_EQ(code, expected);
}

// The first Goto comes before its label, so its operand can only be filled in once the label is
// known. Neither $ nor Label writes code, so both definitions land on 12 + 5 + 9 = 26.
TEST_F(ScriptCompile, LabelsResolveToTheirFirstDefinition) {
    ASSERT_EQ(Compile("Goto later\nA\n$ later\nLabel later\nB\ng later"), 1);
    std::vector<uint8_t> image = Image();
    ScriptImageView view;
    std::string error;
    ASSERT_EQ(view.Parse(image.data(), image.size(), &error), 1);
    ASSERT_EQ(view.labels.size(), 2u);
    EXPECT_EQ(view.labels[0].offset, 12 + 5 + 9);  // after Goto and the first message line
    EXPECT_EQ(view.labels[1].offset, view.labels[0].offset);
    EXPECT_EQ(image[12], kOpGoto);
    EXPECT_EQ(I32At(image, 13), view.labels[0].offset);
    // Message B fills 26 to 34, the short form g stands at 35 and its operand at 36.
    EXPECT_EQ(I32At(image, 12 + 5 + 9 + 9 + 1), view.labels[0].offset);
    // Debug records: one per opcode, offset just after it, with its source line (0-based).
    std::vector<DebugRecord> records = ParseDebugRecords(ReadFile("modebug.bin").data(), ReadFile("modebug.bin").size());
    // Goto, two messages, g and the end-of-code opcode; labels get no record.
    ASSERT_EQ(records.size(), 5u);
    EXPECT_EQ(records[0].offset, 13);
    EXPECT_EQ(records[0].line, -1);  // the line count is read before the first line feed is passed
    EXPECT_EQ(records[1].offset, 18);
    EXPECT_EQ(records[1].line, 0);
}

// Label names are case-sensitive, so "top" does not find "Top". The hole is written as 0, which
// keeps the bytes the same from run to run, and the second Goto at 17 still gets its target 12.
TEST_F(ScriptCompile, UnresolvedLabelStillWritesDeterministicFiles) {
    ASSERT_EQ(Compile("$ Top\nGoto top\nGoto Top"), 0);
    EXPECT_EQ(script_->lastOutcome, CompileOutcome::kUnresolvedLabel);
    std::vector<uint8_t> image = Image();
    ASSERT_FALSE(image.empty());
    ASSERT_TRUE(Exists("modebug.bin"));
    EXPECT_EQ(I32At(image, 8), 0);   // reserved word
    EXPECT_EQ(I32At(image, 13), 0);  // the unresolved hole
    EXPECT_EQ(I32At(image, 18), 12); // the resolved one
    EXPECT_EQ(LogMessages(), (std::vector<std::string>{"飛び先ラベル「top」が発見できませんでした。"}));
    EXPECT_NE(Log().find("*** スクリプトコンパイル　エラー記録 終了 ***"), std::string::npos);
}

// Alias names, unlike labels, are compared without regard to case, so HP repeats hp. It is only a
// warning and the compile succeeds. Log lines count from 1, and blank lines count too.
TEST_F(ScriptCompile, LogLayoutAroundOneWarning) {
    ASSERT_EQ(Compile("Alias hp f1\n\nAlias HP f2"), 1);
    const std::string expected = "\r\n*** スクリプトコンパイル　エラー記録 開始 ***\r\n\r\n\r\n"
                                 "WARNING : 同一のAlias名「HP」が登録されています。通常に動作しますが、先に登録した方が優先されます。"
                                 "同一名の２回目以降は検索されることがないので、やる意味がありません。(Line:3)\r\n"
                                 "\r\n\r\n*** スクリプトコンパイル　エラー記録 終了 ***\r\n";
    EXPECT_EQ(Log(), expected);
}

TEST_F(ScriptCompile, AliasWarningsAndTheFullTable) {
    std::string source = "Alias one f1 Alias two f1 Alias One g2 Alias toolongvalue f1234567890\n";
    for (int i = 3; i < 200; ++i) source += "Alias name" + std::to_string(i) + " x" + std::to_string(i) + "\n";
    source += "Alias extra f9\n";
    ASSERT_EQ(Compile(source), 1);
    EXPECT_EQ(script_->aliases.Count(), 200);
    std::vector<std::string> messages = LogMessages();
    ASSERT_EQ(messages.size(), 4u);
    // rfind with position 0 tests whether the message starts with this text.
    EXPECT_EQ(messages[0].rfind("WARNING : 別名で同一のフラグ「f1」が、Alias命令で登録されています。", 0), 0u);
    EXPECT_EQ(messages[1].rfind("WARNING : 同一のAlias名「One」", 0), 0u);
    EXPECT_EQ(messages[2].rfind("Alias名「toolongvalue」は登録できません。", 0), 0u);
    EXPECT_EQ(messages[3], "Alias命令で登録できる数（200）を超えたため、「extra」は登録されません。(Line:199)");
}

TEST_F(ScriptCompile, ZeroByteEndsTheCompileWithALogLine) {
    // The explicit length of 6 keeps the bytes behind the zero; built from the literal alone, the
    // string would end at B.
    ASSERT_EQ(Compile(std::string("A\nB\0C\n", 6)), 0);
    EXPECT_EQ(script_->lastOutcome, CompileOutcome::kFailed);
    EXPECT_FALSE(Exists("velmo_sce.dat"));
    EXPECT_FALSE(Exists("modebug.bin"));
    EXPECT_EQ(LogMessages(), (std::vector<std::string>{"スクリプト内に0のバイトがあります。ファイルが壊れている可能性があるため、"
                                                       "コンパイル処理はここで終了します。(Line:2)"}));
}

TEST_F(ScriptCompile, OverlongTokenEndsTheProgram) {
    // An open quote makes the rest of the source one token.
    std::string source = "A \"" + std::string(30, 'x') + std::string(1000, 'y');
    ASSERT_EQ(Compile(source), 0);
    EXPECT_EQ(script_->lastOutcome, CompileOutcome::kProgramEnded);
    EXPECT_FALSE(Exists("velmo_sce.dat"));
    // The message quotes only the first 30 bytes after the open quote, so the author has something
    // to search for.
    EXPECT_EQ(LogMessages(), (std::vector<std::string>{"「 " + std::string(30, 'x') +
                                                       " 」を検索してください。　--- \"を囲み忘れている可能性があります。バッファオーバーフローのため強制終了します。 ---"}));
    // The program ends in the middle of the compile, so the log never gets its closing line.
    EXPECT_EQ(Log().find("終了 ***"), std::string::npos);
    // 999 bytes still compile.
    script_ = std::make_unique<Script>();
    ASSERT_EQ(Compile(std::string(999, 'z')), 1);
}

// The 999 labels fit and the thousandth is refused. This limit is reported in a message box.
TEST_F(ScriptCompile, LabelLimit) {
    std::string source;
    for (int i = 0; i < 999; ++i) source += "$ L" + std::to_string(i) + "\n";
    ASSERT_EQ(Compile(source), 1);
    EXPECT_TRUE(boxes_.empty());

    script_ = std::make_unique<Script>();
    ASSERT_EQ(Compile(source + "$ L999\nmore"), 0);
    EXPECT_EQ(script_->lastOutcome, CompileOutcome::kFailed);
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].caption, "スクリプトメッセージ");
    EXPECT_EQ(boxes_[0].text, "登録できるラベル数に限界がきてしまいました。\r\nプログラムに変更を加える必要があると思われるので、連絡ください。");
}

// References are counted, not distinct names: each g names the same label, and the 2000th is one
// too many.
TEST_F(ScriptCompile, JumpReferenceLimit) {
    std::string source = "$ L\n";
    for (int i = 0; i < 1999; ++i) source += "g L\n";
    ASSERT_EQ(Compile(source), 1);
    script_ = std::make_unique<Script>();
    ASSERT_EQ(Compile(source + "g L\n"), 0);
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].text, "登録できるジャンプラベル数に限界がきてしまいました。\r\nプログラムに変更を加える必要があると思われるので、連絡ください。");
}

// Level 1 checks nothing, level 2 reports pictures that are missing, and level 3 also reports
// files that no command uses. P_SELECT covers both p_select files, so neither case nor extension
// matters, and the subfolder is not taken for a picture. The missing picture is reported once
// although it is named twice.
TEST_F(ScriptCompile, PictureChecksFollowTheCompileLevel) {
    WriteFile("cg/p_used.mrp", "x");
    WriteFile("cg/p_other.bmp", "x");
    WriteFile("cg/p_select.mrp", "x");
    WriteFile("cg/p_select.bmp", "x");
    std::filesystem::create_directories(dir_ + "/cg/sub");
    struct Case {
        int level;
        std::vector<std::string> messages;
    };
    const Case cases[] = {
        {1, {}},
        {2, {"画像ファイル「p_missing」は存在しません。(Line:2)"}},
        {3, {"画像ファイル「p_missing」は存在しません。(Line:2)", "画像ファイル「p_other」は、スクリプト内で使用されていません。"}},
    };
    for (const Case& c : cases) {
        script_ = std::make_unique<Script>();
        std::string source = "CompileLevel " + std::to_string(c.level) + "\nCF p_used CF p_missing CF p_missing\nCgFull P_SELECT";
        ASSERT_EQ(Compile(source), 1) << c.level;
        EXPECT_EQ(LogMessages(), c.messages) << c.level;
        EXPECT_EQ(script_->usedImageCount, 3);  // the repeated picture is counted once
    }
}

// Without the folder there is nothing to compare with, so a box says so and the compile still
// succeeds.
TEST_F(ScriptCompile, MissingCgFolderSkipsTheReport) {
    std::filesystem::remove_all(dir_ + "/cg");
    ASSERT_EQ(Compile("CF p_x"), 1);
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].text, "CGフォルダが存在しない");
}

TEST_F(ScriptCompile, ImageLargerThanTheCodeBufferIsRefused) {
    // 9 bytes per message line: 340,000 lines need more than the 3,000,000-byte buffer.
    std::string source;
    source.reserve(340000 * 2);
    // Repeating one text on one line keeps the other limits out of reach: a single text entry and
    // fewer than 375,000 debug records. Only the code buffer overflows, at 340,000 * 9 = 3,060,000
    // bytes.
    for (int i = 0; i < 340000; ++i) source += "a ";
    ASSERT_EQ(Compile(source), 0);
    EXPECT_EQ(script_->lastOutcome, CompileOutcome::kFailed);
    EXPECT_FALSE(Exists("velmo_sce.dat"));
    std::vector<std::string> messages = LogMessages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].rfind("コンパイル結果がバッファの大きさ（3000000バイト）を超えました。", 0), 0u);
}

TEST_F(ScriptCompile, LineMapStopsAtTheCapacityTheReaderKeeps) {
    // 5 bytes and one record per command: the records run out before the code buffer does.
    std::string source = "CompileLevel 1\n";
    const int commands = kDebugRecordCapacity + 10;
    source.reserve(source.size() + static_cast<size_t>(commands) * 5);
    for (int i = 0; i < commands; ++i) source += "CF a\n";
    ASSERT_EQ(Compile(source), 1);
    // The code itself is complete at 375,010 * 5 = 1,875,050 bytes, so the compile succeeds and
    // only the line map is cut. The message comes once, not for each record dropped.
    EXPECT_EQ(ReadFile("modebug.bin").size(), static_cast<size_t>(kDebugRecordCapacity) * 8);
    std::vector<std::string> messages = LogMessages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "デバッグ用の行情報が上限（375000件）を超えました。これ以降の行情報は記録されません。");
}

TEST_F(ScriptCompile, FiftyThousandthTextEndsTheProgram) {
    // Start just below the limit instead of compiling 49,999 distinct texts one by one.
    for (int32_t i = 0; i < kMaxTexts - 1; ++i) script_->texts[i] = new char[2]{'x', 0};
    script_->textCount = kMaxTexts - 1;
    // "x" matches an entry already there and adds nothing. "new" takes the last place, so the
    // count reaches kMaxTexts, and reaching it is what ends the program.
    ASSERT_EQ(Compile("x new"), 0);
    EXPECT_EQ(script_->lastOutcome, CompileOutcome::kProgramEnded);
    EXPECT_EQ(script_->textCount, kMaxTexts);
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].caption, "スクリプトメッセージ");
    EXPECT_EQ(boxes_[0].text, "登録できるテキスト数に限界がきてしまいました。\r\nプログラムに変更を加える必要があると思われるので、連絡ください。");
    EXPECT_FALSE(Exists("velmo_sce.dat"));
}
