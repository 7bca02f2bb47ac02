/*
 * Finds an id's position by scanning or through a table with one slot for each 16-bit id. A lookup
 * first passes through Ready, which compares the array's length with the length last indexed,
 * drops a stale table and builds a new one when the array is long enough. Only the length is
 * compared, so a change that keeps it, such as swapping two ids, would go unnoticed.
 */
#include "storage/IdIndex.h"

namespace storage {

size_t IdIndex::ScanFront(const std::vector<uint16_t>& ids, uint16_t id) {
    for (size_t i = 0; i < ids.size(); ++i) {
        if (ids[i] == id)
            return i;
    }
    return NotFound;
}

size_t IdIndex::ScanBack(const std::vector<uint16_t>& ids, uint16_t id) {
    // The decrement is part of the test, so the first pass looks at the last entry and an empty
    // array never enters the loop.
    for (size_t i = ids.size(); i-- > 0;) {
        if (ids[i] == id)
            return i;
    }
    return NotFound;
}

bool IdIndex::Ready(const std::vector<uint16_t>& ids) {
    if (state_ != State::None && indexedSize_ != ids.size())
        Reset();
    if (state_ == State::None && ids.size() >= Threshold) {
        table_.assign(size_t{1} << 16, Absent);
        state_ = State::Table;
        for (size_t i = 0; i < ids.size(); ++i) {
            if (table_[ids[i]] != Absent) {
                // A slot holds one position, so a repeated id rules the table out. Remembering
                // this state spares later lookups another attempt at building it.
                state_ = State::Duplicates;
                table_.clear();
                table_.shrink_to_fit();
                break;
            }
            table_[ids[i]] = static_cast<uint16_t>(i);
        }
        indexedSize_ = ids.size();
    }
    return state_ == State::Table;
}

size_t IdIndex::FindFirst(const std::vector<uint16_t>& ids, uint16_t id) {
    if (!Ready(ids))
        return ScanFront(ids, id);
    const uint16_t at = table_[id];
    return at == Absent ? NotFound : at;
}

size_t IdIndex::FindLast(const std::vector<uint16_t>& ids, uint16_t id) {
    // Without duplicates the first occurrence is the last.
    if (!Ready(ids))
        return ScanBack(ids, id);
    const uint16_t at = table_[id];
    return at == Absent ? NotFound : at;
}

void IdIndex::Appended(const std::vector<uint16_t>& ids) {
    if (state_ == State::None)
        return;
    if (indexedSize_ + 1 != ids.size()) {
        Reset();
        return;
    }
    indexedSize_ = ids.size();
    // With duplicates only the length is updated, as one more id cannot make the repeated ones
    // unique.
    if (state_ == State::Table)
        table_[ids.back()] = static_cast<uint16_t>(ids.size() - 1);
}

void IdIndex::Removed(const std::vector<uint16_t>& ids, size_t position, uint16_t removedId) {
    // A removed duplicate may leave the section unique again, and a section
    // that has shrunk well below the threshold no longer pays for its table.
    if (state_ != State::Table || indexedSize_ != ids.size() + 1 || ids.size() < Threshold / 2) {
        Reset();
        return;
    }
    indexedSize_ = ids.size();
    table_[removedId] = Absent;
    // The entries behind the gap have moved down by one: erasing position 10 of 40 rewrites the
    // slots of the ids now at 10 to 38.
    for (size_t i = position; i < ids.size(); ++i)
        table_[ids[i]] = static_cast<uint16_t>(i);
}

void IdIndex::Reset() {
    state_ = State::None;
    indexedSize_ = 0;
    table_.clear();
    table_.shrink_to_fit();
}

}  // namespace storage
