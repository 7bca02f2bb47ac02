#pragma once
// A tween set up in content: what to drive on its own entity, to what end
// value, how long, with which ease and rounds. With `autoplay` it starts in
// Start; `Play` starts it again from where the entity stands (the tween it
// started before is killed first). Scripts find it scene-wide to learn
// which transform a designer chose to animate (`Target()`).
//
//   {"type": "TweenAnimation", "fields": {"kind": "LocalRotate", "endValue": [0, 360, 0],
//    "rotateMode": "Beyond360", "duration": 4, "ease": "Linear", "loops": -1}}
#include "engine/core/Behaviour.h"
#include "engine/reflect/Reflect.h"
#include "engine/tween/Tweens.h"

namespace engine::tween {

enum class TweenKind : int { Move, LocalMove, Rotate, LocalRotate, Scale, Color, Fade };

class TweenAnimation final : public Behaviour {
  public:
    TweenKind kind = TweenKind::LocalMove;
    Vec3 endValue{0.f};  // position, Euler angles or scale
    engine::Color endColor = engine::Color::White();
    float endAlpha = 1.f;
    RotateMode rotateMode = RotateMode::Shortest;
    float duration = 1.f;
    float delay = 0.f;
    Ease ease = kDefaultEase;
    int loops = 1;
    LoopType loopType = LoopType::Restart;
    bool autoplay = true;

    // The transform it drives (its own entity's).
    Transform* Target() const;
    void Play();
    void Kill();
    bool IsPlaying() const { return handle_.IsActive(); }
    const TweenHandle& Handle() const { return handle_; }

    void Start() override;
    void OnDestroy() override;

    static void Reflect(reflect::Registrar<TweenAnimation>& r);

  private:
    TweenHandle handle_;
};

}  // namespace engine::tween

namespace engine::reflect {
template <>
struct EnumNames<tween::TweenKind> {
    static const std::vector<std::pair<std::string, int>>* Get();
};
template <>
struct EnumNames<tween::LoopType> {
    static const std::vector<std::pair<std::string, int>>* Get();
};
template <>
struct EnumNames<tween::RotateMode> {
    static const std::vector<std::pair<std::string, int>>* Get();
};
}  // namespace engine::reflect
