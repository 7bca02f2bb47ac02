/*
 * The start step subscribes to the level-start signal, which starts a routine that adjusts the
 * rope's rest length frame by frame. Each pass measures the strain, compares it with two
 * thresholds and makes at most one length change through the cursor.
 */
#include "pose_v1/RopeAttachmentMover.h"

#include <limits>

#include "engine/core/Entity.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "ui/StartMenu.h"
#include "utils/FloatExtensionMethods.h"

namespace pose_v1 {

LIMBER_REFLECT_CLASS(RopeAttachmentMover, framework::InjectedMono);

void RopeAttachmentMover::Reflect(engine::reflect::Registrar<RopeAttachmentMover>& r) {
    r.Get("rope", &RopeAttachmentMover::rope);
    r.Get("_cursor", &RopeAttachmentMover::_cursor);
    r.Field("elongationSpeed", &RopeAttachmentMover::elongationSpeed);
    r.Field("elongationStrain", &RopeAttachmentMover::elongationStrain);
    r.Field("shorteningSpeed", &RopeAttachmentMover::shorteningSpeed);
    r.Field("shorteningStrain", &RopeAttachmentMover::shorteningStrain);
    r.Field("minRopeLength", &RopeAttachmentMover::minRopeLength);
}

void RopeAttachmentMover::OnSyncStart() {
    if (!rope || !_cursor)
        engine::Log::Error(
            "RopeAttachmentMover on '{}' needs a Rope and a RopeCursor on its entity: the rope "
            "length is left alone",
            GetEntity()->Name());
    // Subscribed even without a rope or cursor; the routine then changes nothing and simply waits
    // from frame to frame.
    if (_signalBus)
        _signalBus->Sub<ui::StartMenu::OnStartLevel>(
            this, [this](ui::StartMenu::OnStartLevel) { StartRoutine(LenRopeCor()); });
}

float RopeAttachmentMover::RopeStrain() const {
    const float current = rope->CalculateLength();
    const float rest = rope->RestLength();
    // Guards the division: zero over zero would give NaN, which fails both threshold tests in the
    // routine.
    if (rest <= 0.f)
        return current > 0.f ? std::numeric_limits<float>::infinity() : 0.f;
    return current / rest;
}

engine::Routine RopeAttachmentMover::LenRopeCor() {
    while (true) {
        if (rope && _cursor) {
            const float dt = engine::Time::DeltaTime();
            const float strain = RopeStrain();
            if (strain > elongationStrain && rope->CalculateLength() > MinimumPayOutLength) {
                // With speed 30 and a frame of 0.02 s, strain 4 is clamped to 2 and adds 0.02 x 30
                // x 2 = 1.2 units. The clamp also keeps an infinite strain from giving an infinite
                // length.
                _cursor->ChangeLength(rope->RestLength() +
                                      dt * elongationSpeed *
                                          utils::FloatExtensionMethods::Clamp(strain, 0.5f, 2.f));
            } else if (RopeStrain() < shorteningStrain && rope->RestLength() > minRopeLength) {
                _cursor->ChangeLength(rope->RestLength() - dt * shorteningSpeed);
            }
        }
        // Stands outside the component test so that every pass yields; otherwise the endless loop
        // would never hand the frame back.
        co_await engine::NextFrame{};
    }
}

}  // namespace pose_v1
