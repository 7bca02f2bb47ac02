// Pointer presses on the user interface: buttons wired in content to a
// component's registered method, the top-most raycast target taking the
// press, the pointer-over-UI test, and calls that fail.
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

#include "engine/content/ContentLibrary.h"
#include "engine/core/Behaviour.h"
#include "engine/core/EngineContext.h"
#include "engine/core/Entity.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/input/Input.h"
#include "engine/reflect/Reflect.h"
#include "engine/render/Screen.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

using namespace engine;

namespace ui_test {

// Loads a small JSON scene and drives it with made-up pointer events, checking which button
// handlers run. Events go into the InputState, a frame hands them to the EventSystem, and the
// button that takes the press invokes its onClick calls, which find the methods below by their
// registered names and leave their trace in this counter. The fixture's frames run only input and
// event processing, not the runtime's step, so a test that needs a component's Update calls it
// itself. Event state is reset on both sides of each test.
class UiTestCounter : public Behaviour {
  public:
    int clicks = 0;
    int total = 0;
    void Count() { ++clicks; }
    void Add(int amount) { total += amount; }
    // Leaves by exception; the failing-call test expects the message to end up as an error line in
    // the log while the calls after it still run.
    void Fail() { throw std::runtime_error("button handler broke"); }
    // The strings are what an onClick entry's "method" is matched against, so renaming one means
    // changing the scene JSON and the PersistentCall entries too.
    static void Reflect(reflect::Registrar<UiTestCounter>& r) {
        r.Method("Count", &UiTestCounter::Count)
            .Method("Add", &UiTestCounter::Add)
            .Method("Fail", &UiTestCounter::Fail);
    }
};
LIMBER_REFLECT_CLASS(UiTestCounter, engine::Behaviour);

}  // namespace ui_test

namespace {

using ui_test::UiTestCounter;

// A 400x300 screen: a panel filling the lower half, a button in its middle
// (100..300 x 40..100), a label on the button that takes no presses.
const char* const kScene = R"({
  "entities": [
    {"id": "counter", "name": "Counter", "components": [{"type": "UiTestCounter"}]},
    {"id": "canvas", "name": "Canvas", "components": [{"type": "Canvas"}], "children": [
      {"id": "panel", "name": "Panel", "components": [
        {"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 0.5], "sizeDelta": [0, 0]}},
        {"type": "Image", "fields": {"color": [1, 1, 1, 0.9]}}],
       "children": [
        {"id": "button", "name": "Button", "components": [
          {"type": "RectTransform", "fields": {"anchorMin": [0.5, 0], "anchorMax": [0.5, 0], "pivot": [0.5, 0],
                                               "anchoredPosition": [0, 40], "sizeDelta": [200, 60]}},
          {"type": "Image"},
          {"type": "Button", "fields": {"onClick": [
            {"target": {"ref": "counter", "component": "UiTestCounter"}, "method": "Count"},
            {"target": {"ref": "counter", "component": "UiTestCounter"}, "method": "Add", "intArgument": 5}]}}],
         "children": [
          {"name": "Label", "components": [
            {"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}},
            {"type": "Text", "fields": {"text": "Go", "raycastTarget": false}}]}]}]}]}
  ]
})";

class UiEventsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Screen::SetSize(400, 300);
        Scene& scene = runtime.Scenes().CreateScene("ui");
        const Status loaded = library.LoadSceneFromJson(nlohmann::json::parse(kScene), "ui.json", scene);
        // A fatal failure here leaves SetUp before the lookups, which would otherwise go through
        // entities that were not loaded; GoogleTest then skips the test body.
        ASSERT_TRUE(loaded) << loaded.error();
        counter = scene.FindEntity("Counter")->GetComponent<UiTestCounter>();
        button = scene.FindEntity("Button")->GetComponent<Button>();
        panel = scene.FindEntity("Panel");
        EventSystem::Current().Reset();
    }
    void TearDown() override {
        // Press state is dropped while the entities it may refer to still exist; unloading comes
        // after.
        EventSystem::Current().Reset();
        runtime.Scenes().UnloadAll();
        Screen::SetSize(Screen::DefaultWidth, Screen::DefaultHeight);
    }
    // BeginFrame comes before Process, so the events recorded since the last frame are the ones
    // the event system sees.
    void Frame() {
        input.BeginFrame();
        EventSystem::Current().Process(input);
    }
    // Down and up fall into two separate frames. The pointer is moved before it is released, so
    // with different points the release happens away from where the press began.
    void Press(Vec2 down, Vec2 up) {
        input.OnPointerDown(down.x, down.y);
        Frame();
        input.OnPointerMove(up.x, up.y);
        input.OnPointerUp(up.x, up.y);
        Frame();
    }

    engine::EngineContext engine_;

    engine::Runtime& runtime = engine_.GetRuntime();
    engine::content::ContentLibrary& library =
        engine_.Provide(std::make_unique<engine::content::ContentLibrary>(LIMBER_CONTENT_DIR));
    InputState& input = engine_.Get<InputState>();
    // These three point into the loaded scene and are valid only until TearDown unloads it.
    UiTestCounter* counter = nullptr;
    Button* button = nullptr;
    Entity* panel = nullptr;
};

TEST_F(UiEventsTest, PressAndReleaseOnTheButtonCallsItsWiredMethodsOnce) {
    const Vec2 onButton{200, 70}, onLabelToo{150, 60}, onPanel{30, 30}, above{200, 250};
    struct Case {
        const char* what;
        Vec2 down, up;
        int clicks;
    } cases[] = {
        {"down and up on the button", onButton, onButton, 1},
        {"the label passes the press to its button", onLabelToo, onButton, 1},
        {"press elsewhere on the panel", onPanel, onPanel, 0},
        {"press on empty screen", above, above, 0},
        {"press on the button, release beside it", onButton, onPanel, 0},
        {"press beside, release on the button", onPanel, onButton, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both sums go back to zero so that each case is judged alone; one click adds 1 to clicks
        // and 5 to total.
        counter->clicks = counter->total = 0;
        Press(c.down, c.up);
        EXPECT_EQ(counter->clicks, c.clicks);
        EXPECT_EQ(counter->total, 5 * c.clicks);  // the int argument reached the method
    }
    // Down and up within one frame still make one click.
    counter->clicks = 0;
    input.OnPointerDown(onButton.x, onButton.y);
    input.OnPointerUp(onButton.x, onButton.y);
    Frame();
    EXPECT_EQ(counter->clicks, 1);
}

TEST_F(UiEventsTest, TheTopMostRaycastTargetTakesThePress) {
    // A second canvas drawn on top, with a veil over the button's left half.
    Entity* top = Entity::Create("Top");
    top->AddComponent<Canvas>()->sortingOrder = 5;
    Entity* veil = Entity::Create("Veil", &top->GetTransform());
    auto* rt = veil->AddComponent<RectTransform>();
    // Anchors from 0 to 0.5 across and 0 to 1 up cover x 0..200 and y 0..300 of the 400x300
    // canvas, so (150, 70) lies under the veil and (250, 70) beside it, both on the button.
    rt->anchorMin = {0, 0};
    rt->anchorMax = {0.5f, 1};
    rt->sizeDelta = {0, 0};
    auto* veilImage = veil->AddComponent<Image>();

    Press({150, 70}, {150, 70});
    EXPECT_EQ(counter->clicks, 0) << "the veil took the press";
    Press({250, 70}, {250, 70});
    EXPECT_EQ(counter->clicks, 1) << "beside the veil the button still works";

    veilImage->raycastTarget = false;
    Press({150, 70}, {150, 70});
    EXPECT_EQ(counter->clicks, 2) << "a veil that takes no presses lets them through";

    veilImage->raycastTarget = true;
    // The scene's canvas sets no order of its own and lies between 5 and -5, so this puts the veil
    // underneath although it is a raycast target again.
    top->GetComponent<Canvas>()->sortingOrder = -5;
    Press({150, 70}, {150, 70});
    EXPECT_EQ(counter->clicks, 3) << "below the button's canvas the veil is under it";
}

TEST_F(UiEventsTest, ButtonLooksFollowItsStateAndDisabledButtonsDoNotClick) {
    auto* look = button->GetComponent<Image>();
    input.OnPointerDown(200, 70);
    Frame();
    EXPECT_TRUE(button->IsPressed());
    EXPECT_EQ(look->Tint(), button->pressedColor);
    input.OnPointerUp(200, 70);
    Frame();
    EXPECT_FALSE(button->IsPressed());
    EXPECT_EQ(look->Tint(), button->normalColor);
    EXPECT_EQ(counter->clicks, 1);

    button->interactable = false;
    button->Update();
    EXPECT_EQ(look->Tint(), button->disabledColor);
    EXPECT_TRUE(look->GreyedOut());
    look->color = {1.f, 0.65f, 0.17f, 1.f};  // orange
    // Orange has a spread of 1 - 0.17 = 0.83 between its strongest and weakest channel; greyed
    // out, less than 0.15 may remain.
    const Color drawn = look->DrawColor();
    EXPECT_LT(std::max({drawn.r, drawn.g, drawn.b}) - std::min({drawn.r, drawn.g, drawn.b}), 0.15f)
        << "a button that cannot act shows no colour";
    Press({200, 70}, {200, 70});
    EXPECT_EQ(counter->clicks, 1);
    button->interactable = true;
    button->Update();
    EXPECT_FALSE(look->GreyedOut());
    button->interactable = false;

    button->interactable = true;
    // The button can act again, so only its inactive entity can keep the next press from counting.
    button->GetEntity()->SetActive(false);
    Press({200, 70}, {200, 70});
    EXPECT_EQ(counter->clicks, 1) << "an inactive button is not there";
}

// The panel is half of 300 pixels high, so y = 150 is its edge and still counts while 151 does
// not.
TEST_F(UiEventsTest, PointerOverUiOverAndBesideThePanel) {
    struct Case {
        const char* what;
        Vec2 at;
        bool over;
    } cases[] = {
        {"over the panel", {30, 30}, true},
        {"over the button", {200, 70}, true},
        {"on the panel's top edge", {30, 150}, true},
        {"just above the panel", {30, 151}, false},
        {"far above", {200, 280}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EventSystem::Current().IsPointerOver(c.at), c.over) << c.what;

    // Through the current input, as game code asks it.
    input.OnPointerMove(30, 30);
    input.BeginFrame();
    EXPECT_TRUE(EventSystem::Current().IsPointerOverGameObject());
    // No frame runs after this, so the answer has to follow the hierarchy as it is now, not a
    // result kept from the last frame.
    panel->SetActive(false);
    EXPECT_FALSE(EventSystem::Current().IsPointerOverGameObject());

    // Top-most first: the button lies over the panel.
    panel->SetActive(true);
    const auto hits = EventSystem::Current().RaycastAll({200, 70});
    // Two hits, not three: the label covers this point as well, but its raycastTarget is false.
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0]->GetEntity(), button->GetEntity());
    EXPECT_EQ(hits[1]->GetEntity(), panel);
}

TEST_F(UiEventsTest, FailingAndDanglingCallsAreLoggedOrSkippedAndTheRestRuns) {
    ScopedLogCapture log;
    Entity* gone = Entity::Create("Gone");
    auto* goneCounter = gone->AddComponent<UiTestCounter>();
    Entity* toggled = Entity::Create("Toggled");
    PersistentCall missing{Ref<Object>(counter), "NoSuchMethod"};
    PersistentCall throwing{Ref<Object>(counter), "Fail"};
    // The reference is taken while the component still lives; the Destroy and flush below leave it
    // dangling before the press.
    PersistentCall dangling{Ref<Object>(goneCounter), "Count"};
    PersistentCall hide{Ref<Object>(toggled), "SetActive"};
    hide.boolArgument = false;
    // Inserted ahead of the wired Count and Add, so those two run only if the invocation carries
    // on past the failing entries.
    button->onClick.calls.insert(button->onClick.calls.begin(), {missing, throwing, dangling, hide});
    int listened = 0;
    button->onClick.AddListener([&] { ++listened; });
    Object::Destroy(gone);
    runtime.FlushDestroyed();

    Press({200, 70}, {200, 70});
    EXPECT_EQ(counter->clicks, 1);
    EXPECT_EQ(counter->total, 5);
    EXPECT_EQ(listened, 1);
    EXPECT_FALSE(toggled->ActiveSelf());
    EXPECT_EQ(log->Count(LogLevel::Error, "NoSuchMethod"), 1);
    EXPECT_EQ(log->Count(LogLevel::Error, "button handler broke"), 1);
    EXPECT_EQ(log->Lines(LogLevel::Error).size(), 2u) << "the dangling call is skipped silently";
}

}  // namespace
