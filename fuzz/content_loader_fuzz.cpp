// Feeds arbitrary text to the content loader as a small content folder: one
// input is cut at NUL bytes into a scene, two templates and a data asset,
// which are written as files and loaded through the real loader (scene load,
// asset load, template copy, and the scene written back). Beyond "no crash,
// no sanitizer report": every failure is a message that names the file and
// stays short, and a load that fails leaves no entity behind.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "engine/content/ContentLibrary.h"
#include "engine/core/Behaviour.h"
#include "engine/core/EngineContext.h"
#include "engine/core/Entity.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/reflect/Reflect.h"

namespace fuzz_content {

using engine::Ref;

class FuzzConfig : public engine::content::DataAsset {
  public:
    float speed = 1;
    std::vector<std::string> names;
    Ref<FuzzConfig> next;
    static void Reflect(engine::reflect::Registrar<FuzzConfig>& r) {
        r.Field("speed", &FuzzConfig::speed)
            .Field("names", &FuzzConfig::names)
            .Field("next", &FuzzConfig::next);
    }
};
LIMBER_REFLECT_CLASS(FuzzConfig, engine::content::DataAsset);

class FuzzPart : public engine::Behaviour {
  public:
    int count = 0;
    float weight = 0;
    bool on = false;
    std::string label;
    engine::Vec3 offset{0.f};
    engine::Color tint;
    std::vector<int> steps;
    Ref<engine::Entity> target;
    Ref<FuzzPart> peer;
    FuzzConfig* config = nullptr;
    Ref<engine::content::EntityTemplate> spawn;
    static void Reflect(engine::reflect::Registrar<FuzzPart>& r) {
        r.Field("count", &FuzzPart::count)
            .Field("weight", &FuzzPart::weight)
            .Field("on", &FuzzPart::on)
            .Field("label", &FuzzPart::label)
            .Field("offset", &FuzzPart::offset)
            .Field("tint", &FuzzPart::tint)
            .Field("steps", &FuzzPart::steps)
            .Field("target", &FuzzPart::target)
            .Field("peer", &FuzzPart::peer)
            .Field("config", &FuzzPart::config)
            .Field("spawn", &FuzzPart::spawn);
    }
};
LIMBER_REFLECT_CLASS(FuzzPart, engine::Behaviour);

}  // namespace fuzz_content

namespace {

namespace fs = std::filesystem;

[[noreturn]] void Fail(const char* what, const std::string& detail) {
    std::fprintf(stderr, "content_loader_fuzz: %s: %.400s\n", what, detail.c_str());
    std::abort();
}

const fs::path& Folder() {
    static const fs::path folder = [] {
        const fs::path base = fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
        fs::path dir = base / ("limber-content-fuzz-" + std::to_string(::getpid()));
        fs::create_directories(dir / "scenes");
        fs::create_directories(dir / "templates");
        fs::create_directories(dir / "assets");
        return dir;
    }();
    return folder;
}

void Put(const fs::path& path, std::string_view text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

// A message quotes at most excerpts of the input, whatever its size.
void CheckMessage(const std::string& message, std::string_view file) {
    if (message.empty())
        Fail("a failure without a message", std::string(file));
    if (message.find(file) == std::string::npos)
        Fail("a failure that does not name its file", message);
    if (message.size() > 16 * 1024)
        Fail("a message that is not short", message);
}

constexpr const char* kFiles[] = {"scenes/s.json", "templates/a.json", "templates/b.json", "assets/x.json"};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::Log::ClearSinks();  // a failing load logs; the fuzzer checks the messages itself
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    for (const char* file : kFiles) {
        const size_t cut = input.find('\0');
        Put(Folder() / file, input.substr(0, cut));
        input = cut == std::string_view::npos ? std::string_view{} : input.substr(cut + 1);
    }

    engine::EngineContext engine;
    auto& library = engine.Provide(std::make_unique<engine::content::ContentLibrary>(Folder()));
    engine::Scene& scene = engine.GetRuntime().Scenes().CreateScene("fuzz");
    if (const engine::Status loaded = library.LoadSceneInto(kFiles[0], scene); !loaded) {
        CheckMessage(loaded.error(), kFiles[0]);
        if (!scene.RootEntities().empty())
            Fail("a failed scene load left entities", loaded.error());
    } else {
        (void)library.SaveScene(scene);
    }
    if (const auto asset = library.LoadAsset(kFiles[3]); !asset)
        CheckMessage(asset.error(), kFiles[3]);
    if (const auto tmpl = library.LoadTemplate(kFiles[1]); tmpl)
        (void)library.Instantiate(*tmpl, nullptr);
    else
        CheckMessage(tmpl.error(), kFiles[1]);
    engine.GetRuntime().Step(1.0 / 60.0);
    return 0;
}
