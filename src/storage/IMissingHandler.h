#pragma once

namespace storage {

// Told how long the game was away, when a MissingDetector notices a gap.
class IMissingHandler {
  public:
    virtual ~IMissingHandler() = default;
    virtual void OnMissing(double secondMissing) = 0;
};

}  // namespace storage
