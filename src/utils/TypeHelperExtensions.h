#pragma once
// The element type of array and generic types. The injection container
// reads it for list marks, so the one definition lives with the container;
// the utility library offers it under its own name.
#include "framework/utils/TypeHelperExtensions.h"

namespace utils {

using TypeHelperExtensions = framework::TypeHelperExtensions;

}  // namespace utils
