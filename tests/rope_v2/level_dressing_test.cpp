// What a composed rope level is dressed with: a snap effect made beside
// every limb marker, and a pose picture for every pose of a longer level.
#include <gtest/gtest.h>

#include <string>

#include "engine/render/Sprite.h"
#include "engine/ui/Image.h"
#include "rope_v2/ParticleAttach.h"
#include "rope_v2/RopeTest.h"
#include "rope_v2/ScreenshotsUV.h"

namespace rope_v2::testing {
namespace {

using RopeLevelDressingTest = RopeTest;

// Each limb starts with a single child, its marker, so the effect the generator adds has to land
// at child index 1. A count of 2 rules out both a missing effect and a second one on the same
// limb.
TEST_F(RopeLevelDressingTest, EveryLimbMarkerGetsOneSnapEffectForItsLimbBesideIt) {
    std::string limbs;
    for (pose_v1::BodyPart part : kLimbs) {
        const std::string name = pose_v1::BodyPartName(part);
        // The entry ends in a comma because the Effects entity always follows the limbs in the
        // list passed to Load.
        limbs += R"({"name": ")" + name + R"(", "children": [{"name": "Marker", "components": [
                      {"type": "AlwaysOnDisplay", "fields": {"bodyPart": ")" +
                 name + R"("}}]}]}, )";
    }
    Load(limbs + R"({"name": "Effects", "components": [{"type": "ParticlesGenerator", "fields": {
                      "particleTemplate": {"template": "templates/rope_snap_effect.json"}}}]})");
    for (pose_v1::BodyPart part : kLimbs) {
        engine::Transform& limb = Named(pose_v1::BodyPartName(part))->GetTransform();
        ASSERT_EQ(limb.ChildCount(), 2) << "the marker and one effect";
        auto* effect = limb.GetChild(1)->GetEntity()->GetComponent<ParticleAttach>();
        ASSERT_NE(effect, nullptr);
        EXPECT_EQ(effect->bodyPart, part);
        ASSERT_NE(effect->Effect(), nullptr) << "injected like any component";
        // Playing through the attach and then asking the effect itself shows that both act on the
        // same particle system.
        effect->PlayParticleSystem();
        EXPECT_TRUE(effect->Effect()->IsPlaying());
    }
}

// The image's own picture, two following images and one shared sprite make four poses: circle,
// key_open, key_locked, then ring once the following images are used up.
TEST_F(RopeLevelDressingTest, EachLaterPoseShowsItsOwnPictureThenTheSharedOne) {
    Load(R"({"name": "Picture", "components": [{"type": "ScreenshotsUV", "fields": {
              "borderObject": {"ref": "border"}, "spriteRenderer": {"ref": "image", "component": "Image"},
              "spriteImage": {"asset": "assets/ui/ring.json"},
              "followingImages": [{"asset": "assets/ui/key_open.json"}, {"asset": "assets/ui/key_locked.json"}]}}],
            "children": [{"id": "border", "name": "Border", "children": [
              {"id": "image", "name": "Image", "components": [{"type": "RectTransform"},
                {"type": "Image", "fields": {"sprite": {"asset": "assets/ui/circle.json"}}}]}]}]})");
    auto* picture = Find<ScreenshotsUV>("Picture");
    auto* image = picture->spriteRenderer.Get();
    // A missing sprite reads as "none", so a lost picture fails with a readable value instead of a
    // null dereference.
    auto shown = [&] { return image->GetSprite() ? image->GetSprite()->Path() : std::string("none"); };
    EXPECT_FALSE(picture->borderObject->ActiveSelf()) << "hidden until the level shows it";
    picture->ShowUV();
    EXPECT_EQ(shown(), "assets/ui/circle.json") << "the first pose keeps the image's own picture";
    for (const char* expected :
         {"assets/ui/key_open.json", "assets/ui/key_locked.json", "assets/ui/ring.json"}) {
        // UnShowUV comes before the change and ShowUV is not called again, so
        // ChangeCurrentSilhouette itself has to leave the border active.
        picture->UnShowUV();
        picture->ChangeCurrentSilhouette();
        EXPECT_TRUE(picture->borderObject->ActiveSelf());
        EXPECT_EQ(shown(), expected);
    }
}

}  // namespace
}  // namespace rope_v2::testing
