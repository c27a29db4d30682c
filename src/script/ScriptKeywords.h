// The keyword sets of the scenario source as tables: each row names a word (compared ignoring
// case) and how it compiles. A token that no row of either set takes is a message line.
#pragma once
#include <cstddef>
#include <cstdint>

class Script;

struct ScriptKeyword {
    const char* word;
    // Writes the keyword's commands, reading its operand tokens; 0 ends the compile (the
    // outcome is already set in the script).
    int (*compile)(Script& script, const ScriptKeyword& keyword);
    int32_t opcode;  // the command a table-driven row writes; -1 for none
};

// A header-set writer's result that leaves the word to the main set (after its log line).
constexpr int kKeywordPassOn = 2;

// The main set, tried in table order for every token not taken by the header set.
const ScriptKeyword* MainKeywords(size_t* count);
// The header set, tried first once "QuorinScript" has been met.
const ScriptKeyword* HeaderKeywords(size_t* count);
// The first row of `table` whose word equals `token` ignoring case, or null.
const ScriptKeyword* FindKeyword(const ScriptKeyword* table, size_t count, const char* token);

// Writes the row's opcode, then one operand per form of its layout in the opcode table, each
// from the next source token.
int CompileByLayout(Script& script, const ScriptKeyword& keyword);

// Writers of the words that define a label, set the compile level and register an alias.
int CompileLabel(Script& script, const ScriptKeyword& keyword);
int CompileCompileLevel(Script& script, const ScriptKeyword& keyword);
int CompileAlias(Script& script, const ScriptKeyword& keyword);
