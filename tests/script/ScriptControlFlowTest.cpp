#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ScriptFixture.h"
#include "script/ScriptImage.h"
#include "script/ScriptOpcode.h"

namespace {

using Bytes = std::vector<uint8_t>;

class ScriptControlFlow : public ScriptFixture {
protected:
    ScriptImageView View() {
        image_ = Image();
        ScriptImageView view;
        std::string error;
        EXPECT_EQ(view.Parse(image_.data(), image_.size(), &error), 1) << error;
        return view;
    }
    int32_t LabelOffset(const ScriptImageView& view, const std::string& name) {
        for (const ScriptLabel& label : view.labels) {
            if (label.name == name) return label.offset;
        }
        return -1;
    }
    Bytes image_;
};

TEST_F(ScriptControlFlow, IfWithoutElseJumpsToTheEndif) {
    ASSERT_EQ(Compile("if f1 == 3\n  中\nendif\n後\n"), 1);
    ScriptImageView view = View();
    // FlagCheckNe, local flag 1, 3, target; the narration; the endif label after it.
    EXPECT_EQ(image_[12], kOpFlagCheckNe);
    EXPECT_EQ(image_[13], kKindLocalFlag);
    EXPECT_EQ(image_[14] | image_[15] << 8, 1);
    EXPECT_EQ(I32At(image_, 16), 3);
    ASSERT_EQ(view.labels.size(), 1u);  // the else label is never defined
    EXPECT_EQ(view.labels[0].name, "_SYSLABEL_00001");
    EXPECT_EQ(view.labels[0].offset, 24 + 9);
    EXPECT_EQ(I32At(image_, 20), 24 + 9);
}

TEST_F(ScriptControlFlow, IfElseWithTwoFlags) {
    ASSERT_EQ(Compile("if g5 < f2\n a\nelse\n b\nendif\n"), 1);
    ScriptImageView view = View();
    EXPECT_EQ(image_[12], kOpF2FCheckGe);
    EXPECT_EQ(image_[13], kKindGlobalFlag);
    EXPECT_EQ(image_[16], kKindLocalFlag);
    // 12: check (11 bytes), 23: a (9), 32: Goto (5), 37: else label, b (9), 46: endif label.
    EXPECT_EQ(I32At(image_, 19), 37);
    EXPECT_EQ(image_[32], kOpGoto);
    EXPECT_EQ(I32At(image_, 33), 46);
    EXPECT_EQ(LabelOffset(view, "_SYSLABEL_00000"), 37);
    EXPECT_EQ(LabelOffset(view, "_SYSLABEL_00001"), 46);
}

TEST_F(ScriptControlFlow, NegatedRelations) {
    struct Case {
        const char* op;
        uint8_t number;  // right side a number
        uint8_t flag;    // right side a flag
    };
    const Case cases[] = {{"=", 37, 56}, {"==", 37, 56}, {"!=", 36, 55}, {"<", 41, 60},
                          {">", 40, 59}, {"<=", 39, 58}, {">=", 38, 57}};
    for (const Case& c : cases) {
        for (bool flag : {false, true}) {
            script_ = std::make_unique<Script>();
            std::string source = std::string("if f1 ") + c.op + (flag ? " g2" : " 2") + "\nendif\n";
            ASSERT_EQ(Compile(source), 1) << source;
            View();
            EXPECT_EQ(image_[12], flag ? c.flag : c.number) << source;
        }
    }
}

TEST_F(ScriptControlFlow, NestedBlocksAndTheHeaderForm) {
    ASSERT_EQ(Compile("if f1 == 1\n if f2 == 2\n  a\n endif\nelse\n b\nendif\n"), 1);
    ScriptImageView view = View();
    // The outer check jumps to its else label (_00000), skipping the inner pair.
    int32_t outerElse = LabelOffset(view, "_SYSLABEL_00000");
    EXPECT_EQ(I32At(image_, 20), outerElse);
    EXPECT_EQ(I32At(image_, 32), LabelOffset(view, "_SYSLABEL_00003"));  // inner endif
    EXPECT_GT(outerElse, LabelOffset(view, "_SYSLABEL_00003"));

    script_ = std::make_unique<Script>();
    ASSERT_EQ(Compile("QuorinScript if (f1 == g2) a endif\n"), 1);
    View();
    EXPECT_EQ(image_[12], kOpF2FCheckNe);
    EXPECT_EQ(image_[14] | image_[15] << 8, 1);
    EXPECT_EQ(image_[16], kKindGlobalFlag);
    EXPECT_EQ(image_[17] | image_[18] << 8, 2);
}

TEST_F(ScriptControlFlow, LineNumbersAfterABlockAreUnchanged) {
    ASSERT_EQ(Compile("if f1 == 1\n a\nendif\nSleep 0x10\n"), 1);
    EXPECT_EQ(LogMessages(), std::vector<std::string>{
        "「0x10」を検索してください。　--- 数値を指定する所に、それ以外の文字が使用されている可能性があります。 ---(Line:4)"});
}

TEST_F(ScriptControlFlow, MissingEndsFail) {
    struct Case {
        const char* source;
        const char* line;
    };
    const Case cases[] = {
        {"a\nif f1 == 1\n b\n", "「endif」が存在しないため、「if」の終了が判別できません。(Line:2)"},
        {"if f1 == 1\n b\nendif", "「endif」が存在しないため、「if」の終了が判別できません。(Line:1)"},
        {"\n\nSelect\ncase x\n", "「endselect」が存在しないため、「select」の終了が判別できません。(Line:3)"},
        {"QuorinScript Select (2) case x case y endselect",
         "「endselect」が存在しないため、「select」の終了が判別できません。(Line:1)"},
        {"else\n", "「if」のない「else」があります。(Line:1)"},
        {"Select case a case b case c case d case e case f case g endselect\n",
         "「select」の選択肢が7個あります。選択肢は6個までです。(Line:1)"},
        {"\nSelectPrint 1 2 3 4 5 6 7 end\n", "「SelectPrint」の選択肢が7個あります。選択肢は6個までです。(Line:2)"},
        {"SP 1 2 3 4 5 6 7 8 end\n",
         "「8」が意味のある情報かわかりませんが、できるなら検索してみてください。　--- 選択肢(SP命令)で end を入れ忘れている可能性があります。 ---(Line:1)"},
    };
    for (const Case& c : cases) {
        script_ = std::make_unique<Script>();
        EXPECT_EQ(Compile(c.source), 0) << c.source;
        EXPECT_EQ(script_->lastOutcome, CompileOutcome::kFailed);
        EXPECT_FALSE(Exists("velmo_sce.dat")) << c.source;
        EXPECT_EQ(LogMessages(), std::vector<std::string>{c.line}) << c.source;
    }
    script_ = std::make_unique<Script>();
    EXPECT_EQ(Compile("SP 1 2 3 4 5 6 end\n"), 1);  // six texts fill the choice window
}

TEST_F(ScriptControlFlow, ChoiceBlock) {
    ASSERT_EQ(Compile("Select\ncase はい\n a\n break\ncase いいえ\n b\n continue\nendselect\n"), 1);
    ScriptImageView view = View();
    EXPECT_EQ(view.texts, (std::vector<std::string>{"はい", "いいえ", "a", "b"}));
    // 12: Select 2, はい, いいえ (10 bytes); 22: case 1; 24: a; 33: Goto break; 38: case 2;
    // 40: b; 49: Goto continue; 54: break label.
    const Bytes head = {kOpSelect, 2, 0, 0, 0, 0, 1, 0, 0, 0, kOpSelectCase, 1};
    EXPECT_EQ(Bytes(image_.begin() + 12, image_.begin() + 24), head);
    EXPECT_EQ(image_[33], kOpGoto);
    EXPECT_EQ(I32At(image_, 34), 54);
    EXPECT_EQ(image_[38], kOpSelectCase);
    EXPECT_EQ(image_[39], 2);
    EXPECT_EQ(image_[49], kOpGoto);
    EXPECT_EQ(I32At(image_, 50), 12);  // continue offers the choices again
    EXPECT_EQ(LabelOffset(view, "_SYSLABEL_00000"), 12);
    EXPECT_EQ(LabelOffset(view, "_SYSLABEL_00001"), 54);
    // The count byte's record follows the Select's and carries the endselect's line.
    Bytes debug = ReadFile("modebug.bin");
    ASSERT_GE(debug.size(), 16u);
    EXPECT_EQ(I32At(debug, 0), 13);
    EXPECT_EQ(I32At(debug, 4), -1);  // line feeds passed minus 1
    EXPECT_EQ(I32At(debug, 8), 14);
    EXPECT_EQ(I32At(debug, 12), 6);
    EXPECT_EQ(I32At(debug, 16), 23);  // then the body's first case
}

TEST_F(ScriptControlFlow, HeaderChoiceCountWarning) {
    const std::string warning =
        "WARNING : Select文で、指定された選択肢の個数と、実際のcaseの数が一致していません。「Select」を検索して調査してください。「case」の数を基準にしたので、動作には影響有りません。";
    for (const char* declared : {"(3)", "(2)", "x"}) {
        script_ = std::make_unique<Script>();
        std::string source = std::string("QuorinScript Select ") + declared + " case a break case b break endselect\n";
        ASSERT_EQ(Compile(source), 1) << source;
        View();
        EXPECT_EQ(image_[13], 2) << source;
        std::vector<std::string> expected;
        if (std::string(declared) != "(2)") expected.push_back(warning);
        EXPECT_EQ(LogMessages(), expected) << source;
    }
}

TEST_F(ScriptControlFlow, NestedChoiceBlockIsRefused) {
    EXPECT_EQ(Compile("Select case a Select case b endselect endselect\n"), 0);
    EXPECT_EQ(LogMessages(), std::vector<std::string>{"「Select」の中に「Select」があります。選択肢の入れ子はできません。(Line:1)"});
}

}  // namespace
