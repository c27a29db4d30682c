/*
 * Both constructors put a scenario into a temporary folder, load it into the global script and
 * create the trace that later plays it. Prepare has to run first, because it points the program
 * folder, current folder, clock, save slots and settings at a fresh state. All of that is global,
 * so two runners alive at once would overwrite each other's setup, and the destructor hands the
 * clock and folders back.
 */
#include "support/ScenarioRunner.h"

#include <unistd.h>

#include <cstring>

#include "app/Application.h"
#include "app/Globals.h"
#include "app/SaveSlots.h"
#include "app/SystemSettings.h"
#include "engine/MemoryFile.h"
#include "engine/StreamScrambler.h"
#include "platform/Clock.h"
#include "script/Script.h"

namespace {

// "/tmp/a" becomes "\tmp\a\", with the closing separator included.
std::string WindowsFolder(const std::string& native) {
    std::string folder = native;
    for (char& c : folder) {
        if (c == '/') c = '\\';
    }
    return folder + "\\";
}

}  // namespace

ScenarioRunner::ScenarioRunner(const std::vector<uint8_t>& image) {
    Prepare();
    // The image goes into the folder framed as shipped and is loaded the way the game loads it.
    MemoryFile plain;
    plain.Allocate(static_cast<uint32_t>(image.size()));
    // An empty vector may have a null data pointer, which memcpy must not get even for zero bytes.
    if (!image.empty()) std::memcpy(plain.GetData(), image.data(), image.size());
    MemoryFile framed;
    StreamScrambler scrambler;
    scrambler.ScrambleStream(&plain, &framed);
    framed.SaveFile(folder_.File("velmo_sce.dat").c_str(), 0);
    LoadScenario(0);
}

ScenarioRunner::ScenarioRunner(const std::string& source) {
    Prepare();
    WriteWholeFile(folder_.File("velmo_sce.txt"), std::vector<unsigned char>(source.begin(), source.end()));
    LoadScenario(3);
}

void ScenarioRunner::Prepare() {
    platform::UseManualClock(1000);
    // compile.log is written to the current folder.
    char cwd[4096];
    oldFolder_ = getcwd(cwd, sizeof cwd) ? cwd : "";
    // An empty oldFolder_ tells the destructor that there is no folder to go back to.
    if (chdir(folder_.Path().c_str()) != 0) oldFolder_.clear();
    g_app.programFolder.Assign(WindowsFolder(folder_.Path()).c_str());
    g_saveSlots.ResetState();
    std::memset(&g_systemSettings.data, 0, sizeof(g_systemSettings.data));
    g_systemSettings.SetDefaults();
    g_systemSettings.SetDefaultVolumes();
}

void ScenarioRunner::LoadScenario(int mode) {
    // A refused scenario is only noted here. The steps below still run, so a test should check
    // Loaded().
    loaded_ = g_script.Load("velmo_sce", mode) == 1;
    g_script.skipStop = 0;
    g_script.replayMode = 0;
    g_script.debugMode = 0;
    g_script.Jump(kImageHeaderSize);
    trace_.reset(new ScenarioTrace());
}

ScenarioRunner::~ScenarioRunner() {
    trace_.reset();
    g_script.FreeAll();
    g_script.code.Free();
    // folder_ is removed after this body ends, so the process leaves it first.
    if (!oldFolder_.empty() && chdir(oldFolder_.c_str()) != 0) oldFolder_.clear();
    g_app.programFolder.Assign("");
    platform::UseRealClock();
}
