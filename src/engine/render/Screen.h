#pragma once
// The size of the screen the game draws to, in pixels. A window sets it to
// its drawable size (device pixels, so high-density screens stay sharp);
// without a window it keeps a fixed default, so screen maths works the same
// in headless runs.
namespace engine {

class Screen {
  public:
    static constexpr int DefaultWidth = 1280;
    static constexpr int DefaultHeight = 720;

    static int Width();
    static int Height();
    // Sizes below 1 are raised to 1.
    static void SetSize(int width, int height);
    // Dots per inch reported by the display, 0 when unknown.
    static float Dpi();
    static void SetDpi(float dpi);
};

}  // namespace engine
