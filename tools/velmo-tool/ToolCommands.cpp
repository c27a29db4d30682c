/*
 * Holds the list of the tool's commands, tying the word typed on the command line to a help text
 * and the function that runs it. The handlers share one signature and expect argv[0] to be the
 * first operand, with the tool's and the command's names already taken off. Their result serves as
 * an exit status, with 0 for success.
 */
#include "ToolCommands.h"

#include <cstdio>

const std::vector<ToolCommand>& ToolCommandTable() {
    // Built on the first call and kept until the program ends, so callers can hold on to the
    // reference.
    static const std::vector<ToolCommand> table = {
        {"version", "print the tool's version", RunVersion},
        {"scramble", "IN OUT: wrap a file in the scrambling frame", RunScramble},
        {"unscramble", "IN OUT: take a framed file out of its frame", RunUnscramble},
        {"fonts", "[--aliases FILE] [FACE...]: list the font families the game sees, or the face each name resolves to",
         RunFonts},
        {"dump-sce", "FILE: list a compiled scenario's commands, labels and texts", RunDumpSce},
        {"dump-define", "FILE: list the records of a compiled define file", RunDumpDefine},
        {"dump-debug", "FILE: list the records of a debug line map (modebug.bin)", RunDumpDebug},
        {"run-sce", "FOLDER [ANSWER...]: run FOLDER's velmo_sce.dat to each wait (c click, 1-9 choice, tN ms)",
         RunRunSce},
        {"png2mrp", "IN.png OUT.mrp: turn a PNG picture into the image container", RunPngToContainer},
        {"mrp2png", "IN.mrp OUT.png: turn an image container (or BMP) into a PNG picture", RunContainerToPng},
        {"pack-build", "OUT.pck FILES...: build a pack archive from files", RunPackBuild},
        {"pack-list", "FILE.pck: list the entries of a pack archive", RunPackList},
        {"wav2eog", "IN.wav|IN.ogg OUT.eog: make a packed sound (WAVE input is encoded to Ogg Vorbis)", RunWavToEog},
        {"eog2wav", "IN.eog|IN.ogg OUT.wav: decode a packed sound or Ogg file as the game does", RunEogToWav},
        {"keywords", "print the reference tables of every scenario and define keyword (docs/scenario.md)", RunKeywords},
        {"play-effect", "N A.png B.png OUTDIR [FRAME...]: play effect N, write frames and presents", RunPlayEffect},
    };
    return table;
}

// Ignores its arguments, so extra words are no usage error here.
int RunVersion(int, char**) {
    std::puts("velmo-tool 1.00");
    return 0;
}
