/*
 * Builds box, quad and round meshes, and shares one copy per shape and size. The functions that
 * return shared pointers go through Cached, which runs a builder only on a miss, while the Build
 * functions make a new mesh on each call. Capsules, spheres and cylinder walls are turned from a
 * profile by Lathe, and RoundSegments picks how finely the shared ones are divided. Builders call
 * Finish last, once vertices and indices are complete.
 */
#include "engine/render/Primitives.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

namespace engine::primitives {
namespace {

using Key = std::tuple<int, float, float, float>;

// Living inside the function, the map is constructed on the first call, whatever order other
// static objects start in.
std::map<Key, std::shared_ptr<const Mesh>>& Cache() {
    static std::map<Key, std::shared_ptr<const Mesh>> cache;
    return cache;
}

// The type in the key keeps a capsule and a cylinder of equal numbers apart. Sizes must match
// exactly to share, and entries stay until ClearCache, so a continuously changing size adds a mesh
// per value.
template <typename Build>
std::shared_ptr<const Mesh> Cached(PrimitiveType type, float a, float b, float c, Build build) {
    const Key key{static_cast<int>(type), a, b, c};
    auto& cache = Cache();
    if (auto it = cache.find(key); it != cache.end())
        return it->second;
    std::shared_ptr<const Mesh> mesh = build();
    cache.emplace(key, mesh);
    return mesh;
}

void Finish(Mesh& m) {
    m.FixWinding();
    m.MarkChanged();
}

// A lathe around y: `profile` gives (radius, y, normal radial part, normal y)
// rows from bottom to top; each row becomes a ring of `segments` + 1 vertices.
struct ProfilePoint {
    // nr and ny need not have unit length, since Lathe normalises them; v is the texture
    // coordinate along the profile.
    float radius, y, nr, ny, v;
};

void Lathe(Mesh& m, const std::vector<ProfilePoint>& profile, int segments) {
    // Offsets the indices, so a lathe can be added to a mesh that already has vertices.
    const uint32_t base = static_cast<uint32_t>(m.vertices.size());
    for (const ProfilePoint& p : profile) {
        // The last vertex repeats the first one's position with u = 1 instead of 0, so the texture
        // does not run backwards across the seam.
        for (int s = 0; s <= segments; ++s) {
            const float u = static_cast<float>(s) / static_cast<float>(segments);
            const float a = u * 2.f * math::Pi;
            const float cx = std::cos(a), sz = std::sin(a);
            MeshVertex v;
            v.position = {p.radius * cx, p.y, p.radius * sz};
            v.normal = math::Normalized(Vec3{p.nr * cx, p.ny, p.nr * sz});
            v.uv = {u, p.v};
            m.vertices.push_back(v);
        }
    }
    // A ring of no radius (a pole) or a band between two equal rows (a
    // sphere's equator) has triangles without area; they would draw nothing
    // and still cost their setup, so they are left out.
    float widest = 0.f;
    for (const ProfilePoint& p : profile)
        widest = std::max(widest, std::abs(p.radius));
    // Relative to the shape's width, because the cosine at a pole comes out in floats as a tiny
    // number rather than exactly 0.
    const float tiny = widest * 1e-5f;
    auto isPole = [&](const ProfilePoint& p) { return std::abs(p.radius) <= tiny; };
    const uint32_t ring = static_cast<uint32_t>(segments + 1);
    for (uint32_t r = 0; r + 1 < profile.size(); ++r) {
        const ProfilePoint& lower = profile[r];
        const ProfilePoint& upper = profile[r + 1];
        if (std::abs(upper.y - lower.y) <= tiny && std::abs(upper.radius - lower.radius) <= tiny)
            continue;
        for (uint32_t s = 0; s < static_cast<uint32_t>(segments); ++s) {
            // i0 and i1 lie on the lower ring, i2 and i3 above them. With 24 segments a ring has
            // 25 vertices, so r = 1, s = 2 gives 27, 28, 52 and 53 from a base of 0.
            const uint32_t i0 = base + r * ring + s, i1 = i0 + 1, i2 = i0 + ring, i3 = i2 + 1;
            // At a lower pole i0 and i1 coincide, so only the other triangle has area; an upper
            // pole is the mirror case.
            if (!isPole(lower))
                m.indices.insert(m.indices.end(), {i0, i2, i1});
            if (!isPole(upper))
                m.indices.insert(m.indices.end(), {i1, i2, i3});
        }
    }
}

}  // namespace

std::unique_ptr<Mesh> BuildCapsule(float radius, float height, int segments, int rings) {
    radius = std::max(radius, 1e-4f);
    // Half the straight part: height 2 and radius 0.5 give 0.5. A height below the diameter gives
    // 0, which leaves a sphere.
    const float half = std::max(height * 0.5f - radius, 0.f);
    std::vector<ProfilePoint> profile;
    const float total = 2.f * half + 2.f * radius;
    auto vOf = [&](float y) { return (y + half + radius) / total; };
    for (int i = 0; i <= rings; ++i) {  // bottom cap, south pole up to the equator
        const float a =
            -math::Pi * 0.5f + math::Pi * 0.5f * static_cast<float>(i) / static_cast<float>(rings);
        const float y = -half + radius * std::sin(a);
        profile.push_back({radius * std::cos(a), y, std::cos(a), std::sin(a), vOf(y)});
    }
    // Repeating the equator at this cap's height makes the band between the two caps the straight
    // side.
    for (int i = 0; i <= rings; ++i) {  // top cap, equator up to the north pole
        const float a = math::Pi * 0.5f * static_cast<float>(i) / static_cast<float>(rings);
        const float y = half + radius * std::sin(a);
        profile.push_back({radius * std::cos(a), y, std::cos(a), std::sin(a), vOf(y)});
    }
    auto m = std::make_unique<Mesh>();
    Lathe(*m, profile, segments);
    Finish(*m);
    return m;
}

std::unique_ptr<Mesh> BuildBox(const Vec3& size) {
    auto m = std::make_unique<Mesh>();
    const Vec3 h = size * 0.5f;
    const Vec3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (const Vec3& n : normals) {
        // Two axes spanning the face.
        const Vec3 a = std::abs(n.y) > 0.5f ? Vec3{1, 0, 0} : Vec3{0, 1, 0};
        const Vec3 b = glm::cross(n, a);
        const uint32_t base = static_cast<uint32_t>(m->vertices.size());
        const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        for (const auto& c : corners) {
            MeshVertex v;
            // Builds a corner of the cube from -1 to 1, then scales each axis: n = (1, 0, 0) with
            // corner (-1, -1) gives (1, -1, -1) * h. Faces share no vertices, as each needs its
            // own normal.
            v.position = (n + a * c[0] + b * c[1]) * h;
            v.normal = n;
            v.uv = {(c[0] + 1) * 0.5f, (c[1] + 1) * 0.5f};
            m->vertices.push_back(v);
        }
        m->indices.insert(m->indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
    Finish(*m);
    return m;
}

std::unique_ptr<Mesh> BuildQuad(const Vec2& size) {
    auto m = std::make_unique<Mesh>();
    const Vec2 h = size * 0.5f;
    const float corners[4][2] = {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}};
    for (const auto& c : corners) {
        MeshVertex v;
        v.position = {c[0] * h.x, c[1] * h.y, 0};
        v.normal = {0, 0, -1};
        v.uv = {(c[0] + 1) * 0.5f, (c[1] + 1) * 0.5f};
        m->vertices.push_back(v);
    }
    m->indices = {0, 1, 2, 0, 2, 3};
    Finish(*m);
    return m;
}

std::unique_ptr<Mesh> BuildCylinder(float radius, float height, int segments) {
    auto m = std::make_unique<Mesh>();
    const float h = height * 0.5f;
    Lathe(*m, {{radius, -h, 1, 0, 0}, {radius, h, 1, 0, 1}}, segments);
    // Flat caps with their own normals.
    for (int side = -1; side <= 1; side += 2) {
        // Rim vertices start at centre + 1. The repeated last one lets the final triangle use
        // centre + 2 + s without wrapping.
        const uint32_t centre = static_cast<uint32_t>(m->vertices.size());
        m->vertices.push_back(
            {{0, h * static_cast<float>(side), 0}, {0, static_cast<float>(side), 0}, {0.5f, 0.5f}});
        for (int s = 0; s <= segments; ++s) {
            const float a = static_cast<float>(s) / static_cast<float>(segments) * 2.f * math::Pi;
            m->vertices.push_back({{radius * std::cos(a), h * static_cast<float>(side), radius * std::sin(a)},
                                   {0, static_cast<float>(side), 0},
                                   {0.5f + 0.5f * std::cos(a), 0.5f + 0.5f * std::sin(a)}});
        }
        // Both caps list triangles in the same rotation, so seen from outside they wind opposite
        // ways; FixWinding in Finish has to settle that.
        for (uint32_t s = 0; s < static_cast<uint32_t>(segments); ++s)
            m->indices.insert(m->indices.end(), {centre, centre + 1 + s, centre + 2 + s});
    }
    Finish(*m);
    return m;
}

int RoundSegments(float radius, int most) {
    // std::clamp below needs its lower limit to be no greater than its upper one.
    most = std::max(most, MinRoundSegments);
    // Written as a negation so that NaN also ends here, along with radii too small for the
    // arccosine below.
    if (!(radius > RoundTolerance))
        return MinRoundSegments;
    // A chord of a circle of radius r spanning angle a strays r (1 - cos(a/2)) from it.
    const double half = std::acos(1.0 - static_cast<double>(RoundTolerance) / static_cast<double>(radius));
    // Each segment spans twice half, so a full turn needs pi / half of them. Radius 0.1 gives
    // acos(0.99), about 0.1415, and so 23 segments; radius 1 would need 71 and is cut to most.
    const double needed = std::ceil(math::Pi / half);
    return static_cast<int>(
        std::clamp(needed, static_cast<double>(MinRoundSegments), static_cast<double>(most)));
}

std::shared_ptr<const Mesh> Capsule(float radius, float height) {
    return Cached(PrimitiveType::Capsule, radius, height, 0, [&] {
        // Rings of a cap (a quarter turn) as fine as a third of the segments
        // around, the proportion of the most divided capsule.
        const int segments = RoundSegments(radius, 24);
        // Adding 23 makes the integer division round up: 24 segments give 8 rings, 13 give 5 and
        // 12 give 4.
        return BuildCapsule(radius, height, segments, (segments * 8 + 23) / 24);
    });
}
std::shared_ptr<const Mesh> Sphere(float radius) {
    // A capsule whose height is its diameter is a sphere.
    return Cached(PrimitiveType::Sphere, radius, 0, 0, [&] {
        const int segments = RoundSegments(radius, 32);
        return BuildCapsule(radius, 2 * radius, segments, (segments * 12 + 31) / 32);
    });
}
std::shared_ptr<const Mesh> Box(const Vec3& size) {
    return Cached(PrimitiveType::Box, size.x, size.y, size.z, [&] { return BuildBox(size); });
}
std::shared_ptr<const Mesh> Quad(const Vec2& size) {
    return Cached(PrimitiveType::Quad, size.x, size.y, 0, [&] { return BuildQuad(size); });
}
std::shared_ptr<const Mesh> Cylinder(float radius, float height) {
    return Cached(PrimitiveType::Cylinder, radius, height, 0,
                  [&] { return BuildCylinder(radius, height, RoundSegments(radius, 24)); });
}

void ClearCache() {
    // Releases only the cache's own references: a mesh still held elsewhere lives on, and the next
    // request builds a new one.
    Cache().clear();
}

}  // namespace engine::primitives
