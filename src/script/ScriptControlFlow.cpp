// Lowering of the conditional blocks, the choice blocks and the choice list to comparisons,
// jumps, Select and SelectCase commands with generated labels. The block forms look ahead for
// their end and then rewind the tokenizer, so the body compiles as usual.
#include <cstdio>
#include <cstring>

#include "engine/String.h"
#include "script/Script.h"
#include "script/ScriptKeywordWriters.h"
#include "script/ScriptOpcode.h"
#include "script/ScriptRelation.h"

namespace {

// The choice window shows at most this many choices.
constexpr int32_t kMaxWindowChoices = 6;
// A choice list holds at most this many texts.
constexpr int32_t kMaxListChoices = 7;

bool Is(const char* token, const char* word) { return CompareTextNoCase(token, word) == 0; }

// A look-ahead token: at most a command word's length, always terminated.
void NextLookAhead(Script& script, char* buffer) {
    // Clearing one byte more than the read limit leaves a terminator behind a token that fills it.
    std::memset(buffer, 0, Script::kTokenBufferSize + 1);
    script.tokenizer.NextTokenMax(buffer, Script::kTokenBufferSize);
}

// "message(Line:n)" with the line of the block's opening word.
void WriteLogAtLine(Script& script, const char* message, int32_t line) {
    String text(message);
    char suffix[32];
    // Tokenizer lines count from 0 and the log counts from 1: a stored 9 prints as (Line:10).
    std::snprintf(suffix, sizeof(suffix), "(Line:%d)", line + 1);
    text.Append(suffix);
    script.WriteLog(text.CStr());
}

}  // namespace

// The name lives in one buffer that the next call overwrites, so a caller copies it before asking
// for another. A counter value of 7 gives _SYSLABEL_00007, and the counter moves on with each
// call, which keeps the names apart.
const char* Script::NewSysLabel() {
    std::snprintf(sysLabelBuffer, sizeof(sysLabelBuffer), "_SYSLABEL_%05d", sysLabelCounter++);
    return sysLabelBuffer;
}

namespace {

// Writes the jump that skips the block, then looks ahead to learn whether the skip goes to an else
// or to the endif. The two label names stay in ifStack at the current depth for CompileElse and
// CompileEndif to define.
int CompileIfBlock(Script& script, bool header) {
    if (script.ifDepth + 1 >= Script::kIfStackSize) {
        script.WriteLogWithLine("「if」の入れ子が深すぎます。同時に開ける「if」は19段までです。");
        return script.Fail(CompileOutcome::kFailed);
    }
    // Depth is raised before the slot is used, so slot 0 stays empty and depth 0 means that no
    // block is open.
    ++script.ifDepth;
    char left[Script::kTokenBufferSize], op[Script::kTokenBufferSize], right[Script::kTokenBufferSize];
    if (!script.ReadOperandToken(left) || !script.ReadOperandToken(op) || !script.ReadOperandToken(right)) return 0;
    const char* a = left;
    if (header) {
        // "(A" and "B)": the parentheses stand against the operands.
        if (a[0]) ++a;
        size_t length = std::strlen(right);
        if (length) right[length - 1] = 0;
    }
    int relation = FindRelation(op, !header);
    if (relation < 0) return ReportBadRelation(script, op);
    // The command jumps over the block when the condition does not hold.
    int negated = NegatedRelation(relation);
    // The check opcodes stand in relation order behind each base, which is why adding the relation
    // selects the command. For "if f1 == 5" the right side is a number, so the not-equal check
    // against a number is written.
    uint8_t base = IsValueFlagToken(script, right) ? kOpF2FCheckEq : kOpFlagCheckEq;
    script.EmitOp(static_cast<uint8_t>(base + negated));
    script.EmitValue(a, 1);
    script.EmitValue(right, 0);

    const int32_t position = script.tokenizer.Position();
    const int32_t line = script.tokenizer.GetLine();
    const int32_t length = script.tokenizer.TextLength();
    int32_t nesting = 0;
    bool atElse = false;
    char token[Script::kTokenBufferSize + 1];
    NextLookAhead(script, token);
    for (;;) {
        // Tested before the nesting changes, so only the block's own else or endif matches. If the
        // body holds "if, else, endif" and then "else", the inner if raises nesting to 1, its else
        // is passed over, its endif brings back 0 and the last else ends the scan.
        if (nesting == 0 && (Is(token, "else") || Is(token, "endif"))) {
            atElse = Is(token, "else");
            break;
        }
        if (Is(token, "if")) ++nesting;
        else if (Is(token, "endif")) --nesting;
        NextLookAhead(script, token);
        if (script.tokenizer.Position() >= length) {
            WriteLogAtLine(script, "「endif」が存在しないため、「if」の終了が判別できません。", line);
            return script.Fail(CompileOutcome::kFailed);
        }
    }
    char (&entry)[2][Script::kSysLabelSize] = script.ifStack[script.ifDepth];
    // Slot 0 is the else label and slot 1 the endif label. Both are made even without an else, in
    // which case the first name stays unused.
    std::memcpy(entry[0], script.NewSysLabel(), Script::kSysLabelSize);
    std::memcpy(entry[1], script.NewSysLabel(), Script::kSysLabelSize);
    if (!script.AddJumpRef(atElse ? entry[0] : entry[1])) return 0;
    script.tokenizer.Seek(position);
    script.tokenizer.SetLine(line);
    return 1;
}

}  // namespace

int Script::CompileIf() { return CompileIfBlock(*this, false); }

int Script::CompileIfParen() { return CompileIfBlock(*this, true); }

int Script::CompileElse() {
    if (ifDepth <= 0) {
        WriteLogWithLine("「if」のない「else」があります。");
        return Fail(CompileOutcome::kFailed);
    }
    // The goto closes the true branch and must precede the label: a false condition lands behind
    // it, at the first command of the else part.
    EmitOp(kOpGoto);
    if (!AddJumpRef(ifStack[ifDepth][1])) return 0;
    return DefineLabel(ifStack[ifDepth][0]);
}

int Script::CompileEndif() {
    if (ifDepth <= 0) {
        WriteLogWithLine("「if」のない「endif」があります。");
        return Fail(CompileOutcome::kFailed);
    }
    int ok = DefineLabel(ifStack[ifDepth][1]);
    --ifDepth;
    return ok;
}

// Writes the Select command with all its choice texts at once, then rewinds so that the case
// bodies compile behind it. The texts are collected by the look-ahead, and CompileCase later only
// numbers the bodies.
int Script::CompileSelect(int header) {
    caseCounter = 0;
    std::memcpy(continueLabel, NewSysLabel(), kSysLabelSize);
    // Defined ahead of the Select command, so that continue runs the choice again; the break label
    // waits for CompileEndSelect.
    if (!DefineLabel(continueLabel)) return 0;
    std::memcpy(breakLabel, NewSysLabel(), kSysLabelSize);
    EmitOp(kOpSelect);
    const int32_t countAt = static_cast<int32_t>(code.Tell());
    PutCodeU8(0);  // the count, written once the choices are known

    int32_t declared = 0;
    if (header) {
        char token[kTokenBufferSize];
        if (!ReadOperandToken(token)) return 0;
        // Just one digit in parentheses counts as a declared number: "(3)" gives 3, while "(12)"
        // or "3" leaves 0 and so brings the warning below once there is a case.
        if (std::strlen(token) == 3 && token[0] == '(' && token[2] == ')' && token[1] >= '0' && token[1] <= '9')
            declared = token[1] - '0';
    }

    const int32_t position = tokenizer.Position();
    const int32_t line = tokenizer.GetLine();
    const int32_t length = tokenizer.TextLength();
    int32_t count = 0;
    char token[kTokenBufferSize + 1];
    NextLookAhead(*this, token);
    for (;;) {
        if (Is(token, "endselect")) break;
        if (Is(token, "Select")) {
            // One case counter and one pair of labels: the inner block would take the outer's.
            WriteLogAtLine(*this, "「Select」の中に「Select」があります。選択肢の入れ子はできません。", line);
            return Fail(CompileOutcome::kFailed);
        }
        if (Is(token, "case")) {
            // Reads the choice text after the word and writes its reference at once, so a text
            // that reads "endselect" is not taken for the keyword.
            if (!AddText(nullptr, 0, 1)) return 0;
            ++count;
        }
        NextLookAhead(*this, token);
        if (tokenizer.Position() >= length) {
            WriteLogAtLine(*this, "「endselect」が存在しないため、「select」の終了が判別できません。", line);
            return Fail(CompileOutcome::kFailed);
        }
    }
    if (count > kMaxWindowChoices) {
        char message[200];
        std::snprintf(message, sizeof(message), "「select」の選択肢が%d個あります。選択肢は%d個までです。", count,
                      kMaxWindowChoices);
        WriteLogAtLine(*this, message, line);
        return Fail(CompileOutcome::kFailed);
    }
    if (header && count != declared) {
        WriteLog("WARNING : Select文で、指定された選択肢の個数と、実際のcaseの数が一致していません。「Select」を検索して調査してください。「case」の数を基準にしたので、動作には影響有りません。");
    }
    const int32_t end = static_cast<int32_t>(code.Tell());
    // Back to the placeholder to fill in the count; without the second seek the next command would
    // overwrite the texts just written.
    code.Seek(countAt);
    EmitOp(static_cast<uint8_t>(count));
    code.Seek(end);
    tokenizer.Seek(position);
    tokenizer.SetLine(line);
    return 1;
}

int Script::CompileCase() {
    EmitOp(kOpSelectCase);
    PutCodeU8(static_cast<uint8_t>(++caseCounter));
    char text[kTokenBufferSize];
    return ReadOperandToken(text);  // the choice text, written by the look-ahead
}

int Script::CompileBreak() {
    EmitOp(kOpGoto);
    return AddJumpRef(breakLabel);
}

int Script::CompileContinue() {
    EmitOp(kOpGoto);
    return AddJumpRef(continueLabel);
}

int Script::CompileEndSelect() { return DefineLabel(breakLabel); }

int Script::CompileSelectPrint() {
    const int32_t line = tokenizer.GetLine();
    EmitOp(kOpSelect);
    const int32_t countAt = static_cast<int32_t>(code.Tell());
    PutCodeU8(0);
    int32_t count = 0;
    char token[kTokenBufferSize];
    if (!ReadOperandToken(token)) return 0;
    while (!Is(token, "end")) {
        // An eighth text stops the loop, as a sign that the end word is missing. Exactly seven
        // pass here and are refused by the window limit after the loop.
        if (++count > kMaxListChoices) {
            String line("「");
            line.Append(token);
            line.Append("」が意味のある情報かわかりませんが、できるなら検索してみてください。　--- 選択肢(SP命令)で end を入れ忘れている可能性があります。 ---");
            WriteLogWithLine(line.CStr());
            return Fail(CompileOutcome::kFailed);
        }
        if (!AddText(token, 0, 1)) return 0;
        if (!ReadOperandToken(token)) return 0;
    }
    // A list the window cannot show would never stop the game.
    if (count > kMaxWindowChoices) {
        char message[200];
        std::snprintf(message, sizeof(message), "「SelectPrint」の選択肢が%d個あります。選択肢は%d個までです。", count,
                      kMaxWindowChoices);
        WriteLogAtLine(*this, message, line);
        return Fail(CompileOutcome::kFailed);
    }
    const int32_t end = static_cast<int32_t>(code.Tell());
    code.Seek(countAt);
    EmitOp(static_cast<uint8_t>(count));
    code.Seek(end);
    return 1;
}
