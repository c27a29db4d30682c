// Tokenizing a scenario source: every compile reads the whole text token by token.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/ScriptTokenizer.h"

// Each pass adds four CRLF-ended lines, because the block comment spans two, so the argument 10000
// yields 40,000 lines. The i % 50 cycles the picture names from p_chara0 to p_chara49.
static std::string ScenarioText(int lines) {
    std::string text;
    for (int i = 0; i < lines; ++i) {
        text += "CgMid 1, 200, p_chara" + std::to_string(i % 50) + "  // stage\r\n";
        text += "太郎「こんにちは、今日はいい天気ですね。」\r\n";
        text += "/* a block\r\n comment */ \"quoted, text\"\r\n";
    }
    return text;
}

static void BM_TokenizeScenario(benchmark::State& state) {
    const std::string text = ScenarioText(static_cast<int>(state.range(0)));
    char buffer[1000];
    int64_t tokens = 0;
    for (auto _ : state) {
        // A fresh tokenizer each time makes every iteration read the text from its start; the
        // token count runs on across iterations and becomes tokens per second.
        ScriptTokenizer tokenizer;
        tokenizer.SetText(text.data(), static_cast<int32_t>(text.size()));
        while (tokenizer.NextTokenMax(buffer, sizeof(buffer)) == kStatusOk) ++tokens;
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
    state.counters["tokens"] = benchmark::Counter(static_cast<double>(tokens), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_TokenizeScenario)->Arg(10000);
