#include "ToolCommands.h"

#include <cstdio>

const std::vector<ToolCommand>& ToolCommandTable() {
    static const std::vector<ToolCommand> table = {
        {"version", "print the tool's version", RunVersion},
        {"fonts", "[--aliases FILE] [FACE...]: list the font families the game sees, or the face each name resolves to",
         RunFonts},
        {"scramble", "IN OUT: wrap a file in the scrambling frame", RunScramble},
        {"unscramble", "IN OUT: take a framed file out of its frame", RunUnscramble},
        {"dump-sce", "FILE: list a compiled scenario's commands, labels and texts", RunDumpSce},
        {"dump-define", "FILE: list the records of a compiled define file", RunDumpDefine},
        {"dump-debug", "FILE: list the records of a debug line map (modebug.bin)", RunDumpDebug},
    };
    return table;
}

int RunVersion(int, char**) {
    std::puts("velmo-tool 1.00");
    return 0;
}
