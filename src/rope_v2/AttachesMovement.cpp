/*
 * Watches each frame whether the rope attaches are near their ideal positions and snaps one into
 * place when the pointer is released there. Subscribe gathers the collaborators and listens for
 * touches, and StartDetection then runs the per-frame check. Each snap raises a count; once it
 * equals the number of attaches, the pose is complete, which announces a state change and
 * schedules the final recording and the celebration.
 */
#include "rope_v2/AttachesMovement.h"

#include "engine/core/Entity.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "framework/signals/SignalBus.h"
#include "framework/time/WaitSystem.h"
#include "framework/utils/EntityUtils.h"
#include "rope_v2/AnimationRecordingUtils.h"
#include "rope_v2/ChangeState.h"
#include "rope_v2/Circles.h"
#include "rope_v2/ListsContainer.h"
#include "rope_v2/ParticleAttach.h"
#include "rope_v2/PoseAnimationRecorder.h"
#include "rope_v2/RigidBodiesUtils.h"
#include "rope_v2/RopeAttach.h"
#include "rope_v2/RopeHints.h"
#include "rope_v2/UVUtils.h"

namespace rope_v2 {

LIMBER_REFLECT_CLASS(AttachesMovement, framework::InjectedMono);

void AttachesMovement::Reflect(engine::reflect::Registrar<AttachesMovement>& r) {
    r.Field("attachmentCheckerRadius", &AttachesMovement::attachmentCheckerRadius);
    r.Field("movingToPointTime", &AttachesMovement::movingToPointTime);
    r.Find("_lists", &AttachesMovement::_lists);
    r.Find("_rbUtils", &AttachesMovement::_rbUtils);
    r.Find("_circles", &AttachesMovement::_circles);
    r.Find("_uvUtils", &AttachesMovement::_uvUtils);
}

namespace {
RopeHints Attempt(bool correct) {
    RopeHints hints;
    hints.CorrectAttempt = correct;
    return hints;
}

// The first match, or null when the scene has none; callers test the reference before use.
template <typename T>
T* FirstInScene() {
    const std::vector<T*> found = framework::EntityUtils::Find<T>();
    return found.empty() ? nullptr : found.front();
}
}  // namespace

void AttachesMovement::Subscribe() {
    _waitSystem = engine::Ref<framework::WaitSystem>(FirstInScene<framework::WaitSystem>());
    _animationsRecorder = engine::Ref<AnimationRecordingUtils>(FirstInScene<AnimationRecordingUtils>());
    if (_animationsRecorder)
        _animationsRecorder->OnFindNecessaryValues();
    // Once per level: a second subscription would count every grab twice.
    if (_signalBus && !_subscribed) {
        _signalBus->Sub(this, &AttachesMovement::OnTouchRope);
        _subscribed = true;
    }
}

void AttachesMovement::StartDetection() {
    for (ParticleAttach* particle : framework::EntityUtils::Find<ParticleAttach>())
        _allParticles.emplace_back(particle);
    // Stops an earlier detection routine first, so a release is not handled twice in one frame.
    UnSubscribe();
    _positionRoutine = StartRoutine(DetectPosition());
}

void AttachesMovement::UnSubscribe() {
    if (_positionRoutine)
        StopRoutine(_positionRoutine);
    _positionRoutine = {};
}

void AttachesMovement::OnTouchRope(Touched) {
    _touched = true;
}

engine::Routine AttachesMovement::DetectPosition() {
    for (;;) {
        DetectOnce();
        co_await engine::NextFrame{};
    }
}

void AttachesMovement::DetectOnce() {
    const bool released = engine::Input::GetMouseButtonUp(0);
    // Starts out true on frames without a release, so only a release can end up reported as a
    // wrong attempt.
    bool answered = !released;
    if (_lists) {
        for (const engine::Ref<RopeAttach>& ref : _lists->RopeAttaches) {
            RopeAttach* attach = ref.Get();
            if (!attach)
                continue;
            // Cleared every frame before the distance test, so the mark disappears once the attach
            // leaves the radius.
            if (_uvUtils)
                _uvUtils->Paint(false, attach->currentBodyPart);
            const engine::Vec3 current = attach->CurrentPosition();
            // Takes the attach's own depth, so the distance counts x and y only: from (1, 2, 5) to
            // an ideal (1, 1.5, 0) it is 0.5.
            _temporaryIdealPosition = {attach->idealPosition.x, attach->idealPosition.y, current.z};
            const float distance = glm::length(current - _temporaryIdealPosition);
            if (distance >= attachmentCheckerRadius)
                continue;
            if (_touched && _uvUtils)
                _uvUtils->Paint(true, attach->currentBodyPart);
            // An attach already in place is not snapped again, which would count it twice. A
            // release near only such attaches therefore remains unanswered.
            if (released && !attach->inPlace && _touched) {
                Snap(*attach);
                answered = true;
            }
        }
    }
    // Fired after the whole list has been tried, so a release gives at most one wrong attempt
    // however many attaches were out of reach.
    if (!answered && _signalBus)
        _signalBus->Fire(Attempt(false));
    // Checked after the snaps, so the last one completes the pose in the same frame.
    ChangeCurrentSilhouette();
}

void AttachesMovement::Snap(RopeAttach& attach) {
    const pose_v1::BodyPart part = attach.currentBodyPart;
    attach.MoveTo(attach.idealPosition, movingToPointTime);
    for (const engine::Ref<ParticleAttach>& particle : _allParticles)
        if (particle && particle->bodyPart == part) {
            particle->PlayParticleSystem();
            // One effect per snap, even if several entries share the body part.
            break;
        }
    if (_uvUtils)
        if (Circles* circles = _uvUtils->GetCircles())
            circles->MakeTransparentNecessaryCircle(part);
    if (_circles)
        for (const engine::Ref<Point>& point : _circles->ListWithCircles)
            if (point && point->bodyPart == part) {
                point->placed = true;
                break;
            }
    // Counts snaps since the last completion; ChangeCurrentSilhouette compares it with the number
    // of attaches.
    ++_allPoints;
    if (_animationsRecorder)
        _animationsRecorder->CreateAnimationForOneFrame();
    if (_signalBus)
        _signalBus->Fire(Attempt(true));
}

void AttachesMovement::ChangeCurrentSilhouette() {
    // A level without attaches has no pose to complete; counting 0 of 0 as
    // done would report a completion every frame.
    if (!_lists || _lists->AttachesCount() == 0 || _allPoints != _lists->AttachesCount())
        return;
    // Reset before anything is fired, otherwise the counts would still match on the next frame and
    // report the completion again.
    _allPoints = 0;
    // Waits as long as the snap's move is given, so the final recording comes after it. With three
    // attaches the recorder is called four times: once per snap and once here.
    if (_waitSystem) {
        _waitSystem->WaitRoutine(
            movingToPointTime, engine::Action(this, [this] {
                if (_rbUtils) {
                    // The order matters: freezing everything second would lock the rope attaches
                    // again.
                    _rbUtils->FreezeAllRigidBodies();
                    _rbUtils->UnFreezeRopeAttaches();
                }
                if (_animationsRecorder)
                    if (PoseAnimationRecorder* recorder = _animationsRecorder->Recorder())
                        recorder->OnSwitchAnimations();
            }));
    }
    // Fired at once, without waiting for the delayed steps.
    if (_signalBus) {
        ChangeState change;
        change.ChangeableState = State::StatesChange;
        _signalBus->Fire(change);
    }
    // Starts 0.1 s after the step above: with movingToPointTime at 0.5, the pose is recorded at
    // 0.5 s and the blend begins at 0.6 s.
    if (_waitSystem) {
        _waitSystem->WaitRoutine(movingToPointTime + 0.1f, engine::Action(this, [this] {
                                     if (_animationsRecorder)
                                         _animationsRecorder->OnAddAllClipsToBlendTree();
                                 }));
    }
}

}  // namespace rope_v2
