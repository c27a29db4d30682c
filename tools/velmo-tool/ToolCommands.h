// The table of velmo-tool commands. Each command lives in its own source file here and adds
// one row to the table in ToolCommands.cpp.
#pragma once
#include <vector>

struct ToolCommand {
    const char* name;
    const char* usage;
    int (*run)(int argc, char** argv);  // arguments after the command name; returns the exit status
};

const std::vector<ToolCommand>& ToolCommandTable();

// Commands (one line each, in the order they print).
int RunVersion(int argc, char** argv);
int RunFonts(int argc, char** argv);
int RunScramble(int argc, char** argv);    // ScrambleCommands.cpp
int RunUnscramble(int argc, char** argv);  // ScrambleCommands.cpp
int RunDumpSce(int argc, char** argv);     // ScriptCommands.cpp
int RunDumpDebug(int argc, char** argv);   // ScriptCommands.cpp
int RunDumpDefine(int argc, char** argv);  // DefineCommands.cpp
