#pragma once
// Base of scripts. Lifecycle, driven by the frame loop:
//   Awake (creation hook, once, when the entity is first active in the
//   hierarchy) -> OnEnable -> Start (once, before the first Update) ->
//   FixedUpdate / Update / LateUpdate / OnPostRender each frame while active
//   and enabled -> OnDisable -> OnDestroy (only after Awake).
// An exception escaping a hook is logged and the frame goes on.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/routine/Routine.h"

namespace engine {

class Behaviour : public Component {
  public:
    Behaviour() = default;
    ~Behaviour() override;

    Behaviour* AsBehaviour() final { return this; }

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    // Enabled, and its entity active in the hierarchy.
    bool IsActiveAndEnabled() const;
    bool HasAwoken() const { return awoken_; }
    bool HasStarted() const { return started_; }

    // Runs the routine up to its first suspension now. Returns an empty handle
    // (and logs an error) when the entity is inactive. The routine ends with
    // this component's disabling, its entity's deactivation, or destruction.
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(RoutineHandle handle);
    void StopAllRoutines();

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void FixedUpdate() {}
    virtual void LateUpdate() {}
    virtual void OnPostRender() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

    // Readable class name for logs.
    std::string GetTypeName() const;

  private:
    friend class Runtime;
    friend class Entity;
    bool enabled_ = true;
    bool awoken_ = false;
    bool enableCalled_ = false;  // OnEnable ran and OnDisable has not since
    bool started_ = false;
    bool queuedForStart_ = false;
    int64_t registryIndex_ = -1;
    std::vector<RoutineHandle> routines_;
};

}  // namespace engine
