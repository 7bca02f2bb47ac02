#pragma once
// Swings one float parameter of the Animator on its entity (or the first
// one below it, for a template placed under the sweeping entity) between two
// values, eased at both ends: a blend tree previewed in a demo, an editor
// preview or an idle sway, with no script of its own. Sets the parameter in
// Update, so the Animation phase of the same frame evaluates it.
//
// Content: {"type": "ParameterSweep", "fields": {"parameter": "Blend",
//   "from": 0, "to": 1, "secondsPerWay": 2, "pingPong": true}}.
// With pingPong off the value goes from `from` to `to` once and stays.
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/reflect/Reflect.h"

namespace engine::anim {

class Animator;

class ParameterSweep : public Behaviour {
  public:
    std::string parameter = "Blend";
    float from = 0.f;
    float to = 1.f;
    float secondsPerWay = 2.f;
    bool pingPong = true;

    // The value at `elapsed` seconds since the sweep started.
    float ValueAt(float elapsed) const;

    void Start() override;
    void Update() override;

    static void Reflect(reflect::Registrar<ParameterSweep>& r);

  private:
    float elapsed_ = 0.f;
    Ref<Animator> animator_;  // found at Start
};

}  // namespace engine::anim
