// The save round trip: the typical player's record encoded to bytes and decoded back.
#include "services/save/GameData.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

GameData TypicalRecord() {
    // The path is rooted in the source tree fixed at build time; a file that cannot be opened
    // yields an empty vector, still passed to the decoder.
    const auto file = std::filesystem::path(PARAPAP_SOURCE_DIR) / "tests" / "services" / "fixtures" / "save" / "typical.wk";
    std::ifstream in(file, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    GameDataResult r = GameData::FromBytes(bytes);
    if (!r) {
        std::fprintf(stderr, "save_bench: %s: %s\n", file.c_str(), r.error.c_str());
        // Ends the whole benchmark process, not just this case.
        std::exit(1);
    }
    return *r.record;
}

void BM_SaveRoundTrip(benchmark::State& state) {
    // Loaded before the loop, so disk reading stays untimed.
    const GameData record = TypicalRecord();
    for (auto _ : state) {
        const std::vector<uint8_t> bytes = GameData::ToBytes(record);
        GameDataResult back = GameData::FromBytes(bytes);
        // Keeps the otherwise unused decode from being optimised away.
        benchmark::DoNotOptimize(back);
    }
}
BENCHMARK(BM_SaveRoundTrip);

}  // namespace
