// The auto-save worker, the file interface and the store's life on disk.
#include "storage/SavableThread.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <system_error>
#include <thread>

#include "StorageTestSupport.h"
#include "engine/core/AtomicFile.h"
#include "engine/core/Log.h"
#include "storage/SavableAPI.h"
#include "storage/SavableFormat.h"
#include "storage/SystemFileInterface.h"

namespace storage {
namespace {

using engine::LogLevel;
using testing::Bytes;
using testing::MemoryFile;
using namespace std::chrono_literals;

constexpr const char* kPath = "store.bin";

DataSource Decode(const Bytes& bytes) {
    DataSource d;
    ReadReport report;
    DecodeDataSource(bytes, d, report);
    EXPECT_TRUE(report.Clean()) << report.Detail;
    return d;
}

TEST(SavableThread, TenChangesBetweenTwoPassesCostOneWrite) {
    auto file = std::make_shared<MemoryFile>();
    SavableAPI store({kPath}, file, 5ms);

    // Hold the worker inside its first write, make ten changes, let it go.
    file->CloseGate();
    store.SaveInt(1, 1);
    ASSERT_TRUE(file->WaitUntilBlocked());
    for (int i = 0; i < 10; ++i)
        store.SaveInt(static_cast<uint16_t>(i + 2), i);
    file->OpenGate();

    ASSERT_TRUE(file->WaitForWrites(kPath, 2));
    std::this_thread::sleep_for(60ms);  // a dozen more passes with nothing new
    EXPECT_EQ(file->Writes(kPath), 2);
    EXPECT_EQ(Decode(file->Get(kPath)), store.DataSource());
}

TEST(SavableThread, NoChangeNoWriteAndGetAloneWritesNothing) {
    auto file = std::make_shared<MemoryFile>();
    SavableAPI store({kPath}, file, 2ms);
    store.GetString(1, "default");
    std::this_thread::sleep_for(40ms);
    store.Dispose();
    EXPECT_EQ(file->Attempts(), 0);
    EXPECT_FALSE(file->Has(kPath));
}

TEST(SavableThread, DisposeEndsTheWorkerAtOnceAfterWritingWhatIsPending) {
    auto file = std::make_shared<MemoryFile>();
    // A pass long enough that only Dispose can wake the worker.
    SavableAPI store({kPath}, file, std::chrono::hours(1));
    ASSERT_TRUE(store.IsAutoSave());
    store.SaveInt(1, 11);
    store.Dispose();
    EXPECT_FALSE(store.IsAutoSave());
    EXPECT_EQ(file->Writes(kPath), 1);
    EXPECT_EQ(Decode(file->Get(kPath)).Ints, (std::vector<int32_t>{11}));

    // Still readable and changeable, no longer written.
    store.SaveInt(1, 12);
    EXPECT_EQ(store.GetInt(1, 0), 12);
    store.Dispose();
    EXPECT_EQ(file->Writes(kPath), 1);
}

// A container the test changes by hand.
class CountingContainer final : public ISavableContainer {
  public:
    uint64_t SavedTimes() const override { return times_.load(); }
    storage::DataSource DataSource() const override {
        std::lock_guard lock(mutex_);
        return data_;
    }
    void Change(int32_t value) {
        {
            std::lock_guard lock(mutex_);
            data_.CountInts = 1, data_.IntIds = {1}, data_.Ints = {value};
        }
        ++times_;
    }
    void Break() {
        std::lock_guard lock(mutex_);
        data_.CountInts = 2;  // arrays shorter than the count: cannot be written
        ++times_;
    }

  private:
    mutable std::mutex mutex_;
    storage::DataSource data_;
    std::atomic<uint64_t> times_{0};
};

TEST(SavableThread, SecondStartWarnsAndLeavesOneWorker) {
    auto file = std::make_shared<MemoryFile>();
    CountingContainer container;
    SavableThread thread({kPath}, file, container, 2ms);
    engine::ScopedLogCapture log;
    thread.StartAutoSave();
    thread.StartAutoSave();
    EXPECT_EQ(log->Count(LogLevel::Warning, "Thread is already started"), 1);

    container.Change(5);
    ASSERT_TRUE(file->WaitForWrites(kPath, 1));
    std::this_thread::sleep_for(30ms);
    EXPECT_EQ(file->Writes(kPath), 1);
    thread.Dispose();

    // Once stopped it may be started again.
    thread.StartAutoSave();
    EXPECT_TRUE(thread.IsAutoSave());
    container.Change(6);
    ASSERT_TRUE(file->WaitForWrites(kPath, 2));
    EXPECT_EQ(log->Count(LogLevel::Warning, "Thread is already started"), 1);
}

TEST(SavableThread, FailedWritesAreLoggedOnceAndRetriedUntilOneSucceeds) {
    auto file = std::make_shared<MemoryFile>();
    CountingContainer container;
    SavableThread thread({kPath}, file, container, 2ms);
    engine::ScopedLogCapture log;
    file->FailWrites(true);
    thread.StartAutoSave();
    container.Change(1);
    ASSERT_TRUE(file->WaitForAttempts(4));
    EXPECT_EQ(thread.CurrentSaveTime(), 0u);
    EXPECT_EQ(log->Count(LogLevel::Error, "no space left on the test device"), 1);

    file->FailWrites(false);
    ASSERT_TRUE(file->WaitForWrites(kPath, 1));
    thread.Dispose();
    EXPECT_EQ(Decode(file->Get(kPath)).Ints, (std::vector<int32_t>{1}));
    EXPECT_EQ(thread.CurrentSaveTime(), 1u);
    EXPECT_TRUE(log->Contains("written again"));
}

// Writes through one temporary buffer shared by every write, as the real
// file interface writes through "<file>.tmp": two writers inside at once
// would mix their bytes. The buffer is unguarded on purpose, so that the
// ThreadSanitizer run reports any overlap as a race too.
class SharedTemporaryFile final : public IFileInterface {
  public:
    void WriteBytes(const std::string& filePath, const Bytes& bytes) override {
        if (inside_.fetch_add(1) > 0)
            overlapped_ = true;
        temporary_ = bytes;
        std::this_thread::sleep_for(20us);  // widen the window a second writer would hit
        const Bytes written = temporary_;
        {
            std::lock_guard lock(mutex_);
            files_[filePath] = written;
        }
        inside_.fetch_sub(1);
    }
    Bytes ReadBytes(const std::string& filePath) override { return Get(filePath); }
    Bytes Get(const std::string& filePath) const {
        std::lock_guard lock(mutex_);
        const auto it = files_.find(filePath);
        return it == files_.end() ? Bytes{} : it->second;
    }
    bool Overlapped() const { return overlapped_.load(); }

  private:
    std::atomic<int> inside_{0};
    std::atomic<bool> overlapped_{false};
    Bytes temporary_;
    mutable std::mutex mutex_;
    std::map<std::string, Bytes> files_;
};

TEST(SavableThread, APublicWriteNeverSharesTheTemporaryFileWithTheWorker) {
    auto file = std::make_shared<SharedTemporaryFile>();
    CountingContainer container;
    SavableThread thread({kPath}, file, container, 1ms);
    thread.StartAutoSave();
    for (int i = 1; i <= 300; ++i) {
        container.Change(i);
        ASSERT_TRUE(thread.WriteFile());
    }
    thread.Dispose();
    EXPECT_FALSE(file->Overlapped()) << "a public write and the worker were inside the file at once";
    // Writes land in snapshot order: the last change is what the file holds.
    EXPECT_EQ(Decode(file->Get(kPath)).Ints, (std::vector<int32_t>{300}));
}

TEST(SavableThread, ContentThatCannotBeEncodedIsAFailedWriteNotACrash) {
    auto file = std::make_shared<MemoryFile>();
    CountingContainer container;
    SavableThread thread({kPath}, file, container, 2ms);
    engine::ScopedLogCapture log;
    container.Change(3);
    EXPECT_TRUE(thread.WriteFile());
    container.Break();
    EXPECT_FALSE(thread.WriteFile());
    EXPECT_EQ(log->Count(LogLevel::Error, "Int section holds 1 ids and 1 values for a count of 2"), 1);
    EXPECT_EQ(Decode(file->Get(kPath)).Ints, (std::vector<int32_t>{3}));  // the last good write stays
}

TEST(SavableThread, DamagedFileIsReadAsFarAsItGoesAndItsBytesAreKept) {
    auto file = std::make_shared<MemoryFile>();
    const Bytes damaged = testing::Hex({0x01, 0x00, 0x2A, 0x00, 0x00, 0x00, 0x05, 0x00, 0x00, 0x00, 0x00,
                                        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x09, 0x61});
    file->Put(kPath, damaged);
    engine::ScopedLogCapture log;
    SavableAPI store({kPath}, file);
    EXPECT_EQ(store.GetInt(5, 0), 42);
    EXPECT_EQ(store.DataSource().CountString, 0);
    EXPECT_EQ(log->Count(LogLevel::Warning, "Save file \"store.bin\" is damaged"), 1);
    EXPECT_TRUE(log->Contains("store.bin.damaged"));
    EXPECT_EQ(file->Get("store.bin.damaged"), damaged);
    EXPECT_TRUE(store.IsAutoSave());
}

TEST(SavableThread, FileThatCannotBeReadIsNeverOverwritten) {
    auto file = std::make_shared<MemoryFile>();
    const Bytes original = EncodeDataSource(DataSource{});
    file->Put(kPath, original);
    file->FailReads(true);
    engine::ScopedLogCapture log;
    {
        SavableAPI store({kPath}, file, 1ms);
        EXPECT_FALSE(store.IsAutoSave());
        EXPECT_TRUE(log->Contains("could not be read (permission denied on the test device)"));
        store.SaveInt(1, 1);
        EXPECT_EQ(store.GetInt(1, 0), 1);
    }
    EXPECT_EQ(file->Attempts(), 0);
    EXPECT_EQ(file->Get(kPath), original);
}

// A store changed as fast as the main thread can while the worker writes
// every millisecond. Under ThreadSanitizer this is the check that the
// worker's snapshot does not race the changes; every write it makes must be
// a whole store, and the last one the store's final content.
TEST(SavableThread, WorkerSnapshotsStayWholeWhileTheStoreChanges) {
    auto file = std::make_shared<MemoryFile>();
    SavableAPI store({kPath}, file, 1ms);
    for (int i = 0; i < 20'000; ++i) {
        const auto id = static_cast<uint16_t>(i % 97);
        store.SaveString(id, std::string(static_cast<size_t>(i % 50), 'a' + static_cast<char>(i % 26)));
        store.SaveInt(id, i);
        if (i % 7 == 0)
            store.DeleteString(static_cast<uint16_t>((i / 7) % 97));
    }
    store.Dispose();
    EXPECT_GE(file->Writes(kPath), 1);
    EXPECT_EQ(Decode(file->Get(kPath)), store.DataSource());
}

class SystemFile : public ::testing::Test {
  protected:
    std::string ReadAll(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    testing::TempDir dir_;
    SystemFileInterface file_;
};

TEST_F(SystemFile, WriteReplacesTheWholeFileAndLeavesNoTemporary) {
    const std::string path = dir_.File("s.bin");
    file_.WriteBytes(path, Bytes(100, 7));
    file_.WriteBytes(path, Bytes{1, 2, 3});
    EXPECT_EQ(file_.ReadBytes(path), (Bytes{1, 2, 3}));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_.path()), {}), 1);
    EXPECT_TRUE(file_.ReadBytes(dir_.File("missing.bin")).empty());
}

TEST_F(SystemFile, FailuresThrowNamingTheFileAndLeaveTheOldContent) {
    const std::string path = dir_.File("s.bin");
    file_.WriteBytes(path, Bytes{9});

    // The target is a folder: the rename fails, the temporary goes away.
    const std::string folder = dir_.File("folder");
    std::filesystem::create_directory(folder);
    std::filesystem::create_directory(folder + "/inside");
    try {
        file_.WriteBytes(folder, Bytes{1});
        FAIL() << "no error";
    } catch (const std::system_error& e) {
        EXPECT_NE(std::string(e.what()).find(folder), std::string::npos) << e.what();
    }
    for (const auto& entry : std::filesystem::directory_iterator(dir_.File(".")))
        EXPECT_FALSE(engine::IsTemporaryOf(entry.path().filename().string(), "folder")) << entry.path();
    EXPECT_THROW(file_.ReadBytes(folder), std::system_error);
    EXPECT_THROW(file_.WriteBytes(dir_.File("no/such/folder/s.bin"), Bytes{1}), std::system_error);
    EXPECT_EQ(ReadAll(path), std::string(1, '\x09'));
}

TEST_F(SystemFile, StoreOnDiskSurvivesARestart) {
    const std::string path = dir_.File("store.bin");
    {
        SavableAPI store({path}, std::make_shared<SystemFileInterface>());
        store.SaveInt(5, 42);
        store.SaveString(1, "abc");
    }
    EXPECT_EQ(ReadAll(path).size(), 26u);
    SavableAPI again({path}, nullptr);  // null: the real file system
    EXPECT_EQ(again.GetInt(5, 0), 42);
    EXPECT_EQ(again.GetString(1, ""), "abc");
}

}  // namespace
}  // namespace storage
