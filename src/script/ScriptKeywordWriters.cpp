/*
 * Compiles script keywords: a writer reads the keyword's operands from the tokenizer and puts an
 * opcode and its operand bytes into the code stream. Words that differ only in an opcode or a
 * value share a writer and look up their row through RowOf, while numbered effects and the movie
 * macro expand to fixed commands through WriteFixed. Block words are handed to the Compile methods
 * of Script. Where the opcode depends on a later operand, the tokens are read into buffers before
 * the command is written.
 */
#include "script/ScriptKeywordWriters.h"

#include <cstring>

#include "engine/String.h"
#include "script/Script.h"
#include "script/ScriptOpcode.h"
#include "script/ScriptRelation.h"

namespace {

// One command with fixed operands, written by its opcode's layout: numbers from `args` in
// order, a text (a picture name included, taken as a plain text) from `text`.
struct FixedCommand {
    uint8_t opcode;
    // Numbers left out of a row are 0. Seven is the longest list in use, that of kOpCModeFlash.
    int32_t args[7];
    // Null makes WriteFixed take the text from the script instead.
    const char* text;
};

struct NumberedMacro {
    uint8_t number;
    uint8_t commandCount;
    FixedCommand commands[2];
};

// Keyed by the number in the script: 90 becomes kOpCModeFlash and then kOpEffect 23, while a
// number without a row is written as a plain kOpEffect.
const NumberedMacro kEffectMacros[] = {
    {90, 2, {{kOpCModeFlash, {0, 0, 0, 220, 220, 220, 200}, nullptr}, {kOpEffect, {23}, nullptr}}},
    {91, 1, {{kOpEffectShake, {0, 30, 80, 400}, nullptr}}},
    {92, 1, {{kOpEffectShake, {30, 0, 80, 400}, nullptr}}},
    {93, 2, {{kOpCModeFlash, {0, 0, 0, 220, 220, 220, 10}, nullptr}, {kOpEffect, {21}, nullptr}}},
    {94, 1, {{kOpEffectPattern, {}, "pef_clo"}}},
    {95, 1, {{kOpEffectPattern, {}, "pef_cir"}}},
};

// The header set numbers its effects on its own: 19 here is effect 21, and 20 writes the same
// shake as 91 above.
const NumberedMacro kHeaderEffectMacros[] = {
    {15, 2, {{kOpEffectFlash, {32}, nullptr}, {kOpEffect, {23}, nullptr}}},
    {19, 1, {{kOpEffect, {21}, nullptr}}},
    {20, 1, {{kOpEffectShake, {0, 30, 80, 400}, nullptr}}},
    {21, 1, {{kOpEffectShake, {30, 0, 80, 400}, nullptr}}},
};

const FixedCommand kMovieMacro[] = {
    {kOpSkipStop, {}, nullptr},
    {kOpPlayCutMovie, {0, 0, 0, 800, 600}, nullptr},  // the file is the keyword's operand
    {kOpKeyWaitMovie, {}, nullptr},
    {kOpReleaseMovie, {}, nullptr},
};

struct LayerClear {
    const char* word;
    int32_t layers;  // CgMidClear for layers 0 to layers - 1 before the CgFull
};
const LayerClear kLayerClears[] = {{"CFMC", 10}, {"CgFullMidClear", 10}, {"CB", 5}, {"CgBg", 5}};

struct ColorModeWord {
    const char* word;
    int32_t mode;
    bool readsColour;  // else colour 0, 0, 0 without operand tokens
};
const ColorModeWord kColorModes[] = {
    {"CModeLight", 2, true}, {"ColorModeLight", 2, true}, {"CModeDark", 1, true},  {"ColorModeDark", 1, true},
    {"CModeSepia", 3, false}, {"ColorModeSepia", 3, false}, {"CModeMono", 4, false}, {"ColorModeMono", 4, false},
    {"CModeNone", 0, false},  {"ColorModeNone", 0, false},
};

// The script names only the flag; the opcode and the number come from the row, so FInc adds 1 and
// FC sets 0.
struct FlagFixedWord {
    const char* word;
    uint8_t opcode;
    int32_t value;
};
const FlagFixedWord kFlagFixed[] = {
    {"FlagStand", kOpFlagSet, 1}, {"FS", kOpFlagSet, 1},   {"FlagInc", kOpFlagAdd, 1}, {"FInc", kOpFlagAdd, 1},
    {"FlagDec", kOpFlagSub, 1},   {"FDec", kOpFlagSub, 1}, {"FlagClear", kOpFlagSet, 0}, {"FC", kOpFlagSet, 0},
};

struct FlagValueWord {
    const char* word;
    uint8_t flagSource;    // the flag-to-flag command
    uint8_t numberSource;  // the flag-to-value command
};
const FlagValueWord kFlagValues[] = {
    {"FlagSet", kOpF2FSet, kOpFlagSet}, {"FSet", kOpF2FSet, kOpFlagSet}, {"FlagAdd", kOpF2FAdd, kOpFlagAdd},
    {"FAdd", kOpF2FAdd, kOpFlagAdd},    {"FlagSub", kOpF2FSub, kOpFlagSub}, {"FSub", kOpF2FSub, kOpFlagSub},
};

// The relation is used as it stands, not negated as in an if block, because the target is reached
// when it holds.
struct JumpWord {
    const char* word;
    int relation;  // the jump is taken when it holds
};
const JumpWord kJumps[] = {
    {"JZ", kRelationEqual}, {"JNZ", kRelationNotEqual}, {"JMI", kRelationLess},
    {"JP", kRelationGreater}, {"JMZ", kRelationLessOrEqual}, {"JPZ", kRelationGreaterOrEqual},
};

struct CenterWord {
    const char* word;
    int32_t numbers;
};
const CenterWord kCenterWords[] = {{"CMC", 2}, {"CgMidCenter", 2}, {"CMCC", 1}, {"CgMidCenterCancel", 1}};

struct NotImplementedWord {
    const char* word;
    const char* message;
};
const char kMulMessage[] = "「FlagMul」「FMul」命令は実装していません。\r\n「FAdd」命令などで代用してください。どうしても必要ならプログラマに連絡お願いします。";
const char kDivMessage[] = "「FlagDiv」「FDiv」命令は実装していません。\r\n「FSub」命令などで代用してください。どうしても必要ならプログラマに連絡お願いします。";
const char kExcMessage[] = "「FlagExc」「FExc」命令は実装していません。\r\n「FSub」命令などで代用してください。どうしても必要ならプログラマに連絡お願いします。";
const char kRndMessage[] = "「FlagRnd」「FRnd」命令は実装していません。\r\nどうしても必要ならプログラマに連絡お願いします。";
const char kJsMessage[] = "「JS??」系の命令は実装していません。\r\n通常のジャンプ命令、IF等で代用お願いします。どうしても必要ならプログラマに連絡お願いします。";
const NotImplementedWord kNotImplemented[] = {
    {"FlagMul", kMulMessage}, {"FMul", kMulMessage}, {"FlagDiv", kDivMessage}, {"FDiv", kDivMessage},
    {"FlagExc", kExcMessage}, {"FExc", kExcMessage}, {"FlagRnd", kRndMessage}, {"FRnd", kRndMessage},
    {"JSP", kJsMessage},      {"JSPZ", kJsMessage},  {"JSZ", kJsMessage},      {"JSNZ", kJsMessage},
    {"JSMI", kJsMessage},     {"JSME", kJsMessage},
};

const char kFlagMessage[] =
    "「Flag」命令は実装していません。\r\n「Alias」命令で置き換えをお願いします。　どうしても「Flag」命令が必要だとしても、「Alias」を使用してください\r\n\r\n予想でしかないですが、「Flag」命令で使用するフラグ番号を指定しない場合、スクリプトでは、バグになり得る可能性が高いと思われるからです。\r\nそのため、コンパイル処理はここで終了します。";

// The row of a word table for the keyword; every writer below is reached only from its rows.
template <typename Row, size_t N>
const Row& RowOf(const Row (&table)[N], const ScriptKeyword& keyword) {
    for (const Row& row : table) {
        if (CompareTextNoCase(row.word, keyword.word) == 0) return row;
    }
    // The first row also serves a word that has no row. A new word routed to one of these writers
    // therefore needs a row in its table: a new jump word without one would compile as JZ.
    return table[0];
}

// Walks the opcode's operand layout, so a fixed command stays in step with the shared table. The
// opcode must have a row there, as info is used untested.
int WriteFixed(Script& script, const FixedCommand& command) {
    const ScriptOpcodeInfo* info = FindScriptOpcode(command.opcode);
    script.EmitOp(command.opcode);
    // Counts numbers apart from operands, because a text operand takes none of args.
    int number = 0;
    for (int i = 0; i < info->operandCount; ++i) {
        switch (info->operands[i]) {
            case OperandForm::UInt8: script.PutCodeU8(static_cast<uint8_t>(command.args[number++])); break;
            case OperandForm::UInt16: script.PutCodeU16(static_cast<uint16_t>(command.args[number++])); break;
            case OperandForm::Int32: script.PutCodeI32(command.args[number++]); break;
            case OperandForm::TextRef:
            case OperandForm::ImageRef:
                if (command.text) {
                    if (!script.AddText(command.text, 0, 1)) return 0;
                } else if (!script.AddText(nullptr, 0, 1)) {
                    return 0;
                }
                break;
            default: break;  // no fixed command carries another form
        }
    }
    return 1;
}

int WriteMacro(Script& script, const NumberedMacro* table, size_t count, uint8_t number) {
    for (size_t i = 0; i < count; ++i) {
        if (table[i].number != number) continue;
        for (int c = 0; c < table[i].commandCount; ++c) {
            if (!WriteFixed(script, table[i].commands[c])) return 0;
        }
        return 1;
    }
    // No macro has this number: 50, for example, is written as kOpEffect 50.
    script.EmitOp(kOpEffect);
    script.PutCodeU8(number);
    return 1;
}

int32_t ReadCheckedNumber(Script& script) {
    char token[Script::kTokenBufferSize];
    // ReadInt gives the value and leaves the token's text, which is then checked on its own; the
    // value is returned whatever the check finds.
    int32_t value = script.tokenizer.ReadInt(token, sizeof(token));
    script.CheckNumberText(token);
    return value;
}

int32_t ReadQuietNumber(Script& script) {
    char token[Script::kTokenBufferSize];
    return script.tokenizer.ReadInt(token, sizeof(token));
}

// Digits after the letter as the C library reads a number; saturated so that a huge number
// stays out of range.
int64_t FlagNumberOf(const char* text) {
    const char* p = text;
    while (*p == ' ' || *p == '\t') ++p;
    bool negative = false;
    if (*p == '-' || *p == '+') negative = *p++ == '-';
    int64_t value = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        // Past 2^40 further digits are read but no longer counted, so the value stays below about
        // 1.1e13: no overflow, and still far beyond 16 bits.
        if (value < (int64_t{1} << 40)) value = value * 10 + (*p - '0');
    }
    return negative ? -value : value;
}

// A checked flag of a comparison: its kind byte and number; 0 when the number fails.
int ReadComparedFlag(Script& script, bool globalOrLocalOnly, uint8_t* kind, uint16_t* number) {
    char token[Script::kTokenBufferSize];
    if (!script.ReadOperandToken(token)) return 0;
    // An alias is replaced first, since the letter and number are those of the flag it stands for.
    const char* resolved = script.ResolveAlias(token);
    switch (resolved[0]) {
        case 'g': case 'G': *kind = kKindGlobalFlag; break;
        case 'f': case 'F': *kind = kKindLocalFlag; break;
        // With globalOrLocalOnly set, each letter but g means a local flag: v12 is scene flag 12
        // to WriteFlagCheck and local flag 12 to WriteF2FCheck.
        case 'c': case 'C': *kind = globalOrLocalOnly ? kKindLocalFlag : kKindCgFlag; break;
        default: *kind = globalOrLocalOnly ? kKindLocalFlag : kKindSceneFlag; break;
    }
    // An empty text has no letter to step over; it stays at its terminator and reads as number 0.
    int64_t value = FlagNumberOf(resolved[0] ? resolved + 1 : resolved);
    // Checked in 64 bits before the cut to 16, where 65537 would pass as flag 1.
    if (!script.CheckFlagNo(value)) return script.Fail(CompileOutcome::kFailed);
    *number = static_cast<uint16_t>(value);
    return 1;
}

int ReadRelation(Script& script, int* relation) {
    char token[Script::kTokenBufferSize];
    if (!script.ReadOperandToken(token)) return 0;
    *relation = FindRelation(token, true);
    if (*relation < 0) return ReportBadRelation(script, token);
    return 1;
}

}  // namespace

// Decides which command form a comparison or assignment takes. Numbers and string flags give
// false, and so does an empty token.
bool IsValueFlagToken(Script& script, const char* token) {
    const char first = script.ResolveAlias(token)[0];
    return first == 'g' || first == 'f' || first == 'c' || first == 'v';
}

// Hands back Fail's result, so that a caller can log and stop in one return.
int ReportBadRelation(Script& script, const char* token) {
    String line("「");
    line.Append(token);
    line.Append("」は比較演算子ではありません。「==」「!=」「<」「>」「<=」「>=」のどれかを指定してください。");
    script.WriteLogWithLine(line.CStr());
    return script.Fail(CompileOutcome::kFailed);
}

int WriteMovieMacro(Script& script, const ScriptKeyword&) {
    for (const FixedCommand& command : kMovieMacro) {
        if (!WriteFixed(script, command)) return 0;
    }
    return 1;
}

int WriteEffectMacro(Script& script, const ScriptKeyword&) {
    // Cut to a byte before the macro lookup, so 346 is treated as 90.
    uint8_t number = static_cast<uint8_t>(ReadCheckedNumber(script));
    return WriteMacro(script, kEffectMacros, sizeof(kEffectMacros) / sizeof(kEffectMacros[0]), number);
}

int WriteHeaderEffect(Script& script, const ScriptKeyword&) {
    uint8_t number = static_cast<uint8_t>(ReadCheckedNumber(script));
    return WriteMacro(script, kHeaderEffectMacros, sizeof(kHeaderEffectMacros) / sizeof(kHeaderEffectMacros[0]), number);
}

int WriteEffectEnv(Script& script, const ScriptKeyword&) {
    // The kind is read before the command is written.
    uint8_t kind = static_cast<uint8_t>(ReadCheckedNumber(script));
    script.EmitOp(kOpEffectEnv);
    script.PutCodeU8(kind);
    return 1;
}

// The layers are cleared ahead of the full picture: CB writes kOpCgMidClear for 0 to 4, then
// kOpCgFull with the picture from the script.
int WriteClearLayersThenFull(Script& script, const ScriptKeyword& keyword) {
    for (int32_t layer = 0; layer < RowOf(kLayerClears, keyword).layers; ++layer) {
        script.EmitOp(kOpCgMidClear);
        script.PutCodeU8(static_cast<uint8_t>(layer));
    }
    script.EmitOp(kOpCgFull);
    return script.AddText(nullptr, 1, 1);
}

int WriteClearAllLayers(Script& script, const ScriptKeyword&) {
    for (int32_t layer = 0; layer < 10; ++layer) {
        script.EmitOp(kOpCgMidClear);
        script.PutCodeU8(static_cast<uint8_t>(layer));
    }
    return 1;
}

int WriteColorModeFixed(Script& script, const ScriptKeyword& keyword) {
    // Both kinds of word give a four-byte mode and three colour bytes. CModeDark reads the three
    // from the script; CModeSepia writes mode 3 and zeros without touching the next tokens.
    const ColorModeWord& row = RowOf(kColorModes, keyword);
    script.EmitOp(kOpColorMode);
    script.PutCodeI32(row.mode);
    for (int i = 0; i < 3; ++i) {
        if (row.readsColour) script.EmitNum8();
        else script.PutCodeU8(0);
    }
    return 1;
}

int WriteDropNumber(Script& script, const ScriptKeyword&) {
    script.EmitOp(kOpVideoEnd);
    // The number is not written, but it must be consumed or it would be taken for the next
    // keyword.
    ReadQuietNumber(script);
    return 1;
}

int WriteTextOut(Script& script, const ScriptKeyword&) {
    script.EmitOp(kOpTextOut);
    for (int i = 0; i < 4; ++i) script.EmitNum32();
    // A string flag out of range keeps its width and the compile goes on; a token overflow has
    // already ended the compile.
    script.EmitStringOperand(0);
    return 1;
}

int WriteFlagCheck(Script& script, const ScriptKeyword& keyword) {
    uint8_t kind = 0;
    uint16_t number = 0;
    int relation = 0;
    // The opcode depends on the relation, the second token, so flag and relation are read before
    // anything is written; the number and the jump target follow in command order.
    if (!ReadComparedFlag(script, false, &kind, &number) || !ReadRelation(script, &relation)) return 0;
    script.EmitOp(static_cast<uint8_t>(keyword.opcode + relation));
    script.EmitOp(kind);
    script.PutCodeU16(number);
    script.EmitNum32();
    return script.AddJumpRef(nullptr);
}

int WriteF2FCheck(Script& script, const ScriptKeyword&) {
    uint8_t kinds[2] = {};
    uint16_t numbers[2] = {};
    int relation = 0;
    // The || order is the source order: left flag, relation, right flag. A failure here leaves no
    // part of the command in the code.
    if (!ReadComparedFlag(script, true, &kinds[0], &numbers[0]) || !ReadRelation(script, &relation) ||
        !ReadComparedFlag(script, true, &kinds[1], &numbers[1]))
        return 0;
    script.EmitOp(static_cast<uint8_t>(kOpF2FCheckEq + relation));
    for (int i = 0; i < 2; ++i) {
        script.EmitOp(kinds[i]);
        script.PutCodeU16(numbers[i]);
    }
    return script.AddJumpRef(nullptr);
}

int WriteIf(Script& script, const ScriptKeyword&) { return script.CompileIf(); }
int WriteElse(Script& script, const ScriptKeyword&) { return script.CompileElse(); }
int WriteEndif(Script& script, const ScriptKeyword&) { return script.CompileEndif(); }
int WriteSelect(Script& script, const ScriptKeyword&) { return script.CompileSelect(0); }
int WriteCase(Script& script, const ScriptKeyword&) { return script.CompileCase(); }
int WriteBreak(Script& script, const ScriptKeyword&) { return script.CompileBreak(); }
int WriteContinue(Script& script, const ScriptKeyword&) { return script.CompileContinue(); }
int WriteEndSelect(Script& script, const ScriptKeyword&) { return script.CompileEndSelect(); }
int WriteSelectPrint(Script& script, const ScriptKeyword&) { return script.CompileSelectPrint(); }
// The header set writes the condition in parentheses and the choice count as "(3)".
int WriteHeaderIf(Script& script, const ScriptKeyword&) { return script.CompileIfParen(); }
int WriteHeaderSelect(Script& script, const ScriptKeyword&) { return script.CompileSelect(1); }

int WriteHeaderCgMidAuto(Script& script, const ScriptKeyword&) {
    char picture[Script::kTokenBufferSize];
    script.EmitOp(kOpHeaderCgMidAuto);
    // The script names the picture first but the command stores it last, so the name waits in a
    // buffer while the position is written.
    if (!script.ReadOperandToken(picture)) return 0;
    script.EmitNum8();  // position
    return script.AddText(picture, 1, 1);
}

int WriteHeaderCgMid(Script& script, const ScriptKeyword&) {
    char picture[Script::kTokenBufferSize];
    script.EmitOp(kOpHeaderCgMid);
    if (!script.ReadOperandToken(picture)) return 0;
    script.EmitNum8();   // layer
    script.EmitNum32();  // x
    script.EmitNum32();  // y
    return script.AddText(picture, 1, 1);
}

int WriteReturnTitle(Script& script, const ScriptKeyword&) {
    return WriteFixed(script, FixedCommand{kOpProgram, {1, 0}, nullptr});
}

int WriteCgMidDelete(Script& script, const ScriptKeyword&) {
    script.EmitOp(kOpCgMidClear);
    // Layers count from 1 in the header set.
    script.PutCodeU8(static_cast<uint8_t>(ReadCheckedNumber(script) - 1));
    return 1;
}

int WriteWait(Script& script, const ScriptKeyword&) {
    script.EmitOp(kOpSleep);
    // Tenths of a second; only the low 16 bits of the milliseconds are kept.
    int64_t milliseconds = static_cast<int64_t>(ReadQuietNumber(script)) * 100;
    script.PutCodeU16(static_cast<uint16_t>(static_cast<uint64_t>(milliseconds)));
    return 1;
}

int WriteFlagFixed(Script& script, const ScriptKeyword& keyword) {
    const FlagFixedWord& row = RowOf(kFlagFixed, keyword);
    char destination[Script::kTokenBufferSize];
    script.EmitOp(row.opcode);
    if (!script.ReadOperandToken(destination)) return 0;
    script.EmitValue(destination, 1);
    script.PutCodeI32(row.value);
    return 1;
}

int WriteFlagValue(Script& script, const ScriptKeyword& keyword) {
    const FlagValueWord& row = RowOf(kFlagValues, keyword);
    char destination[Script::kTokenBufferSize], source[Script::kTokenBufferSize];
    // Both operands are read first because the source picks the opcode: FAdd f1 g2 becomes
    // kOpF2FAdd and FAdd f1 5 becomes kOpFlagAdd.
    if (!script.ReadOperandToken(destination) || !script.ReadOperandToken(source)) return 0;
    // Any flag as the source (c and v too) takes the two-flag form, so that its three bytes
    // never stand where a four-byte number is read.
    script.EmitOp(IsValueFlagToken(script, source) ? row.flagSource : row.numberSource);
    script.EmitValue(destination, 1);
    script.EmitValue(source, 0);
    return 1;
}

int WriteHeaderJump(Script& script, const ScriptKeyword& keyword) {
    const JumpWord& row = RowOf(kJumps, keyword);
    char left[Script::kTokenBufferSize], right[Script::kTokenBufferSize];
    // The right operand picks the opcode, so both are read before it is written. JMI f1 5 becomes
    // kOpFlagCheckEq plus kRelationLess, with the jump target behind the operands.
    if (!script.ReadOperandToken(left) || !script.ReadOperandToken(right)) return 0;
    uint8_t base = IsValueFlagToken(script, right) ? kOpF2FCheckEq : kOpFlagCheckEq;
    script.EmitOp(static_cast<uint8_t>(base + row.relation));
    script.EmitValue(left, 1);
    script.EmitValue(right, 0);
    return script.AddJumpRef(nullptr);
}

int WriteHeaderColorFill(Script& script, const ScriptKeyword&) {
    script.EmitOp(kOpColorFill);
    for (int i = 0; i < 3; ++i) script.EmitNum8();
    // Two more operands that the script does not give; without their four bytes the start of the
    // next command would be read as part of this one.
    script.PutCodeU16(0);
    script.PutCodeU16(0);
    return 1;
}

int WriteCgMidCenter(Script& script, const ScriptKeyword& keyword) {
    // No command does this; the numbers are read (and checked) and nothing is written, so the
    // code stream holds no bare operand bytes.
    for (int32_t i = 0; i < RowOf(kCenterWords, keyword).numbers; ++i) ReadCheckedNumber(script);
    return 1;
}

int WriteHeaderSaveStatus(Script& script, const ScriptKeyword&) {
    script.EmitOp(kOpSaveStatus);
    // The first text comes from the script; only the memo is fixed.
    if (!script.AddText(nullptr, 0, 1)) return 0;
    return script.AddText("　", 0, 1);  // the memo: one full-width blank
}

int WriteFlagWord(Script& script, const ScriptKeyword&) {
    script.WriteLog(kFlagMessage);
    // Ends the compile with its own outcome, kProgramEnded, rather than the kFailed of a bad
    // operand.
    return script.Fail(CompileOutcome::kProgramEnded);
}

int WriteNotImplemented(Script& script, const ScriptKeyword& keyword) {
    script.WriteLog(RowOf(kNotImplemented, keyword).message);
    // Logs without calling Fail and writes no code; kKeywordPassOn leaves the rest to the caller.
    return kKeywordPassOn;
}
