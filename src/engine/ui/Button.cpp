/*
 * Keeps a button's look in step with its state by working out tint and greying afresh from the
 * interactable and pressed flags whenever ApplyLook runs, and passes clicks on to onClick while
 * the button is interactable.
 */
#include "engine/ui/Button.h"

#include "engine/core/Entity.h"
#include "engine/ui/Graphic.h"

namespace engine {

LIMBER_REFLECT_CLASS(Button, engine::Behaviour);

void Button::Reflect(reflect::Registrar<Button>& r) {
    r.Field("interactable", &Button::interactable);
    r.Field("targetGraphic", &Button::targetGraphic_);
    r.Field("normalColor", &Button::normalColor);
    r.Field("pressedColor", &Button::pressedColor);
    r.Field("disabledColor", &Button::disabledColor);
    r.Field("onClick", &Button::onClick);
}

Graphic* Button::TargetGraphic() const {
    if (Graphic* g = targetGraphic_.Get())
        return g;
    return GetComponent<Graphic>();
}

void Button::SetTargetGraphic(Graphic* graphic) {
    targetGraphic_ = Ref<Graphic>(graphic);
    ApplyLook();
}

void Button::SetPressed(bool pressed) {
    pressed_ = pressed;
    ApplyLook();
}

bool Button::Click() {
    if (!IsInteractable())
        return false;
    onClick.Invoke(GetEntity());
    return true;
}

void Button::Awake() {
    ApplyLook();
}

void Button::Update() {
    // The interactable flag may change at any time; the look follows each frame.
    ApplyLook();
}

void Button::OnDisable() {
    // Otherwise a button disabled while held would still show as pressed when enabled again.
    pressed_ = false;
}

void Button::GreyOut(bool greyed) {
    if (greyed == greyedOut_)
        return;
    greyedOut_ = greyed;
    for (Graphic* element : GetComponentsInChildren<Graphic>(true))
        element->SetGreyedOut(greyed);
    // The target graphic may be set to one outside this button's children, which the walk above
    // would miss.
    if (Graphic* g = TargetGraphic())
        g->SetGreyedOut(greyed);
}

void Button::ApplyLook() {
    // Runs before the null check so that child elements grey out even when there is no target
    // graphic.
    GreyOut(!interactable);
    Graphic* g = TargetGraphic();
    if (!g)
        return;
    if (!interactable)
        g->SetTint(disabledColor);
    else if (pressed_)
        g->SetTint(pressedColor);
    else
        g->SetTint(normalColor);
}

}  // namespace engine
