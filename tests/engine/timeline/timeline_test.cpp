// Timeline players: method calls once per pass (also across long frames and
// seeks), wrap modes, activation and transform tracks at known times, the
// deferred evaluation at the end of the frame, play-state changes and
// sequence content errors.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "engine/content/ContentLibrary.h"
#include "engine/core/EngineContext.h"
#include "engine/core/Entity.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/timeline/TimelinePlayer.h"
#include "engine/timeline/TimelineSequence.h"
#include "support/SceneFixture.h"

using namespace engine;
using namespace engine::timeline;

namespace timeline_test {

// Exercises timeline players on sequences built in code and on sequences loaded from JSON. A
// sequence is filled with tracks, handed to a player through SetPlayableAsset and played; its
// effect is then read from transforms, active flags, or the marks this probe collects. Most player
// tests call the player's Advance directly with chosen steps, while those about frame phases go
// through Runtime::Step. The probe keeps each call's argument in order of arrival, so one
// comparison checks the number, order and identity of the calls.
class TimelineProbe : public Behaviour {
  public:
    std::vector<float> marks;
    void Mark(float value) { marks.push_back(value); }
    // Call tracks name their method by a string, so Mark can be reached from a sequence only if it
    // is registered here.
    static void Reflect(reflect::Registrar<TimelineProbe>& r) { r.Method("Mark", &TimelineProbe::Mark); }
};
LIMBER_REFLECT_CLASS(TimelineProbe, engine::Behaviour);

}  // namespace timeline_test

namespace {

using timeline_test::TimelineProbe;

// The argument passed is the call's own time, so a list of marks reads as a list of the times that
// fired.
TimelineCall Mark(double time) {
    return TimelineCall{time, "TimelineProbe", "Mark", false, 0, static_cast<float>(time), ""};
}

// Keys are taken in the order given and not sorted here; callers list them by rising time, as the
// loader demands of content.
Vec3Curve Keys(std::vector<Vec3Key> keys, Interpolation interpolation = Interpolation::Linear) {
    Vec3Curve c;
    c.interpolation = interpolation;
    c.keys = std::move(keys);
    return c;
}

// The sequence is a member because the player is handed its address, not a copy made here.
struct TimelineTest : ::testing::Test {
    EngineContext engine_;
    Runtime& runtime = engine_.GetRuntime();
    TimelineSequence sequence;
    Entity* root = nullptr;
    TimelinePlayer* player = nullptr;

    void SetUp() override {
        runtime.Scenes().CreateScene("timeline");
        root = Entity::Create("Player");
        player = root->AddComponent<TimelinePlayer>();
    }
    // Called after the tracks are filled in. It does not start playback; tests call Play
    // themselves.
    void Assign(WrapMode wrap) {
        player->wrapMode = wrap;
        player->SetPlayableAsset(&sequence);
    }
    // Bypasses the runtime, so no frame phases or hooks run and the steps are exactly those
    // listed.
    void Advance(const std::vector<double>& frames) {
        for (double dt : frames)
            player->Advance(dt);
    }
};

TEST_F(TimelineTest, MethodCallsFireOncePerPassAtTheirTimeAlsoWhenAFrameJumpsPastThem) {
    auto* probe = root->AddComponent<TimelineProbe>();
    TimelineTrack calls;
    calls.kind = TrackKind::Calls;
    calls.calls = {Mark(0.0), Mark(0.5), Mark(1.0)};
    sequence.tracks = {calls};
    // Leaves a silent second after the last call. Without a set duration the length follows the
    // last call, as the swap test shows, and a pass would end at 1.0.
    sequence.SetDuration(2.0);
    Assign(WrapMode::Loop);
    // In the third case 1.9 fires all three, 2.1 wraps to 0.1 and fires the call at zero, and 0.4
    // more reaches 0.5. In the last, 4.25 is two whole passes and a quarter second of a third: 3 +
    // 3 + 1 marks.
    struct Case {
        const char* what;
        std::vector<double> frames;
        std::vector<float> marks;
    } cases[] = {
        {"small frames", std::vector<double>(12, 0.1), {0.f, 0.5f, 1.f}},
        {"one frame jumps past two calls", {0.75}, {0.f, 0.5f}},
        {"the next pass fires again", {1.9, 0.2, 0.4}, {0.f, 0.5f, 1.f, 0.f, 0.5f}},
        {"several passes in one frame", {4.25}, {0.f, 0.5f, 1.f, 0.f, 0.5f, 1.f, 0.f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The previous case ended somewhere inside a pass; stopping puts the player back at zero,
        // so Play begins a whole one.
        player->Stop();
        // Cleared before Play, so a call fired as early as Play itself would be counted.
        probe->marks.clear();
        player->Play();
        Advance(c.frames);
        EXPECT_EQ(probe->marks, c.marks);
    }

    // Seeks fire nothing: back over a fired call does not re-arm it, and
    // forward over an unfired one skips it for this pass.
    player->Stop();
    probe->marks.clear();
    player->Play();
    Advance({0.6});
    player->SetTime(0.2);
    // Goes from 0.2 to 0.7, across the call at 0.5 that has already fired in this pass.
    Advance({0.5});
    EXPECT_EQ(probe->marks, (std::vector<float>{0.f, 0.5f}));
    player->SetTime(1.2);
    // 1.2 + 0.9 is 2.1, which wraps to 0.1 and fires the call at zero; the next step stops at 0.3,
    // short of 0.5. The call at 1.0 is missing because the seek went over it.
    Advance({0.9, 0.2});  // wraps into the next pass: everything fires again
    EXPECT_EQ(probe->marks, (std::vector<float>{0.f, 0.5f, 0.f}));
}

TEST_F(TimelineTest, WrapModesHoldLoopOrStopAtTheEnd) {
    Entity* hand = Entity::Create("Hand", &root->GetTransform());
    TimelineTrack move;
    move.kind = TrackKind::Transform;
    move.target = "Hand";
    // No duration is set, so the last key makes the sequence one second long.
    move.position = Keys({{0.0, {0, 0, 0}}, {1.0, {1, 0, 0}}});
    sequence.tracks = {move};
    // Each case advances 1.25 s over a one-second sequence. Hold stays at 1.0 and still counts as
    // playing, Loop carries the extra 0.25 into the next pass, and None returns the time to zero
    // without moving the target back.
    struct Case {
        WrapMode wrap;
        PlayState state;
        double time;
        float x;
    } cases[] = {
        {WrapMode::Hold, PlayState::Playing, 1.0, 1.f},
        {WrapMode::Loop, PlayState::Playing, 0.25, 0.25f},
        {WrapMode::None, PlayState::Stopped, 0.0, 1.f},  // stopped, the end left in place
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.wrap));
        Assign(c.wrap);
        player->Play();
        // The second step lands exactly on the end and the third goes past it, so both ways of
        // meeting the end are covered.
        Advance({0.5, 0.5, 0.25});
        EXPECT_EQ(player->State(), c.state);
        EXPECT_DOUBLE_EQ(player->Time(), c.time);
        EXPECT_FLOAT_EQ(hand->GetTransform().LocalPosition().x, c.x);
    }
    // A held end plays anew on Play.
    Assign(WrapMode::Hold);
    player->Play();
    Advance({2.0});
    player->Play();
    // Had the second Play merely continued from the held end, x would still be 1 and not 0.25.
    Advance({0.25});
    EXPECT_FLOAT_EQ(hand->GetTransform().LocalPosition().x, 0.25f);
}

TEST_F(TimelineTest, ActivationAndTransformTracksAtKnownTimes) {
    Entity* hand = Entity::Create("Hand", &root->GetTransform());
    Entity* wrist = Entity::Create("Wrist", &hand->GetTransform());
    // Stands outside the player's hierarchy, so no path leads to it and only the binding can.
    Entity* elsewhere = Entity::Create("Elsewhere");
    TimelineTrack shown;
    shown.kind = TrackKind::Activation;
    shown.target = "Hand";
    // An interval includes its start but not its end: active at 0.5, inactive at 1.0. At 2.0,
    // where the interval and the sequence end together, the target stays active.
    shown.intervals = {{0.5, 1.0}, {1.5, 2.0}};
    TimelineTrack path;
    path.kind = TrackKind::Transform;
    path.target = "Hand/Wrist";
    path.position = Keys({{0.0, {0, 0, 0}}, {1.0, {2, 0, 0}}, {2.0, {2, 4, 0}}});
    // The angles themselves are interpolated. Blending the two end orientations would show no turn
    // at all, since 0 and 720 degrees look the same.
    path.rotation = Keys({{0.0, {0, 0, 0}}, {2.0, {0, 720, 0}}});
    // Step keeps the earlier key's value until the next key is reached: still 1 at 0.75, then 3
    // from 1.0 on.
    path.scale = Keys({{0.0, {1, 1, 1}}, {1.0, {3, 3, 3}}}, Interpolation::Step);
    TimelineTrack bound;  // its path names nothing; the binding decides
    bound.kind = TrackKind::Transform;
    bound.name = "prop";
    bound.target = "Missing";
    bound.position = Keys({{0.0, {0, 0, 0}}, {2.0, {0, 0, 8}}}, Interpolation::Smooth);
    sequence.tracks = {shown, path, bound};
    // Matched by the track's name, not by its target path.
    player->bindings = {{"prop", Ref<Entity>(elsewhere)}};
    Assign(WrapMode::Hold);
    struct Case {
        double time;
        bool active;
        Vec3 position;
        // Whole turns are left out, since only orientations are compared: at 1.5 s the track is at
        // 540 degrees, listed as 180.
        float turn;  // degrees about y, 360 a second
        float scale;
        // At 0.5 s of 2, f is 0.25: 0.1875 - 0.03125 = 0.15625, and 8 times that is 1.25.
        float propZ;  // smooth: 3f^2 - 2f^3 of 8
    } cases[] = {
        {0.0, false, {0, 0, 0}, 0.f, 1.f, 0.f},          {0.5, true, {1, 0, 0}, 180.f, 1.f, 1.25f},
        {0.75, true, {1.5, 0, 0}, 270.f, 1.f, 2.53125f}, {1.0, false, {2, 0, 0}, 0.f, 3.f, 4.f},
        {1.5, true, {2, 2, 0}, 180.f, 3.f, 6.75f},       {2.0, true, {2, 4, 0}, 0.f, 3.f, 8.f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.time);
        player->SetTime(c.time);
        // SetTime only moves the clock; Evaluate writes the pose. The player is never started in
        // this test, so neither call depends on playing.
        player->Evaluate();
        const Transform& t = wrist->GetTransform();
        EXPECT_EQ(hand->ActiveSelf(), c.active);
        EXPECT_TRUE(math::Approximately(t.LocalPosition(), c.position)) << math::ToString(t.LocalPosition());
        EXPECT_LT(math::Angle(t.LocalRotation(), math::Euler(0.f, c.turn, 0.f)), 0.05f);
        EXPECT_FLOAT_EQ(t.LocalScale().x, c.scale);
        EXPECT_NEAR(elsewhere->GetTransform().LocalPosition().z, c.propZ, 1e-5f);
    }
}

TEST_F(TimelineTest, DeferredEvaluationAppliesTheSetTimeAtTheEndOfTheFrame) {
    TimelineTrack move;
    // No target is named, so the track moves the player's own entity.
    move.kind = TrackKind::Transform;
    move.position = Keys({{0.0, {0, 0, 0}}, {1.0, {1, 0, 0}}});
    sequence.tracks = {move};
    Assign(WrapMode::Hold);
    player->Play();
    runtime.Step(0.25);
    EXPECT_FLOAT_EQ(root->GetTransform().LocalPosition().x, 0.25f);  // played in the Timeline phase
    // Keeps the next Step from adding to the time that is about to be set.
    player->Pause();

    // Stepped back by a twentieth of a frame, as a view that replays its look does.
    const double back = player->Time() + static_cast<double>(0.25f / -20.f);
    // Sets 0.25 - 0.0125 = 0.2375. The transform still shows 0.25 until the requested evaluation
    // runs.
    player->SetTime(back);
    player->DeferredEvaluate();
    // A value the track never gives, so a hook that did not run would be noticed.
    float beforeEndOfFrame = -1.f;
    // Looks at the pose during Render, which has to come before the deferred evaluation and so
    // still see the old position.
    runtime.AddHook(FramePhase::Render, [&] { beforeEndOfFrame = root->GetTransform().LocalPosition().x; });
    runtime.Step(0.25);
    EXPECT_FLOAT_EQ(beforeEndOfFrame, 0.25f);
    EXPECT_FLOAT_EQ(root->GetTransform().LocalPosition().x, static_cast<float>(back));
    EXPECT_FALSE(player->DeferredEvaluationPending());
    EXPECT_EQ(player->State(), PlayState::Paused);

    player->Resume();
    player->SetTime(0.5);
    // Playback goes on from the time set while paused: 0.5 + 0.25 = 0.75.
    runtime.Step(0.25);
    EXPECT_FLOAT_EQ(root->GetTransform().LocalPosition().x, 0.75f);
}

TEST_F(TimelineTest, SwappingTheSequenceStopsItAndPlayBeginsTheNewOne) {
    auto* probe = root->AddComponent<TimelineProbe>();
    TimelineTrack calls;
    calls.kind = TrackKind::Calls;
    calls.calls = {Mark(0.0), Mark(0.5)};
    sequence.tracks = {calls};
    Assign(WrapMode::Hold);
    player->Play();
    Advance({0.25});

    TimelineSequence restore;
    // Copied to keep the track kind; only the calls are replaced.
    TimelineTrack once = calls;
    once.calls = {Mark(0.1)};
    restore.tracks = {once};
    player->SetPlayableAsset(&restore);
    EXPECT_EQ(player->State(), PlayState::Stopped);
    EXPECT_EQ(player->Time(), 0.0);
    // The new sequence's length comes from its only call, at 0.1.
    EXPECT_DOUBLE_EQ(player->Duration(), 0.1);
    player->Play();
    // Steps far past the end, and the call lying exactly on that end must still fire. The old
    // sequence's call at 0.5 must not.
    Advance({1.0});
    EXPECT_EQ(probe->marks, (std::vector<float>{0.f, 0.1f}));
}

struct SequenceContentTest : ::testing::Test {
    // Declared before the library, which takes its path when constructed, and so destroyed after
    // it.
    limber::testing::TempDir dir;
    EngineContext engine_;
    content::ContentLibrary& library = engine_.Provide(std::make_unique<content::ContentLibrary>(dir.Path()));
    // Wraps the given text as the track list of a sequence file and loads it. A load that succeeds
    // gives an empty string, which then fails the caller's searches.
    std::string LoadError(const std::string& tracks) {
        std::filesystem::create_directories(dir.Path() / "sequences");
        // The stream is a temporary, closed at the end of this statement, so the file is complete
        // before it is loaded.
        std::ofstream(dir.Path() / "sequences/bad.json")
            << R"({"type": "TimelineSequence", "fields": {"tracks": [)" << tracks << "]}}";
        // Every case overwrites the same file, so an earlier failure must not be remembered for
        // this path.
        const Result<content::DataAsset*> loaded = library.LoadAsset("sequences/bad.json");
        return loaded ? std::string() : loaded.error();
    }
};

TEST_F(SequenceContentTest, FaultsNameTheFileTheJsonPathAndWhatWasExpected) {
    // Both path and expected are searched for as parts of the message, so wording around them may
    // change freely. Each case has a single track, hence tracks[0] throughout.
    struct Case {
        const char* tracks;
        const char* path;
        const char* expected;
    } cases[] = {
        {R"({"kind": "transform", "position": {"keys": [{"time": 1, "value": [0, 0, 0]},
                                                       {"time": 0.5, "value": [1, 0, 0]}]}})",
         "tracks[0].position.keys[1].time", "expected a time not before the previous key's (1)"},
        {R"({"kind": "activation", "intervals": [{"start": 2, "end": 1}]})", "tracks[0].intervals[0].end",
         "expected an end not before the start (2)"},
        {R"({"kind": "wobble"})", "tracks[0].kind", "expected one of \"activation\""},
        {R"({"target": "Hand"})", "tracks[0].kind", "expected a track kind"},
        {R"({"kind": "activation", "position": {}})", "tracks[0].position",
         "expected a field of an activation track (name, kind, target, intervals)"},
        {R"({"kind": "calls", "calls": [{"time": 1, "component": "NoSuchThing", "method": "Go"}]})",
         "tracks[0].calls[0].component", "expected the content name of a registered component type"},
        {R"({"kind": "calls", "calls": [{"time": 1, "component": "TimelinePlayer", "method": "Fly"}]})",
         "tracks[0].calls[0].method", "expected a method TimelinePlayer registers for wiring"},
        {R"({"kind": "color", "color": {"keys": []}})", "tracks[0].color.keys",
         "expected at least one colour key"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const std::string error = LoadError(c.tracks);
        EXPECT_NE(error.find("sequences/bad.json"), std::string::npos) << error;
        EXPECT_NE(error.find(c.path), std::string::npos) << error;
        EXPECT_NE(error.find(c.expected), std::string::npos) << error;
    }
}

TEST(SequenceShippedContentTest, TheGamesSequencesLoadAndPlayOnASpriteWithEveryTrackBound) {
    EngineContext engine;
    engine.GetRuntime().Scenes().CreateScene("content");
    auto& library = engine.Provide(std::make_unique<content::ContentLibrary>(LIMBER_CONTENT_DIR));
    // Captures from before the first load until the end, so a complaint from loading, binding or
    // playing any of the three sequences fails the test.
    ScopedLogCapture log;
    for (const char* path :
         {"sequences/tutorial_hand.json", "sequences/hint_view.json", "sequences/diamond_flight.json"}) {
        SCOPED_TRACE(path);
        auto* sequence = library.Load<TimelineSequence>(path);
        ASSERT_NE(sequence, nullptr);
        EXPECT_GT(sequence->Duration(), 0.0);
        // Each drives the entity its player sits on (a sprite: the hand, a
        // view) or, the diamond's, a part of it named "Flight", so the
        // diamond's own place is left to whoever made it.
        Entity* target = Entity::Create(path);
        Entity* driven = target;
        if (std::string(path) == "sequences/diamond_flight.json") {
            driven = Entity::Create("Flight");
            driven->GetTransform().SetParent(&target->GetTransform());
        }
        // Added before the player gets its sequence, so the component is there when the tracks
        // look for it.
        auto* sprite = driven->AddComponent<SpriteRenderer>();
        auto* player = target->AddComponent<TimelinePlayer>();
        player->SetPlayableAsset(sequence);
        player->Play();
        // Six steps of 0.05 play 0.3 s, going through the runtime as in a game.
        for (int i = 0; i < 6; ++i)
            engine.GetRuntime().Step(0.05);
        EXPECT_GT(sprite->color.a, 0.f);  // faded in
    }
    EXPECT_EQ(log->Count(LogLevel::Warning, ""), 0);
    EXPECT_EQ(log->Count(LogLevel::Error, ""), 0);
}

}  // namespace
