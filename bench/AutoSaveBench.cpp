// A run that passes AutoSave in a loop, n times, up to a key wait: the save file is written
// once when the run stops, so the time grows by a slot copy per AutoSave, not by a 3 MB write.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/Application.h"
#include "app/Globals.h"
#include "app/SaveSlots.h"
#include "platform/Clock.h"
#include "platform/MessageBox.h"
#include "script/Script.h"
#include "script/ScriptOpcode.h"

namespace {

void Put(std::vector<uint8_t>& code, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) code.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// $ loop / AutoSave 3 / FlagAdd f1 1 / FlagCheck f1 < n loop / KeyWait, as a bare image.
std::vector<uint8_t> LoopImage(int32_t n) {
    std::vector<uint8_t> code(12, 0);
    code.push_back(kOpAutoSave);
    Put(code, 3, 2);
    code.push_back(kOpFlagAdd);
    code.push_back(kKindLocalFlag);
    Put(code, 1, 2);
    Put(code, 1, 4);
    code.push_back(kOpFlagCheckLt);
    code.push_back(kKindLocalFlag);
    Put(code, 1, 2);
    Put(code, static_cast<uint32_t>(n), 4);
    Put(code, 12, 4);
    code.push_back(kOpKeyWait);
    const uint32_t end = static_cast<uint32_t>(code.size());
    std::memcpy(code.data(), &end, 4);
    std::memcpy(code.data() + 4, &end, 4);
    return code;
}

void BM_AutoSaveLoopToAWait(benchmark::State& state) {
    char pattern[] = "/tmp/velmo-bench-XXXXXX";
    if (mkdtemp(pattern) == nullptr) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const std::string folder = pattern;
    g_app.programFolder.Assign((folder + "/").c_str());
    platform::UseManualClock(1000);
    platform::SetMessageBoxHook([](const char*, const char*, uint32_t) { return static_cast<int>(platform::IDOK); });
    const std::vector<uint8_t> image = LoopImage(static_cast<int32_t>(state.range(0)));
    g_script.code.Allocate(static_cast<uint32_t>(image.size()));
    std::memcpy(g_script.code.GetData(), image.data(), image.size());
    for (auto _ : state) {
        g_saveSlots.ResetState();
        g_script.Jump(12);
        g_script.RunUntilWait(0);
    }
    state.counters["autosaves"] = static_cast<double>(state.range(0));
    g_script.code.Free();
    g_saveSlots.ClearSlot(3);
    platform::SetMessageBoxHook(nullptr);
    platform::UseRealClock();
    g_app.programFolder.Assign("");
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_AutoSaveLoopToAWait)->Arg(1)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace
