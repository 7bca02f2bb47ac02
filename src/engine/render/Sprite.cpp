/*
 * Works out which texture a sprite shows and converts its pixel rectangle to texture coordinates
 * and world size. The reference set by Create is tried first, then the path goes through
 * TextureCache on every call, so a reloaded texture is picked up. UvRect and WorldSize both build
 * on PixelRect. Builtin makes each shared sprite on first request and keeps it for the run.
 */
#include "engine/render/Sprite.h"

#include <map>
#include <memory>

#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"

namespace engine {

LIMBER_REFLECT_CLASS(Sprite, engine::content::DataAsset);

void Sprite::Reflect(reflect::Registrar<Sprite>& r) {
    r.Field("texture", &Sprite::texturePath_);
    r.Field("rect", &Sprite::rect_);
    r.Field("pivot", &Sprite::pivot_);
    r.Field("pixelsPerUnit", &Sprite::pixelsPerUnit_);
    r.Field("border", &Sprite::border_);
}

Sprite::Sprite() {
    SetName("Sprite");
}

std::unique_ptr<Sprite> Sprite::Create(Texture2D* texture, Rect rect, Vec2 pivot, float pixelsPerUnit) {
    auto s = std::make_unique<Sprite>();
    s->texture_ = Ref<Texture2D>(texture);
    s->rect_ = {rect.x, rect.y, rect.width, rect.height};
    s->pivot_ = pivot;
    s->pixelsPerUnit_ = pixelsPerUnit;
    if (texture)
        s->SetName(texture->Name());
    return s;
}

Sprite* Sprite::Builtin(const std::string& shape) {
    static std::map<std::string, std::unique_ptr<Sprite>> sprites;
    if (auto it = sprites.find(shape); it != sprites.end())
        return it->second.get();
    if (shape != "circle" && shape != "ring" && shape != "soft" && shape != "rounded" && shape != "white")
        return nullptr;
    auto s = std::make_unique<Sprite>();
    s->texturePath_ = "builtin:" + shape;
    s->SetName(shape);
    // A 128-pixel-wide shape at 128 pixels per unit is one unit across; without a texture the
    // default of 100 stays.
    if (Texture2D* t = s->Texture())
        s->pixelsPerUnit_ = static_cast<float>(t->Width());
    if (shape == "rounded") {
        const float b = static_cast<float>(TextureCache::RoundedBorder);
        s->border_ = {b, b, b, b};
    }
    // Taken before the move below, which leaves `s` empty; the map owns the sprite from then on.
    Sprite* raw = s.get();
    sprites.emplace(shape, std::move(s));
    return raw;
}

Texture2D* Sprite::Texture() const {
    if (Texture2D* t = texture_.Get())
        return t;
    return texturePath_.empty() ? TextureCache::White() : TextureCache::Get(texturePath_);
}

Rect Sprite::PixelRect() const {
    if (rect_.z > 0 && rect_.w > 0)
        return {rect_.x, rect_.y, rect_.z, rect_.w};
    const Texture2D* t = Texture();
    return t ? Rect(0, 0, static_cast<float>(t->Width()), static_cast<float>(t->Height())) : Rect(0, 0, 1, 1);
}

Rect Sprite::UvRect() const {
    const Texture2D* t = Texture();
    if (!t)
        return {0, 0, 1, 1};
    const Rect r = PixelRect();
    const float w = static_cast<float>(t->Width()), h = static_cast<float>(t->Height());
    // In a 128-pixel-wide texture, a rectangle at x 64 and 32 wide gives u 0.5 and width 0.25.
    return {r.x / w, r.y / h, r.width / w, r.height / h};
}

Vec2 Sprite::WorldSize() const {
    return PixelRect().Size() / PixelsPerUnit();
}

}  // namespace engine
