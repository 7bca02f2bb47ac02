/*
 * Checks how data assets and scenes held in memory are written back to JSON files, down to the
 * exact bytes. Most cases put small files into a temporary content folder, load them through one
 * shared ContentLibrary, edit them, save through an AssetWriter over that same library, then
 * compare the file text or load it again. Files have to be in place before the load that reads
 * them. The remaining cases cover saves that must fail without harming existing files, the JSON
 * formatter alone, and the menu data a class registers.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <cerrno>

#include "engine/content/AssetWriter.h"
#include "engine/content/ContentLibrary.h"
#include "engine/core/AtomicFile.h"
#include "engine/core/EngineContext.h"
#include "engine/core/FileRead.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/reflect/Reflect.h"
#include "support/SceneFixture.h"

using namespace engine;
using engine::content::AssetWriter;
using engine::content::ContentLibrary;
using engine::content::DataAsset;
using nlohmann::json;

namespace asset_writer_test {

// Covers the kinds of field a save has to handle: plain numbers, an array of vectors and a
// reference to another asset. Files and the type registry know it by its bare name, without the
// namespace.
class WriterPreset : public DataAsset {
  public:
    // The initializers are the defaults a save compares with: a field still equal to its default
    // is left out of the file, so an untouched preset is written as its type alone.
    float speed = 1;
    int count = 0;
    std::vector<Vec3> points;
    Ref<WriterPreset> next;
    // The strings are the keys used in a file's "fields". Registration order does not decide the
    // written order, which is count, next, points, speed.
    static void Reflect(reflect::Registrar<WriterPreset>& r) {
        r.Field("speed", &WriterPreset::speed)
            .Field("count", &WriterPreset::count)
            .Field("points", &WriterPreset::points)
            .Field("next", &WriterPreset::next);
        r.AssetMenu("Configs/WriterPresets", "WriterPresets");
    }
};
LIMBER_REFLECT_CLASS(WriterPreset, engine::content::DataAsset);

}  // namespace asset_writer_test

namespace {

using asset_writer_test::WriterPreset;

// The stream is a temporary, so it is flushed and closed at the end of the statement, before a
// test goes on to load the file.
void Put(const std::filesystem::path& file, const std::string& text) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << text;
}

// A failed read becomes a marker text, so a comparison fails with something readable instead of
// dereferencing an empty Result.
std::string Text(const std::filesystem::path& file) {
    const Result<std::string> text = ReadFile(file);
    return text ? *text : std::string("<unreadable>");
}

TEST(ContentTextTest, FormatsKeysArraysAndNumbersOneWay) {
    struct Case {
        const char* input;
        const char* text;
    };
    const Case cases[] = {
        {R"({})", "{}\n"},
        {R"({"fields": {"a": 1}, "type": "X"})", "{\n  \"type\": \"X\",\n  \"fields\": {\"a\": 1}\n}\n"},
        // Content keys first in their order, the rest in byte order.
        {R"({"children": [], "b": 1, "name": "N", "a": 2, "id": "n"})",
         "{\n  \"id\": \"n\",\n  \"name\": \"N\",\n  \"children\": [],\n  \"a\": 2,\n  \"b\": 1\n}\n"},
        // Whole floats as integers, others shortest; scalar arrays on a line.
        {R"({"v": [0.0, 1.5, -4.0, 1e-05, 1e20], "s": "é\"q"})",
         "{\n  \"s\": \"é\\\"q\",\n  \"v\": [0, 1.5, -4, 1e-05, 1e+20]\n}\n"},
        // Arrays of structures expand; one-scalar objects stay on a line.
        {R"({"k": [[0, 1], {"ref": "a"}, {"x": 1, "y": 2}]})",
         "{\n  \"k\": [\n    [0, 1],\n    {\"ref\": \"a\"},\n    {\n      \"x\": 1,\n      \"y\": 2\n    }\n "
         " ]\n}\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        const json document = json::parse(c.input);
        const std::string text = content::FormatContentJson(document);
        EXPECT_EQ(text, c.text);
        // The library compares numbers by value across types, so 0.0 written as 0 still counts as
        // equal here; only the text check above sees the difference.
        EXPECT_EQ(json::parse(text), document);  // the text means the same values
    }
}

struct AssetWriterTest : ::testing::Test {
    // Must stay ahead of root, whose initializer calls dir.Path(); members are initialized in
    // declaration order.
    limber::testing::TempDir dir;
    std::filesystem::path root = dir.Path() / "content";
    EngineContext engine_;
    ScopedLogCapture log;

    // Built on the first call, so a test can put its files down first. Later calls return the same
    // library, which keeps loaded assets and the writer on one set of objects.
    ContentLibrary& Library() {
        if (!library_)
            library_ = &engine_.Provide(std::make_unique<ContentLibrary>(root));
        return *library_;
    }

  private:
    // Not owned: engine_ holds the library, and this only remembers where it is.
    ContentLibrary* library_ = nullptr;
};

TEST_F(AssetWriterTest, WritesChangedFieldsOnlyAndReadsBackTheSame) {
    Put(root / "assets/a.json",
        R"({"type": "WriterPreset", "fields": {"count": 2, "next": {"asset": "assets/b.json"}}})");
    Put(root / "assets/b.json", R"({"type": "WriterPreset"})");
    ContentLibrary& library = Library();
    // Loading a also brings in b through its next field, which is why two assets are reported as
    // changed below.
    auto* a = library.Load<WriterPreset>("assets/a.json");
    ASSERT_NE(a, nullptr);
    AssetWriter writer(library);
    // The files are not in the canonical text yet: both differ.
    EXPECT_EQ(writer.ChangedAssets().size(), 2u);
    // The range is evaluated once, before the first write, so saving an asset does not alter the
    // list being walked.
    for (DataAsset* asset : writer.ChangedAssets())
        ASSERT_TRUE(writer.Write(*asset));
    EXPECT_TRUE(writer.ChangedAssets().empty());
    EXPECT_EQ(Text(root / "assets/b.json"), "{\"type\": \"WriterPreset\"}\n");

    a->speed = 2.5f;
    a->points = {Vec3(0, 0.1f, 1)};
    ASSERT_EQ(writer.ChangedAssets(), std::vector<DataAsset*>{a});
    ASSERT_TRUE(writer.Write(*a));
    // 0.1f is written as 0.1, not as the widened double 0.10000000149011612, and points takes
    // several lines because its elements are arrays themselves.
    EXPECT_EQ(Text(root / "assets/a.json"), R"({
  "type": "WriterPreset",
  "fields": {
    "count": 2,
    "next": {"asset": "assets/b.json"},
    "points": [
      [0, 0.1, 1]
    ],
    "speed": 2.5
  }
}
)");
    EXPECT_FALSE(writer.DiffersFromFile(*a));

    // A fresh engine reads what was written.
    EngineContext other;
    // A second context with its own library, so the values below come from the file and not from
    // the edited object in memory.
    auto& again = other.Provide(std::make_unique<ContentLibrary>(root));
    auto* b = again.Load<WriterPreset>("assets/a.json");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->speed, 2.5f);
    EXPECT_EQ(b->count, 2);
    ASSERT_EQ(b->points.size(), 1u);
    EXPECT_EQ(b->points[0], Vec3(0, 0.1f, 1));
    EXPECT_EQ(b->next->Path(), "assets/b.json");
}

TEST_F(AssetWriterTest, SnapshotRestoresEveryFieldIncludingDefaults) {
    Put(root / "assets/a.json", R"({"type": "WriterPreset", "fields": {"count": 2}})");
    ContentLibrary& library = Library();
    auto* a = library.Load<WriterPreset>("assets/a.json");
    ASSERT_NE(a, nullptr);
    AssetWriter writer(library);
    // Taken before the edits. The file sets only count, yet restoring must also bring speed back
    // from 7 to its default 1, empty points and clear next.
    const json before = writer.Snapshot(*a);
    a->speed = 7;
    a->count = 0;
    a->points.push_back(Vec3(1));
    a->next = a;
    ASSERT_TRUE(writer.Restore(*a, before));
    EXPECT_EQ(a->speed, 1.f);
    EXPECT_EQ(a->count, 2);
    EXPECT_TRUE(a->points.empty());
    EXPECT_FALSE(a->next);
}

TEST_F(AssetWriterTest, NeverWritesOutsideTheContentFolder) {
    Put(root / "assets/a.json", R"({"type": "WriterPreset"})");
    Put(dir.Path() / "outside/victim.json", "keep");
    std::filesystem::create_symlink(dir.Path() / "outside/victim.json", root / "assets/link.json");
    std::filesystem::create_directory_symlink(dir.Path() / "outside", root / "escape");
    AssetWriter writer(Library());
    // In order: a parent path, an absolute path, a link to a file, and a linked folder with an
    // existing and then a new file name.
    for (const char* path : {"../outside/victim.json", "/tmp/x.json", "assets/link.json",
                             "escape/victim.json", "escape/new.json"}) {
        SCOPED_TRACE(path);
        const Status written = writer.WriteDocument(path, json{{"type", "WriterPreset"}});
        EXPECT_FALSE(written);
    }
    // The returned status alone is not enough: a refused write must also leave the outside file as
    // it was and create nothing new beside it.
    EXPECT_EQ(Text(dir.Path() / "outside/victim.json"), "keep");
    EXPECT_FALSE(std::filesystem::exists(dir.Path() / "outside/new.json"));
    // A link that stays inside the folder is written through.
    std::filesystem::create_symlink("a.json", root / "assets/inner.json");
    ASSERT_TRUE(writer.WriteDocument("assets/inner.json", json{{"type", "WriterPreset"}}));
    // A rename onto the link's own path would have replaced it with a plain file, so the write has
    // to go to the link's target.
    EXPECT_TRUE(std::filesystem::is_symlink(root / "assets/inner.json"));
}

// The real file system, but every rename fails as on a read-only disk.
class FailingRename final : public AtomicFileOps {
  public:
    int Create(const std::filesystem::path& p, int& fd) override { return System().Create(p, fd); }
    int Write(int fd, const void* d, size_t n) override { return System().Write(fd, d, n); }
    int Sync(int fd) override { return System().Sync(fd); }
    int Close(int fd) override { return System().Close(fd); }
    // Reports the error without touching either path. The other calls reach the real system, so
    // only the step that puts the new file in place fails.
    int Rename(const std::filesystem::path&, const std::filesystem::path&) override { return EROFS; }
    void Remove(const std::filesystem::path& p) override { System().Remove(p); }
    void SyncFolder(const std::filesystem::path& d) override { System().SyncFolder(d); }
};

TEST_F(AssetWriterTest, AnUnwritableFileFailsAndKeepsTheOldOne) {
    Put(root / "assets/a.json", R"({"type": "WriterPreset"})");
    auto* a = Library().Load<WriterPreset>("assets/a.json");
    ASSERT_NE(a, nullptr);
    a->count = 3;
    AssetWriter writer(Library());
    FailingRename failing;
    {
        // Ends with the inner block, which brings the real operations back so the retry below can
        // succeed; failing is declared outside because it must outlive this.
        ScopedAtomicFileOps scoped(failing);
        EXPECT_FALSE(writer.Write(*a));
    }
    EXPECT_EQ(Text(root / "assets/a.json"), R"({"type": "WriterPreset"})");
    EXPECT_TRUE(writer.DiffersFromFile(*a));  // still unsaved, nothing lost
    ASSERT_TRUE(writer.Write(*a));
    EXPECT_FALSE(writer.DiffersFromFile(*a));
}

TEST_F(AssetWriterTest, ScenesWrittenAndReadBackAreByteIdentical) {
    Put(root / "scenes/s.json", R"({"entities": [{"name": "A", "transform": {"position": [0, 1, 0]},
        "components": [{"type": "Camera", "fields": {"fieldOfView": 45}}],
        "children": [{"name": "B", "active": false}]}]})");
    ContentLibrary& library = Library();
    Runtime& rt = engine_.GetRuntime();
    library.Install(rt.Scenes());
    ASSERT_TRUE(rt.Scenes().LoadNow("scenes/s.json"));
    AssetWriter writer(library);
    ASSERT_TRUE(writer.WriteScene(*rt.Scenes().ActiveScene(), "scenes/s.json"));
    // The first save may differ from the handwritten input. What must hold is that loading this
    // text and saving again gives the same bytes.
    const std::string first = Text(root / "scenes/s.json");
    EXPECT_NE(first.find("\"position\": [0, 1, 0]"), std::string::npos) << first;
    EXPECT_NE(first.find("\"fieldOfView\": 45"), std::string::npos) << first;
    ASSERT_TRUE(rt.Scenes().LoadNow("scenes/s.json"));
    ASSERT_TRUE(writer.WriteScene(*rt.Scenes().ActiveScene(), "scenes/s.json"));
    EXPECT_EQ(Text(root / "scenes/s.json"), first);
}

TEST(AssetMenuTest, ADataAssetClassDeclaresItsMenuEntryAndDefaultName) {
    // No library or file is involved: the class registration alone supplies the menu path and the
    // default name.
    const reflect::ClassInfo* info = reflect::TypeRegistry::Instance().Find("WriterPreset");
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->assetMenu, "Configs/WriterPresets");
    EXPECT_EQ(info->defaultAssetName, "WriterPresets");
}

}  // namespace
