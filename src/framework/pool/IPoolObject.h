#pragma once

namespace framework {

// An object kept by a pool while it is not in use.
class IPoolObject {
  public:
    virtual ~IPoolObject() = default;
    // Being put into a pool (also when it is already in it).
    virtual void OnEnterPool() = 0;
    // Being handed out of a pool.
    virtual void OnExitPool() = 0;
};

}  // namespace framework
