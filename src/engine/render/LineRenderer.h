#pragma once
// A ribbon through a list of points, turned to face the camera and shaded
// across its width like a round cord (ropes, trails, outlines). Points are
// world positions, or local to the transform when useWorldSpace is off.
// The width and colour run from the start values to the end values.
#include <vector>

#include "engine/render/Renderer.h"

namespace engine {

struct RibbonVertex {
    Vec3 position;
    Vec4 color;
    float across;  // -1 on one edge, +1 on the other
};

class LineRenderer final : public Renderer {
  public:
    LineRenderer();

    bool useWorldSpace = true;
    bool loop = false;
    float startWidth = 0.1f;
    float endWidth = 0.1f;
    Color startColor = Color::White();
    Color endColor = Color::White();

    int PositionCount() const { return static_cast<int>(positions_.size()); }
    void SetPositionCount(int count);
    Vec3 GetPosition(int index) const;
    void SetPosition(int index, const Vec3& p);
    void SetPositions(std::vector<Vec3> points) { positions_ = std::move(points); }
    const std::vector<Vec3>& Positions() const { return positions_; }

    // Points in world space.
    std::vector<Vec3> WorldPositions() const;
    // Triangle-strip vertices of the ribbon facing a viewer at `eye`, two
    // per point (three or more points closing the loop add one pair).
    void BuildRibbon(const Vec3& eye, std::vector<RibbonVertex>& out) const;
    Bounds WorldBounds() const override;

    static void Reflect(reflect::Registrar<LineRenderer>& r);

  protected:
    const Material& DefaultMaterial() const override;

  private:
    std::vector<Vec3> positions_;
};

}  // namespace engine
