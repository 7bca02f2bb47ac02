/*
 * A clip is a flat list of curves, each identified by its path and property and found by linear
 * search. Editing methods bump a revision counter, because they can move or change curves that
 * others point into. Sampling wraps the time into the clip's length, then binds, samples and
 * applies the curves to a hierarchy in one go. Saving goes through the reflected fields to JSON
 * text, and the codecs at the end translate the name, wrap mode and curve list, checking a curve
 * list fully before it replaces the old one.
 */
#include "engine/anim/AnimationClip.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>

#include "engine/anim/HierarchyBinding.h"
#include "engine/content/AssetWriter.h"
#include "engine/content/SceneWriter.h"
#include "engine/core/AtomicFile.h"
#include "engine/core/Entity.h"
#include "engine/core/Transform.h"

namespace engine::anim {
namespace {

// Indexed by the value of CurveProperty, so the order must match the enum. An enum value added
// without a name here would leave a null pointer in the array.
constexpr std::array<const char*, kCurvePropertyCount> kPropertyNames = {
    "localPosition.x", "localPosition.y", "localPosition.z", "localRotation.x",
    "localRotation.y", "localRotation.z", "localRotation.w", "localScale.x",
    "localScale.y",    "localScale.z",    "active",
};

// Clips hold no references, so saving needs no scene to name them in.
class NoReferences final : public reflect::SaveContext {
  public:
    nlohmann::json RefTo(const Object*) override { return nullptr; }
};

}  // namespace

LIMBER_REFLECT_CLASS(AnimationClip, engine::content::DataAsset);

// These strings are the keys in asset files, so renaming one changes the file format. "name" goes
// through nameField_, whose codec forwards to the clip's own Object name.
void AnimationClip::Reflect(reflect::Registrar<AnimationClip>& r) {
    r.Field("name", &AnimationClip::nameField_);
    r.Field("frameRate", &AnimationClip::frameRate_);
    r.Field("wrapMode", &AnimationClip::wrapMode_);
    r.Field("legacy", &AnimationClip::legacy_);
    r.Field("curves", &AnimationClip::curves_);
}

const char* PropertyName(CurveProperty property) {
    return kPropertyNames[static_cast<size_t>(property)];
}

// The whole name must match, case included: "localPosition.x" parses, "localPosition" does not.
std::optional<CurveProperty> ParseProperty(std::string_view name) {
    for (int i = 0; i < kCurvePropertyCount; ++i) {
        if (name == kPropertyNames[i])
            return static_cast<CurveProperty>(i);
    }
    return std::nullopt;
}

const std::type_info& PropertyOwner(CurveProperty property) {
    return property == CurveProperty::Active ? typeid(Entity) : typeid(Transform);
}

AnimationClip::AnimationClip() = default;

AnimationClip::AnimationClip(std::string name) {
    SetName(std::move(name));
}

// Curves ending at 1.2 and 2.0 give 2.0. Starting from 0 means a clip without curves has length 0,
// which WrapTime handles separately.
float AnimationClip::Length() const {
    float length = 0.f;
    for (const ClipCurve& c : curves_)
        length = std::max(length, c.curve.EndTime());
    return length;
}

// Both checks come before any change, so a throw leaves the curves and the revision as they were.
// Asking for "active" on Transform throws, for instance, since that property belongs to Entity.
void AnimationClip::SetCurve(const std::string& path, const std::type_info& type, const std::string& property,
                             AnimationCurve curve) {
    const std::optional<CurveProperty> parsed = ParseProperty(property);
    if (!parsed)
        throw std::invalid_argument(fmt::format("'{}' is not a property a clip animates", property));
    if (PropertyOwner(*parsed) != type)
        throw std::invalid_argument(fmt::format("'{}' is a property of {}, not of {}", property,
                                                DemangledName(PropertyOwner(*parsed)), DemangledName(type)));
    SetCurve(path, *parsed, std::move(curve));
}

void AnimationClip::SetCurve(const std::string& path, CurveProperty property, AnimationCurve curve) {
    // Counted even when an empty curve finds nothing to remove; a needless rebind is harmless,
    // while a missed one would leave stale pointers.
    ++revision_;
    const auto it = std::find_if(curves_.begin(), curves_.end(), [&](const ClipCurve& c) {
        return c.property == property && c.path == path;
    });
    if (curve.Empty()) {
        if (it != curves_.end())
            curves_.erase(it);
        return;
    }
    if (it != curves_.end()) {
        // Replaced in place, so the curve keeps its position in the list and in the saved file.
        it->curve = std::move(curve);
        return;
    }
    // Growing the list may reallocate it, and erasing above shifts later entries; either way
    // pointers from FindCurve must be fetched again.
    curves_.push_back(ClipCurve{path, property, std::move(curve)});
}

const AnimationCurve* AnimationClip::FindCurve(std::string_view path, CurveProperty property) const {
    for (const ClipCurve& c : curves_) {
        if (c.property == property && c.path == path)
            return &c.curve;
    }
    return nullptr;
}

void AnimationClip::ClearCurves() {
    ++revision_;
    curves_.clear();
}

// A quaternion and its negation are the same rotation, but interpolating component by component
// between opposite signs passes near zero. Each path with a full, aligned set of four curves has
// its keys negated where needed; only key values change, never the list, so the references held by
// the loops stay valid.
void AnimationClip::EnsureQuaternionContinuity() {
    ++revision_;
    std::vector<std::string> done;
    for (const ClipCurve& c : curves_) {
        if (c.property < CurveProperty::RotationX || c.property > CurveProperty::RotationW)
            continue;
        // The first rotation component met handles all four curves of its path, so the others are
        // skipped.
        if (std::find(done.begin(), done.end(), c.path) != done.end())
            continue;
        done.push_back(c.path);
        std::array<AnimationCurve*, 4> q{};
        for (ClipCurve& other : curves_) {
            // Slots are x, y, z, w by distance from RotationX; a component with no curve leaves
            // its slot null and the path is skipped below.
            if (other.path == c.path && other.property >= CurveProperty::RotationX &&
                other.property <= CurveProperty::RotationW)
                q[static_cast<int>(other.property) - static_cast<int>(CurveProperty::RotationX)] =
                    &other.curve;
        }
        if (std::any_of(q.begin(), q.end(), [](const AnimationCurve* p) { return p == nullptr; }))
            continue;
        const size_t count = q[0]->KeyCount();
        bool aligned = true;
        for (const AnimationCurve* p : q) {
            // The count is compared first: once aligned is false the key loop does not run, so a
            // shorter curve is never indexed past its end. Times must be exactly equal.
            if (p->KeyCount() != count)
                aligned = false;
            for (size_t k = 0; aligned && k < count; ++k)
                aligned = p->Keys()[k].time == q[0]->Keys()[k].time;
        }
        if (!aligned)
            continue;
        // Each key is compared with the previous key as already mended, so a
        // run of flips is undone as a whole.
        for (size_t k = 1; k < count; ++k) {
            float dot = 0.f;
            for (const AnimationCurve* p : q)
                dot += p->Keys()[k].value * p->Keys()[k - 1].value;
            // A negative dot product means the keys lie in opposite hemispheres. With z, w going
            // from (0.6, 0.8) to (-0.6, -0.8) the dot is -1, and the second key becomes (0.6,
            // 0.8).
            if (dot < 0.f) {
                for (AnimationCurve* p : q)
                    p->MutableKeys()[k].value = -p->Keys()[k].value;
            }
        }
    }
}

float AnimationClip::WrapTime(float time) const {
    const float length = Length();
    // Also keeps fmod below from dividing by zero, which would give NaN.
    if (length <= 0.f)
        return 0.f;
    switch (wrapMode_) {
        case WrapMode::Loop: {
            // fmod keeps the sign of the time, hence the shift: with length 2, -0.5 becomes 1.5.
            // Exactly 2 maps to 0, so a loop lands on its start and not on its end.
            const float t = std::fmod(time, length);
            return t < 0.f ? t + length : t;
        }
        case WrapMode::PingPong: {
            // One cycle is there and back. With length 2, time 3 is past the turn and gives 4 - 3
            // = 1; negative times mirror positive ones.
            float t = std::fmod(std::fabs(time), 2.f * length);
            return t > length ? 2.f * length - t : t;
        }
        case WrapMode::Once:
            break;
    }
    return std::clamp(time, 0.f, length);
}

void AnimationClip::SampleAnimation(Transform& root, float time) const {
    HierarchyBinding binding;
    const AnimationClip* self = this;
    // The binding holds this single clip, so it is clip 0, and the values sampled into scratch
    // buffer 0 are the ones applied.
    binding.Bind(root, std::span<const AnimationClip* const>(&self, 1));
    binding.Sample(0, WrapTime(time), binding.Scratch(0));
    binding.Apply(binding.Scratch(0));
}

std::string AnimationClip::ToJsonText() const {
    // The same document and text as every content writer gives a data
    // asset, so the editor's save of a recorded clip and this one agree.
    NoReferences refs;
    // The class must be registered by now, since info is dereferenced straight away.
    const reflect::ClassInfo* info = reflect::TypeRegistry::Instance().Find(typeid(AnimationClip));
    content::FieldDefaults defaults;
    nlohmann::json fields =
        content::WithoutDefaults(content::WriteFields(*this, *info, refs), defaults.Of(*info));
    content::TidyFloats(fields);
    nlohmann::json document{{"type", info->name}};
    // Fields at their default are dropped, so a clip with nothing else to say is written as its
    // type alone.
    if (!fields.empty())
        document["fields"] = std::move(fields);
    return content::FormatContentJson(document);
}

Status AnimationClip::Save(const std::filesystem::path& file) const {
    // The text is built completely before the file is touched, so a failure while serialising
    // cannot harm an existing asset.
    return WriteFileAtomically(file, ToJsonText());
}

}  // namespace engine::anim

namespace engine::reflect {

// These names are what files store for the wrap mode. The list is static, so the returned pointer
// stays valid.
const std::vector<std::pair<std::string, int>>* EnumNames<anim::WrapMode>::Get() {
    static const std::vector<std::pair<std::string, int>> names = {
        {"Once", static_cast<int>(anim::WrapMode::Once)},
        {"Loop", static_cast<int>(anim::WrapMode::Loop)},
        {"PingPong", static_cast<int>(anim::WrapMode::PingPong)},
    };
    return &names;
}

bool Codec<anim::ObjectNameField, void>::Read(const JsonValue& j, anim::ObjectNameField& v,
                                              LoadContext& ctx) {
    if (!j.is_string())
        return ctx.Fail("a string");
    // The field holds no text itself; owner must be set before reading or writing.
    v.owner->SetName(j.get<std::string>());
    return true;
}

Json Codec<anim::ObjectNameField, void>::Write(const anim::ObjectNameField& v, SaveContext&) {
    return v.owner->Name();
}

namespace {

bool ReadKeys(const JsonValue& j, anim::AnimationCurve& out, LoadContext& ctx) {
    // Empty lists are refused here just as SetCurve never stores an empty curve.
    if (!j.is_array() || j.empty())
        return ctx.Fail("a non-empty array of keys [time, value]");
    std::vector<anim::Keyframe> keys;
    keys.reserve(j.size());
    for (size_t i = 0; i < j.size(); ++i) {
        PathScope at(ctx, "[" + std::to_string(i) + "]");
        const JsonValue& key = j[i];
        if (!key.is_array() || key.size() != 2 || !key[0].is_number() || !key[1].is_number())
            return ctx.Fail("a key [time, value] of two numbers");
        const anim::Keyframe k{key[0].get<float>(), key[1].get<float>()};
        // Tested after narrowing to float, because a number such as 1e39 is finite in the file but
        // not as a float.
        if (!std::isfinite(k.time) || !std::isfinite(k.value))
            return ctx.Fail("a key of finite numbers");
        // Also compared as floats, so two times that differ in the file but round to the same
        // float are refused.
        if (!keys.empty() && k.time <= keys.back().time)
            return ctx.Fail(fmt::format("a key time after the previous key's {}", keys.back().time));
        keys.push_back(k);
    }
    // Assigned only once every key has passed; a failure leaves out unchanged.
    out = anim::AnimationCurve(std::move(keys));
    return true;
}

bool ReadCurve(const JsonValue& j, anim::ClipCurve& out, LoadContext& ctx) {
    if (!j.is_object())
        return ctx.Fail("a curve {\"path\": ..., \"property\": ..., \"keys\": [[time, value], ...]}");
    // Unknown keys are reported before missing ones, so a misspelt "propery" is named itself and
    // not just as an absent "property".
    for (const auto& [key, value] : j.members()) {
        if (key != "path" && key != "property" && key != "keys") {
            PathScope at(ctx, std::string(key));
            return ctx.Fail("a key of a curve (path, property, keys)");
        }
    }
    // After this loop the lookups below can rely on all three keys being present.
    for (const char* required : {"path", "property", "keys"}) {
        if (!j.contains(required))
            return ctx.Fail(fmt::format("a curve with \"{}\"", required));
    }
    {
        // The braces end each scope before the next begins, so an error names only the key it
        // concerns.
        PathScope at(ctx, "path");
        if (!j["path"].is_string())
            return ctx.Fail("a hierarchy path below the root (\"\" for the root)");
        out.path = j["path"].get<std::string>();
    }
    {
        PathScope at(ctx, "property");
        const std::optional<anim::CurveProperty> property =
            j["property"].is_string() ? anim::ParseProperty(j["property"].get<std::string>()) : std::nullopt;
        // A value that is not a string and an unknown name fail alike, with the full list of
        // accepted names.
        if (!property) {
            std::string names;
            for (int i = 0; i < anim::kCurvePropertyCount; ++i)
                names += fmt::format("{}{}", i ? ", " : "",
                                     anim::PropertyName(static_cast<anim::CurveProperty>(i)));
            return ctx.Fail("one of " + names);
        }
        out.property = *property;
    }
    PathScope at(ctx, "keys");
    return ReadKeys(j["keys"], out.curve, ctx);
}

}  // namespace

bool Codec<std::vector<anim::ClipCurve>, void>::Read(const JsonValue& j, std::vector<anim::ClipCurve>& v,
                                                     LoadContext& ctx) {
    if (!j.is_array())
        return ctx.Fail("an array of curves");
    // Curves collect in a local list, so a bad entry anywhere leaves the clip's current curves
    // alone.
    std::vector<anim::ClipCurve> out;
    out.reserve(j.size());
    for (size_t i = 0; i < j.size(); ++i) {
        PathScope at(ctx, "[" + std::to_string(i) + "]");
        anim::ClipCurve curve;
        if (!ReadCurve(j[i], curve, ctx))
            return false;
        // Runs while the entry's scope is open, so the error points at the second of the two
        // curves.
        for (const anim::ClipCurve& earlier : out) {
            if (earlier.path == curve.path && earlier.property == curve.property)
                return ctx.Fail(fmt::format("one curve per path and property ('{}' {} is given twice)",
                                            curve.path, anim::PropertyName(curve.property)));
        }
        out.push_back(std::move(curve));
    }
    v = std::move(out);
    return true;
}

// Curves are written in list order, which reading preserves, so a load and save does not reorder
// the file.
Json Codec<std::vector<anim::ClipCurve>, void>::Write(const std::vector<anim::ClipCurve>& v, SaveContext&) {
    Json out = Json::array();
    for (const anim::ClipCurve& c : v) {
        Json keys = Json::array();
        for (const anim::Keyframe& k : c.curve.Keys())
            keys.push_back({k.time, k.value});
        out.push_back(
            {{"path", c.path}, {"property", anim::PropertyName(c.property)}, {"keys", std::move(keys)}});
    }
    return out;
}

}  // namespace engine::reflect
