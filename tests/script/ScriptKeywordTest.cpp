#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <string>
#include <vector>

#include "ScriptFixture.h"
#include "engine/String.h"
#include "script/ScriptImage.h"
#include "script/ScriptKeywords.h"
#include "script/ScriptOpcode.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Little-endian pieces of expected code.
Bytes I32(int32_t v) {
    Bytes out;
    AppendI32(out, v);
    return out;
}
Bytes U16(uint16_t v) { return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)}; }
Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& part : parts) out.insert(out.end(), part.begin(), part.end());
    return out;
}

class ScriptKeywords : public ScriptFixture {
protected:
    // The code stream between the header and the closing EndOfCode.
    Bytes Code() {
        Bytes image = Image();
        if (image.size() < 13) return {};
        int32_t end = I32At(image, 0);
        return Bytes(image.begin() + 12, image.begin() + end - 1);
    }
    ScriptImageView View() {
        Bytes image = Image();
        ScriptImageView view;
        std::string error;
        view.Parse(image.data(), image.size(), &error);
        return view;
    }
};

struct Case {
    const char* source;
    Bytes code;
};

// "$ L" at the start puts label L at offset 12.
const Bytes kL = I32(12);

TEST_F(ScriptKeywords, MainSetWritesItsCommands) {
    const Case cases[] = {
        {"Program 1 2", Cat({{kOpProgram}, I32(1), I32(2)})},
        {"autosave 3", Cat({{kOpAutoSave}, U16(3)})},
        {"EF 90", Cat({{kOpCModeFlash}, I32(0), I32(0), I32(0), I32(220), I32(220), I32(220), I32(200), {kOpEffect, 23}})},
        {"EF 93", Cat({{kOpCModeFlash}, I32(0), I32(0), I32(0), I32(220), I32(220), I32(220), I32(10), {kOpEffect, 21}})},
        {"Effect 91", Cat({{kOpEffectShake}, U16(0), U16(30), U16(80), U16(400)})},
        {"Effect 92", Cat({{kOpEffectShake}, U16(30), U16(0), U16(80), U16(400)})},
        {"EF 346", Cat({{kOpCModeFlash}, I32(0), I32(0), I32(0), I32(220), I32(220), I32(220), I32(200), {kOpEffect, 23}})},
        {"EF 50", {kOpEffect, 50}},
        {"EF 94", Cat({{kOpEffectPattern}, I32(0)})},
        {"MV op", Cat({{kOpSkipStop, kOpPlayCutMovie}, U16(0), U16(0), U16(0), U16(800), U16(600), I32(0),
                       {kOpKeyWaitMovie, kOpReleaseMovie}})},
        {"CFMC bg", Cat({{76, 0, 76, 1, 76, 2, 76, 3, 76, 4, 76, 5, 76, 6, 76, 7, 76, 8, 76, 9, kOpCgFull}, I32(0)})},
        {"CMCA", {76, 0, 76, 1, 76, 2, 76, 3, 76, 4, 76, 5, 76, 6, 76, 7, 76, 8, 76, 9}},
        {"CMC 1", {kOpCgMidClear, 1}},
        {"CModeSepia", Cat({{kOpColorMode}, I32(3), {0, 0, 0}})},
        {"ColorModeNone", Cat({{kOpColorMode}, I32(0), {0, 0, 0}})},
        {"CModeLight 1 2 3", Cat({{kOpColorMode}, I32(2), {1, 2, 3}})},
        {"CModeDark 4 5 6", Cat({{kOpColorMode}, I32(1), {4, 5, 6}})},
        {"RecE 5", {kOpVideoEnd}},
        {"RecS 5", {kOpVideoStart, 5}},
        {"EFE 2", {kOpEffectEnv, 2}},
        {"$ L FlagCheck f3 >= 7 L", Cat({{kOpFlagCheckGe, kKindLocalFlag}, U16(3), I32(7), kL})},
        {"$ L FlagCheck G3 = 7 L", Cat({{kOpFlagCheckEq, kKindGlobalFlag}, U16(3), I32(7), kL})},
        {"$ L FlagCheckG c5 != 1 L", Cat({{kOpFlagCheckGosubNe, kKindCgFlag}, U16(5), I32(1), kL})},
        {"$ L FlagCheckGosub x5 <= 1 L", Cat({{kOpFlagCheckGosubLe, kKindSceneFlag}, U16(5), I32(1), kL})},
        {"$ L F2FCheck g1 < F2 L", Cat({{kOpF2FCheckLt, kKindGlobalFlag}, U16(1), {kKindLocalFlag}, U16(2), kL})},
        {"TextOut 1 2 3 4 s5", Cat({{kOpTextOut}, I32(1), I32(2), I32(3), I32(4), {kKindStringFlag}, U16(5)})},
        {"StringSet s1 abc", Cat({{kOpStringSet}, U16(1), I32(0)})},
        {"FlagAdd g2 5", Cat({{kOpFlagAdd, kKindGlobalFlag}, U16(2), I32(5)})},
        {"F2FSet f1 7", Cat({{kOpF2FSet, kKindLocalFlag}, U16(1), {kKindImmediate}, I32(7)})},
        {"F2FRand f1 2 g3", Cat({{kOpF2FRand, kKindLocalFlag}, U16(1), I32(2), {kKindGlobalFlag}, U16(3)})},
        {"SP a b c end", Cat({{kOpSelect, 3}, I32(0), I32(1), I32(2)})},
        {"SD 2", {kOpSelectCase, 2}},
        {"CgLoad 3 pic", Cat({{kOpCgLoad}, I32(3), I32(0)})},
        {"SEPLAD 2 rain", Cat({{kOpSoundEffectPlayLoopABCD}, U16(2), I32(0)})},
        {"MM", {kOpMusicStop}},
        {"SETPITCHD -3", Cat({{kOpSoundEffectPitchDefault}, I32(-3)})},
    };
    for (const Case& c : cases) {
        script_ = std::make_unique<Script>();
        ASSERT_EQ(Compile(std::string("CompileLevel 1 ") + c.source + "\n"), 1) << c.source;
        EXPECT_EQ(Code(), c.code) << c.source;
        EXPECT_TRUE(LogMessages().empty()) << c.source;
    }
}

TEST_F(ScriptKeywords, HeaderSetWinsInHeaderMode) {
    const Case cases[] = {
        {"CMC 1 2", {}},
        {"CMCC 1", {}},
        {"CMA pic 3", Cat({{kOpHeaderCgMidAuto, 3}, I32(0)})},
        {"CM pic 2 10 20", Cat({{kOpHeaderCgMid, 2}, I32(10), I32(20), I32(0)})},
        {"Wait 15", Cat({{kOpSleep}, U16(1500)})},
        {"W 700", Cat({{kOpSleep}, U16(static_cast<uint16_t>(70000))})},
        {"FlagSet f1 g2", Cat({{kOpF2FSet, kKindLocalFlag}, U16(1), {kKindGlobalFlag}, U16(2)})},
        {"FSet f1 5", Cat({{kOpFlagSet, kKindLocalFlag}, U16(1), I32(5)})},
        {"FlagSet 7 5", Cat({{kOpFlagSet, kKindLocalFlag}, U16(7), I32(5)})},
        {"FlagSet g[4] flag[6]", Cat({{kOpF2FSet, kKindGlobalFlag}, U16(4), {kKindLocalFlag}, U16(6)})},
        // Any flag source takes the two-flag form, CG and scene flags too.
        {"FlagSet f1 c2", Cat({{kOpF2FSet, kKindLocalFlag}, U16(1), {kKindCgFlag}, U16(2)})},
        {"FAdd v1 v2", Cat({{kOpF2FAdd, kKindSceneFlag}, U16(1), {kKindSceneFlag}, U16(2)})},
        {"FSub g1 3", Cat({{kOpFlagSub, kKindGlobalFlag}, U16(1), I32(3)})},
        {"FS g3", Cat({{kOpFlagSet, kKindGlobalFlag}, U16(3), I32(1)})},
        {"FInc f3", Cat({{kOpFlagAdd, kKindLocalFlag}, U16(3), I32(1)})},
        {"FDec f3", Cat({{kOpFlagSub, kKindLocalFlag}, U16(3), I32(1)})},
        {"FC v2", Cat({{kOpFlagSet, kKindSceneFlag}, U16(2), I32(0)})},
        {"$ L JZ f1 3 L", Cat({{kOpFlagCheckEq, kKindLocalFlag}, U16(1), I32(3), kL})},
        {"$ L JP f1 g2 L", Cat({{kOpF2FCheckGt, kKindLocalFlag}, U16(1), {kKindGlobalFlag}, U16(2), kL})},
        {"$ L JMZ f1 c2 L", Cat({{kOpF2FCheckLe, kKindLocalFlag}, U16(1), {kKindCgFlag}, U16(2), kL})},
        {"V 15", Cat({{kOpEffectFlash}, U16(32), {kOpEffect, 23}})},
        {"V 19", {kOpEffect, 21}},
        {"V 20", Cat({{kOpEffectShake}, U16(0), U16(30), U16(80), U16(400)})},
        {"V 7", {kOpEffect, 7}},
        {"RT", Cat({{kOpProgram}, I32(1), I32(0)})},
        {"CMD 3", {kOpCgMidClear, 2}},
        {"CB bg", Cat({{76, 0, 76, 1, 76, 2, 76, 3, 76, 4, kOpCgFull}, I32(0)})},
        {"SS title", Cat({{kOpSaveStatus}, I32(0), I32(1)})},
        {"CFDark 1 2 3", Cat({{kOpColorFill, 1, 2, 3}, U16(0), U16(0)})},
        {"RecordEnd 4", {kOpVideoEnd}},
        {"SkSt", {kOpSkipStop}},
        // Words of the main set still compile.
        {"MP 3", {kOpMusicPlay, 3}},
    };
    for (const Case& c : cases) {
        script_ = std::make_unique<Script>();
        ASSERT_EQ(Compile(std::string("CompileLevel 1 QuorinScript ") + c.source + "\n"), 1) << c.source;
        EXPECT_EQ(Code(), c.code) << c.source;
        EXPECT_TRUE(LogMessages().empty()) << c.source;
    }
    script_ = std::make_unique<Script>();
    ASSERT_EQ(Compile("QuorinScript SS title\n"), 1);
    EXPECT_EQ(View().texts, (std::vector<std::string>{"title", "　"}));  // the memo: a full-width blank
}

TEST_F(ScriptKeywords, NotImplementedWordsLogAndGoOnToTheMainSet) {
    ASSERT_EQ(Compile("QuorinScript FlagMul f1 2 FRnd\n"), 1);
    EXPECT_EQ(Code(), Cat({{kOpFlagMul, kKindLocalFlag}, U16(1), I32(2), {kOpMessageNarration}, I32(0), I32(0)}));
    const std::vector<std::string> expected = {
        "「FlagMul」「FMul」命令は実装していません。",
        "「FAdd」命令などで代用してください。どうしても必要ならプログラマに連絡お願いします。",
        "「FlagRnd」「FRnd」命令は実装していません。",
        "どうしても必要ならプログラマに連絡お願いします。",
    };
    EXPECT_EQ(LogMessages(), expected);
    EXPECT_EQ(View().texts, std::vector<std::string>{"FRnd"});

    script_ = std::make_unique<Script>();
    std::remove("velmo_sce.dat");
    EXPECT_EQ(Compile("QuorinScript Flag f1\n"), 0);
    EXPECT_EQ(script_->lastOutcome, CompileOutcome::kProgramEnded);
    EXPECT_FALSE(Exists("velmo_sce.dat"));
    ASSERT_FALSE(LogMessages().empty());
    EXPECT_EQ(LogMessages()[0], "「Flag」命令は実装していません。");
}

TEST_F(ScriptKeywords, ComparisonFailures) {
    // A flag number out of range ends the compile; an unknown operator too, and no operand is
    // written without its command.
    const char* sources[] = {"FlagCheck f800 == 1 L", "F2FCheck f1 == g900 L", "FlagCheck f1 =< 1 L",
                             "QuorinScript if (f1 = 2) endif\n", "if f1 <> 2 endif\n"};
    for (const char* source : sources) {
        script_ = std::make_unique<Script>();
        EXPECT_EQ(Compile(source), 0) << source;
        EXPECT_EQ(script_->lastOutcome, CompileOutcome::kFailed) << source;
        EXPECT_FALSE(Exists("velmo_sce.dat")) << source;
        EXPECT_FALSE(LogMessages().empty()) << source;
    }
}

TEST_F(ScriptKeywords, TextOutGoesOnAfterABadStringFlag) {
    ASSERT_EQ(Compile("TextOut 1 2 3 4 s900 MS\n"), 1);
    Bytes code = Code();
    ASSERT_EQ(code.size(), 1u + 16 + 3 + 1);
    EXPECT_EQ(code[17], kKindStringFlag);
    EXPECT_EQ(code.back(), kOpMusicStop);
    EXPECT_EQ(LogMessages().size(), 1u);
}

}  // namespace

// The indexed lookup finds what a search of the table in order finds, for every word of both
// sets in any case and for tokens that only look like words.
TEST(KeywordLookup, AgreesWithASearchInTableOrder) {
    for (bool header : {false, true}) {
        size_t count = 0;
        const ScriptKeyword* table = header ? HeaderKeywords(&count) : MainKeywords(&count);
        auto linear = [&](const char* token) -> const ScriptKeyword* {
            for (size_t i = 0; i < count; ++i) {
                if (CompareTextNoCase(table[i].word, token) == 0) return &table[i];
            }
            return nullptr;
        };
        std::vector<std::string> tokens = {"", "x", "zzzNoSuchWord", "\x82\xa0", "\x82\x61", "\x82\x41", "\x82"};
        for (size_t i = 0; i < count; ++i) {
            std::string word = table[i].word;
            std::string lower = word, upper = word, longer = word + "x";
            for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            tokens.insert(tokens.end(), {word, lower, upper, longer, word.substr(0, word.size() - 1)});
        }
        for (const std::string& token : tokens) {
            EXPECT_EQ(FindKeyword(table, count, token.c_str()), linear(token.c_str())) << header << " " << token;
        }
    }
}
