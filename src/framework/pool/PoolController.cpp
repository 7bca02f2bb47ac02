/*
 * Cycles objects through the shared pool on key releases. Update takes one out and starts
 * ReturnToPool, which puts it back after a wait; MakeInstance runs only when the pool has nothing
 * live to give.
 */
#include "framework/pool/PoolController.h"

#include "engine/core/Entity.h"
#include "engine/input/Input.h"
#include "framework/pool/Pool.h"

namespace framework {

LIMBER_REFLECT_CLASS(PoolController, engine::Behaviour);

void PoolController::Reflect(engine::reflect::Registrar<PoolController>& r) {
    r.Field("ObjectTemplate", &PoolController::ObjectTemplate);
}

void PoolController::Update() {
    if (!engine::Input::GetKeyUp("space"))
        return;
    PoolObjectMono* obj = Pool<PoolObjectMono>::GetFromPool([this] { return MakeInstance(); });
    if (obj)
        StartRoutine(ReturnToPool(obj));
}

void PoolController::OnDestroy() {
    Pool<PoolObjectMono>::ForceClearAll();
}

PoolObjectMono* PoolController::MakeInstance() {
    // A null from CreateInstance passes through to Update, which then starts no routine.
    if (CreateInstance)
        return CreateInstance();
    PoolObjectMono* prototype = ObjectTemplate.Get();
    engine::Entity* entity =
        engine::Entity::Create(prototype ? prototype->GetEntity()->Name() : "PoolObject");
    return entity->AddComponent<PoolObjectMono>();
}

// Held as a Ref across the wait, so an object destroyed meanwhile reads as null and is not pooled.
engine::Routine PoolController::ReturnToPool(engine::Ref<PoolObjectMono> obj) {
    co_await engine::Seconds{2.f};
    if (PoolObjectMono* live = obj.Get())
        Pool<PoolObjectMono>::SetInPool(live);
}

}  // namespace framework
