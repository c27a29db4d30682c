// Writers of the keywords whose commands do not follow their opcode's operand layout one token
// per operand: macros, fixed operands, comparisons, the header set's value forms and the blocks.
#pragma once
#include "script/ScriptKeywords.h"

// 1 when the alias-resolved token names a value flag (g, f, c or v, lower case): such a source
// takes the flag-to-flag form of a command, whose operands are two flags.
bool IsValueFlagToken(Script& script, const char* token);
// The log line of an operator that is none of the comparisons; the compile fails.
int ReportBadRelation(Script& script, const char* token);

// Main set.
int WriteMovieMacro(Script& script, const ScriptKeyword& keyword);
int WriteEffectMacro(Script& script, const ScriptKeyword& keyword);
int WriteEffectEnv(Script& script, const ScriptKeyword& keyword);
int WriteClearLayersThenFull(Script& script, const ScriptKeyword& keyword);  // CFMC; header CB
int WriteClearAllLayers(Script& script, const ScriptKeyword& keyword);
int WriteColorModeFixed(Script& script, const ScriptKeyword& keyword);
int WriteDropNumber(Script& script, const ScriptKeyword& keyword);  // RecE
int WriteTextOut(Script& script, const ScriptKeyword& keyword);
int WriteFlagCheck(Script& script, const ScriptKeyword& keyword);   // row opcode: first of its six
int WriteF2FCheck(Script& script, const ScriptKeyword& keyword);
int WriteIf(Script& script, const ScriptKeyword& keyword);
int WriteElse(Script& script, const ScriptKeyword& keyword);
int WriteEndif(Script& script, const ScriptKeyword& keyword);
int WriteSelect(Script& script, const ScriptKeyword& keyword);
int WriteCase(Script& script, const ScriptKeyword& keyword);
int WriteBreak(Script& script, const ScriptKeyword& keyword);
int WriteContinue(Script& script, const ScriptKeyword& keyword);
int WriteEndSelect(Script& script, const ScriptKeyword& keyword);
int WriteSelectPrint(Script& script, const ScriptKeyword& keyword);

// Header set.
int WriteHeaderEffect(Script& script, const ScriptKeyword& keyword);
int WriteHeaderCgMidAuto(Script& script, const ScriptKeyword& keyword);
int WriteHeaderCgMid(Script& script, const ScriptKeyword& keyword);
int WriteReturnTitle(Script& script, const ScriptKeyword& keyword);
int WriteCgMidDelete(Script& script, const ScriptKeyword& keyword);
int WriteWait(Script& script, const ScriptKeyword& keyword);
int WriteFlagFixed(Script& script, const ScriptKeyword& keyword);   // FS, FInc, FDec, FC
int WriteFlagValue(Script& script, const ScriptKeyword& keyword);   // FSet, FAdd, FSub
int WriteHeaderJump(Script& script, const ScriptKeyword& keyword);
int WriteHeaderColorFill(Script& script, const ScriptKeyword& keyword);
int WriteCgMidCenter(Script& script, const ScriptKeyword& keyword);  // CMC, CMCC: no command
int WriteHeaderSaveStatus(Script& script, const ScriptKeyword& keyword);
int WriteHeaderIf(Script& script, const ScriptKeyword& keyword);
int WriteHeaderSelect(Script& script, const ScriptKeyword& keyword);
int WriteFlagWord(Script& script, const ScriptKeyword& keyword);     // "Flag": ends the program
int WriteNotImplemented(Script& script, const ScriptKeyword& keyword);
