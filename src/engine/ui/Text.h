#pragma once
// A text label: UTF-8 text in DejaVu Sans (regular or bold) at a pixel
// size in canvas units, aligned in its rectangle, wrapped at its width and
// cut at its height unless told to overflow.
#include <string>

#include "engine/ui/Font.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/TextLayout.h"

namespace engine {

class Text final : public Graphic {
  public:
    Text();

    std::string text;
    int fontSize = 14;
    FontStyle fontStyle = FontStyle::Normal;
    TextAnchor alignment = TextAnchor::UpperLeft;
    HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
    VerticalWrapMode verticalOverflow = VerticalWrapMode::Truncate;
    float lineSpacing = 1.f;

    const std::string& GetText() const { return text; }
    void SetText(std::string value) { text = std::move(value); }
    Font* GetFont() const;
    // The layout for a rectangle of `size` canvas units.
    TextLayoutResult Layout(Vec2 size) const;
    // Width of the widest line and height of all lines, unwrapped width
    // when wrapping is off; in canvas units.
    float PreferredWidth() const;
    float PreferredHeight() const;

    void Populate(UiBuilder& builder, const UiFrame& frame) override;

    static void Reflect(reflect::Registrar<Text>& r);
};

}  // namespace engine

namespace engine::reflect {
template <>
struct EnumNames<TextAnchor> {
    static const std::vector<std::pair<std::string, int>>* Get();
};
template <>
struct EnumNames<HorizontalWrapMode> {
    static const std::vector<std::pair<std::string, int>>* Get();
};
template <>
struct EnumNames<VerticalWrapMode> {
    static const std::vector<std::pair<std::string, int>>* Get();
};
template <>
struct EnumNames<FontStyle> {
    static const std::vector<std::pair<std::string, int>>* Get();
};
}  // namespace engine::reflect
