/*
 * Builds the three-bone rig and the constant pose clips for the animation tests, and compares
 * rotations for them. A test derives from RigTest, whose SetUp fills the bone pointers, then plays
 * or samples clips from PoseClip and checks the bones with SameRotation. Curve paths start below
 * the root, so the spine is "Hips/Spine" and the name "Rig" is not part of it.
 */
#pragma once
// A small rig built in code (Rig > Hips > Spine, Hips > Leg) inside its own
// engine, and pose clips made from a few Euler rotations.
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>

#include "engine/anim/AnimationClip.h"
#include "engine/core/EngineContext.h"
#include "engine/core/Entity.h"
#include "engine/core/Math.h"
#include "engine/core/Runtime.h"
#include "engine/core/Transform.h"

namespace anim_test {

using engine::Quat;
using engine::Transform;
using engine::Vec3;

struct BoneRotation {
    std::string path;
    Vec3 euler;
};

// A clip holding each rotation as one key at time 0.
inline std::unique_ptr<engine::anim::AnimationClip> PoseClip(const std::string& name,
                                                             std::initializer_list<BoneRotation> bones) {
    auto clip = std::make_unique<engine::anim::AnimationClip>(name);
    for (const BoneRotation& b : bones) {
        const Quat q = engine::math::Euler(b.euler);
        const float values[] = {q.x, q.y, q.z, q.w};
        for (int c = 0; c < 4; ++c) {
            // Relies on RotationX, Y, Z and W being consecutive enumerators in the order of
            // values, so c = 3 pairs RotationW with q.w.
            const auto property = static_cast<engine::anim::CurveProperty>(
                static_cast<int>(engine::anim::CurveProperty::RotationX) + c);
            clip->SetCurve(b.path, property, engine::anim::AnimationCurve({{0.f, values[c]}}));
        }
    }
    return clip;
}

// Rotations compared as rotations: q and -q are the same one.
inline ::testing::AssertionResult SameRotation(const Quat& actual, const Quat& expected,
                                               float tolerance = 1e-4f) {
    // The dot product is the cosine of half the angle between the two, so the default tolerance
    // accepts about 1.6 degrees. Both arguments must be unit quaternions; a shortened one fails
    // even when its direction is right.
    const float d = std::abs(glm::dot(actual, expected));
    if (d > 1.f - tolerance)
        return ::testing::AssertionSuccess();
    const Vec3 a = engine::math::ToEuler(actual), e = engine::math::ToEuler(expected);
    return ::testing::AssertionFailure() << "rotation (" << a.x << ", " << a.y << ", " << a.z
                                         << "), expected (" << e.x << ", " << e.y << ", " << e.z << ")";
}

struct RigTest : ::testing::Test {
    engine::EngineContext engine_;
    // Bound from engine_, so it must stay declared after it: members are initialised in
    // declaration order.
    engine::Runtime& runtime = engine_.GetRuntime();
    engine::Entity* rig = nullptr;
    Transform* hips = nullptr;
    Transform* spine = nullptr;
    Transform* leg = nullptr;

    void SetUp() override {
        runtime.Scenes().CreateScene("anim test");
        rig = engine::Entity::Create("Rig");
        hips = &engine::Entity::Create("Hips", &rig->GetTransform())->GetTransform();
        hips->SetLocalPosition({0, 0.95f, 0});
        spine = &engine::Entity::Create("Spine", hips)->GetTransform();
        spine->SetLocalPosition({0, 0.1f, 0});
        leg = &engine::Entity::Create("Leg", hips)->GetTransform();
        leg->SetLocalPosition({0.09f, -0.06f, 0});
    }
};

}  // namespace anim_test
