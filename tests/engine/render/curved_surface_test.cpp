// The curved-surface shaders move a mesh's vertices around the material's
// "_Center": read back where the same quad lands with and without them.
#include <memory>
#include <string>
#include <vector>

#include "engine/render/MeshRenderer.h"
#include "render_fixture.h"

using namespace engine;
using namespace engine::testing;

namespace {

class CurvedSurfaceTest : public RenderTest {
  protected:
    // A red quad at `position` in a material of `shader`, set up by `setup`.
    void Quad(Vec3 position, const std::string& shader, void (*setup)(Material&)) {
        auto m = std::make_unique<Material>(shader);
        m->SetColor(Color::Red());
        setup(*m);
        Entity* e = Entity::Create("Quad");
        e->GetTransform().SetPosition(position);
        auto* r = e->AddComponent<MeshRenderer>();
        r->mesh = PrimitiveType::Quad;
        r->SetSharedMaterial(m.get());
        materials_.push_back(std::move(m));
    }
    bool Red(const Texture2D& image, Camera& cam, Vec3 world) {
        const Vec3 p = cam.WorldToScreenPoint(world);
        const Color c = image.GetPixel(static_cast<int>(p.x), static_cast<int>(p.y));
        return c.r > 0.2f && c.g < 0.1f && c.b < 0.1f;
    }
    std::vector<std::unique_ptr<Material>> materials_;
};

TEST_F(CurvedSurfaceTest, VerticesMoveByPowerTimesTheSquaredDistanceFromTheCentre) {
    Camera* cam = MakeCamera();
    // Two units right of the centre: four squared units, times 0.5, up.
    Quad({2, 0, 0}, "Curved", [](Material& m) {
        m.SetVector("_Center", {0, 0, 0, 0});
        m.SetVector("_Direction", {0, 1, 0, 0});
        m.SetFloat("_Power", 0.5f);
    });
    // Three units left, one of them inside the flat radius: two squared
    // units beyond it, times 0.5, down.
    Quad({-3, 0, 0}, "CurvedOffset", [](Material& m) {
        m.SetVector("_Center", {0, 0, 0, 0});
        m.SetFloat("_Power", 0.5f);
        m.SetFloat("_Offset", 1.f);
    });
    // The same shader with no power draws where a plain lit quad would.
    Quad({0, 3, 0}, "Curved", [](Material& m) { m.SetVector("_Direction", {0, 1, 0, 0}); });
    Frames(2);
    auto image = Screenshot();
    ASSERT_TRUE(image);
    EXPECT_TRUE(Red(*image, *cam, {2, 2, 0}));
    EXPECT_FALSE(Red(*image, *cam, {2, 0, 0}));
    EXPECT_TRUE(Red(*image, *cam, {-3, -2, 0}));
    EXPECT_FALSE(Red(*image, *cam, {-3, 0, 0}));
    EXPECT_TRUE(Red(*image, *cam, {0, 3, 0}));
}

}  // namespace
