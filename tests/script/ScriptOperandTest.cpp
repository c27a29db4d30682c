/*
 * Feeds source tokens to the operand writers of a Script and compares the emitted bytes, the
 * return values and the log lines. Begin sets up a new script with empty buffers, a writer call
 * then moves the code position on, and Written returns the bytes up to that position. Some writers
 * take their token from the tokenizer and others as an argument, which is why several tests begin
 * with an empty source. The compile log outlives the script, so it is removed between cases that
 * count its lines.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ScriptFixture.h"
#include "script/ScriptOpcode.h"

namespace {

// Runs one operand writer on fresh buffers and returns the bytes it wrote.
class OperandWriter : public ScriptFixture {
protected:
    // Replaces the whole script, so aliases, texts and the write position of an earlier case are
    // gone. The zero fill makes a byte that a writer steps over without setting show up as 0.
    void Begin(const std::string& source) {
        script_ = std::make_unique<Script>();
        script_->code.Allocate(256);
        script_->code.FillByte(0);
        script_->code.Seek(0);
        script_->debugBuffer.Allocate(256 * 8);
        script_->debugBuffer.Seek(0);
        script_->tokenizer.SetText(source.data(), static_cast<int32_t>(source.size()));
    }
    std::vector<uint8_t> Written() const {
        return std::vector<uint8_t>(script_->code.GetData(), script_->code.GetData() + script_->code.Tell());
    }
};

}  // namespace

TEST_F(OperandWriter, NumbersAndTheirWarning) {
    Begin("0x10 -5 12a 70000");
    script_->EmitNum32();
    script_->EmitNum32();
    script_->EmitNum32();
    script_->EmitNum16();
    script_->EmitNum8();  // missing token: 0
    std::vector<uint8_t> expected;
    // 12a gives 120, as if the letter were a digit 0, and is logged. 0x10 is read as hexadecimal,
    // yet it is logged too.
    AppendI32(expected, 16), AppendI32(expected, -5), AppendI32(expected, 120);
    // 70000 - 65536 = 4464 = 0x1170, stored low byte first.
    expected.insert(expected.end(), {0x70, 0x11, 0});  // 70000 & 0xFFFF, then 0
    EXPECT_EQ(Written(), expected);
    const std::string tail = "」を検索してください。　--- 数値を指定する所に、それ以外の文字が使用されている可能性があります。 ---(Line:1)";
    // Neither the cut of 70000 to 16 bits nor the missing last token leaves a line.
    EXPECT_EQ(LogMessages(), (std::vector<std::string>{"「0x10" + tail, "「12a" + tail}));
}

TEST_F(OperandWriter, FlagOrImmediate) {
    struct Case {
        const char* token;
        std::vector<uint8_t> bytes;
        size_t logLines;
    };
    // 799 is 0x031F, hence the bytes 0x1F and 3. A number too big for 32 bits stops at 0x7FFFFFFF
    // and is not logged.
    const Case cases[] = {
        {"g12", {kKindGlobalFlag, 12, 0}, 0},
        {"G12", {kKindGlobalFlag, 12, 0}, 0},
        {"F7", {kKindLocalFlag, 7, 0}, 0},
        {"42", {kKindImmediate, 42, 0, 0, 0}, 0},
        {"-1", {kKindImmediate, 0xFF, 0xFF, 0xFF, 0xFF}, 0},
        {"hp", {kKindLocalFlag, 12, 0}, 0},       // alias of f12
        {"g799", {kKindGlobalFlag, 0x1F, 3}, 0},
        {"g800", {kKindGlobalFlag, 0, 0}, 2},     // range line and flag line; the operand keeps 3 bytes
        {"f65536", {kKindLocalFlag, 0, 0}, 2},    // not wrapped to flag 0
        {"f-1", {kKindLocalFlag, 0, 0}, 2},
        {"99999999999", {kKindImmediate, 0xFF, 0xFF, 0xFF, 0x7F}, 0},
    };
    for (const Case& c : cases) {
        std::filesystem::remove(dir_ + "/compile.log");
        Begin("");
        // Stored in upper case and used as hp, so the match has to ignore case.
        script_->AddAlias("HP", "f12");
        script_->EmitFlagOrImmediate(c.token);
        EXPECT_EQ(Written(), c.bytes) << c.token;
        EXPECT_EQ(LogMessages().size(), c.logLines) << c.token;
    }
    std::filesystem::remove(dir_ + "/compile.log");
    Begin("");
    script_->EmitFlagOrImmediate("f65536");
    EXPECT_EQ(LogMessages(), (std::vector<std::string>{
                                 "フラグ番号「65536」が指定されています。 --- フラグ番号は「0-399」が有効です。 ---(Line:1)",
                                 "「f65536」を検索してください。　--- フラグの指定に誤りがあります。 ---(Line:1)"}));
}

TEST_F(OperandWriter, ValueOperands) {
    struct Case {
        const char* token;
        int destination;
        std::vector<uint8_t> bytes;
    };
    // With destination 1 a plain number names a local flag and gets a kind byte; with 0 it is
    // written as four bare bytes, so -3 becomes FD FF FF FF.
    const Case cases[] = {
        {"g12", 1, {kKindGlobalFlag, 12, 0}},
        {"G12", 1, {kKindLocalFlag, 0, 0}},  // upper case is no flag letter here
        {"12", 1, {kKindLocalFlag, 12, 0}},
        {"12", 0, {12, 0, 0, 0}},
        {"-3", 0, {0xFD, 0xFF, 0xFF, 0xFF}},
        {"g[12]", 0, {kKindGlobalFlag, 12, 0}},
        {"global[12]", 1, {kKindGlobalFlag, 12, 0}},
        {"flag[7]", 1, {kKindLocalFlag, 7, 0}},
        {"c3", 0, {kKindCgFlag, 3, 0}},
        {"v[2]", 1, {kKindSceneFlag, 2, 0}},
        {"f[5", 1, {kKindLocalFlag, 5, 0}},  // no closing bracket: up to the token's end
    };
    for (const Case& c : cases) {
        Begin("");
        script_->EmitValue(c.token, c.destination);
        EXPECT_EQ(Written(), c.bytes) << c.token << " " << c.destination;
    }
    EXPECT_EQ(script_->IsFlagOperand("g1", 0), 1);
    EXPECT_EQ(script_->IsFlagOperand("G1", 0), 0);
    EXPECT_EQ(script_->IsFlagOperand("12", 1), 1);
}

TEST_F(OperandWriter, StringOperands) {
    // Argument 1 leaves the kind byte out, so S6 takes 2 bytes where s5 takes 3. The refused s900
    // still writes its kind and flag 0, but the refused t1 writes nothing.
    Begin("s5 S6 \"hello world\" s900 t1");
    EXPECT_EQ(script_->EmitStringOperand(0), 1);
    EXPECT_EQ(script_->EmitStringOperand(1), 1);
    EXPECT_EQ(script_->EmitStringOperand(0), 1);
    EXPECT_EQ(script_->EmitStringOperand(0), 0);  // flag number out of range; still 3 bytes
    EXPECT_EQ(script_->EmitStringOperand(1), 0);  // not a string flag
    std::vector<uint8_t> expected = {kKindStringFlag, 5, 0, 6, 0, kKindText, 0, 0, 0, 0, kKindStringFlag, 0, 0};
    EXPECT_EQ(Written(), expected);
    ASSERT_EQ(script_->textCount, 1);
    EXPECT_STREQ(script_->texts[0], "hello world");
    std::vector<std::string> messages = LogMessages();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[1], "「t1」を検索してください。　--- 文字列フラグ以外が使用されている可能性があります。 ---(Line:1)");
}

TEST_F(OperandWriter, EmptyTextIsNoText) {
    Begin("\"\"");
    // An empty text is written as reference -1 and takes no entry in the text table, yet it counts
    // as success.
    EXPECT_EQ(script_->AddText(nullptr, 0, 1), 1);
    EXPECT_EQ(script_->AddText(nullptr, 0, 1), 1);  // missing at the end of the source
    std::vector<uint8_t> expected;
    AppendI32(expected, -1), AppendI32(expected, -1);
    EXPECT_EQ(Written(), expected);
    EXPECT_EQ(script_->textCount, 0);
}
