// The scrambling frame over the largest framed file (the save file of 100 slots) and the
// settings file written at every global-flag change.
#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "app/SystemSettings.h"
#include "engine/Scrambler.h"

static void BM_ScrambleSaveFile(benchmark::State& state) {
    std::vector<uint8_t> plain(3136000, 0x5A);
    // The output buffer is 20 bytes longer than the input, 3,136,020 bytes in all, and its own
    // size is passed to Scramble beside the input's.
    std::vector<uint8_t> framed(plain.size() + 20);
    Scrambler scrambler;
    uint32_t length = 0;
    for (auto _ : state) {
        scrambler.Scramble(plain.data(), static_cast<uint32_t>(plain.size()), framed.data(),
                           static_cast<uint32_t>(framed.size()), &length);
        benchmark::DoNotOptimize(framed.data());
    }
    // Throughput is counted in plain bytes, so the 20 extra output bytes do not enter the rate.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(plain.size()));
}
BENCHMARK(BM_ScrambleSaveFile);

static void BM_SaveAndLoadSettings(benchmark::State& state) {
    // mkdtemp replaces the six X characters in place, so this must be a writable array and not a
    // pointer to a literal.
    char folder[] = "/tmp/velmo-bench-XXXXXX";
    if (mkdtemp(folder) == nullptr) {
        state.SkipWithError("no temporary folder");
        return;
    }
    std::string path = std::string(folder) + "/velmo_system.dat";
    SystemSettings settings;
    for (auto _ : state) {
        settings.SaveTo(path.c_str());
        settings.LoadFrom(path.c_str());
    }
    // rmdir removes only an empty folder, so the file has to go first.
    unlink(path.c_str());
    rmdir(folder);
}
BENCHMARK(BM_SaveAndLoadSettings);
