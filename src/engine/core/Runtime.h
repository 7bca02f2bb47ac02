#pragma once
// The per-run state behind the frame loop: game time, the loaded scenes, the
// routine scheduler, the behaviour registry and the hooks other engine
// modules (input, physics, animation, tweens, IK, rendering) plug into the
// frame.
//
// Main thread only. A runtime belongs to an EngineContext, which builds and
// drops it; `Current()` is the current context's.
#include <array>
#include <functional>
#include <memory>
#include <string>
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

// The frame (Step), phase by phase in this order. Each phase does its own
// work and runs the hooks registered under it, at the point named here:
//
//   (clock, then a pending scene load)
//   Input       hooks (input state, host drivers, SDK ticks)
//   Start       Start of the behaviours not started yet, then hooks
//   FixedStep   once per fixed step due: FixedUpdate, then hooks (physics
//               with the rope tick), then routines waiting for FixedStep
//   Update      Update, then hooks
//   Routines    routines waiting a frame or a delay, then hooks
//   Animation   hooks
//   Timeline    hooks
//   Tweens      hooks
//   LateUpdate  LateUpdate, then hooks
//   IK          hooks (they read the goals where this frame left them)
//   Render      hooks, then OnPostRender
//   EndOfFrame  end-of-frame routines, then hooks
//   (deferred destruction)
//
// Within a phase hooks run by ascending order key, equal keys in
// registration order.
//
// Changes while a phase's hooks are being dispatched (a hook adding or
// removing hooks, directly or from a nested Step):
//   - a hook added under the running phase is not called by that dispatch;
//     it joins the phase's list when the outermost dispatch of the phase
//     returns, so the first dispatch to reach it is the phase's next one
//     (for FixedStep that may be the next fixed step of the same frame);
//   - a hook added under any other phase is called when that phase next
//     runs, this frame when it comes later;
//   - a removed hook is not called from that moment on, also not later in
//     the running dispatch; a hook may remove itself. Its callable is
//     destroyed once no dispatch of its phase is running.
// Every hook is therefore called at most once per dispatch of its phase.
// Dispatching allocates nothing; adding and removing hooks may.
enum class FramePhase : int {
    Input,
    Start,
    FixedStep,
    Update,
    Routines,
    Animation,
    Timeline,
    Tweens,
    LateUpdate,
    IK,
    Render,
    EndOfFrame,
};
inline constexpr int kFramePhaseCount = static_cast<int>(FramePhase::EndOfFrame) + 1;

class Runtime {
  public:
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    // The current engine context's runtime (throws NoEngineContext outside one).
    static Runtime& Current();
    // The same, or null outside a context and while the context tears its
    // runtime down (destructors that may run then use this).
    static Runtime* Find();

    TimeState& Time() { return time_; }
    const TimeState& Time() const { return time_; }
    SceneManager& Scenes() { return scenes_; }
    RoutineScheduler& Routines() { return routines_; }

    // When set, the clock moves with unscaled frame time (headless runs).
    void SetVirtualClock(std::shared_ptr<VirtualClock> clock) { virtualClock_ = std::move(clock); }

    // Runs one frame of `dt` real seconds.
    void Step(double dt);

    using HookId = int;
    // Registers `hook` under `phase` (see the frame table above); `order`
    // places it among the phase's hooks, lower first. Ids are never reused;
    // removing an id that is gone (or 0) does nothing.
    HookId AddHook(FramePhase phase, std::function<void()> hook, int order = 0);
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
    friend class EngineContext;
    Runtime();
    void ActivateSubtree(Entity* root);
    void ActivateBehaviour(Behaviour* b);
    void DeactivateBehaviour(Behaviour* b);
    void RunStarts();
    void RunFixedSteps();
    void RunPhase(FramePhase phase);
    void RunHooks(FramePhase phase);
    // One per-frame message's receivers: the started behaviours whose class
    // implements it, in creation order (the order the frame calls them).
    // Entries are cleared in place when a behaviour goes and swept by
    // Compact; behaviours started while a walk of any list runs (a nested
    // Step) wait in `pending` until the outermost walk returns.
    struct MessageList {
        struct Entry {
            int64_t order;         // the behaviour's registryIndex_
            Behaviour* behaviour;  // null once it went
            // Mirrors the behaviour's enableCalled_ (OnEnable ran, OnDisable
            // not since: enabled and active in the hierarchy), so a walk
            // reads only this list and the receivers it calls.
            bool receiving;
        };
        std::vector<Entry> entries;
        std::vector<Behaviour*> pending;
        size_t cleared = 0;
    };
    enum MessageSlot { kUpdateSlot, kFixedUpdateSlot, kLateUpdateSlot, kPostRenderSlot, kMessageSlotCount };
    template <typename F>
    void ForEachReceiver(MessageSlot slot, F&& call);
    void AddReceiver(Behaviour* b);
    void InsertReceiver(MessageList& list, Behaviour* b);
    void RemoveReceiver(Behaviour* b);
    void SetReceiving(Behaviour* b, bool receiving);
    MessageList::Entry* FindReceiver(MessageList& list, const Behaviour* b);
    void Compact();

    TimeState time_;
    SceneManager scenes_;
    RoutineScheduler routines_;
    std::shared_ptr<VirtualClock> virtualClock_;
    double fixedAccumulator_ = 0.0;

    int64_t nextRegistryIndex_ = 0;
    int64_t liveBehaviours_ = 0;
    std::array<MessageList, kMessageSlotCount> receivers_;
    int walkingReceivers_ = 0;
    std::vector<Ref<Behaviour>> startQueue_;

    struct Hook {
        HookId id;  // 0 once removed
        int order;
        std::function<void()> fn;
    };
    // One phase's hooks. While `dispatching` is above zero `hooks` keeps its
    // size (removal only clears the id), so a dispatch walks it by index and
    // calls hooks in place; additions wait in `pending`.
    struct PhaseHooks {
        std::vector<Hook> hooks;  // by order, then registration
        std::vector<Hook> pending;
        int dispatching = 0;
        bool hasRemoved = false;
    };
    static void Insert(std::vector<Hook>& hooks, Hook hook);
    static void Settle(PhaseHooks& list);
    std::array<PhaseHooks, kFramePhaseCount> phaseHooks_;
    HookId nextHookId_ = 1;

    int batchDepth_ = 0;
    std::vector<Entity*> activationOrder_;  // ActivateSubtree's scratch
    std::vector<Ref<Entity>> batchEntities_;
    std::vector<Ref<Component>> batchComponents_;
};

}  // namespace engine
