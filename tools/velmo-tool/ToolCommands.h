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
int RunScramble(int argc, char** argv);    // ScrambleCommands.cpp
int RunUnscramble(int argc, char** argv);  // ScrambleCommands.cpp
int RunFonts(int argc, char** argv);
int RunDumpSce(int argc, char** argv);     // ScriptCommands.cpp
int RunDumpDebug(int argc, char** argv);   // ScriptCommands.cpp
int RunRunSce(int argc, char** argv);      // RunCommands.cpp
int RunPngToContainer(int argc, char** argv);  // ImageCommands.cpp
int RunContainerToPng(int argc, char** argv);  // ImageCommands.cpp
int RunPackBuild(int argc, char** argv);       // PackCommands.cpp
int RunPackList(int argc, char** argv);        // PackCommands.cpp
int RunPlayEffect(int argc, char** argv);      // EffectCommands.cpp
int RunDumpDefine(int argc, char** argv);  // DefineCommands.cpp
int RunWavToEog(int argc, char** argv);    // SoundCommands.cpp
int RunEogToWav(int argc, char** argv);    // SoundCommands.cpp
int RunKeywords(int argc, char** argv);    // KeywordCommands.cpp
