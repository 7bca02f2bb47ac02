#pragma once
// One pool per key object and object type for the whole run. Keys are
// compared by identity: two keys equal in value are two pools. `onMissing`
// is expected to make an object and put it in with SetInPool(id, ...); that
// object is then told OnEnterPool and, on being handed out, OnExitPool.
// When it puts nothing in for the key, GetFromPool logs an error and returns
// null. Destroyed engine objects are dropped, never handed out.
#include <algorithm>
#include <functional>
#include <type_traits>
#include <vector>

#include "engine/core/Log.h"
#include "framework/pool/IPoolObject.h"
#include "framework/pool/PoolEntry.h"

namespace framework {

template <typename Q, typename T>
class PoolWithSO {
    static_assert(std::is_base_of_v<IPoolObject, T>, "pooled objects implement IPoolObject");

  public:
    struct PoolObj {
        const Q* Id = nullptr;
        std::vector<PoolEntry<T>> List;
    };

    static T* GetFromPool(const Q* id, const std::function<void()>& onMissing) {
        PoolObj* record = Find(id);
        if (!record || record->List.empty()) {
            if (onMissing)
                onMissing();
            record = Find(id);
        }
        if (!record || record->List.empty()) {
            engine::Log::Error("PoolWithSO: nothing was put in the pool for the key after onMissing");
            return nullptr;
        }
        T* obj = record->List.front().object;
        record->List.erase(record->List.begin());
        obj->OnExitPool();
        return obj;
    }

    static void SetInPool(const Q* id, T* obj) {
        if (!obj)
            return;
        obj->OnEnterPool();
        PoolObj* record = Find(id);
        if (!record) {
            PoolObj fresh;
            fresh.Id = id;
            fresh.List.emplace_back(obj);
            _pool().push_back(std::move(fresh));
            return;
        }
        if (std::none_of(record->List.begin(), record->List.end(),
                         [obj](const PoolEntry<T>& e) { return e.object == obj; }))
            record->List.emplace_back(obj);
    }

    // Removes every key with its objects, without telling the objects.
    static void ForceClearAll() { _pool().clear(); }

    static size_t Count(const Q* id) {
        PoolObj* record = Find(id);
        return record ? record->List.size() : 0;
    }

  private:
    static std::vector<PoolObj>& _pool() {
        static std::vector<PoolObj> pool;
        return pool;
    }
    // The record of `id`, its destroyed objects dropped.
    static PoolObj* Find(const Q* id) {
        for (PoolObj& record : _pool()) {
            if (record.Id == id) {
                std::erase_if(record.List, [](const PoolEntry<T>& e) { return !e.Live(); });
                return &record;
            }
        }
        return nullptr;
    }
};

}  // namespace framework
