// Linked into a copy of the `limber` executable: two classes of two modules
// register one content name, so the game must refuse to start, naming both.
#include "engine/core/Behaviour.h"
#include "engine/reflect/Reflect.h"

namespace duplicate_pose {
class LevelController : public engine::Behaviour {};
LIMBER_REFLECT_CLASS(LevelController, engine::Behaviour);
}  // namespace duplicate_pose

namespace duplicate_rope {
class LevelController : public engine::Behaviour {};
LIMBER_REFLECT_CLASS(LevelController, engine::Behaviour);
}  // namespace duplicate_rope
