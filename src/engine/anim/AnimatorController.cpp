/*
 * Describes controller assets to the reflection system, collects the clips their states use, and
 * validates states as they are loaded. Loading a state goes through the codec at the end, which
 * reads the reflected fields generically and then checks the rules that span several fields.
 * States added in code through AddState() do not pass those checks.
 */
#include "engine/anim/AnimatorController.h"

#include <algorithm>

#include "engine/anim/AnimationClip.h"

namespace engine::anim {

LIMBER_REFLECT_CLASS(RuntimeAnimatorController, engine::content::DataAsset);
LIMBER_REFLECT_CLASS(AnimatorController, engine::anim::RuntimeAnimatorController);
LIMBER_REFLECT_STRUCT(AnimatorParameter);
LIMBER_REFLECT_STRUCT(BlendMotion);
LIMBER_REFLECT_STRUCT(AnimatorState);

void AnimatorParameter::Reflect(reflect::Registrar<AnimatorParameter>& r) {
    r.Field("name", &AnimatorParameter::name);
    r.Field("defaultValue", &AnimatorParameter::defaultValue);
}

void BlendMotion::Reflect(reflect::Registrar<BlendMotion>& r) {
    r.Field("clip", &BlendMotion::clip);
    r.Field("threshold", &BlendMotion::threshold);
}

void AnimatorState::Reflect(reflect::Registrar<AnimatorState>& r) {
    r.Field("name", &AnimatorState::name);
    r.Field("speed", &AnimatorState::speed);
    r.Field("clip", &AnimatorState::clip);
    r.Field("blendParameter", &AnimatorState::blendParameter);
    r.Field("motions", &AnimatorState::motions);
}

void AnimatorController::Reflect(reflect::Registrar<AnimatorController>& r) {
    r.Field("parameters", &AnimatorController::parameters_);
    r.Field("states", &AnimatorController::states_);
}

std::vector<AnimationClip*> AnimatorController::AnimationClips() const {
    std::vector<AnimationClip*> out;
    auto add = [&](AnimationClip* clip) {
        // Null clips are dropped, so callers may dereference each entry. The linear search keeps
        // first-use order, which a set would lose.
        if (clip && std::find(out.begin(), out.end(), clip) == out.end())
            out.push_back(clip);
    };
    for (const AnimatorState& state : states_) {
        // A blend tree normally has no clip of its own and a single-clip state has no motions, so
        // visiting both covers either kind.
        add(state.clip);
        for (const BlendMotion& m : state.motions)
            add(m.clip);
    }
    return out;
}

void AnimatorController::AddParameter(std::string name, float defaultValue) {
    parameters_.push_back(AnimatorParameter{std::move(name), defaultValue});
    Touch();
}

void AnimatorController::AddState(AnimatorState state) {
    states_.push_back(std::move(state));
    Touch();
}

}  // namespace engine::anim

namespace engine::reflect {

bool Codec<anim::AnimatorState, void>::Read(const JsonValue& j, anim::AnimatorState& v, LoadContext& ctx) {
    const ClassInfo* info = StructInfo(typeid(anim::AnimatorState));
    if (!info)
        return ctx.Fail("a registered struct type AnimatorState");
    // Reading goes into a local state, so `v` is left untouched when the read or a check fails.
    anim::AnimatorState state;
    if (!ReadStruct(*info, &state, j, ctx))
        return false;
    // Looks at the JSON, not at state.clip, to tell whether a clip was given; an explicit null
    // counts as not given.
    const bool hasClip = j.is_object() && j.contains("clip") && !j["clip"].is_null();
    // Equal flags are the two bad cases: both true means clip and motions together, both false
    // means neither.
    if (hasClip == state.IsBlendTree())
        return ctx.Fail("a state with either \"clip\" or \"motions\" (a blend tree), not both or neither");
    if (state.IsBlendTree()) {
        if (state.blendParameter.empty()) {
            PathScope at(ctx, "blendParameter");
            return ctx.Fail("the name of the parameter the blend tree follows");
        }
        for (size_t i = 0; i < state.motions.size(); ++i) {
            // The scopes nest to build the path reported by Fail(), such as motions, [2],
            // threshold, and must therefore still be alive when it is called.
            PathScope motions(ctx, "motions");
            PathScope at(ctx, "[" + std::to_string(i) + "]");
            if (!state.motions[i].clip)
                return ctx.Fail("a motion with a clip");
            // Equal thresholds fail too: 0, 0.5, 0.5 is refused at index 2. Strict order gives
            // Animator::Evaluate() a single pair of motions around a value.
            if (i > 0 && !(state.motions[i].threshold > state.motions[i - 1].threshold)) {
                PathScope threshold(ctx, "threshold");
                return ctx.Fail("a threshold above the previous motion's");
            }
        }
    }
    v = std::move(state);
    return true;
}

// Writes the plain fields without the checks made in Read(); an unregistered struct type yields a
// default Json value.
Json Codec<anim::AnimatorState, void>::Write(const anim::AnimatorState& v, SaveContext& ctx) {
    const ClassInfo* info = StructInfo(typeid(anim::AnimatorState));
    return info ? WriteStruct(*info, &v, ctx) : Json();
}

}  // namespace engine::reflect
