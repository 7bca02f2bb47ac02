#pragma once
// A code-built scene on a runtime of its own, with the log captured and
// frames stepped at an exact binary fraction of a second so that game time
// adds up without rounding.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/EngineContext.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"

namespace framework::testing {

inline constexpr double kFrame = 0.125;

// What the test classes saw, in order.
inline std::vector<std::string>& Trace() {
    static std::vector<std::string> trace;
    return trace;
}

class FrameworkTest : public ::testing::Test {
  protected:
    FrameworkTest() {
        Trace().clear();
        rt.Scenes().CreateScene("test");
    }
    ~FrameworkTest() override {
        // Hooks that run while the scene goes down may still log.
        rt.Scenes().UnloadAll();
    }

    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i)
            rt.Step(kFrame);
    }
    int Errors(std::string_view fragment = {}) { return log->Count(engine::LogLevel::Error, fragment); }

    engine::EngineContext engine_;

    engine::Runtime& rt = engine_.GetRuntime();
    engine::ScopedLogCapture log;
};

}  // namespace framework::testing
