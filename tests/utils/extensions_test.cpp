/*
 * Pins down the results of the small helpers in utils, from list moves and float rounding to
 * materials, transforms and pointer input. Value helpers often run through a table of cases whose
 * failing row is named in the message. Tests that need random numbers, a clock or input build an
 * EngineContext first and then seed or set it, while tests with entities use
 * TransformExtensionsTest. Many expectations fix edge behaviour such as ties, NaN and bad indices,
 * so callers may depend on them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <queue>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Clock.h"
#include "engine/core/EngineContext.h"
#include "engine/core/Entity.h"
#include "engine/input/Input.h"
#include "engine/render/Material.h"
#include "engine/render/Screen.h"
#include "engine/render/SpriteRenderer.h"
#include "framework/FrameworkTest.h"
#include "utils/BoolExtensionMethods.h"
#include "utils/ColorExtensionMethods.h"
#include "utils/ComponentExtensionMethods.h"
#include "utils/ExtensionMethods.h"
#include "utils/FloatExtensionMethods.h"
#include "utils/InputExtensionMethods.h"
#include "utils/InputNormalized.h"
#include "utils/ListExtensionMethods.h"
#include "utils/LogExtensions.h"
#include "utils/LookAtMyTarget.h"
#include "utils/MaterialExtensionMethods.h"
#include "utils/MathUtils.h"
#include "utils/QueueExtensionMethods.h"
#include "utils/RendererExtensionMethods.h"
#include "utils/SerializableUtils.h"
#include "utils/ShaderExtensionMethods.h"
#include "utils/VectorExtensionMethods.h"

namespace {

using engine::Vec2;
using engine::Vec3;
using Strings = std::vector<std::string>;

// The target index counts positions in the list as it stands before the item is taken out. Moving
// "a" from 0 to 3 puts it in front of "d", so it ends at index 2, and a target equal to the size,
// here 4, means the end. Moving backwards needs no such shift: 3 to 0 lands at 0.
TEST(ListExtensionsTest, MovePutsTheItemWhereTheIndexPointedBeforeTheRemoval) {
    struct Case {
        int from, to;
        Strings expected;
    };
    const Case cases[] = {
        {0, 3, {"b", "c", "a", "d"}}, {3, 0, {"d", "a", "b", "c"}}, {0, 4, {"b", "c", "d", "a"}},
        {1, 1, {"a", "b", "c", "d"}}, {2, 1, {"a", "c", "b", "d"}},
    };
    for (const Case& c : cases) {
        Strings list{"a", "b", "c", "d"};
        utils::ListExtensionMethods::Move(list, c.from, c.to);
        EXPECT_EQ(list, c.expected) << "Move(" << c.from << ", " << c.to << ")";
    }
    Strings byItem{"a", "b", "c", "d"};
    utils::ListExtensionMethods::Move(byItem, std::string("c"), 0);
    EXPECT_EQ(byItem, (Strings{"c", "a", "b", "d"}));
}

TEST(ListExtensionsTest, BadIndicesAndMissingItemsThrowAndLeaveTheListAlone) {
    const Strings original{"a", "b", "c", "d"};
    Strings list = original;
    // A source index must be below the size, so 4 fails, while a target may equal the size, so 5
    // is the first bad one. The range checks have to come before the removal, because an item
    // erased ahead of the throw would show up in the comparison below.
    EXPECT_THROW(utils::ListExtensionMethods::Move(list, 4, 0), std::out_of_range);
    EXPECT_THROW(utils::ListExtensionMethods::Move(list, 0, 5), std::out_of_range);
    EXPECT_THROW(utils::ListExtensionMethods::Move(list, 2, -1), std::out_of_range);
    EXPECT_THROW(utils::ListExtensionMethods::Move(list, std::string("x"), 0), std::out_of_range);
    EXPECT_EQ(list, original);

    Strings empty;
    EXPECT_THROW(utils::ListExtensionMethods::GetRandomItem(empty), std::out_of_range);
    EXPECT_THROW(utils::ListExtensionMethods::RemoveRandomItem(empty), std::out_of_range);
}

TEST(ListExtensionsTest, RandomPicksComeFromTheListAndRemovalTakesExactlyThatItem) {
    engine::EngineContext engine;
    engine::Random::Global().InitState(7);
    Strings list{"a", "b", "c", "d", "e"};
    const std::string picked = utils::ListExtensionMethods::GetRandomItem(list);
    EXPECT_NE(std::find(list.begin(), list.end(), picked), list.end());

    Strings removed;
    // The items are distinct, which makes the absence check valid: with duplicates, a second copy
    // could still be found after a correct removal. The loop ends only because each removal
    // shrinks the list.
    while (!list.empty()) {
        const size_t before = list.size();
        const std::string item = utils::ListExtensionMethods::RemoveRandomItem(list);
        EXPECT_EQ(list.size(), before - 1);
        EXPECT_EQ(std::find(list.begin(), list.end(), item), list.end()) << item << " is still there";
        removed.push_back(item);
    }
    std::sort(removed.begin(), removed.end());
    EXPECT_EQ(removed, (Strings{"a", "b", "c", "d", "e"}));
}

TEST(ListExtensionsTest, ShuffleIsAPermutationRepeatableUnderTheSameClockTime) {
    engine::EngineContext engine;
    // The virtual clock is not advanced between the two shuffles, so they see the same time and
    // must give the same order. With a clock that runs on by itself the orders could differ.
    engine.SetClock(std::make_shared<engine::VirtualClock>());
    std::vector<int> first(20), second(20);
    for (int i = 0; i < 20; ++i)
        first[static_cast<size_t>(i)] = second[static_cast<size_t>(i)] = i;
    utils::ListExtensionMethods::ShuffleList(first);
    utils::ListExtensionMethods::ShuffleList(second);
    EXPECT_EQ(first, second);
    std::vector<int> sorted = first;
    std::sort(sorted.begin(), sorted.end());
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(sorted[static_cast<size_t>(i)], i);
    // A fair shuffle may leave the order unchanged, but for twenty items the chance is 1 in 20!,
    // small enough to ignore.
    EXPECT_FALSE(std::is_sorted(first.begin(), first.end())) << "twenty items left in order";

    std::vector<int> one{5};
    utils::ListExtensionMethods::ShuffleList(one);
    EXPECT_EQ(one, std::vector<int>{5});
}

TEST(ListExtensionsTest, ComponentSortsAreStable) {
    // The data holds ties: y is 1 in the first and third vectors, and z is 0 in the first two.
    // Tied vectors must keep their input order, so {2, 1, 0} stays ahead of {0, 1, 9} when sorted
    // by y.
    const std::vector<Vec3> data{{2, 1, 0}, {1, 5, 0}, {0, 1, 9}, {3, 0, 1}};
    EXPECT_EQ(utils::ListExtensionMethods::SortListV3Y(data),
              (std::vector<Vec3>{{3, 0, 1}, {2, 1, 0}, {0, 1, 9}, {1, 5, 0}}));
    EXPECT_EQ(utils::ListExtensionMethods::SortListV3X(data),
              (std::vector<Vec3>{{0, 1, 9}, {1, 5, 0}, {2, 1, 0}, {3, 0, 1}}));
    EXPECT_EQ(utils::ListExtensionMethods::SortListV3Z(data),
              (std::vector<Vec3>{{2, 1, 0}, {1, 5, 0}, {3, 0, 1}, {0, 1, 9}}));

    std::queue<int> queue;
    queue.push(0);
    utils::QueueExtensionMethods::ToQueue(queue, std::vector<int>{1, 2});
    ASSERT_EQ(queue.size(), 3u);
    EXPECT_EQ(queue.front(), 0);
    EXPECT_EQ(queue.back(), 2);
}

TEST(VectorExtensionsTest, GetClosestKeepsTheFirstOfEquallyNearPointsAndIsZeroForNone) {
    using utils::VectorExtensionMethods;
    // With no points the answer is the zero vector, which a caller cannot tell from a real point
    // at the origin.
    EXPECT_EQ(VectorExtensionMethods::GetClosest({5, 5, 5}, {}), Vec3(0, 0, 0));
    // The distances are 2, 1, 1 and 1, so three points tie and the earliest wins. That takes a
    // strict less-than comparison; with less-or-equal the last point, (0, 0, 1), would be
    // returned.
    EXPECT_EQ(VectorExtensionMethods::GetClosest({0, 0, 0}, {{0, 2, 0}, {1, 0, 0}, {-1, 0, 0}, {0, 0, 1}}),
              Vec3(1, 0, 0));
    EXPECT_EQ(VectorExtensionMethods::GetClosest({10, 0, 0}, {{0, 0, 0}, {9, 0, 0}}), Vec3(9, 0, 0));
    EXPECT_EQ(VectorExtensionMethods::SetZ(Vec2(1, 2), 3.f), Vec3(1, 2, 3));
    EXPECT_EQ(VectorExtensionMethods::AddY(Vec3(1, 2, 3), -2.f), Vec3(1, 0, 3));
    EXPECT_EQ(VectorExtensionMethods::GetMidPoint({0, 0, 0}, {2, 4, -6}), Vec3(1, 2, -3));
}

// The functions differ at the edges. Wrap180 keeps the sign at the border, so 540 gives 180 and
// -540 gives -180. GetFraction counts up from the next lower whole number: -1.25 - (-2) = 0.75.
// WrapAngle folds 190 to -170 but leaves -270 alone. UnwrapAngle turns -360 into 360, not 0, and
// does not reduce 400.
TEST(FloatExtensionsTest, WrappingAndAngleFolding) {
    struct Case {
        const char* what;
        float (*f)(float);
        float in, out;
    };
    const Case cases[] = {
        {"Wrap180", utils::FloatExtensionMethods::Wrap180, 190.f, -170.f},
        {"Wrap180", utils::FloatExtensionMethods::Wrap180, -190.f, 170.f},
        {"Wrap180", utils::FloatExtensionMethods::Wrap180, 540.f, 180.f},
        {"Wrap180", utils::FloatExtensionMethods::Wrap180, -540.f, -180.f},
        {"Wrap1", utils::FloatExtensionMethods::Wrap1, -0.25f, 0.75f},
        {"Wrap1", utils::FloatExtensionMethods::Wrap1, 2.5f, 0.5f},
        {"GetFraction", utils::FloatExtensionMethods::GetFraction, -1.25f, 0.75f},
        {"WrapAngle", utils::MathUtils::WrapAngle, -270.f, -270.f},
        {"WrapAngle", utils::MathUtils::WrapAngle, 190.f, -170.f},
        {"WrapAngle", utils::MathUtils::WrapAngle, 720.f, 0.f},
        {"UnwrapAngle", utils::MathUtils::UnwrapAngle, -90.f, 270.f},
        {"UnwrapAngle", utils::MathUtils::UnwrapAngle, -360.f, 360.f},
        {"UnwrapAngle", utils::MathUtils::UnwrapAngle, 400.f, 400.f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(c.f(c.in), c.out) << c.what << "(" << c.in << ")";
}

// One table per function, so that a failure names the function that broke.
TEST(FloatExtensionsTest, ZeroTestsAgainstTheSmallestPositiveValue) {
    using utils::FloatExtensionMethods;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float tiny = std::numeric_limits<float>::denorm_min();
    struct Case {
        const char* name;
        float value;
        // Two separate columns, because the functions are not opposites: for NaN and for the
        // smallest value itself both answer false. A caller must not replace one by the negation
        // of the other.
        bool isZero, notZero;
    };
    const Case cases[] = {
        {"0", 0.f, true, false},
        {"-0", -0.f, true, false},
        // The smallest value is neither: it is not below itself, nor above.
        {"denorm min", tiny, false, false},
        {"-denorm min", -tiny, false, false},
        {"twice denorm min", 2 * tiny, false, true},
        {"1", 1.f, false, true},
        {"nan", nan, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FloatExtensionMethods::IsEqualToZero(c.value), c.isZero) << "IsEqualToZero " << c.name;
        EXPECT_EQ(FloatExtensionMethods::NotEqualToZero(c.value), c.notZero) << "NotEqualToZero " << c.name;
    }
}

// Ties go to the even neighbour, so 2.5 gives 2 and 3.5 gives 4. Converting NaN or a float outside
// the range of int is undefined in C++, so these inputs need fixed answers: 0 for NaN, otherwise
// the nearer limit.
TEST(FloatExtensionsTest, RoundToIntHalvesToEvenAndSaturates) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        float value;
        int expected;
    } cases[] = {
        {2.5f, 2},
        {3.5f, 4},
        {-0.5f, 0},
        {-2.6f, -3},
        {1e20f, std::numeric_limits<int>::max()},
        {-1e20f, std::numeric_limits<int>::min()},
        {nan, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(utils::FloatExtensionMethods::RoundToInt(c.value), c.expected) << c.value;
}

// std::clamp is undefined when min is greater than max, so it cannot stand in for this function.
// With min 2 and max 1, -5 is below min and gives 2, while 5 passes that test, exceeds max and
// gives 1.
TEST(FloatExtensionsTest, ClampTestsTheMinimumFirst) {
    const struct {
        float value, min, max, expected;
    } cases[] = {
        {5.f, 0.f, 1.f, 1.f},   {-5.f, 0.f, 1.f, 0.f},
        {0.5f, 0.f, 1.f, 0.5f}, {-5.f, 2.f, 1.f, 2.f},  // min > max: below min gives min
        {5.f, 2.f, 1.f, 1.f},                           // ... and above max gives max
    };
    for (const auto& c : cases) {
        EXPECT_EQ(utils::FloatExtensionMethods::Clamp(c.value, c.min, c.max), c.expected)
            << c.value << " in " << c.min << ".." << c.max;
    }
}

TEST(BoolExtensionsTest, ToIntAndInvert) {
    EXPECT_EQ(utils::BoolExtensionMethods::ToInt(true), 1);
    EXPECT_EQ(utils::BoolExtensionMethods::ToInt(false), 0);
    EXPECT_TRUE(utils::BoolExtensionMethods::Invert(false));
    EXPECT_FALSE(utils::BoolExtensionMethods::Invert(true));
}

TEST(LogExtensionsTest, BranchesRunTheirCallAndPassTheirSubjectThrough) {
    int calls = 0;
    const auto count = [&calls] { ++calls; };
    // If runs its call on true and Else runs it on false, and both return the condition. Two of
    // these four lines therefore count. The null call is acceptable because Else has nothing to
    // run when the condition is true.
    EXPECT_TRUE(utils::LogExtensions::If(true, count));
    EXPECT_FALSE(utils::LogExtensions::If(false, count));
    EXPECT_FALSE(utils::LogExtensions::Else(false, count));
    EXPECT_TRUE(utils::LogExtensions::Else(true, nullptr));
    EXPECT_EQ(calls, 2);
    // The length of (3, 4, 0) is exactly 5, so the border can be tested: 5 is within 5 and runs
    // the call, but it is not within 4.99. Comparing addresses shows that the vector itself comes
    // back, not a copy.
    const Vec3 v{3, 4, 0};
    EXPECT_EQ(&utils::LogExtensions::IfMagnitude(v, 5.f, count), &v);
    EXPECT_EQ(calls, 3) << "a magnitude equal to the distance counts";
    EXPECT_FALSE(utils::LogExtensions::IfMagnitude(v, 4.99f));

    engine::ScopedLogCapture log;
    EXPECT_EQ(utils::LogExtensions::Log("hello"), "hello");
    EXPECT_EQ(log->Count(engine::LogLevel::Info, "hello"), 1);
}

TEST(MaterialExtensionsTest, MaterialAlphaStopsAtZeroSpriteAlphaDoesNot) {
    struct Case {
        float alpha, material, sprite;
    };
    // Only the negative row tells the two helpers apart. Neither has an upper limit, as 1.5 passes
    // through both. The different red, green and blue values show that nothing but alpha changes.
    const Case cases[] = {{-0.5f, 0.f, -0.5f}, {0.f, 0.f, 0.f}, {0.4f, 0.4f, 0.4f}, {1.5f, 1.5f, 1.5f}};
    for (const Case& c : cases) {
        engine::Material material;
        material.SetColor({0.1f, 0.2f, 0.3f, 1.f});
        utils::MaterialExtensionMethods::SetAlpha(material, c.alpha);
        EXPECT_EQ(material.GetColor(), engine::Color(0.1f, 0.2f, 0.3f, c.material)) << c.alpha;

        engine::SpriteRenderer sprite;
        sprite.color = {0.7f, 0.8f, 0.9f, 1.f};
        utils::RendererExtensionMethods::SetAlpha(sprite, c.alpha);
        EXPECT_EQ(sprite.color, engine::Color(0.7f, 0.8f, 0.9f, c.sprite)) << c.alpha;
    }
}

TEST(MaterialExtensionsTest, RenderModesSetBlendDepthKeywordsAndQueue) {
    using Mode = utils::ShaderExtensionMethods::BlendMode;
    struct Case {
        Mode mode;
        int src, dst, zWrite;
        bool test, blend, premultiply;
        int queue;
    };
    // A queue of -1 is also what the untouched material at the end of this test reports, so Opaque
    // returns to the default. Each of the other modes has exactly one keyword on.
    const Case cases[] = {
        {Mode::Opaque, 1, 0, 1, false, false, false, -1},
        {Mode::Cutout, 1, 0, 1, true, false, false, 2450},
        {Mode::Fade, 5, 10, 0, false, true, false, 3000},
        {Mode::Transparent, 1, 10, 0, false, false, true, 3000},
    };
    for (const Case& c : cases) {
        engine::Material m;
        // Start from the opposite of each expected keyword, so every switch shows.
        utils::ShaderExtensionMethods::ChangeRenderMode(m,
                                                        c.mode == Mode::Opaque ? Mode::Cutout : Mode::Opaque);
        // Neither starting mode turns this keyword or the next one on, so they are enabled by hand
        // where the row expects them off. Otherwise a mode that left them on would still pass.
        if (!c.blend)
            m.EnableKeyword("_ALPHABLEND_ON");
        if (!c.premultiply)
            m.EnableKeyword("_ALPHAPREMULTIPLY_ON");
        utils::ShaderExtensionMethods::ChangeRenderMode(m, c.mode);
        const int mode = static_cast<int>(c.mode);
        // The -9 here and below is a fallback that no row expects, so a property left unset fails
        // instead of matching by chance.
        EXPECT_EQ(m.GetFloat("_Mode", -9), static_cast<float>(mode)) << mode;
        EXPECT_EQ(m.GetInt("_SrcBlend", -9), c.src) << mode;
        EXPECT_EQ(m.GetInt("_DstBlend", -9), c.dst) << mode;
        EXPECT_EQ(m.GetInt("_ZWrite", -9), c.zWrite) << mode;
        EXPECT_EQ(m.IsKeywordEnabled("_ALPHATEST_ON"), c.test) << mode;
        EXPECT_EQ(m.IsKeywordEnabled("_ALPHABLEND_ON"), c.blend) << mode;
        EXPECT_EQ(m.IsKeywordEnabled("_ALPHAPREMULTIPLY_ON"), c.premultiply) << mode;
        EXPECT_EQ(m.RenderQueue(), c.queue) << mode;
    }
    // A value outside the enum must leave the material as it was, without a _Mode property.
    engine::Material untouched;
    utils::ShaderExtensionMethods::ChangeRenderMode(untouched, static_cast<Mode>(7));
    EXPECT_FALSE(untouched.HasProperty("_Mode"));
    EXPECT_EQ(untouched.RenderQueue(), -1);
}

TEST(ColorExtensionsTest, RandomColoursAreOpaqueAndInsideTheClamp) {
    engine::EngineContext engine;
    engine::Random::Global().InitState(3);
    for (int i = 0; i < 50; ++i) {
        const engine::Color c = utils::ColorExtensionMethods::MakeRandomColor(engine::Color::Black(), 0.25f);
        for (float channel : {c.r, c.g, c.b}) {
            EXPECT_GE(channel, 0.25f);
            EXPECT_LE(channel, 1.f);
        }
        EXPECT_EQ(c.a, 1.f);
    }
}

TEST(SerializableUtilsTest, TextFormAndRecordsRoundTrip) {
    const utils::SerializableUtils::SerializableVector3 v = Vec3(1.5f, -2.f, 0.1f);
    EXPECT_EQ(v.ToString(), "[1.5, -2, 0.1]");
    EXPECT_EQ(static_cast<Vec3>(v), Vec3(1.5f, -2.f, 0.1f));
    // The components have equal size, so the minus sign marks the place: it is the third
    // constructor argument but comes second in the text. That fits a constructor that takes w
    // first and text in the order x, y, z, w.
    const utils::SerializableUtils::SerializableQuaternion q = engine::Quat(0.5f, 0.5f, -0.5f, 0.5f);
    EXPECT_EQ(q.ToString(), "[0.5, -0.5, 0.5, 0.5]");

    const nlohmann::json j = v;
    EXPECT_EQ(j.get<utils::SerializableUtils::SerializableVector3>(), v);
    // A record that lacks z is refused, not filled in with 0. Code that reads partial data has to
    // catch the JSON library's own exception type.
    nlohmann::json missing = {{"x", 1}, {"y", 2}};
    EXPECT_THROW(missing.get<utils::SerializableUtils::SerializableVector3>(), nlohmann::json::out_of_range);
}

// Fixture for the tests that need live entities. Make covers both forms of Entity::Create, and a
// null parent gives an entity without one. The tests do not delete the returned pointers, and such
// a pointer must not be used once its entity has been destroyed.
struct TransformExtensionsTest : framework::testing::FrameworkTest {
    engine::Entity* Make(const char* name, engine::Entity* parent = nullptr) {
        return parent ? engine::Entity::Create(name, &parent->GetTransform()) : engine::Entity::Create(name);
    }
};

TEST_F(TransformExtensionsTest, DirectionToItsOwnPositionIsNotANumber) {
    engine::Entity* a = Make("a");
    a->GetTransform().SetPosition({1, 2, 3});
    // The offset and its length are both zero, and 0 / 0 gives NaN in each component, so callers
    // must rule out this position themselves. NaN does not equal itself, hence isnan below.
    const Vec3 d = utils::ExtensionMethods::GetDirectionTo(a->GetTransform(), Vec3(1, 2, 3));
    EXPECT_TRUE(std::isnan(d.x) && std::isnan(d.y) && std::isnan(d.z));
    const Vec3 unit = utils::ExtensionMethods::GetDirectionTo(a->GetTransform(), Vec3(1, 2, 13));
    EXPECT_TRUE(engine::math::Approximately(unit, Vec3(0, 0, 1)));
}

TEST_F(TransformExtensionsTest, ChildResetsAndLayersReachDescendantsOnlyWhenRecursive) {
    engine::Entity* root = Make("root");
    root->GetTransform().SetPosition({5, 0, 0});
    root->SetLayer(3);
    engine::Entity* child = Make("child", root);
    engine::Entity* grandchild = Make("grandchild", child);
    child->GetTransform().SetLocalPosition({1, 1, 1});
    grandchild->GetTransform().SetLocalPosition({2, 0, 0});

    // The reset works on world positions: the child goes to the world origin, not to the root's
    // (5, 0, 0). The grandchild is not edited but moves along, since its local (2, 0, 0) now
    // counts from there.
    utils::ExtensionMethods::ResetChildPositions(root->GetTransform(), false);
    EXPECT_TRUE(engine::math::Approximately(child->GetTransform().Position(), Vec3(0, 0, 0)));
    EXPECT_TRUE(engine::math::Approximately(grandchild->GetTransform().Position(), Vec3(2, 0, 0)));
    utils::ExtensionMethods::ResetChildPositions(root->GetTransform(), true);
    EXPECT_TRUE(engine::math::Approximately(grandchild->GetTransform().Position(), Vec3(0, 0, 0)));

    // The grandchild is still on layer 0 below a root on layer 3, so layers are not inherited and
    // have to be spread by a call like this.
    utils::ExtensionMethods::SetChildLayers(root->GetTransform(), 8, false);
    EXPECT_EQ(child->Layer(), 8);
    EXPECT_EQ(grandchild->Layer(), 0);
    utils::ExtensionMethods::SetChildLayers(root->GetTransform(), 9, true);
    EXPECT_EQ(grandchild->Layer(), 9);
    EXPECT_EQ(root->Layer(), 3) << "the transform itself keeps its layer";
}

TEST_F(TransformExtensionsTest, WorldEditsUnderARotatedParentAndResets) {
    engine::Entity* parent = Make("parent");
    parent->GetTransform().SetEulerAngles({0, 90, 0});
    parent->GetTransform().SetLocalScale({2, 2, 2});
    engine::Entity* child = Make("child", parent);
    engine::Transform& t = child->GetTransform();
    t.SetLocalPosition({1, 0, 0});

    // The parent's quarter turn and its scale of 2 put the child at world (0, 0, -2). Setting y to
    // 4 and adding 1 to x gives (1, 4, -2) only if both edits are made in world space.
    utils::ExtensionMethods::SetPositionY(t, 4.f);
    utils::ExtensionMethods::AddX(t, 1.f);
    EXPECT_TRUE(engine::math::Approximately(t.Position(), Vec3(1, 4, -2)));
    utils::ExtensionMethods::SetEulerAnglesY(t, 30.f);
    EXPECT_NEAR(t.EulerAngles().y, 30.f, 1e-3f) << "world angles, not local ones";
    utils::ExtensionMethods::SetScaleX(t, 3.f);
    EXPECT_EQ(t.LocalScale().x, 3.f);

    // Position and rotation are cleared in world space, but the scale is set locally, so below
    // this parent the child still has twice its own size.
    engine::Transform& same = utils::ExtensionMethods::Reset(t);
    EXPECT_EQ(&same, &t);
    EXPECT_TRUE(engine::math::Approximately(t.Position(), Vec3(0, 0, 0)));
    EXPECT_LT(engine::math::Angle(t.Rotation(), engine::math::Identity), 1e-2f);
    EXPECT_EQ(t.LocalScale(), Vec3(1, 1, 1));
}

TEST_F(TransformExtensionsTest, SortByDistanceIsStableAndChildrenMoveOrGoInOrder) {
    engine::Entity* a = Make("a");
    engine::Entity* b = Make("b");
    engine::Entity* c = Make("c");
    a->GetTransform().SetPosition({3, 0, 0});
    b->GetTransform().SetPosition({0, 1, 0});
    c->GetTransform().SetPosition({-1, 0, 0});
    // b and c are both 1 away and keep their input order, and a follows at 3. Null entries are
    // kept and go last, so callers must still test for them.
    EXPECT_EQ(utils::ListExtensionMethods::SortByDistance({a, nullptr, b, c}, Vec3(0, 0, 0)),
              (std::vector<engine::Entity*>{b, c, a, nullptr}));

    // The new parent is at (3, 0, 0), so b keeps its place only by getting the local position (-3,
    // 1, 0).
    utils::ExtensionMethods::AddChildren(a->GetTransform(), std::vector<engine::Entity*>{b, c});
    ASSERT_EQ(a->GetTransform().ChildCount(), 2);
    EXPECT_TRUE(engine::math::Approximately(b->GetTransform().Position(), Vec3(0, 1, 0)))
        << "world pose kept";
    engine::Entity* d = Make("d");
    utils::ComponentExtensionMethods::MoveChildrens(a->GetTransform(), d->GetTransform());
    EXPECT_EQ(a->GetTransform().ChildCount(), 0);
    EXPECT_EQ(d->GetTransform().Children(),
              (std::vector<engine::Transform*>{&b->GetTransform(), &c->GetTransform()}));

    // The Refs are taken while the entities are alive, because a plain pointer cannot tell whether
    // its entity is gone. A Ref to a destroyed entity tests as false, which is checked after one
    // Step.
    const engine::Ref<engine::Entity> refB = b, refC = c, refD = d;
    utils::ComponentExtensionMethods::DestroyChildrens(d->GetTransform());
    Step();
    EXPECT_FALSE(refB || refC);
    EXPECT_TRUE(refD);
}

TEST_F(TransformExtensionsTest, GetOrAddComponentAddsOnlyWhenMissing) {
    engine::Entity* e = Make("e");
    EXPECT_FALSE(utils::EntityExtensionMethods::HasComponent<engine::SpriteRenderer>(*e));
    engine::SpriteRenderer* added =
        utils::EntityExtensionMethods::GetOrAddComponent<engine::SpriteRenderer>(*e);
    // The search covers the entity that owns the transform, so it finds the renderer added above.
    EXPECT_EQ(utils::ComponentExtensionMethods::GetOrAddComponent<engine::SpriteRenderer>(e->GetTransform()),
              added);
    EXPECT_EQ(e->GetComponents<engine::SpriteRenderer>().size(), 1u);
    EXPECT_TRUE(utils::ComponentExtensionMethods::HasComponent<engine::Renderer>(*added))
        << "derived types count";
}

TEST_F(TransformExtensionsTest, LookAtTurnsByTheFactorTowardsTheTarget) {
    engine::Transform& t = engine::Entity::Create("looker")->GetTransform();
    const engine::Vec3 right{10, 0, 0};
    // The first call covers half of the 90 degrees to the target. The second starts from 45, and a
    // factor of 1 covers all that is left, so repeated calls add up.
    utils::LookAtMyTarget::LookAtThis(t, right, 0.5f);
    EXPECT_NEAR(t.EulerAngles().y, 45.f, 1e-3f) << "half way from forward to right";
    utils::LookAtMyTarget::LookAtThis(t, right, 1.f);
    EXPECT_TRUE(engine::math::Approximately(t.Forward(), engine::Vec3(1, 0, 0)));
    // The direction to its own position is zero and defines no rotation. The transform still faces
    // right here, so the check shows that it is turned to the identity and not left alone.
    utils::LookAtMyTarget::LookAtThis(t, t.Position(), 1.f);
    EXPECT_LT(engine::math::Angle(t.Rotation(), engine::math::Identity), 1e-2f)
        << "a target on the spot looks along the identity";
}

TEST(InputHelpersTest, PointerRelativeToTheScreenAndToAClickPoint) {
    engine::EngineContext engine;
    engine::InputState& input = engine.Get<engine::InputState>();
    engine::Screen::SetSize(800, 400);
    // Width and height differ, so swapped axes would fail: 200 / 800 = 0.25 and 300 / 400 = 0.75.
    // The move is reported before BeginFrame and read after it.
    input.OnPointerMove(200, 300);
    input.BeginFrame();
    EXPECT_EQ(utils::InputNormalized::GetMousePos(), Vec2(0.25f, 0.75f));
    // Each axis is reduced to its sign, and an axis without movement gives 0. From (100, 400) to
    // (200, 300) the offset is (100, -100), which gives (1, -1) and not a unit vector.
    EXPECT_EQ(utils::InputExtensionMethods::GetDragDirection({300, 300}), Vec2(-1, 0));
    EXPECT_EQ(utils::InputExtensionMethods::GetDragDirection({100, 400}), Vec2(1, -1));
    // The size is set through a static call, not on the local engine, so the default is put back
    // for later tests.
    engine::Screen::SetSize(engine::Screen::DefaultWidth, engine::Screen::DefaultHeight);
}

}  // namespace
