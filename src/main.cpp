// Program entry on Linux: the command line becomes the one text the game's entry reads.
#include <string>

#include "app/ProgramEntry.h"

int main(int argc, char** argv) {
    std::string commandLine;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) commandLine += ' ';
        commandLine += argv[i];
    }
    return WinMain(commandLine.c_str());
}
