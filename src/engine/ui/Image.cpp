/*
 * Turns an image element into coloured, textured geometry for a UI batch. Populate settles the
 * final colour, the texture and its uv rectangle once, then either adds a single stretched
 * rectangle or hands those values to the sliced or filled path. The sliced path reads the sprite
 * again for its border, while the filled path needs only what it is given. All three paths end in
 * the builder, which receives coordinates in the element's layout space.
 */
#include "engine/ui/Image.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/render/Sprite.h"

namespace engine {

LIMBER_REFLECT_CLASS(Image, engine::Graphic);

namespace reflect {
// Each table is built on the first call and lives until the program ends, so the returned pointer
// stays valid. The numbers must match the enumerators' values in the header.
const std::vector<std::pair<std::string, int>>* EnumNames<ImageType>::Get() {
    static const std::vector<std::pair<std::string, int>> names = {
        {"Simple", 0}, {"Sliced", 1}, {"Filled", 2}};
    return &names;
}
const std::vector<std::pair<std::string, int>>* EnumNames<FillMethod>::Get() {
    static const std::vector<std::pair<std::string, int>> names = {
        {"Horizontal", 0}, {"Vertical", 1}, {"Radial360", 2}};
    return &names;
}
}  // namespace reflect

void Image::Reflect(reflect::Registrar<Image>& r) {
    r.Field("sprite", &Image::sprite_);
    r.Field("type", &Image::type);
    r.Field("fillMethod", &Image::fillMethod);
    r.Field("fillAmount", &Image::fillAmount);
    r.Field("fillOrigin", &Image::fillOrigin);
    r.Field("fillClockwise", &Image::fillClockwise);
    r.Field("pixelsPerUnitMultiplier", &Image::pixelsPerUnitMultiplier);
}

Sprite* Image::GetSprite() const {
    return sprite_.Get();
}

void Image::SetSprite(Sprite* sprite) {
    sprite_ = Ref<Sprite>(sprite);
}

void Image::Populate(UiBuilder& builder, const UiFrame& frame) {
    const Color c = DrawColor();
    const Rect& r = frame.rect;
    const Sprite* sprite = sprite_.Get();
    // Without a sprite, the texture and the uv must both come from the builder's solid pair, since
    // the uv only makes sense on that texture.
    Texture2D* texture = sprite ? sprite->Texture() : UiBuilder::SolidTexture();
    const Rect uv = sprite ? sprite->UvRect() : UiBuilder::SolidUv();
    // Rejecting empty rectangles here also protects the radial fill, which divides by the width
    // and height.
    if (!texture || r.width <= 0 || r.height <= 0)
        return;
    // A sliced image with no sprite or no border has nothing to keep unstretched, so it falls
    // through to the plain rectangle.
    if (type == ImageType::Sliced && sprite && sprite->Border() != Vec4(0))
        PopulateSliced(builder, r, texture, uv, c);
    else if (type == ImageType::Filled)
        PopulateFilled(builder, r, texture, uv, c);
    else
        builder.AddRect(r, uv, c, texture);
}

void Image::PopulateSliced(UiBuilder& builder, const Rect& r, Texture2D* texture, const Rect& uv,
                           const Color& c) const {
    // The sprite is dereferenced unchecked: Populate comes here only when there is one.
    const Sprite& s = *sprite_.Get();
    const Rect px = s.PixelRect();
    const Vec4 border = s.Border();  // left, bottom, right, top in pixels
    // Borders in canvas units, shrunk evenly when the rectangle is smaller than both.
    Vec4 b = border * std::max(pixelsPerUnitMultiplier, 1e-4f);
    // Borders of 20 and 20 in a width of 30 give 30 / 40 = 0.75, so both become 15 and meet
    // without overlapping. Each axis shrinks on its own.
    const float fitX = (b.x + b.z) > r.width ? r.width / (b.x + b.z) : 1.f;
    const float fitY = (b.y + b.w) > r.height ? r.height / (b.y + b.w) : 1.f;
    b.x *= fitX;
    b.z *= fitX;
    b.y *= fitY;
    b.w *= fitY;
    const float xs[4] = {r.XMin(), r.XMin() + b.x, r.XMax() - b.z, r.XMax()};
    const float ys[4] = {r.YMin(), r.YMin() + b.y, r.YMax() - b.w, r.YMax()};
    // The uv cuts use the border in sprite pixels, not the scaled one: a border of 8 on a sprite
    // 32 wide cuts at a quarter of the uv width, whatever size it is drawn at.
    const float us[4] = {uv.XMin(), uv.XMin() + uv.width * border.x / px.width,
                         uv.XMax() - uv.width * border.z / px.width, uv.XMax()};
    const float vs[4] = {uv.YMin(), uv.YMin() + uv.height * border.y / px.height,
                         uv.YMax() - uv.height * border.w / px.height, uv.YMax()};
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            const Rect q = Rect::MinMax({xs[col], ys[row]}, {xs[col + 1], ys[row + 1]});
            // Cells vanish where a border is 0 or where shrunken borders meet and leave no middle.
            if (q.width <= 0 || q.height <= 0)
                continue;
            builder.AddRect(q, Rect::MinMax({us[col], vs[row]}, {us[col + 1], vs[row + 1]}), c, texture);
        }
    }
}

void Image::PopulateFilled(UiBuilder& builder, const Rect& r, Texture2D* texture, const Rect& uv,
                           const Color& c) const {
    const float amount = math::Clamp01(fillAmount);
    if (amount <= 0.f)
        return;
    if (fillMethod == FillMethod::Horizontal || fillMethod == FillMethod::Vertical) {
        // The rectangle and its uv are cut by the same fraction, so the picture is uncovered
        // rather than squeezed. At amount 0.25 from the right, a width of 200 becomes 50, starting
        // at XMax - 50, and shows the last quarter of the uv.
        Rect q = r, t = uv;
        const bool horizontal = fillMethod == FillMethod::Horizontal;
        // Any origin other than 1 counts as left or bottom here.
        const bool fromFar = fillOrigin == 1;
        if (horizontal) {
            q.width *= amount;
            t.width *= amount;
            if (fromFar) {
                q.x = r.XMax() - q.width;
                t.x = uv.XMax() - t.width;
            }
        } else {
            q.height *= amount;
            t.height *= amount;
            if (fromFar) {
                q.y = r.YMax() - q.height;
                t.y = uv.YMax() - t.height;
            }
        }
        builder.AddRect(q, t, c, texture);
        return;
    }
    // Radial: a fan from the centre; each step a triangle whose outer edge
    // runs along the rectangle's border.
    const Vec2 centre = r.Center();
    const float startAngle[4] = {-90.f, 0.f, 90.f, 180.f};  // bottom, right, top, left (degrees, CCW from +x)
    // Origins outside 0..3 are clamped, which keeps the table lookup in range.
    const float start = startAngle[std::clamp(fillOrigin, 0, 3)];
    const float sweep = 360.f * amount * (fillClockwise ? -1.f : 1.f);
    auto boundary = [&](float degrees) {
        const float a = degrees * math::Deg2Rad;
        const Vec2 d{std::cos(a), std::sin(a)};
        // Scale the direction out to the rectangle's edge.
        const float sx = std::abs(d.x) > 1e-6f ? (r.width * 0.5f) / std::abs(d.x) : 1e9f;
        const float sy = std::abs(d.y) > 1e-6f ? (r.height * 0.5f) / std::abs(d.y) : 1e9f;
        // The smaller factor belongs to the edge hit first. With half sizes 50 and 25 at 45
        // degrees, the factors are about 70.7 and 35.4, so the point lies on the top edge at
        // centre + (25, 25).
        return centre + d * std::min(sx, sy);
    };
    auto uvOf = [&](Vec2 p) {
        return Vec2{uv.x + (p.x - r.x) / r.width * uv.width, uv.y + (p.y - r.y) / r.height * uv.height};
    };
    // The fan's outer points: the start, every rectangle corner the sweep
    // passes, and the end. Between them the border is straight, so the
    // triangles cover exactly the swept part.
    std::vector<float> angles{start};
    const Vec2 half = r.Size() * 0.5f;
    // Top right, top left, bottom left, bottom right: 45, 135, 225 and 315 degrees for a square,
    // other angles for other proportions.
    const float cornerAngles[4] = {std::atan2(half.y, half.x) * math::Rad2Deg,
                                   180.f - std::atan2(half.y, half.x) * math::Rad2Deg,
                                   180.f + std::atan2(half.y, half.x) * math::Rad2Deg,
                                   360.f - std::atan2(half.y, half.x) * math::Rad2Deg};
    std::vector<float> passed;
    for (float corner : cornerAngles) {
        // Offset of the corner from the start, in the sweep's direction.
        float along = fillClockwise ? start - corner : corner - start;
        // Wraps the offset into one turn. From -90 clockwise, the corner at 45 gives -135, which
        // becomes 225.
        along = along - 360.f * std::floor(along / 360.f);
        // Strict comparisons leave out a corner lying exactly on the start or the end, which would
        // only add an empty triangle.
        if (along > 0.f && along < std::abs(sweep))
            passed.push_back(along);
    }
    // The corners are listed from the top right, but the fan must meet them in the order of the
    // sweep, or its triangles would overlap.
    std::sort(passed.begin(), passed.end());
    for (float along : passed)
        angles.push_back(start + (fillClockwise ? -along : along));
    angles.push_back(start + sweep);
    // Each neighbouring pair of points makes one triangle. A full turn of a square from the bottom
    // has six points, the four corners plus start and end, and so five triangles.
    for (size_t i = 0; i + 1 < angles.size(); ++i) {
        const Vec2 a = boundary(angles[i]);
        const Vec2 b = boundary(angles[i + 1]);
        builder.AddTriangle({centre, a, b}, {uvOf(centre), uvOf(a), uvOf(b)}, c, texture);
    }
}

}  // namespace engine
