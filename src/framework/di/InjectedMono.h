#pragma once
// Base of the game's injected components. Its creation hook hands the
// component to the scene's container, which fills the marked fields of its
// class (and of every registered base), subscribes its `Sub`-marked methods
// to the scene's bus, and starts it: at once when the container has already
// had its first frame, otherwise in the container's first-frame pass, where
// every pending component runs OnSyncStart before any runs OnSyncAfterStart.
// Its destruction hook unsubscribes the marked methods again.
//
// A derived class that overrides Awake or OnDestroy must call these first.
// Every derived class registers with LIMBER_REFLECT_CLASS(Class, Base) so the
// container can read its marks; an unregistered class is injected with the
// marks of its nearest registered base and an error is logged.
//
// The framework knows no game type: a game service every component of a
// kind needs comes through a base of the game's own (an `In` mark there),
// or through an interface of the framework that the service is bound under.
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "engine/core/Behaviour.h"
#include "engine/reflect/Reflect.h"
#include "framework/signals/SignalBus.h"

namespace framework {

class MonoDI;

class InjectedMono : public engine::Behaviour {
  public:
    ~InjectedMono() override;

    void Awake() override;
    void OnDestroy() override;

    // OnSyncAfterStart, then the start-up frame routine when the entity is
    // active in the hierarchy (and the component enabled, without which the
    // engine runs no routine).
    void OnSyncStartInternal();

    static void Reflect(engine::reflect::Registrar<InjectedMono>& r);

    // A bit of ClassInfo::derivedTraits: the class leaves OnSyncStart,
    // OnSyncAfterStart and OnSyncLastCallRoutine at their defaults, so its
    // start-up steps do nothing and the container skips them.
    static constexpr uint32_t kKeepsDefaultStartUp = 1;
    // Run by the registration of every class derived from this one.
    template <typename T>
    static void DescribeDerived(engine::reflect::ClassInfo& info) {
        if constexpr (KeepsDefaultStartUp<T>())
            info.derivedTraits |= kKeepsDefaultStartUp;
    }

  protected:
    InjectedMono() = default;

    virtual void OnSyncStart() {}
    virtual void OnSyncAfterStart() {}
    // The start-up frame routine, started after OnSyncAfterStart. By default
    // it would wait one frame and end; as that does nothing, the default
    // returns no routine.
    virtual engine::Routine OnSyncLastCallRoutine();

    engine::Ref<SignalBus> _signalBus;

  private:
    friend class MonoDI;
    // Whether T's nearest declaration of each start-up step is this class's
    // own. Asked from inside this class, which may name its protected
    // members through T; one that T (or a base between) declares is out of
    // reach here, fails the test and so counts as overridden: the safe side.
    template <typename T>
    static constexpr bool KeepsDefaultStartUp() {
        if constexpr (requires {
                          &T::OnSyncStart;
                          &T::OnSyncAfterStart;
                          &T::OnSyncLastCallRoutine;
                      }) {
            return std::is_same_v<decltype(&T::OnSyncStart), void (InjectedMono::*)()> &&
                   std::is_same_v<decltype(&T::OnSyncAfterStart), void (InjectedMono::*)()> &&
                   std::is_same_v<decltype(&T::OnSyncLastCallRoutine), engine::Routine (InjectedMono::*)()>;
        } else {
            return false;
        }
    }

    // While the component waits for a container's first-frame pass: that
    // container and the component's slot in its pending list. Whichever of
    // the two goes first unlinks the other, so the pass never reaches a
    // destroyed component and a destroyed container is never written to.
    MonoDI* _pendingIn = nullptr;
    size_t _pendingSlot = 0;
};

}  // namespace framework
