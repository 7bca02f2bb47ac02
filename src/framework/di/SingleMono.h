#pragma once
// An injected component that the container offers to `In` marks wherever it
// stands in the active scene, not only under the system entity. It must not
// stand under the system entity itself (the container logs that as an error
// and lists it twice).
#include "framework/di/InjectedMono.h"

namespace framework {

class SingleMono : public InjectedMono {
  public:
    ~SingleMono() override = default;

  protected:
    SingleMono() = default;
};

}  // namespace framework
