#include "framework/di/SingleMono.h"

namespace framework {

LIMBER_REFLECT_CLASS(SingleMono, framework::InjectedMono);

}  // namespace framework
