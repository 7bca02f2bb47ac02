/*
 * Chooses the material a renderer draws with and tests its world box against a camera. GetMaterial
 * clones the shared or default material once, and from then on that clone wins in DrawMaterial
 * until SetSharedMaterial drops it. Default materials are built per shader name on first request
 * and kept in one process-wide map.
 */
#include "engine/render/Renderer.h"

#include <map>

#include "engine/render/Camera.h"

namespace engine {

LIMBER_REFLECT_CLASS(Renderer, engine::Behaviour);

void Renderer::Reflect(reflect::Registrar<Renderer>& r) {
    r.Field("material", &Renderer::shared_);
    r.Field("sortingOrder", &Renderer::sortingOrder);
    r.Field("castShadows", &Renderer::castShadows);
    r.Field("receiveShadows", &Renderer::receiveShadows);
}

void Renderer::SetSharedMaterial(Material* material) {
    shared_ = Ref<Material>(material);
    // Any pointer handed out by GetMaterial dies here, even when the same material is set again.
    instance_.reset();
}

Material* Renderer::GetMaterial() {
    if (!instance_) {
        const Material* source = shared_.Get();
        instance_ = (source ? *source : DefaultMaterial()).Clone();
    }
    return instance_.get();
}

const Material& Renderer::DrawMaterial() const {
    if (instance_)
        return *instance_;
    if (const Material* m = shared_.Get())
        return *m;
    return DefaultMaterial();
}

bool Renderer::IsVisibleFrom(const Camera& camera) const {
    return TestPlanesAABB(camera.Frustum(), WorldBounds());
}

const Material& DefaultMaterial(const std::string& shader) {
    // Leaked on purpose: renderers may read them during static destruction.
    static auto* defaults = new std::map<std::string, std::unique_ptr<Material>>();
    auto it = defaults->find(shader);
    if (it == defaults->end()) {
        auto m = std::make_unique<Material>(shader);
        m->SetName("Default-" + shader);
        it = defaults->emplace(shader, std::move(m)).first;
    }
    return *it->second;
}

}  // namespace engine
