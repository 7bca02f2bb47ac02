#pragma once
// Plays a controller on the hierarchy below its entity: clips address
// bones by their path below this entity. Evaluated once per frame in the
// Animation phase (after routines, before timelines, tweens, LateUpdate
// and IK), by the AnimatorSystem of the engine context.
//
// Enabled and active: each frame the current state's time advances by
// frame time x Speed() x the state's speed and its pose is written. Disabled
// (or inactive): nothing is written, so the pose holds where it is;
// parameters may still be set, and the next evaluation after enabling uses
// them.
//
// Bindings (bone lookups, curve pointers) are made when the controller, the
// state, an override replacement or a bound clip's curves change, never per
// frame; a frame in the steady state allocates nothing. A hierarchy changed
// under a bound animator (bones renamed, added or moved) is picked up by
// Rebind(); destroyed bones are skipped.
//
// Content: {"type": "Animator", "fields": {"controller": {"asset": "assets/anim/x.json"}, "speed": 1}}.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/HierarchyBinding.h"
#include "engine/core/Behaviour.h"
#include "engine/reflect/Reflect.h"

namespace engine::anim {

class AnimationClip;
class AnimatorController;
class AnimatorSystem;
class RuntimeAnimatorController;
struct AnimatorState;

class Animator : public Behaviour {
  public:
    Animator();
    ~Animator() override;

    bool IsBuiltIn() const override { return true; }

    // The id of a parameter name (32-bit FNV-1a). A constant expression, so
    // ids can be static members initialised before main.
    static constexpr int StringToHash(std::string_view name) {
        uint32_t hash = 2166136261u;
        for (const char c : name) {
            hash ^= static_cast<uint8_t>(c);
            hash *= 16777619u;
        }
        return static_cast<int>(hash);
    }

    RuntimeAnimatorController* RuntimeController() const { return controller_.Get(); }
    // A different controller resets the parameters to its defaults and
    // starts its first state at time 0; the same one changes nothing.
    void SetRuntimeController(RuntimeAnimatorController* controller);

    // A name or id the controller has no parameter for is a warning (once
    // per id and controller); Get then answers 0.
    void SetFloat(int id, float value);
    void SetFloat(std::string_view name, float value) { SetFloat(StringToHash(name), value); }
    float GetFloat(int id);
    float GetFloat(std::string_view name) { return GetFloat(StringToHash(name)); }
    bool HasParameter(int id);

    // Switches to the state named `state` at `time` seconds into it; false
    // (and a warning) when the controller has no such state.
    bool Play(std::string_view state, float time = 0.f);
    // Empty when nothing plays.
    std::string CurrentStateName();
    float StateTime() const { return stateTime_; }
    void SetStateTime(float seconds) { stateTime_ = seconds; }
    float Speed() const { return speed_; }
    void SetSpeed(float speed) { speed_ = speed; }

    // Looks the bones up again, taking their present local poses as the
    // rest pose for channels a clip leaves alone.
    void Rebind();
    // Advances by `deltaTime` and writes the pose now, enabled or not (the
    // frame does this for enabled animators; tools and tests call it).
    void Evaluate(float deltaTime);

    static void Reflect(reflect::Registrar<Animator>& r);

  protected:
    void OnEnable() override;
    void OnDisable() override;

  private:
    friend class AnimatorSystem;
    struct Parameter {
        int id = 0;
        float value = 0.f;
    };
    struct BoundClip {
        Ref<AnimationClip> clip;
        uint64_t revision = 0;
    };

    // Follows a controller changed through the field (content, the editor)
    // as well as through SetRuntimeController.
    void SyncController();
    const AnimatorState* CurrentState() const;
    bool BindingStale() const;
    void Bind();
    Parameter* FindParameter(int id);
    void WarnMissingParameter(int id);

    Ref<RuntimeAnimatorController> controller_;
    float speed_ = 1.f;

    const RuntimeAnimatorController* synced_ = nullptr;
    const AnimatorController* syncedLayout_ = nullptr;
    std::vector<Parameter> parameters_;
    std::vector<int> warnedIds_;
    size_t stateIndex_ = 0;
    float stateTime_ = 0.f;

    bool needsBind_ = true;
    uint64_t boundRevision_ = 0;
    HierarchyBinding binding_;
    RestPoses restPoses_;
    std::vector<BoundClip> boundClips_;
    std::vector<float> thresholds_;
    int blendParameter_ = -1;  // index into parameters_, or none

    AnimatorSystem* system_ = nullptr;
    size_t systemSlot_ = 0;
};

}  // namespace engine::anim
