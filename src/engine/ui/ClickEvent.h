#pragma once
// What a button does when clicked: persistent calls set in content, each a
// target object and the name of one of its registered methods (with its
// argument), and listeners added in code. In content:
//
//   "onClick": [{"target": {"ref": "menu", "component": "StartMenu"}, "method": "OnClick"},
//               {"target": {"ref": "panel"}, "method": "SetActive", "boolArgument": false}]
//
// A target that is gone is skipped silently; an unknown method or a
// failing call is logged and the remaining calls still run.
#include <string>
#include <vector>

#include "engine/core/Action.h"
#include "engine/core/Object.h"
#include "engine/reflect/PersistentCall.h"
#include "engine/reflect/Reflect.h"

namespace engine {

class ClickEvent {
  public:
    std::vector<PersistentCall> calls;

    int AddListener(Action action);
    void RemoveListener(int id);
    void RemoveAllListeners();
    int ListenerCount() const { return static_cast<int>(listeners_.size()); }

    // Runs the persistent calls in order, then the listeners. `source`
    // names the button in messages.
    void Invoke(const Object* source) const;

  private:
    struct Listener {
        int id;
        Action action;
    };
    std::vector<Listener> listeners_;
    int nextId_ = 1;
};

}  // namespace engine

namespace engine::reflect {
// "onClick" reads as the array of its persistent calls.
template <>
struct Codec<ClickEvent> {
    static constexpr FieldKind kind = FieldKind::Sequence;
    static bool Read(const JsonValue& j, ClickEvent& v, LoadContext& ctx) {
        return Codec<std::vector<PersistentCall>>::Read(j, v.calls, ctx);
    }
    static Json Write(const ClickEvent& v, SaveContext& ctx) {
        return Codec<std::vector<PersistentCall>>::Write(v.calls, ctx);
    }
};
}  // namespace engine::reflect
