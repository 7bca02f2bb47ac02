// The procedural meshes: closed surfaces of the size asked for, without
// triangles that cover nothing, and which of them have flat faces.
#include <gtest/gtest.h>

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
