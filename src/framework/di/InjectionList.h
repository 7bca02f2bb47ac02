#pragma once
// The objects a container offers to `In` marks, in the container's order,
// with the lookup `In` needs: the first live object whose concrete class is
// exactly a given type. The list is fixed once built; entries destroyed
// since read as empty and are passed over.
//
// Lookups are remembered per type, since every component of a scene asks
// for the same few services: a repeated lookup costs a short scan of
// type_info addresses instead of a walk comparing class names.
#include <cstddef>
#include <typeinfo>
#include <vector>

#include "engine/core/Object.h"

namespace framework {

class InjectionList {
  public:
    InjectionList() = default;
    explicit InjectionList(std::vector<engine::Ref<engine::Object>> objects) : _objects(std::move(objects)) {}

    engine::Object* FirstOfExactly(const std::type_info& type) const;

    const std::vector<engine::Ref<engine::Object>>& Objects() const { return _objects; }
    bool Empty() const { return _objects.empty(); }

  private:
    static constexpr size_t kNone = static_cast<size_t>(-1);
    struct Found {
        const std::type_info* type;
        size_t index;
    };
    size_t Walk(const std::type_info& type, size_t from) const;

    std::vector<engine::Ref<engine::Object>> _objects;
    mutable std::vector<Found> _found;
};

}  // namespace framework
