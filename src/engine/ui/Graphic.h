#pragma once
// Base of the drawn user-interface elements (Text, Image): a colour, whether
// pointer presses stop at it (raycastTarget), and the quads it adds to a
// batch for its rectangle.
#include "engine/core/Behaviour.h"
#include "engine/reflect/Reflect.h"
#include "engine/ui/UiBatch.h"

namespace engine {

class RectTransform;

class Graphic : public Behaviour {
  public:
    bool IsBuiltIn() const override { return true; }

    Color color = Color::White();
    bool raycastTarget = true;

    // Multiplies the colour while drawing, for a button's pressed and
    // disabled looks; the authored colour stays as it is.
    void SetTint(const Color& tint) { tint_ = tint; }
    Color Tint() const { return tint_; }
    // Drawn with most of its colour taken out, for every element of a button
    // that cannot act: a tint alone leaves an orange button orange.
    void SetGreyedOut(bool greyed) { greyedOut_ = greyed; }
    bool GreyedOut() const { return greyedOut_; }
    Color DrawColor() const;

    RectTransform* GetRectTransform() const;
    // Adds this element's quads for the rectangle of `frame`.
    virtual void Populate(UiBuilder& builder, const UiFrame& frame) = 0;

    static void Reflect(reflect::Registrar<Graphic>& r);

  private:
    Color tint_ = Color::White();
    bool greyedOut_ = false;
};

}  // namespace engine
