// The window's overlay points: an event filter and capture flags that keep
// consumed pointer and key events from the game's input, and the overlay
// draw between the game's image reaching the window and the swap.
#include <epoxy/gl.h>

#include <SDL.h>

#include <array>
#include <vector>

#include "engine/input/Input.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/render_fixture.h"

using namespace engine;
using namespace engine::testing;

namespace {

// Works on the one window shared by the test program. Events are pushed into SDL's queue and
// pumped as in a run, and TearDown has to undo whatever a test set on the window.
class WindowOverlayTest : public ::testing::Test {
  protected:
    void SetUp() override {
        window = SharedWindow();
        ASSERT_NE(window, nullptr);
        // Drops events left in the queue by earlier tests. The pump that follows has no input to
        // fill and must return true, meaning that no close request is pending.
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        ASSERT_TRUE(window->PumpEvents(nullptr));
    }
    // gtest calls this even when SetUp stopped at a failed ASSERT, so the window may be null here.
    void TearDown() override {
        if (!window)
            return;
        // The window is shared by the whole program.
        window->SetEventFilter(nullptr);
        // A capture left on would keep pointer or key events from the input of every later test on
        // this window.
        window->SetPointerCaptured(false);
        window->SetKeyboardCaptured(false);
        // The overlay callbacks capture the test's locals by reference; one left installed would
        // be called after those are gone.
        window->SetOverlayDraw(nullptr);
        // A close request outlasts the pump that saw it, and the next SetUp expects PumpEvents to
        // return true.
        window->CancelQuit();
        Screen::SetSize(Screen::DefaultWidth, Screen::DefaultHeight);
    }
    // Queues one event; SDL copies it, so the local may go. The position matters to mouse events
    // only: a touch lands in the middle of the window with finger id 3, and a key is the space
    // bar.
    static void Push(Uint32 type, int x = 5, int y = 5) {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEMOTION) {
            e.motion.x = x;
            e.motion.y = y;
        } else if (type == SDL_MOUSEBUTTONDOWN || type == SDL_MOUSEBUTTONUP) {
            e.button.button = SDL_BUTTON_LEFT;
            e.button.x = x;
            e.button.y = y;
        } else if (type == SDL_FINGERDOWN || type == SDL_FINGERUP) {
            e.tfinger.fingerId = 3;
            // SDL gives touch positions as fractions of the window, from 0 to 1, not in pixels.
            e.tfinger.x = 0.5f;
            e.tfinger.y = 0.5f;
        } else if (type == SDL_KEYDOWN || type == SDL_KEYUP) {
            e.key.keysym.sym = SDLK_SPACE;
        }
        SDL_PushEvent(&e);
    }
    // Events go in first and the frame begins after, which makes them this frame's presses and
    // releases. The Down and Up answers hold until the next Pump, so a test has to check them
    // before it pumps again.
    void Pump() {
        window->PumpEvents(&input);
        input.BeginFrame();
    }

    app::Window* window = nullptr;
    InputState input;
};

TEST_F(WindowOverlayTest, AFilterSeesEveryEventAndWhatItConsumesNeverReachesTheGame) {
    std::vector<Uint32> seen;
    bool consumeMouse = true;
    window->SetEventFilter([&](const SDL_Event& e) {
        seen.push_back(e.type);
        // True means consumed. The type is recorded before this, so the list also shows the events
        // that were held back.
        return consumeMouse &&
               (e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_MOUSEBUTTONUP || e.type == SDL_MOUSEMOTION);
    });
    Push(SDL_MOUSEMOTION, 9, 9);
    Push(SDL_MOUSEBUTTONDOWN);
    Push(SDL_KEYDOWN);
    Pump();
    EXPECT_EQ(seen, (std::vector<Uint32>{SDL_MOUSEMOTION, SDL_MOUSEBUTTONDOWN, SDL_KEYDOWN}));
    EXPECT_FALSE(input.PointerDown());
    // The move to (9, 9) was consumed, so the pointer is still where a new InputState puts it.
    EXPECT_EQ(input.PointerPosition(), Vec2(0, 0));
    EXPECT_TRUE(input.KeyDown("space")) << "the filter let keys through";
    Push(SDL_MOUSEBUTTONUP);
    Pump();
    EXPECT_FALSE(input.PointerUp());

    // The filter holds this flag by reference, so the change takes effect without installing it
    // again.
    consumeMouse = false;
    Push(SDL_MOUSEBUTTONDOWN);
    Pump();
    EXPECT_TRUE(input.PointerDown());

    // A close request is the window's, whatever the filter answers.
    window->SetEventFilter([](const SDL_Event&) { return true; });
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    // PumpEvents answers false once a close is requested, even though this filter claims to
    // consume everything.
    EXPECT_FALSE(window->PumpEvents(&input));
}

TEST_F(WindowOverlayTest, CapturedPointerOrKeysStayWithTheOverlay) {
    struct Case {
        bool pointerCaptured, keyboardCaptured;
        bool pointerReaches, keysReach;
    };
    // All four combinations, to show that the two flags act independently: capturing the pointer
    // leaves the keys alone and the other way round.
    const std::array<Case, 4> cases = {{
        {false, false, true, true},
        {true, false, false, true},
        {false, true, true, false},
        {true, true, false, false},
    }};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "pointer " << c.pointerCaptured << ", keys " << c.keyboardCaptured);
        window->SetPointerCaptured(c.pointerCaptured);
        window->SetKeyboardCaptured(c.keyboardCaptured);
        Push(SDL_MOUSEBUTTONDOWN);
        Push(SDL_KEYDOWN);
        Pump();
        EXPECT_EQ(input.PointerDown(), c.pointerReaches);
        EXPECT_EQ(input.KeyDown("space"), c.keysReach);
        Push(SDL_MOUSEBUTTONUP);
        Push(SDL_KEYUP);
        Pump();
        // The release follows its press. If the press was withheld, the game must not get a lone
        // release either.
        EXPECT_EQ(input.PointerUp(), c.pointerReaches);
        EXPECT_EQ(input.KeyUp("space"), c.keysReach);
        Push(SDL_FINGERDOWN);
        Pump();
        EXPECT_EQ(input.PointerDown(), c.pointerReaches) << "touch";
        Push(SDL_FINGERUP);
        Pump();
        // Clears what this case left in the input, so the next combination starts with nothing
        // held.
        input.Reset();
    }
}

// A capture that begins in the middle of a press must still let the release through, or the game
// would see the button or key held for good.
TEST_F(WindowOverlayTest, WhatTheGameHeldBeforeACaptureIsStillReleasedToIt) {
    Push(SDL_MOUSEBUTTONDOWN);
    Push(SDL_KEYDOWN);
    Push(SDL_FINGERDOWN);
    Pump();
    ASSERT_TRUE(input.PointerHeld());
    ASSERT_TRUE(input.Key("space"));
    const Vec2 held = input.PointerPosition();
    window->SetPointerCaptured(true);
    window->SetKeyboardCaptured(true);
    Push(SDL_MOUSEMOTION, 20, 20);
    Pump();
    EXPECT_EQ(input.PointerPosition(), held) << "moves stay with the overlay";
    Push(SDL_MOUSEBUTTONUP);
    Push(SDL_KEYUP);
    Pump();
    EXPECT_TRUE(input.KeyUp("space"));
    EXPECT_FALSE(input.Key("space"));
    // The mouse button and the finger were both down, so the pointer is checked as free only after
    // both are up.
    Push(SDL_FINGERUP);
    Pump();
    EXPECT_FALSE(input.PointerHeld());
    // Released once: a second release while captured is the overlay's.
    Push(SDL_KEYUP);
    // The key was already released to the game, so this release has no press there to end.
    Pump();
    EXPECT_FALSE(input.KeyUp("space"));
}

TEST_F(WindowOverlayTest, TheOverlayDrawsIntoTheWindowAfterTheImageAndBeforeTheSwap) {
    const int w = window->DrawableWidth(), h = window->DrawableHeight();
    RenderTexture image(w, h);
    ASSERT_TRUE(image.BindForDrawing());
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);

    // Reads one pixel of the window's framebuffer. Only the read binding changes, so the overlay's
    // draw target stays as Present set it.
    auto pixel = [](int x, int y) {
        std::array<unsigned char, 4> rgba{};
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        return rgba;
    };
    int calls = 0;
    // Starts at a value the test doesn't expect, since 0 is the right answer and would hide a
    // callback that didn't run.
    GLint drawTarget = -1;
    std::array<GLint, 4> viewport{};
    std::array<unsigned char, 4> imageSeen{}, overlaySeen{}, beyondOverlay{};
    window->SetOverlayDraw([&] {
        ++calls;
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawTarget);
        glGetIntegerv(GL_VIEWPORT, viewport.data());
        // Read before the overlay draws anything, so red here can only come from the image.
        imageSeen = pixel(w / 2, h / 2);
        // The scissor limits the clear to a 4 by 4 corner: (1, 1) turns green while the far corner
        // keeps the image's red. It is switched off again because it would also clip later clears
        // and copies.
        glEnable(GL_SCISSOR_TEST);
        glScissor(0, 0, 4, 4);
        glClearColor(0, 1, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glDisable(GL_SCISSOR_TEST);
        overlaySeen = pixel(1, 1);
        beyondOverlay = pixel(w - 1, h - 1);
    });
    window->Present(image);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(drawTarget, 0) << "the window's own framebuffer";
    EXPECT_EQ(viewport, (std::array<GLint, 4>{0, 0, w, h}));
    EXPECT_EQ(imageSeen, (std::array<unsigned char, 4>{255, 0, 0, 255}))
        << "the image is in before the overlay";
    EXPECT_EQ(overlaySeen, (std::array<unsigned char, 4>{0, 255, 0, 255}));
    EXPECT_EQ(beyondOverlay, (std::array<unsigned char, 4>{255, 0, 0, 255}));
    // The overlay stays installed and runs once for each Present.
    window->Present(image);
    EXPECT_EQ(calls, 2);
}

// Without an image the overlay alone draws, into the window and over all of
// it, whatever framebuffer and viewport were left bound before.
TEST_F(WindowOverlayTest, PresentWithoutAnImageRunsTheOverlayOnTheWholeWindow) {
    const int w = window->DrawableWidth(), h = window->DrawableHeight();
    // A small target left bound on purpose: if Present relied on the current bindings, the overlay
    // would see this framebuffer instead of 0.
    RenderTexture elsewhere(8, 8);
    ASSERT_TRUE(elsewhere.BindForDrawing());
    int calls = 0;
    GLint drawTarget = -1;
    std::array<GLint, 4> viewport{};
    window->SetOverlayDraw([&] {
        ++calls;
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawTarget);
        glGetIntegerv(GL_VIEWPORT, viewport.data());
    });
    window->Present();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(drawTarget, 0) << "the window's own framebuffer, not the one left bound";
    EXPECT_EQ(viewport, (std::array<GLint, 4>{0, 0, w, h}));
}

// The image fills the window: copied pixel for pixel at the window's size
// (a one-pixel column stays one pixel, in its place), stretched over the
// whole window at another size.
TEST_F(WindowOverlayTest, TheImageFillsTheWindowAtItsOwnSizeOrAnother) {
    const int w = window->DrawableWidth(), h = window->DrawableHeight();
    auto pixel = [](int x, int y) {
        std::array<unsigned char, 4> rgba{};
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        return rgba;
    };
    const std::array<unsigned char, 4> red{255, 0, 0, 255}, green{0, 255, 0, 255}, blue{0, 0, 255, 255};
    std::array<unsigned char, 4> seen[3]{};
    // The pixels are read inside the overlay because the back buffer's content is undefined after
    // the swap.
    window->SetOverlayDraw([&] {
        seen[0] = pixel(9, h / 2);
        seen[1] = pixel(10, h / 2);
        seen[2] = pixel(11, h / 2);
    });
    RenderTexture same(w, h);
    ASSERT_TRUE(same.BindForDrawing());
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_SCISSOR_TEST);
    // One green column at x = 10 on red. Columns 9 and 11 are read as well, since a shift or any
    // smoothing would put green into them.
    glScissor(10, 0, 1, h);
    glClearColor(0, 1, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    window->Present(same);
    EXPECT_EQ(seen[0], red);
    EXPECT_EQ(seen[1], green);
    EXPECT_EQ(seen[2], red);

    // Half the size: left half red, right half blue, each filling its half.
    RenderTexture half(w / 2, h / 2);
    ASSERT_TRUE(half.BindForDrawing());
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_SCISSOR_TEST);
    // The width is written as a difference so that odd sizes still reach the edge: for w = 10 the
    // image is 5 wide, the left part takes 2 and the right part 3.
    glScissor(w / 4, 0, w / 2 - w / 4, h / 2);
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    std::array<unsigned char, 4> left{}, right{}, top{};
    window->SetOverlayDraw([&] {
        // The samples lie well away from the seam, where scaling may blend the colours. For w =
        // 800 they are at x = 100 and 699, with the seam at 400.
        left = pixel(w / 8, h / 2);
        right = pixel(w - 1 - w / 8, h / 2);
        // GL counts rows from the bottom, so h - 2 is just below the top edge. An image copied at
        // half size would not reach this far.
        top = pixel(w - 1 - w / 8, h - 2);
    });
    window->Present(half);
    EXPECT_EQ(left, red);
    EXPECT_EQ(right, blue);
    EXPECT_EQ(top, blue) << "the image reaches the window's far corner";
}

}  // namespace
