#pragma once
// Sample use of Pool: each release of the space key takes an object from the
// pool (making a new one when the pool is empty) and puts it back, hidden,
// two seconds later. Destroying the controller empties the pool, whose
// objects die with the scene.
#include <functional>

#include "engine/core/Behaviour.h"
#include "engine/reflect/Reflect.h"
#include "framework/pool/PoolObjectMono.h"

namespace framework {

class PoolController : public engine::Behaviour {
  public:
    // Editor-set: the object whose copies are pooled.
    engine::Ref<PoolObjectMono> ObjectTemplate;
    // Makes a new copy of ObjectTemplate. Until content templates can be
    // instantiated from here, the default builds a root entity named after
    // the template's entity, carrying a PoolObjectMono.
    std::function<PoolObjectMono*()> CreateInstance;

    void Update() override;
    void OnDestroy() override;

    static void Reflect(engine::reflect::Registrar<PoolController>& r);

  private:
    PoolObjectMono* MakeInstance();
    engine::Routine ReturnToPool(engine::Ref<PoolObjectMono> obj);
};

}  // namespace framework
