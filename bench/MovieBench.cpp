// Decoding one picture of the demo's 800×600 MPEG-1 movie and converting it to the window's
// pixels at 800×600, as a full-window movie shows it. budget_ms is the frame interval of a
// 30 fps movie; frame_ms must stay well below it, since the game's own pass runs beside the
// decoding.
#include <benchmark/benchmark.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/Movie.h"

namespace {

void BM_MovieFrameDecodeAndConvert(benchmark::State& state) {
    std::ifstream in(VELMO_SOURCE_DIR "/demo/movie/opening.mpg", std::ios::binary);
    const std::vector<uint8_t> movie((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (movie.empty()) {
        state.SkipWithError("demo movie missing");
        return;
    }
    int64_t pictures = 0;
    double seconds = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        int32_t decoded = platform::ProbeMovieData(movie.data(), movie.size(), 1000, 800, 600);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (decoded <= 0) {
            state.SkipWithError("the movie did not decode");
            return;
        }
        pictures += decoded;
    }
    state.counters["frame_ms"] = pictures > 0 ? seconds * 1000.0 / static_cast<double>(pictures) : 0.0;
    state.counters["budget_ms"] = 1000.0 / 30.0;
    state.SetItemsProcessed(pictures);
}
BENCHMARK(BM_MovieFrameDecodeAndConvert)->Unit(benchmark::kMillisecond);

}  // namespace
