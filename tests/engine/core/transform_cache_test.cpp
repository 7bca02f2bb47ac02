// The cached world pose of a transform: after any change above or at it (a
// grandparent's pose, a reparenting, a detach) a grandchild reads exactly
// what composing the local poses from the root gives, never a stale value.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/EngineContext.h"
#include "engine/core/Entity.h"
#include "engine/core/Runtime.h"
#include "engine/core/Transform.h"

using namespace engine;

namespace {

// The world pose by walking the chain on every read, the computation the
// cache stands in for.
struct Pose {
    Mat4 matrix;
    Vec3 position;
    Quat rotation;
    Vec3 scale;
};

// Goes up to the root by recursion and multiplies on the way back down, reading only local values,
// so a stale cache can't affect it.
Pose Walk(const Transform& t) {
    // Scale is applied first, then rotation, then translation. Another order would give a
    // different matrix for the same local pose.
    const Mat4 local = glm::translate(Mat4(1.f), t.LocalPosition()) * glm::mat4_cast(t.LocalRotation()) *
                       glm::scale(Mat4(1.f), t.LocalScale());
    // A root returns its local values as they are, without multiplying by an identity.
    if (!t.Parent())
        return {local, t.LocalPosition(), t.LocalRotation(), t.LocalScale()};
    const Pose parent = Walk(*t.Parent());
    // The 1 in the fourth component lets the parent's translation act on the point. Scale is
    // multiplied axis by axis and ignores rotation, so it is an approximation once a turned child
    // sits under an uneven scale.
    return {parent.matrix * local, Vec3(parent.matrix * Vec4(t.LocalPosition(), 1.f)),
            parent.rotation * t.LocalRotation(), parent.scale * t.LocalScale()};
}

// The same four values in the same order as Walk, but from the transform's own getters, which are
// what is being tested.
Pose Read(const Transform& t) {
    return {t.LocalToWorldMatrix(), t.Position(), t.Rotation(), t.LossyScale()};
}

struct TransformCacheTest : ::testing::Test {
    engine::EngineContext engine_;
    engine::Runtime& rt = engine_.GetRuntime();
    void SetUp() override { rt.Scenes().CreateScene("test"); }
    // No Step follows to carry out the deferred destruction, so it is flushed here.
    void TearDown() override {
        rt.Scenes().UnloadAll();
        rt.FlushDestroyed();
    }
};

// grand -> parent -> child, and a second root `other` to move things under.
struct Chain {
    Transform* grand;
    Transform* parent;
    Transform* child;
    Transform* other;
};

// Every link gets a position, and the rotations and scales differ from link to link, so a link
// that is left out or applied in the wrong order changes the grandchild's pose.
Chain MakeChain() {
    Entity* grand = Entity::Create("grand");
    Entity* parent = Entity::Create("parent", &grand->GetTransform());
    Entity* child = Entity::Create("child", &parent->GetTransform());
    Entity* other = Entity::Create("other");
    grand->GetTransform().SetLocalPosition({1, 2, 3});
    grand->GetTransform().SetLocalEulerAngles({10, 20, 30});
    grand->GetTransform().SetLocalScale({2, 2, 2});
    parent->GetTransform().SetLocalPosition({0, 1, 0});
    parent->GetTransform().SetLocalEulerAngles({0, 45, 0});
    child->GetTransform().SetLocalPosition({0.5f, 0, 1});
    child->GetTransform().SetLocalScale({1, 3, 1});
    other->GetTransform().SetLocalPosition({-4, 0, 2});
    other->GetTransform().SetLocalEulerAngles({0, 0, 90});
    other->GetTransform().SetLocalScale(
        {0.5f, 0.5f, 0.5f});  // uniform: a kept world pose is exact up to rounding
    return {&grand->GetTransform(), &parent->GetTransform(), &child->GetTransform(), &other->GetTransform()};
}

// Walk has to keep its order of operations for this to hold. Float products grouped in another way
// can differ in the last bit.
void ExpectSame(const Pose& got, const Pose& want) {
    // Bit for bit: the cache composes the same operations in the same order.
    for (int c = 0; c < 4; ++c) {
        // glm indexes a matrix by column first and row second.
        for (int r = 0; r < 4; ++r)
            EXPECT_EQ(got.matrix[c][r], want.matrix[c][r]) << "matrix[" << c << "][" << r << "]";
    }
    EXPECT_EQ(got.position, want.position);
    EXPECT_EQ(got.rotation, want.rotation);
    EXPECT_EQ(got.scale, want.scale);
}

TEST_F(TransformCacheTest, AGrandchildReadsItsNewWorldPoseAfterEveryChangeAboveIt) {
    // What the change does to the grandchild's world pose.
    enum Effect { Moves, KeepsPose, Nothing };
    struct Case {
        std::string name;
        std::function<void(Chain&)> change;
        Effect effect;
    };
    const std::vector<Case> cases = {
        {"grandparent local rotation",
         [](Chain& c) {
             c.grand->SetLocalRotation(math::Euler({0, 90, 0}));
         },
         Moves},
        {"grandparent local scale",
         [](Chain& c) {
             // Uneven scale above the parent's 45 degree turn shears the child. Position, rotation
             // and scale can't express that, so the matrix is compared as well.
             c.grand->SetLocalScale({1, 0.5f, 4});
         },
         Moves},
        {"grandparent world position",
         [](Chain& c) {
             c.grand->SetPosition({7, -1, 0});
         },
         Moves},
        {"grandparent euler angles",
         [](Chain& c) {
             c.grand->SetLocalEulerAngles({0, 0, 0});
         },
         Moves},
        {"grandparent rotated locally",
         [](Chain& c) {
             c.grand->Rotate({5, 0, 0});
         },
         Moves},
        {"grandparent rotated in world space",
         [](Chain& c) {
             c.grand->Rotate({0, 5, 0}, true);
         },
         Moves},
        {"grandparent turned around a point",
         [](Chain& c) {
             c.grand->RotateAround({0, 0, 0}, {0, 1, 0}, 30);
         },
         Moves},
        {"grandparent looks at a point",
         [](Chain& c) {
             c.grand->LookAt(Vec3{3, 3, 3});
         },
         Moves},
        {"grandparent translated",
         [](Chain& c) {
             c.grand->Translate({0, 1, 0});
         },
         Moves},
        {"parent world rotation",
         [](Chain& c) {
             // Given in world space under a turned grandparent, so the parent has to store a
             // different local rotation.
             c.parent->SetRotation(math::Euler({0, 0, 45}));
         },
         Moves},
        {"parent moved under another root, keeping its world pose",
         [](Chain& c) { c.parent->SetParent(c.other, true); }, KeepsPose},
        {"parent moved under another root, keeping its local pose",
         [](Chain& c) { c.parent->SetParent(c.other, false); }, Moves},
        {"parent made a root", [](Chain& c) { c.parent->SetParent(nullptr, false); }, Moves},
        {"child moved to another root", [](Chain& c) { c.child->SetParent(c.other, false); }, Moves},
        {"grandparent put under another root", [](Chain& c) { c.grand->SetParent(c.other, false); }, Moves},
        {"grandparent changed twice with a read of the parent between",
         [](Chain& c) {
             // The read below refreshes the grandparent and the parent but leaves the child stale.
             // The second change has to reach the child although the parent between them is up to
             // date again.
             c.grand->SetLocalPosition({0, 0, 9});
             (void)c.parent->Position();
             c.grand->SetLocalPosition({0, 9, 0});
         },
         Moves},
        {"a child's own change after its ancestors were read",
         [](Chain& c) {
             (void)c.parent->LocalToWorldMatrix();
             // The ancestors are up to date here, so the child has to notice its own change
             // without any help from them.
             c.child->SetLocalPosition({0, 0, -2});
         },
         Moves},
        {"sibling order of the parent", [](Chain& c) { c.parent->SetSiblingIndex(0); }, Nothing},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // Built anew for each case, so all of them start from the same numbers.
        Chain chain = MakeChain();
        // Fills the caches of the child and its ancestors. Without this read the change would find
        // nothing stale to expose.
        const Pose before = Read(*chain.child);
        ExpectSame(before, Walk(*chain.child));
        k.change(chain);
        // The child is read before the parent, so it has to bring its ancestors up to date by
        // itself.
        const Pose after = Read(*chain.child);
        ExpectSame(after, Walk(*chain.child));
        ExpectSame(Read(*chain.parent), Walk(*chain.parent));
        if (k.effect == Moves) {
            EXPECT_NE(after.matrix, before.matrix);
        } else if (k.effect == Nothing) {
            EXPECT_EQ(after.matrix, before.matrix);
        }
        // Keeping the world pose means computing a new local pose under the other root. That
        // rounds, so the position is compared with a tolerance and not bit for bit.
        if (k.effect == KeepsPose) {
            for (int i = 0; i < 3; ++i)
                EXPECT_NEAR(after.position[i], before.position[i], 1e-5f);
        }
        // The inverse follows the pose too.
        const Vec3 p{0.25f, -1, 2};
        // An inverse kept from before the change would give another point here, even with the
        // forward matrix correct.
        EXPECT_EQ(chain.child->InverseTransformPoint(p),
                  Vec3(glm::inverse(Walk(*chain.child).matrix) * Vec4(p, 1)));
        // The change may have altered which of the four are roots. Only those are destroyed, as
        // children go with their parent: after "parent made a root" there are three, after
        // "grandparent put under another root" only other. Destruction is deferred, so the later
        // Parent() calls in this loop still read live transforms.
        for (Transform* root : {chain.grand, chain.other, chain.parent, chain.child}) {
            if (!root->Parent())
                Object::Destroy(root->GetEntity());
        }
        // Carries out the destruction now, since no frame is stepped in this test and the next
        // case builds its own chain.
        rt.FlushDestroyed();
    }
}

}  // namespace
