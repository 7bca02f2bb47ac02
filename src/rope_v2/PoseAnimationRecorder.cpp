/*
 * Counts calls to OnSwitchAnimations and turns them into clips for the animator: first dance clips
 * drawn at random from a shrinking pool, then a clip recorded from the figure's own transforms.
 * Start must run first, as it fills the pool and the list of transforms. The recording is a
 * routine spread over several frames; it samples the transforms, builds the clip and hands it to
 * AnimationRecordingUtils, which receives the dance clips too.
 */
#include "rope_v2/PoseAnimationRecorder.h"

#include <fmt/format.h>

#include "engine/core/Entity.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "rope_v2/AnimationRecorderHelper.h"
#include "rope_v2/AnimationRecordingUtils.h"

namespace rope_v2 {

LIMBER_REFLECT_CLASS(PoseAnimationRecorder, framework::InjectedMono);

void PoseAnimationRecorder::Reflect(engine::reflect::Registrar<PoseAnimationRecorder>& r) {
    r.Field("betweenAnimations", &PoseAnimationRecorder::betweenAnimations);
    r.Field("index", &PoseAnimationRecorder::index);
    r.In("_levelNumber", &PoseAnimationRecorder::_levelNumber);
}

namespace {
void CollectDepthFirst(engine::Transform& t, std::vector<engine::Ref<engine::Transform>>& out) {
    // The transform itself goes in before its children, so the figure's root is recorded as well
    // as its descendants.
    out.emplace_back(&t);
    for (int i = 0; i < t.ChildCount(); ++i)
        CollectDepthFirst(*t.GetChild(i), out);
}
}  // namespace

void PoseAnimationRecorder::Start() {
    _allRecordedTransforms.clear();
    CollectDepthFirst(GetEntity()->GetTransform(), _allRecordedTransforms);
    _temporaryModifiedAnimationsList.clear();
    // Empty entries are dropped here, so ClipsLeft counts only clips that were present at the
    // start.
    for (const auto& clip : betweenAnimations)
        if (clip)
            _temporaryModifiedAnimationsList.push_back(clip);
    _recordingUtils = GetComponent<AnimationRecordingUtils>();
    if (!_recordingUtils)
        engine::Log::Error(
            "PoseAnimationRecorder on '{}' has no AnimationRecordingUtils beside it: "
            "its clips reach no animator",
            GetEntity()->Name());
    SetupRecorders();
}

void PoseAnimationRecorder::SetupRecorders() {
    _objRecorders.clear();
    _nowTime = 0.f;
    engine::Transform& root = GetEntity()->GetTransform();
    // Each recorder keeps the path from the figure's root to its transform; ExportAnimationClip
    // files the curves under that path. Transforms destroyed since Start are left out.
    for (const engine::Ref<engine::Transform>& t : _allRecordedTransforms)
        if (t)
            _objRecorders.emplace_back(AnimationRecorderHelper::GetTransformPathName(root, *t), *t);
}

void PoseAnimationRecorder::OnSwitchAnimations() {
    // Starting from 0, the calls see 0, 1, 2 and 3: nothing, slot 1, slot 2, then the recording.
    // The last one leaves index at 4.
    const int i = index;
    if (i == 1 || i == 2)
        DrawDanceClip(i);
    if (i == 3)
        StartRoutine(StartAnimation());
    index = i + 1;
}

void PoseAnimationRecorder::DrawDanceClip(int slot) {
    if (_temporaryModifiedAnimationsList.empty()) {
        engine::Log::Warning(
            "PoseAnimationRecorder on '{}': no dance clip left for slot {} in {}; the slot keeps its clip "
            "(a level needs two dance clips per pose)",
            GetEntity()->Name(), slot, LevelName());
        return;
    }
    const int count = static_cast<int>(_temporaryModifiedAnimationsList.size());
    const auto drawn = static_cast<size_t>(engine::Random::Global().Range(0, count));
    engine::anim::AnimationClip* clip = _temporaryModifiedAnimationsList[drawn].Get();
    if (_recordingUtils)
        _recordingUtils->OnAnimatorChange(clip, slot);
    // The drawn entry leaves the pool, so it cannot be drawn again. This happens even without
    // AnimationRecordingUtils, when the clip reaches no slot.
    _temporaryModifiedAnimationsList.erase(_temporaryModifiedAnimationsList.begin() +
                                           static_cast<std::ptrdiff_t>(drawn));
}

std::string PoseAnimationRecorder::LevelName() const {
    const engine::Scene* scene = GetEntity()->GetScene();
    const std::string sceneName = scene ? scene->Name() : std::string("no scene");
    if (const framework::ILevelNumber* level = _levelNumber.Get())
        return fmt::format("level {} ({})", level->LevelNumber(), sceneName);
    return fmt::format("level '{}'", sceneName);
}

engine::Routine PoseAnimationRecorder::StartAnimation() {
    // Fresh recorders and a clock back at zero keep snapshots of an earlier pose out of this clip.
    SetupRecorders();
    int frames = RecordedFrames;
    while (frames > 0) {
        // Time is added before the snapshot, so the first key is not at 0: with frames of 0.02 s
        // the four keys stand at 0.02, 0.04, 0.06 and 0.08.
        _nowTime += engine::Time::DeltaTime();
        for (engine::anim::TransformCurveRecorder& recorder : _objRecorders)
            recorder.TakeSnapshot(_nowTime);
        --frames;
        co_await engine::NextFrame{};
    }
    ExportAnimationClip();
    engine::Log::Info("{}", index);
    // By now OnSwitchAnimations has raised index to 4, which gives slot 3. Whoever resets index
    // must wait until the recording has ended, or the slot comes out wrong.
    if (_recordingUtils)
        _recordingUtils->OnAnimatorChange(_temporaryClip, index - 1);
    engine::Log::Info("animation was saved with name" + _temporaryClip->Name());
}

void PoseAnimationRecorder::ExportAnimationClip() {
    auto clip = std::make_unique<engine::anim::AnimationClip>(_fileName);
    clip->SetLegacy(true);
    for (const engine::anim::TransformCurveRecorder& recorder : _objRecorders)
        for (const engine::anim::RecordedCurve& curve : recorder.Curves())
            clip->SetCurve(recorder.PathName(), typeid(engine::Transform), curve.property, curve.curve);
    // A quaternion and its negative are the same rotation, so neighbouring keys may differ in
    // sign; this evens them out to keep interpolation from swinging the long way round. It has to
    // follow the last SetCurve.
    clip->EnsureQuaternionContinuity();
    // The plain pointer is taken before the move empties `clip`. It stays valid as _recordedClips
    // grows, because only the owning pointers move, not the clips.
    _temporaryClip = clip.get();
    _recordedClips.push_back(std::move(clip));
}

}  // namespace rope_v2
