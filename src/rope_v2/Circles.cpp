/*
 * Collects the level's target circles and decides which of them show. Initialize fills the list
 * and, with randomize on, draws the pair that MakeAllCirclesVisible hides again for each pose. The
 * per-limb calls go through ReturnNecessaryCircle and do nothing when the limb has no circle.
 * Later loops test each reference, since a circle may be gone by then.
 */
#include "rope_v2/Circles.h"

#include "engine/core/Entity.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "framework/utils/EntityUtils.h"

namespace rope_v2 {

using pose_v1::BodyPart;

LIMBER_REFLECT_CLASS(Circles, engine::Behaviour);

void Circles::Reflect(engine::reflect::Registrar<Circles>& r) {
    r.Field("randomize", &Circles::randomize);
}

// Call it once: both lists are only appended to, so a second run would list the circles twice and
// draw further ones to hide.
void Circles::Initialize() {
    for (Point* point : framework::EntityUtils::Find<Point>())
        ListWithCircles.emplace_back(point);
    for (const engine::Ref<Point>& point : ListWithCircles)
        point->Initialize();
    if (!randomize)
        return;
    // Drawn once per level: every pose of the level hides the same two.
    DrawOneOf(BodyPart::LeftArm, BodyPart::RightArm);
    DrawOneOf(BodyPart::LeftFoot, BodyPart::RightFoot);
}

void Circles::DrawOneOf(BodyPart a, BodyPart b) {
    std::vector<Point*> candidates;
    for (const engine::Ref<Point>& point : ListWithCircles)
        if (point && (point->bodyPart == a || point->bodyPart == b))
            candidates.push_back(point.Get());
    if (candidates.empty()) {
        engine::Log::Error("Circles on '{}': no circle for {} or {}, so none of them is hidden",
                           GetEntity()->Name(), pose_v1::BodyPartName(a), pose_v1::BodyPartName(b));
        return;
    }
    // Relies on Range leaving out its upper bound: two candidates must give 0 or 1, as the index
    // is used unchecked.
    const int index = engine::Random::Global().Range(0, static_cast<int>(candidates.size()));
    _randomPoints.emplace_back(candidates[static_cast<size_t>(index)]);
}

void Circles::MakeAllCirclesVisible() {
    for (const engine::Ref<Point>& point : ListWithCircles)
        if (point)
            point->ReturnPreviousColor();
    // The hiding has to follow the loop above, which makes every circle visible, the hidden pair
    // included.
    if (randomize) {
        for (const engine::Ref<Point>& point : _randomPoints)
            if (point)
                point->SimpleTransparent();
        return;
    }
    for (const engine::Ref<Point>& point : ListWithCircles)
        if (point && (point->bodyPart == BodyPart::LeftArm || point->bodyPart == BodyPart::LeftFoot))
            point->SimpleTransparent();
}

void Circles::ReturnVisibility() {
    for (const engine::Ref<Point>& point : ListWithCircles)
        if (point && !point->placed)
            point->ReturnPreviousColor();
}

Point* Circles::ReturnNecessaryCircle(BodyPart part) {
    for (const engine::Ref<Point>& point : ListWithCircles)
        if (point && point->bodyPart == part)
            return point.Get();
    // The detection asks every frame: say it once per limb, not per frame.
    const auto bit = 1u << static_cast<unsigned>(part);
    // Each body part owns the bit at its enum value, so value 2 uses mask 4. Bits are never
    // cleared, which limits the warning to one per limb for the component's life.
    if ((_reportedMissing & bit) == 0) {
        _reportedMissing |= bit;
        engine::Log::Warning("Circles on '{}': no circle for {}", GetEntity()->Name(),
                             pose_v1::BodyPartName(part));
    }
    return nullptr;
}

void Circles::PaintNecessaryCircle(BodyPart part, engine::Color color) {
    if (Point* point = ReturnNecessaryCircle(part))
        point->Paint(color);
}

void Circles::MakeTransparentNecessaryCircle(BodyPart part) {
    if (Point* point = ReturnNecessaryCircle(part))
        point->TransparentBeforeStart();
}

void Circles::MakeTransparentAtFinish() {
    for (const engine::Ref<Point>& point : ListWithCircles)
        if (point)
            point->SimpleTransparent();
}

}  // namespace rope_v2
