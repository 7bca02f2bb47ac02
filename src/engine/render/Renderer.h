#pragma once
// Base of everything the cameras draw in the world: meshes, sprites,
// ribbons and particles. A renderer draws while it is enabled and its
// entity is active, on the camera layers its entity's layer is in.
#include <memory>

#include "engine/core/Behaviour.h"
#include "engine/reflect/Reflect.h"
#include "engine/render/Bounds.h"
#include "engine/render/Material.h"

namespace engine {

class Camera;

class Renderer : public Behaviour {
  public:
    bool IsBuiltIn() const override { return true; }

    // The material shared with other renderers (a content asset); null
    // stands for the renderer kind's default material.
    Material* SharedMaterial() const { return shared_.Get(); }
    void SetSharedMaterial(Material* material);
    // This renderer's own copy, made on first use from the shared material
    // (or the default): changing it changes this renderer only. Valid for
    // the renderer's life; setting a new shared material drops it.
    Material* GetMaterial();
    // What drawing uses: the own copy, else the shared material, else the default.
    const Material& DrawMaterial() const;

    // World-space box around what is drawn.
    virtual Bounds WorldBounds() const = 0;
    // Whether the world box meets the camera's six frustum planes.
    bool IsVisibleFrom(const Camera& camera) const;

    // Within one render queue, translucent renderers with a higher order draw later (on top).
    int sortingOrder = 0;
    bool castShadows = true;
    bool receiveShadows = true;

    static void Reflect(reflect::Registrar<Renderer>& r);

  protected:
    virtual const Material& DefaultMaterial() const = 0;

  private:
    Ref<Material> shared_;
    std::unique_ptr<Material> instance_;
};

// The default material of each built-in shader, shared by every renderer
// that has none of its own. Never destroyed.
const Material& DefaultMaterial(const std::string& shader);

}  // namespace engine
