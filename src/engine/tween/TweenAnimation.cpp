/*
 * Plays one tween described by reflected fields on the component's own entity. Loaded content
 * fills the fields, and Start then calls Play unless autoplay is off. Play picks the service call
 * that matches the kind, keeps the handle it returns, and applies ease, delay and rounds through
 * that handle. The tween itself lives in the Tweens service, so the handle is the one link by
 * which Kill and OnDestroy can stop it.
 */
#include "engine/tween/TweenAnimation.h"

#include "engine/core/Entity.h"
#include "engine/core/Log.h"
#include "engine/render/Renderer.h"

namespace engine::reflect {

// The numbers must follow the declaration order of the enum, since nothing else ties a spelling to
// its value; reordering the enum without this table would make content pick another kind.
const std::vector<std::pair<std::string, int>>* EnumNames<tween::TweenKind>::Get() {
    static const std::vector<std::pair<std::string, int>> names = {
        {"Move", 0},  {"LocalMove", 1}, {"Rotate", 2}, {"LocalRotate", 3},
        {"Scale", 4}, {"Color", 5},     {"Fade", 6},
    };
    return &names;
}

const std::vector<std::pair<std::string, int>>* EnumNames<tween::LoopType>::Get() {
    static const std::vector<std::pair<std::string, int>> names = {
        {"Restart", 0}, {"Yoyo", 1}, {"Incremental", 2}};
    return &names;
}

const std::vector<std::pair<std::string, int>>* EnumNames<tween::RotateMode>::Get() {
    static const std::vector<std::pair<std::string, int>> names = {{"Shortest", 0}, {"Beyond360", 1}};
    return &names;
}

}  // namespace engine::reflect

namespace engine::tween {

LIMBER_REFLECT_CLASS(TweenAnimation, engine::Behaviour);

void TweenAnimation::Reflect(reflect::Registrar<TweenAnimation>& r) {
    // These strings are the keys content is written with, as are the enum spellings above, so
    // renaming one breaks content that uses it.
    r.Field("kind", &TweenAnimation::kind)
        .Field("endValue", &TweenAnimation::endValue)
        .Field("endColor", &TweenAnimation::endColor)
        .Field("endAlpha", &TweenAnimation::endAlpha)
        .Field("rotateMode", &TweenAnimation::rotateMode)
        .Field("duration", &TweenAnimation::duration)
        .Field("delay", &TweenAnimation::delay)
        .Field("ease", &TweenAnimation::ease)
        .Field("loops", &TweenAnimation::loops)
        .Field("loopType", &TweenAnimation::loopType)
        .Field("autoplay", &TweenAnimation::autoplay);
    r.Method("Play", &TweenAnimation::Play).Method("Kill", &TweenAnimation::Kill);
}

Transform* TweenAnimation::Target() const {
    return GetEntity() ? &GetEntity()->GetTransform() : nullptr;
}

void TweenAnimation::Play() {
    // Without this, the earlier tween would go on writing to the same target beside the new one.
    Kill();
    // Checked for every kind, colour and fade included, so the entity is known to exist when the
    // warning below asks for its name.
    Transform* target = Target();
    if (!target)
        return;
    Tweens& tweens = Tweens::Current();
    switch (kind) {
        case TweenKind::Move:
            handle_ = tweens.Move(target, endValue, duration);
            break;
        case TweenKind::LocalMove:
            handle_ = tweens.MoveLocal(target, endValue, duration);
            break;
        case TweenKind::Rotate:
            handle_ = tweens.Rotate(target, endValue, duration, rotateMode);
            break;
        case TweenKind::LocalRotate:
            handle_ = tweens.RotateLocal(target, endValue, duration, rotateMode);
            break;
        case TweenKind::Scale:
            handle_ = tweens.Scale(target, endValue, duration);
            break;
        case TweenKind::Color:
        case TweenKind::Fade: {
            auto* renderer = GetComponent<Renderer>();
            if (!renderer) {
                Log::Warning("TweenAnimation on '{}': a colour or fade needs a renderer on the same entity",
                             GetEntity()->Name());
                return;
            }
            handle_ = kind == TweenKind::Color ? tweens.Color(renderer->GetMaterial(), endColor, duration)
                                               : tweens.Fade(renderer->GetMaterial(), endAlpha, duration);
            break;
        }
    }
    // The new tween has not begun yet, so the delay is still accepted here. If the service refused
    // the target, the handle is inactive and this chain does nothing.
    handle_.SetEase(ease).SetDelay(delay).SetLoops(loops, loopType);
}

void TweenAnimation::Kill() {
    handle_.Kill();
    handle_ = TweenHandle();
}

void TweenAnimation::Start() {
    if (autoplay)
        Play();
}

void TweenAnimation::OnDestroy() {
    // The service watches the driven transform or material, not this component, so a component
    // that goes before its target has to stop the tween itself.
    Kill();
}

}  // namespace engine::tween
