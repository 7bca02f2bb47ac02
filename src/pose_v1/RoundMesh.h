#pragma once
// Hands a centre point, a direction and a strength to a material every
// frame, for the "Curved" shader, which bends a mesh around that centre
// (assets/effects/round_mesh.json). The
// material is the asset itself (shared by whoever uses it), so one
// RoundMesh drives every renderer of that material.
//
// Written each Update: "_Center" = the local position of Center (w 0),
// "_Direction" = Direction (w 0), "_Power" = Power. Nothing is written
// without a material; "_Center" is left as it stands without a Center.
#include "engine/core/Behaviour.h"
#include "engine/core/Transform.h"
#include "engine/reflect/Reflect.h"
#include "engine/render/Material.h"

namespace pose_v1 {

class RoundMesh : public engine::Behaviour {
  public:
    engine::Ref<engine::Transform> Center;
    engine::Ref<engine::Material> Material;
    float Power = 0.f;
    engine::Vec3 Direction{0, 0, 0};

    void Update() override;

    static void Reflect(engine::reflect::Registrar<RoundMesh>& r);
};

}  // namespace pose_v1
