// Loading a generated 1 000-entity scene (100 roots with 9 children each;
// every entity has 2-3 components with a few fields and a reference).
// Baseline: reading and parsing the same file, which every first load pays,
// through the content reader and through the JSON library's own parser; and
// the reader's tokenizer alone, without building a document, which bounds
// what the reader can gain (the rest is the document itself). The loader
// reads its own compact document; the library's document is what the
// editor hands it, converted first (BM_BuildFromLibraryDocument).
// Target: the first load of the scene in a run (BM_FirstSceneLoad: read,
// parse, build) under 3 ms. Between loads a frame runs untimed, as in a game,
// so the runtime's queues stay the size of one scene.
#include <benchmark/benchmark.h>

#include <malloc.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "engine/content/ContentFile.h"
#include "engine/content/ContentLibrary.h"
#include "engine/content/ContentTokenizer.h"
#include "engine/core/Behaviour.h"
#include "engine/core/EngineContext.h"
#include "engine/core/Entity.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/reflect/Reflect.h"

namespace scene_bench {

class BenchMover : public engine::Behaviour {
  public:
    float speed = 0;
    engine::Vec3 axis{0.f};
    engine::Ref<engine::Entity> target;
    static void Reflect(engine::reflect::Registrar<BenchMover>& r) {
        r.Field("speed", &BenchMover::speed)
            .Field("axis", &BenchMover::axis)
            .Field("target", &BenchMover::target);
    }
};
LIMBER_REFLECT_CLASS(BenchMover, engine::Behaviour);

class BenchTint : public engine::Behaviour {
  public:
    engine::Color color;
    int weight = 0;
    engine::Ref<BenchMover> mover;
    static void Reflect(engine::reflect::Registrar<BenchTint>& r) {
        r.Field("color", &BenchTint::color)
            .Field("weight", &BenchTint::weight)
            .Field("mover", &BenchTint::mover);
    }
};
LIMBER_REFLECT_CLASS(BenchTint, engine::Behaviour);

class BenchLabel : public engine::Behaviour {
  public:
    std::string text;
    std::vector<int> steps;
    static void Reflect(engine::reflect::Registrar<BenchLabel>& r) {
        r.Field("text", &BenchLabel::text).Field("steps", &BenchLabel::steps);
    }
};
LIMBER_REFLECT_CLASS(BenchLabel, engine::Behaviour);

}  // namespace scene_bench

namespace {

using nlohmann::json;

constexpr int kRoots = 100;
constexpr int kChildren = 9;  // 100 * (1 + 9) = 1 000 entities

json Entity(int index) {
    const std::string id = "e" + std::to_string(index);
    // Every reference points forward or backward across the file.
    const std::string other = "e" + std::to_string((index * 7 + 13) % (kRoots * (1 + kChildren)));
    json components = json::array();
    components.push_back(
        {{"type", "BenchMover"},
         {"fields",
          {{"speed", 1.5 + index % 10}, {"axis", {0, 1, index % 3}}, {"target", {{"ref", other}}}}}});
    components.push_back(
        {{"type", "BenchTint"},
         {"fields", {{"color", "#ff8000ff"}, {"weight", index}, {"mover", {{"ref", other}}}}}});
    if (index % 2 == 0)
        components.push_back(
            {{"type", "BenchLabel"}, {"fields", {{"text", "label " + id}, {"steps", {1, 2, 3}}}}});
    return {{"id", id},
            {"name", "Entity " + std::to_string(index)},
            {"transform", {{"position", {index, 0.5, -index}}, {"rotation", {0, index % 360, 0}}}},
            {"components", std::move(components)}};
}

// Writes the scene into a fresh content folder once per process.
const std::filesystem::path& ContentRoot() {
    static const std::filesystem::path root = [] {
        const auto dir = std::filesystem::temp_directory_path() /
                         ("limber_scene_bench_" + std::to_string(static_cast<long>(::getpid())));
        std::filesystem::create_directories(dir / "scenes");
        json roots = json::array();
        int index = 0;
        for (int r = 0; r < kRoots; ++r) {
            json parent = Entity(index++);
            json children = json::array();
            for (int c = 0; c < kChildren; ++c)
                children.push_back(Entity(index++));
            parent["children"] = std::move(children);
            roots.push_back(std::move(parent));
        }
        std::ofstream(dir / "scenes" / "big.json") << json{{"entities", std::move(roots)}}.dump(1);
        std::ofstream(dir / "build.json") << R"({"scenes": ["scenes/big.json"]})";
        return dir;
    }();
    return root;
}

// Heap bytes in use (small chunks and mapped ones), to report what a parsed
// document keeps (glibc).
double HeapInUse() {
    const struct mallinfo2 info = mallinfo2();
    return static_cast<double>(info.uordblks + info.hblkhd);
}

struct Session {
    engine::EngineContext engine_;
    engine::Runtime& runtime = engine_.GetRuntime();
    engine::content::ContentLibrary& library =
        engine_.Provide(std::make_unique<engine::content::ContentLibrary>(ContentRoot()));
    Session() { library.Install(runtime.Scenes()); }
};

std::string SceneText() {
    std::ifstream in(ContentRoot() / "scenes" / "big.json", std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Reading and parsing the file as every first load does.
void BM_ParseSceneJson(benchmark::State& state) {
    double kept = 0;
    for (auto _ : state) {
        const double before = HeapInUse();
        engine::Result<engine::reflect::JsonDocument> document =
            engine::content::ReadContentDocument(ContentRoot(), "scenes/big.json");
        if (!document) {
            state.SkipWithError(document.error().c_str());
            break;
        }
        benchmark::DoNotOptimize(document->Root());
        // A load keeps its document; freeing it is not part of the parse.
        state.PauseTiming();
        kept = HeapInUse() - before;
        document = engine::reflect::JsonDocument();
        state.ResumeTiming();
    }
    state.counters["kept_KiB"] = kept / 1024;
    state.SetLabel(std::to_string(std::filesystem::file_size(ContentRoot() / "scenes" / "big.json") / 1024) +
                   " KiB");
}
BENCHMARK(BM_ParseSceneJson)->Unit(benchmark::kMillisecond);

// Baseline: the same file read and parsed by the JSON library's own parser.
void BM_ParseSceneJsonLibraryParser(benchmark::State& state) {
    const auto path = ContentRoot() / "scenes" / "big.json";
    double kept = 0;
    for (auto _ : state) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        const double before = HeapInUse();
        json document = json::parse(text.str());
        benchmark::DoNotOptimize(document);
        state.PauseTiming();
        kept = HeapInUse() - before;
        document = json();
        state.ResumeTiming();
    }
    state.counters["kept_KiB"] = kept / 1024;
}
BENCHMARK(BM_ParseSceneJsonLibraryParser)->Unit(benchmark::kMillisecond);

// Baseline: the content reader's tokenizer over the text in memory, with
// nothing built; the rest of BM_ParseSceneJson is the file read and the
// document.
void BM_TokenizeSceneJson(benchmark::State& state) {
    const std::string text = SceneText();
    for (auto _ : state) {
        // In place, in a copy of the text, as the reader does.
        std::string buffer = text;
        rapidjson::BaseReaderHandler<> nothing;
        rapidjson::InsituStringStream stream(buffer.data());
        rapidjson::Reader reader;
        const bool parsed = reader.Parse<engine::content::ContentTokenizerFlags>(stream, nothing);
        if (!parsed) {
            state.SkipWithError("the scene does not tokenize");
            break;
        }
    }
}
BENCHMARK(BM_TokenizeSceneJson)->Unit(benchmark::kMillisecond);

// A scene loaded again (a level replayed, the next level of a short
// sequence): the library keeps the parsed file while it is unchanged, so
// this is building plus a look at the file's size and time. Tearing the
// scene down is not timed.
void BM_LoadSceneInto(benchmark::State& state) {
    Session session;
    for (auto _ : state) {
        engine::Scene scene("big", "scenes/big.json", 0);
        engine::Status loaded;
        {
            engine::Runtime::ActivationBatch batch(session.runtime);
            loaded = session.library.LoadSceneInto("scenes/big.json", scene);
        }
        if (!loaded || scene.EntityCount() != kRoots * (1 + kChildren)) {
            state.SkipWithError(loaded.error().c_str());
            break;
        }
        state.PauseTiming();
        scene.DestroyAll();
        // A frame between loads, as in a game: the runtime drops what the
        // destroyed scene left in its queues.
        session.runtime.Step(1.0 / 60);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LoadSceneInto)->Unit(benchmark::kMillisecond);

// The first load of a scene in a run: read, parse, build, read every field,
// run the creation hooks.
void BM_FirstSceneLoad(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto session = std::make_unique<Session>();
        state.ResumeTiming();
        engine::Scene scene("big", "scenes/big.json", 0);
        engine::Status loaded;
        {
            engine::Runtime::ActivationBatch batch(session->runtime);
            loaded = session->library.LoadSceneInto("scenes/big.json", scene);
        }
        state.PauseTiming();
        if (!loaded) {
            state.SkipWithError(loaded.error().c_str());
            break;
        }
        scene.DestroyAll();
        session.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FirstSceneLoad)->Unit(benchmark::kMillisecond);

// The building alone, from a document parsed once: entities, components,
// fields, references and creation hooks.
// Times `load(scene)` into a fresh scene each iteration, the scene destroyed
// and a frame run between loads, as in a game: the runtime drops what the
// destroyed scene left in its queues.
template <typename Load>
void TimeBuilds(benchmark::State& state, Session& session, Load load) {
    for (auto _ : state) {
        engine::Scene scene("big", "scenes/big.json", 0);
        engine::Status loaded;
        {
            engine::Runtime::ActivationBatch batch(session.runtime);
            loaded = load(scene);
        }
        if (!loaded) {
            state.SkipWithError(loaded.error().c_str());
            break;
        }
        state.PauseTiming();
        scene.DestroyAll();
        session.runtime.Step(1.0 / 60);
        state.ResumeTiming();
    }
}

void BM_BuildFromParsedJson(benchmark::State& state) {
    Session session;
    const engine::Result<engine::reflect::JsonDocument> document =
        engine::content::ParseContentDocument(SceneText(), "scenes/big.json");
    if (!document) {
        state.SkipWithError(document.error().c_str());
        return;
    }
    TimeBuilds(state, session, [&](engine::Scene& scene) {
        return session.library.LoadSceneFromDocument(document->Root(), "scenes/big.json", scene);
    });
}
BENCHMARK(BM_BuildFromParsedJson)->Unit(benchmark::kMillisecond);

// The same from the JSON library's document, as the editor's undo steps
// load a scene: converted to the loader's document, then built.
void BM_BuildFromLibraryDocument(benchmark::State& state) {
    Session session;
    const json document = json::parse(SceneText());
    TimeBuilds(state, session, [&](engine::Scene& scene) {
        return session.library.LoadSceneFromJson(document, "scenes/big.json", scene);
    });
}
BENCHMARK(BM_BuildFromLibraryDocument)->Unit(benchmark::kMillisecond);

// What a game frame pays: the scene manager's load, which also destroys the
// previous copy of the scene.
void BM_SceneManagerLoadNow(benchmark::State& state) {
    Session session;
    for (auto _ : state) {
        if (!session.runtime.Scenes().LoadNow("scenes/big.json")) {
            state.SkipWithError("load failed");
            break;
        }
        state.PauseTiming();
        session.runtime.Step(1.0 / 60);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_SceneManagerLoadNow)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    engine::Log::ClearSinks();
    engine::Log::AddSink(std::make_shared<engine::ConsoleSink>(engine::LogLevel::Error));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ec;
    std::filesystem::remove_all(ContentRoot(), ec);
    return 0;
}
