/*
 * Checks how raw input events turn into per-frame answers. Events pushed into an InputState wait
 * until BeginFrame, which publishes positions, held states and the down and up edges for that
 * frame, so the tests push first, call BeginFrame next and query last. The static Input functions
 * read the same answers through the current EngineContext. ScriptedInput parses text with one JSON
 * object per line, and Feed passes the events of one numbered frame to an InputState, so it has to
 * run before that frame's BeginFrame. Parse and load failures come back as error text.
 */
#include "engine/input/Input.h"
#include "engine/core/EngineContext.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/input/ScriptedInput.h"

namespace engine {
namespace {

// One row of the table: events runs before BeginFrame, and the other members are what the queries
// must return after it.
struct PointerFrame {
    std::function<void(InputState&)> events;
    bool down, held, up;
    Vec2 position;
    int touches;
};

TEST(InputState, PointerEdgesOverFrames) {
    // The rows run in order on one InputState, so each expectation depends on the rows above it.
    // Inserting or moving a row can change what the later ones should see.
    const std::vector<PointerFrame> frames = {
        {[](InputState&) {}, false, false, false, {0, 0}, 0},
        {[](InputState& s) { s.OnPointerDown(10, 20); }, true, true, false, {10, 20}, 1},
        {[](InputState&) {}, false, true, false, {10, 20}, 1},
        {[](InputState& s) {
             // Two moves in one frame leave only the last position, (35, 45).
             s.OnPointerMove(30, 40);
             s.OnPointerMove(35, 45);
         },
         false,
         true,
         false,
         {35, 45},
         1},
        // A repeated press while held is not a new edge.
        {[](InputState& s) { s.OnPointerDown(36, 46); }, false, true, false, {36, 46}, 1},
        {[](InputState& s) { s.OnPointerUp(50, 60); }, false, false, true, {50, 60}, 1},
        {[](InputState& s) {
             // The pointer already went up in the frame before, so this second release gives no up
             // edge. The move still updates the position with nothing pressed. The touch count
             // falls to 0 only now, as it was still 1 in the frame of the release.
             s.OnPointerUp();
             s.OnPointerMove(1, 2);
         },
         false,
         false,
         false,
         {1, 2},
         0},
        // A tap inside one frame shows both edges.
        {[](InputState& s) {
             s.OnPointerDown(5, 5);
             // A release without coordinates keeps the last position, here (5, 5). The touch
             // counts as 1 for this frame although it is no longer held at the end of it.
             s.OnPointerUp();
         },
         true,
         false,
         true,
         {5, 5},
         1},
        // Release and press again inside one frame: both edges, still held.
        {[](InputState& s) { s.OnPointerDown(7, 7); }, true, true, false, {7, 7}, 1},
        {[](InputState& s) {
             // The pointer is still down from the row above, so the order matters: release first,
             // then press. Reversed, the press would be a repeat and the frame would end with the
             // pointer up.
             s.OnPointerUp();
             s.OnPointerDown(8, 8);
         },
         true,
         true,
         true,
         {8, 8},
         1},
    };
    // Shared by all rows, so held state and position carry over from frame to frame.
    InputState state;
    for (size_t i = 0; i < frames.size(); ++i) {
        SCOPED_TRACE("frame " + std::to_string(i + 1));
        frames[i].events(state);
        state.BeginFrame();
        EXPECT_EQ(state.PointerDown(), frames[i].down);
        EXPECT_EQ(state.PointerHeld(), frames[i].held);
        EXPECT_EQ(state.PointerUp(), frames[i].up);
        EXPECT_EQ(state.PointerPosition(), frames[i].position);
        EXPECT_EQ(state.TouchCount(), frames[i].touches);
    }
}

TEST(InputState, EventsShowOnlyFromTheNextFrame) {
    InputState state;
    state.BeginFrame();
    state.OnPointerDown(3, 4);
    state.OnKeyDown("space");
    // The events arrived after BeginFrame, so this frame's answers stay fixed, the position
    // included. Code that queries at different moments of a frame therefore sees the same input.
    EXPECT_FALSE(state.PointerDown());
    EXPECT_FALSE(state.Key("space"));
    EXPECT_EQ(state.PointerPosition(), Vec2(0, 0));
    state.BeginFrame();
    EXPECT_TRUE(state.PointerDown());
    EXPECT_TRUE(state.KeyDown("space"));
}

TEST(InputState, KeysByNameWithEdges) {
    InputState state;
    // Key names match without regard to case: a press of "Space" is found below as "space" and as
    // "SPACE".
    state.OnKeyDown("Space");
    state.OnKeyDown("a");
    state.BeginFrame();
    EXPECT_TRUE(state.KeyDown("space"));
    EXPECT_TRUE(state.Key("SPACE"));
    EXPECT_TRUE(state.KeyDown("a"));
    EXPECT_FALSE(state.KeyDown("escape"));
    EXPECT_TRUE(state.AnyKey());
    EXPECT_TRUE(state.AnyKeyDown());

    state.OnKeyDown("space");  // auto-repeat
    state.OnKeyUp("a");
    state.BeginFrame();
    EXPECT_FALSE(state.KeyDown("space"));
    EXPECT_TRUE(state.Key("space"));
    EXPECT_TRUE(state.KeyUp("a"));
    EXPECT_FALSE(state.Key("a"));
    // The repeated press of a held key must not count here either, though "space" is still down.
    EXPECT_FALSE(state.AnyKeyDown());

    state.OnKeyUp("space");
    // A tap within one frame gives both edges and leaves the key up, as with the pointer.
    state.OnKeyDown("left");
    state.OnKeyUp("left");
    state.OnKeyUp("escape");  // never pressed: no edge
    state.BeginFrame();
    EXPECT_TRUE(state.KeyUp("space"));
    EXPECT_TRUE(state.KeyDown("left"));
    EXPECT_TRUE(state.KeyUp("left"));
    EXPECT_FALSE(state.Key("left"));
    EXPECT_FALSE(state.KeyUp("escape"));
    EXPECT_FALSE(state.AnyKey());

    // A frame without events clears the edges, so each one shows for a single frame.
    state.BeginFrame();
    EXPECT_FALSE(state.KeyUp("space"));
    EXPECT_FALSE(state.KeyDown("left"));
}

TEST(Input, StaticAccessReadsTheCurrentState) {
    EngineContext engine;
    // Provide takes over ownership and returns a reference, through which the test goes on sending
    // events.
    InputState& state = engine.Provide(std::make_unique<InputState>());
    state.OnPointerDown(100, 200);
    state.OnKeyDown("w");
    state.BeginFrame();
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_TRUE(Input::GetMouseButton(0));
    // The pointer answers as button 0; button 1 stays up.
    EXPECT_FALSE(Input::GetMouseButtonDown(1));
    EXPECT_FALSE(Input::GetMouseButton(1));
    EXPECT_EQ(Input::MousePosition(), Vec3(100, 200, 0));
    EXPECT_EQ(Input::TouchCount(), 1);
    EXPECT_TRUE(Input::GetKey("w"));
    EXPECT_TRUE(Input::AnyKey());

    // An engine whose owner gave no input has one that never receives events.
    EngineContext other;
    // The first engine still holds both the pointer and "w", so these answers show that Input now
    // reads the newer context and that input state is not shared between engines.
    EXPECT_FALSE(Input::GetMouseButton(0));
    EXPECT_FALSE(Input::GetKey("w"));
    EXPECT_EQ(Input::TouchCount(), 0);
}

TEST(ScriptedInput, FeedsEachFrameItsEventsInFileOrder) {
    ScriptedInput script;
    // The text mixes CRLF and LF line ends, a blank line, comments and a last line without a line
    // end. Of its nine lines six are events. Frame 6 stands before frame 4, so events needn't be
    // sorted by frame; file order counts only within a frame, as with the move and the release in
    // frame 4.
    const auto parsed = script.Parse(
        "# a drag, then a key\r\n"
        "\n"
        "{\"frame\": 2, \"type\": \"down\", \"x\": 100, \"y\": 50}\r\n"
        "   # indented comment\n"
        "{\"frame\": 3, \"type\": \"move\", \"x\": 120.5, \"y\": 60}\n"
        "{\"frame\": 6, \"type\": \"key_down\", \"key\": \"space\"}\n"
        "{\"frame\": 4, \"type\": \"move\", \"x\": 130, \"y\": 70}\n"
        "{\"frame\": 4, \"type\": \"up\"}\n"
        "{\"frame\": 7, \"type\": \"key_up\", \"key\": \"space\"}",
        "drag.jsonl");
    ASSERT_TRUE(parsed) << parsed.error();
    EXPECT_EQ(script.Events().size(), 6u);
    EXPECT_EQ(script.LastFrame(), 7);

    struct Expected {
        bool down, held, up;
        Vec2 position;
        bool keyDown, key, keyUp;
    };
    const std::vector<Expected> frames = {
        {false, false, false, {0, 0}, false, false, false},       // 1
        {true, true, false, {100, 50}, false, false, false},      // 2
        {false, true, false, {120.5f, 60}, false, false, false},  // 3
        {false, false, true, {130, 70}, false, false, false},     // 4: move, then up where it moved
        {false, false, false, {130, 70}, false, false, false},    // 5
        {false, false, false, {130, 70}, true, true, false},      // 6
        {false, false, false, {130, 70}, false, false, true},     // 7
    };
    InputState state;
    for (size_t i = 0; i < frames.size(); ++i) {
        SCOPED_TRACE("frame " + std::to_string(i + 1));
        // Script frames count from 1, hence i + 1. Frames 1 and 5 have no events, and feeding them
        // leaves the state as it was.
        script.Feed(static_cast<int64_t>(i + 1), state);
        state.BeginFrame();
        EXPECT_EQ(state.PointerDown(), frames[i].down);
        EXPECT_EQ(state.PointerHeld(), frames[i].held);
        EXPECT_EQ(state.PointerUp(), frames[i].up);
        EXPECT_EQ(state.PointerPosition(), frames[i].position);
        EXPECT_EQ(state.KeyDown("space"), frames[i].keyDown);
        EXPECT_EQ(state.Key("space"), frames[i].key);
        EXPECT_EQ(state.KeyUp("space"), frames[i].keyUp);
    }
}

TEST(ScriptedInput, ErrorsNameTheFileTheLineAndWhatWasExpected) {
    const std::string good = "{\"frame\": 1, \"type\": \"down\", \"x\": 1, \"y\": 2}\n";
    // Each pair holds a faulty line and the start of its message. An "up" may omit both
    // coordinates, but giving x alone is an error. 1e300 is a valid JSON number that is too large
    // for a float.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"{\"frame\": 1, \"type\": \"down\", \"x\": 1", "s.jsonl:2: expected one JSON object per line"},
        {"[1, 2]", "s.jsonl:2: expected a JSON object, found array"},
        {"{\"type\": \"down\", \"x\": 1, \"y\": 1}", "s.jsonl:2: expected \"frame\""},
        {"{\"frame\": 0, \"type\": \"down\", \"x\": 1, \"y\": 1}",
         "s.jsonl:2: expected \"frame\" to be a whole"},
        {"{\"frame\": -3, \"type\": \"down\", \"x\": 1, \"y\": 1}",
         "s.jsonl:2: expected \"frame\" to be a whole"},
        {"{\"frame\": 2.5, \"type\": \"down\", \"x\": 1, \"y\": 1}",
         "s.jsonl:2: expected \"frame\" to be a whole"},
        {"{\"frame\": \"2\", \"type\": \"down\", \"x\": 1, \"y\": 1}",
         "s.jsonl:2: expected \"frame\" to be a whole"},
        {"{\"frame\": 2, \"x\": 1, \"y\": 1}", "s.jsonl:2: expected \"type\": one of"},
        {"{\"frame\": 2, \"type\": \"tap\", \"x\": 1, \"y\": 1}",
         "s.jsonl:2: expected \"type\" to be one of"},
        {"{\"frame\": 2, \"type\": \"down\", \"y\": 1}",
         "s.jsonl:2: expected \"x\" (pixels, a number) for \"down\""},
        {"{\"frame\": 2, \"type\": \"move\", \"x\": 1, \"y\": \"1\"}", "s.jsonl:2: expected \"y\" (pixels"},
        {"{\"frame\": 2, \"type\": \"up\", \"x\": 1}", "s.jsonl:2: expected \"y\" (pixels"},
        {"{\"frame\": 2, \"type\": \"down\", \"x\": 1e300, \"y\": 1}", "s.jsonl:2: expected \"x\" (pixels"},
        {"{\"frame\": 2, \"type\": \"key_down\"}", "s.jsonl:2: expected \"key\""},
        {"{\"frame\": 2, \"type\": \"key_up\", \"key\": \"\"}", "s.jsonl:2: expected \"key\""},
    };
    for (const auto& [line, expected] : cases) {
        SCOPED_TRACE(line);
        ScriptedInput script;
        // Loads one event under another name first, so there is something for the failed parse to
        // preserve.
        ASSERT_TRUE(script.Parse(good, "earlier.jsonl"));
        const auto parsed = script.Parse(good + line + "\n" + good, "s.jsonl");
        ASSERT_FALSE(parsed);
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test.
        EXPECT_EQ(parsed.error().rfind(expected, 0), 0u) << parsed.error();
        // A failed load keeps what was there.
        EXPECT_EQ(script.Events().size(), 1u);
    }
}

TEST(ScriptedInput, AMissingFileIsAnErrorNamingIt) {
    ScriptedInput script;
    const auto loaded = script.Load("/nonexistent/limber/input.jsonl");
    ASSERT_FALSE(loaded);
    EXPECT_NE(loaded.error().find("/nonexistent/limber/input.jsonl"), std::string::npos) << loaded.error();
    EXPECT_TRUE(script.Events().empty());
}

}  // namespace
}  // namespace engine
