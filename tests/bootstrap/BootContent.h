#pragma once
// A small game content folder for start-up and progression tests: the first
// scene, a first-version sequence a1..aN and a second-version sequence
// b1..bM, each level scene with the full system entity, and SDK settings
// that bring the publisher up at once unless a test says otherwise.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "bootstrap/SceneProgression.h"
#include "engine/core/Entity.h"
#include "engine/core/Scene.h"
#include "engine/prefs/Prefs.h"
#include "engine/sdk/Sdks.h"
#include "monetization/AdsSystem.h"
#include "support/SceneFixture.h"

namespace bootstrap::testing {

namespace fs = std::filesystem;
using Json = nlohmann::json;

inline void WriteJson(const fs::path& file, const Json& j) {
    fs::create_directories(file.parent_path());
    std::ofstream(file) << j.dump(2);
}

inline void WriteBootContent(const fs::path& root, int firstCount, int secondCount) {
    Json build = {{"scenes", {"scenes/first.json"}}};
    Json first = Json::array(), second = Json::array();
    auto level = [&](const std::string& name, Json& sequence) {
        const std::string path = "scenes/" + name + ".json";
        WriteJson(root / path,
                  {{"entities",
                    {{{"template", "templates/system.json"}, {"id", "system"}, {"name", "System"}},
                     {{"name", name}}}}});
        build["scenes"].push_back(path);
        sequence.push_back({{"scenePath", path}});
    };
    for (int i = 1; i <= firstCount; ++i)
        level("a" + std::to_string(i), first);
    for (int i = 1; i <= secondCount; ++i)
        level("b" + std::to_string(i), second);
    WriteJson(root / "build.json", build);
    WriteJson(
        root / "assets/config.json",
        {{"type", "SceneConfigData"}, {"fields", {{"_firstVersion", first}, {"_secondVersion", second}}}});
    const Json config = {{"asset", "assets/config.json"}};
    WriteJson(root / "templates/system.json",
              {{"entity",
                {{"name", "System"},
                 {"components",
                  {{{"type", "MonoDI"}},
                   {{"type", "SceneProgression"}, {"fields", {{"_config", config}}}},
                   {{"type", "AdsSystem"}},
                   {{"type", "AnalyticsHandler"}},
                   {{"type", "MoneySystem"}},
                   {{"type", "WaitSystem"}}}}}}});
    WriteJson(
        root / "templates/system_first.json",
        {{"entity",
          {{"name", "System"},
           {"components",
            {{{"type", "MonoDI"}}, {{"type", "SceneProgression"}, {"fields", {{"_config", config}}}}}}}}});
    WriteJson(root / "scenes/first.json",
              {{"entities",
                {{{"template", "templates/system_first.json"}, {"id", "system"}, {"name", "System"}},
                 {{"name", "FirstScene"},
                  {"components", {{{"type", "FirstScene"}, {"fields", {{"_config", config}}}}}}}}}});
    WriteJson(root / "settings.json", {{"publisher", {{"init_delay", 0}}}, {"ads", {{"seconds", 0.5}}}});
}

// A headless host on that content, stepping 1/8 s frames so that seconds of
// the engine clock fall on frame boundaries.
class BootFixture : public limber::testing::SceneFixture {
  protected:
    static constexpr double kFrame = 0.125;

    void SetUp() override {
        SceneFixture::SetUp();
        // The advert provider lives for the process; each test is a run of its own.
        monetization::AdsSystem::SetProvider(nullptr);
        WriteBootContent(content_.Path(), 3, 2);
    }

    // Settings of the data folder, over those of the content.
    void DataSettings(const Json& settings) { WriteJson(DataDir() / "settings.json", settings); }
    // Values stored by earlier runs.
    void StoredInts(const std::vector<std::pair<std::string, int>>& values) {
        engine::Prefs prefs(DataDir());
        for (const auto& [key, value] : values)
            prefs.SetInt(key, value);
        prefs.Save();
    }

    bool Boot(std::vector<std::string> remote = {}, std::string ads = {}) {
        engine::app::HostOptions options;
        options.fixedDt = kFrame;
        options.remote = std::move(remote);
        options.ads = std::move(ads);
        return Start({}, content_.Path(), options);
    }
    // Steps until a scene of that name is active (at most 10 s of frames).
    bool StepUntilScene(const std::string& name) {
        return StepUntil([&] { return SceneName() == name && Progression(); }, 80);
    }

    std::string SceneName() {
        engine::Scene* scene = ActiveScene();
        return scene ? scene->Name() : std::string();
    }
    SceneProgression* Progression() {
        engine::Scene* scene = ActiveScene();
        if (!scene)
            return nullptr;
        return dynamic_cast<SceneProgression*>(scene->FindActive(engine::Entity::IsA<SceneProgression>()));
    }
    int StoredInt(const std::string& key, int fallback) { return Host().GetPrefs().GetInt(key, fallback); }
    engine::sdk::Journal& Journal() { return engine::sdk::Sdks::Current().journal; }

    // "sdk.call" of the journal from the first entry named `from` on.
    std::vector<std::string> CallsFrom(const std::string& from) {
        const auto all = Journal().Calls();
        auto it = std::find(all.begin(), all.end(), from);
        return std::vector<std::string>(it, all.end());
    }

    limber::testing::TempDir content_;
};

}  // namespace bootstrap::testing
