// Savable store costs. Baselines in the same run: the plain section
// algorithm (a scan from the front, arrays copied whole at every append)
// beside our store, and an in-memory write beside a write to disk.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "storage/SavableAPI.h"
#include "storage/SavableFormat.h"
#include "storage/SystemFileInterface.h"

using namespace storage;

namespace {

// Keeps nothing: the cost of a write without the disk.
class DiscardFile final : public IFileInterface {
  public:
    void WriteBytes(const std::string&, const std::vector<uint8_t>& bytes) override {
        benchmark::DoNotOptimize(bytes.data());
    }
    std::vector<uint8_t> ReadBytes(const std::string&) override { return {}; }
};

// A store whose worker never wakes by itself, so it does not run beside the
// measured code.
std::unique_ptr<SavableAPI> QuietStore() {
    return std::make_unique<SavableAPI>(SavableContext{"bench.bin"}, std::make_shared<DiscardFile>(),
                                        std::chrono::hours(24));
}

std::unique_ptr<SavableAPI> StoreWithInts(int entries) {
    auto store = QuietStore();
    for (int i = 0; i < entries; ++i)
        store->SaveInt(static_cast<uint16_t>(i), i);
    return store;
}

// Overwrites spread over the whole section.
void BM_SaveInt(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    auto store = StoreWithInts(n);
    uint32_t i = 0;
    for (auto _ : state) {
        store->SaveInt(static_cast<uint16_t>((i * 7919u) % static_cast<uint32_t>(n)),
                       static_cast<int32_t>(i));
        ++i;
    }
}
BENCHMARK(BM_SaveInt)->Arg(10)->Arg(1000)->Arg(65000);

void BM_GetInt(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    auto store = StoreWithInts(n);
    uint32_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            store->GetInt(static_cast<uint16_t>((i * 7919u) % static_cast<uint32_t>(n)), -1));
        ++i;
    }
}
BENCHMARK(BM_GetInt)->Arg(10)->Arg(1000)->Arg(65000);

// The same reads without the store around them: a plain scan from the front
// over the id array.
void BM_GetInt_PlainScan(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    std::vector<uint16_t> ids(static_cast<size_t>(n));
    std::vector<int32_t> values(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        ids[static_cast<size_t>(i)] = static_cast<uint16_t>(i), values[static_cast<size_t>(i)] = i;
    uint32_t i = 0;
    for (auto _ : state) {
        const auto id = static_cast<uint16_t>((i * 7919u) % static_cast<uint32_t>(n));
        int32_t found = -1;
        for (size_t k = 0; k < ids.size(); ++k) {
            if (ids[k] == id) {
                found = values[k];
                break;
            }
        }
        benchmark::DoNotOptimize(found);
        ++i;
    }
}
BENCHMARK(BM_GetInt_PlainScan)->Arg(10)->Arg(1000)->Arg(65000);

// 65,535 new ids, from an empty section to a full one.
void BM_Append65535_Store(benchmark::State& state) {
    for (auto _ : state) {
        auto store = QuietStore();
        for (uint32_t id = 0; id < 65535; ++id)
            store->SaveInt(static_cast<uint16_t>(id), static_cast<int32_t>(id));
        benchmark::DoNotOptimize(store->SavedTimes());
        state.PauseTiming();
        store.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Append65535_Store)->Unit(benchmark::kMillisecond);

// The baseline: every append scans the ids, then builds arrays one longer and
// copies every pair across.
void BM_Append65535_CopyEveryAppend(benchmark::State& state) {
    for (auto _ : state) {
        std::vector<uint16_t> ids;
        std::vector<int32_t> values;
        for (uint32_t n = 0; n < 65535; ++n) {
            const auto id = static_cast<uint16_t>(n);
            bool found = false;
            for (size_t k = 0; k < ids.size() && !found; ++k)
                found = ids[k] == id;
            if (found)
                continue;
            std::vector<uint16_t> newIds(ids.size() + 1);
            std::vector<int32_t> newValues(values.size() + 1);
            for (size_t k = 0; k < ids.size(); ++k)
                newIds[k] = ids[k], newValues[k] = values[k];
            newIds.back() = id;
            newValues.back() = static_cast<int32_t>(n);
            ids.swap(newIds);
            values.swap(newValues);
        }
        benchmark::DoNotOptimize(ids.data());
        benchmark::DoNotOptimize(values.data());
    }
}
BENCHMARK(BM_Append65535_CopyEveryAppend)->Unit(benchmark::kMillisecond)->Iterations(2);

// One whole write as the worker makes it: snapshot under the lock, encode,
// hand over. Half the entries are Ints, half 16-byte Strings.
std::unique_ptr<SavableAPI> MixedStore(int entries) {
    auto store = QuietStore();
    for (int i = 0; i < entries / 2; ++i) {
        store->SaveInt(static_cast<uint16_t>(i), i);
        store->SaveString(static_cast<uint16_t>(i), "sixteen bytes ok");
    }
    return store;
}

// The part of a write that holds the store's lock, and so the longest the
// owner's thread can wait for the worker.
void BM_Snapshot(benchmark::State& state) {
    auto store = MixedStore(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(store->DataSource());
}
BENCHMARK(BM_Snapshot)->Arg(1000)->Arg(65000)->Unit(benchmark::kMicrosecond);

void BM_FullWrite_Memory(benchmark::State& state) {
    auto store = MixedStore(static_cast<int>(state.range(0)));
    DiscardFile file;
    for (auto _ : state)
        file.WriteBytes("bench.bin", EncodeDataSource(store->DataSource()));
}
BENCHMARK(BM_FullWrite_Memory)->Arg(1000)->Arg(65000)->Unit(benchmark::kMicrosecond);

// The same, written to disk the way the store does it: temporary file, flush
// to the device, rename.
void BM_FullWrite_Disk(benchmark::State& state) {
    auto store = MixedStore(static_cast<int>(state.range(0)));
    std::string dir = (std::filesystem::temp_directory_path() / "limber-bench-XXXXXX").string();
    if (!::mkdtemp(dir.data())) {
        state.SkipWithError("no temporary folder");
        return;
    }
    SystemFileInterface file;
    const std::string path = dir + "/bench.bin";
    for (auto _ : state)
        file.WriteBytes(path, EncodeDataSource(store->DataSource()));
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_FullWrite_Disk)->Arg(1000)->Arg(65000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
