// The save file and the load of a slot on any bytes. The first byte chooses how they arrive:
// as the whole file, or patched into a real slot record (saved at a message line or at a
// choice of a small scenario) as a read file would leave it, so that damaged fields reach
// the loader. The second byte is the slot, the next two the patch offset. The
// load must never read or run outside the code, whatever the record says.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <memory>
#include <vector>

#include "app/Application.h"
#include "app/Globals.h"
#include "app/SaveSlots.h"
#include "engine/MemoryFile.h"
#include "platform/Clock.h"
#include "platform/MessageBox.h"
#include "script/Script.h"

namespace {

constexpr char kFolder[] = "/tmp/velmo-fuzz-savefile";

const char kScene[] =
    "$ start\r\n"
    "FlagSet f3 9\r\n"
    "\"first\"\r\n"
    "Gosub sub\r\n"
    "Select\r\n"
    "case \"a\"\r\n  \"case a\"\r\n  break\r\n"
    "case \"b\"\r\n  \"case b\"\r\n  break\r\n"
    "endselect\r\n"
    "\"last\"\r\n"
    "Goto done\r\n"
    "$ sub\r\n"
    "\"in the sub\"\r\n"
    "Return\r\n"
    "$ done\r\n";

std::unique_ptr<ScenarioState> g_atLine;
std::unique_ptr<ScenarioState> g_atChoice;

void SetUpOnce() {
    static bool done = false;
    if (done) return;
    done = true;
    mkdir(kFolder, 0700);
    std::ofstream(std::string(kFolder) + "/velmo_sce.txt", std::ios::binary) << kScene;
    g_app.programFolder.Assign("\\tmp\\velmo-fuzz-savefile\\");
    // No save file is ever written here, so each load takes the slots from memory.
    unlink((std::string(kFolder) + "/velmo_save.sav").c_str());
    platform::UseManualClock(0);
    platform::SetMessageBoxHook([](const char*, const char*, uint32_t) { return 1; });
    char home[4096];
    if (!getcwd(home, sizeof home) || chdir(kFolder) != 0) std::abort();
    if (g_script.Load("velmo_sce", 3) != 1) std::abort();
    g_saveSlots.ResetState();
    g_script.Restart();
    g_script.RunUntilWait(0);  // "first"
    g_atLine = std::make_unique<ScenarioState>(g_scenarioState);
    g_script.RunUntilWait(0);  // "in the sub"
    g_script.RunUntilWait(0);  // the choice, back from the gosub
    g_atChoice = std::make_unique<ScenarioState>(g_scenarioState);
    g_atLine->used = g_atChoice->used = 1;
    if (chdir(home) != 0) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4 || size > 40000) return 0;
    SetUpOnce();
    char home[4096];
    if (!getcwd(home, sizeof home) || chdir(kFolder) != 0) std::abort();
    const int mode = data[0] % 3;
    const int32_t slot = data[1] % SaveSlots::kSlotCount;
    const uint32_t offset = (data[2] | data[3] << 8) % sizeof(ScenarioState);
    const uint8_t* bytes = data + 4;
    const size_t count = size - 4;

    g_saveSlots.ClearSlot(slot);
    if (mode == 0) {
        MemoryFile framed;
        framed.Allocate(static_cast<uint32_t>(count));
        if (count > 0 && framed.GetData() != nullptr) std::memcpy(framed.GetData(), bytes, count);
        g_saveSlots.ReadFrame(&framed);
    } else {
        // As a whole file would bring it in: the record lands in its slot byte for byte.
        ScenarioState& record = g_saveSlots.slots[slot];
        record = mode == 1 ? *g_atLine : *g_atChoice;
        auto* raw = reinterpret_cast<uint8_t*>(&record);
        const size_t patch = count < sizeof(ScenarioState) - offset ? count : sizeof(ScenarioState) - offset;
        std::memcpy(raw + offset, bytes, patch);
    }
    // The loader reads the file again; with no file there the slot in memory stands.
    g_saveSlots.RestoreGame(slot);
    if (chdir(home) != 0) std::abort();
    return 0;
}
