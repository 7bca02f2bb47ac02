// What the renderer puts on the screen, read back from the screen image of
// an offscreen context: positions, translucent order and grouping, shadows,
// render textures and screenshots.
#include <filesystem>
#include <functional>

#include "engine/core/Log.h"
#include "engine/render/Light.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Primitives.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "render_fixture.h"

using namespace engine;
using namespace engine::testing;

namespace {

// Draws small scenes and compares single pixels of the result with colours worked out by hand. A
// test makes a camera and some objects, runs a number of frames, takes a screenshot, and finds the
// pixel to look at by sending a world point through the same camera. Renderers are given plain
// material pointers, so the fixture owns the materials and keeps them for the whole test. Loops
// that reuse a scene destroy their objects and flush before the next round, as leftovers would be
// drawn into it.
class PixelTest : public RenderTest {
  protected:
    // The returned pointer stays good when the vector grows: growth moves the unique_ptrs, not the
    // materials they point to.
    Material* Own(std::unique_ptr<Material> m) {
        materials_.push_back(std::move(m));
        return materials_.back().get();
    }
    // The queue matters as much as the alpha: in the opaque queue the same colour is drawn solid.
    Material* Translucent(Color c, const std::string& shader = "Unlit") {
        auto m = std::make_unique<Material>(shader);
        m->SetColor(c);
        m->SetRenderQueue(Material::QueueTransparent);
        return Own(std::move(m));
    }
    SpriteRenderer* Sprite(const std::string& name, Vec3 position, Color c, Transform* parent = nullptr) {
        Entity* e = parent ? Entity::Create(name, parent) : Entity::Create(name);
        e->GetTransform().SetPosition(position);
        auto* s = e->AddComponent<SpriteRenderer>();
        s->color = c;
        return s;
    }
    // `position` is in world space even with a parent, because it is set after the entity has been
    // attached. This name hides engine::Mesh inside the fixture and its tests, so the mesh type
    // has to be written with its namespace there.
    MeshRenderer* Mesh(const std::string& name, PrimitiveType type, Vec3 position, Material* m,
                       Transform* parent = nullptr) {
        Entity* e = parent ? Entity::Create(name, parent) : Entity::Create(name);
        e->GetTransform().SetPosition(position);
        auto* r = e->AddComponent<MeshRenderer>();
        r->mesh = type;
        r->SetSharedMaterial(m);
        return r;
    }
    // A wide lit floor with its top at y = 0, neither glossy nor rimmed, for
    // shadows to fall on.
    MeshRenderer* MatteFloor() {
        auto m = std::make_unique<Material>("Lit");
        // Gloss and rim light depend on the viewing angle; without them, a difference in
        // brightness between two spots on the floor comes from the shadow.
        m->SetFloat("_Glossiness", 0);
        m->SetFloat("_Rim", 0);
        // The box is centred on its position: 0.2 thick around y = -0.1 puts its top at 0.
        MeshRenderer* floor = Mesh("Floor", PrimitiveType::Box, {0, -0.1f, 0}, Own(std::move(m)));
        floor->size = {20, 0.2f, 20};
        return floor;
    }
    Color PixelAt(const Texture2D& image, Vec3 screen) {
        // The casts drop the fraction, giving the pixel that contains the point; the depth in z is
        // not used.
        return image.GetPixel(static_cast<int>(screen.x), static_cast<int>(screen.y));
    }
    std::vector<std::unique_ptr<Material>> materials_;
};

TEST_F(PixelTest, RedSpriteShowsWhereWorldToScreenPointSaysOnEveryFrame) {
    const struct Pose {
        Vec3 camera, euler, sprite;
    } poses[] = {
        {{0, 0, -10}, {0, 0, 0}, {0, 0, 0}},
        {{2, 1, -8}, {5, -10, 0}, {0.5f, 0.5f, 0}},
        {{-3, 4, -6}, {25, 20, 0}, {-1.5f, 1, 1}},
    };
    for (const Pose& p : poses) {
        SCOPED_TRACE(math::ToString(p.camera));
        Camera* cam = MakeCamera(p.camera, p.euler);
        SpriteRenderer* red = Sprite("Red", p.sprite, Color::Red());
        red->GetTransform().SetEulerAngles(p.euler);  // facing the camera
        red->GetTransform().SetLocalScale(Vec3(0.4f));
        // An opaque curtain in front for the first frame only: its depth
        // must not outlive the frame, or the sprite vanishes from frame 2 on.
        auto curtainMat = std::make_unique<Material>("Unlit");
        curtainMat->SetColor({1, 1, 1, 1});
        // One unit from the sprite along the line to the camera, so the curtain covers the
        // sprite's centre from each pose.
        const Vec3 towardCamera = math::Normalized(p.camera - p.sprite);
        MeshRenderer* curtain =
            Mesh("Curtain", PrimitiveType::Quad, p.sprite + towardCamera, Own(std::move(curtainMat)));
        curtain->GetTransform().SetEulerAngles(p.euler);
        for (int frame = 1; frame <= 4; ++frame) {
            Frames(1);
            auto image = Screenshot();
            ASSERT_TRUE(image);
            const Vec3 at = cam->WorldToScreenPoint(p.sprite);
            ASSERT_GT(at.z, 0.f);
            // The curtain is switched off at the end of the first pass, so white is expected once
            // and red from then on.
            const Color expected = frame == 1 ? Color::White() : Color::Red();
            EXPECT_TRUE(ColorNear(PixelAt(*image, at), expected, 0.02f)) << "frame " << frame;
            // Thirty pixels above the centre is clear of both sprite and curtain, which shows that
            // they are not just filling the screen.
            EXPECT_TRUE(ColorNear(PixelAt(*image, {at.x, at.y + 30, 0}), Color::Black(), 0.02f))
                << "frame " << frame;
            curtain->GetEntity()->SetActive(false);
        }
        Object::Destroy(cam->GetEntity());
        Object::Destroy(red->GetEntity());
        Object::Destroy(curtain->GetEntity());
        // Carries out the three destructions now, so that the next pose starts without the old
        // camera and its objects.
        runtime.FlushDestroyed();
    }
}

TEST_F(PixelTest, TranslucentQuadsBlendBackToFrontWhateverTheirOrder) {
    Camera* cam = MakeCamera();
    // Expected over black: near blue at half alpha over far red at half alpha.
    const Color expected{0.25f, 0.f, 0.5f, 1.f};
    // Red at half alpha over black gives (0.5, 0, 0); blue at half alpha over that gives (0.25, 0,
    // 0.5). Blending in the wrong order would give (0.5, 0, 0.25), so the pixel tells which quad
    // was drawn last.
    for (bool farFirst : {true, false}) {
        SCOPED_TRACE(farFirst ? "far created first" : "near created first");
        std::vector<Entity*> made;
        auto far = [&] {
            made.push_back(
                Mesh("Far", PrimitiveType::Quad, {0, 0, 2}, Translucent({1, 0, 0, 0.5f}))->GetEntity());
        };
        auto near = [&] {
            made.push_back(
                Mesh("Near", PrimitiveType::Quad, {0, 0, 0}, Translucent({0, 0, 1, 0.5f}))->GetEntity());
        };
        if (farFirst) {
            far();
            near();
        } else {
            near();
            far();
        }
        Frames(2);
        auto image = Screenshot();
        ASSERT_TRUE(image);
        EXPECT_TRUE(ColorNear(PixelAt(*image, cam->WorldToScreenPoint({0.1f, 0.1f, 0})), expected));
        for (Entity* e : made)
            Object::Destroy(e);
        runtime.FlushDestroyed();
    }
}

TEST_F(PixelTest, TranslucentHierarchyBlendsOnceWhereItsPartsOverlap) {
    Camera* cam = MakeCamera();
    // One material serves all four quads, so sharing a material cannot be what joins the parts of
    // the figure; their common parent is.
    Material* ghost = Translucent({0, 1, 0, 0.5f});
    // The same two overlapping quads, once as the parts of one figure and
    // once as two loose objects.
    Entity* figure = Entity::Create("Figure");
    figure->GetTransform().SetPosition({-1.5f, 0, 0});
    Mesh("Front", PrimitiveType::Quad, {-1.5f, 0, 0}, ghost, &figure->GetTransform());
    Mesh("Back", PrimitiveType::Quad, {-1.5f, 0, 0.5f}, ghost, &figure->GetTransform());
    Mesh("LooseFront", PrimitiveType::Quad, {1.5f, 0, 0}, ghost);
    Mesh("LooseBack", PrimitiveType::Quad, {1.5f, 0, 0.5f}, ghost);
    Frames(2);
    auto image = Screenshot();
    ASSERT_TRUE(image);
    // Blended once, green is 0.5. The loose pair blends twice: 0.5 + 0.5 * 0.5 = 0.75.
    EXPECT_TRUE(ColorNear(PixelAt(*image, cam->WorldToScreenPoint({-1.5f, 0, 0})), {0, 0.5f, 0, 1}))
        << "figure";
    EXPECT_TRUE(ColorNear(PixelAt(*image, cam->WorldToScreenPoint({1.5f, 0, 0})), {0, 0.75f, 0, 1}))
        << "loose";
    // The figure counts as one group and each loose quad as its own.
    EXPECT_EQ(pipeline->LastStats().translucentGroups, 3);
}

TEST_F(PixelTest, MaterialPropertiesAndKeywordsChangeHowItDraws) {
    Camera* cam = MakeCamera();
    // Blue behind a red quad keeps the two contributions in separate channels: red shows how much
    // of the quad arrived, blue how much of the background was left.
    cam->backgroundColor = {0, 0, 1, 1};
    struct Case {
        const char* what;
        std::function<void(Material&)> setup;
        Color expected;
    } cases[] = {
        {"plain translucent blend", [](Material&) {}, {0.5f, 0, 0.5f, 1}},
        {"additive factors",
         [](Material& m) {
             // Both colours are added whole: (1, 0, 0) + (0, 0, 1), with the quad's alpha having
             // no say.
             m.SetInt("_SrcBlend", 1);
             m.SetInt("_DstBlend", 1);
         },
         {1, 0, 1, 1}},
        {"premultiplied",
         [](Material& m) {
             m.SetInt("_SrcBlend", 1);
             m.SetInt("_DstBlend", 10);
             // With the source factor at 1 the quad's colour is added unscaled, so the keyword has
             // to bring in the alpha: 1 * 0.5. The result then equals the plain blend.
             m.EnableKeyword("_ALPHAPREMULTIPLY_ON");
         },
         {0.5f, 0, 0.5f, 1}},
        {"cut out below the threshold",
         [](Material& m) {
             m.EnableKeyword("_ALPHATEST_ON");
             // The quad's alpha of 0.5 is below 0.6, so its pixels are dropped and the plain
             // background stays.
             m.SetFloat("_Cutoff", 0.6f);
         },
         {0, 0, 1, 1}},
        {"opaque queue ignores alpha",
         [](Material& m) { m.SetRenderQueue(Material::QueueGeometry); },
         {1, 0, 0, 0.5f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new material for each case, so that factors and keywords set by one do not carry over
        // to the next.
        Material* m = Translucent({1, 0, 0, 0.5f});
        c.setup(*m);
        MeshRenderer* quad = Mesh("Quad", PrimitiveType::Quad, {0, 0, 0}, m);
        Frames(1);
        auto image = Screenshot();
        const Color got = PixelAt(*image, cam->WorldToScreenPoint({0, 0, 0}));
        // Alpha is taken from the expected colour, so only red, green and blue are compared.
        EXPECT_TRUE(ColorNear({got.r, got.g, got.b, c.expected.a}, c.expected));
        Object::Destroy(quad->GetEntity());
        runtime.FlushDestroyed();
    }
}

TEST_F(PixelTest, OpaqueGeometryInFrontHidesTranslucentBehind) {
    Camera* cam = MakeCamera();
    auto solid = std::make_unique<Material>("Unlit");
    solid->SetColor({1, 1, 0, 1});
    Mesh("Wall", PrimitiveType::Quad, {0, 0, 0}, Own(std::move(solid)));
    Mesh("Behind", PrimitiveType::Quad, {0, 0, 1}, Translucent({0, 0, 1, 0.5f}));
    Frames(2);
    auto image = Screenshot();
    EXPECT_TRUE(ColorNear(PixelAt(*image, cam->WorldToScreenPoint({0, 0, 0})), {1, 1, 0, 1}));
}

// The gradient is drawn only where no opaque geometry stands; behind a box
// filling the whole view it is left out, and any opening brings it back.
TEST_F(PixelTest, TheBackgroundShowsAroundABoxAndIsLeftOutBehindOneFillingTheView) {
    Camera* cam = MakeCamera();
    cam->clearFlags = CameraClearFlags::Skybox;
    // The same colour at both ends makes the gradient even, so the corner has one known value
    // wherever it is sampled.
    cam->skyTop = cam->skyBottom = {0.2f, 0.6f, 0.9f, 1};
    auto solid = std::make_unique<Material>("Unlit");
    solid->SetColor({1, 1, 0, 1});
    Material* wallMaterial = Own(std::move(solid));
    MeshRenderer* wall = Mesh("Wall", PrimitiveType::Box, {0, 0, 0}, wallMaterial);
    // The wall is one draw and the background the second. The alpha test is switched on in the
    // shared wall material and never off again, so that case has to stay last. The wall's alpha is
    // 1, so no pixel is really dropped there: the corner stays yellow although the background was
    // drawn.
    const struct Case {
        const char* what;
        Vec3 size;
        bool alphaTest;
        int draws;
        Color corner;
    } cases[] = {
        {"fills the view", {40, 40, 1}, false, 1, {1, 1, 0, 1}},
        {"smaller than the view", {2, 2, 1}, false, 2, {0.2f, 0.6f, 0.9f, 1}},
        {"fills it but may discard pixels", {40, 40, 1}, true, 2, {1, 1, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        wall->size = c.size;
        if (c.alphaTest)
            wallMaterial->EnableKeyword("_ALPHATEST_ON");
        Frames(1);
        EXPECT_EQ(pipeline->LastStats().drawCalls, c.draws);
        auto image = Screenshot();
        // The top right pixel; the gradient's vignette darkens it a little.
        EXPECT_TRUE(ColorNear(image->GetPixel(width - 1, height - 1), c.corner, 0.1f));
        // The middle of the wall's front face, which lies half its depth of 1 before the centre.
        EXPECT_TRUE(ColorNear(PixelAt(*image, cam->WorldToScreenPoint({0, 0, -0.5f})), {1, 1, 0, 1}));
    }
}

// A material with _ZTest 0 draws over what stands in front of it (the pose
// markers over the floor and the limbs); without it the wall hides it.
TEST_F(PixelTest, ATranslucentMaterialWithoutDepthTestShowsInFrontOfAWall) {
    Camera* cam = MakeCamera();
    auto solid = std::make_unique<Material>("Unlit");
    solid->SetColor({1, 1, 0, 1});
    Mesh("Wall", PrimitiveType::Quad, {0, 0, 0}, Own(std::move(solid)));
    auto overlay = std::make_unique<Material>("Unlit");
    overlay->SetColor({0, 0, 1, 1});
    // A later place in the queue alone does not bring the marker to the front; the first check
    // below proves that the depth test still hides it.
    overlay->SetRenderQueue(Material::QueueTransparent + 500);
    Material* marker = Own(std::move(overlay));
    Mesh("Behind", PrimitiveType::Quad, {0, 0, 1}, marker);
    const Vec3 centre = cam->WorldToScreenPoint({0, 0, 0});
    Frames(2);
    EXPECT_TRUE(ColorNear(PixelAt(*Screenshot(), centre), {1, 1, 0, 1})) << "depth-tested: hidden";
    // Changes the material already in use; the scene is otherwise the same, so the depth test
    // alone makes the difference.
    marker->SetFloat("_ZTest", 0);
    Frames(2);
    EXPECT_TRUE(ColorNear(PixelAt(*Screenshot(), centre), {0, 0, 1, 1})) << "not depth-tested: in front";
}

TEST_F(PixelTest, BlobShadowFollowsTheShadowQualitySetting) {
    Camera* cam = MakeCamera({0, 3, -8}, {20, 0, 0});
    MatteFloor();
    MeshRenderer* ball = Mesh("Ball", PrimitiveType::Sphere, {0, 1.2f, 0}, nullptr);
    // Where the light's ray through the ball's centre meets the floor.
    const Vec3 dir = Light::DefaultDirection();
    // Follows the light from a height of 1.2 down to y = 0. With a dir.y of -0.8, say, that takes
    // 1.2 / 0.8 = 1.5 lengths of dir. The light must point downwards, or the spot would lie above
    // the ball.
    const Vec3 shadowSpot = ball->GetTransform().Position() + dir * (1.2f / -dir.y);
    const Vec3 litSpot = shadowSpot + Vec3(-3, 0, 0);
    // The quality is a static setting that stays as the last call left it, so the order of the
    // calls below matters.
    auto brightness = [&](ShadowQuality q, Vec3 spot) {
        QualitySettings::SetShadows(q);
        Frames(2);
        auto image = Screenshot();
        const Color c = PixelAt(*image, cam->WorldToScreenPoint(spot));
        return c.r + c.g + c.b;
    };
    const float lit = brightness(ShadowQuality::All, litSpot);
    const float soft = brightness(ShadowQuality::All, shadowSpot);
    const float hard = brightness(ShadowQuality::HardOnly, shadowSpot);
    const float none = brightness(ShadowQuality::Disable, shadowSpot);
    // At least a fifth darker than the lit floor, a margin wide enough to hold for soft and hard
    // shadows alike.
    EXPECT_LT(soft, lit * 0.8f);
    EXPECT_LT(hard, lit * 0.8f);
    EXPECT_NEAR(none, lit, 0.05f);
    // Describes the latest frames, which were drawn with shadows disabled; this needs the Disable
    // call to come last.
    EXPECT_EQ(pipeline->LastStats().shadowCasters, 0);
}

// Every caster paints its own blob into the shadow mask: each of two balls
// apart darkens the floor under it, and the floor between them stays lit.
TEST_F(PixelTest, EachOfSeveralCastersShadowsTheFloorUnderIt) {
    Camera* cam = MakeCamera({0, 3, -8}, {20, 0, 0});
    MatteFloor();
    const Vec3 dir = Light::DefaultDirection();
    std::vector<Vec3> spots;
    for (float x : {-1.6f, 1.6f}) {
        MeshRenderer* ball = Mesh("Ball", PrimitiveType::Sphere, {x, 1.2f, 0}, nullptr);
        ball->radius = 0.4f;
        spots.push_back(ball->GetTransform().Position() + dir * (1.2f / -dir.y));
    }
    Frames(2);
    auto image = Screenshot();
    ASSERT_TRUE(image);
    auto brightness = [&](Vec3 spot) {
        const Color c = PixelAt(*image, cam->WorldToScreenPoint(spot));
        return c.r + c.g + c.b;
    };
    // The midpoint is 1.6 units from either shadow centre, four times the balls' radius.
    const float between = brightness((spots[0] + spots[1]) * 0.5f);
    EXPECT_LT(brightness(spots[0]), between * 0.8f);
    EXPECT_LT(brightness(spots[1]), between * 0.8f);
    // Three meshes are in the scene, but the floor is not counted as a caster.
    EXPECT_EQ(pipeline->LastStats().shadowCasters, 2);
}

// The shadow mask is kept while its casters stand still and drawn again
// once one moves: shadows stay under balls that have not moved for some
// frames, and follow the one that then moves while the other stays put.
TEST_F(PixelTest, ShadowsStayWhileTheirCastersStandStillAndFollowTheOneThatMoves) {
    Camera* cam = MakeCamera({0, 3, -8}, {20, 0, 0});
    MatteFloor();
    Mesh("Still", PrimitiveType::Sphere, {-1.6f, 1.2f, 0}, nullptr)->radius = 0.4f;
    MeshRenderer* moving = Mesh("Moving", PrimitiveType::Sphere, {0, 1.2f, 0}, nullptr);
    moving->radius = 0.4f;
    const Vec3 dir = Light::DefaultDirection();
    auto spotUnder = [&](float x) { return Vec3(x, 1.2f, 0) + dir * (1.2f / -dir.y); };
    // Whether the floor under each of x = -1.6, 0 and 1.6 is in shadow,
    // against the lit floor further out.
    auto shadowed = [&] {
        auto image = Screenshot();
        // An ASSERT would not compile here, as it returns nothing from a lambda that must return a
        // vector. The empty list returned instead fails the comparison at the caller.
        EXPECT_TRUE(image);
        std::vector<bool> dark;
        if (!image)
            return dark;
        const auto brightness = [&](Vec3 spot) {
            const Color c = PixelAt(*image, cam->WorldToScreenPoint(spot));
            return c.r + c.g + c.b;
        };
        // The reference spot is 1.6 units beyond the furthest place a ball takes in this test, so
        // it is lit both before and after the move.
        const float lit = brightness(spotUnder(3.2f));
        for (float x : {-1.6f, 0.f, 1.6f})
            dark.push_back(brightness(spotUnder(x)) < lit * 0.8f);
        return dark;
    };
    // Several frames without movement, so that the shadows checked next come from a mask that had
    // the chance to be reused.
    Frames(3);
    EXPECT_EQ(shadowed(), (std::vector<bool>{true, true, false}));
    moving->GetTransform().SetPosition({1.6f, 1.2f, 0});
    // A single frame: the mask has to be redrawn in the very frame that follows the move, and the
    // old shadow at x = 0 has to be gone with it.
    Frames(1);
    EXPECT_EQ(shadowed(), (std::vector<bool>{true, false, true}));
}

// A mesh whose triangles each have one normal is lit per triangle corner
// instead of per pixel; it must look the same as when lit per pixel. The
// same quad is drawn both ways: a zero-area triangle with three different
// normals makes its mesh no longer flat.
TEST_F(PixelTest, AFlatFacedMeshLooksAsWhenLitPerPixel) {
    Camera* cam = MakeCamera();
    auto lit = std::make_unique<Material>("Lit");
    lit->SetColor({0.8f, 0.5f, 0.3f, 1});
    // Gloss and rim are turned on, unlike on the matte floor, so that these terms are compared
    // between the two ways of lighting as well.
    lit->SetFloat("_Glossiness", 0.6f);
    lit->SetFloat("_Rim", 0.5f);
    MeshRenderer* quad = Mesh("Quad", PrimitiveType::Quad, {0, 0, 0}, Own(std::move(lit)));
    quad->GetTransform().SetEulerAngles({25, -35, 0});
    auto build = [](bool flat) {
        auto m = primitives::BuildQuad({3, 3});
        if (!flat) {
            // Taken before the vertices are added, so it is the index of the first new one.
            const auto at = static_cast<uint32_t>(m->vertices.size());
            // The three corners share one point, so the triangle covers no pixel; it changes how
            // the mesh is classed, not its shape.
            for (const Vec3& n : {Vec3(0, 1, 0), Vec3(1, 0, 0), Vec3(0, 0, -1)})
                m->vertices.push_back({{0, 0, 0}, n, {0, 0}});
            m->indices.insert(m->indices.end(), {at, at + 1, at + 2});
        }
        // Has to follow the edits, since the flat-or-not answer depends on the vertices and
        // indices just changed.
        m->MarkChanged();
        return std::shared_ptr<const engine::Mesh>(std::move(m));
    };
    std::unique_ptr<Texture2D> images[2];
    for (bool flat : {true, false}) {
        std::shared_ptr<const engine::Mesh> mesh = build(flat);
        // Makes sure the two pictures really come from the two kinds of mesh; otherwise the
        // comparison would prove nothing.
        ASSERT_EQ(mesh->FlatFaces(), flat);
        quad->SetCustomMesh(mesh);
        Frames(1);
        images[flat ? 0 : 1] = Screenshot();
        ASSERT_TRUE(images[flat ? 0 : 1]);
    }
    int compared = 0;
    for (float x : {-1.2f, 0.f, 1.2f}) {
        for (float y : {-1.2f, 0.f, 1.2f}) {
            // Points in the quad's own plane, so they turn with it; 1.2 stays within its half size
            // of 1.5.
            const Vec3 world = quad->GetTransform().TransformPoint({x, y, 0});
            const Color a = PixelAt(*images[0], cam->WorldToScreenPoint(world));
            const Color b = PixelAt(*images[1], cam->WorldToScreenPoint(world));
            EXPECT_TRUE(ColorNear(a, b, 2.f / 255.f)) << "at (" << x << ", " << y << ")";
            // Two black pixels would also match, so the points where the quad itself shows are
            // counted, and all nine must.
            compared += a.r > 0.05f ? 1 : 0;
        }
    }
    EXPECT_EQ(compared, 9) << "the quad covers every point compared";
}

TEST_F(PixelTest, CameraRendersIntoATemporaryTextureReadInItsAfterRenderHook) {
    Camera* cam = MakeCamera();
    cam->backgroundColor = {0, 0, 1, 1};
    Sprite("Red", {0, 0, 0}, Color::Red());
    RenderTexture* target = RenderTexture::GetTemporary(40, 30, 24);
    cam->SetTargetTexture(target);
    std::unique_ptr<Texture2D> captured;
    int calls = 0;
    cam->AddAfterRenderHook([&](Camera& c) {
        ++calls;
        // On the second frame the target is gone: the hook still runs and is counted, but has
        // nothing to read.
        if (!c.TargetTexture())
            return;
        // Read, then give the texture back and draw to the screen again.
        RenderTexture* rt = c.TargetTexture();
        captured = std::make_unique<Texture2D>(rt->Width(), rt->Height());
        // Must come before the target is cleared, while the camera's texture is still the one
        // being read.
        captured->ReadPixels(Rect(0, 0, 40, 30), 0, 0);
        c.SetTargetTexture(nullptr);
        // Released after the camera has let go of it, so the camera does not keep a texture that
        // was handed back.
        RenderTexture::ReleaseTemporary(rt);
    });
    Frames(1);
    ASSERT_TRUE(captured);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(RenderTexture::TemporaryCount(), 0);
    EXPECT_TRUE(ColorNear(captured->GetPixel(20, 15), Color::Red()));
    EXPECT_TRUE(ColorNear(captured->GetPixel(1, 1), Color::Blue()));

    // The picture survives PNG both ways, pixel for pixel.
    const std::vector<uint8_t> png = captured->EncodeToPNG();
    // Starts at 1 by 1 on purpose: loading has to take the size from the PNG.
    Texture2D decoded(1, 1);
    ASSERT_TRUE(decoded.LoadImage(png).ok());
    EXPECT_EQ(decoded.Width(), 40);
    EXPECT_EQ(decoded.Height(), 30);
    EXPECT_EQ(decoded.Pixels(), captured->Pixels());

    // The next frame goes to the screen again.
    Frames(1);
    EXPECT_EQ(calls, 2);
    auto screen = Screenshot();
    EXPECT_TRUE(ColorNear(PixelAt(*screen, cam->WorldToScreenPoint({0, 0, 0})), Color::Red()));
}

TEST_F(PixelTest, ScreenshotRequestWritesThePngOfThatFrame) {
    ScopedLogCapture log;
    MakeCamera()->backgroundColor = {0, 1, 0, 1};
    // The process id keeps test runs at the same time out of each other's folder.
    const auto dir = std::filesystem::temp_directory_path() / ("limber-shot-" + std::to_string(::getpid()));
    const auto path = dir / "shots" / "frame.png";
    // The picture is written in the course of the next frame, so the result and the file are
    // looked at after Frames(1).
    ScreenCapture::CaptureScreenshot(path);
    Frames(1);
    // Compared with a filled optional because an optional that holds false still converts to true.
    EXPECT_EQ(ScreenCapture::LastResult(), std::optional<bool>(true));
    Result<std::unique_ptr<Texture2D>> loaded = Texture2D::LoadFile(path);
    ASSERT_TRUE(loaded) << loaded.error();
    std::unique_ptr<Texture2D> file = std::move(*loaded);
    EXPECT_EQ(file->Width(), width);
    EXPECT_TRUE(ColorNear(file->GetPixel(3, 3), {0, 1, 0, 1}));
    // No temporary file may be left beside the finished picture.
    EXPECT_FALSE(std::filesystem::exists(path.string() + ".tmp"));

    // A folder that cannot be made: the frame goes on, the failure is logged.
    ScreenCapture::CaptureScreenshot(path / "inside-a-file.png");
    Frames(1);
    EXPECT_EQ(ScreenCapture::LastResult(), std::optional<bool>(false));
    EXPECT_EQ(log->Count(LogLevel::Error, "Screenshot not written"), 1);
    std::filesystem::remove_all(dir);
}

TEST_F(PixelTest, ReadPixelsOutsideTheImageReadsOnlyTheOverlap) {
    ScopedLogCapture log;
    MakeCamera()->backgroundColor = {1, 0, 0, 1};
    Frames(1);
    Texture2D t(8, 8);
    // The rectangle starts 4 pixels before the right edge and is 8 wide. Columns 0 to 3 of the
    // texture get red; columns 4 to 7 lie past the edge and keep the clear colour they started
    // with. The partial read is logged once as a warning.
    t.ReadPixels(Rect(static_cast<float>(width - 4), 0, 8, 8), 0, 0);
    EXPECT_TRUE(ColorNear(t.GetPixel(1, 1), Color::Red()));
    EXPECT_TRUE(ColorNear(t.GetPixel(6, 1), Color::Clear()));
    EXPECT_EQ(log->Count(LogLevel::Warning, "ReadPixels"), 1);
}

TEST_F(PixelTest, RibbonFacesTheCameraWithItsWidth) {
    Camera* cam = MakeCamera();
    Entity* e = Entity::Create("Rope");
    auto* line = e->AddComponent<LineRenderer>();
    line->SetPositions({{-3, -1, 0}, {0, 0, 0}, {3, -1, 0}});
    // Equal widths at both ends give the same expected width at each point of the line.
    line->startWidth = line->endWidth = 0.5f;
    line->startColor = line->endColor = {1, 0.5f, 0, 1};
    std::vector<RibbonVertex> strip;
    line->BuildRibbon(cam->GetTransform().Position(), strip);
    // Two edge vertices for each of the three points, stored as neighbours, which is why the loop
    // goes in steps of two.
    ASSERT_EQ(strip.size(), 6u);
    for (size_t i = 0; i < strip.size(); i += 2) {
        EXPECT_NEAR(glm::distance(strip[i].position, strip[i + 1].position), 0.5f, 1e-4f);
        // The edge pair is across the line and across the view: no z spread.
        EXPECT_NEAR(strip[i].position.z, strip[i + 1].position.z, 1e-4f);
    }
    Frames(2);
    auto image = Screenshot();
    const Color c = PixelAt(*image, cam->WorldToScreenPoint({0, 0, 0}));
    EXPECT_GT(c.r, 0.5f);
    // A loose test for orange: red has to lead blue clearly, without fixing the exact shade.
    EXPECT_GT(c.r, c.b + 0.3f);
}

}  // namespace
