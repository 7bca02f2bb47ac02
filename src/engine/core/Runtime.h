#pragma once
// The per-run state behind the frame loop: game time, the loaded scenes, the
// routine scheduler, the behaviour registry and the hooks other engine
// modules (input, physics, tweens, rendering) plug into the frame.
//
// Frame order (Step):
//   clock -> pending scene load -> Input hooks -> Start of new behaviours ->
//   fixed steps (FixedUpdate, Physics hooks, fixed-step routines) -> Update ->
//   frame/delay routines -> Tween hooks -> LateUpdate -> Render hooks and
//   OnPostRender -> end-of-frame routines -> EndOfFrame hooks -> deferred
//   destruction.
//
// Main thread only. Exactly one runtime is current at a time; tests build
// their own and make it current for their scope.
#include <functional>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/core/Guard.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/routine/Scheduler.h"

namespace engine {

class Behaviour;
class Component;
class Entity;
class VirtualClock;

enum class FramePhase { Input, Physics, Tweens, Render, EndOfFrame };

class Runtime {
  public:
    Runtime();
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    // The current runtime; created on first use when none was installed.
    static Runtime& Current();
    // The current runtime or null, without creating one.
    static Runtime* Instance();
    static void SetCurrent(Runtime* runtime);

    TimeState& Time() { return time_; }
    const TimeState& Time() const { return time_; }
    SceneManager& Scenes() { return scenes_; }
    RoutineScheduler& Routines() { return routines_; }

    // When set, the clock moves with unscaled frame time (headless runs).
    void SetVirtualClock(std::shared_ptr<VirtualClock> clock) { virtualClock_ = std::move(clock); }

    // Runs one frame of `dt` real seconds.
    void Step(double dt);

    using HookId = int;
    HookId AddHook(FramePhase phase, std::function<void()> hook);
    void RemoveHook(HookId id);

    // Creation hooks are held back while a batch is open (scene loads,
    // template instantiation): the batch's entities are built completely,
    // then Awake/OnEnable run in hierarchy order when the outermost batch
    // closes.
    class ActivationBatch {
      public:
        explicit ActivationBatch(Runtime& runtime);
        ~ActivationBatch();
        ActivationBatch(const ActivationBatch&) = delete;
        ActivationBatch& operator=(const ActivationBatch&) = delete;
        // Ends the batch without running any hook (the batch's entities are
        // about to be thrown away because the load failed).
        void Discard() { discard_ = true; }

      private:
        Runtime& runtime_;
        bool discard_ = false;
    };
    bool InActivationBatch() const { return batchDepth_ > 0; }

    // Lifecycle plumbing used by Entity and Behaviour.
    void OnEntityCreated(Entity* entity);
    void OnComponentAttached(Component* component);
    void OnActiveInHierarchyChanged(Entity* root, bool nowActive);
    void OnBehaviourEnabledChanged(Behaviour* behaviour);
    void DestroyEntityNow(Entity* entity);
    void DestroyComponentNow(Component* component);
    void Unregister(Behaviour* behaviour);
    // Drains the deferred-destruction queue (end of frame; also used by
    // tests and scene replacement).
    void FlushDestroyed();

    int64_t BehaviourCount() const { return liveBehaviours_; }

  private:
    friend class SceneManager;
    void ActivateSubtree(Entity* root);
    void ActivateBehaviour(Behaviour* b);
    void DeactivateBehaviour(Behaviour* b);
    void RunStarts();
    void RunFixedSteps();
    void RunHooks(FramePhase phase);
    template <typename F>
    void ForEachUpdating(F&& call);
    void Compact();

    TimeState time_;
    SceneManager scenes_;
    RoutineScheduler routines_;
    std::shared_ptr<VirtualClock> virtualClock_;
    double fixedAccumulator_ = 0.0;

    std::vector<Behaviour*> registry_;  // null where a behaviour went
    int64_t liveBehaviours_ = 0;
    std::vector<Ref<Behaviour>> startQueue_;

    struct Hook {
        HookId id;
        FramePhase phase;
        std::function<void()> fn;
    };
    std::vector<Hook> hooks_;
    HookId nextHookId_ = 1;

    int batchDepth_ = 0;
    std::vector<Ref<Entity>> batchEntities_;
    std::unordered_set<const Entity*> batchSet_;
    std::vector<Ref<Component>> batchComponents_;
};

}  // namespace engine
