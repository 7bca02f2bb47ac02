#pragma once
// A picture or a plain coloured rectangle: the sprite (none: solid colour)
// stretched over the rectangle, nine-sliced by the sprite's border so
// rounded corners keep their size, or filled to a fraction horizontally,
// vertically or radially (a clock hand sweeping from the origin).
#include "engine/ui/Graphic.h"

namespace engine {

class Sprite;

enum class ImageType { Simple = 0, Sliced = 1, Filled = 2 };
enum class FillMethod { Horizontal = 0, Vertical = 1, Radial360 = 2 };

class Image final : public Graphic {
  public:
    ImageType type = ImageType::Simple;
    FillMethod fillMethod = FillMethod::Horizontal;
    float fillAmount = 1.f;
    // Horizontal: 0 left, 1 right. Vertical: 0 bottom, 1 top.
    // Radial: 0 bottom, 1 right, 2 top, 3 left.
    int fillOrigin = 0;
    bool fillClockwise = true;
    // Canvas units per sprite pixel for sliced borders.
    float pixelsPerUnitMultiplier = 1.f;

    Sprite* GetSprite() const;
    void SetSprite(Sprite* sprite);

    void Populate(UiBuilder& builder, const UiFrame& frame) override;

    static void Reflect(reflect::Registrar<Image>& r);

  private:
    void PopulateSliced(UiBuilder& builder, const Rect& r, Texture2D* texture, const Rect& uv,
                        const Color& c) const;
    void PopulateFilled(UiBuilder& builder, const Rect& r, Texture2D* texture, const Rect& uv,
                        const Color& c) const;

    Ref<Sprite> sprite_;
};

}  // namespace engine

namespace engine::reflect {
template <>
struct EnumNames<ImageType> {
    static const std::vector<std::pair<std::string, int>>* Get();
};
template <>
struct EnumNames<FillMethod> {
    static const std::vector<std::pair<std::string, int>>* Get();
};
}  // namespace engine::reflect
