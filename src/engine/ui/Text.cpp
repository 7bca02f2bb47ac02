/*
 * Draws a label by laying its string out for the element's rectangle and adding one quad per
 * placed glyph. Drawing and both preferred-size queries go through Layout, which copies the public
 * fields into settings, so measured and drawn text agree. No layout is kept between calls, so a
 * field may be changed directly without any notification, at the cost of a new layout each time.
 */
#include "engine/ui/Text.h"

#include "engine/ui/Font.h"
#include "engine/ui/RectTransform.h"

namespace engine {

LIMBER_REFLECT_CLASS(Text, engine::Graphic);

namespace reflect {
// The order matters beyond the names: LayoutText gets the column from value % 3 and the row from
// value / 3.
const std::vector<std::pair<std::string, int>>* EnumNames<TextAnchor>::Get() {
    static const std::vector<std::pair<std::string, int>> names = {
        {"UpperLeft", 0},   {"UpperCenter", 1}, {"UpperRight", 2},  {"MiddleLeft", 3}, {"MiddleCenter", 4},
        {"MiddleRight", 5}, {"LowerLeft", 6},   {"LowerCenter", 7}, {"LowerRight", 8}};
    return &names;
}
const std::vector<std::pair<std::string, int>>* EnumNames<HorizontalWrapMode>::Get() {
    static const std::vector<std::pair<std::string, int>> names = {{"Wrap", 0}, {"Overflow", 1}};
    return &names;
}
const std::vector<std::pair<std::string, int>>* EnumNames<VerticalWrapMode>::Get() {
    static const std::vector<std::pair<std::string, int>> names = {{"Truncate", 0}, {"Overflow", 1}};
    return &names;
}
const std::vector<std::pair<std::string, int>>* EnumNames<FontStyle>::Get() {
    static const std::vector<std::pair<std::string, int>> names = {{"Normal", 0}, {"Bold", 1}};
    return &names;
}
}  // namespace reflect

void Text::Reflect(reflect::Registrar<Text>& r) {
    r.Field("text", &Text::text);
    r.Field("fontSize", &Text::fontSize);
    r.Field("fontStyle", &Text::fontStyle);
    r.Field("alignment", &Text::alignment);
    r.Field("horizontalOverflow", &Text::horizontalOverflow);
    r.Field("verticalOverflow", &Text::verticalOverflow);
    r.Field("lineSpacing", &Text::lineSpacing);
}

// Replaces the white that Graphic starts with by a dark grey.
Text::Text() {
    color = {0.196f, 0.196f, 0.196f, 1.f};
}

Font* Text::GetFont() const {
    // Looked up on every call, so a change of fontStyle takes effect at the next layout.
    return Font::Default(fontStyle);
}

TextLayoutResult Text::Layout(Vec2 size) const {
    Font* font = GetFont();
    // Without a font the result is empty and its preferred size is zero.
    if (!font)
        return {};
    TextSettings s;
    s.fontSize = static_cast<float>(fontSize);
    s.alignment = alignment;
    s.horizontalOverflow = horizontalOverflow;
    s.verticalOverflow = verticalOverflow;
    s.lineSpacing = lineSpacing;
    s.extents = size;
    return LayoutText(*font, text, s);
}

float Text::PreferredWidth() const {
    const RectTransform* rt = GetRectTransform();
    const Vec2 size = rt ? rt->CanvasRect().Size() : Vec2(1e9f, 1e9f);
    // 1e9 stands for no limit. Only the wrap width matters here, as the preferred size is measured
    // before lines are dropped for height.
    return Layout({horizontalOverflow == HorizontalWrapMode::Wrap ? size.x : 1e9f, 1e9f}).preferredSize.x;
}

float Text::PreferredHeight() const {
    const RectTransform* rt = GetRectTransform();
    const Vec2 size = rt ? rt->CanvasRect().Size() : Vec2(1e9f, 1e9f);
    // The height depends on the width too, since a narrower rectangle wraps into more lines.
    return Layout({horizontalOverflow == HorizontalWrapMode::Wrap ? size.x : 1e9f, 1e9f}).preferredSize.y;
}

void Text::Populate(UiBuilder& builder, const UiFrame& frame) {
    Font* font = GetFont();
    // Must come before the loop, which dereferences the font for its atlas.
    if (!font || text.empty())
        return;
    const TextLayoutResult layout = Layout(frame.rect.Size());
    const Color c = DrawColor();
    const Vec2 origin = frame.rect.Min();
    for (const PlacedGlyph& g : layout.glyphs) {
        // Glyph quads are relative to the rectangle's bottom-left corner, so that corner is added:
        // a glyph at x = 5 in a rectangle starting at 350 is drawn at 355.
        const Rect q{origin.x + g.quad.x, origin.y + g.quad.y, g.quad.width, g.quad.height};
        // The Text fill marks the vertices as glyphs, so that they can be told apart from pictures
        // sharing the batch.
        builder.AddRect(q, g.uv, c, &font->Atlas(), UiFill::Text);
    }
}

}  // namespace engine
