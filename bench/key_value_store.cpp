// Cost of one read and one committed write of the key-value stores. The game writes a handful of
// keys per level, so a write in the low milliseconds (one fsync of the journal) is acceptable;
// reads happen a few times per level too.
//
// Results (Release, median of 3, wall time):
//   AMD EPYC (15 vCPUs), file on a virtual disk, SQLite 3.40.1:
//     SqliteSetInt 0.14 ms (one committed write, synchronous=FULL)   SqliteGetInt 4.0 us
//     SqliteOpen 0.52 ms (open, quick_check, schema check)           MemoryGetInt 30 ns
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>

#include "engine/services/key_value_store.h"
#include "engine/services/log.h"
#include "tests/support/temp_dir.h"

namespace {

std::filesystem::path BenchFile() {
    static const std::filesystem::path dir = dangle::testing::MakeTempDir("dangle-bench-store-");
    return dir / "store.db";
}

void BM_SqliteSetInt(benchmark::State& state) {
    auto store = dangle::SqliteStore::Open(BenchFile());
    int i = 0;
    for (auto _ : state) store->SetInt("lvl", ++i);
    store.reset();
    std::filesystem::remove_all(BenchFile().parent_path());
}
BENCHMARK(BM_SqliteSetInt);

void BM_SqliteGetInt(benchmark::State& state) {
    auto store = dangle::SqliteStore::Open(BenchFile());
    for (int k = 0; k < 100; ++k) store->SetInt("key" + std::to_string(k), k);
    for (auto _ : state) benchmark::DoNotOptimize(store->GetInt("key50"));
    store.reset();
    std::filesystem::remove_all(BenchFile().parent_path());
}
BENCHMARK(BM_SqliteGetInt);

void BM_SqliteOpen(benchmark::State& state) {
    {
        auto store = dangle::SqliteStore::Open(BenchFile());
        store->SetInt("lvl", 1);
    }
    for (auto _ : state) benchmark::DoNotOptimize(dangle::SqliteStore::Open(BenchFile()));
    std::filesystem::remove_all(BenchFile().parent_path());
}
BENCHMARK(BM_SqliteOpen);

void BM_MemoryGetInt(benchmark::State& state) {
    dangle::MemoryStore store;
    for (int k = 0; k < 100; ++k) store.SetInt("key" + std::to_string(k), k);
    for (auto _ : state) benchmark::DoNotOptimize(store.GetInt("key50"));
}
BENCHMARK(BM_MemoryGetInt);

}  // namespace

BENCHMARK_MAIN();
