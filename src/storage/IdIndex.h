#pragma once
// Position lookup for the ids of one section, so that finding an id costs the
// same at 65,000 entries as at ten. Small sections are scanned; from
// `Threshold` entries on, a table from id to position is built on first use
// and kept in step by the section operations.
//
// The table answers "first position of id". A section read from a damaged
// file can hold an id twice; such a section is scanned instead (first from
// the front, last from the back), exactly as without an index.
//
// The owner reports every change of the id array through Appended and
// Removed; a size it was not told about makes the index start over. Main
// thread only.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace storage {

class IdIndex {
  public:
    static constexpr size_t Threshold = 32;
    static constexpr size_t NotFound = static_cast<size_t>(-1);

    // Plain scans, for sections without an index.
    static size_t ScanFront(const std::vector<uint16_t>& ids, uint16_t id);
    static size_t ScanBack(const std::vector<uint16_t>& ids, uint16_t id);

    size_t FindFirst(const std::vector<uint16_t>& ids, uint16_t id);
    size_t FindLast(const std::vector<uint16_t>& ids, uint16_t id);

    // `ids` has just grown by one id at its end.
    void Appended(const std::vector<uint16_t>& ids);
    // `removedId` has just been erased from `ids` at `position`.
    void Removed(const std::vector<uint16_t>& ids, size_t position, uint16_t removedId);
    void Reset();

    bool HasTable() const { return state_ == State::Table; }

  private:
    enum class State { None, Table, Duplicates };
    static constexpr uint16_t Absent = 0xFFFF;  // no section holds 65,536 entries

    // True when the table may answer for `ids`.
    bool Ready(const std::vector<uint16_t>& ids);

    State state_ = State::None;
    size_t indexedSize_ = 0;
    std::vector<uint16_t> table_;
};

}  // namespace storage
