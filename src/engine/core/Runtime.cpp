/*
 * Drives the frame and the life cycle of behaviours. Step advances the clock, runs the phases in
 * the order of their enum values and then destroys what was queued. A behaviour goes from attached
 * to awoken, enabled, queued for Start and then listed as a receiver of the frame messages its
 * mask names; deactivation switches its entries off and destruction clears them. Hooks can
 * re-enter these methods, so state flags are set before a hook is called, and the lists are walked
 * by index, with additions held back until the outermost walk ends.
 */
#include "engine/core/Runtime.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "engine/core/Behaviour.h"
#include "engine/core/Clock.h"
#include "engine/core/DestroyQueue.h"
#include "engine/core/Entity.h"
#include "engine/core/Guard.h"
#include "engine/core/Log.h"

namespace engine {
namespace {

// Parents come before their children. An entity that is switched off hides its whole subtree, even
// children whose own flag is on.
void PreorderActive(Entity* e, std::vector<Entity*>& out) {
    if (!e->ActiveSelf())
        return;
    out.push_back(e);
    for (Transform* child : e->GetTransform().Children())
        PreorderActive(child->GetEntity(), out);
}

void Preorder(Entity* e, std::vector<Entity*>& out) {
    out.push_back(e);
    for (Transform* child : e->GetTransform().Children())
        Preorder(child->GetEntity(), out);
}

// Returns a snapshot, so that a hook which adds or removes components does not disturb the
// caller's loop.
std::vector<Behaviour*> BehavioursOf(Entity* e) {
    std::vector<Behaviour*> out;
    for (const auto& c : e->Components()) {
        if (auto* b = c->AsBehaviour())
            out.push_back(b);
    }
    return out;
}
}  // namespace

namespace {
// Hook wrapper: logs "Type.Hook failed on 'entity': what".
template <typename F>
void CallHook(Behaviour* b, const char* hook, F&& f) {
    Guard(std::forward<F>(f), [&] {
        return fmt::format("{}.{} failed on '{}'", b->GetTypeName(), hook, b->GetEntity()->Name());
    });
}
}  // namespace

Runtime::Runtime() : scenes_(*this) {}

// The owning context unloads the scenes while its services still exist;
// this is the backstop for what a teardown hook left behind.
Runtime::~Runtime() {
    // Teardown hooks may queue more objects for destruction, so the flush has to follow the
    // unload.
    scenes_.UnloadAll();
    FlushDestroyed();
    routines_.StopAll();
}

Runtime::HookId Runtime::AddHook(FramePhase phase, std::function<void()> hook, int order) {
    const HookId id = nextHookId_++;
    PhaseHooks& list = phaseHooks_[static_cast<size_t>(phase)];
    Hook entry{id, order, std::move(hook)};
    // Inserting now could move the callable that is running and shift the indices of the walk.
    // Settle adds the hook once the outermost dispatch of this phase ends, so it first runs in a
    // later dispatch.
    if (list.dispatching > 0) {
        list.pending.push_back(std::move(entry));
    } else {
        Insert(list.hooks, std::move(entry));
    }
    return id;
}

void Runtime::RemoveHook(HookId id) {
    // Id 0 marks a removed entry that still sits in a list, so it must not be accepted as a hook
    // to look for.
    if (id <= 0)
        return;
    for (PhaseHooks& list : phaseHooks_) {
        for (Hook& h : list.hooks) {
            if (h.id != id)
                continue;
            if (list.dispatching > 0) {
                // The running walk holds indices into `hooks` and may be
                // inside this very callable: only mark it.
                h.id = 0;
                list.hasRemoved = true;
            } else {
                std::erase_if(list.hooks, [id](const Hook& x) { return x.id == id; });
            }
            return;
        }
        // Added during a dispatch and gone before it joined the list.
        if (std::erase_if(list.pending, [id](const Hook& x) { return x.id == id; }) > 0)
            return;
    }
}

void Runtime::Insert(std::vector<Hook>& hooks, Hook hook) {
    // upper_bound places a hook behind those of equal order, so equals run in the order they were
    // added: with orders 0, 0, 10 present, a new 0 goes to index 2.
    const auto at = std::upper_bound(hooks.begin(), hooks.end(), hook.order,
                                     [](int order, const Hook& h) { return order < h.order; });
    hooks.insert(at, std::move(hook));
}

void Runtime::Settle(PhaseHooks& list) {
    if (list.hasRemoved) {
        std::erase_if(list.hooks, [](const Hook& h) { return h.id == 0; });
        list.hasRemoved = false;
    }
    if (!list.pending.empty()) {
        for (Hook& h : list.pending)
            Insert(list.hooks, std::move(h));
        list.pending.clear();
    }
}

void Runtime::RunHooks(FramePhase phase) {
    PhaseHooks& list = phaseHooks_[static_cast<size_t>(phase)];
    if (list.hooks.empty())
        return;
    // A depth count and not a flag: a hook may run the same phase again, and only the outermost
    // run may reorder the list. Until then AddHook and RemoveHook leave `hooks` in place, which
    // keeps the reference `h` below valid.
    ++list.dispatching;
    for (size_t i = 0; i < list.hooks.size(); ++i) {
        const Hook& h = list.hooks[i];
        if (h.id != 0)
            GuardedCall("Frame hook", nullptr, h.fn);
    }
    if (--list.dispatching == 0)
        Settle(list);
}

// --- activation -----------------------------------------------------------

Runtime::ActivationBatch::ActivationBatch(Runtime& runtime) : runtime_(runtime) {
    ++runtime_.batchDepth_;
}

Runtime::ActivationBatch::~ActivationBatch() {
    // Batches nest; only the outermost one activates anything.
    if (--runtime_.batchDepth_ > 0)
        return;
    std::vector<Ref<Entity>> entities;
    std::vector<Ref<Component>> components;
    // Taken out of the runtime first, so that a batch opened by a hook below starts with empty
    // lists.
    entities.swap(runtime_.batchEntities_);
    components.swap(runtime_.batchComponents_);
    // Tops of the batch: entities whose parent was not built in it, read
    // while the batch marks are still on.
    std::vector<Entity*> tops;
    // If the batch built A with a child B, and C under an existing P, the tops are A and C. B is
    // left out because activating A reaches it.
    for (const Ref<Entity>& ref : entities) {
        Entity* e = ref.Get();
        if (!e)
            continue;
        Transform* parent = e->GetTransform().Parent();
        if (!parent || !parent->GetEntity()->inActivationBatch_)
            tops.push_back(e);
    }
    if (!discard_ && tops.size() > 1) {
        // Scene loads build many roots: keep the scene's root order. Every
        // root marked as built in the batch is one of the tops.
        Scene* scene = tops.front()->GetScene();
        const bool allRoots = std::all_of(tops.begin(), tops.end(), [&](Entity* e) {
            return !e->GetTransform().Parent() && e->GetScene() == scene;
        });
        if (allRoots && scene) {
            tops.clear();
            for (Entity* root : scene->RootEntities()) {
                if (root->inActivationBatch_)
                    tops.push_back(root);
            }
        }
    }
    // The marks go before any hook runs, and also when the batch is discarded. A stale mark would
    // make a later batch believe that its subtree walk covers this entity, and a component
    // attached to it would not be listed.
    for (const Ref<Entity>& ref : entities) {
        if (Entity* e = ref.Get())
            e->inActivationBatch_ = false;
    }
    if (discard_)
        return;
    for (Entity* top : tops) {
        if (top->IsAlive())
            runtime_.ActivateSubtree(top);
    }
    // These were attached to entities that existed before the batch, so no subtree walk above is
    // started for them.
    for (const Ref<Component>& ref : components) {
        Component* c = ref.Get();
        auto* b = c ? c->AsBehaviour() : nullptr;
        if (b && b->GetEntity()->ActiveInHierarchy())
            runtime_.ActivateBehaviour(b);
    }
}

void Runtime::OnEntityCreated(Entity* entity) {
    if (batchDepth_ > 0) {
        batchEntities_.emplace_back(entity);
        entity->inActivationBatch_ = true;
    }
}

void Runtime::OnComponentAttached(Component* component) {
    auto* b = component->AsBehaviour();
    if (!b)
        return;
    // Indices only grow, so they record the order of attachment. The receiver lists are sorted by
    // them, and a negative value means not registered.
    b->registryIndex_ = nextRegistryIndex_++;
    ++liveBehaviours_;
    if (batchDepth_ > 0) {
        // Components of an entity built in this batch are found when its subtree is activated;
        // listing them as well would be redundant.
        if (!b->GetEntity()->inActivationBatch_)
            batchComponents_.emplace_back(b);
        return;
    }
    if (b->GetEntity()->ActiveInHierarchy())
        ActivateBehaviour(b);
}

void Runtime::ActivateSubtree(Entity* root) {
    if (batchDepth_ > 0)
        return;
    if (!root->ActiveInHierarchy())
        return;
    // The walk's order lives in a scratch list shared by nested walks (a
    // hook that activates another subtree appends its own range after this
    // one and drops it again), so a scene load allocates it once.
    const size_t begin = activationOrder_.size();
    PreorderActive(root, activationOrder_);
    const size_t end = activationOrder_.size();
    // Reads the list through an index, since a nested walk may append to it and reallocate its
    // storage.
    for (size_t k = begin; k < end; ++k) {
        Entity* e = activationOrder_[k];
        // By index, reading the size each time: a hook may add components
        // (activated as they are attached) or destroy this entity.
        Ref<Entity> alive(e);
        for (size_t i = 0; alive && i < e->Components().size(); ++i) {
            Behaviour* b = e->Components()[i]->AsBehaviour();
            // A hook earlier in this walk may have deactivated or destroyed it.
            if (b && b->IsAlive() && e->ActiveInHierarchy())
                ActivateBehaviour(b);
        }
    }
    activationOrder_.resize(begin);
}

void Runtime::ActivateBehaviour(Behaviour* b) {
    if (!b->awoken_) {
        // Set before the call, so that an Awake which leads back here does not run twice. Awake
        // does not depend on enabled_: a disabled behaviour on an active entity is awoken too, and
        // gets OnEnable later.
        b->awoken_ = true;
        CallHook(b, "Awake", [b] { b->Awake(); });
        // Awake may have destroyed the behaviour or switched its entity off; OnEnable must not
        // follow then. awoken_ stays set, so a later activation goes straight to the enable step.
        if (!b->IsAlive() || b->IsDestroyPending() || !b->GetEntity()->ActiveInHierarchy())
            return;
    }
    if (b->enabled_ && !b->enableCalled_) {
        b->enableCalled_ = true;
        SetReceiving(b, true);
        CallHook(b, "OnEnable", [b] { b->OnEnable(); });
        // queuedForStart_ keeps a behaviour that is disabled and enabled again before its Start
        // from entering the queue twice.
        if (!b->started_ && !b->queuedForStart_) {
            b->queuedForStart_ = true;
            startQueue_.emplace_back(b);
        }
    }
}

// Routines are stopped even if OnEnable never ran, since Awake alone may have started some.
// OnDisable is called only to match an earlier OnEnable, which makes a repeated call harmless.
void Runtime::DeactivateBehaviour(Behaviour* b) {
    b->StopAllRoutines();
    if (b->enableCalled_) {
        b->enableCalled_ = false;
        SetReceiving(b, false);
        CallHook(b, "OnDisable", [b] { b->OnDisable(); });
    }
}

void Runtime::OnActiveInHierarchyChanged(Entity* root, bool nowActive) {
    if (batchDepth_ > 0)
        return;  // the batch's end activates what ends up active
    if (nowActive) {
        ActivateSubtree(root);
        return;
    }
    // Uses the full walk: the root is already switched off here, so PreorderActive would return
    // nothing. Behaviours that were not enabled get no OnDisable, because enableCalled_ is false
    // for them.
    std::vector<Entity*> order;
    Preorder(root, order);
    for (Entity* e : order) {
        for (Behaviour* b : BehavioursOf(e))
            DeactivateBehaviour(b);
    }
}

void Runtime::OnBehaviourEnabledChanged(Behaviour* b) {
    if (batchDepth_ > 0 || !b->GetEntity()->ActiveInHierarchy())
        return;
    if (b->enabled_) {
        ActivateBehaviour(b);
    } else {
        DeactivateBehaviour(b);
    }
}

void Runtime::Unregister(Behaviour* b) {
    if (b->registryIndex_ < 0)
        return;
    // Must come before the index is reset, because RemoveReceiver finds the entries by
    // registryIndex_. A behaviour that never started is in no list.
    if (b->started_)
        RemoveReceiver(b);
    b->registryIndex_ = -1;
    --liveBehaviours_;
}

// --- destruction ----------------------------------------------------------

void Runtime::DestroyEntityNow(Entity* entity) {
    // Works in two passes. First OnDisable and OnDestroy run over the subtree, parents first,
    // while its objects are still alive and can reach each other; after that everything is marked
    // dead and handed back to the scene.
    if (!entity || !entity->IsAlive())
        return;
    std::vector<Entity*> subtree;
    Preorder(entity, subtree);
    std::vector<Ref<Entity>> refs(subtree.begin(), subtree.end());
    for (Entity* e : subtree) {
        for (Behaviour* b : BehavioursOf(e)) {
            if (!b->IsAlive())
                continue;
            DeactivateBehaviour(b);
            // A behaviour that never had its Awake gets no OnDestroy either.
            if (b->awoken_)
                CallHook(b, "OnDestroy", [b] { b->OnDestroy(); });
        }
    }
    // One of the hooks may have destroyed this same entity through a nested call, which has then
    // done the rest.
    if (!entity->IsAlive())
        return;
    entity->GetTransform().DetachFromParent();
    Scene* scene = entity->GetScene();
    // The whole subtree is marked dead before the scene releases any of it, so handles between its
    // members already read as empty by then.
    for (const Ref<Entity>& ref : refs) {
        Entity* e = ref.Get();
        if (!e)
            continue;
        for (const auto& c : e->Components()) {
            c->OnDetaching();
            if (auto* b = c->AsBehaviour())
                Unregister(b);
            c->MarkDead();
        }
        e->MarkDead();
    }
    for (Entity* e : subtree) {
        if (scene)
            scene->Release(e);
    }
}

void Runtime::DestroyComponentNow(Component* component) {
    if (!component || !component->IsAlive())
        return;
    Entity* entity = component->GetEntity();
    // The hierarchy walks here call GetTransform() on each entity, so a Transform goes only
    // together with its entity.
    if (dynamic_cast<Transform*>(component)) {
        Log::Error("Entity '{}': its Transform cannot be destroyed on its own", entity->Name());
        return;
    }
    if (auto* b = component->AsBehaviour()) {
        DeactivateBehaviour(b);
        if (b->awoken_)
            CallHook(b, "OnDestroy", [b] { b->OnDestroy(); });
        if (!component->IsAlive())
            return;
        Unregister(b);
    }
    component->OnDetaching();
    component->MarkDead();
    // The list owns the component, so erasing the entry can free it; the pointer must not be used
    // after that. MarkDead comes earlier so that handles are empty by then.
    auto& list = entity->components_;
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (it->get() == component) {
            list.erase(it);
            break;
        }
    }
}

void Runtime::FlushDestroyed() {
    DestroyQueue& queue = DestroyQueue::Current();
    // OnDestroy may destroy more; bounded so a hook that re-queues itself
    // forever cannot hang the frame.
    for (int round = 0; round < 64 && !queue.Empty(); ++round) {
        for (const DestroyQueue::Entry& entry : queue.Take()) {
            Object* object = entry.Live();
            // An entry can outlive its object, for instance when a component was queued and its
            // entity was destroyed first.
            if (!object)
                continue;
            if (auto* e = dynamic_cast<Entity*>(object)) {
                DestroyEntityNow(e);
            } else if (auto* c = dynamic_cast<Component*>(object)) {
                if (c->GetEntity()) {
                    DestroyComponentNow(c);
                } else {
                    c->MarkDead();
                }
            } else {
                // Other objects only have their flag flipped; nothing is freed here.
                object->MarkDead();
            }
        }
    }
}

// --- the frame ------------------------------------------------------------

namespace {
// Indexed by MessageSlot, so the order of these bits has to match the slots.
constexpr uint8_t kSlotMessage[] = {kUpdateMessage, kFixedUpdateMessage, kLateUpdateMessage,
                                    kPostRenderMessage};
}  // namespace

template <typename F>
void Runtime::ForEachReceiver(MessageSlot slot, F&& call) {
    // By index: entries may be cleared during the walk (a behaviour
    // destroyed now), never moved; new receivers wait in `pending`.
    const std::vector<MessageList::Entry>& entries = receivers_[slot].entries;
    // One counter serves all slots, since a hook called from one walk can start another. Pending
    // receivers of every list are merged only when the outermost walk is over.
    ++walkingReceivers_;
    for (size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].receiving)
            call(entries[i].behaviour);
    }
    if (--walkingReceivers_ > 0)
        return;
    for (MessageList& list : receivers_) {
        for (Behaviour* waiting : list.pending)
            InsertReceiver(list, waiting);
        list.pending.clear();
    }
}

void Runtime::AddReceiver(Behaviour* b) {
    // A behaviour is listed only under the messages in its mask: with the Update and LateUpdate
    // bits set it enters two lists, and the other walks never visit it.
    for (int slot = 0; slot < kMessageSlotCount; ++slot) {
        if (!(b->frameMessages_ & kSlotMessage[slot]))
            continue;
        if (walkingReceivers_ > 0)
            receivers_[slot].pending.push_back(b);
        else
            InsertReceiver(receivers_[slot], b);
    }
}

void Runtime::InsertReceiver(MessageList& list, Behaviour* b) {
    // Behaviours mostly start in creation order, so this is an append.
    auto& entries = list.entries;
    // With orders 3, 5, 9 present, 10 is appended without a search, while 7 goes in front of 9.
    // FindReceiver's binary search relies on this sorting.
    auto at = entries.end();
    if (!entries.empty() && entries.back().order > b->registryIndex_) {
        at = std::lower_bound(entries.begin(), entries.end(), b->registryIndex_,
                              [](const MessageList::Entry& e, int64_t order) { return e.order < order; });
    }
    entries.insert(at, {b->registryIndex_, b, b->enableCalled_});
}

Runtime::MessageList::Entry* Runtime::FindReceiver(MessageList& list, const Behaviour* b) {
    auto it = std::lower_bound(list.entries.begin(), list.entries.end(), b->registryIndex_,
                               [](const MessageList::Entry& e, int64_t order) { return e.order < order; });
    // The pointer is compared as well, because the search may land on the next higher order or on
    // a cleared entry.
    return it != list.entries.end() && it->behaviour == b ? &*it : nullptr;
}

void Runtime::SetReceiving(Behaviour* b, bool receiving) {
    if (!b->started_)
        return;  // not listed yet; AddReceiver reads the state when it starts
    for (int slot = 0; slot < kMessageSlotCount; ++slot) {
        if (!(b->frameMessages_ & kSlotMessage[slot]))
            continue;
        if (MessageList::Entry* entry = FindReceiver(receivers_[slot], b))
            entry->receiving = receiving;
        // One still pending reads enableCalled_ when it is inserted.
    }
}

void Runtime::RemoveReceiver(Behaviour* b) {
    for (int slot = 0; slot < kMessageSlotCount; ++slot) {
        if (!(b->frameMessages_ & kSlotMessage[slot]))
            continue;
        MessageList& list = receivers_[slot];
        auto& pending = list.pending;
        // Covers a behaviour that started and was destroyed within the same walk; otherwise the
        // merge would insert a dead pointer.
        pending.erase(std::remove(pending.begin(), pending.end(), b), pending.end());
        if (MessageList::Entry* entry = FindReceiver(list, b)) {
            // Cleared in place, because erasing would shift the later entries under a running walk
            // and skip one. The entry keeps its order, so the list stays sorted; Compact removes
            // it later.
            entry->behaviour = nullptr;
            entry->receiving = false;
            ++list.cleared;
        }
    }
}

void Runtime::RunStarts() {
    // Behaviours enabled by a Start land in the fresh queue and are started in this same phase.
    while (!startQueue_.empty()) {
        std::vector<Ref<Behaviour>> batch;
        batch.swap(startQueue_);
        for (const Ref<Behaviour>& ref : batch) {
            Behaviour* b = ref.Get();
            if (!b)
                continue;
            // Cleared even if the behaviour is skipped below, so that its next OnEnable can queue
            // it again.
            b->queuedForStart_ = false;
            if (b->started_ || !b->IsActiveAndEnabled() || !b->enableCalled_)
                continue;
            b->started_ = true;
            // Listed before Start runs, so that a Start which disables its own behaviour finds the
            // entries to switch off.
            AddReceiver(b);
            CallHook(b, "Start", [b] { b->Start(); });
        }
    }
}

// Turns the frame's time into whole fixed steps and carries the rest over. With a step of 0.02 and
// an empty accumulator, a frame of 0.05 runs two steps, leaves 0.01 and sets fixedInterpolation to
// about 0.5.
void Runtime::RunFixedSteps() {
    fixedAccumulator_ += time_.deltaTime;
    const float frameDelta = time_.deltaTime;
    int steps = 0;
    // A maxDeltaTime of 0.1 and a step of 0.03 allow 3 + 1 = 4 steps. The cap matters when
    // timeScale is above 1, because the frame time is clamped before it is scaled.
    const int maxSteps = std::max(1, static_cast<int>(time_.maxDeltaTime / time_.fixedDeltaTime) + 1);
    while (fixedAccumulator_ + 1e-9 >= time_.fixedDeltaTime && steps < maxSteps) {
        fixedAccumulator_ -= time_.fixedDeltaTime;
        ++steps;
        time_.fixedTime += time_.fixedDeltaTime;
        time_.inFixedStep = true;
        // Code called inside the step reads the step's length as deltaTime; the frame's value is
        // put back after each step.
        time_.deltaTime = time_.fixedDeltaTime;
        ForEachReceiver(kFixedUpdateSlot,
                        [](Behaviour* b) { CallHook(b, "FixedUpdate", [b] { b->FixedUpdate(); }); });
        RunHooks(FramePhase::FixedStep);
        routines_.RunFixedStep();
        time_.inFixedStep = false;
        time_.deltaTime = frameDelta;
    }
    // Drops the backlog beyond one step, so that a slow frame does not burden the following ones
    // with catching up.
    if (steps == maxSteps)
        fixedAccumulator_ = std::min(fixedAccumulator_, double(time_.fixedDeltaTime));
    // The step condition's tolerance leaves the accumulator a hair below
    // zero after an exact fit, and the catch-up cap may leave a whole step.
    const double fraction = fixedAccumulator_ / double(time_.fixedDeltaTime);
    time_.fixedInterpolation = std::clamp(static_cast<float>(fraction), 0.f, std::nextafter(1.f, 0.f));
}

// Hooks run after the behaviours' own messages, except in Render, where OnPostRender has to follow
// the hooks. Phases without work of their own consist of their hooks alone.
void Runtime::RunPhase(FramePhase phase) {
    switch (phase) {
        case FramePhase::Start:
            RunStarts();
            break;
        case FramePhase::FixedStep:
            RunFixedSteps();  // runs the phase's hooks inside each step
            return;
        case FramePhase::Update:
            ForEachReceiver(kUpdateSlot, [](Behaviour* b) { CallHook(b, "Update", [b] { b->Update(); }); });
            break;
        case FramePhase::Routines:
            routines_.RunFrameStep();
            break;
        case FramePhase::LateUpdate:
            ForEachReceiver(kLateUpdateSlot,
                            [](Behaviour* b) { CallHook(b, "LateUpdate", [b] { b->LateUpdate(); }); });
            break;
        case FramePhase::Render:
            RunHooks(phase);
            ForEachReceiver(kPostRenderSlot,
                            [](Behaviour* b) { CallHook(b, "OnPostRender", [b] { b->OnPostRender(); }); });
            return;
        case FramePhase::EndOfFrame:
            routines_.RunEndOfFrame();
            break;
        case FramePhase::Input:
        case FramePhase::Animation:
        case FramePhase::Timeline:
        case FramePhase::Tweens:
        case FramePhase::IK:
            break;
    }
    RunHooks(phase);
}

// A negative dt counts as 0 and a long one is cut: with dt 0.5, maxDeltaTime 0.1 and timeScale
// 0.5, unscaledDeltaTime is 0.1 and deltaTime 0.05. The virtual clock advances by the unscaled
// 0.1.
void Runtime::Step(double dt) {
    // Clock.
    const float unscaled = static_cast<float>(std::clamp(dt, 0.0, double(time_.maxDeltaTime)));
    ++time_.frameCount;
    time_.unscaledDeltaTime = unscaled;
    time_.deltaTime = unscaled * time_.timeScale;
    time_.unscaledTime += unscaled;
    time_.time += time_.deltaTime;
    if (virtualClock_)
        virtualClock_->Advance(unscaled);
    routines_.BeginFrame(time_.time);

    scenes_.ApplyPendingLoad();
    for (int phase = 0; phase < kFramePhaseCount; ++phase)
        RunPhase(static_cast<FramePhase>(phase));
    // Runs after the last phase, so an object passed to Destroy stays usable for all hooks of this
    // frame.
    FlushDestroyed();
    routines_.EndFrame();
    Compact();
}

void Runtime::Compact() {
    if (walkingReceivers_ > 0)
        return;
    for (MessageList& list : receivers_) {
        // Compacts only when at least 64 entries are cleared and they make up at least half of the
        // list: 100 of 300 are left alone, 150 of 300 are removed. The order of the others is
        // kept.
        if (list.cleared < 64 || list.cleared * 2 < list.entries.size())
            continue;
        std::erase_if(list.entries, [](const MessageList::Entry& e) { return e.behaviour == nullptr; });
        list.cleared = 0;
    }
}

}  // namespace engine
