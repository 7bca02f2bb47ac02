#pragma once
// Base of scripts. Lifecycle, driven by the frame loop:
//   Awake (creation hook, once, when the entity is first active in the
//   hierarchy) -> OnEnable -> Start (once, before the first Update) ->
//   FixedUpdate / Update / LateUpdate / OnPostRender each frame while active
//   and enabled -> OnDisable -> OnDestroy (only after Awake).
// An exception escaping a hook is logged and the frame goes on.
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/Component.h"
#include "engine/routine/Routine.h"

namespace engine {

// The per-frame messages a behaviour class implements. The runtime keeps one
// list per message with only the behaviours whose class overrides it, so a
// frame costs nothing for the messages a script leaves at the default.
enum FrameMessage : uint8_t {
    kUpdateMessage = 1,
    kFixedUpdateMessage = 2,
    kLateUpdateMessage = 4,
    kPostRenderMessage = 8,
    kAllFrameMessages = 15,
};

class Behaviour;
namespace detail {
// A message counts as implemented unless T's nearest declaration of it is
// Behaviour's own empty default. A member T declares out of reach
// (protected or private) fails the test and so counts as implemented: the
// safe side. Concepts, so an inaccessible member is a failed check and not
// a compile error.
#define LIMBER_DEFAULT_FRAME_MESSAGE(fn)  \
    template <typename T>                 \
    concept KeepsDefault##fn = requires { \
        &T::fn;                           \
    }                                     \
    &&std::is_same_v<decltype(&T::fn), void (Behaviour::*)()>;
LIMBER_DEFAULT_FRAME_MESSAGE(Update)
LIMBER_DEFAULT_FRAME_MESSAGE(FixedUpdate)
LIMBER_DEFAULT_FRAME_MESSAGE(LateUpdate)
LIMBER_DEFAULT_FRAME_MESSAGE(OnPostRender)
#undef LIMBER_DEFAULT_FRAME_MESSAGE
template <typename T>
constexpr uint8_t FrameMessagesOf() {
    return (KeepsDefaultUpdate<T> ? 0 : kUpdateMessage) |
           (KeepsDefaultFixedUpdate<T> ? 0 : kFixedUpdateMessage) |
           (KeepsDefaultLateUpdate<T> ? 0 : kLateUpdateMessage) |
           (KeepsDefaultOnPostRender<T> ? 0 : kPostRenderMessage);
}
}  // namespace detail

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

    // Which per-frame messages the runtime sends. Set from the class by
    // whoever makes the behaviour knowing its class (AddComponent<T>, the
    // content factory); one made any other way gets all of them. Valid from
    // construction until the behaviour is attached: the runtime reads it once.
    template <typename T>
    void DeclareFrameMessagesOf() {
        static_assert(std::is_base_of_v<Behaviour, T>);
        frameMessages_ = detail::FrameMessagesOf<T>();
    }
    uint8_t FrameMessages() const { return frameMessages_; }

  private:
    friend class Runtime;
    friend class Entity;
    bool enabled_ = true;
    bool awoken_ = false;
    bool enableCalled_ = false;  // OnEnable ran and OnDisable has not since
    bool started_ = false;
    bool queuedForStart_ = false;
    uint8_t frameMessages_ = kAllFrameMessages;
    int64_t registryIndex_ = -1;  // creation order while registered, else -1
    std::vector<RoutineHandle> routines_;
};

}  // namespace engine
