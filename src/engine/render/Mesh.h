#pragma once
// Triangle geometry: positions, normals and texture coordinates with an
// index list. Front faces wind clockwise as seen from outside, the
// convention of the left-handed world. The GPU copy follows the CPU data
// at the next draw after a change (MarkChanged).
#include <cstdint>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Bounds.h"
#include "engine/render/GraphicsDevice.h"

namespace engine {

struct MeshVertex {
    Vec3 position{0, 0, 0};
    Vec3 normal{0, 0, -1};
    Vec2 uv{0, 0};
};

class Mesh {
  public:
    Mesh() = default;
    ~Mesh();
    Mesh(const Mesh&) = delete;
    Mesh& operator=(const Mesh&) = delete;

    std::vector<MeshVertex> vertices;
    std::vector<uint32_t> indices;

    // Recomputes the bounds and flatness and schedules a new GPU upload.
    void MarkChanged();
    const Bounds& LocalBounds() const { return bounds_; }
    // Every triangle has one normal at all three of its corners (boxes,
    // quads): its lighting needs no interpolated normal. As of the last
    // MarkChanged.
    bool FlatFaces() const { return flatFaces_; }
    // Flips any triangle whose winding disagrees with its vertex normals.
    void FixWinding();

    // Draws the triangles with the current program (attributes 0, 1, 2).
    void Draw() const;

  private:
    bool Upload() const;

    Bounds bounds_;
    bool flatFaces_ = false;
    mutable gl::Handle vertexArray_;
    mutable gl::Handle vertexBuffer_;
    mutable gl::Handle indexBuffer_;
    mutable bool uploaded_ = false;
    mutable uint32_t uploadedGeneration_ = 0;
};

}  // namespace engine
