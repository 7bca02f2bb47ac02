#pragma once
// A code-built scene on a runtime of its own, with the log captured and
// frames stepped at an exact binary fraction of a second so that game time
// adds up without rounding.
#include <gtest/gtest.h>

#include <string>
#include <vector>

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
        engine::Runtime::SetCurrent(&rt);
        rt.Scenes().CreateScene("test");
    }
    ~FrameworkTest() override {
        // Hooks that run while the scene goes down may still log.
        rt.Scenes().UnloadAll();
        engine::Runtime::SetCurrent(nullptr);
    }

    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i)
            rt.Step(kFrame);
    }
    int Errors(std::string_view fragment = {}) { return log->Count(engine::LogLevel::Error, fragment); }

    engine::Runtime rt;
    engine::ScopedLogCapture log;
};

}  // namespace framework::testing
