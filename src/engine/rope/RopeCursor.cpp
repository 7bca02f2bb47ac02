/*
 * Hands a requested rest length and cursorMu to the Rope on the same entity, looked up anew on
 * each call so that no pointer is kept.
 */
#include "engine/rope/RopeCursor.h"

#include "engine/core/Entity.h"
#include "engine/rope/Rope.h"

namespace engine {

LIMBER_REFLECT_CLASS(RopeCursor, engine::Behaviour);

void RopeCursor::Reflect(reflect::Registrar<RopeCursor>& r) {
    r.Field("cursorMu", &RopeCursor::cursorMu);
    r.Method("ChangeLength", &RopeCursor::ChangeLength);
}

Rope* RopeCursor::GetRope() const {
    return GetComponent<Rope>();
}

void RopeCursor::ChangeLength(float newRestLength) {
    if (Rope* rope = GetRope())
        rope->ChangeLength(newRestLength, cursorMu);
}

}  // namespace engine
