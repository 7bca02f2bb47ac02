#pragma once
// Tweens: values driven from where they stand to an end value over a
// duration of game time (the time scale applies), through an ease.
//
//   auto& tweens = engine::tween::Tweens::Current();
//   tweens.Move(&transform, {0, 1, 0}, 0.5f);                     // world position, default ease
//   tweens.Rotate(&transform, {0, 3600, 0}, 20.f, RotateMode::Beyond360)
//       .SetEase(Ease::Linear)
//       .SetLoops(-1, LoopType::Restart);                        // ten turns every 20 s, forever
//   tweens.Fade(renderer->GetMaterial(), 0.2f, 1.f).OnComplete(Action(this, [this] { Next(); }));
//   tweens.KillTweensOf(&transform);
//
// Life of a tween. It is made waiting; the Tweens phase of each frame
// (after animation and timelines, before LateUpdate) advances every tween
// by the frame's scaled delta time. Its delay runs first; when the delay is
// over the tween reads its start value from the target, so a tween made in
// Update starts from where the frame left the target. A tween made while
// the tweens are being advanced (in a completion callback) first moves in
// the next frame. It ends
//   - completed: the last round reached its end; the end value is written
//     exactly, then the completion callback runs (skipped when the
//     callback's bound target is gone);
//   - killed: Kill / KillTweensOf; nothing more is written, no callback;
//   - orphaned: its target was destroyed; it ends silently, no callback.
//
// Rounds. `loops` is the number of rounds (1 by default, -1 for no end):
//   Restart      every round runs from the start value read when the tween
//                began to the end value, so an endless turn never drifts;
//   Yoyo         odd rounds run backwards (the eased path in reverse);
//   Incremental  every round starts where the last one ended and moves by
//                the same difference again.
// A duration of zero or less completes on the first advance, whatever the
// loops say: an endless loop of nothing would never let the frame go.
//
// Rotation modes. Shortest turns the short way to the end orientation (a
// target of (0, 360, 0) is no turn at all). Beyond360 moves the Euler
// angles themselves from the start orientation's angles (each in [0, 360))
// to the target angles, so (0, 3600, 0) from rest is ten full turns.
//
// Handles. A handle names one tween by slot and generation; once the tween
// ends the handle reads as inactive and its setters do nothing, even when
// the slot serves a newer tween. Handles are valid for as long as the
// engine context that made the service.
//
// Cost. Advancing allocates nothing; starting a tween allocates only when
// the table grows or a callback needs storage. Main thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Action.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/tween/Ease.h"

namespace engine {
class Material;
class Runtime;
class Transform;
}  // namespace engine

namespace engine::tween {

enum class LoopType : int { Restart, Yoyo, Incremental };
enum class RotateMode : int { Shortest, Beyond360 };

class Tweens;

class TweenHandle {
  public:
    TweenHandle() = default;

    // True from the tween's creation until it completes or is killed, or
    // its target goes.
    bool IsActive() const;
    explicit operator bool() const { return IsActive(); }

    TweenHandle& SetEase(Ease ease);
    TweenHandle& SetDelay(float seconds);
    // `loops` rounds in all, -1 for no end (0 reads as 1).
    TweenHandle& SetLoops(int loops, LoopType type = LoopType::Restart);
    TweenHandle& OnComplete(Action action);
    void Kill();

    // Rounds finished so far, and the time into the current round (0 while
    // the delay runs).
    int CompletedRounds() const;
    float Elapsed() const;

  private:
    friend class Tweens;
    TweenHandle(Tweens* owner, uint32_t slot, uint32_t generation)
        : owner_(owner), slot_(slot), generation_(generation) {}
    Tweens* owner_ = nullptr;
    uint32_t slot_ = 0;
    uint32_t generation_ = 0;
};

class Tweens {
  public:
    // Advances in the Tweens phase of `runtime`'s frames; the runtime must
    // outlive the service (an engine context guarantees it).
    explicit Tweens(Runtime& runtime);
    // The current context's runtime (the form EngineContext::Get uses).
    Tweens();
    ~Tweens();
    Tweens(const Tweens&) = delete;
    Tweens& operator=(const Tweens&) = delete;

    // The current engine context's service, made on first use.
    static Tweens& Current();

    // Each returns an inactive handle, and starts nothing, for a null or
    // destroyed target.
    TweenHandle Move(Transform* target, const Vec3& worldPosition, float duration);
    TweenHandle MoveLocal(Transform* target, const Vec3& localPosition, float duration);
    TweenHandle Rotate(Transform* target, const Vec3& worldEuler, float duration,
                       RotateMode mode = RotateMode::Shortest);
    TweenHandle RotateLocal(Transform* target, const Vec3& localEuler, float duration,
                            RotateMode mode = RotateMode::Shortest);
    TweenHandle Scale(Transform* target, const Vec3& localScale, float duration);
    // The material's main colour; Fade moves its alpha only and leaves red,
    // green and blue as they stand each frame (another tween or a script
    // may change them meanwhile).
    TweenHandle Color(Material* target, const engine::Color& color, float duration);
    TweenHandle Fade(Material* target, float alpha, float duration);
    // A float read through `getter` when the tween begins and written through
    // `setter` every frame. `target` (may be null) ties the tween's life to
    // an object and is what KillTweensOf matches. A setter that throws is
    // logged and ends the tween.
    TweenHandle To(const Object* target, std::function<float()> getter, std::function<void(float)> setter,
                   float endValue, float duration);

    // Kills every tween driving `target` (for an entity, also those driving
    // its transform), without callbacks. Returns how many.
    int KillTweensOf(const Object* target);
    void KillAll();
    int ActiveCount() const { return active_; }

    // One frame of `deltaTime` seconds; the frame hook calls it with the
    // scaled delta time.
    void Advance(float deltaTime);

  private:
    friend class TweenHandle;
    enum class Kind : uint8_t {
        Position,
        LocalPosition,
        Rotation,
        LocalRotation,
        Scale,
        Color,
        Alpha,
        Float
    };
    // What every advance reads, kept small and together.
    struct Hot {
        Kind kind = Kind::Position;
        Ease ease = kDefaultEase;
        LoopType loopType = LoopType::Restart;
        bool active = false;
        bool started = false;
        bool euler = false;  // Beyond360 rotation: from/to are Euler angles
        int loops = 1;
        int round = 0;
        uint32_t generation = 0;
        float duration = 0;
        float delay = 0;
        float elapsed = 0;
        Vec4 from{0.f};
        Vec4 to{0.f};
        Object* target = nullptr;
        const Liveness* alive = nullptr;  // null for a float tween with no target
        uint64_t createdTick = 0;
    };
    // What only a start, a write of a float or the end reads.
    struct Cold {
        std::shared_ptr<Liveness> keep;  // keeps `alive` valid
        const Object* killKey = nullptr;
        std::function<float()> getter;
        std::function<void(float)> setter;
        Action onComplete;
    };

    TweenHandle Add(Kind kind, Object* target, const Vec4& to, float duration, bool euler = false);
    Hot* Resolve(uint32_t slot, uint32_t generation);
    const Hot* Resolve(uint32_t slot, uint32_t generation) const;
    void Release(uint32_t slot);
    bool Begin(uint32_t slot);
    void Apply(uint32_t slot, float eased);
    Vec4 Read(uint32_t slot) const;
    void Complete(uint32_t slot);

    Runtime* runtime_;
    int hook_ = 0;
    std::vector<Hot> hot_;
    std::vector<Cold> cold_;
    std::vector<uint32_t> free_;
    int active_ = 0;
    uint64_t tick_ = 0;
};

}  // namespace engine::tween
