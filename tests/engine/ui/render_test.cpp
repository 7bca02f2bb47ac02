// The user interface on screen: panels where their rect transforms put them,
// text drawn inside its rectangle, the pressed look, pictures of several
// textures in one draw, and canvases drawn for a camera into that camera's
// texture.
#include "engine/render/RenderTexture.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture2D.h"
#include "engine/render/render_fixture.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

using namespace engine;
using namespace engine::testing;

namespace {

// Draws real frames and reads pixels back to see that the user interface lands where it was laid
// out. Tests build canvases with the Panel helper, let the base fixture run frames, then sample
// the picture at points inside and beside the elements; two of them also check that the interface
// took a single draw. With anchors and pivot all at the lower-left corner, Panel's rectangle is
// given directly in its parent's units, and y grows upwards.
class UiRenderTest : public RenderTest {
  protected:
    Entity* Panel(Transform& parent, Rect rect, Color c) {
        Entity* e = Entity::Create("Panel", &parent);
        auto* rt = e->AddComponent<RectTransform>();
        rt->anchorMin = rt->anchorMax = rt->pivot = {0, 0};
        rt->anchoredPosition = rect.Min();
        rt->sizeDelta = rect.Size();
        e->AddComponent<Image>()->color = c;
        return e;
    }
};

TEST_F(UiRenderTest, PanelsTextAndThePressedLookShowWhereLaidOut) {
    MakeCamera();
    Entity* canvas = Entity::Create("Canvas");
    canvas->AddComponent<Canvas>();
    Entity* panel = Panel(canvas->GetTransform(), {20, 10, 60, 40}, {1, 0, 0, 1});
    auto* button = panel->AddComponent<Button>();
    Entity* label = Panel(canvas->GetTransform(), {90, 10, 60, 40}, {1, 1, 1, 1});
    auto* text = Entity::Create("Text", &label->GetTransform())->AddComponent<Text>();
    auto* textRect = text->GetEntity()->AddComponent<RectTransform>();
    textRect->anchorMin = {0, 0};
    textRect->anchorMax = {1, 1};
    textRect->sizeDelta = {0, 0};
    text->text = "WWW";
    text->fontSize = 30;
    text->color = Color::Black();
    text->alignment = TextAnchor::MiddleCenter;
    Frames(2);
    auto image = Screenshot();
    ASSERT_TRUE(image);
    EXPECT_TRUE(ColorNear(image->GetPixel(50, 30), Color::Red()));
    EXPECT_TRUE(ColorNear(image->GetPixel(10, 30), Color::Black())) << "left of the panel";
    EXPECT_TRUE(ColorNear(image->GetPixel(50, 55), Color::Black())) << "above the panel";
    int dark = 0, light = 0;
    // The window stays 2 pixels inside the label's 90..150 by 10..50. Pixels between 0.3 and 0.9,
    // such as soft glyph edges, count for neither side.
    for (int y = 12; y < 48; ++y) {
        for (int x = 92; x < 148; ++x) {
            const Color c = image->GetPixel(x, y);
            if (c.r < 0.3f)
                ++dark;
            else if (c.r > 0.9f)
                ++light;
        }
    }
    EXPECT_GT(dark, 150) << "the glyphs";
    EXPECT_GT(light, 150) << "the label's panel around them";
    EXPECT_EQ(pipeline->LastStats().uiDrawCalls, 1);

    button->SetPressed(true);
    Frames(1);
    image = Screenshot();
    // The tint multiplies the image's colour, so on pure red only the pressed colour's red part
    // shows.
    EXPECT_TRUE(ColorNear(image->GetPixel(50, 30), {button->pressedColor.r, 0, 0, 1}));
}

// One draw holds up to eight textures, and its program samples only as many
// as the draw holds: each picture must still show its own texture, whatever
// the count.
TEST_F(UiRenderTest, EachPictureOfAManyTextureDrawShowsItsOwnTexture) {
    MakeCamera();
    for (int count : {1, 2, 3, 5, 8}) {
        SCOPED_TRACE(::testing::Message() << count << " textures");
        Entity* canvas = Entity::Create("Canvas");
        canvas->AddComponent<Canvas>();
        // The images get raw sprite pointers and the sprites raw texture pointers, so these
        // vectors keep both alive for the iteration; sprites are declared later and so go first.
        std::vector<std::unique_ptr<Texture2D>> textures;
        std::vector<std::unique_ptr<Sprite>> sprites;
        std::vector<Color> colours;
        for (int i = 0; i < count; ++i) {
            // The bits of i pick the channels: 5 is 101 in binary and gives (1, 0.2, 1). The eight
            // values all differ, and 0.2 instead of 0 keeps the first from matching the black
            // background.
            const Color c{(i & 1) ? 1.f : 0.2f, (i & 2) ? 1.f : 0.2f, (i & 4) ? 1.f : 0.2f, 1};
            auto texture = std::make_unique<Texture2D>(4, 4);
            for (int y = 0; y < 4; ++y)
                for (int x = 0; x < 4; ++x)
                    texture->SetPixel(x, y, c);
            sprites.push_back(Sprite::Create(texture.get()));
            textures.push_back(std::move(texture));
            colours.push_back(c);
            // A step of 19 leaves 3 pixels between 16-pixel pictures, and the eighth starts at
            // 135. The checks sample 10 + 19 * i, the middle of each.
            Entity* picture = Panel(canvas->GetTransform(), {2.f + 19.f * static_cast<float>(i), 40, 16, 16},
                                    Color::White());
            picture->GetComponent<Image>()->SetSprite(sprites.back().get());
        }
        Frames(1);
        auto image = Screenshot();
        ASSERT_TRUE(image);
        for (int i = 0; i < count; ++i)
            EXPECT_TRUE(ColorNear(image->GetPixel(10 + 19 * i, 48), colours[static_cast<size_t>(i)]))
                << "picture " << i;
        EXPECT_EQ(pipeline->LastStats().uiDrawCalls, 1);
        // The images are removed before the sprites and textures they use go out of scope, and the
        // next count starts without them.
        Object::Destroy(canvas);
        runtime.FlushDestroyed();
    }
}

TEST_F(UiRenderTest, CameraCanvasDrawsIntoItsCamerasTexture) {
    Camera* cam = MakeCamera();
    auto target = std::make_unique<RenderTexture>(50, 40);
    cam->SetTargetTexture(target.get());
    Entity* canvasEntity = Entity::Create("Canvas");
    auto* canvas = canvasEntity->AddComponent<Canvas>();
    canvas->renderMode = RenderMode::ScreenSpaceCamera;
    canvas->SetWorldCamera(cam);
    // Covers the left half of the 50-wide texture, so x = 10 must be green and x = 40 black.
    Panel(canvasEntity->GetTransform(), {0, 0, 25, 40}, Color::Green());
    std::unique_ptr<Texture2D> seen;
    // The pixels are read while the camera's texture is still the render target; seen stays empty
    // if the hook does not run, which the assertion below catches.
    cam->AddAfterRenderHook([&](Camera&) {
        seen = std::make_unique<Texture2D>(50, 40);
        seen->ReadPixels(Rect(0, 0, 50, 40), 0, 0);
    });
    Frames(1);
    ASSERT_TRUE(seen);
    EXPECT_TRUE(ColorNear(seen->GetPixel(10, 20), Color::Green()));
    EXPECT_TRUE(ColorNear(seen->GetPixel(40, 20), Color::Black()));
    // Not on the screen: the camera draws only into its texture.
    auto screen = Screenshot();
    EXPECT_TRUE(ColorNear(screen->GetPixel(10, 20), Color::Black()));
}

}  // namespace
