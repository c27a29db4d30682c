#include "ToolCommands.h"

#include <cstdio>

const std::vector<ToolCommand>& ToolCommandTable() {
    static const std::vector<ToolCommand> table = {
        {"version", "print the tool's version", RunVersion},
        {"dump-sce", "FILE: list a compiled scenario's commands, labels and texts", RunDumpSce},
        {"dump-debug", "FILE: list the records of a debug line map (modebug.bin)", RunDumpDebug},
    };
    return table;
}

int RunVersion(int, char**) {
    std::puts("velmo-tool 1.00");
    return 0;
}
