#pragma once
namespace ui {

// What the finish flow asks of the target-points display of a level, when
// the scene has one: it is told when the win panel comes up.
class IPointsShowingManager {
  public:
    virtual ~IPointsShowingManager() = default;
    virtual void OnShowFinishLevel() = 0;
};

}  // namespace ui
