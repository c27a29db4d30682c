// Program entry on Linux: the command line becomes the one text the game's entry reads.
#include <malloc.h>

#include <string>

#include "app/ProgramEntry.h"

int main(int argc, char** argv) {
    // Pictures and frames are large blocks made and dropped again and again: with a fixed
    // threshold every one is mapped on its own and handed back to the system when freed,
    // rather than left resident in the heap once glibc raises its threshold past them.
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
    std::string commandLine;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) commandLine += ' ';
        commandLine += argv[i];
    }
    return WinMain(commandLine.c_str());
}
