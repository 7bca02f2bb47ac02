/*
 * Runs tweens out of a table of reusable slots, split into two parallel arrays under one index:
 * what each frame reads, and what is needed only now and then. A starting call packs its end value
 * into a Vec4 and Add claims a slot; the frame hook then calls Advance, which captures the start
 * value, works out the round and fraction, and has the result written to the target. Ending a
 * tween releases its slot and raises the slot's generation, which turns older handles stale. User
 * callbacks can start tweens and so move the arrays, which is why code looks slots up again after
 * running one.
 */
#include "engine/tween/Tweens.h"

#include "engine/core/EngineContext.h"
#include "engine/core/Entity.h"
#include "engine/core/Guard.h"
#include "engine/core/Runtime.h"
#include "engine/core/Transform.h"
#include "engine/render/Material.h"

namespace engine::tween {

namespace {

// Counted in slots. It only steers a cache hint, so changing it affects speed and never results.
constexpr uint32_t kPrefetchDistance = 8;

// The Vec4 holds w last while the Quat constructor takes it first, so this and ToQuat must stay
// exact mirrors of each other.
Vec4 FromQuat(const Quat& q) {
    return {q.x, q.y, q.z, q.w};
}
Quat ToQuat(const Vec4& v) {
    return Quat(v.w, v.x, v.y, v.z);
}
Vec4 FromColor(const engine::Color& c) {
    return {c.r, c.g, c.b, c.a};
}
Vec4 FromVec3(const Vec3& v) {
    return {v.x, v.y, v.z, 0.f};
}
Vec3 ToVec3(const Vec4& v) {
    return {v.x, v.y, v.z};
}

}  // namespace

// ---- handle ----

bool TweenHandle::IsActive() const {
    // A default-made handle has no owner, hence the null test before each lookup in the handle's
    // methods.
    return owner_ && owner_->Resolve(slot_, generation_) != nullptr;
}

TweenHandle& TweenHandle::SetEase(Ease ease) {
    if (auto* h = owner_ ? owner_->Resolve(slot_, generation_) : nullptr)
        h->ease = ease;
    return *this;
}

TweenHandle& TweenHandle::SetDelay(float seconds) {
    // Advance counts the delay down only before the tween begins, so a later change is ignored. A
    // negative delay reads as zero.
    if (auto* h = owner_ ? owner_->Resolve(slot_, generation_) : nullptr; h && !h->started)
        h->delay = seconds > 0.f ? seconds : 0.f;
    return *this;
}

TweenHandle& TweenHandle::SetLoops(int loops, LoopType type) {
    if (auto* h = owner_ ? owner_->Resolve(slot_, generation_) : nullptr) {
        // Folds the input to -1 or a positive count, the two forms Advance tells apart: -5 becomes
        // -1 and 0 becomes 1.
        h->loops = loops < 0 ? -1 : (loops == 0 ? 1 : loops);
        h->loopType = type;
    }
    return *this;
}

TweenHandle& TweenHandle::OnComplete(Action action) {
    if (owner_ && owner_->Resolve(slot_, generation_))
        owner_->cold_[slot_].onComplete = std::move(action);
    return *this;
}

void TweenHandle::Kill() {
    if (owner_ && owner_->Resolve(slot_, generation_))
        owner_->Release(slot_);
}

int TweenHandle::CompletedRounds() const {
    const auto* h = owner_ ? owner_->Resolve(slot_, generation_) : nullptr;
    return h ? h->round : 0;
}

float TweenHandle::Elapsed() const {
    const auto* h = owner_ ? owner_->Resolve(slot_, generation_) : nullptr;
    return h ? h->elapsed : 0.f;
}

// ---- service ----

Tweens::Tweens() : Tweens(Runtime::Current()) {}

Tweens::Tweens(Runtime& runtime) : runtime_(&runtime) {
    // The hook holds a bare pointer to this service, so the destructor has to remove it, and the
    // service must stay at one address.
    hook_ = runtime.AddHook(FramePhase::Tweens, [this] { Advance(runtime_->Time().deltaTime); });
}

Tweens::~Tweens() {
    runtime_->RemoveHook(hook_);
}

Tweens& Tweens::Current() {
    EngineContext& context = EngineContext::Require();
    if (Tweens* found = context.Find<Tweens>())
        return *found;
    return context.Provide(std::make_unique<Tweens>(context.GetRuntime()));
}

TweenHandle Tweens::Move(Transform* target, const Vec3& worldPosition, float duration) {
    return Add(Kind::Position, target, FromVec3(worldPosition), duration);
}

TweenHandle Tweens::MoveLocal(Transform* target, const Vec3& localPosition, float duration) {
    return Add(Kind::LocalPosition, target, FromVec3(localPosition), duration);
}

TweenHandle Tweens::Rotate(Transform* target, const Vec3& worldEuler, float duration, RotateMode mode) {
    // A quaternion cannot tell 3600 degrees from 0, so Beyond360 keeps the raw angles. The euler
    // flag goes along with them because Read and Apply must interpret from and to the same way.
    const bool euler = mode == RotateMode::Beyond360;
    return Add(Kind::Rotation, target, euler ? FromVec3(worldEuler) : FromQuat(math::Euler(worldEuler)),
               duration, euler);
}

TweenHandle Tweens::RotateLocal(Transform* target, const Vec3& localEuler, float duration, RotateMode mode) {
    const bool euler = mode == RotateMode::Beyond360;
    return Add(Kind::LocalRotation, target, euler ? FromVec3(localEuler) : FromQuat(math::Euler(localEuler)),
               duration, euler);
}

TweenHandle Tweens::Scale(Transform* target, const Vec3& localScale, float duration) {
    return Add(Kind::Scale, target, FromVec3(localScale), duration);
}

TweenHandle Tweens::Color(Material* target, const engine::Color& color, float duration) {
    return Add(Kind::Color, target, FromColor(color), duration);
}

TweenHandle Tweens::Fade(Material* target, float alpha, float duration) {
    // Single-number kinds use only x; Read and Apply follow the same layout.
    return Add(Kind::Alpha, target, Vec4(alpha, 0.f, 0.f, 0.f), duration);
}

TweenHandle Tweens::To(const Object* target, std::function<float()> getter, std::function<void(float)> setter,
                       float endValue, float duration) {
    // A null target is fine and means the tween is tied to no object, but a destroyed one is
    // refused. Empty functions are refused here because calling one later would throw.
    if ((target && !target->IsAlive()) || !getter || !setter)
        return {};
    // Add gets no target, as a float tween writes through its setter. The liveness flag and the
    // kill key are therefore filled in below, from the object the caller named.
    TweenHandle handle = Add(Kind::Float, nullptr, Vec4(endValue, 0.f, 0.f, 0.f), duration);
    Hot& h = hot_[handle.slot_];
    Cold& c = cold_[handle.slot_];
    if (target) {
        c.keep = target->LivenessFlag();
        h.alive = c.keep.get();
    }
    c.killKey = target;
    c.getter = std::move(getter);
    c.setter = std::move(setter);
    return handle;
}

TweenHandle Tweens::Add(Kind kind, Object* target, const Vec4& to, float duration, bool euler) {
    if (kind != Kind::Float && !IsAlive(target))
        return {};
    uint32_t slot = 0;
    if (!free_.empty()) {
        slot = free_.back();
        free_.pop_back();
    } else {
        slot = static_cast<uint32_t>(hot_.size());
        hot_.emplace_back();
        cold_.emplace_back();
        // Releasing during an advance must not allocate: room for every slot.
        free_.reserve(hot_.capacity());
    }
    Hot& h = hot_[slot];
    // The generation must survive the reset below. If slot 3 was released at generation 0 it now
    // holds 1, and a handle still carrying 0 no longer resolves; starting again from 0 would bring
    // that handle back to life on the new tween.
    const uint32_t generation = h.generation;
    h = Hot{};
    h.generation = generation;
    h.kind = kind;
    h.active = true;
    h.euler = euler;
    h.duration = duration;
    h.to = to;
    h.target = target;
    h.createdTick = tick_;
    Cold& c = cold_[slot];
    c = Cold{};
    if (target) {
        // The shared pointer keeps the flag readable after the target is destroyed, so Advance can
        // test the raw pointer without touching the target.
        c.keep = target->LivenessFlag();
        h.alive = c.keep.get();
    }
    c.killKey = target;
    ++active_;
    return TweenHandle(this, slot, generation);
}

Tweens::Hot* Tweens::Resolve(uint32_t slot, uint32_t generation) {
    if (slot >= hot_.size())
        return nullptr;
    Hot& h = hot_[slot];
    return (h.active && h.generation == generation) ? &h : nullptr;
}

const Tweens::Hot* Tweens::Resolve(uint32_t slot, uint32_t generation) const {
    return const_cast<Tweens*>(this)->Resolve(slot, generation);
}

void Tweens::Release(uint32_t slot) {
    Hot& h = hot_[slot];
    // KillAll passes free slots too. Releasing one twice would list it twice in free_, and two
    // tweens would then share it.
    if (!h.active)
        return;
    h.active = false;
    h.target = nullptr;
    h.alive = nullptr;
    // Makes each handle to the ended tween stale at once, even before the slot is used again.
    ++h.generation;
    Cold& c = cold_[slot];
    c.keep.reset();
    c.killKey = nullptr;
    c.getter = nullptr;
    c.setter = nullptr;
    c.onComplete = Action();
    free_.push_back(slot);
    --active_;
}

int Tweens::KillTweensOf(const Object* target) {
    if (!target)
        return 0;
    // Move, Rotate and Scale tweens are keyed by the transform, not by the entity, so an entity
    // has to match under both pointers.
    const Object* transform = nullptr;
    if (const auto* entity = dynamic_cast<const Entity*>(target))
        transform = &entity->GetTransform();
    int killed = 0;
    for (uint32_t i = 0; i < hot_.size(); ++i) {
        if (hot_[i].active && (cold_[i].killKey == target || (transform && cold_[i].killKey == transform))) {
            Release(i);
            ++killed;
        }
    }
    return killed;
}

void Tweens::KillAll() {
    for (uint32_t i = 0; i < hot_.size(); ++i)
        Release(i);
}

Vec4 Tweens::Read(uint32_t slot) const {
    const Hot& h = hot_[slot];
    switch (h.kind) {
        case Kind::Position:
            return FromVec3(static_cast<Transform*>(h.target)->Position());
        case Kind::LocalPosition:
            return FromVec3(static_cast<Transform*>(h.target)->LocalPosition());
        case Kind::Rotation: {
            const auto* t = static_cast<Transform*>(h.target);
            return h.euler ? FromVec3(t->EulerAngles()) : FromQuat(t->Rotation());
        }
        case Kind::LocalRotation: {
            const auto* t = static_cast<Transform*>(h.target);
            return h.euler ? FromVec3(t->LocalEulerAngles()) : FromQuat(t->LocalRotation());
        }
        case Kind::Scale:
            return FromVec3(static_cast<Transform*>(h.target)->LocalScale());
        case Kind::Color:
            return FromColor(static_cast<Material*>(h.target)->GetColor());
        case Kind::Alpha:
            return Vec4(static_cast<Material*>(h.target)->GetColor().a, 0.f, 0.f, 0.f);
        case Kind::Float:
            return Vec4(cold_[slot].getter(), 0.f, 0.f, 0.f);
    }
    return Vec4(0.f);
}

bool Tweens::Begin(uint32_t slot) {
    Vec4 from{0.f};
    // A float tween runs the caller's getter here. If that throws, the tween is released before it
    // has written anything.
    const bool read = GuardedCall("Tween start", hot_[slot].target, [&] { from = Read(slot); });
    if (!read) {
        Release(slot);
        return false;
    }
    // Looked up only after the read, because the getter may have started a tween and moved the
    // table.
    Hot& h = hot_[slot];
    h.from = from;
    h.started = true;
    return true;
}

void Tweens::Apply(uint32_t slot, float eased) {
    Hot& h = hot_[slot];
    // The ends are written as given, not recomputed: a finished tween sits
    // exactly on its end value.
    const bool quat = !h.euler && (h.kind == Kind::Rotation || h.kind == Kind::LocalRotation);
    // A plain value going from 2 to 10 is 4 at an eased 0.25 and 10.8 at 1.1, since overshoot is
    // not clamped. Quaternions go through slerp, which takes the shorter arc.
    Vec4 v;
    if (eased == 1.f)
        v = h.to;
    else if (eased == 0.f)
        v = h.from;
    else if (quat)
        v = FromQuat(glm::slerp(ToQuat(h.from), ToQuat(h.to), eased));
    else
        v = h.from + (h.to - h.from) * eased;
    switch (h.kind) {
        case Kind::Position:
            static_cast<Transform*>(h.target)->SetPosition(ToVec3(v));
            break;
        case Kind::LocalPosition:
            static_cast<Transform*>(h.target)->SetLocalPosition(ToVec3(v));
            break;
        case Kind::Rotation: {
            auto* t = static_cast<Transform*>(h.target);
            if (h.euler)
                t->SetEulerAngles(ToVec3(v));
            else
                t->SetRotation(ToQuat(v));
            break;
        }
        case Kind::LocalRotation: {
            auto* t = static_cast<Transform*>(h.target);
            if (h.euler)
                t->SetLocalEulerAngles(ToVec3(v));
            else
                t->SetLocalRotation(ToQuat(v));
            break;
        }
        case Kind::Scale:
            static_cast<Transform*>(h.target)->SetLocalScale(ToVec3(v));
            break;
        case Kind::Color:
            static_cast<Material*>(h.target)->SetColor(engine::Color(v.x, v.y, v.z, v.w));
            break;
        case Kind::Alpha: {
            auto* m = static_cast<Material*>(h.target);
            engine::Color c = m->GetColor();
            c.a = v.x;
            m->SetColor(c);
            break;
        }
        case Kind::Float: {
            // The setter may start tweens and move the table, so h must not be used after this
            // call.
            const bool wrote =
                GuardedCall("Tween setter", cold_[slot].killKey, [&] { cold_[slot].setter(v.x); });
            if (!wrote)
                Release(slot);
            break;
        }
    }
}

void Tweens::Complete(uint32_t slot) {
    // Moved out first, because Release clears the stored action.
    Action callback = std::move(cold_[slot].onComplete);
    Release(slot);
    // After the release: the callback may start a tween on the same target,
    // or kill others, without meeting this one.
    GuardedCall("Tween completion", nullptr, [&] { callback.Invoke(); });
}

void Tweens::Advance(float deltaTime) {
    // Raised before the loop so that tweens made since the last advance carry an older tick and
    // move now, while those made inside the loop carry this one and wait.
    ++tick_;
    // Indexes, not references: a callback may start tweens and grow the table.
    for (uint32_t i = 0; i < hot_.size(); ++i) {
        // Targets and their liveness flags sit wherever the heap put them;
        // asking for them a few tweens ahead hides most of the misses.
        if (const uint32_t ahead = i + kPrefetchDistance; ahead < hot_.size()) {
            __builtin_prefetch(hot_[ahead].target);
            __builtin_prefetch(hot_[ahead].alive);
        }
        Hot& h = hot_[i];
        // Made during this advance (by a callback): it first moves next frame.
        if (!h.active || h.createdTick == tick_)
            continue;
        if (h.alive && !h.alive->alive) {
            Release(i);  // the target is gone: the tween ends silently
            continue;
        }
        float dt = deltaTime;
        if (!h.started) {
            if (h.delay > 0.f) {
                // Time left over from the delay goes to the first round: with 0.1 s of delay left
                // and a 0.25 s frame, the tween begins 0.15 s in.
                h.delay -= dt;
                if (h.delay > 0.f)
                    continue;
                dt = -h.delay;
                h.delay = 0.f;
            }
            if (!Begin(i))
                continue;
        }
        // Begin may have run a getter that grew the table, so h can no longer be relied on.
        Hot& t = hot_[i];
        if (t.duration <= 0.f) {
            Apply(i, 1.f);
            // A setter that threw has already released the slot inside Apply, and a released slot
            // must not be completed.
            if (hot_[i].active)
                Complete(i);
            continue;
        }
        t.elapsed += dt;
        bool finished = false;
        // One long frame can finish several rounds. With a duration of 1, endless loops and 2.5 s
        // elapsed, the round count rises by 2 and 0.5 s remains. Only a positive duration gets
        // here, otherwise the subtraction would never end the loop.
        while (t.elapsed >= t.duration) {
            // Rounds count from 0, so with 3 loops the one numbered 2 is the last. A negative
            // count never has a last round.
            const bool last = t.loops >= 0 && t.round + 1 >= t.loops;
            if (last) {
                finished = true;
                break;
            }
            t.elapsed -= t.duration;
            ++t.round;
            if (t.loopType == LoopType::Incremental) {
                const bool quat = !t.euler && (t.kind == Kind::Rotation || t.kind == Kind::LocalRotation);
                if (quat) {
                    // The turn that takes from to to, applied once more to give the next end.
                    // Normalizing keeps rounding errors from building up over many rounds.
                    const Quat step = ToQuat(t.to) * glm::inverse(ToQuat(t.from));
                    t.from = t.to;
                    t.to = FromQuat(glm::normalize(step * ToQuat(t.to)));
                } else {
                    // From 0 to 5 becomes 5 to 10, then 10 to 15.
                    const Vec4 step = t.to - t.from;
                    t.from = t.to;
                    t.to = t.to + step;
                }
            }
        }
        const bool backwards = t.loopType == LoopType::Yoyo && (t.round % 2) == 1;
        if (finished) {
            t.elapsed = t.duration;
            // A Yoyo tween with 2 loops ends in round 1, which runs backwards, so it finishes on
            // its start value.
            Apply(i, backwards ? 0.f : 1.f);
            if (hot_[i].active)
                Complete(i);
            continue;
        }
        const float f = t.elapsed / t.duration;
        // Mirroring the fraction before easing retraces the same curve: a quarter into a backward
        // round gives the value the forward round had at 0.75.
        Apply(i, Evaluate(t.ease, backwards ? 1.f - f : f));
    }
}

}  // namespace engine::tween
