// Content written to hurt: nesting and template chains that would exhaust
// the stack, templates that multiply, links and FIFOs in the content
// folder, numbers out of range and garbage that would be quoted whole.
// Each load must fail cleanly with a short message naming the file.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/content/ContentLibrary.h"
#include "engine/core/EngineContext.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"

namespace {

namespace fs = std::filesystem;
using engine::content::ContentLibrary;

// Gives each test its own folder on disk. The content folder is one level below root_, which
// leaves room for files that exist but lie outside the content.
class ContentLimits : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp replaces the X characters in place, so it needs a writable buffer, and pattern
        // holds the real folder name afterwards.
        std::string pattern = (fs::temp_directory_path() / "limber-content-limits-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        root_ = pattern;
        fs::create_directories(root_ / "content" / "scenes");
        fs::create_directories(root_ / "content" / "templates");
        fs::create_directories(root_ / "content" / "assets");
    }
    // remove_all deletes symbolic links without following them, so the links to /etc/passwd and
    // back to root_ go while their targets are not visited through them.
    void TearDown() override { fs::remove_all(root_); }
    fs::path Content() const { return root_ / "content"; }
    void Put(const std::string& path, const std::string& text) const {
        std::ofstream(Content() / path, std::ios::binary) << text;
    }
    // Loads `scene` into a fresh scene: the error, or empty on success.
    std::string Load(const std::string& scene) {
        // A new engine and library for each call, so no file or template loaded for one case is
        // still held during the next.
        engine::EngineContext engine;
        auto& library = engine.Provide(std::make_unique<ContentLibrary>(Content()));
        engine::Scene& target = engine.GetRuntime().Scenes().CreateScene("probe");
        const engine::Status loaded = library.LoadSceneInto(scene, target);
        // On success both sides are 1 and the check passes trivially; on failure it compares 0
        // with the number of root entities, so a half-built scene is reported.
        EXPECT_EQ(loaded ? 1u : 0u, loaded ? 1u : target.RootEntities().size())
            << "a failed load left entities";
        return loaded ? std::string() : loaded.error();
    }

    fs::path root_;
};

// Wraps a leaf from the inside out. Each wrap adds one object and one array, so the text nests 2 *
// depth + 3 levels: 403 for 200, 803 for 400 and 14003 for 7000.
std::string Nested(int depth) {
    std::string entity = R"({"name": "leaf"})";
    for (int i = 0; i < depth; ++i)
        entity = R"({"name": "n", "children": [)" + entity + "]}";
    return R"({"entities": [)" + entity + "]}";
}

TEST_F(ContentLimits, HostileContentFailsWithAShortMessageNamingTheFile) {
    Put("scenes/deep_ok.json", Nested(200));
    Put("scenes/deep.json", Nested(7000));
    // At 803 levels this stays under the JSON limit of 1024, so it gets as far as the separate
    // limit of 256 on entities.
    Put("scenes/deep_entities.json", Nested(400));
    // A chain of 2000 templates, each placing the next.
    for (int i = 0; i < 2000; ++i)
        Put("templates/t" + std::to_string(i) + ".json",
            i == 1999 ? R"({"entity": {"name": "end"}})"
                      : R"({"entity": {"name": "c", "children": [{"template": "templates/t)" +
                            std::to_string(i + 1) + R"(.json"}]}})");
    // Each template file is shallow by itself, so the depth has to be counted across files for
    // this to be caught.
    Put("scenes/chain.json", R"({"entities": [{"template": "templates/t0.json"}]})");
    // Nine files, each placing the next one twelve times: 12^8 copies.
    for (int i = 0; i < 9; ++i) {
        std::string children;
        // The last file, f8, gets no children and ends the expansion. Nesting is only nine deep,
        // so the entity count must stop it: the first five levels make 22621 entities, and the
        // sixth would add 248832.
        for (int k = 0; k < 12 && i < 8; ++k)
            children += std::string(k ? ", " : "") + R"({"template": "templates/f)" + std::to_string(i + 1) +
                        R"(.json"})";
        Put("templates/f" + std::to_string(i) + ".json",
            R"({"entity": {"name": "f", "children": [)" + children + "]}}");
    }
    Put("scenes/fan.json", R"({"entities": [{"template": "templates/f0.json"}]})");
    Put("scenes/huge_number.json", "{\"entities\": [{\"name\": \"a\",\n  \"layer\": 1e999}]}");
    // A string of 4 MiB that is never closed; the size check below fails if the message quotes it
    // whole.
    Put("scenes/garbage.json", "\"" + std::string(4 << 20, 'g'));
    Put("scenes/long_key.json",
        R"({"entities": [{"name": "a", ")" + std::string(1 << 20, 'k') + R"(": 1}]})");
    fs::create_symlink("/etc/passwd", Content() / "scenes" / "escape.json");
    fs::create_symlink(root_, Content() / "outside");
    // A valid, empty scene, so a refusal can come only from where the path leads and not from the
    // contents.
    std::ofstream(root_ / "secret.json") << R"({"entities": []})";
    // Opening a FIFO for reading normally blocks until a writer appears, and none does here, so
    // the loader has to notice the file type instead of waiting.
    ASSERT_EQ(::mkfifo((Content() / "scenes" / "fifo.json").c_str(), 0644), 0);

    struct Case {
        const char* scene;
        const char* said;  // empty: loads
    };
    const Case cases[] = {
        {"scenes/deep_ok.json", ""},
        {"scenes/deep.json", "at most 1024 levels"},
        {"scenes/deep_entities.json", "at most 256 levels"},
        {"scenes/chain.json", "at most 256 levels"},
        {"scenes/fan.json", "at most 100000 entities"},
        {"scenes/huge_number.json",
         "entities[0].layer: expected a number within the range of a 64-bit float, got "
         "1e999 (line 2, column"},
        {"scenes/garbage.json", "invalid JSON"},
        {"scenes/long_key.json", "a key of an entity"},
        {"scenes/escape.json", "leads outside"},
        {"outside/secret.json", "leads outside"},
        {"scenes/fifo.json", "found something else"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scene);
        const std::string error = Load(c.scene);
        if (*c.said == '\0') {
            EXPECT_EQ(error, "");
            continue;
        }
        EXPECT_NE(error.find(c.said), std::string::npos) << error.substr(0, 600);
        EXPECT_NE(error.find(".json"), std::string::npos) << error.substr(0, 600);
        // The JSON library's own exception text must not show through in the message.
        EXPECT_EQ(error.find("[json.exception"), std::string::npos) << error.substr(0, 600);
        EXPECT_LT(error.size(), 8192u) << error.substr(0, 600);
    }
}

TEST_F(ContentLimits, AChainOfDataAssetsEndsWithAnErrorNotAnOverflow) {
    // Assets of an unregistered type fail before any chain; a template
    // chain through asset loads is bounded by the load depth.
    for (int i = 0; i < 400; ++i)
        Put("assets/a" + std::to_string(i) + ".json",
            R"({"type": "ContentConfig", "fields": {"next": {"asset": "assets/a)" + std::to_string(i + 1) +
                R"(.json"}}})");
    engine::EngineContext engine;
    auto& library = engine.Provide(std::make_unique<ContentLibrary>(Content()));
    // The chain has no proper end either: a399 names a400, which is not created.
    const auto loaded = library.LoadAsset("assets/a0.json");
    ASSERT_FALSE(loaded);
    EXPECT_LT(loaded.error().size(), 64u * 1024) << loaded.error().substr(0, 400);
}

}  // namespace
