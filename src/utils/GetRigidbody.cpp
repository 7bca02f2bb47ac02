/*
 * Logs the name of the entity that carries the injected rigid body, or a warning if there is none.
 */
#include "utils/GetRigidbody.h"

#include "engine/core/Entity.h"
#include "engine/core/Log.h"
#include "engine/physics/Rigidbody.h"

namespace utils {

LIMBER_REFLECT_CLASS(GetRigidbody, framework::InjectedMono);

void GetRigidbody::Reflect(engine::reflect::Registrar<GetRigidbody>& r) {
    // Start depends on this registration, since the class never assigns the field itself.
    r.Get("_rigidbody", &GetRigidbody::_rigidbody);
}

void GetRigidbody::Start() {
    if (!_rigidbody) {
        engine::Log::Warning("{}: no rigid body on its entity to name", GetEntity()->Name());
        return;
    }
    engine::Log::Info(_rigidbody->GetEntity()->Name());
}

}  // namespace utils
