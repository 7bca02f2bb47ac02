#pragma once
// A flat picture in the world: the sprite (a white square when none) in
// the transform's local x-y plane, facing -z, tinted by `color` (alpha
// included). Turn the transform to make it face elsewhere.
#include "engine/render/Renderer.h"

namespace engine {

class Sprite;

class SpriteRenderer final : public Renderer {
  public:
    SpriteRenderer();

    Color color = Color::White();
    bool flipX = false;
    bool flipY = false;

    Sprite* GetSprite() const;
    void SetSprite(Sprite* sprite);

    // The quad's model matrix: the transform, scaled to the sprite's world
    // size and shifted by its pivot.
    Mat4 QuadMatrix() const;
    Bounds WorldBounds() const override;

    static void Reflect(reflect::Registrar<SpriteRenderer>& r);

  protected:
    const Material& DefaultMaterial() const override;

  private:
    Ref<Sprite> sprite_;
};

}  // namespace engine
