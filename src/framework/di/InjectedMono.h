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
#include <type_traits>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/reflect/Reflect.h"
#include "framework/signals/SignalBus.h"

namespace bootstrap {
class SceneProgression;
}

namespace framework {

class InjectedMono : public engine::Behaviour {
  public:
    ~InjectedMono() override = default;

    void Awake() override;
    void OnDestroy() override;

    // OnSyncAfterStart, then the start-up frame routine when the entity is
    // active in the hierarchy (and the component enabled, without which the
    // engine runs no routine).
    void OnSyncStartInternal();

    static void Reflect(engine::reflect::Registrar<InjectedMono>& r);

    // The scene-progression service is a class of a module built on this
    // one, complete only there. That module attaches the `In` mark of
    // `_sceneProgression` from its own translation unit:
    //   static const bool attached =
    //       framework::InjectedMono::AttachSceneProgressionMark<SceneProgression>();
    template <typename Progression>
    static bool AttachSceneProgressionMark() {
        static_assert(std::is_same_v<Progression, bootstrap::SceneProgression>);
        engine::reflect::ClassInfo scratch;
        engine::reflect::Registrar<InjectedMono> r(scratch);
        r.In("_sceneProgression", &InjectedMono::_sceneProgression);
        LateMarks().push_back(std::move(scratch.marks.front()));
        return true;
    }
    // Marks of InjectedMono's own fields whose types are defined by later
    // modules; the installer reads them after the registered ones.
    static std::vector<engine::reflect::MarkInfo>& LateMarks();

  protected:
    InjectedMono() = default;

    virtual void OnSyncStart() {}
    virtual void OnSyncAfterStart() {}
    // The start-up frame routine, started after OnSyncAfterStart. By default
    // it would wait one frame and end; as that does nothing, the default
    // returns no routine.
    virtual engine::Routine OnSyncLastCallRoutine();

    engine::Ref<SignalBus> _signalBus;
    engine::Ref<bootstrap::SceneProgression> _sceneProgression;

  private:
    friend class MonoDI;
};

}  // namespace framework
