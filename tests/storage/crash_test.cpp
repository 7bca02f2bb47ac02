// A process saving in a loop, with its worker writing the file every
// millisecond, is killed at random moments. After every kill the file must
// read without error and equal a state the store really had: never a torn
// or half-written file.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <thread>

#include "StorageTestSupport.h"
#include "storage/SavableAPI.h"
#include "storage/SavableFormat.h"
#include "storage/SystemFileInterface.h"

namespace storage {
namespace {

using namespace std::chrono_literals;
using testing::Bytes;

// Run number (ULong) and steps done in this run (Long) live under an id the
// random changes never touch, so the file tells where in its run it stands.
constexpr uint16_t kMarker = 1000;

uint64_t Mix(uint64_t x) {
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

// One random change, the same for the same run and step in every process.
void Change(SavableAPI& store, uint64_t run, uint64_t step) {
    uint64_t r = Mix(run * 1'000'003 + step);
    const auto next = [&](uint64_t n) {
        const uint64_t v = r % n;
        r = Mix(r);
        return v;
    };
    const auto id = static_cast<uint16_t>(next(48));
    const uint64_t action = next(10);
    const uint64_t value = next(1ull << 40);
    switch (next(7)) {
        case 0:
            action < 6   ? store.SaveInt(id, static_cast<int32_t>(value))
            : action < 9 ? store.DeleteInt(id)
                         : (void)store.GetInt(id, 1);
            break;
        case 1:
            action < 6 ? store.SaveUInt(id, static_cast<uint32_t>(value)) : store.DeleteUInt(id);
            break;
        case 2:
            action < 6 ? store.SaveLong(id, -static_cast<int64_t>(value)) : store.DeleteLong(id);
            break;
        case 3:
            action < 6 ? store.SaveULong(id, value) : store.DeleteULong(id);
            break;
        case 4:
            action < 6 ? store.SaveFloat(id, static_cast<float>(value % 1000) / 4.f) : store.DeleteFloat(id);
            break;
        case 5:
            action < 6 ? store.SaveDouble(id, static_cast<double>(value) / 3.0) : store.DeleteDouble(id);
            break;
        default:
            if (action < 6)
                store.SaveString(id, std::string(value % 300, static_cast<char>('a' + value % 26)));
            else if (action < 9)
                store.DeleteString(id);
            else
                store.GetString(id, "fallback");
            break;
    }
}

[[noreturn]] void SaveUntilKilled(const std::string& path, uint64_t run) {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    SavableAPI store({path}, std::make_shared<SystemFileInterface>(), 1ms);
    store.SaveULong(kMarker, run);
    for (uint64_t step = 0;; ++step) {
        Change(store, run, step);
        store.SaveLong(kMarker, static_cast<int64_t>(step + 1));
        if (step % 16 == 15)
            std::this_thread::sleep_for(50us);
    }
}

template <typename T>
std::optional<T> Find(const std::vector<uint16_t>& ids, const std::vector<T>& values, uint16_t id) {
    for (size_t i = 0; i < ids.size(); ++i) {
        if (ids[i] == id)
            return values[i];
    }
    return std::nullopt;
}

// Replays run `run` from `start` (the file the run began with) and tells
// whether `found` is one of the states it passes through. The markers say
// where to look: only states with the same markers are compared whole.
bool IsAStateOfTheRun(const Bytes& start, uint64_t run, const DataSource& found) {
    auto memory = std::make_shared<testing::MemoryFile>();
    memory->Put("model", start);
    SavableAPI model({"model"}, memory, std::chrono::hours(1));
    const DataSource initial = model.DataSource();
    if (initial == found)
        return true;
    if (Find(found.ULongIds, found.ULongs, kMarker) != run)
        return false;  // written by no step of this run

    const std::optional<int64_t> foundStep = Find(found.LongIds, found.Longs, kMarker);
    std::optional<int64_t> step = Find(initial.LongIds, initial.Longs, kMarker);  // the last run's, until set
    const auto matches = [&] { return step == foundStep && model.DataSource() == found; };
    model.SaveULong(kMarker, run);
    if (matches())
        return true;
    for (int64_t k = 0; k <= foundStep.value_or(0); ++k) {
        Change(model, run, static_cast<uint64_t>(k));
        if (matches())
            return true;
        model.SaveLong(kMarker, k + 1);
        step = k + 1;
        if (matches())
            return true;
    }
    return false;
}

TEST(SavableCrash, FileAfterEveryKillIsAStateTheStoreHad) {
    testing::TempDir dir;
    const std::string path = dir.File("store.bin");
    SystemFileInterface disk;
    std::mt19937 random(20261223);

    for (uint64_t run = 1; run <= 200; ++run) {
        const Bytes before = disk.ReadBytes(path);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0)
            SaveUntilKilled(path, run);

        // Once the run has written (every run's first write differs: it holds
        // the run number), kill it a random while later, mostly while it is
        // in the middle of another write.
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        bool wrote = false;
        while (!wrote && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(200us);
            wrote = disk.ReadBytes(path) != before;
        }
        if (wrote)
            std::this_thread::sleep_for(std::chrono::microseconds(random() % 15000));
        ASSERT_EQ(::kill(child, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(wrote) << "run " << run << " wrote nothing within 10 s";
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "run " << run << " ended by itself";

        DataSource found;
        ReadReport report;
        DecodeDataSource(disk.ReadBytes(path), found, report);
        ASSERT_TRUE(report.Clean()) << "run " << run << ": " << report.Detail;
        ASSERT_TRUE(IsAStateOfTheRun(before, run, found))
            << "run " << run << ": the file holds no state of it";
    }
}

}  // namespace
}  // namespace storage
