#pragma once
// A controller asset: float parameters with defaults and one layer of
// states. A state plays one clip, or is a 1D blend tree: motions (clips)
// at ascending thresholds of one parameter; a parameter value between two
// thresholds blends the two clips by where it lies, outside the range the
// end clip plays alone. The first state is the one an animator starts in.
//
//   {"type": "AnimatorController", "fields": {
//     "parameters": [{"name": "Blend", "defaultValue": 0}],
//     "states": [{"name": "Poses", "blendParameter": "Blend", "motions": [
//         {"clip": {"asset": "clips/arms_up.json"}, "threshold": 0},
//         {"clip": {"asset": "clips/star.json"}, "threshold": 1}]}]}}
//
// A state with "clip" (and no "motions") plays that clip; "speed" (1)
// scales its time. Content errors (a state with both or neither, thresholds
// that do not ascend, a blend tree without its parameter name) fail the
// load, naming the file and the JSON path.
#include <string>
#include <vector>

#include "engine/anim/RuntimeAnimatorController.h"

namespace engine::anim {

class AnimationClip;

struct AnimatorParameter {
    std::string name;
    float defaultValue = 0.f;
    static void Reflect(reflect::Registrar<AnimatorParameter>& r);
};

struct BlendMotion {
    AnimationClip* clip = nullptr;
    float threshold = 0.f;
    static void Reflect(reflect::Registrar<BlendMotion>& r);
};

struct AnimatorState {
    std::string name;
    float speed = 1.f;
    AnimationClip* clip = nullptr;  // a single-clip state
    std::string blendParameter;     // a blend tree: the parameter and its motions
    std::vector<BlendMotion> motions;
    bool IsBlendTree() const { return !motions.empty(); }
    static void Reflect(reflect::Registrar<AnimatorState>& r);
};

class AnimatorController : public RuntimeAnimatorController {
  public:
    const AnimatorController* Layout() const override { return this; }
    AnimationClip* Resolve(AnimationClip* original) const override { return original; }

    const std::vector<AnimatorParameter>& Parameters() const { return parameters_; }
    const std::vector<AnimatorState>& States() const { return states_; }
    // Every clip the states name, each once, in state order.
    std::vector<AnimationClip*> AnimationClips() const;

    // Building in code (tests, tools). Content is read through the fields.
    void AddParameter(std::string name, float defaultValue = 0.f);
    void AddState(AnimatorState state);

    static void Reflect(reflect::Registrar<AnimatorController>& r);

  private:
    std::vector<AnimatorParameter> parameters_;
    std::vector<AnimatorState> states_;
};

}  // namespace engine::anim

namespace engine::reflect {

// A state is checked as a whole once its fields are read, so a mistake is
// reported at the state's place in the file.
template <>
struct Codec<anim::AnimatorState, void> {
    static constexpr FieldKind kind = FieldKind::Struct;
    static bool Read(const JsonValue& j, anim::AnimatorState& v, LoadContext& ctx);
    static Json Write(const anim::AnimatorState& v, SaveContext& ctx);
};

}  // namespace engine::reflect
