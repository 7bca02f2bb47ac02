#pragma once
// An injected component that the container offers to `In` marks wherever it
// stands in the active scene, not only under the system entity. It must not
// stand under the system entity itself (the container logs that as an error
// and lists it twice).
#include "framework/di/InjectedMono.h"

namespace framework {

class SingleMono : public InjectedMono {
  public:
    ~SingleMono() override;

    // SingleMonos alive in the process, in any runtime. A container skips
    // its scene-wide search for them when there is none: in a scene of
    // thousands of components that search is most of its set-up.
    static int LiveCount();

  protected:
    SingleMono();
};

}  // namespace framework
