// velmo-tool: the developers' inspection and conversion commands. Not shipped to players.
#include <cstdio>
#include <cstring>

#include "ToolCommands.h"

int main(int argc, char** argv) {
    if (argc >= 2) {
        for (const ToolCommand& command : ToolCommandTable()) {
            // For "velmo-tool COMMAND a b", argc 4 becomes 2 and the command's argv[0] is "a", not
            // a program name.
            if (std::strcmp(argv[1], command.name) == 0) return command.run(argc - 2, argv + 2);
        }
    }
    std::fprintf(stderr, "usage: velmo-tool COMMAND [ARGS]\n\ncommands:\n");
    for (const ToolCommand& command : ToolCommandTable()) {
        std::fprintf(stderr, "  %-14s %s\n", command.name, command.usage);
    }
    // An unmatched name exits with 2; running with no command just prints the list and exits with
    // 0.
    return argc >= 2 ? 2 : 0;
}
