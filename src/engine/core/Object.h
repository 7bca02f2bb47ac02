#pragma once
// Base of everything the engine can destroy: entities, components, data
// assets and framework services. Liveness is a shared flag so that weak
// handles (Ref<T>) can tell a destroyed object from a live one without
// touching its memory.
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>

namespace engine {

struct Liveness {
    bool alive = true;
    // Set by Destroy(); the object stays usable until the end of the frame.
    bool destroyPending = false;
};

class Object {
  public:
    Object();
    explicit Object(std::string name);
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    const std::string& Name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    int64_t InstanceId() const { return instanceId_; }

    // False once the object has been destroyed (after the deferred destruction
    // at the end of the frame, or immediately for objects destroyed directly).
    bool IsAlive() const { return liveness_->alive; }
    bool IsDestroyPending() const { return liveness_->destroyPending; }
    const std::shared_ptr<Liveness>& LivenessFlag() const { return liveness_; }

    // Schedules destruction at the end of the current frame. Entities take
    // their children and components with them.
    static void Destroy(Object* object);

    // Restarts instance ids at 1, so that runs with the same content number
    // their objects the same way (ids may appear in logs).
    static void ResetInstanceIds();

  protected:
    // Called by owners right before the memory goes: flips the liveness flag.
    void MarkDead() { liveness_->alive = false; }
    friend class Scene;
    friend class Entity;
    friend class DestroyQueue;
    friend class Runtime;

  private:
    std::string name_;
    int64_t instanceId_;
    std::shared_ptr<Liveness> liveness_;
};

class RefBinder;

// What every Ref holds, whatever its type: the object, already converted to
// the handle's type, and the object's liveness flag. Untyped so that code
// filling many handles of one type with one object (the injection
// container, thousands of components at a scene start) can bind each
// without a conversion or a call per handle; only RefBinder writes it.
class RefState {
  protected:
    RefState() = default;
    RefState(const RefState&) = default;
    RefState(RefState&&) noexcept = default;
    RefState& operator=(const RefState&) = default;
    RefState& operator=(RefState&&) noexcept = default;
    ~RefState() = default;

    void* ptr_ = nullptr;
    std::shared_ptr<Liveness> flag_;

  private:
    friend class RefBinder;
};

// Weak handle to an Object. Reads as empty once the object is destroyed, so a
// handler, callback or routine whose target is gone is skipped instead of
// being called on freed memory. Copyable, cheap, main-thread only.
// T may also be an interface that is not an Object itself: the handle then
// follows the Object that implements it, and holds none for an object that is
// not an Object at all.
template <typename T>
class Ref : public RefState {
  public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* object) { Reset(object); }
    template <typename U, typename = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) {
        Reset(other.Get());
    }

    void Reset(T* object = nullptr) {
        const Object* owner = nullptr;
        if constexpr (std::is_base_of_v<Object, T>) {
            owner = object;
        } else {
            owner = dynamic_cast<const Object*>(object);
        }
        // Branches, not a conditional expression: that would copy the flag
        // into a temporary first and move it in.
        if (owner) {
            ptr_ = const_cast<void*>(static_cast<const void*>(object));
            flag_ = owner->LivenessFlag();
        } else {
            ptr_ = nullptr;
            flag_.reset();
        }
    }

    T* Get() const { return (flag_ && flag_->alive) ? static_cast<T*>(ptr_) : nullptr; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    // True when the handle was bound to an object at some point.
    bool WasBound() const { return flag_ != nullptr; }

    template <typename U>
    bool operator==(const Ref<U>& other) const {
        return static_cast<const void*>(Get()) == static_cast<const void*>(other.Get());
    }
    bool operator==(std::nullptr_t) const { return Get() == nullptr; }
    bool operator==(const T* other) const { return Get() == other; }
};

// Binds a handle through its untyped state. `held` must be what a Ref of
// the handle's own type holds for the object: the object converted to that
// type, as void* (reflect's MarkInfo::asHeld gives it); `flag` is the
// object's LivenessFlag().
class RefBinder {
  public:
    static void Bind(RefState& ref, void* held, const std::shared_ptr<Liveness>& flag) {
        ref.ptr_ = held;
        ref.flag_ = flag;
    }
};

// Demangled dynamic class name, without namespaces ("engine::Camera" -> "Camera").
std::string TypeNameOf(const Object& object);
std::string DemangledName(const std::type_info& type);

// True when `object` is a live object; null and destroyed both read as none.
inline bool IsAlive(const Object* object) {
    return object && object->IsAlive();
}

}  // namespace engine
