// String growth and search: the text of every message and name passes through these.
#include <benchmark/benchmark.h>

#include "engine/String.h"

static void BM_StringAppend(benchmark::State& state) {
    for (auto _ : state) {
        String s;
        for (int i = 0; i < 64; ++i) s.Append("メッセージ");
        benchmark::DoNotOptimize(s.CStr());
    }
}
BENCHMARK(BM_StringAppend);

static void BM_StringFind(benchmark::State& state) {
    String s;
    for (int i = 0; i < 200; ++i) s.Append("abcdefgh");
    s.Append("needle");
    for (auto _ : state) benchmark::DoNotOptimize(s.Find("needle", 0));
}
BENCHMARK(BM_StringFind);
