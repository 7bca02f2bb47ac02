// Tweens: the ease curves, rotation past a full turn, the three kinds of
// rounds, delay and time scale, fades that keep the colour, and how tweens
// end (target destroyed, kill by target, zero duration).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/content/ContentLibrary.h"
#include "engine/core/EngineContext.h"
#include "engine/core/Entity.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/render/Material.h"
#include "engine/tween/TweenAnimation.h"
#include "engine/tween/Tweens.h"

using namespace engine;
using namespace engine::tween;

namespace {

// Advances tweens by hand in quarter-second steps and compares transforms, materials and plain
// values with results worked out on paper. Each test starts tweens through the shared Tweens
// object, runs them for a set time, and checks the target, the handle and the completion
// callbacks. Linear easing is chosen wherever a midway value matters, so that elapsed time maps
// directly to progress. Only the tests of the frame hook and of TweenAnimation go through
// Runtime::Step, where scaled time and component start come in.
struct TweenTest : ::testing::Test {
    EngineContext engine_;
    Runtime& runtime = engine_.GetRuntime();
    // Fetched after engine_ has been constructed, which the order of the members guarantees.
    Tweens& tweens = Tweens::Current();
    void SetUp() override { runtime.Scenes().CreateScene("tweens"); }
    Transform& Make(const char* name, const Vec3& position = Vec3(0.f)) {
        Transform& t = Entity::Create(name)->GetTransform();
        t.SetLocalPosition(position);
        return t;
    }
    // Takes whole steps until the time is reached, so a length that is no multiple of dt
    // overshoots: 0.3 would run 0.5. The tests therefore use multiples of 0.25, and the small
    // margin prevents an extra step from rounding.
    void Run(float seconds, float dt = 0.25f) {
        for (float done = 0.f; done < seconds - 1e-6f; done += dt)
            tweens.Advance(dt);
    }
    // Compares orientations, so whole turns do not count: 450 degrees matches 90.
    static float AngleTo(const Transform& t, float yDegrees) {
        return math::Angle(t.LocalRotation(), math::Euler(0.f, yDegrees, 0.f));
    }
};

TEST(EaseTest, EveryCurveMeetsItsFormulaAtStartMiddleAndEnd) {
    // Middle values worked out by hand from the standard curves
    // (back overshoot 1.70158, elastic periods 1/3 and 1/4.5, bounce 7.5625 / 2.75).
    struct Case {
        Ease ease;
        // For InBack: 0.25 * (2.70158 * 0.5 - 1.70158) = -0.0876975. An Out curve is its In curve
        // mirrored, giving 1.0876975, and every InOut curve passes through one half.
        float middle;
    } cases[] = {
        {Ease::Linear, 0.5f},       {Ease::InSine, 0.29289322f},   {Ease::OutSine, 0.70710678f},
        {Ease::InOutSine, 0.5f},    {Ease::InQuad, 0.25f},         {Ease::OutQuad, 0.75f},
        {Ease::InOutQuad, 0.5f},    {Ease::InCubic, 0.125f},       {Ease::OutCubic, 0.875f},
        {Ease::InOutCubic, 0.5f},   {Ease::InQuart, 0.0625f},      {Ease::OutQuart, 0.9375f},
        {Ease::InOutQuart, 0.5f},   {Ease::InExpo, 0.03125f},      {Ease::OutExpo, 0.96875f},
        {Ease::InOutExpo, 0.5f},    {Ease::InBack, -0.0876975f},   {Ease::OutBack, 1.0876975f},
        {Ease::InOutBack, 0.5f},    {Ease::InElastic, -0.015625f}, {Ease::OutElastic, 1.015625f},
        {Ease::InOutElastic, 0.5f}, {Ease::InBounce, 0.234375f},   {Ease::OutBounce, 0.765625f},
        {Ease::InOutBounce, 0.5f},
    };
    // The name list has one entry more than there are curves. A new ease fails here until it is
    // given a case above.
    ASSERT_EQ(std::size(cases), EaseNames().size() - 1) << "a curve without a case";
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.ease));
        // Exact at both ends, so a finished tween leaves no rounding residue; only the middle is
        // given a tolerance.
        EXPECT_EQ(Evaluate(c.ease, 0.f), 0.f);
        EXPECT_NEAR(Evaluate(c.ease, 0.5f), c.middle, 1e-5f);
        EXPECT_EQ(Evaluate(c.ease, 1.f), 1.f);
    }
    EXPECT_EQ(kDefaultEase, Ease::OutQuad);
    // 1 - 0.49 = 0.51. This point away from the middle tells the curve from others that share its
    // value at one half.
    EXPECT_NEAR(Evaluate(Ease::OutQuad, 0.3f), 1.f - 0.7f * 0.7f, 1e-6f);
}

TEST_F(TweenTest, BeyondFullTurnPassesEachTurnAndEndsExactlyOnTheTarget) {
    Transform& t = Make("spinner");
    TweenHandle spin =
        tweens.RotateLocal(&t, {0, 3600, 0}, 20.f, RotateMode::Beyond360).SetEase(Ease::Linear);
    // At 2.5 s the turn has reached 450 degrees, a full turn and 90 more; at 12.25 s it is 2205,
    // six turns and 45.
    struct Sample {
        float at;
        float y;  // 180 degrees per second
    } samples[] = {{0.5f, 90.f}, {1.5f, 270.f}, {2.5f, 450.f}, {12.25f, 2205.f}};
    float now = 0.f;
    for (const Sample& s : samples) {
        // Run takes a length, not a point in time, so only the gap since the last sample is run.
        Run(s.at - now);
        now = s.at;
        SCOPED_TRACE(s.at);
        EXPECT_LT(AngleTo(t, s.y), 0.05f);
    }
    Run(20.f - now);
    EXPECT_FALSE(spin.IsActive());
    const Quat end = math::Euler(0.f, 3600.f, 0.f);
    EXPECT_EQ(t.LocalRotation(), end);  // written as given, not recomputed

    // The short way to (0, 360, 0) is no turn at all.
    Transform& other = Make("short");
    tweens.RotateLocal(&other, {0, 360, 0}, 1.f).SetEase(Ease::Linear);
    // Checked halfway, because at the end both rotation modes would show the same orientation.
    Run(0.5f);
    EXPECT_LT(AngleTo(other, 0.f), 0.05f);
}

TEST_F(TweenTest, EndlessRestartBeginsEveryRoundAtTheRotationTheTweenBeganFrom) {
    Transform& t = Make("turntable");
    t.SetLocalEulerAngles({0, 30, 0});
    // From 30 to 390 is 360 degrees a second. A restart has to go back to 30, not to zero and not
    // onward from where the round ended.
    TweenHandle h = tweens.RotateLocal(&t, {0, 390, 0}, 1.f, RotateMode::Beyond360)
                        .SetEase(Ease::Linear)
                        .SetLoops(-1, LoopType::Restart);
    Run(2.25f);
    EXPECT_EQ(h.CompletedRounds(), 2);
    // Two rounds are over and the third is a quarter done: 0.25 * 360 = 90 degrees past the start.
    EXPECT_LT(AngleTo(t, 30.f + 90.f), 0.05f);
    Run(7.5f);  // nine rounds and a half
    EXPECT_TRUE(h.IsActive());
    // 9.75 s have now run in total, so the current round is three quarters done: 0.75 * 360 = 270.
    EXPECT_LT(AngleTo(t, 30.f + 270.f), 0.05f);
}

TEST_F(TweenTest, RoundsRestartYoyoAndAddUp) {
    // Each round lasts one second and covers one unit. At 1.5 s Restart is back at 0.5, while
    // Incremental starts its second round from 1 and stands at 1.5. Yoyo at 1.25 s has returned a
    // quarter of the way, to 0.75. Cases that run beyond the last round check that the final value
    // stays put.
    struct Case {
        const char* what;
        LoopType type;
        int loops;
        float at;
        float x;
        bool done;
    } cases[] = {
        {"restart, second round", LoopType::Restart, 3, 1.5f, 0.5f, false},
        {"restart, end", LoopType::Restart, 3, 3.5f, 1.f, true},
        {"yoyo, going back", LoopType::Yoyo, 3, 1.25f, 0.75f, false},
        {"yoyo, forth again", LoopType::Yoyo, 3, 2.25f, 0.25f, false},
        {"yoyo, even rounds end at the start", LoopType::Yoyo, 2, 2.5f, 0.f, true},
        {"incremental, second round", LoopType::Incremental, 3, 1.5f, 1.5f, false},
        {"incremental, end", LoopType::Incremental, 3, 3.25f, 3.f, true},
        {"single round", LoopType::Restart, 1, 1.f, 1.f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Transform& t = Make("mover");
        // Completion belongs to the whole tween and not to a round: zero until the last round
        // ends, then exactly one.
        int completions = 0;
        TweenHandle h = tweens.MoveLocal(&t, {1, 0, 0}, 1.f)
                            .SetEase(Ease::Linear)
                            .SetLoops(c.loops, c.type)
                            .OnComplete([&completions] { ++completions; });
        Run(c.at);
        EXPECT_FLOAT_EQ(t.LocalPosition().x, c.x);
        EXPECT_EQ(!h.IsActive(), c.done);
        EXPECT_EQ(completions, c.done ? 1 : 0);
        // Unfinished tweens still hold a reference to this pass's completions, so they have to go
        // before it does.
        tweens.KillAll();
    }
}

TEST_F(TweenTest, DelayWaitsAndTheStartIsReadWhenItEnds) {
    Transform& t = Make("late");
    tweens.MoveLocal(&t, {10, 0, 0}, 1.f).SetEase(Ease::Linear).SetDelay(0.5f);
    Run(0.25f);
    EXPECT_EQ(t.LocalPosition().x, 0.f);
    // Had the start been read at creation, the tween would go from 0 and show 5 at its midpoint;
    // read after the delay, it goes from 2 and shows 6.
    t.SetLocalPosition({2, 0, 0});  // moved while the tween waits
    Run(0.75f);                     // half a second into the tween
    EXPECT_FLOAT_EQ(t.LocalPosition().x, 2.f + 8.f * 0.5f);
}

TEST_F(TweenTest, FrameHookAdvancesByScaledGameTime) {
    Transform& t = Make("slow");
    tweens.MoveLocal(&t, {1, 0, 0}, 1.f).SetEase(Ease::Linear);
    Time::SetTimeScale(0.5f);
    // Run would not do here, since it hands its step to Advance directly and skips the time scale.
    // Four steps of 0.25 at half speed give 0.5 s of game time.
    for (int i = 0; i < 4; ++i)
        runtime.Step(0.25);  // one real second
    EXPECT_NEAR(t.LocalPosition().x, 0.5f, 1e-5f);
    Time::SetTimeScale(0.f);
    // With a scale of zero a frame passes but the tween must not move.
    runtime.Step(0.25);
    EXPECT_NEAR(t.LocalPosition().x, 0.5f, 1e-5f);
}

TEST_F(TweenTest, FadeMovesOnlyTheAlphaWhileColourMovesAll) {
    Material fading("Transparent");
    fading.SetColor(Color(0.2f, 0.4f, 0.6f, 1.f));
    tweens.Fade(&fading, 0.f, 1.f).SetEase(Ease::Linear);
    Run(0.5f);
    EXPECT_FLOAT_EQ(fading.GetColor().a, 0.5f);
    // Keeps the alpha reached so far. The fade must write alpha alone, or its next step would
    // bring the old colour back.
    fading.SetColor(Color(0.9f, 0.8f, 0.7f, fading.GetColor().a));  // a script recolours it midway
    Run(0.5f);
    EXPECT_EQ(fading.GetColor(), Color(0.9f, 0.8f, 0.7f, 0.f));

    Material tinting("Lit");
    tinting.SetColor(Color(0.f, 0.f, 0.f, 1.f));
    tweens.Color(&tinting, Color(1.f, 0.5f, 0.f, 0.f), 1.f).SetEase(Ease::Linear);
    Run(0.5f);
    // Alpha goes along with the other channels here: from 1 to 0, it is 0.5 halfway.
    EXPECT_EQ(tinting.GetColor(), Color(0.5f, 0.25f, 0.f, 0.5f));
}

TEST_F(TweenTest, DestroyedTargetEndsItsTweenWithoutTheCallback) {
    Entity* doomed = Entity::Create("doomed");
    int called = 0;
    TweenHandle h = tweens.MoveLocal(&doomed->GetTransform(), {1, 0, 0}, 1.f).OnComplete([&] { ++called; });
    Run(0.5f);
    Object::Destroy(doomed);
    // Destroy only requests the removal; the flush carries it out, so the next Advance meets a
    // target that is gone.
    runtime.FlushDestroyed();
    // Longer than the half second the tween had left, so a tween that survived would have
    // completed and called back.
    Run(1.f);
    EXPECT_FALSE(h.IsActive());
    EXPECT_EQ(called, 0);
    EXPECT_EQ(tweens.ActiveCount(), 0);

    // A callback bound to an object that went is skipped; the tween still completes.
    Entity* listener = Entity::Create("listener");
    Transform& kept = Make("kept");
    // Action ties the callback to the listener's lifetime, separately from the tween, whose target
    // stays alive.
    tweens.MoveLocal(&kept, {1, 0, 0}, 1.f).OnComplete(Action(listener, [&] { ++called; }));
    Object::Destroy(listener);
    runtime.FlushDestroyed();
    Run(1.f);
    EXPECT_EQ(called, 0);
    EXPECT_EQ(kept.LocalPosition().x, 1.f);
}

TEST_F(TweenTest, KillByTargetStopsOnlyThatTargetsTweens) {
    Entity* a = Entity::Create("a");
    Transform& b = Make("b");
    int called = 0;
    tweens.MoveLocal(&a->GetTransform(), {1, 0, 0}, 1.f).OnComplete([&] { ++called; });
    tweens.Scale(&a->GetTransform(), {2, 2, 2}, 1.f);
    TweenHandle other = tweens.MoveLocal(&b, {1, 0, 0}, 1.f).SetEase(Ease::Linear);
    Run(0.5f);
    // Recorded midway to compare exactly later: a kill leaves the target where it is, neither at
    // the start nor at the end.
    const Vec3 stopped = a->GetTransform().LocalPosition();
    // Two tweens were running on this target, the move and the scale.
    EXPECT_EQ(tweens.KillTweensOf(a), 2);  // the entity stands for its transform
    Run(1.f);
    EXPECT_EQ(a->GetTransform().LocalPosition(), stopped);
    EXPECT_EQ(called, 0);
    EXPECT_FALSE(other.IsActive());
    EXPECT_EQ(b.LocalPosition().x, 1.f);

    TweenHandle byHandle = tweens.MoveLocal(&b, {5, 0, 0}, 1.f);
    // Killed before its first step, so the target must not move at all toward 5.
    byHandle.Kill();
    Run(1.f);
    EXPECT_EQ(b.LocalPosition().x, 1.f);
}

TEST_F(TweenTest, CallbacksChainTweensAndNothingRunsAwayOnZeroDurations) {
    Transform& t = Make("chain");
    std::vector<std::string> steps;
    // The callback adds a tween while Advance is still going through the running ones, so that
    // pass has to cope with additions.
    tweens.MoveLocal(&t, {1, 0, 0}, 0.5f).OnComplete([&] {
        steps.push_back("first");
        // Begins next frame, from where the first one ended.
        tweens.MoveLocal(&t, {1, 1, 0}, 0.5f).SetEase(Ease::Linear).OnComplete([&] {
            steps.push_back("second");
        });
    });
    Run(0.5f);
    // Advancing the new tween in the same frame would already have raised y to 0.5. It waits
    // instead, and y gets there on the next step.
    EXPECT_EQ(t.LocalPosition(), Vec3(1, 0, 0));
    Run(0.25f);
    EXPECT_FLOAT_EQ(t.LocalPosition().y, 0.5f);
    Run(0.25f);
    EXPECT_EQ(steps, (std::vector<std::string>{"first", "second"}));

    // An endless loop of no length completes instead of holding the frame.
    int done = 0;
    tweens.MoveLocal(&t, {3, 3, 3}, 0.f).SetLoops(-1).OnComplete([&] { ++done; });
    // One call has to return on its own, with the target reached and a single completion despite
    // the endless loop count.
    tweens.Advance(0.25f);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(t.LocalPosition(), Vec3(3, 3, 3));
}

TEST_F(TweenTest, FloatTweenEndsWithItsTargetAndWhenItsSetterThrows) {
    ScopedLogCapture log;
    Entity* owner = Entity::Create("owner");
    float value = 0.f;
    // The owner is not what gets animated; it only ties the tween's life to an object, while the
    // two functions read and write the value.
    TweenHandle tied = tweens
                           .To(
                               owner, [&] { return value; }, [&](float v) { value = v; }, 1.f, 1.f)
                           .SetEase(Ease::Linear);
    Run(0.5f);
    EXPECT_FLOAT_EQ(value, 0.5f);
    Object::Destroy(owner);
    runtime.FlushDestroyed();
    Run(0.5f);
    // Stays at the value from before the owner went: neither finished to 1 nor reset.
    EXPECT_FLOAT_EQ(value, 0.5f);
    EXPECT_FALSE(tied.IsActive());

    // With no owner the tween is tied to nothing, so only the throwing setter can end it.
    TweenHandle broken = tweens.To(
        nullptr, [] { return 0.f; }, [](float) { throw std::runtime_error("no such slider"); }, 1.f, 1.f);
    Run(0.5f);
    EXPECT_FALSE(broken.IsActive());
    // Run makes two steps but the error is logged once, so the first throw has to end the tween.
    EXPECT_EQ(log->Count(LogLevel::Error, "no such slider"), 1);
}

TEST_F(TweenTest, TweenAnimationReadsContentAndPlaysOnStart) {
    content::ContentLibrary library;
    Entity* root = Entity::Create("root");
    auto* anim = root->AddComponent<TweenAnimation>();
    const Status applied = library.ApplyFields(*anim,
                                               {{"kind", "LocalRotate"},
                                                {"endValue", {0, 900, 0}},
                                                {"rotateMode", "Beyond360"},
                                                {"duration", 3},
                                                {"ease", "Linear"},
                                                {"loopType", "Yoyo"}},
                                               "fixture");
    ASSERT_TRUE(applied) << applied.error();
    // Applying one field leaves the others as they were; the turn below still uses the values set
    // above.
    EXPECT_TRUE(library.ApplyFields(*anim, {{"ease", "default"}}, "fixture"));
    EXPECT_EQ(anim->ease, kDefaultEase);
    const Status bad = library.ApplyFields(*anim, {{"ease", "Wobbly"}}, "fixture");
    ASSERT_FALSE(bad);
    // A refused name is answered with the names that would be accepted.
    EXPECT_NE(bad.error().find("\"OutQuad\""), std::string::npos) << bad.error();

    // Undoes the default ease applied above; with it, half the time would not mean half the turn.
    anim->ease = Ease::Linear;
    runtime.Step(0.25);  // Start: the turn begins and moves in the same frame
    EXPECT_TRUE(anim->IsPlaying());
    // No target was given in the fields, so the component animates its own entity.
    EXPECT_EQ(anim->Target(), &root->GetTransform());
    for (int i = 0; i < 5; ++i)
        runtime.Step(0.25);
    // The starting step counts as well: six steps of 0.25 make 1.5 s, half of the 900 degrees.
    EXPECT_LT(AngleTo(root->GetTransform(), 450.f), 0.05f);  // 1.5 s of 3: two and a half half-turns
}

}  // namespace
