/*
 * Drawing happens only as a side effect of stepping: a test builds entities, calls Frames, and the
 * hook set in SetUp runs the pipeline inside each runtime step, after which Screenshot and
 * ColorNear check the outcome. The engine context is new for every test, while the window outlives
 * them all. Screen and QualitySettings are reached through static calls rather than the context,
 * so TearDown sets the size and anti-aliasing again for whatever runs next.
 */
#pragma once
// Shared set-up of the tests that draw: one offscreen GL window for the
// whole test program (contexts are slow to make), a runtime with an empty
// scene, and a pipeline registered as the frame's render step.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/app/Window.h"
#include "engine/core/EngineContext.h"
#include "engine/core/Entity.h"
#include "engine/core/Runtime.h"
#include "engine/render/Camera.h"
#include "engine/render/QualitySettings.h"
#include "engine/render/RenderPipeline.h"
#include "engine/render/Screen.h"
#include "engine/render/ScreenCapture.h"
#include "engine/render/Texture2D.h"

namespace engine::testing {

inline app::Window* SharedWindow() {
    static std::unique_ptr<app::Window> window;
    static std::string error;
    // A non-empty error marks an earlier failure, so later tests fail at once instead of trying to
    // create the window again.
    if (!window && error.empty()) {
        app::WindowOptions options;
        options.offscreen = true;
        options.width = 64;
        options.height = 64;
        window = app::Window::Create(options, error);
    }
    return window.get();
}

class RenderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // A failure here returns from SetUp and skips the test body, but TearDown still runs, with
        // pipeline still null.
        ASSERT_NE(SharedWindow(), nullptr) << "an offscreen GL 3.3 context is needed for this test";
        runtime.Scenes().CreateScene("render test");
        Screen::SetSize(width, height);
        QualitySettings::SetAntiAliasing(1);
        QualitySettings::SetShadows(ShadowQuality::All);
        pipeline = std::make_unique<RenderPipeline>();
        // The lambda reads the member on each call, so a pipeline swapped in by a test is used
        // from the next frame; stepping with it null would crash.
        runtime.AddHook(FramePhase::Render, [this] { pipeline->RenderFrame(); });
    }
    void TearDown() override {
        runtime.Scenes().UnloadAll();
        // Entities go while the pipeline still exists.
        runtime.FlushDestroyed();
        pipeline.reset();
        Screen::SetSize(Screen::DefaultWidth, Screen::DefaultHeight);
        QualitySettings::SetAntiAliasing(0);
    }

    // A camera at `position` looking along +z, tagged as the main camera.
    Camera* MakeCamera(Vec3 position = {0, 0, -10}, Vec3 euler = {0, 0, 0}) {
        Entity* e = Entity::Create("Main Camera");
        e->SetTag("MainCamera");
        e->GetTransform().SetPosition(position);
        e->GetTransform().SetEulerAngles(euler);
        auto* c = e->AddComponent<Camera>();
        c->clearFlags = CameraClearFlags::SolidColor;
        c->backgroundColor = Color::Black();
        return c;
    }

    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            runtime.Step(1.0 / 60.0);
    }

    std::unique_ptr<Texture2D> Screenshot() { return ScreenCapture::CaptureScreenshotAsTexture(); }

    engine::EngineContext engine_;

    // Must stay below engine_: members initialise in declaration order, and this reference comes
    // from it.
    engine::Runtime& runtime = engine_.GetRuntime();
    std::unique_ptr<RenderPipeline> pipeline;
    // Read once in SetUp, so a derived fixture has to change the size in its constructor.
    int width = 160;
    int height = 120;
};

// Colours match when every channel is within `tolerance` (0..1).
inline ::testing::AssertionResult ColorNear(const Color& actual, const Color& expected,
                                            float tolerance = 0.03f) {
    // Alpha counts too, and a NaN channel fails. With the default 0.03, 8-bit values 7 steps apart
    // match (7/255 = 0.027) and 8 apart do not (0.031).
    const bool ok =
        std::abs(actual.r - expected.r) <= tolerance && std::abs(actual.g - expected.g) <= tolerance &&
        std::abs(actual.b - expected.b) <= tolerance && std::abs(actual.a - expected.a) <= tolerance;
    if (ok)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "colour (" << actual.r << ", " << actual.g << ", " << actual.b
                                         << ", " << actual.a << ") expected (" << expected.r << ", "
                                         << expected.g << ", " << expected.b << ", " << expected.a << ")";
}

}  // namespace engine::testing
