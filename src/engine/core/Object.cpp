#include "engine/core/Object.h"

#include "engine/core/DestroyQueue.h"

namespace engine {
namespace {
int64_t g_nextInstanceId = 1;
}

Object::Object() : Object(std::string()) {}

Object::Object(std::string name)
    : name_(std::move(name)), instanceId_(g_nextInstanceId++), liveness_(std::make_shared<Liveness>()) {}

Object::~Object() { liveness_->alive = false; }

void Object::Destroy(Object* object) {
    if (!object || !object->IsAlive() || object->IsDestroyPending()) return;
    object->liveness_->destroyPending = true;
    DestroyQueue::Instance().Push(object);
}

void Object::ResetInstanceIds() { g_nextInstanceId = 1; }

}  // namespace engine
