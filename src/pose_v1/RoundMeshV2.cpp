/*
 * Pushes a centre, a strength and an offset into the assigned material on each update, replacing
 * whatever was set there in between.
 */
#include "pose_v1/RoundMeshV2.h"

namespace pose_v1 {

LIMBER_REFLECT_CLASS(RoundMeshV2, engine::Behaviour);

void RoundMeshV2::Reflect(engine::reflect::Registrar<RoundMeshV2>& r) {
    r.Field("Center", &RoundMeshV2::Center);
    r.Field("Material", &RoundMeshV2::Material);
    r.Field("Power", &RoundMeshV2::Power);
    r.Field("Offset", &RoundMeshV2::Offset);
}

void RoundMeshV2::Update() {
    engine::Material* material = Material.Get();
    if (!material)
        return;
    // Only the centre depends on this reference; power and offset are written either way.
    if (const engine::Transform* center = Center.Get())
        material->SetVector("_Center", engine::Vec4(center->LocalPosition(), 0.f));
    material->SetFloat("_Power", Power);
    material->SetFloat("_Offset", Offset);
}

}  // namespace pose_v1
