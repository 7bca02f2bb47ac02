#pragma once

namespace storage {

// Reads values of one type, one per call, from a shared position.
template <typename T>
class IByteReader {
  public:
    virtual ~IByteReader() = default;
    // The next value, or the type's fallback (0, or the empty string) without
    // moving when IsAbleToRead() is false.
    virtual T Read() = 0;
    // True when enough bytes remain for one more value.
    virtual bool IsAbleToRead() const = 0;
};

}  // namespace storage
