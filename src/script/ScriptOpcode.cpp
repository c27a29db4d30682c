/*
 * Describes the layout of each command in the compiled script and measures compiled bytes against
 * it. One constant table gives the opcode, name and operand forms; an index built from it on first
 * use turns an opcode byte into its row. MeasureCommand reads the opcode, finds the row and adds
 * up what MeasureOperand reports for each form in turn. The compiler takes its operand order from
 * the same rows, so a changed row alters both what is written and how it is measured. A length of
 * 0 means that the bytes cannot be measured.
 */
#include "script/ScriptOpcode.h"

namespace {

using F = OperandForm;
constexpr F U8 = F::UInt8, U16 = F::UInt16, I32 = F::Int32, Text = F::TextRef, Image = F::ImageRef,
            Label = F::LabelRef, FoI = F::FlagOrImm, Flag = F::FlagRef, FlagGF = F::FlagRefGF,
            Str = F::StringRef, StrNo = F::StringFlagNo, Ser = F::Serial, Choices = F::ChoiceList;

// Each row holds the opcode, the name, the operand count and the forms in the order their bytes
// follow the opcode. The count must match the list, because the loops over the operands run on the
// count alone. The comparison groups starting at 36, 42 and 55 all keep the order Eq, Ne, Lt, Gt,
// Le, Ge, so a given operator sits at the same offset in each: Gt is 39, 45 and 58.
const ScriptOpcodeInfo kTable[] = {
    {1, "EndOfCode", 0, {}},
    {2, "VideoStart", 1, {U8}},
    {3, "VideoStartAnime", 1, {U8}},
    {4, "VideoEnd", 0, {}},
    {11, "Goto", 1, {Label}},
    {12, "Gosub", 1, {Label}},
    {13, "Return", 0, {}},
    {14, "SkipStop", 0, {}},
    {20, "SaveStatus", 2, {Text, Text}},
    {21, "AutoSave", 1, {U16}},
    {25, "FlagAdd", 2, {FoI, I32}},
    {26, "FlagSub", 2, {FoI, I32}},
    {27, "FlagMul", 2, {FoI, I32}},
    {28, "FlagDiv", 2, {FoI, I32}},
    {29, "FlagExc", 2, {FoI, I32}},
    {30, "FlagSet", 2, {FoI, I32}},
    {31, "StringSet", 2, {StrNo, Text}},
    {32, "S2SConnect", 2, {StrNo, StrNo}},
    {33, "S2TextConnect", 2, {StrNo, Text}},
    {34, "FlagRand", 3, {FoI, I32, I32}},
    {35, "FlagCg", 1, {U8}},
    {36, "FlagCheckEq", 3, {Flag, I32, Label}},
    {37, "FlagCheckNe", 3, {Flag, I32, Label}},
    {38, "FlagCheckLt", 3, {Flag, I32, Label}},
    {39, "FlagCheckGt", 3, {Flag, I32, Label}},
    {40, "FlagCheckLe", 3, {Flag, I32, Label}},
    {41, "FlagCheckGe", 3, {Flag, I32, Label}},
    {42, "FlagCheckGosubEq", 3, {Flag, I32, Label}},
    {43, "FlagCheckGosubNe", 3, {Flag, I32, Label}},
    {44, "FlagCheckGosubLt", 3, {Flag, I32, Label}},
    {45, "FlagCheckGosubGt", 3, {Flag, I32, Label}},
    {46, "FlagCheckGosubLe", 3, {Flag, I32, Label}},
    {47, "FlagCheckGosubGe", 3, {Flag, I32, Label}},
    {48, "F2FAdd", 2, {FoI, FoI}},
    {49, "F2FSub", 2, {FoI, FoI}},
    {50, "F2FMul", 2, {FoI, FoI}},
    {51, "F2FDiv", 2, {FoI, FoI}},
    {52, "F2FExc", 2, {FoI, FoI}},
    {53, "F2FSet", 2, {FoI, FoI}},
    {54, "F2FRand", 3, {FoI, I32, FoI}},
    {55, "F2FCheckEq", 3, {FlagGF, FlagGF, Label}},
    {56, "F2FCheckNe", 3, {FlagGF, FlagGF, Label}},
    {57, "F2FCheckLt", 3, {FlagGF, FlagGF, Label}},
    {58, "F2FCheckGt", 3, {FlagGF, FlagGF, Label}},
    {59, "F2FCheckLe", 3, {FlagGF, FlagGF, Label}},
    {60, "F2FCheckGe", 3, {FlagGF, FlagGF, Label}},
    {63, "AliasAdd", 2, {Text, Text}},
    {70, "CgFull", 1, {Image}},
    {71, "CgFullClear", 0, {}},
    {72, "CgMid", 3, {U8, I32, Image}},
    {73, "CgMidAuto", 2, {U8, Image}},
    {74, "CgMidMove", 2, {U8, I32}},
    {75, "CgMidXY", 3, {U8, I32, I32}},
    {76, "CgMidClear", 1, {U8}},
    {77, "Effect", 1, {U8}},
    {78, "CModeFlash", 7, {I32, I32, I32, I32, I32, I32, I32}},
    {79, "EffectFlash", 1, {U16}},
    {80, "EffectShake", 4, {U16, U16, U16, U16}},
    {81, "EffectPattern", 1, {Image}},
    {82, "EffectScroll", 2, {U8, Image}},
    {83, "EffectEnv", 1, {U8}},
    {84, "EffectEnvStop", 0, {}},
    {85, "EffectEnvStopNoCreate", 0, {}},
    {86, "ColorFill", 5, {U8, U8, U8, U16, U16}},
    {87, "ColorMode", 4, {I32, U8, U8, U8}},
    {88, "EffectEnvLoadAlpha", 1, {Text}},
    {90, "MusicPlay", 1, {U8}},
    {91, "MusicStop", 0, {}},
    {92, "MusicStopFade", 1, {U16}},
    {93, "SoundEffectPlay", 1, {Text}},
    {94, "SoundEffectPlayLoop", 1, {Text}},
    {95, "SoundEffectPlayLoopStop", 0, {}},
    {96, "SoundEffectPlayLoopABCD", 2, {U16, Text}},
    {97, "SoundEffectPlayLoopStopABCD", 1, {U16}},
    {98, "SoundEffectPitch", 1, {I32}},
    {99, "SoundEffectPitchDefault", 1, {I32}},
    {100, "Sleep", 1, {U16}},
    {101, "AnimeFullOn", 0, {}},
    {102, "AnimeFullOff", 0, {}},
    {103, "AnimeMepachiOn", 0, {}},
    {104, "AnimeMepachiOff", 0, {}},
    {105, "AnimeKutiOn", 0, {}},
    {106, "AnimeKutiOff", 0, {}},
    {107, "FontSize", 1, {U8}},
    {108, "FontChange", 1, {Text}},
    {109, "FontSetName", 1, {Text}},
    {110, "FontReset", 0, {}},
    {111, "PlayCutMovie", 6, {U16, U16, U16, U16, U16, Text}},
    {112, "PlayCutMovieLoop", 6, {U16, U16, U16, U16, U16, Text}},
    {113, "PlayMovieRateSet", 2, {U16, I32}},
    {114, "PlayMoviePause", 1, {U16}},
    {115, "ReleaseMovie", 0, {}},
    {118, "AntiAliasSet", 1, {U8}},
    {119, "MessageWindowSet", 1, {U8}},
    {120, "SetMepachiTime", 3, {I32, I32, I32}},
    {121, "EventInit", 0, {}},
    {122, "EventSet", 6, {I32, I32, I32, I32, I32, I32}},
    {123, "TimeGet", 1, {FoI}},
    {124, "SoundEffectPlayLoopStopABCDALL", 0, {}},
    {130, "HeaderCgMidAuto", 2, {U8, Image}},
    {131, "HeaderCgMid", 4, {U8, I32, I32, Image}},
    {140, "TextInit", 2, {I32, I32}},
    {141, "TextOutSet", 4, {I32, I32, I32, I32}},
    {142, "TextOut", 5, {I32, I32, I32, I32, Str}},
    {143, "TextOutDefault", 1, {Text}},
    {144, "TextDraw", 4, {I32, I32, I32, I32}},
    {145, "TextDrawDefault", 0, {}},
    {146, "TextDrawFlag", 4, {FoI, FoI, I32, I32}},
    {147, "CgLoad", 2, {I32, Text}},
    {148, "CgDrawInit", 0, {}},
    {149, "CgInitRect", 4, {FoI, FoI, FoI, FoI}},
    {150, "CgDraw", 1, {U8}},
    {151, "CgShow", 4, {FoI, FoI, FoI, FoI}},
    {152, "CgDrawKey", 7, {I32, FoI, FoI, FoI, FoI, FoI, FoI}},
    {153, "CgDrawColorDodge", 7, {I32, FoI, FoI, FoI, FoI, FoI, FoI}},
    {154, "CgDrawBlendPattern", 9, {I32, I32, I32, I32, I32, I32, I32, I32, I32}},
    {155, "SaveGetDate", 2, {StrNo, I32}},
    {156, "SaveGetTitle", 2, {StrNo, I32}},
    {157, "SaveGetMemo", 2, {StrNo, I32}},
    {158, "SkipGet", 1, {FoI}},
    {159, "CtrlGet", 1, {FoI}},
    {160, "MacroEntry", 0, {}},
    {181, "Trainer", 0, {}},
    {182, "EventStart", 0, {}},
    {183, "KeyWaitMovie", 0, {}},
    {184, "KeyWait", 0, {}},
    {200, "Select", 1, {Choices}},
    {201, "SelectCase", 1, {U8}},
    {230, "MessageVoiceSpeaker", 4, {Text, Text, Text, Ser}},
    {231, "MessageSpeaker", 3, {Text, Text, Ser}},
    {232, "MessageVoice", 3, {Text, Text, Ser}},
    {233, "MessageNarration", 2, {Text, Ser}},
    {240, "Program", 2, {I32, I32}},
};

constexpr size_t kTableSize = sizeof(kTable) / sizeof(kTable[0]);

// Opcode number to row, built once from the table so that the table stays the only source.
struct OpcodeIndex {
    // With 256 entries, every value of an opcode byte is a valid subscript and needs no range
    // check. Numbers without a row, such as 5 or 255, stay null.
    const ScriptOpcodeInfo* rows[256] = {};
    OpcodeIndex() {
        for (const ScriptOpcodeInfo& row : kTable) rows[row.opcode] = &row;
    }
};

// The local static is built on the first call and only once, even if several threads arrive
// together. Its pointers lead into kTable, which lives as long as the program.
const OpcodeIndex& Index() {
    static const OpcodeIndex index;
    return index;
}

// The kinds that are followed by a two-byte flag number. Immediate and string kinds are left out,
// since their operands are measured separately.
bool IsFlagKind(uint8_t kind) {
    return kind == kKindLocalFlag || kind == kKindGlobalFlag || kind == kKindCgFlag || kind == kKindSceneFlag;
}

}  // namespace

// count may be null when the caller wants only the rows.
const ScriptOpcodeInfo* ScriptOpcodeTable(size_t* count) {
    if (count) *count = kTableSize;
    return kTable;
}

// Returns null for a number with no row, so callers must test the result before using it.
const ScriptOpcodeInfo* FindScriptOpcode(uint8_t opcode) { return Index().rows[opcode]; }

const char* OperandFormName(OperandForm form) {
    switch (form) {
        case F::UInt8: return "UInt8";
        case F::UInt16: return "UInt16";
        case F::Int32: return "Int32";
        case F::TextRef: return "TextRef";
        case F::ImageRef: return "ImageRef";
        case F::LabelRef: return "LabelRef";
        case F::FlagOrImm: return "FlagOrImm";
        case F::FlagRef: return "FlagRef";
        case F::FlagRefGF: return "FlagRefGF";
        case F::StringRef: return "StringRef";
        case F::StringFlagNo: return "StringFlagNo";
        case F::Serial: return "Serial";
        case F::ChoiceList: return "ChoiceList";
    }
    // Reached only by a value that matches none of the cases, for instance a number cast to the
    // enum.
    return "?";
}

// Returns the bytes one operand takes, or 0 when its kind byte does not fit the form or the bytes
// run out. No operand is empty, so 0 cannot be mistaken for a length. Forms that depend on their
// first byte check available before reading it.
size_t MeasureOperand(OperandForm form, const uint8_t* bytes, size_t available) {
    size_t length = 0;
    switch (form) {
        case F::UInt8: length = 1; break;
        case F::UInt16:
        case F::StringFlagNo: length = 2; break;
        case F::Int32:
        case F::TextRef:
        case F::ImageRef:
        case F::LabelRef:
        case F::Serial: length = 4; break;
        // The first byte decides the size: a kind byte and a four-byte number make 5, a kind byte
        // and a two-byte flag number make 3. The same opcode can therefore differ in length;
        // command 30 takes 8 bytes with a flag first and 10 with an immediate.
        case F::FlagOrImm:
            if (available < 1) return 0;
            // The header set writes a destination flag (CG and scene kinds too) where the main
            // set writes a flag-or-number.
            if (bytes[0] == kKindImmediate) length = 5;
            else if (IsFlagKind(bytes[0])) length = 3;
            else return 0;
            break;
        case F::FlagRef:
        case F::FlagRefGF:
            // An immediate is refused here, unlike in FlagOrImm: these operands must name a flag.
            if (available < 1 || !IsFlagKind(bytes[0])) return 0;
            length = 3;
            break;
        case F::StringRef:
            if (available < 1) return 0;
            // A string flag is its kind byte plus a two-byte number; literal text is its kind byte
            // plus a four-byte reference.
            if (bytes[0] == kKindStringFlag) length = 3;
            else if (bytes[0] == kKindText) length = 5;
            else return 0;
            break;
        case F::ChoiceList:
            if (available < 1) return 0;
            // One count byte, then four bytes per choice: a count of 3 gives 13, and a count of 0
            // still gives 1 for the count byte itself.
            length = 1 + 4 * static_cast<size_t>(bytes[0]);
            break;
    }
    // Catches operands cut short by the end of the code, such as a four-byte reference with three
    // bytes left.
    return length <= available ? length : 0;
}

// Returns the whole length of the command at code, opcode included, or 0 if it is unknown or cut
// short. Command 72 gives 1 + 1 + 4 + 4 = 10, and a command without operands gives 1. A caller
// stepping through code by this result has to stop at 0, or it would stay on the same byte.
size_t MeasureCommand(const uint8_t* code, size_t available) {
    if (available < 1) return 0;
    const ScriptOpcodeInfo* info = FindScriptOpcode(code[0]);
    if (!info) return 0;
    size_t at = 1;
    for (int i = 0; i < info->operandCount; ++i) {
        // available - at cannot wrap below zero, because each length added to at was first checked
        // against the bytes that were left.
        size_t length = MeasureOperand(info->operands[i], code + at, available - at);
        if (length == 0) return 0;
        at += length;
    }
    return at;
}
