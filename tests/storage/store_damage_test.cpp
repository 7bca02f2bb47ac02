// The store over damaged files, links and concurrent writers, through the
// real file system: what it keeps in memory and what is left on disk.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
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
using testing::Hex;
namespace fs = std::filesystem;

// A file that cannot be opened reads as an empty vector, so a missing file shows up as a failed
// comparison, not as an exception.
Bytes ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}
// Opening truncates what was there, and the temporary stream is flushed and closed at the end of
// the statement, so the next reader of the path sees all the bytes.
void WriteBytes(const fs::path& path, const Bytes& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

class StoreDamage : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp overwrites the X's in place, so it needs a writable string; afterwards `pattern`
        // is the name of the folder it made.
        std::string pattern = (fs::temp_directory_path() / "limber-store-damage-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { fs::remove_all(dir_); }
    fs::path dir_;
};

TEST_F(StoreDamage, DamagedBytesAreKeptAndTheStoreGoesOnWithWhatIsWhole) {
    Bytes trailing = EncodeDataSource([] {
        DataSource d;
        d.CountInts = 1, d.IntIds = {4}, d.Ints = {99};
        return d;
    }());
    trailing.push_back(0x5A);
    struct Case {
        const char* what;
        Bytes bytes;
        std::optional<int32_t> id4;  // what id 4 of the Int section reads as
    };
    // In the second case three values (99, 1, 2) follow the count but only one id, 4, so 99 under
    // id 4 is the one whole entry.
    const Case cases[] = {
        {"a count of 65535 over two bytes", Hex({0xFF, 0xFF}), std::nullopt},
        {"a count of 3 over one whole entry", Hex({0x03, 0x00, 99, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 4, 0}),
         99},
        {"bytes after the last section", trailing, 99},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path path = dir_ / "store.bin";
        // The cases share one folder, so from the second on a ".damaged" copy of the previous case
        // already exists; the comparison after the scope also proves that it is replaced.
        WriteBytes(path, c.bytes);
        engine::ScopedLogCapture log;
        {
            // The scope destroys the store before the files are read back, while the log capture
            // outlives it.
            SavableAPI store({path.string()}, std::make_shared<SystemFileInterface>());
            EXPECT_EQ(log->Count(LogLevel::Warning, "is damaged"), 1);
            EXPECT_TRUE(log->Contains("byte")) << "the warning gives the offset";
            EXPECT_EQ(store.GetInt(4, -1), c.id4.value_or(-1));
            // No case holds an entry with id 0, so a zero here could only be padding for a count
            // larger than the data: {4, 0, 0} for the count of 3.
            for (uint16_t id : store.DataSource().IntIds)
                EXPECT_NE(id, 0) << "an invented entry";
            // 65535 is the largest 16-bit count; a store that believed it would have no room for
            // id 500.
            store.SaveInt(500, 1);  // the section is not full for good
            EXPECT_EQ(log->Count(LogLevel::Error, "already holds"), 0);
        }
        EXPECT_EQ(ReadBytes(fs::path(path.string() + ".damaged")), c.bytes);
        ReadReport report;
        DataSource back;
        DecodeDataSource(ReadBytes(path), back, report);
        EXPECT_TRUE(report.Clean()) << report.Detail;
        EXPECT_EQ(back.IntIds.back(), 500);
    }
}

TEST_F(StoreDamage, ALinkedStoreIsWrittenThroughToItsTarget) {
    fs::create_directory(dir_ / "saves");
    const fs::path target = dir_ / "saves" / "real.bin";
    // A relative link target is resolved from the link's own folder, not the working directory.
    // The target does not exist yet, so the first write has to create it through the link.
    fs::create_symlink("saves/real.bin", dir_ / "store.bin");
    SystemFileInterface file;
    file.WriteBytes((dir_ / "store.bin").string(), Bytes{1, 2, 3});
    file.WriteBytes((dir_ / "store.bin").string(), Bytes{4, 5});
    // Renaming a temporary over the link would leave a plain file here and never touch the target.
    EXPECT_TRUE(fs::is_symlink(dir_ / "store.bin"));
    EXPECT_EQ(ReadBytes(target), (Bytes{4, 5}));
}

// Two writers of one file, each with its own temporary: whatever the
// interleaving, the file is always one writer's bytes whole.
TEST_F(StoreDamage, ConcurrentWritesOfOneFileNeverMix) {
    const std::string path = (dir_ / "store.bin").string();
    const auto writer = [&](uint8_t fill) {
        SystemFileInterface file;
        for (int i = 0; i < 200; ++i)
            file.WriteBytes(path, Bytes(8192, fill));
    };
    std::thread a(writer, uint8_t{0xAA});
    std::thread b(writer, uint8_t{0xBB});
    a.join();
    b.join();
    const Bytes bytes = ReadBytes(path);
    // With one fill byte per writer, a blend shows as a wrong size or as a buffer equal to neither
    // fill.
    ASSERT_EQ(bytes.size(), 8192u);
    EXPECT_TRUE(bytes == Bytes(8192, 0xAA) || bytes == Bytes(8192, 0xBB));
    for (const auto& entry : fs::directory_iterator(dir_))
        EXPECT_FALSE(engine::IsTemporaryOf(entry.path().filename().string(), "store.bin")) << entry.path();
}

}  // namespace
}  // namespace storage
