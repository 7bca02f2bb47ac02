#pragma once
// Plain copies of a 3-vector and a quaternion for records written as JSON
// (the preferences store's record strings, content fields): components in
// the order x, y, z (, w), converting to and from the engine's types.
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/Math.h"
#include "engine/reflect/Reflect.h"

namespace utils {

class SerializableUtils {
  public:
    struct SerializableVector3 {
        float x = 0, y = 0, z = 0;

        SerializableVector3() = default;
        SerializableVector3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
        SerializableVector3(const engine::Vec3& v) : x(v.x), y(v.y), z(v.z) {}
        operator engine::Vec3() const { return {x, y, z}; }
        bool operator==(const SerializableVector3&) const = default;

        // "[x, y, z]", each component in its shortest text.
        std::string ToString() const;
        static void Reflect(engine::reflect::Registrar<SerializableVector3>& r);
    };

    struct SerializableQuaternion {
        // Identity by default, so an unset record is a valid rotation.
        float x = 0, y = 0, z = 0, w = 1;

        SerializableQuaternion() = default;
        SerializableQuaternion(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
        SerializableQuaternion(const engine::Quat& q) : x(q.x), y(q.y), z(q.z), w(q.w) {}
        operator engine::Quat() const { return engine::Quat(w, x, y, z); }
        bool operator==(const SerializableQuaternion&) const = default;

        // "[x, y, z, w]".
        std::string ToString() const;
        static void Reflect(engine::reflect::Registrar<SerializableQuaternion>& r);
    };
};

// The plain-record form: {"x": .., "y": .., "z": ..} (and "w"). Reading a
// record with a field missing or not a number throws nlohmann's type or
// out-of-range error naming the field.
void to_json(nlohmann::json& j, const SerializableUtils::SerializableVector3& v);
void from_json(const nlohmann::json& j, SerializableUtils::SerializableVector3& v);
void to_json(nlohmann::json& j, const SerializableUtils::SerializableQuaternion& q);
void from_json(const nlohmann::json& j, SerializableUtils::SerializableQuaternion& q);

}  // namespace utils
