// Command numbers of the compiled scenario with the operand layout of every command. The one
// table below serves the compiler, the interpreter's scan mode and velmo-tool's disassembler.
#pragma once
#include <cstddef>
#include <cstdint>

enum ScriptOpcode : uint8_t {
    kOpEndOfCode = 1,
    kOpVideoStart = 2,
    kOpVideoStartAnime = 3,
    kOpVideoEnd = 4,
    kOpGoto = 11,
    kOpGosub = 12,
    kOpReturn = 13,
    kOpSkipStop = 14,
    kOpSaveStatus = 20,
    kOpAutoSave = 21,
    kOpFlagAdd = 25,
    kOpFlagSub = 26,
    kOpFlagMul = 27,
    kOpFlagDiv = 28,
    kOpFlagExc = 29,
    kOpFlagSet = 30,
    kOpStringSet = 31,
    kOpS2SConnect = 32,
    kOpS2TextConnect = 33,
    kOpFlagRand = 34,
    kOpFlagCg = 35,
    kOpFlagCheckEq = 36,
    kOpFlagCheckNe = 37,
    kOpFlagCheckLt = 38,
    kOpFlagCheckGt = 39,
    kOpFlagCheckLe = 40,
    kOpFlagCheckGe = 41,
    kOpFlagCheckGosubEq = 42,
    kOpFlagCheckGosubNe = 43,
    kOpFlagCheckGosubLt = 44,
    kOpFlagCheckGosubGt = 45,
    kOpFlagCheckGosubLe = 46,
    kOpFlagCheckGosubGe = 47,
    kOpF2FAdd = 48,
    kOpF2FSub = 49,
    kOpF2FMul = 50,
    kOpF2FDiv = 51,
    kOpF2FExc = 52,
    kOpF2FSet = 53,
    kOpF2FRand = 54,
    kOpF2FCheckEq = 55,
    kOpF2FCheckNe = 56,
    kOpF2FCheckLt = 57,
    kOpF2FCheckGt = 58,
    kOpF2FCheckLe = 59,
    kOpF2FCheckGe = 60,
    kOpAliasAdd = 63,
    kOpCgFull = 70,
    kOpCgFullClear = 71,
    kOpCgMid = 72,
    kOpCgMidAuto = 73,
    kOpCgMidMove = 74,
    kOpCgMidXY = 75,
    kOpCgMidClear = 76,
    kOpEffect = 77,
    kOpCModeFlash = 78,
    kOpEffectFlash = 79,
    kOpEffectShake = 80,
    kOpEffectPattern = 81,
    kOpEffectScroll = 82,
    kOpEffectEnv = 83,
    kOpEffectEnvStop = 84,
    kOpEffectEnvStopNoCreate = 85,
    kOpColorFill = 86,
    kOpColorMode = 87,
    kOpEffectEnvLoadAlpha = 88,
    kOpMusicPlay = 90,
    kOpMusicStop = 91,
    kOpMusicStopFade = 92,
    kOpSoundEffectPlay = 93,
    kOpSoundEffectPlayLoop = 94,
    kOpSoundEffectPlayLoopStop = 95,
    kOpSoundEffectPlayLoopABCD = 96,
    kOpSoundEffectPlayLoopStopABCD = 97,
    kOpSoundEffectPitch = 98,
    kOpSoundEffectPitchDefault = 99,
    kOpSleep = 100,
    kOpAnimeFullOn = 101,
    kOpAnimeFullOff = 102,
    kOpAnimeMepachiOn = 103,
    kOpAnimeMepachiOff = 104,
    kOpAnimeKutiOn = 105,
    kOpAnimeKutiOff = 106,
    kOpFontSize = 107,
    kOpFontChange = 108,
    kOpFontSetName = 109,
    kOpFontReset = 110,
    kOpPlayCutMovie = 111,
    kOpPlayCutMovieLoop = 112,
    kOpPlayMovieRateSet = 113,
    kOpPlayMoviePause = 114,
    kOpReleaseMovie = 115,
    kOpAntiAliasSet = 118,
    kOpMessageWindowSet = 119,
    kOpSetMepachiTime = 120,
    kOpEventInit = 121,
    kOpEventSet = 122,
    kOpTimeGet = 123,
    kOpSoundEffectPlayLoopStopABCDALL = 124,
    kOpHeaderCgMidAuto = 130,
    kOpHeaderCgMid = 131,
    kOpTextInit = 140,
    kOpTextOutSet = 141,
    kOpTextOut = 142,
    kOpTextOutDefault = 143,
    kOpTextDraw = 144,
    kOpTextDrawDefault = 145,
    kOpTextDrawFlag = 146,
    kOpCgLoad = 147,
    kOpCgDrawInit = 148,
    kOpCgInitRect = 149,
    kOpCgDraw = 150,
    kOpCgShow = 151,
    kOpCgDrawKey = 152,
    kOpCgDrawColorDodge = 153,
    kOpCgDrawBlendPattern = 154,
    kOpSaveGetDate = 155,
    kOpSaveGetTitle = 156,
    kOpSaveGetMemo = 157,
    kOpSkipGet = 158,
    kOpCtrlGet = 159,
    kOpMacroEntry = 160,
    kOpTrainer = 181,
    kOpEventStart = 182,
    kOpKeyWaitMovie = 183,
    kOpKeyWait = 184,
    kOpSelect = 200,
    kOpSelectCase = 201,
    kOpMessageVoiceSpeaker = 230,
    kOpMessageSpeaker = 231,
    kOpMessageVoice = 232,
    kOpMessageNarration = 233,
    kOpProgram = 240,
};

// The kind byte in front of operands whose form is chosen per operand.
enum OperandKind : uint8_t {
    kKindLocalFlag = 61,
    kKindGlobalFlag = 62,
    kKindImmediate = 64,
    kKindCgFlag = 65,
    kKindSceneFlag = 66,
    kKindStringFlag = 67,
    kKindText = 68,
};

// How one operand is encoded. The forms that start with a kind byte (FlagOrImm, FlagRef,
// FlagRefGF, StringRef) are measured by that byte. The header set and the "if" block write
// value operands into the same commands: a destination (kind byte 61, 62, 65 or 66 and a
// UInt16) fits every flag form here, and a number source is the command's bare Int32, so one
// layout per command serves both sets.
enum class OperandForm : uint8_t {
    UInt8,
    UInt16,
    Int32,
    TextRef,
    ImageRef,
    LabelRef,
    FlagOrImm,
    FlagRef,
    FlagRefGF,
    StringRef,
    StringFlagNo,
    Serial,
    ChoiceList,    // UInt8 count, then count TextRefs
};

constexpr int kMaxOperands = 9;

struct ScriptOpcodeInfo {
    uint8_t opcode;
    const char* name;
    uint8_t operandCount;
    OperandForm operands[kMaxOperands];
};

// Every command in opcode order; numbers not in it are never written.
const ScriptOpcodeInfo* ScriptOpcodeTable(size_t* count);

// The row of a command number, or null for a number that is not a command.
const ScriptOpcodeInfo* FindScriptOpcode(uint8_t opcode);

// The name of an operand form, as the disassembler prints it.
const char* OperandFormName(OperandForm form);

// Bytes taken by the command that starts at `code` (its opcode byte included), reading at most
// `available` bytes. 0 when the opcode is unknown, a kind byte does not fit its form, or the
// command runs past `available`: a damaged image never makes a reader step outside it.
size_t MeasureCommand(const uint8_t* code, size_t available);

// Bytes taken by one operand of `form` at `bytes`; 0 when it is malformed or runs past
// `available`.
size_t MeasureOperand(OperandForm form, const uint8_t* bytes, size_t available);
