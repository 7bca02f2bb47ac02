#pragma once
// List helpers: sorting by distance or by one vector component, random
// picks drawn from the run's shared generator, moving an item, shuffling.
//
// Index errors (an empty list to pick from, an index outside the list, an
// item that is not in it) throw std::out_of_range naming the helper; the
// list is unchanged then.
#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Clock.h"
#include "engine/core/Entity.h"
#include "engine/core/Math.h"
#include "engine/core/Random.h"

namespace utils {

class ListExtensionMethods {
  public:
    // A new list ordered by the distance of each entity's world position to
    // `mesureFrom`, nearest first; equally far entities keep their order and
    // null entries go last.
    static std::vector<engine::Entity*> SortByDistance(const std::vector<engine::Entity*>& objects,
                                                       const engine::Vec3& mesureFrom);

    template <typename T>
    static const T& GetRandomItem(const std::vector<T>& list) {
        return list[RandomIndex(list.size(), "GetRandomItem")];
    }

    template <typename T>
    static T RemoveRandomItem(std::vector<T>& list) {
        const size_t r = RandomIndex(list.size(), "RemoveRandomItem");
        T item = std::move(list[r]);
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(r));
        return item;
    }

    // Takes the item out of `oldIndex` and puts it back at newIndex - 1 when
    // it moves towards the end (the index as counted before the removal),
    // else at `newIndex`: on [a, b, c, d], Move(0, 3) gives [b, c, a, d].
    template <typename T>
    static void Move(std::vector<T>& list, int oldIndex, int newIndex) {
        const int count = static_cast<int>(list.size());
        if (oldIndex < 0 || oldIndex >= count)
            throw std::out_of_range("Move: old index " + std::to_string(oldIndex) + " is outside a list of " +
                                    std::to_string(count));
        const int insertAt = oldIndex < newIndex ? newIndex - 1 : newIndex;
        if (insertAt < 0 || insertAt > count - 1)
            throw std::out_of_range("Move: new index " + std::to_string(newIndex) + " is outside a list of " +
                                    std::to_string(count));
        T item = std::move(list[static_cast<size_t>(oldIndex)]);
        list.erase(list.begin() + oldIndex);
        list.insert(list.begin() + insertAt, std::move(item));
    }

    // The same with the first index of `item`.
    template <typename T>
    static void Move(std::vector<T>& list, const T& item, int newIndex) {
        const auto it = std::find(list.begin(), list.end(), item);
        if (it == list.end())
            throw std::out_of_range("Move: the item is not in the list");
        Move(list, static_cast<int>(it - list.begin()), newIndex);
    }

    // Ordered by one component, ascending and stable. Lists of fewer than
    // two elements come back as they are.
    static std::vector<engine::Vec3> SortListV3X(const std::vector<engine::Vec3>& data);
    static std::vector<engine::Vec3> SortListV3Y(const std::vector<engine::Vec3>& data);
    static std::vector<engine::Vec3> SortListV3Z(const std::vector<engine::Vec3>& data);

    // Fisher-Yates in place with a generator of its own, seeded from the
    // engine clock: headless runs (virtual clock) shuffle the same way every
    // time, and the run's shared generator is left alone.
    template <typename T>
    static void ShuffleList(std::vector<T>& list) {
        engine::Random rng(static_cast<uint64_t>(engine::Clock::Current().NowTicks()));
        size_t n = list.size();
        while (n > 1) {
            const size_t k = rng.NextBelow(static_cast<uint32_t>(n));
            --n;
            std::swap(list[k], list[n]);
        }
    }

  private:
    static size_t RandomIndex(size_t count, const char* helper);
};

}  // namespace utils
