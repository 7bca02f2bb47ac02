#pragma once
namespace ui {

// The framework's one haptic effect, gated by the haptics setting.
class HapticHandler {
  public:
    // One light-impact haptic while haptics are on; nothing otherwise.
    static void SmallHaptic();
};

}  // namespace ui
