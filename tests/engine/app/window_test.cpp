// The window's side of a run: SDL events turned into pointer and key input
// (a touch counted once), and the host loop with the renderer: closing the
// window ends the run, a screenshot frame is written or reported missing,
// the frame is drawn where the window shows it.
#include <epoxy/gl.h>

#include <SDL.h>

#include <filesystem>
#include <vector>

#include "engine/app/Host.h"
#include "engine/app/RenderLoop.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/render/RenderPipeline.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/render_fixture.h"

using namespace engine;
using namespace engine::testing;

namespace {

// Gives the tests a shared window with an empty event queue, and helpers that push SDL events as a
// mouse, a finger or a keyboard would.
class WindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        window = SharedWindow();
        ASSERT_NE(window, nullptr);
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        ASSERT_TRUE(window->PumpEvents(nullptr));
    }
    // ClosingTheWindowEndsTheRunAfterThatFrame leaves a close request on the shared window;
    // without the cancel, the next SetUp would fail its check on PumpEvents.
    void TearDown() override {
        if (window)
            window->CancelQuit();
        Screen::SetSize(Screen::DefaultWidth, Screen::DefaultHeight);
    }
    // Passing SDL_TOUCH_MOUSEID as the source marks the event as the mouse echo SDL makes from a
    // touch; the default stands for an ordinary mouse.
    static void Mouse(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT, Uint32 which = 0) {
        SDL_Event e{};
        e.type = type;
        e.button.which = which;
        e.button.button = button;
        e.button.x = x;
        e.button.y = y;
        SDL_PushEvent(&e);
    }
    // Positions are fractions of the window counted from the top left, unlike the pixels that
    // Mouse takes.
    static void Finger(Uint32 type, SDL_FingerID id, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.fingerId = id;
        e.tfinger.x = x;
        e.tfinger.y = y;
        SDL_PushEvent(&e);
    }
    static void Key(Uint32 type, SDL_Keycode key, bool repeat = false) {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.sym = key;
        e.key.repeat = repeat ? 1 : 0;
        SDL_PushEvent(&e);
    }
    // BeginFrame comes after the events, so a press pumped here answers as Down in this frame and
    // merely as held in the next.
    void Pump() {
        window->PumpEvents(&input);
        input.BeginFrame();
    }

    app::Window* window = nullptr;
    InputState input;
};

TEST_F(WindowTest, MouseDrivesThePointerInPixelsFromTheBottomLeft) {
    const int h = window->DrawableHeight();
    Mouse(SDL_MOUSEBUTTONDOWN, 10, 4, SDL_BUTTON_RIGHT);  // not the primary button
    Pump();
    EXPECT_FALSE(input.PointerDown());
    Mouse(SDL_MOUSEBUTTONDOWN, 10, 4);
    Pump();
    EXPECT_TRUE(input.PointerDown());
    // SDL counts y from the top and the game from the bottom: at a height of 600, y = 4 becomes
    // 596.
    EXPECT_EQ(input.PointerPosition(), Vec2(10, static_cast<float>(h - 4)));
    Mouse(SDL_MOUSEBUTTONUP, 20, 30);
    Pump();
    EXPECT_TRUE(input.PointerUp());
    // No motion event was sent, so the release itself has to carry the new position.
    EXPECT_EQ(input.PointerPosition(), Vec2(20, static_cast<float>(h - 30)));
}

TEST_F(WindowTest, TheFirstTouchIsThePointerAndItsMouseEchoIsIgnored) {
    const float w = static_cast<float>(window->DrawableWidth()),
                h = static_cast<float>(window->DrawableHeight());
    Finger(SDL_FINGERDOWN, 7, 0.5f, 0.25f);
    // SDL's echo of the touch, at a spot of its own: if it were counted, the pointer would jump to
    // (1, 1).
    Mouse(SDL_MOUSEBUTTONDOWN, 1, 1, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID);
    Finger(SDL_FINGERDOWN, 8, 0.9f, 0.9f);  // a second finger
    Pump();
    EXPECT_TRUE(input.PointerDown());
    // A quarter down from the top is three quarters up from the bottom. The second finger, at 0.9,
    // leaves no trace.
    EXPECT_EQ(input.PointerPosition(), Vec2(w * 0.5f, h * 0.75f));

    // The echoed release and the second finger's moves change nothing.
    Mouse(SDL_MOUSEBUTTONUP, 1, 1, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID);
    Finger(SDL_FINGERMOTION, 8, 0.1f, 0.1f);
    Finger(SDL_FINGERUP, 8, 0.1f, 0.1f);
    // Pushed after the second finger has lifted, to show that the first one still leads the
    // pointer.
    Finger(SDL_FINGERMOTION, 7, 0.25f, 0.5f);
    Pump();
    EXPECT_TRUE(input.PointerHeld());
    EXPECT_FALSE(input.PointerUp());
    EXPECT_EQ(input.PointerPosition(), Vec2(w * 0.25f, h * 0.5f));

    Finger(SDL_FINGERUP, 7, 0.25f, 0.5f);
    Pump();
    EXPECT_TRUE(input.PointerUp());
    EXPECT_FALSE(input.PointerHeld());
}

TEST_F(WindowTest, KeysGoByTheirLowerCaseNames) {
    Key(SDL_KEYDOWN, SDLK_SPACE);
    Key(SDL_KEYDOWN, SDLK_a);
    Pump();
    EXPECT_TRUE(input.KeyDown("space"));
    EXPECT_TRUE(input.KeyDown("a"));
    // A repeat is not a new press: KeyDown stays false while Key goes on reporting the key as
    // held.
    Key(SDL_KEYDOWN, SDLK_SPACE, true);  // auto-repeat
    Pump();
    EXPECT_FALSE(input.KeyDown("space"));
    EXPECT_TRUE(input.Key("space"));
    Key(SDL_KEYUP, SDLK_SPACE);
    Key(SDL_KEYDOWN, SDLK_ESCAPE);
    Pump();
    EXPECT_TRUE(input.KeyUp("space"));
    EXPECT_TRUE(input.KeyDown("escape"));
}

// Adds host options and a data directory of its own to the window fixture, for tests that play
// real frames through a RenderLoop.
class HostWindowTest : public WindowTest {
  protected:
    void SetUp() override {
        WindowTest::SetUp();
        // The process id keeps test programs that run side by side apart. The directory is emptied
        // first because an earlier process may have had the same id.
        dataDir = std::filesystem::temp_directory_path() / ("limber-window-" + std::to_string(::getpid()));
        std::filesystem::remove_all(dataDir);
        options.dataDir = dataDir;
        options.scene = "scenes/showcase.json";
    }
    void TearDown() override {
        std::filesystem::remove_all(dataDir);
        WindowTest::TearDown();
    }
    std::filesystem::path dataDir;
    app::HostOptions options;
};

TEST_F(HostWindowTest, ClosingTheWindowEndsTheRunAfterThatFrame) {
    ScopedLogCapture log;
    options.headless = false;
    // Far more than the one frame expected, so the budget can't be what ends the run.
    options.frames = 500;
    app::Host host(options);
    ASSERT_TRUE(host.Init());
    // Built once Init has succeeded and before Run. Declared after the host, it is destroyed
    // first, while the host it refers to still exists.
    app::RenderLoop loop(host, *window);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    // Queued before the run starts, so the first frame meets it; that frame is still finished and
    // presented, which gives a count of 1.
    SDL_PushEvent(&quit);
    const app::RunSummary summary = host.Run();
    EXPECT_EQ(summary.frames, 1);
    EXPECT_EQ(summary.scene, "showcase");
    EXPECT_TRUE(log->Contains("The window was closed"));
    EXPECT_TRUE(log->Contains("First frame presented"));
}

TEST_F(HostWindowTest, ScreenshotFrameIsWrittenOrReportedMissing) {
    options.headless = true;
    const auto path = dataDir / "shot.png";
    // The screenshot is asked for at frame 2: a run of 3 frames gets there and writes it, a run of
    // 1 ends before and must report it as not done.
    for (int64_t frames : {3, 1}) {
        SCOPED_TRACE(frames);
        // Otherwise the file from the 3-frame run would still be there when the 1-frame run is
        // checked.
        std::filesystem::remove(path);
        options.frames = frames;
        app::Host host(options);
        ASSERT_TRUE(host.Init());
        app::RenderLoop loop(host, *window);
        loop.RequestScreenshot(path, 2);
        host.Run();
        EXPECT_EQ(loop.ScreenshotDone(), frames >= 2);
        EXPECT_EQ(std::filesystem::exists(path), frames >= 2);
    }
}

// A window that can hold the frame gets it drawn straight into its own
// framebuffer: no copy, no texture. A screenshot then reads what the window
// is about to show.
TEST_F(HostWindowTest, TheFrameIsDrawnInTheWindowAndScreenshotsReadWhatItShows) {
    // The rest holds only for a window that can take the frame directly, so the test stops here if
    // this one can't.
    ASSERT_TRUE(window->HoldsScreenImage());
    options.headless = true;
    options.frames = 2;
    const int w = window->DrawableWidth(), h = window->DrawableHeight();
    // Four bytes a pixel. The casts come before the multiplication so that it is done in size_t
    // and not in int.
    std::vector<uint8_t> shown(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    std::unique_ptr<Texture2D> captured;
    int presented = 0;
    window->SetOverlayDraw([&] {
        // Compares on the second and last frame of the run; the first is only counted.
        if (++presented != 2)
            return;
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        // Rows are packed without padding, which matches the size of the vector.
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, shown.data());
        // Taken in the same callback as the direct read, before the swap, so both see the same
        // picture.
        captured = ScreenCapture::CaptureScreenshotAsTexture();
    });
    {
        app::Host host(options);
        ASSERT_TRUE(host.Init());
        app::RenderLoop loop(host, *window);
        host.Run();
        // The image belongs to the loop's pipeline, so it is looked at before the loop goes out of
        // scope.
        RenderTexture& screen = loop.Pipeline().ScreenImage();
        EXPECT_TRUE(screen.InWindow());
        EXPECT_FALSE(screen.BindColorTexture(0)) << "the window's image has no texture of its own";
    }
    // The callback refers to locals of this test, and a further present would raise the count
    // checked next.
    window->SetOverlayDraw(nullptr);
    ASSERT_EQ(presented, 2);
    ASSERT_NE(captured, nullptr);
    // Equal vectors mean the same size, row order and channel order as glReadPixels gives, not
    // just similar colours.
    EXPECT_EQ(captured->Pixels(), shown);
    // The showcase is in the window, not one flat colour.
    EXPECT_NE(std::vector<uint8_t>(shown.begin(), shown.begin() + 4),
              std::vector<uint8_t>(shown.end() - 4, shown.end()));
}

}  // namespace
