// The interpreter on any code bytes: runs in both modes and the scan for a case must never read
// outside the image or the state's tables. The first bytes choose the case wanted, the gosub
// depth a save could hold and the switches; the rest is the code stream.
// Seeds flagcg-gosub-*.bin: a FlagCg and a Gosub back into it, once slow units (every FlagCg
// wrote and synced the settings file); kept so that they stay fast.
// Seeds autosave-*.bin: AutoSaves in a loop, once slow units for the same reason (every
// AutoSave wrote and synced the whole save file).
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "app/Application.h"
#include "app/Globals.h"
#include "app/SaveSlots.h"
#include "app/SystemSettings.h"
#include "platform/Clock.h"
#include "platform/MessageBox.h"
#include "script/Script.h"

namespace {

std::string g_scratch;

void RemoveScratch() {
    std::error_code ignored;
    std::filesystem::remove_all(g_scratch, ignored);
}

void SetUpOnce() {
    static bool done = false;
    if (done) return;
    done = true;
    // Settings writes and compile.log go to a scratch folder of this process's own, so that
    // fuzzers of this target can run side by side.
    char pattern[] = "/tmp/velmo-fuzz-interpreter-XXXXXX";
    if (mkdtemp(pattern) == nullptr) std::abort();
    g_scratch = pattern;
    std::atexit(RemoveScratch);
    std::string folder = g_scratch + "/";
    for (char& c : folder) {
        if (c == '/') c = '\\';
    }
    g_app.programFolder.Assign(folder.c_str());
    platform::UseManualClock(0);
    platform::SetMessageBoxHook([](const char*, const char*, uint32_t) { return 1; });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4 || size > 20000) return 0;
    SetUpOnce();
    // The current folder is the scratch folder only while the input runs (libFuzzer writes its
    // corpus with relative names).
    char home[4096];
    if (!getcwd(home, sizeof(home)) || chdir(g_scratch.c_str()) != 0) std::abort();
    // Each input's flag-number lines start a fresh log: over millions of inputs it would fill
    // the disk.
    unlink("compile.log");
    g_script.logOpened = 0;
    const uint8_t wanted = data[0], depth = data[1], switches = data[2];
    const uint8_t* code = data + 3;
    const size_t length = size - 3;

    BinaryBuffer& image = g_script.code;
    image.Allocate(static_cast<uint32_t>(12 + length));
    uint8_t* bytes = image.GetData();
    if (!bytes) {
        if (chdir(home) != 0) std::abort();
        return 0;
    }
    const uint32_t end = static_cast<uint32_t>(12 + length);
    std::memcpy(bytes, &end, 4);
    std::memcpy(bytes + 4, &end, 4);
    std::memcpy(bytes + 12, code, length);
    // A restart nests a whole run, which a loop in random code would never leave.
    for (size_t i = 12; i < end; ++i) {
        if (bytes[i] == kOpProgram) bytes[i] = 0;
    }

    g_saveSlots.ResetState();
    g_scenarioState.gosubDepth = depth;
    g_script.debugMode = switches & 1;
    g_script.replayMode = (switches >> 1) & 1;
    g_script.Jump(12);
    for (int i = 0; i < 5000; ++i) {
        if (g_script.RunCommand(0) == kOpEndOfCode) break;
    }
    // What the game does when a run stops: the settings changes and the AutoSaves of the run
    // are written.
    g_script.SaveChangedSettings();
    g_saveSlots.WritePending();
    g_script.Jump(12);
    g_script.JumpToCase(wanted);
    image.Free();
    if (chdir(home) != 0) std::abort();
    return 0;
}
