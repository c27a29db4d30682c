// Runs a compiled scenario headless and prints the state after each wait.
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "ToolCommands.h"
#include "app/Application.h"
#include "app/Globals.h"
#include "platform/Clock.h"
#include "platform/Text.h"
#include "script/ScenarioTrace.h"
#include "script/Script.h"

// Returns 2 when no folder is given, 1 when the setup, the load or the trace fails, and 0
// otherwise. The image is copied into a scratch folder that becomes the working directory for the
// run.
int RunRunSce(int argc, char** argv) {
    if (argc < 1) {
        std::fprintf(stderr, "usage: velmo-tool run-sce FOLDER [ANSWER...]\n");
        return 2;
    }
    namespace fs = std::filesystem;
    std::error_code failed;
    // Made absolute while the old working directory still holds, so the load error printed after
    // chdir shows a path that is still right.
    const fs::path image = fs::absolute(fs::path(argv[0]) / "velmo_sce.dat", failed);
    if (failed || !fs::exists(image)) {
        std::fprintf(stderr, "run-sce: no velmo_sce.dat in %s\n", argv[0]);
        return 1;
    }
    // A scratch program folder, so that the run writes no settings or log next to the scenario.
    char pattern[] = "/tmp/velmo-run-XXXXXX";
    // mkdtemp fills in the X's in place, so the pattern has to be a writable array.
    if (!mkdtemp(pattern)) {
        std::fprintf(stderr, "run-sce: cannot make a scratch folder\n");
        return 1;
    }
    const std::string scratch = pattern;
    fs::copy_file(image, fs::path(scratch) / "velmo_sce.dat", failed);
    const fs::path oldFolder = fs::current_path(failed);
    if (chdir(scratch.c_str()) != 0) {
        fs::remove_all(scratch, failed);
        return 1;
    }
    // "/tmp/velmo-run-ab12cd/" becomes "\tmp\velmo-run-ab12cd\", with the closing separator kept.
    std::string folder = scratch + "/";
    for (char& c : folder) {
        if (c == '/') c = '\\';
    }
    g_app.programFolder.Assign(folder.c_str());
    platform::UseManualClock(0);

    int status = 0;
    if (g_script.Load("velmo_sce", 0) != 1) {
        std::fprintf(stderr, "run-sce: %s is no compiled scenario\n", image.c_str());
        status = 1;
    } else {
        std::string answers;
        // The arguments c, 2 and t500 become "c 2 t500 "; with none the string stays empty.
        for (int i = 1; i < argc; ++i) answers.append(argv[i]).append(" ");
        ScenarioTrace trace;
        trace.ReportStopOffsets();
        for (const std::string& line : trace.Play(answers)) {
            std::puts(platform::Cp932ToUtf8(line.c_str()).c_str());
        }
        if (trace.Refused()) status = 1;
    }
    g_script.FreeAll();
    // Steps out of the scratch folder before deleting it, so the process does not keep a removed
    // working directory.
    if (chdir(oldFolder.c_str()) != 0) status = 1;
    fs::remove_all(scratch, failed);
    return status;
}
