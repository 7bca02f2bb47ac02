// Glyphs rendered ahead on a background thread are the ones the font would
// render on demand, and glyphs rendered after them go where none lies; the
// bake runs beside the main thread's own text and a process may end while it
// runs. Built for the thread checker too. (Each test runs in a process of
// its own, so the default font is made here.)
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/render/Texture2D.h"
#include "engine/ui/Font.h"

using namespace engine;

namespace {

// The distance field of `g` as it lies in `atlas`.
std::vector<uint8_t> Texels(Texture2D& atlas, const Font::Glyph& g) {
    std::vector<uint8_t> out;
    const int x0 = static_cast<int>(g.uv.x * static_cast<float>(atlas.Width()) + 0.5f);
    const int y0 = static_cast<int>(g.uv.y * static_cast<float>(atlas.Height()) + 0.5f);
    for (int y = 0; y < static_cast<int>(g.height); ++y)
        for (int x = 0; x < static_cast<int>(g.width); ++x)
            out.push_back(atlas.Pixels()[(static_cast<size_t>(y0 + y) * static_cast<size_t>(atlas.Width()) +
                                          static_cast<size_t>(x0 + x)) *
                                         4]);
    return out;
}

bool Overlap(const Rect& a, const Rect& b) {
    return a.XMin() < b.XMax() && b.XMin() < a.XMax() && a.YMin() < b.YMax() && b.YMin() < a.YMax();
}

TEST(FontTest, PrebakedGlyphsAreThoseRenderedOnDemand) {
    Font::PrebakeInBackground();
    Font* prebaked = Font::Default(FontStyle::Bold);
    ASSERT_NE(prebaked, nullptr) << "the system's DejaVu Sans Bold is needed";
    auto onDemand = Font::Load("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf");
    ASSERT_TRUE(onDemand) << onDemand.error();
    std::vector<Rect> taken;
    for (uint32_t cp : {U'A', U'g', U'7', U'?', U' ', U'~'}) {
        SCOPED_TRACE(::testing::Message() << "U+" << std::hex << cp);
        const Font::Glyph& a = prebaked->GetGlyph(cp);
        const Font::Glyph& b = (*onDemand)->GetGlyph(cp);
        EXPECT_EQ(a.drawable, b.drawable);
        EXPECT_EQ(a.advance, b.advance);
        EXPECT_EQ(a.left, b.left);
        EXPECT_EQ(a.bottom, b.bottom);
        EXPECT_EQ(a.width, b.width);
        EXPECT_EQ(a.height, b.height);
        EXPECT_EQ(Texels(prebaked->Atlas(), a), Texels((*onDemand)->Atlas(), b));
        if (a.drawable)
            taken.push_back(a.uv);
    }
    // Rendered after the ahead-of-time ones: its own place in the atlas.
    const Font::Glyph& later = prebaked->GetGlyph(U'\u00e9');
    ASSERT_TRUE(later.drawable);
    for (const Rect& r : taken)
        EXPECT_FALSE(Overlap(later.uv, r));
    EXPECT_EQ(Texels(prebaked->Atlas(), later),
              Texels((*onDemand)->Atlas(), (*onDemand)->GetGlyph(U'\u00e9')));
}

// Start-up renders text of its own (other fonts, other glyphs) while the
// defaults bake; the bake is claimed only afterwards.
TEST(FontTest, BakesBesideTheMainThreadsOwnText) {
    Font::PrebakeInBackground();
    auto own = Font::Load("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    ASSERT_TRUE(own) << own.error();
    for (uint32_t cp = U'!'; cp <= U'~'; ++cp)
        (*own)->GetGlyph(cp);
    Font* normal = Font::Default(FontStyle::Normal);
    ASSERT_NE(normal, nullptr);
    const Font::Glyph& a = normal->GetGlyph(U'Q');
    const Font::Glyph& b = (*own)->GetGlyph(U'Q');
    EXPECT_EQ(a.advance, b.advance);
    EXPECT_EQ(Texels(normal->Atlas(), a), Texels((*own)->Atlas(), b));
}

// A run that ends before any text is drawn (a headless screenshot of an empty
// scene, an error at start) leaves with the bake unclaimed: exit waits for it
// instead of tearing down what it writes into.
TEST(FontTest, ExitWithTheBakeUnclaimed) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            Font::PrebakeInBackground();
            Font::PrebakeInBackground();  // a second start is a no-op, not a second thread
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
