#pragma once
// The element type of array and generic types. The one definition lives in
// the framework's utilities; the utility library offers it under its own
// name. (The container does not use it: list marks take their element type
// from the reflection table's mark traits.)
#include "framework/utils/TypeHelperExtensions.h"

namespace utils {

using TypeHelperExtensions = framework::TypeHelperExtensions;

}  // namespace utils
