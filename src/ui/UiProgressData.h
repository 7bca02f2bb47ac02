#pragma once
namespace ui {

// What the level progress bar shows: whether its panel is up, how full the
// bar is (0 to 1) and the level numbers at its two ends.
struct UiProgressData {
    bool IsActiveView = false;
    float ProgressProc = 0.f;
    int CurrentLevel = 0;
    int NextLevel = 0;
};

}  // namespace ui
