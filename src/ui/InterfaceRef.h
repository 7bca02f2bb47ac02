#pragma once
// A weak handle to a scene object seen through one of its interfaces: reads
// as null once the object is destroyed, like engine::Ref, for interface types
// that are not themselves engine Objects. Null when the object is not an
// engine Object at all.
#include "engine/core/Object.h"

namespace ui {

template <typename I>
class InterfaceRef {
  public:
    InterfaceRef() = default;
    InterfaceRef(I* target) { Reset(target); }

    void Reset(I* target = nullptr) {
        auto* object = dynamic_cast<engine::Object*>(target);
        target_ = object ? target : nullptr;
        object_ = object;
    }
    I* Get() const { return object_ ? target_ : nullptr; }
    I* operator->() const { return Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    engine::Object* Object() const { return object_.Get(); }

  private:
    I* target_ = nullptr;
    engine::Ref<engine::Object> object_;
};

}  // namespace ui
