#pragma once
// The offscreen 1280x720 window the rendering benchmarks draw into: made on
// first use and kept for the program's life, so every benchmark of a run
// shares one GL context. Null, with the reason on stderr, where no GL can be
// had.
#include <cstdio>
#include <memory>
#include <string>

#include "engine/app/Window.h"

namespace bench {

inline engine::app::Window* BenchWindow() {
    static std::unique_ptr<engine::app::Window> window = [] {
        engine::app::WindowOptions options;
        options.offscreen = true;
        options.width = 1280;
        options.height = 720;
        std::string error;
        auto w = engine::app::Window::Create(options, error);
        if (!w)
            std::fprintf(stderr, "no offscreen window for the benchmark: %s\n", error.c_str());
        return w;
    }();
    return window.get();
}

}  // namespace bench
