#pragma once
// The variant of RoundMesh with an offset in place of the direction, for
// the "CurvedOffset" shader (assets/effects/round_mesh_v2.json):
// each Update writes "_Center" = the local position of Center (w 0),
// "_Power" = Power and "_Offset" = Offset into the (shared) material.
// Nothing is written without a material; "_Center" is left as it stands
// without a Center.
#include "engine/core/Behaviour.h"
#include "engine/core/Transform.h"
#include "engine/reflect/Reflect.h"
#include "engine/render/Material.h"

namespace pose_v1 {

class RoundMeshV2 : public engine::Behaviour {
  public:
    engine::Ref<engine::Transform> Center;
    engine::Ref<engine::Material> Material;
    float Power = 0.f;
    float Offset = 0.f;

    void Update() override;

    static void Reflect(engine::reflect::Registrar<RoundMeshV2>& r);
};

}  // namespace pose_v1
