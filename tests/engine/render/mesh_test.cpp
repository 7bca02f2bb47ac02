// The procedural meshes: closed surfaces of the size asked for, without
// triangles that cover nothing, and which of them have flat faces.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/render/Mesh.h"
#include "engine/render/Primitives.h"

using namespace engine;

namespace {

struct SurfaceStats {
    double area = 0;
    int zeroArea = 0;
    int triangles = 0;
};

SurfaceStats Measure(const Mesh& m) {
    SurfaceStats s;
    for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
        const Vec3 a = m.vertices[m.indices[i]].position;
        const Vec3 b = m.vertices[m.indices[i + 1]].position;
        const Vec3 c = m.vertices[m.indices[i + 2]].position;
        const double area = 0.5 * glm::length(glm::cross(b - a, c - a));
        s.area += area;
        s.zeroArea += area < 1e-9 ? 1 : 0;
        ++s.triangles;
    }
    return s;
}

TEST(MeshTest, RoundPrimitivesCoverTheirWholeSurfaceWithNoEmptyTriangles) {
    constexpr double kPi = 3.14159265358979;
    struct Case {
        const char* what;
        std::shared_ptr<const Mesh> mesh;
        double area;  // of the smooth shape; the mesh's facets fall a little short
    } cases[] = {
        {"sphere", primitives::Sphere(0.5f), 4 * kPi * 0.25},
        {"capsule", primitives::Capsule(0.25f, 2.f), 4 * kPi * 0.0625 + 2 * kPi * 0.25 * 1.5},
        {"short capsule (a sphere)", primitives::Capsule(0.5f, 1.f), 4 * kPi * 0.25},
        {"cylinder", primitives::Cylinder(0.5f, 1.f), 2 * kPi * 0.25 + 2 * kPi * 0.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const SurfaceStats s = Measure(*c.mesh);
        EXPECT_EQ(s.zeroArea, 0);
        EXPECT_GT(s.area, c.area * 0.97);
        EXPECT_LE(s.area, c.area * 1.0001);
        EXPECT_FALSE(c.mesh->FlatFaces());
    }
}

// Thin capsules get fewer segments than thick ones, but no facet of either
// strays further from the true surface than the tolerance (a facet's
// centroid lies at most about a chord's sagitta each way inside it); the
// thickest keep the most segments there were.
TEST(MeshTest, RoundPrimitivesAreDividedToTheSameAccuracyWhateverTheirSize) {
    int previousTriangles = 0;
    for (float radius : {0.04f, 0.07f, 0.12f}) {
        SCOPED_TRACE(::testing::Message() << "radius " << radius);
        const float height = 0.4f + 2 * radius;
        const std::shared_ptr<const Mesh> capsule = primitives::Capsule(radius, height);
        const float half = height * 0.5f - radius;
        float worst = 0;
        for (size_t i = 0; i + 2 < capsule->indices.size(); i += 3) {
            Vec3 centroid{0, 0, 0};
            for (size_t k = 0; k < 3; ++k)
                centroid += capsule->vertices[capsule->indices[i + k]].position / 3.f;
            const Vec3 onAxis{0, std::clamp(centroid.y, -half, half), 0};
            worst = std::max(worst, radius - glm::length(centroid - onAxis));
        }
        EXPECT_LE(worst, 2.5f * primitives::RoundTolerance);
        const int segments = primitives::RoundSegments(radius, 24);
        EXPECT_GE(segments, primitives::MinRoundSegments);
        EXPECT_LE(segments, 24);
        const int triangles = static_cast<int>(capsule->indices.size() / 3);
        EXPECT_GE(triangles, previousTriangles) << "a thicker capsule has at least as many triangles";
        previousTriangles = triangles;
    }
    EXPECT_LT(primitives::RoundSegments(0.04f, 24), 24);
    EXPECT_EQ(primitives::RoundSegments(0.5f, 24), 24);
}

TEST(MeshTest, FlatFacesMeansOneNormalPerTriangle) {
    EXPECT_TRUE(primitives::Box({2, 1, 3})->FlatFaces());
    EXPECT_TRUE(primitives::Quad({1, 1})->FlatFaces());
    Mesh bent;
    bent.vertices = {
        {{0, 0, 0}, {0, 0, -1}, {0, 0}}, {{1, 0, 0}, {0, 0, -1}, {1, 0}}, {{0, 1, 0}, {0.1f, 0, -1}, {0, 1}}};
    bent.indices = {0, 1, 2};
    bent.MarkChanged();
    EXPECT_FALSE(bent.FlatFaces());
    bent.vertices[2].normal = {0, 0, -1};
    bent.MarkChanged();
    EXPECT_TRUE(bent.FlatFaces());
    bent.indices = {0, 1, 7};  // out of range: never taken for flat
    bent.MarkChanged();
    EXPECT_FALSE(bent.FlatFaces());
}

}  // namespace
