#pragma once
// Sample: a component that receives the rigid body of its own entity
// through the `Get` mark, and names its entity on its first frame.
#include "framework/di/InjectedMono.h"

namespace engine {
class Rigidbody;
}

namespace utils {

class GetRigidbody : public framework::InjectedMono {
  public:
    void Start() override;

    engine::Rigidbody* Body() const { return _rigidbody.Get(); }

    static void Reflect(engine::reflect::Registrar<GetRigidbody>& r);

  private:
    engine::Ref<engine::Rigidbody> _rigidbody;
};

}  // namespace utils
