#include "ToolCommands.h"

#include <cstdio>

const std::vector<ToolCommand>& ToolCommandTable() {
    static const std::vector<ToolCommand> table = {
        {"version", "print the tool's version", RunVersion},
    };
    return table;
}

int RunVersion(int, char**) {
    std::puts("velmo-tool 1.00");
    return 0;
}
