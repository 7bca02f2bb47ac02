#include "engine/content/DataAsset.h"

#include "engine/reflect/Reflect.h"

namespace engine::content {

// Registered so that asset classes can name it as their base and so that the
// registry can tell asset classes from components.
LIMBER_REFLECT_CLASS(DataAsset, void);

}  // namespace engine::content
