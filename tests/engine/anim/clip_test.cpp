/*
 * Tests animation curves and clips without an animator: interpolation, time wrapping, property
 * checks, saving and loading as JSON, and the mending of quaternion signs. The loading tests write
 * a file into a temporary directory and read it back through a ContentLibrary. The tests based on
 * RigTest sample a clip straight onto the rig and check the bones.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "anim_fixture.h"
#include "engine/anim/AnimationClip.h"
#include "engine/content/ContentLibrary.h"
#include "engine/core/Log.h"
#include "support/SceneFixture.h"

using namespace engine;
using namespace engine::anim;
using anim_test::PoseClip;
using anim_test::RigTest;
using anim_test::SameRotation;

namespace {

std::string ReadText(const std::filesystem::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteText(const std::filesystem::path& p, const std::string& text) {
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p) << text;
}

AnimationCurve Keys(std::vector<Keyframe> keys) {
    return AnimationCurve(std::move(keys));
}

}  // namespace

TEST(AnimationCurveTest, LinearBetweenKeysAndHeldBeyondThem) {
    AnimationCurve curve;
    // The times arrive as 3, 0, 1, 1: the curve has to sort them, and the second key at 1 replaces
    // the 99, which leaves three.
    curve.AddKey(3, 30);
    curve.AddKey(0, 0);
    curve.AddKey(1, 99);
    curve.AddKey(1, 10);  // same time: replaces
    ASSERT_EQ(curve.KeyCount(), 3u);
    struct Case {
        float time, value;
    };
    // At 0.5 the value is halfway from 0 to 10, so 5; at 2 it is halfway between the keys at 1 and
    // 3, so 20. Before the first key and after the last, the end values hold.
    for (const Case c :
         {Case{-1, 0}, Case{0, 0}, Case{0.5f, 5}, Case{1, 10}, Case{2, 20}, Case{3, 30}, Case{5, 30}})
        EXPECT_FLOAT_EQ(curve.Evaluate(c.time), c.value) << "t = " << c.time;
    EXPECT_FLOAT_EQ(Keys({{2, 7}}).Evaluate(-4), 7);
    EXPECT_FLOAT_EQ(AnimationCurve().Evaluate(1), 0);
}

TEST(AnimationClipTest, WrapModesMapTimeIntoTheClip) {
    AnimationClip clip("wrap");
    clip.SetCurve("", CurveProperty::PositionX, Keys({{0, 0}, {2, 1}}));
    struct Case {
        WrapMode mode;
        float time, expected;
    };
    // The clip is 2 long. Loop takes 3 to 3 - 2 = 1 and -0.5 to 1.5, not to a negative time.
    // PingPong has a period of 4: 3 is on the way back at 4 - 3 = 1, and 5 is 1 into the next
    // round.
    const Case cases[] = {
        {WrapMode::Once, 3, 2},        {WrapMode::Once, -1, 0},    {WrapMode::Loop, 3, 1},
        {WrapMode::Loop, -0.5f, 1.5f}, {WrapMode::PingPong, 3, 1}, {WrapMode::PingPong, 5, 1},
    };
    for (const Case& c : cases) {
        clip.SetWrap(c.mode);
        EXPECT_FLOAT_EQ(clip.WrapTime(c.time), c.expected)
            << "mode " << static_cast<int>(c.mode) << ", t = " << c.time;
    }
    // Without curves the length to wrap by is zero, and the result must still be a plain 0.
    AnimationClip empty("empty");
    EXPECT_FLOAT_EQ(empty.WrapTime(3), 0);
}

TEST(AnimationClipTest, SetCurveChecksTheComponentTypeAndEmptyCurvesRemove) {
    AnimationClip clip("c");
    clip.SetCurve("Hips", typeid(Transform), "localPosition.y", Keys({{0, 1}}));
    clip.SetCurve("Hips", typeid(Entity), "active", Keys({{0, 1}}));
    // A real property on the wrong component type, then an unknown property on the right one. Both
    // throw without adding a curve, so the count below is still 2.
    EXPECT_THROW(clip.SetCurve("Hips", typeid(Entity), "localPosition.y", Keys({{0, 1}})),
                 std::invalid_argument);
    EXPECT_THROW(clip.SetCurve("Hips", typeid(Transform), "localPosition.q", Keys({{0, 1}})),
                 std::invalid_argument);
    ASSERT_EQ(clip.Curves().size(), 2u);
    const uint64_t before = clip.Revision();
    clip.SetCurve("Hips", typeid(Transform), "localPosition.y", AnimationCurve());
    ASSERT_EQ(clip.Curves().size(), 1u);
    EXPECT_EQ(clip.Curves()[0].property, CurveProperty::Active);
    EXPECT_NE(clip.Revision(), before);
}

TEST(AnimationClipTest, SavedClipLoadsBackEqualAndSavesToTheSameText) {
    limber::testing::TempDir dir;
    AnimationClip clip("Vorla-Animation");
    clip.SetLegacy(true);
    clip.SetFrameRate(30);
    clip.SetWrap(WrapMode::Loop);
    clip.SetCurve("Hips/Spine", CurveProperty::RotationZ, Keys({{0, 0.1f}, {0.5f, -0.3f}}));
    // A third has no finite decimal form, so this key comes back equal only if enough digits are
    // written to restore the same float.
    clip.SetCurve("", CurveProperty::PositionY, Keys({{0, 0.95f}, {1.f / 3.f, 1.2f}}));
    clip.SetCurve("Hips/Leg", CurveProperty::Active, Keys({{0, 1}, {0.25f, 0}}));
    const std::filesystem::path file = dir.Path() / "clips" / "recorded.json";
    std::filesystem::create_directories(file.parent_path());
    ASSERT_TRUE(clip.Save(file).ok());
    const std::string text = ReadText(file);
    // Widened to double, 0.1f would print as 0.10000000149011612; the shortest form that restores
    // the float is 0.1. The match includes the line break and the indentation.
    EXPECT_NE(text.find("[0, 0.1],\n          [0.5, -0.3]"), std::string::npos)
        << "floats at their shortest:\n"
        << text;

    EngineContext engine;
    content::ContentLibrary library(dir.Path());
    const Result<content::DataAsset*> loaded = library.LoadAsset("clips/recorded.json");
    ASSERT_TRUE(loaded.ok()) << loaded.error();
    const auto* back = dynamic_cast<AnimationClip*>(*loaded);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->Name(), "Vorla-Animation");
    EXPECT_TRUE(back->Legacy());
    EXPECT_EQ(back->FrameRate(), 30.f);
    EXPECT_EQ(back->Wrap(), WrapMode::Loop);
    EXPECT_EQ(back->Curves(), clip.Curves());
    EXPECT_EQ(back->ToJsonText(), text);
}

TEST(AnimationClipTest, MalformedClipsNameTheFileThePlaceAndTheExpectation) {
    struct Case {
        const char* what;
        std::string curves;
        std::vector<std::string> fragments;
    };
    const std::string ok = R"({"path": "Hips", "property": "localPosition.x", "keys": [[0, 1]]})";
    // Each entry holds one mistake and the pieces the message must contain: the place, counted
    // from zero, and what was expected there. The duplicate case joins two copies of a valid
    // curve, so the error belongs to the second, curves[1].
    const Case cases[] = {
        {"keys out of order",
         R"([{"path": "Hips", "property": "localPosition.x", "keys": [[0, 1], [0, 2]]}])",
         {"curves[0].keys[1]", "after the previous key"}},
        {"unknown property",
         R"([{"path": "Hips", "property": "localRotation.q", "keys": [[0, 1]]}])",
         {"curves[0].property", "one of localPosition.x"}},
        {"key of one number",
         R"([{"path": "Hips", "property": "localPosition.x", "keys": [[0]]}])",
         {"curves[0].keys[0]", "[time, value]"}},
        {"no keys",
         R"([{"path": "Hips", "property": "localPosition.x", "keys": []}])",
         {"curves[0].keys", "non-empty"}},
        {"a curve given twice", "[" + ok + ", " + ok + "]", {"curves[1]", "given twice"}},
        {"no path", R"([{"property": "localPosition.x", "keys": [[0, 1]]}])", {"curves[0]", "\"path\""}},
        {"a stray key",
         R"([{"path": "", "property": "active", "keys": [[0, 1]], "ease": 1}])",
         {"curves[0].ease", "path, property, keys"}},
    };
    for (const Case& c : cases) {
        // A new directory and library for each case, so a result from the previous file cannot be
        // returned for the same name.
        limber::testing::TempDir dir;
        WriteText(dir.Path() / "clips" / "bad.json",
                  std::string(R"({"type": "AnimationClip", "fields": {"curves": )") + c.curves + "}}");
        EngineContext engine;
        content::ContentLibrary library(dir.Path());
        const Result<content::DataAsset*> loaded = library.LoadAsset("clips/bad.json");
        ASSERT_FALSE(loaded.ok()) << c.what;
        EXPECT_NE(loaded.error().find("clips/bad.json"), std::string::npos)
            << c.what << ": " << loaded.error();
        for (const std::string& fragment : c.fragments)
            EXPECT_NE(loaded.error().find(fragment), std::string::npos) << c.what << ": " << loaded.error();
    }
}

TEST(AnimationClipTest, QuaternionContinuityMendsSignFlipsBetweenKeys) {
    const Quat a = math::Euler(0, 0, 10), b = math::Euler(0, 0, 30), c = math::Euler(0, 0, 50);
    struct Case {
        const char* what;
        std::vector<Quat> keys;
    };
    // Neighbouring keys have a dot product of cos 10 degrees = 0.985, negative when one sign is
    // flipped. In the run, -b becomes b, and -c must then be compared with the mended b; against
    // the original -b it would look right and stay flipped. With -a first, b and c are the ones
    // that change.
    const Case cases[] = {
        {"one flipped key", {a, -b, c}},
        {"a run of flipped keys", {a, -b, -c}},
        {"no flip", {a, b, c}},
        {"the first key flipped", {-a, b, c}},
    };
    for (const Case& k : cases) {
        AnimationClip clip("q");
        for (int comp = 0; comp < 4; ++comp) {
            AnimationCurve curve;
            for (size_t i = 0; i < k.keys.size(); ++i)
                curve.AddKey(static_cast<float>(i), k.keys[i][comp]);
            clip.SetCurve(
                "Hips", static_cast<CurveProperty>(static_cast<int>(CurveProperty::RotationX) + comp), curve);
        }
        clip.EnsureQuaternionContinuity();
        auto keyAt = [&](size_t i) {
            auto v = [&](CurveProperty p) { return clip.FindCurve("Hips", p)->Keys()[i].value; };
            return Quat(v(CurveProperty::RotationW), v(CurveProperty::RotationX), v(CurveProperty::RotationY),
                        v(CurveProperty::RotationZ));
        };
        for (size_t i = 0; i < k.keys.size(); ++i) {
            // This check ignores sign, so it only shows that the rotation is unchanged; the dot
            // product below shows that neighbours agree in sign.
            EXPECT_TRUE(SameRotation(keyAt(i), k.keys[i])) << k.what << ", key " << i;
            if (i > 0) {
                EXPECT_GT(glm::dot(keyAt(i), keyAt(i - 1)), 0.f) << k.what << ", key " << i;
            }
        }
        EXPECT_FLOAT_EQ(keyAt(0).w, k.keys[0].w) << k.what << ": the first key sets the sign";
    }
}

TEST_F(RigTest, QuaternionContinuityMakesSamplingTurnTheShortWay) {
    // Unmended, the halfway mean of the components would be a turn of about -160 degrees, the long
    // way round. With the second key's sign mended it is 20. That mean is only 0.996 long, so the
    // sampled rotation also has to be normalised to pass.
    const Quat from = math::Euler(0, 0, 10), to = -math::Euler(0, 0, 30);
    AnimationClip clip("q");
    const CurveProperty props[] = {CurveProperty::RotationX, CurveProperty::RotationY,
                                   CurveProperty::RotationZ, CurveProperty::RotationW};
    for (int comp = 0; comp < 4; ++comp)
        clip.SetCurve("Hips", props[comp], Keys({{0, from[comp]}, {1, to[comp]}}));
    clip.EnsureQuaternionContinuity();
    clip.SampleAnimation(rig->GetTransform(), 0.5f);
    EXPECT_TRUE(SameRotation(hips->LocalRotation(), math::Euler(0, 0, 20)));
}

TEST_F(RigTest, SamplingPosesNamedBonesAndSkipsMissingOnesWithAWarning) {
    ScopedLogCapture log;
    auto clip = PoseClip("pose", {{"Hips/Spine", {0, 0, 40}}, {"Hips/Tail", {0, 0, 90}}, {"", {0, 90, 0}}});
    clip->SetCurve("Hips/Leg", CurveProperty::Active, Keys({{0, 1}, {1, 0}}));
    const Vec3 spineAt = spine->LocalPosition();
    // Time 1 falls on the leg's last key, where Active is 0 and the entity is switched off. The
    // rotation keys at 0 are held until then, and the missing Tail does not stop the other curves
    // from being applied.
    clip->SampleAnimation(rig->GetTransform(), 1);
    EXPECT_TRUE(SameRotation(spine->LocalRotation(), math::Euler(0, 0, 40)));
    EXPECT_TRUE(SameRotation(rig->GetTransform().LocalRotation(), math::Euler(0, 90, 0)));
    EXPECT_EQ(spine->LocalPosition(), spineAt) << "channels the clip has no curve for stay";
    EXPECT_FALSE(leg->GetEntity()->ActiveSelf());
    EXPECT_EQ(log->Count(LogLevel::Warning, "Hips/Tail"), 1);
}
