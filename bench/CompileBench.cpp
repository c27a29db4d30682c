// Compiling a scenario of distinct message lines, against tokenizing the same source alone:
// "speed_vs_tokenizer" is the tokenizer's time over the compile's (1 would be as fast as
// reading the tokens), and per-line time stays flat when the compile is linear. Times are the
// thread's processor time: the compile's durable writes wait for the disk, which is not speed.
#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <unistd.h>

#include <time.h>
#include <filesystem>
#include <memory>
#include <string>

#include "app/Application.h"
#include "app/Globals.h"
#include "engine/ScriptTokenizer.h"
#include "platform/MessageBox.h"
#include "platform/Text.h"
#include "script/Script.h"

namespace {

// Builds CP932 text in which each message line carries its own index, so no two are alike. Every
// third line is a named speaker's and the other two are quoted narration. A "$ scene" line goes in
// before each hundredth: 2500 lines get 25 of them, scene0 to scene2400, after the opening "$
// start".
std::string DistinctScenario(int lines) {
    std::string utf8 = "$ start\r\n";
    for (int i = 0; i < lines; ++i) {
        std::string n = std::to_string(i);
        if (i % 100 == 0) utf8 += "$ scene" + n + "\r\n";
        if (i % 3 == 0) {
            utf8 += "ミナ「" + n + "番目の台詞です。」\r\n";
        } else {
            utf8 += "\"" + n + "行目の地の文、同じ行は二度とない。\"\r\n";
        }
    }
    return platform::Utf8ToCp932(utf8.c_str());
}

double ThreadSeconds() {
    timespec now;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

void BM_CompileDistinctLines(benchmark::State& state) {
    const std::string source = DistinctScenario(static_cast<int>(state.range(0)));
    // mkdtemp writes the chosen name over the X's, so this has to be a writable array.
    char pattern[] = "/tmp/velmo-bench-XXXXXX";
    if (mkdtemp(pattern) == nullptr) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const std::string folder = pattern;
    const std::filesystem::path before = std::filesystem::current_path();
    // The working directory belongs to the whole process. It moves into the temporary folder so
    // that relative paths land there, and goes back before that folder is removed.
    std::filesystem::current_path(folder);
    std::filesystem::create_directories(folder + "/cg");
    g_app.programFolder.Assign((folder + "/").c_str());
    g_app.cgFolder.Assign("");
    // Answers each message box with OK at once, so none waits for a person during the run.
    platform::SetMessageBoxHook([](const char*, const char*, uint32_t) { return static_cast<int>(platform::IDOK); });

    double compileSeconds = 0;
    double tokenizeSeconds = 0;
    char buffer[1000];
    for (auto _ : state) {
        // A new Script for each pass, so nothing compiled earlier carries over; building it and
        // setting its text come before the first clock reading.
        auto script = std::make_unique<Script>();
        script->compileLevel = 0;
        script->tokenizer.SetText(source.data(), static_cast<int32_t>(source.size()));
        const double start = ThreadSeconds();
        if (script->Compile() != 1) state.SkipWithError("compile failed");
        // One reading ends the compile's span and begins the tokenizer's.
        const double compiled = ThreadSeconds();
        ScriptTokenizer tokenizer;
        tokenizer.SetText(source.data(), static_cast<int32_t>(source.size()));
        int64_t tokens = 0;
        while (tokenizer.NextTokenMax(buffer, sizeof(buffer)) == kStatusOk) ++tokens;
        benchmark::DoNotOptimize(tokens);
        const double tokenized = ThreadSeconds();
        compileSeconds += compiled - start;
        tokenizeSeconds += tokenized - compiled;
        // With UseManualTime, only the compile counts as the iteration's time; the tokenizer pass
        // goes into the counters alone.
        state.SetIterationTime(compiled - start);
    }
    // Tokenizing for 2 s in total against compiling for 8 s gives 0.25. A compile time of zero
    // reports 0 instead of dividing by it.
    state.counters["speed_vs_tokenizer"] = compileSeconds > 0 ? tokenizeSeconds / compileSeconds : 0;
    // Total seconds become microseconds per pass, then per line: 0.5 s over 10 passes of 5000
    // lines is 10 µs.
    state.counters["us_per_line"] =
        1e6 * compileSeconds / static_cast<double>(state.iterations()) / static_cast<double>(state.range(0));
    platform::SetMessageBoxHook(nullptr);
    std::filesystem::current_path(before);
    std::filesystem::remove_all(folder);
}

}  // namespace

BENCHMARK(BM_CompileDistinctLines)->Arg(2500)->Arg(5000)->Arg(10000)->Arg(20000)->UseManualTime()->Unit(benchmark::kMillisecond);
