// Pose presets: lookups by key, the authoring button that records the
// current silhouette, and the sample level's presets, which are what that
// button records with the figure posed as the silhouette.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>

#include "engine/anim/Animator.h"
#include "engine/core/Transform.h"
#include "engine/reflect/TypeRegistry.h"
#include "pose_v1/CollectionsHandler.h"
#include "pose_v1/Effector.h"
#include "pose_v1/EffectorSystem.h"
#include "pose_v1/MovingPoint.h"
#include "pose_v1/MovingPointsPresets.h"
#include "pose_v1/PoseLevelFixture.h"
#include "pose_v1/SavableManager.h"

namespace pose_v1 {
namespace {

using testing::PoseLevelTest;

void PressButton(engine::Object& target, const std::string& label) {
    for (const engine::reflect::ClassInfo* info = engine::reflect::TypeRegistry::Instance().ClassOf(target);
         info; info = info->Base()) {
        for (const engine::reflect::ButtonInfo& button : info->buttons) {
            if (button.label == label) {
                button.invoke(&target);
                return;
            }
        }
    }
    ADD_FAILURE() << "no button \"" << label << "\"";
}

void FillTwoLevels(MovingPointsPresets& presets) {
    auto girl = [](GirlsID id, std::vector<Preset> parts) {
        GirlsIDPreset g;
        g.id = id;
        g.bodyPresetParts = std::move(parts);
        return g;
    };
    auto silhouette = [](int number, std::vector<GirlsIDPreset> girls) {
        SilhouettePresets s;
        s.silhouetteNumber = number;
        s.girlsID = std::move(girls);
        return s;
    };
    LevelPresets level3;
    level3.levelID = 3;
    // Out of order and with a repeated limb: lookups go by key, first match.
    level3.silhouettes = {
        silhouette(1,
                   {girl(GirlsID::B1, {{BodyPart::LeftArm, {9, 9, 9}}}),
                    girl(GirlsID::A1, {{BodyPart::RightFoot, {1, 2, 3}}, {BodyPart::RightFoot, {7, 7, 7}}})}),
        silhouette(0, {girl(GirlsID::A1, {{BodyPart::LeftArm, {4, 5, 6}}})})};
    LevelPresets level0;
    level0.levelID = 0;
    presets.levels = {level3, level0};
}

TEST(MovingPointsPresetsTest, LooksUpByKeysAndNamesTheMissingOne) {
    MovingPointsPresets presets;
    FillTwoLevels(presets);
    struct Case {
        BodyPart part;
        int level, silhouette;
        GirlsID girl;
        const char* expected;  // a position, or the part of the error that names the missing key
    };
    const Case cases[] = {
        {BodyPart::RightFoot, 3, 1, GirlsID::A1, "(1.00, 2.00, 3.00)"},
        {BodyPart::LeftArm, 3, 1, GirlsID::B1, "(9.00, 9.00, 9.00)"},
        {BodyPart::LeftArm, 3, 0, GirlsID::A1, "(4.00, 5.00, 6.00)"},
        {BodyPart::LeftArm, 2, 0, GirlsID::A1, "no presets for level 2"},
        {BodyPart::LeftArm, 0, 0, GirlsID::A1, "level 0 has no presets for silhouette 0"},
        {BodyPart::LeftArm, 3, 0, GirlsID::B1, "silhouette 0 has no presets for figure B1"},
        {BodyPart::RightArm, 3, 1, GirlsID::A1, "figure A1 has no preset for RightArm"},
    };
    for (const Case& c : cases) {
        const engine::Result<engine::Vec3> found =
            presets.GetBodyPartPosition(c.part, c.level, c.silhouette, c.girl);
        const std::string got = found ? engine::math::ToString(*found) : found.error();
        EXPECT_NE(got.find(c.expected), std::string::npos) << got;
    }
}

TEST_F(PoseLevelTest, SavingRecordsExactlyTheCurrentSilhouetteOfTheChosenFigure) {
    StartSample([](nlohmann::json& scene) {
        OverrideSystem(scene, "SavableManager", {{"totalSilhouettesCount", 5}});
    });
    SavableManager& savable = Savable();
    ASSERT_NE(savable.Presets(), nullptr);
    // The count comes from the presets' entry for this level, not the editor's 5.
    EXPECT_EQ(savable.totalSilhouettesCount, 2);

    const std::vector<LevelPresets> before = savable.Presets()->levels;
    // Pose the hands somewhere new and record them as silhouette 2 of level 1.
    EffectorOf(BodyPart::LeftArm)->SetPosition({0.4f, 1.2f, 0.f});
    EffectorOf(BodyPart::RightArm)->SetPosition({-0.35f, 1.5f, 0.f});
    Step();
    savable.silhouetteNumber = 2;
    PressButton(savable, "Save Effectors Position");
    const std::vector<std::string> info = Log().Lines(engine::LogLevel::Info);
    EXPECT_NE(std::find(info.begin(), info.end(), "0 1"), info.end())
        << "the zero-based level and silhouette";

    const MovingPointsPresets& after = *savable.Presets();
    ASSERT_EQ(after.levels.size(), 1u);
    const LevelPresets& level = after.levels[0];
    ASSERT_EQ(level.silhouettes.size(), 2u);
    // Silhouette 1 is untouched.
    EXPECT_EQ(level.silhouettes[0].girlsID[0].bodyPresetParts.size(),
              before[0].silhouettes[0].girlsID[0].bodyPresetParts.size());
    for (size_t i = 0; i < level.silhouettes[0].girlsID[0].bodyPresetParts.size(); ++i)
        EXPECT_EQ(level.silhouettes[0].girlsID[0].bodyPresetParts[i].positionPreset,
                  before[0].silhouettes[0].girlsID[0].bodyPresetParts[i].positionPreset);
    // Silhouette 2 holds the four markers, in the shared list's order, where they stand now.
    const std::vector<Preset>& recorded = level.silhouettes[1].girlsID[0].bodyPresetParts;
    const auto& markers = Collections().listsAndArrays.allMovingPoints;
    ASSERT_EQ(recorded.size(), markers.size());
    for (size_t i = 0; i < recorded.size(); ++i) {
        EXPECT_EQ(recorded[i].bodyPart, markers[i]->bodyPart);
        EXPECT_TRUE(engine::math::Approximately(recorded[i].positionPreset, markers[i]->Position()));
    }

    // Another figure gets an entry of its own beside the first (no markers of it here).
    savable.savableID = GirlsID::B1;
    PressButton(savable, "Save Effectors Position");
    ASSERT_EQ(level.silhouettes[1].girlsID.size(), 2u);
    EXPECT_EQ(level.silhouettes[1].girlsID[1].id, GirlsID::B1);
    EXPECT_TRUE(level.silhouettes[1].girlsID[1].bodyPresetParts.empty());
    EXPECT_EQ(level.silhouettes[1].girlsID[0].bodyPresetParts.size(), 4u);
}

// The sample's targets are the limb ends of its silhouette in each pose
// (Blend 0, then 1), recorded through the authoring button. Run with
// LIMBER_WRITE_POSE_PRESETS=1 to write the asset after changing the figure,
// the clips or the scene.
TEST_F(PoseLevelTest, SamplePresetsAreTheSilhouettePosesAsRecorded) {
    StartSample([](nlohmann::json& scene) { OverrideSystem(scene, "EffectorSystem", {{"editMode", true}}); });
    SavableManager& savable = Savable();
    const nlohmann::json committed = savable.Presets()->ToContentJson();
    savable.Presets()->levels.clear();

    engine::Entity* silhouette = Named("Silhouette");
    auto* animator = silhouette->GetComponent<engine::anim::Animator>();
    ASSERT_NE(animator, nullptr);
    const char* ends[] = {"Hips/Spine/Chest/LeftUpperArm/LeftLowerArm/LeftHand",
                          "Hips/Spine/Chest/RightUpperArm/RightLowerArm/RightHand",
                          "Hips/LeftUpperLeg/LeftLowerLeg/LeftFoot",
                          "Hips/RightUpperLeg/RightLowerLeg/RightFoot"};
    const BodyPart parts[] = {BodyPart::LeftArm, BodyPart::RightArm, BodyPart::LeftFoot, BodyPart::RightFoot};
    for (int pose = 0; pose < 2; ++pose) {
        animator->SetEnabled(true);
        animator->SetFloat("Blend", static_cast<float>(pose));
        Step();
        for (int i = 0; i < 4; ++i) {
            const engine::Vec3 end = silhouette->GetTransform().Find(ends[i])->Position();
            Effector* effector = EffectorOf(parts[i]);
            effector->SetPosition({end.x, end.y, effector->Position().z});
        }
        Step();
        savable.silhouetteNumber = pose + 1;
        PressButton(savable, "Save Effectors Position");
    }
    const nlohmann::json recorded = savable.Presets()->ToContentJson();
    if (const char* write = std::getenv("LIMBER_WRITE_POSE_PRESETS"); write && *write) {
        std::ofstream(std::string(LIMBER_CONTENT_DIR) + "/assets/pose/sample_level_presets.json")
            << recorded.dump(1) << "\n";
        GTEST_SKIP() << "written";
    }
    ASSERT_EQ(recorded["fields"]["levels"].size(), 1u);
    // Float text may differ in the last digit between runs of the writer.
    const nlohmann::json& want = committed["fields"]["levels"];
    const nlohmann::json& got = recorded["fields"]["levels"];
    ASSERT_EQ(want.size(), got.size()) << "rerun with LIMBER_WRITE_POSE_PRESETS=1";
    for (size_t s = 0; s < 2; ++s) {
        const nlohmann::json& w = want[0]["silhouettes"][s]["girlsID"][0]["bodyPresetParts"];
        const nlohmann::json& g = got[0]["silhouettes"][s]["girlsID"][0]["bodyPresetParts"];
        ASSERT_EQ(w.size(), g.size());
        for (size_t i = 0; i < w.size(); ++i) {
            EXPECT_EQ(w[i]["bodyPart"], g[i]["bodyPart"]);
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR(w[i]["positionPreset"][k].get<float>(), g[i]["positionPreset"][k].get<float>(),
                            1e-4f)
                    << "silhouette " << s << " limb " << i << ": rerun with LIMBER_WRITE_POSE_PRESETS=1";
        }
    }
}

}  // namespace
}  // namespace pose_v1
