/*
 * Answers type lookups over a fixed list of objects. Lookup and FirstOfExactly both go through
 * Remembered, which scans the list at a type's first request and keeps a Found record. Exact reads
 * that record and moves it on when its object has died; Lookup turns to Bound only when Exact
 * gives null. The const methods write the mutable _found and _bound, so a lookup changes state.
 */
#include "framework/di/InjectionList.h"

#include <algorithm>

#include "engine/reflect/TypeRegistry.h"

namespace framework {
namespace {

bool IsBoundUnder(const engine::Object& object, const std::type_info& type) {
    const engine::reflect::ClassInfo* info = engine::reflect::TypeRegistry::Instance().ClassOf(object);
    bool bound = false;
    if (info) {
        info->ForEachLevel([&](const engine::reflect::ClassInfo& level) {
            bound = bound || std::any_of(level.boundAs.begin(), level.boundAs.end(),
                                         [&](const std::type_info* t) { return *t == type; });
        });
    }
    return bound;
}

}  // namespace

uint64_t InjectionList::NextSerial() {
    static uint64_t next = 0;
    return ++next;
}

size_t InjectionList::Walk(const std::type_info& type, size_t from) const {
    for (size_t i = from; i < _objects.size(); ++i) {
        const engine::Object* candidate = _objects[i].Get();
        if (candidate && typeid(*candidate) == type)
            return i;
    }
    return kNone;
}

// The returned reference points into _found, so it holds only until a lookup of a new type appends
// there.
InjectionList::Found& InjectionList::Remembered(const std::type_info& type) const {
    for (Found& found : _found) {
        if (found.type == &type)
            return found;
    }
    // boundBegin is the end of _bound before this type's indices go in, which keeps them
    // contiguous: with 3 stored and 2 new matches the record holds 3 and 2, and the next type
    // begins at 5.
    Found found{&type, Walk(type, 0), static_cast<uint32_t>(_bound.size()), 0};
    for (size_t i = 0; i < _objects.size(); ++i) {
        const engine::Object* candidate = _objects[i].Get();
        if (!candidate || !IsBoundUnder(*candidate, type))
            continue;
        const auto first = _bound.begin() + found.boundBegin;
        const bool listedBefore =
            std::any_of(first, _bound.end(), [&](size_t j) { return _objects[j].Get() == candidate; });
        if (!listedBefore) {
            _bound.push_back(i);
            ++found.boundCount;
        }
    }
    _found.push_back(found);
    return _found.back();
}

// The index only moves forward, since a destroyed entry never comes back; once it is kNone it
// stays so.
engine::Object* InjectionList::Exact(Found& found) const {
    if (found.index == kNone)
        return nullptr;
    if (engine::Object* live = _objects[found.index].Get())
        return live;
    // Destroyed since: the next match, if any, after it.
    found.index = Walk(*found.type, found.index + 1);
    return found.index == kNone ? nullptr : _objects[found.index].Get();
}

// Liveness is read at each call, so when one of two implementers is destroyed the other becomes
// the match.
InjectionList::Match InjectionList::Bound(const Found& found) const {
    Match match;
    size_t live = 0;
    for (uint32_t k = 0; k < found.boundCount; ++k) {
        const size_t index = _bound[found.boundBegin + k];
        engine::Object* candidate = _objects[index].Get();
        if (!candidate)
            continue;
        if (live < 2)
            match.ambiguous[live] = candidate;
        ++live;
    }
    if (live == 1) {
        match.object = match.ambiguous[0];
        match.ambiguous[0] = nullptr;
    }
    return match;
}

InjectionList::Match InjectionList::Lookup(const std::type_info& type) const {
    Found& found = Remembered(type);
    if (engine::Object* exact = Exact(found))
        return Match{exact, true, {nullptr, nullptr}};
    if (found.boundCount == 0)
        return Match{};
    return Bound(found);
}

engine::Object* InjectionList::FirstOfExactly(const std::type_info& type) const {
    return Exact(Remembered(type));
}

}  // namespace framework
