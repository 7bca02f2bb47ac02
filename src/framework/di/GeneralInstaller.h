#pragma once
// Reads a class's registration table and applies its marks.
//
// Fields: the marks of the object's registered class and of each registered
// base, most derived first, each class's marks in declaration order. A field
// marked more than once at one class counts only its first mark in the
// order In, Get, GetChild, Find:
//   In        the first live object of the injection list whose concrete
//             class is exactly the field's declared type; failing that, the
//             one object bound under that type (Registrar::BindAs). No match
//             leaves the field as it was; two objects bound under the type
//             leave it too, with an error naming both.
//   Get       components of the type (or derived, interfaces included) on the
//             component's own entity.
//   GetChild  the same on the entity and below it: one object searches
//             inactive entities too, an array skips inactive subtrees.
//   Find      active objects of the type anywhere in the loaded scenes.
// The three searching marks always overwrite (with none or an empty array);
// on a generic list (reflect::List) they log an error and leave it.
//
// Handlers: every method marked `Sub` in the class or a registered base, most
// derived first, in declaration order. A base's handler with the same method
// name and signal type as one already met is the same method overridden and
// is subscribed once.
#include <vector>

#include "engine/core/Object.h"

namespace framework {

class InjectedMono;
class InjectionList;
class SignalBus;

class GeneralInstaller {
  public:
    void Inject(InjectedMono* to, const InjectionList& injection) const;
    // Inject, then SubscribeSignals, reading the class's plan once.
    void Install(InjectedMono* to, const InjectionList& injection, SignalBus& signalBus) const;
    void SubscribeSignals(SignalBus& signalBus, engine::Object* to) const;
    void UnSubscribeSignals(SignalBus& signalBus, engine::Object* to) const;
};

}  // namespace framework
