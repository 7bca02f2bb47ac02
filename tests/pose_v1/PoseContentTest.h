#pragma once
// First-version level pieces loaded from scene JSON over the game's own
// content (templates, assets, clips), behind the system template, on the
// monetization fixture's runtime with its in-memory preferences and SDK
// stand-ins. Frames are 1/60 s here unless a test steps otherwise.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/content/ContentLibrary.h"
#include "framework/di/MonoDI.h"
#include "framework/utils/EntityUtils.h"
#include "monetization/MonetizationTest.h"

namespace pose_v1::testing {

class PoseContentTest : public monetization::testing::MonetizationTest {
  protected:
    static constexpr double kFrame60 = 1.0 / 60.0;

    PoseContentTest()
        : library(engine_.Provide(std::make_unique<engine::content::ContentLibrary>(LIMBER_CONTENT_DIR))) {}

    // Loads `entities` (a JSON array of scene entities) after the system
    // template into a new scene and runs its first frame.
    void Load(const std::string& entities) {
        nlohmann::json list = nlohmann::json::parse(entities);
        nlohmann::json system = nlohmann::json::object();
        system["template"] = "templates/system.json";
        system["id"] = "system";
        system["name"] = "System";
        list.insert(list.begin(), system);
        nlohmann::json document = nlohmann::json::object();
        document["entities"] = list;
        rt.Scenes().CreateScene("level");
        const engine::Status loaded =
            library.LoadSceneFromJson(document, "test scene", *rt.Scenes().ActiveScene());
        ASSERT_TRUE(loaded.ok()) << loaded.error();
        Frames();
    }

    void Frames(int count = 1) {
        for (int i = 0; i < count; ++i)
            rt.Step(kFrame60);
    }

    // The first active component of type T in the scene.
    template <typename T>
    T* First() {
        const std::vector<T*> found = framework::EntityUtils::Find<T>();
        return found.empty() ? nullptr : found.front();
    }

    framework::SignalBus& Bus() { return framework::MonoDI::Instance()->Signals(); }
    int Errors(std::string_view fragment) { return log->Count(engine::LogLevel::Error, fragment); }
    int Warnings(std::string_view fragment) { return log->Count(engine::LogLevel::Warning, fragment); }

    engine::content::ContentLibrary& library;
};

}  // namespace pose_v1::testing
