#pragma once
// A picture cut from a texture: a pixel rectangle, the pivot it is placed
// by, its pixels per world unit and an optional nine-slice border.
// A data asset in content ({"type": "Sprite", "fields": {"texture": ...}})
// or built in code.
#include <string>

#include "engine/content/DataAsset.h"
#include "engine/core/Math.h"
#include "engine/reflect/Reflect.h"
#include "engine/render/Rect.h"

namespace engine {

class Texture2D;

class Sprite : public content::DataAsset {
  public:
    Sprite();
    // `rect` in texture pixels (a zero size means the whole texture);
    // `pivot` in 0..1 of the rectangle.
    static std::unique_ptr<Sprite> Create(Texture2D* texture, Rect rect = {}, Vec2 pivot = {0.5f, 0.5f},
                                          float pixelsPerUnit = 100.f);
    // The shared sprite of a built-in texture ("circle", "ring", "soft",
    // "rounded", "white"), one world unit across; null for other names.
    static Sprite* Builtin(const std::string& shape);

    // Null when the texture cannot be loaded (logged once by the cache).
    Texture2D* Texture() const;
    Rect PixelRect() const;
    Vec2 Pivot() const { return pivot_; }
    float PixelsPerUnit() const { return pixelsPerUnit_ > 0 ? pixelsPerUnit_ : 100.f; }
    // Left, bottom, right, top in pixels.
    Vec4 Border() const { return border_; }
    // The rectangle in texture coordinates (0..1).
    Rect UvRect() const;
    // Size in world units.
    Vec2 WorldSize() const;

    static void Reflect(reflect::Registrar<Sprite>& r);

  private:
    std::string texturePath_;
    Ref<Texture2D> texture_;
    Vec4 rect_{0, 0, 0, 0};
    Vec2 pivot_{0.5f, 0.5f};
    float pixelsPerUnit_ = 100.f;
    Vec4 border_{0, 0, 0, 0};
};

}  // namespace engine
