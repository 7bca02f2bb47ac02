#pragma once
// A pressable element. A press that starts and ends on the button (or on
// an element inside it) clicks it once, if it is interactable; the target
// graphic shows the pressed colour while the pointer holds it and the
// disabled colour while it is not interactable; then every element at and
// below the button is greyed out as well, so its lip and caption say it too.
#include "engine/core/Behaviour.h"
#include "engine/reflect/Reflect.h"
#include "engine/ui/ClickEvent.h"

namespace engine {

class Graphic;

class Button final : public Behaviour {
  public:
    bool IsBuiltIn() const override { return true; }

    bool interactable = true;
    Color normalColor = Color::White();
    Color pressedColor{0.78f, 0.78f, 0.78f, 1.f};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
    ClickEvent onClick;

    // The graphic that shows the button's state: the one set, else the
    // graphic on the button's own entity.
    Graphic* TargetGraphic() const;
    void SetTargetGraphic(Graphic* graphic);

    bool IsInteractable() const { return interactable && IsActiveAndEnabled(); }
    bool IsPressed() const { return pressed_; }
    // The event system calls these as the pointer goes down and up.
    void SetPressed(bool pressed);
    // Clicks: runs onClick when interactable; returns whether it ran.
    bool Click();

    void Awake() override;
    void Update() override;
    void OnDisable() override;

    static void Reflect(reflect::Registrar<Button>& r);

  private:
    void ApplyLook();

    void GreyOut(bool greyed);

    Ref<Graphic> targetGraphic_;
    bool pressed_ = false;
    // What GreyOut last applied: the walk over the elements runs only when
    // the flag changes, not every frame.
    bool greyedOut_ = false;
};

}  // namespace engine
