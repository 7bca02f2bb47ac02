// Layout of the user interface: rect transforms in their parents, scales
// about pivots, canvas scaling, and text: decoding, wrapping, alignment and
// truncation. No GL needed.
#include <gtest/gtest.h>

#include "engine/core/EngineContext.h"
#include "engine/core/Entity.h"
#include "engine/core/Runtime.h"
#include "engine/render/Screen.h"
#include "engine/render/Sprite.h"
#include "engine/render/TextureCache.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/FitInParent.h"
#include "engine/ui/Font.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextLayout.h"
#include "engine/ui/UiRenderer.h"

using namespace engine;

namespace {

// Checks layout by comparing rectangles, line lists and built geometry with values worked out by
// hand. Rect transforms are tried alone and then under a canvas, whose scale factor turns layout
// units into screen pixels; images and text go through UiRenderer::Build into a UiBuilder whose
// vertices and batches are inspected without drawing. The canvas tests share a fixture with one
// canvas, the text layout tests one with the default font at size 20. Y grows upwards throughout.
void ExpectRect(const Rect& actual, const Rect& expected, float tolerance = 1e-3f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.width, expected.width, tolerance);
    EXPECT_NEAR(actual.height, expected.height, tolerance);
}

// The size is the anchored area plus sizeDelta, placed so that the pivot lands on the anchor point
// plus the position. Top bar: the anchors span 800 by 0 at y = 600, the size becomes 800x80, and
// with the pivot on the upper edge, 20 below the parent's top, the bar covers y 500..580.
// Bottom-right corner: the pivot point is (790, 10), so x starts at 790 - 200 = 590.
TEST(RectTransformLayout, AnchorsPivotsAndSizes) {
    const Rect parent{0, 0, 800, 600};
    struct Case {
        const char* what;
        Vec2 anchorMin, anchorMax, pivot, position, size;
        Rect expected;
    } cases[] = {
        {"centred", {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0}, {100, 100}, {350, 250, 100, 100}},
        {"stretched with a margin", {0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {-20, -20}, {10, 10, 780, 580}},
        {"bottom-right corner", {1, 0}, {1, 0}, {1, 0}, {-10, 10}, {200, 50}, {590, 10, 200, 50}},
        {"top bar", {0, 1}, {1, 1}, {.5f, 1}, {0, -20}, {0, 80}, {0, 500, 800, 80}},
        {"offset centre", {.5f, .5f}, {.5f, .5f}, {0, 0}, {30, -40}, {60, 20}, {430, 260, 60, 20}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RectTransform rt;
        rt.anchorMin = c.anchorMin;
        rt.anchorMax = c.anchorMax;
        rt.pivot = c.pivot;
        rt.anchoredPosition = c.position;
        rt.sizeDelta = c.size;
        ExpectRect(rt.LayoutIn(parent), c.expected);
        // Moving the parent by (100, 50) must move the result by as much and leave its size alone.
        ExpectRect(rt.LayoutIn({100, 50, 800, 600}),
                   {c.expected.x + 100, c.expected.y + 50, c.expected.width, c.expected.height});
    }
}

struct CanvasTest : ::testing::Test {
    engine::EngineContext engine_;
    engine::Runtime& runtime = engine_.GetRuntime();
    Canvas* canvas = nullptr;
    void SetUp() override {
        runtime.Scenes().CreateScene("ui");
        Screen::SetSize(1280, 720);
        canvas = Entity::Create("Canvas")->AddComponent<Canvas>();
    }
    void TearDown() override {
        runtime.Scenes().UnloadAll();
        Screen::SetSize(Screen::DefaultWidth, Screen::DefaultHeight);
    }
    // The pivot is left at its default, the centre, so the position says where the element's
    // middle goes: a 100x50 element at (50, 25) from the lower-left corner covers 0..100 by 0..50.
    RectTransform* Element(Transform& parent, Vec2 anchorMin, Vec2 anchorMax, Vec2 size,
                           Vec2 position = {0, 0}) {
        Entity* e = Entity::Create("Element", &parent);
        auto* rt = e->AddComponent<RectTransform>();
        rt->anchorMin = anchorMin;
        rt->anchorMax = anchorMax;
        rt->sizeDelta = size;
        rt->anchoredPosition = position;
        return rt;
    }
};

TEST_F(CanvasTest, ReferenceResolutionScalesTheLayoutToTheScreen) {
    canvas->referenceResolution = {1080, 1920};
    // Match 0 takes the width ratio 1280/1080 = 1.185, match 1 the height ratio 720/1920 = 0.375,
    // and 0.5 their geometric mean, sqrt(0.444) = 0.667. The last makes the canvas 1280/0.667 =
    // 1920 units wide and 1080 high.
    struct Case {
        float match, factor;
    } cases[] = {
        {0, 1280.f / 1080.f}, {1, 720.f / 1920.f}, {0.5f, std::sqrt(1280.f / 1080.f * 720.f / 1920.f)}};
    RectTransform* full = Element(canvas->GetTransform(), {0, 0}, {1, 1}, {0, 0});
    RectTransform* box = Element(canvas->GetTransform(), {0, 0}, {0, 0}, {100, 50}, {50, 25});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.match);
        canvas->matchWidthOrHeight = c.match;
        EXPECT_NEAR(canvas->ScaleFactor(), c.factor, 1e-4f);
        ExpectRect(full->ScreenRect(), {0, 0, 1280, 720}, 1e-2f);
        ExpectRect(box->ScreenRect(), {0, 0, 100 * c.factor, 50 * c.factor}, 1e-2f);
    }
}

TEST_F(CanvasTest, TransformScaleShrinksAboutThePivotAndCarriesToChildren) {
    RectTransform* panel = Element(canvas->GetTransform(), {.5f, .5f}, {.5f, .5f}, {400, 200});
    panel->pivot = {0.5f, 0.f};  // bottom centre
    RectTransform* child = Element(panel->GetTransform(), {0, 0}, {1, 1}, {0, 0});
    ExpectRect(panel->ScreenRect(), {440, 360, 400, 200});
    // The pivot sits at (640, 360) and stays put: 200 units to either side become 100, so x runs
    // from 540 to 740, and the height halves towards y = 360.
    panel->GetTransform().SetLocalScale({0.5f, 0.5f, 1});
    ExpectRect(panel->ScreenRect(), {540, 360, 200, 100});
    ExpectRect(child->ScreenRect(), {540, 360, 200, 100});
    // The layout itself does not change with scale.
    ExpectRect(child->CanvasRect(), {440, 360, 400, 200});
}

TEST_F(CanvasTest, FitInParentShrinksAPanelAndItsBannerIntoEveryScreenShapeAndNeverGrowsIt) {
    // The win panel's build: an 860 x 880 card in the middle of a canvas made
    // for a 1080 x 1920 phone, a ribbon standing 100 units out above it.
    canvas->referenceResolution = {1080, 1920};
    canvas->matchWidthOrHeight = 0.5f;
    RectTransform* view = Element(canvas->GetTransform(), {0, 0}, {1, 1}, {0, 0});
    RectTransform* card = Element(view->GetTransform(), {.5f, .5f}, {.5f, .5f}, {860, 880});
    // Centred 25 units above the card's upper edge and 150 high, the ribbon reaches from 50 below
    // that edge to 100 above it. The pair is therefore lopsided: 540 units up from the card's
    // centre, 440 down.
    Element(card->GetTransform(), {.5f, 1}, {.5f, 1}, {760, 150}, {0, 25});
    auto* fit = card->GetEntity()->AddComponent<FitInParent>();
    // At 1280x720 the factor is 0.667 and the canvas 1080 units high, so the ribbon's 540 units up
    // from the middle leave no room for a margin and the card must shrink. At 540x960 the factor
    // is 0.5 and the canvas 1080x1920, roomy enough to leave the card alone.
    struct Case {
        int width, height;
        bool shrinks;
    } cases[] = {
        {540, 960, false}, {360, 800, false}, {1280, 720, true}, {1600, 720, true}, {3440, 1440, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        Screen::SetSize(c.width, c.height);
        // The step lets FitInParent react to the new screen size. The card is reused, so it enters
        // each case with the scale the previous one left.
        runtime.Step(1.f / 60);
        const float scale = card->GetTransform().LocalScale().x;
        EXPECT_EQ(scale < 1.f, c.shrinks) << scale;
        EXPECT_LE(scale, 1.f);
        // Card and ribbon together stay inside the screen less the margin.
        const float m = fit->margin * canvas->ScaleFactor();
        const Rect cardRect = card->ScreenRect();
        const Rect ribbon =
            card->GetTransform().GetChild(0)->GetEntity()->GetComponent<RectTransform>()->ScreenRect();
        EXPECT_GE(cardRect.YMin(), m - 0.5f);
        EXPECT_LE(ribbon.YMax(), c.height - m + 0.5f);
        EXPECT_GE(std::min(cardRect.XMin(), ribbon.XMin()), m - 0.5f);
        EXPECT_LE(std::max(cardRect.XMax(), ribbon.XMax()), c.width - m + 0.5f);
        if (c.shrinks) {  // just enough: the tightest side touches its margin
            // The upper side is the tight one in the wide shapes, as the ribbon makes the pair
            // reach further up than down.
            EXPECT_NEAR(ribbon.YMax(), c.height - m, 0.5f);
        }
    }
}

TEST_F(CanvasTest, UiOfTextAndPanelsBatchesIntoOneDraw) {
    for (int i = 0; i < 6; ++i) {
        RectTransform* e = Element(canvas->GetTransform(), {0, 0}, {0, 0}, {100, 40}, {60.f + 110 * i, 40});
        e->GetEntity()->AddComponent<Image>();
        RectTransform* label = Element(e->GetTransform(), {0, 0}, {1, 1}, {0, 0});
        label->GetEntity()->AddComponent<Text>()->text = "Item " + std::to_string(i);
    }
    UiBuilder builder;
    UiRenderer::Build(nullptr, builder);
    ASSERT_EQ(builder.Batches().size(), 1u);
    // One texture means that images without a sprite bring in none besides the one the glyphs
    // need.
    EXPECT_EQ(builder.Batches()[0].textureCount, 1);
    // Six panels and the glyphs of six labels ("Item N": 5 visible glyphs each).
    EXPECT_EQ(builder.QuadCount(), 6 + 6 * 5);
}

TEST_F(CanvasTest, ImagesFillAndSliceTheirRectangle) {
    RectTransform* rt = Element(canvas->GetTransform(), {0, 0}, {0, 0}, {200, 100}, {100, 50});
    auto* image = rt->GetEntity()->AddComponent<Image>();
    auto area = [&] {
        UiBuilder builder;
        UiRenderer::Build(nullptr, builder);
        // Sum of the triangles' areas, in pixels.
        float sum = 0;
        const auto& v = builder.Vertices();
        const auto& idx = builder.Indices();
        // Three indices make a triangle. Writing the bound as i + 2 < size also handles an empty
        // index list, where size - 2 would wrap around.
        for (size_t i = 0; i + 2 < idx.size(); i += 3) {
            const Vec2 a = v[idx[i]].position, b = v[idx[i + 1]].position, c = v[idx[i + 2]].position;
            sum += std::abs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) * 0.5f;
        }
        return sum;
    };
    EXPECT_NEAR(area(), 20000, 1);
    image->type = ImageType::Filled;
    // The full rectangle is 200 x 100 = 20000. For the 45-degree sector, the centre is 50 above
    // the bottom edge, so the slanted side meets that edge 50 across: a triangle of 50 x 50 / 2 =
    // 1250, where an eighth of the area would be 2500.
    struct Case {
        FillMethod method;
        float amount;
        float expected;
        float tolerance;
    } cases[] = {{FillMethod::Horizontal, 0.25f, 5000, 1},
                 {FillMethod::Vertical, 0.6f, 12000, 1},
                 {FillMethod::Radial360, 0.5f, 10000, 1},
                 // By angle, not by area: 45 degrees from the bottom reach the bottom edge only.
                 {FillMethod::Radial360, 0.125f, 1250, 1},
                 {FillMethod::Radial360, 1.f, 20000, 1},
                 {FillMethod::Horizontal, 0.f, 0, 0}};
    for (const Case& c : cases) {
        image->fillMethod = c.method;
        image->fillAmount = c.amount;
        EXPECT_NEAR(area(), c.expected, c.tolerance) << static_cast<int>(c.method) << " " << c.amount;
    }

    // Nine-slice: the corners keep the sprite's border size whatever the rectangle.
    image->type = ImageType::Sliced;
    image->SetSprite(Sprite::Builtin("rounded"));
    UiBuilder builder;
    UiRenderer::Build(nullptr, builder);
    ASSERT_EQ(builder.QuadCount(), 9);
    const Vec2 corner =
        builder.Vertices()[2].position - builder.Vertices()[0].position;  // first quad's diagonal
    EXPECT_NEAR(corner.x, TextureCache::RoundedBorder, 1e-3f);
    EXPECT_NEAR(corner.y, TextureCache::RoundedBorder, 1e-3f);
}

// C3 A9 gives 3 * 64 + 0x29 = U+00E9. C0 AF would spell a slash in two bytes and ED A0 80 the
// surrogate U+D800; neither is accepted, and each of their bytes becomes its own U+FFFD. A stray
// byte uses up only itself, so the z after it survives.
TEST(TextDecoding, Utf8WithMalformedBytesReplaced) {
    struct Case {
        const char* what;
        std::string bytes;
        std::u32string expected;
    } cases[] = {
        {"ascii", "abc", U"abc"},
        {"latin-1 letters", "caf\xC3\xA9 \xC3\x9F", U"caf\u00E9 \u00DF"},
        {"three and four bytes", "\xE2\x82\xAC\xF0\x9F\x99\x82", U"\u20AC\U0001F642"},
        {"cut short", "a\xC3", U"a\uFFFD"},
        {"overlong slash", "\xC0\xAF", U"\uFFFD\uFFFD"},
        {"surrogate", "\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD"},
        {"stray continuation", "\x80z", U"\uFFFDz"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DecodeUtf8(c.bytes), c.expected) << c.what;
}

class TextLayoutTest : public ::testing::Test {
  protected:
    void SetUp() override {
        font = Font::Default();
        ASSERT_NE(font, nullptr) << "DejaVu Sans is needed (fonts-dejavu-core)";
    }
    // Overflow in both directions switches off wrapping and truncation, so the unset extents have
    // no say and the result is the width of the text on one line.
    float Width(const std::string& s) {
        TextSettings one;
        one.fontSize = 20;
        one.horizontalOverflow = HorizontalWrapMode::Overflow;
        one.verticalOverflow = VerticalWrapMode::Overflow;
        return LayoutText(*font, s, one).preferredSize.x;
    }
    // The overflow modes stay at their defaults, which wrap and truncate; the default height of
    // 1000 keeps truncation out of the wrapping test.
    std::vector<std::u32string> Lines(const std::string& s, float width, float height = 1000) {
        TextSettings settings;
        settings.fontSize = 20;
        settings.extents = {width, height};
        return LayoutText(*font, s, settings).lines;
    }
    Font* font = nullptr;
};

TEST_F(TextLayoutTest, WrapsAtSpacesAndInsideOverlongWords) {
    const float twoWords = Width("aaa aaa");
    // Half a pixel to spare fits two words, half a pixel too little only one. The space at which a
    // line breaks appears on neither line.
    EXPECT_EQ(Lines("aaa aaa aaa", twoWords + 0.5f), (std::vector<std::u32string>{U"aaa aaa", U"aaa"}));
    EXPECT_EQ(Lines("aaa aaa aaa", twoWords - 0.5f), (std::vector<std::u32string>{U"aaa", U"aaa", U"aaa"}));
    EXPECT_EQ(Lines("one\ntwo  three", 1000), (std::vector<std::u32string>{U"one", U"two  three"}));
    // A word wider than the line is cut into pieces that fit.
    const auto pieces = Lines("abcdefghijklmnop", Width("abcd") + 0.5f);
    ASSERT_GT(pieces.size(), 3u);
    std::u32string joined;
    for (const auto& p : pieces) {
        EXPECT_LE(Width(std::string(p.begin(), p.end())), Width("abcd") + 0.5f);
        joined += p;
    }
    EXPECT_EQ(joined, U"abcdefghijklmnop");
}

TEST_F(TextLayoutTest, TruncationDropsLinesThatDoNotFit) {
    const float lineHeight = font->LineHeight() * 20 / Font::BakeSize;
    // The font's measures are for BakeSize and are scaled to size 20. Descent is negative, so
    // subtracting it adds the part below the baseline. The first line needs this height, and each
    // further line adds one lineHeight.
    const float oneLine = (font->Ascent() - font->Descent()) * 20 / Font::BakeSize;
    EXPECT_EQ(Lines("aaa\nbbb\nccc", 500, oneLine + lineHeight + 1).size(), 2u);
    EXPECT_EQ(Lines("aaa\nbbb\nccc", 500, oneLine - 1).size(), 0u);
    TextSettings overflow;
    overflow.fontSize = 20;
    overflow.extents = {500, 1};
    overflow.verticalOverflow = VerticalWrapMode::Overflow;
    const TextLayoutResult all = LayoutText(*font, "aaa\nbbb\nccc", overflow);
    EXPECT_EQ(all.lines.size(), 3u);
    EXPECT_NEAR(all.preferredSize.y, oneLine + 2 * lineHeight, 1e-3f);
}

TEST_F(TextLayoutTest, AlignmentPlacesTheTextInItsRectangle) {
    auto bounds = [&](TextAnchor anchor) {
        TextSettings s;
        s.fontSize = 20;
        s.alignment = anchor;
        s.extents = {300, 100};
        const TextLayoutResult r = LayoutText(*font, "Hello", s);
        // Starting from a real quad keeps the origin out of the union, which an empty rectangle
        // would bring in; it needs at least one glyph.
        Rect b = r.glyphs.front().quad;
        for (const PlacedGlyph& g : r.glyphs)
            b = Rect::MinMax(glm::min(b.Min(), g.quad.Min()), glm::max(b.Max(), g.quad.Max()));
        return b;
    };
    const Rect upperLeft = bounds(TextAnchor::UpperLeft);
    const Rect centre = bounds(TextAnchor::MiddleCenter);
    const Rect lowerRight = bounds(TextAnchor::LowerRight);
    // Glyph boxes include the distance-field padding.
    const float pad = Font::Padding * 20 / Font::BakeSize + 2;
    EXPECT_NEAR(upperLeft.XMin(), 0, pad);
    EXPECT_NEAR(upperLeft.YMax(), 100, 2 * pad + 4);
    EXPECT_NEAR(centre.Center().x, 150, 1.5f);
    EXPECT_NEAR(centre.Center().y, 50, 3.f);
    EXPECT_NEAR(lowerRight.XMax(), 300, pad);
    // The last baseline sits the font's descent above the bottom.
    const float descent = -font->Descent() * 20 / Font::BakeSize;
    // "Hello" has no letter reaching below the baseline, so its box ends there, lower only by the
    // padding.
    EXPECT_NEAR(lowerRight.YMin(), descent - Font::Padding * 20 / Font::BakeSize, 1.f);
}

}  // namespace
