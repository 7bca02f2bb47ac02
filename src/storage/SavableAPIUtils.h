#pragma once
// The section operations, one generic family for all seven value types.
// A section is a count and two arrays of that length (see DataSource).
//
// Order and duplicate rules: Update and GetValue act on the first entry of an
// id, Delete on the last; new ids are appended, so entries keep the order in
// which their ids were first stored. The arrays grow by amortised doubling.
// An index, when given, only makes the lookups cheaper: the results are those
// of a plain scan.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "storage/IByteReader.h"
#include "storage/IdIndex.h"

namespace storage {

enum class UpdateResult { Overwritten, Appended, Full };

struct SavableAPIUtils {
    // A section's count is 16-bit: a 65,536th entry cannot be represented.
    static constexpr size_t MaxEntries = 0xFFFF;

    // `count` values read in order from `reader`.
    template <typename T>
    static std::vector<T> Create(uint16_t count, IByteReader<T>& reader) {
        std::vector<T> values;
        values.reserve(count);
        for (uint16_t i = 0; i < count; ++i)
            values.push_back(reader.Read());
        return values;
    }

    // Overwrites the first entry of `id`, or appends one. A full section is
    // left as it was and gives Full.
    template <typename T>
    static UpdateResult Update(uint16_t& count, std::vector<uint16_t>& ids, std::vector<T>& values,
                               uint16_t id, T value, IdIndex* index = nullptr) {
        const size_t at = Find(ids, id, index);
        if (at != IdIndex::NotFound) {
            values[at] = std::move(value);
            return UpdateResult::Overwritten;
        }
        if (ids.size() >= MaxEntries)
            return UpdateResult::Full;
        // Both reserved first, so that a failed allocation leaves the arrays
        // of equal length.
        Reserve(ids, ids.size() + 1);
        Reserve(values, values.size() + 1);
        ids.push_back(id);
        values.push_back(std::move(value));
        count = static_cast<uint16_t>(ids.size());
        if (index)
            index->Appended(ids);
        return UpdateResult::Appended;
    }

    // Removes the last entry of `id`; false, changing nothing, when absent.
    template <typename T>
    static bool Delete(std::vector<uint16_t>& ids, std::vector<T>& values, uint16_t& count, uint16_t id,
                       IdIndex* index = nullptr) {
        const size_t at = index ? index->FindLast(ids, id) : IdIndex::ScanBack(ids, id);
        if (at == IdIndex::NotFound)
            return false;
        ids.erase(ids.begin() + static_cast<std::ptrdiff_t>(at));
        values.erase(values.begin() + static_cast<std::ptrdiff_t>(at));
        count = static_cast<uint16_t>(ids.size());
        if (index)
            index->Removed(ids, at, id);
        return true;
    }

    // The value of the first entry of `id`; otherwise `defaultValue`, after
    // appending it as the entry of `id` (unless the section is full). `result`,
    // when given, tells which happened.
    template <typename T>
    static T GetValue(uint16_t& count, std::vector<uint16_t>& ids, std::vector<T>& values, uint16_t id,
                      T defaultValue, IdIndex* index = nullptr, UpdateResult* result = nullptr) {
        const size_t at = Find(ids, id, index);
        if (at != IdIndex::NotFound) {
            if (result)
                *result = UpdateResult::Overwritten;
            return values[at];
        }
        const UpdateResult added = Update(count, ids, values, id, defaultValue, index);
        if (result)
            *result = added;
        return defaultValue;
    }

    // Position of the first entry of `id`, or IdIndex::NotFound.
    static size_t Find(const std::vector<uint16_t>& ids, uint16_t id, IdIndex* index) {
        return index ? index->FindFirst(ids, id) : IdIndex::ScanFront(ids, id);
    }

  private:
    template <typename V>
    static void Reserve(std::vector<V>& v, size_t size) {
        if (v.capacity() < size)
            v.reserve(std::max(size, v.capacity() * 2));
    }
};

}  // namespace storage
