/*
 * Registers the component's type with no fields, and does nothing more.
 */
#include "pose_v1/CaptureScreenShot.h"

namespace pose_v1 {

LIMBER_REFLECT_CLASS(CaptureScreenShot, engine::Behaviour);

void CaptureScreenShot::Reflect(engine::reflect::Registrar<CaptureScreenShot>&) {}

}  // namespace pose_v1
