/*
 * Gives the serializable vector and quaternion three outward forms: bracketed text, reflected
 * fields and JSON objects. Each form lists the components by hand, so a new component has to be
 * added to all of them.
 */
#include "utils/SerializableUtils.h"

#include "utils/CultureFormat.h"

namespace utils {

using Vector3 = SerializableUtils::SerializableVector3;
using Quaternion = SerializableUtils::SerializableQuaternion;

LIMBER_REFLECT_STRUCT(SerializableUtils::SerializableVector3);
LIMBER_REFLECT_STRUCT(SerializableUtils::SerializableQuaternion);

std::string Vector3::ToString() const {
    return "[" + CultureFormat::Shortest(x) + ", " + CultureFormat::Shortest(y) + ", " +
           CultureFormat::Shortest(z) + "]";
}

void Vector3::Reflect(engine::reflect::Registrar<Vector3>& r) {
    // These names match the JSON keys used further down.
    r.Field("x", &Vector3::x).Field("y", &Vector3::y).Field("z", &Vector3::z);
}

std::string Quaternion::ToString() const {
    return "[" + CultureFormat::Shortest(x) + ", " + CultureFormat::Shortest(y) + ", " +
           CultureFormat::Shortest(z) + ", " + CultureFormat::Shortest(w) + "]";
}

void Quaternion::Reflect(engine::reflect::Registrar<Quaternion>& r) {
    r.Field("x", &Quaternion::x)
        .Field("y", &Quaternion::y)
        .Field("z", &Quaternion::z)
        .Field("w", &Quaternion::w);
}

// The JSON library finds these functions by argument-dependent lookup, so they must stay in the
// namespace that encloses the types.
void to_json(nlohmann::json& j, const Vector3& v) {
    j = nlohmann::json{{"x", v.x}, {"y", v.y}, {"z", v.z}};
}
void from_json(const nlohmann::json& j, Vector3& v) {
    // A missing key or a value of the wrong type throws. Components read before that are already
    // overwritten, so a failure at y leaves the new x in place.
    j.at("x").get_to(v.x);
    j.at("y").get_to(v.y);
    j.at("z").get_to(v.z);
}
void to_json(nlohmann::json& j, const Quaternion& q) {
    j = nlohmann::json{{"x", q.x}, {"y", q.y}, {"z", q.z}, {"w", q.w}};
}
void from_json(const nlohmann::json& j, Quaternion& q) {
    // Values are taken as stored, without normalising the quaternion.
    j.at("x").get_to(q.x);
    j.at("y").get_to(q.y);
    j.at("z").get_to(q.z);
    j.at("w").get_to(q.w);
}

}  // namespace utils
