#pragma once
// A read position over a borrowed byte range, shared by the readers of one
// file so that they advance together. The bytes must outlive the cursor.
#include <cstddef>
#include <cstdint>
#include <span>

namespace storage {

class ByteCursor {
  public:
    explicit ByteCursor(std::span<const uint8_t> bytes) : bytes_(bytes) {}

    size_t Position() const { return position_; }
    size_t Remaining() const { return bytes_.size() - position_; }
    bool Has(size_t width) const { return Remaining() >= width; }

    // The next `width` bytes; the caller has checked Has(width).
    const uint8_t* Take(size_t width) {
        const uint8_t* at = bytes_.data() + position_;
        position_ += width;
        return at;
    }
    void Skip(size_t width) { position_ += width; }

    // Set by a reader that was asked for a value beyond the end and gave its
    // fallback instead: the file was shorter than its counts promise.
    void MarkShort() { ranShort_ = true; }
    bool RanShort() const { return ranShort_; }

  private:
    std::span<const uint8_t> bytes_;
    size_t position_ = 0;
    bool ranShort_ = false;
};

}  // namespace storage
