#pragma once
// The objects a container offers to `In` marks, in the container's order,
// with the lookup `In` needs. For a type T:
//   1. the first live object whose concrete class is exactly T;
//   2. failing that, the live objects whose registered class (or a
//      registered base of it) is bound under T (Registrar::BindAs): one is
//      the match; two or more are no match, and the first two are given
//      back so that the caller can name both.
// The list is fixed once built; entries destroyed since read as empty and
// are passed over. An object listed twice (a SingleMono under the system
// entity) counts once.
//
// Lookups are remembered per type, since every component of a scene asks
// for the same few services: a repeated lookup costs a short scan of
// type_info addresses instead of a walk comparing class names, and the
// bound implementers of a type are worked out only at its first lookup.
#include <cstddef>
#include <cstdint>
#include <typeinfo>
#include <vector>

#include "engine/core/Object.h"

namespace framework {

class InjectionList {
  public:
    InjectionList() : _serial(NextSerial()) {}
    explicit InjectionList(std::vector<engine::Ref<engine::Object>> objects)
        : _objects(std::move(objects)), _serial(NextSerial()) {}
    // Copies are the same list (same objects, same answers); a list built
    // anew gets a new serial.

    struct Match {
        engine::Object* object = nullptr;
        // True when `object` is of exactly the type asked for.
        bool exact = false;
        // Set, with `object` null, when two or more objects are bound under
        // the type: the first two of them.
        engine::Object* ambiguous[2] = {nullptr, nullptr};
    };
    Match Lookup(const std::type_info& type) const;
    // The exact-class step alone.
    engine::Object* FirstOfExactly(const std::type_info& type) const;

    const std::vector<engine::Ref<engine::Object>>& Objects() const { return _objects; }
    bool Empty() const { return _objects.empty(); }

    // Tells lists apart for callers that remember a match: since entries
    // are never added, a match remembered for this serial stays the
    // answer for as long as its object lives (an earlier exact match
    // cannot come back to life, a second bound one cannot appear).
    uint64_t Serial() const { return _serial; }

  private:
    static constexpr size_t kNone = static_cast<size_t>(-1);
    static uint64_t NextSerial();
    struct Found {
        const std::type_info* type;
        size_t index;
        // The type's bound implementers: _bound[boundBegin, boundBegin + boundCount).
        uint32_t boundBegin;
        uint32_t boundCount;
    };
    size_t Walk(const std::type_info& type, size_t from) const;
    Found& Remembered(const std::type_info& type) const;
    engine::Object* Exact(Found& found) const;
    Match Bound(const Found& found) const;

    std::vector<engine::Ref<engine::Object>> _objects;
    uint64_t _serial = 0;
    mutable std::vector<Found> _found;
    mutable std::vector<size_t> _bound;
};

}  // namespace framework
