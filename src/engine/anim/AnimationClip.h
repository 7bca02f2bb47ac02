#pragma once
// A pose or motion as data: float curves keyed by (hierarchy path below the
// animated root, property). Paths name transforms by their entity names from
// just below the root ("Hips/Spine/Chest"); the empty path is the root
// itself. Properties are the local pose, one float each, plus the entity's
// active flag:
//
//   localPosition.x/y/z   localRotation.x/y/z/w (a quaternion)   localScale.x/y/z   active
//
// A clip is a data asset; its file, as Save writes it (one curve per line,
// keys [time, value] in seconds, strictly ascending):
//
//   {"type": "AnimationClip", "fields": {
//     "name": "arms_up", "frameRate": 60.0, "wrapMode": "Once", "legacy": false,
//     "curves": [{"path":"Hips/Spine/Chest/LeftUpperArm","property":"localRotation.z","keys":[[0.0,0.98]]},
//     ...]}}
//
// "name" is what override controllers match; a file without one takes its
// file name. Rotation components are sampled one by one and the quaternion
// normalised, so keys of one rotation should lie in one hemisphere
// (EnsureQuaternionContinuity mends a recording whose signs flip).
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/anim/AnimationCurve.h"
#include "engine/content/DataAsset.h"
#include "engine/core/Result.h"
#include "engine/reflect/Reflect.h"

namespace engine {
class Transform;
}

namespace engine::anim {

// How a time beyond the clip's length maps into it.
enum class WrapMode { Once, Loop, PingPong };

enum class CurveProperty : uint8_t {
    PositionX,
    PositionY,
    PositionZ,
    RotationX,
    RotationY,
    RotationZ,
    RotationW,
    ScaleX,
    ScaleY,
    ScaleZ,
    Active,
};
inline constexpr int kCurvePropertyCount = static_cast<int>(CurveProperty::Active) + 1;

// "localPosition.x", ... "active".
const char* PropertyName(CurveProperty property);
std::optional<CurveProperty> ParseProperty(std::string_view name);
// The component class a property belongs to: Transform for the pose, Entity
// for "active".
const std::type_info& PropertyOwner(CurveProperty property);

struct ClipCurve {
    std::string path;
    CurveProperty property = CurveProperty::PositionX;
    AnimationCurve curve;
    bool operator==(const ClipCurve&) const = default;
};

// Reads and writes the Object name of its owner, so that a clip's "name"
// field and its name are one value.
struct ObjectNameField {
    Object* owner = nullptr;
};

class AnimationClip : public content::DataAsset {
  public:
    AnimationClip();
    explicit AnimationClip(std::string name);

    // Time of the last key over all curves.
    float Length() const;
    float FrameRate() const { return frameRate_; }
    void SetFrameRate(float fps) { frameRate_ = fps; }
    WrapMode Wrap() const { return wrapMode_; }
    void SetWrap(WrapMode mode) { wrapMode_ = mode; }
    // Marks a clip made for playback outside a controller. Kept with the
    // clip for the content that asks; the animator plays legacy clips like
    // any other.
    bool Legacy() const { return legacy_; }
    void SetLegacy(bool legacy) { legacy_ = legacy; }

    // Sets (or, given an empty curve, removes) the curve of `property` on the
    // transform at `path`, on the component class `type` (Transform, or
    // Entity for "active"). A type or property this clip cannot animate is a
    // programming error: std::invalid_argument.
    void SetCurve(const std::string& path, const std::type_info& type, const std::string& property,
                  AnimationCurve curve);
    void SetCurve(const std::string& path, CurveProperty property, AnimationCurve curve);
    const AnimationCurve* FindCurve(std::string_view path, CurveProperty property) const;
    // In the order first set (or read).
    const std::vector<ClipCurve>& Curves() const { return curves_; }
    void ClearCurves();

    // Makes each rotation's keys take the sign nearest the previous key's,
    // so that sampling between them turns the short way. Rotations whose
    // four component curves do not share their key times are left alone.
    void EnsureQuaternionContinuity();

    // `time` mapped into [0, Length()] by the wrap mode.
    float WrapTime(float time) const;
    // Poses the hierarchy below `root` as the clip stands at `time`. Paths
    // are looked up on every call (tools and tests; the animator binds
    // once); a path with no transform below the root is skipped with a
    // warning.
    void SampleAnimation(Transform& root, float time) const;

    // The asset file in the content text (engine/content/AssetWriter.h);
    // saving what was loaded gives the same text.
    std::string ToJsonText() const;
    // Writes ToJsonText() to `file` atomically.
    Status Save(const std::filesystem::path& file) const;

    // Changes with every change of the curves: an animator holding pointers
    // into them binds again.
    uint64_t Revision() const { return revision_; }

    static void Reflect(reflect::Registrar<AnimationClip>& r);

  private:
    ObjectNameField nameField_{this};
    float frameRate_ = 60.f;
    WrapMode wrapMode_ = WrapMode::Once;
    bool legacy_ = false;
    std::vector<ClipCurve> curves_;
    uint64_t revision_ = 0;
};

}  // namespace engine::anim

namespace engine::reflect {

template <>
struct EnumNames<anim::WrapMode> {
    static const std::vector<std::pair<std::string, int>>* Get();
};

template <>
struct Codec<anim::ObjectNameField, void> {
    static constexpr FieldKind kind = FieldKind::String;
    static bool Read(const JsonValue& j, anim::ObjectNameField& v, LoadContext& ctx);
    static Json Write(const anim::ObjectNameField& v, SaveContext& ctx);
};

// The curve list is read as a whole, so that a (path, property) given twice
// is refused where it stands instead of one curve silently winning.
template <>
struct Codec<std::vector<anim::ClipCurve>, void> {
    static constexpr FieldKind kind = FieldKind::Custom;
    static bool Read(const JsonValue& j, std::vector<anim::ClipCurve>& v, LoadContext& ctx);
    static Json Write(const std::vector<anim::ClipCurve>& v, SaveContext& ctx);
};

template <>
struct ElementKind<std::vector<anim::ClipCurve>> {
    static constexpr FieldKind value = FieldKind::Custom;
};

}  // namespace engine::reflect
