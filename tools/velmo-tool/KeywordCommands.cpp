// keywords: the authors' reference tables of every source keyword, printed from the
// compiler's own keyword tables, so the language reference cannot drift from the compiler.
#include <cstdio>
#include <cstring>
#include <string>

#include "ToolCommands.h"
#include "script/DefineFile.h"
#include "script/ScriptKeywordWriters.h"
#include "script/ScriptKeywords.h"
#include "script/ScriptOpcode.h"

namespace {

// What the keywords with a writer of their own read and write.
struct WriterNote {
    int (*writer)(Script&, const ScriptKeyword&);
    const char* operands;
};

const WriterNote kWriterNotes[] = {
    {WriteSelect, "choice block: `Select` ... `case` text ... `endselect` (see Choices)"},
    {WriteHeaderSelect, "choice block: `Select` `(n)` ... `case` text ... `endselect` (see Choices)"},
    {WriteCase, "text: starts the body of the next choice of the block"},
    {WriteBreak, "none: leaves the choice block"},
    {WriteContinue, "none: offers the block's choices again"},
    {WriteEndSelect, "none: ends the choice block"},
    {WriteSelectPrint, "choice texts up to `end` (at most six), then bodies under `SD` n"},
    {CompileCompileLevel, "number: 2 or more checks that every named picture exists, 3 also lists unused ones"},
    {WriteTextOut, "number, number, number, number, string"},
    {CompileAlias, "name, value: the name stands for the value in every later operand"},
    {WriteMovieMacro, "movie file: plays it over the whole window, waits for a click or its end, releases it"},
    {CompileLabel, "name: a label at this place (names are case-sensitive)"},
    {WriteIf, "value operator value (`=` `==` `!=` `<` `>` `<=` `>=`): block up to `else`/`endif`"},
    {WriteHeaderIf, "`(value` operator `value)` (`==` `!=` `<` `>` `<=` `>=`): block up to `else`/`endif`"},
    {WriteElse, "none: the other branch of the open `if`"},
    {WriteEndif, "none: ends the open `if`"},
    {WriteFlagCheck, "flag, operator, number, label: jumps (or calls, for the Gosub form) when the relation holds"},
    {WriteF2FCheck, "g-or-f flag, operator, g-or-f flag, label: jumps when the relation holds"},
    {WriteClearLayersThenFull, "picture: clears the character layers, then shows the background"},
    {WriteClearAllLayers, "none: clears character layers 0 to 9"},
    {WriteEffectMacro, "effect number (90-95 are flash, shake and rule-picture macros)"},
    {WriteHeaderEffect, "effect number (15, 19, 20, 21 are flash and shake macros)"},
    {WriteEffectEnv, "kind: starts rain, snow or petals"},
    {WriteColorModeFixed, "the fixed mode; Light and Dark read three numbers (r, g, b), the others none"},
    {WriteDropNumber, "number (read and ignored): ends a memory scene"},
    {WriteHeaderCgMidAuto, "picture, position"},
    {WriteHeaderCgMid, "picture, layer, x, y"},
    {WriteReturnTitle, "none: restarts the game"},
    {WriteCgMidDelete, "layer counted from 1: clears it"},
    {WriteWait, "tenths of a second: a timed wait"},
    {WriteFlagFixed, "value (a flag): sets it to 1, adds or takes 1, or clears it"},
    {WriteFlagValue, "value (a flag), value (a flag or a number)"},
    {WriteHeaderJump, "value, value, label: jumps when the relation of the keyword holds"},
    {WriteHeaderColorFill, "number, number, number (r, g, b)"},
    {WriteCgMidCenter, "numbers (read and ignored)"},
    {WriteHeaderSaveStatus, "text (the save title)"},
    {WriteFlagWord, "not available: ends the compile with a log line"},
    {WriteNotImplemented, "not available in this set: logs a line and goes on to the main set"},
};

const char* OperandNotation(OperandForm form) {
    switch (form) {
        case OperandForm::UInt8:
        case OperandForm::UInt16:
        case OperandForm::Int32: return "number";
        case OperandForm::TextRef: return "text";
        case OperandForm::ImageRef: return "picture";
        case OperandForm::LabelRef: return "label";
        case OperandForm::FlagOrImm: return "flag-or-number";
        case OperandForm::FlagRef: return "flag";
        case OperandForm::FlagRefGF: return "g-or-f flag";
        case OperandForm::StringRef: return "string";
        case OperandForm::StringFlagNo: return "string flag";
        case OperandForm::ChoiceList: return "choices";
        case OperandForm::Serial: return nullptr;  // the compiler numbers message lines itself
    }
    return nullptr;
}

std::string Operands(const ScriptKeyword& row) {
    if (row.compile != CompileByLayout) {
        for (const WriterNote& note : kWriterNotes) {
            if (note.writer == row.compile) return note.operands;
        }
        return "see the text";
    }
    const ScriptOpcodeInfo* info = FindScriptOpcode(static_cast<uint8_t>(row.opcode));
    std::string text;
    for (int i = 0; info != nullptr && i < info->operandCount; ++i) {
        const char* notation = OperandNotation(info->operands[i]);
        if (notation == nullptr) continue;
        if (!text.empty()) text += ", ";
        text += notation;
    }
    return text.empty() ? "none" : text;
}

std::string CommandName(const ScriptKeyword& row) {
    const ScriptOpcodeInfo* info = row.opcode >= 0 ? FindScriptOpcode(static_cast<uint8_t>(row.opcode)) : nullptr;
    return info != nullptr ? info->name : "-";
}

// One table row per run of rows that compile alike: the long and short spellings together.
void PrintSet(const ScriptKeyword* rows, size_t count) {
    std::puts("| keywords | command | operands |");
    std::puts("|---|---|---|");
    for (size_t i = 0; i < count;) {
        std::string words;
        size_t j = i;
        for (; j < count && rows[j].compile == rows[i].compile && rows[j].opcode == rows[i].opcode; ++j) {
            // Each fixed colour mode is a keyword pair of its own.
            if (rows[i].compile == WriteColorModeFixed && j - i == 2) break;
            if (!words.empty()) words += ", ";
            words += "`";
            words += rows[j].word;
            words += "`";
        }
        std::printf("| %s | %s | %s |\n", words.c_str(), CommandName(rows[i]).c_str(), Operands(rows[i]).c_str());
        i = j;
    }
}

struct DefineNote {
    const char* word;
    const char* operands;
};

const DefineNote kDefineNotes[] = {
    {"FlagCGNameSet", "picture: the next CG number of the gallery"},
    {"FCGNS", nullptr},
    {"SetMepachi", "picture, frame x, y, width, height, offset x, y: a blinking picture"},
    {"SMPC", nullptr},
    {"SetMepachiTime", "base period ms, random range ms, unused number: blink timing"},
    {"SMTIME", nullptr},
    {"DebugCgList", "none (kept, unused)"},
    {"DCL", nullptr},
    {"SetLanguage", "number (kept, unused)"},
    {"SetKutiGroup", "group number 0-19, speaker name: the lip-sync group of that speaker"},
    {"SKG", nullptr},
    {"SetKutiAnime", "picture, frame x, y, width, height, offset x, y: a lip-sync picture of the group"},
    {"SKA", nullptr},
    {"SetFullGroup", "group number 0-499, background picture: the looping animations of that picture"},
    {"SFG", nullptr},
    {"SetFullAnime", "frame x, y, width, height, offset x, y, frame ms, pause ms, random pause ms, frames"},
    {"SFA", nullptr},
    {"SetFullAnimeAlpha", "the ten numbers of SetFullAnime, then mask x, mask y"},
    {"SFAA", nullptr},
    {"Alias", "name, value: as the scenario's Alias"},
    {"MemoryText", "scene number, text, text: one scene of the scene memory"},
    {"SystemPartsFile", "picture: a system picture that the unused-picture report leaves out"},
    {"SystemMessage", "number 0-9, text (`@g` becomes a line break); 7 is the markup before a choice in the message log, 9 is the web address (http or https) that the series page's web button opens"},
    {"FlowXYSet", "four numbers (kept, unused)"},
    {"FlowTextSet", "number, three texts (kept, unused)"},
};

void PrintDefine() {
    std::puts("| keywords | operands |");
    std::puts("|---|---|");
    std::string words;
    const char* operands = nullptr;
    auto flush = [&]() {
        if (!words.empty()) std::printf("| %s | %s |\n", words.c_str(), operands ? operands : "see the text");
        words.clear();
    };
    for (size_t i = 0; const char* word = DefineKeywordWord(i); ++i) {
        const DefineNote* note = nullptr;
        for (const DefineNote& n : kDefineNotes) {
            if (std::strcmp(n.word, word) == 0) note = &n;
        }
        // A row without its own note is the short form of the row before it.
        if (note == nullptr || note->operands != nullptr) {
            flush();
            operands = note != nullptr ? note->operands : nullptr;
        }
        if (!words.empty()) words += ", ";
        words += "`";
        words += word;
        words += "`";
    }
    flush();
}

}  // namespace

int RunKeywords(int argc, char**) {
    if (argc != 0) {
        std::fprintf(stderr, "usage: velmo-tool keywords\n");
        return 2;
    }
    size_t count = 0;
    std::puts("<!-- keyword tables: printed by `velmo-tool keywords`; do not edit by hand -->");
    std::puts("### Main keywords");
    std::puts("");
    const ScriptKeyword* main = MainKeywords(&count);
    PrintSet(main, count);
    std::puts("");
    std::puts("### Header keywords (after `QuorinScript`)");
    std::puts("");
    const ScriptKeyword* header = HeaderKeywords(&count);
    PrintSet(header, count);
    std::puts("");
    std::puts("### Define file keywords");
    std::puts("");
    PrintDefine();
    std::puts("<!-- end of keyword tables -->");
    return 0;
}
