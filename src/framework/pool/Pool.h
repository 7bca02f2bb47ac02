#pragma once
// One pool per object type for the whole run. Objects come out in the order
// they went in. Putting an object in tells it OnEnterPool (also when it is
// already pooled, where it is still stored once); taking one out tells it
// OnExitPool, while an object made anew by `onMissing` is returned untold.
// Destroyed engine objects are dropped, never handed out.
#include <algorithm>
#include <functional>
#include <type_traits>
#include <vector>

#include "framework/pool/IPoolObject.h"
#include "framework/pool/PoolEntry.h"

namespace framework {

template <typename T>
class Pool {
    static_assert(std::is_base_of_v<IPoolObject, T>, "pooled objects implement IPoolObject");

  public:
    static T* GetFromPool(const std::function<T*()>& onMissing) {
        std::vector<PoolEntry<T>>& pool = _pool();
        DropDead(pool);
        if (pool.empty())
            return onMissing ? onMissing() : nullptr;
        T* obj = pool.front().object;
        pool.erase(pool.begin());
        obj->OnExitPool();
        return obj;
    }

    static void SetInPool(T* obj) {
        if (!obj)
            return;
        obj->OnEnterPool();
        std::vector<PoolEntry<T>>& pool = _pool();
        DropDead(pool);
        if (std::none_of(pool.begin(), pool.end(), [obj](const PoolEntry<T>& e) { return e.object == obj; }))
            pool.emplace_back(obj);
    }

    // Empties the pool without telling the objects.
    static void ForceClearAll() { _pool().clear(); }

    static size_t Count() {
        DropDead(_pool());
        return _pool().size();
    }

  private:
    static std::vector<PoolEntry<T>>& _pool() {
        static std::vector<PoolEntry<T>> pool;
        return pool;
    }
    static void DropDead(std::vector<PoolEntry<T>>& pool) {
        std::erase_if(pool, [](const PoolEntry<T>& e) { return !e.Live(); });
    }
};

}  // namespace framework
