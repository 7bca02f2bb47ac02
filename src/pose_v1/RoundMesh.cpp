/*
 * Copies its fields into the assigned material on each update, so changes made to them while
 * running take effect without a further call.
 */
#include "pose_v1/RoundMesh.h"

namespace pose_v1 {

LIMBER_REFLECT_CLASS(RoundMesh, engine::Behaviour);

void RoundMesh::Reflect(engine::reflect::Registrar<RoundMesh>& r) {
    r.Field("Center", &RoundMesh::Center);
    r.Field("Material", &RoundMesh::Material);
    r.Field("Power", &RoundMesh::Power);
    r.Field("Direction", &RoundMesh::Direction);
}

void RoundMesh::Update() {
    engine::Material* material = Material.Get();
    if (!material)
        return;
    // The position is relative to Center's parent, so moving only that parent leaves the value
    // unchanged.
    if (const engine::Transform* center = Center.Get())
        material->SetVector("_Center", engine::Vec4(center->LocalPosition(), 0.f));
    material->SetVector("_Direction", engine::Vec4(Direction, 0.f));
    material->SetFloat("_Power", Power);
}

}  // namespace pose_v1
