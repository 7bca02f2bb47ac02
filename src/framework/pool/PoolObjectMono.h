#pragma once
// A pooled component whose entity is hidden (inactive) while it is pooled.
#include "engine/core/Behaviour.h"
#include "engine/reflect/Reflect.h"
#include "framework/pool/IPoolObject.h"

namespace framework {

class PoolObjectMono : public engine::Behaviour, public IPoolObject {
  public:
    void OnEnterPool() override;
    void OnExitPool() override;

    static void Reflect(engine::reflect::Registrar<PoolObjectMono>& r);
};

}  // namespace framework
