/*
 * Gives each object its instance id and shared liveness flag, and turns a destroy request into a
 * queue entry instead of freeing anything on the spot.
 */
#include "engine/core/Object.h"

#include <cxxabi.h>

#include <cstdlib>

#include "engine/core/DestroyQueue.h"

namespace engine {
namespace {
int64_t g_nextInstanceId = 1;
}

Object::Object() : Object(std::string()) {}

Object::Object(std::string name)
    : name_(std::move(name)), instanceId_(g_nextInstanceId++), liveness_(std::make_shared<Liveness>()) {}

Object::~Object() {
    liveness_->alive = false;
}

void Object::Destroy(Object* object) {
    if (!object || !object->IsAlive() || object->IsDestroyPending())
        return;
    // Set before queuing, so a second Destroy in the same frame stops at the check above and the
    // object is queued once.
    object->liveness_->destroyPending = true;
    DestroyQueue::Current().Push(object);
}

void Object::ResetInstanceIds() {
    g_nextInstanceId = 1;
}

std::string DemangledName(const std::type_info& type) {
    int status = 0;
    char* raw = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string name = (status == 0 && raw) ? raw : type.name();
    // The demangler allocates with malloc; on failure this is free(nullptr), which does nothing.
    std::free(raw);
    const size_t colon = name.rfind("::");
    return colon == std::string::npos ? name : name.substr(colon + 2);
}

std::string TypeNameOf(const Object& object) {
    return DemangledName(typeid(object));
}

}  // namespace engine
