/*
 * Sorts that work on copies and leave the caller's list alone, together with the index draw shared
 * by the random-pick templates in the header.
 */
#include "utils/ListExtensionMethods.h"

#include <limits>

namespace utils {

std::vector<engine::Entity*> ListExtensionMethods::SortByDistance(const std::vector<engine::Entity*>& objects,
                                                                  const engine::Vec3& mesureFrom) {
    // Each distance is computed once, before sorting, so the comparisons don't have to fetch world
    // positions again.
    std::vector<std::pair<float, engine::Entity*>> keyed;
    keyed.reserve(objects.size());
    for (engine::Entity* e : objects) {
        // A null entry has no position: it goes last rather than crashing.
        const float distance = e ? glm::length(e->GetTransform().Position() - mesureFrom)
                                 : std::numeric_limits<float>::infinity();
        keyed.emplace_back(distance, e);
    }
    // Only the distance is compared. Comparing whole pairs would order equally far entities by
    // pointer value and lose their input order.
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<engine::Entity*> sorted;
    sorted.reserve(keyed.size());
    for (const auto& [distance, e] : keyed)
        sorted.push_back(e);
    return sorted;
}

namespace {
// Axis is the component index, 0 for x, 1 for y and 2 for z, fixed at compile time so the
// comparison needs no capture.
template <int Axis>
std::vector<engine::Vec3> SortByAxis(const std::vector<engine::Vec3>& data) {
    std::vector<engine::Vec3> sorted = data;
    if (sorted.size() < 2)
        return sorted;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const engine::Vec3& a, const engine::Vec3& b) { return a[Axis] < b[Axis]; });
    return sorted;
}
}  // namespace

std::vector<engine::Vec3> ListExtensionMethods::SortListV3X(const std::vector<engine::Vec3>& data) {
    return SortByAxis<0>(data);
}
std::vector<engine::Vec3> ListExtensionMethods::SortListV3Y(const std::vector<engine::Vec3>& data) {
    return SortByAxis<1>(data);
}
std::vector<engine::Vec3> ListExtensionMethods::SortListV3Z(const std::vector<engine::Vec3>& data) {
    return SortByAxis<2>(data);
}

// `helper` serves only to name the calling function in the exception text. Each successful call
// draws from the global generator and so affects later draws.
size_t ListExtensionMethods::RandomIndex(size_t count, const char* helper) {
    if (count == 0)
        throw std::out_of_range(std::string(helper) + ": the list is empty");
    // Range is given ints, so a larger count is capped here instead of being narrowed to a wrong
    // value.
    const int upper = count > static_cast<size_t>(std::numeric_limits<int>::max())
                          ? std::numeric_limits<int>::max()
                          : static_cast<int>(count);
    return static_cast<size_t>(engine::Random::Global().Range(0, upper));
}

}  // namespace utils
