#pragma once
#include <cstdint>

#include "storage/DataSource.h"

namespace storage {

// What the auto-save worker reads from a store, from its own thread. Both
// calls must be safe against the store's owner changing it concurrently.
class ISavableContainer {
  public:
    virtual ~ISavableContainer() = default;
    // Number of changes made so far. Raised only once a change is complete,
    // so a snapshot taken after reading n holds at least the first n changes.
    virtual uint64_t SavedTimes() const = 0;
    // A consistent snapshot of the content.
    virtual storage::DataSource DataSource() const = 0;
};

}  // namespace storage
