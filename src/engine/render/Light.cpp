/*
 * Keeps the enabled lights in the order they were enabled, and Main picks the scene's light from
 * that list. The list holds plain pointers, so a light has to pass through OnDisable before it is
 * destroyed.
 */
#include "engine/render/Light.h"

#include <algorithm>
#include <vector>

#include "engine/core/Transform.h"

namespace engine {

LIMBER_REFLECT_CLASS(Light, engine::Behaviour);

void Light::Reflect(reflect::Registrar<Light>& r) {
    r.Field("color", &Light::color);
    r.Field("intensity", &Light::intensity);
}

namespace {
std::vector<Light*>& EnabledLights() {
    static std::vector<Light*> lights;
    return lights;
}
}  // namespace

void Light::OnEnable() {
    if (std::find(EnabledLights().begin(), EnabledLights().end(), this) == EnabledLights().end())
        EnabledLights().push_back(this);
}

void Light::OnDisable() {
    std::erase(EnabledLights(), this);
}

Light* Light::Main() {
    for (Light* l : EnabledLights()) {
        // Being listed is not enough: an inactive entry is passed over for the next.
        if (l->IsActiveAndEnabled())
            return l;
    }
    return nullptr;
}

Vec3 Light::Direction() const {
    return math::Normalized(GetTransform().Forward());
}

Vec3 Light::DefaultDirection() {
    return math::Normalized(Vec3{0.45f, -0.65f, 0.6f});
}

}  // namespace engine
