#pragma once
// One reader per value type of the store's file, all little-endian. A reader
// asked past the end gives 0 (or the empty string) and leaves the position
// alone, so a short file reads as short sections padded with zeros.
#include <cstddef>
#include <cstdint>
#include <string>

#include "storage/ByteCursor.h"
#include "storage/IByteReader.h"

namespace storage {

// Shared by the fixed-width readers: `Width` bytes, assembled little-endian
// into an unsigned integer, then reinterpreted as T.
template <typename T, size_t Width>
class FixedWidthReader : public IByteReader<T> {
  public:
    explicit FixedWidthReader(ByteCursor& reader) : _reader(reader) {}
    bool IsAbleToRead() const override { return _reader.Has(Width); }
    T Read() override;

  protected:
    ByteCursor& _reader;
};

class UShortReader final : public FixedWidthReader<uint16_t, 2> {
    using FixedWidthReader::FixedWidthReader;
};
class IntReader final : public FixedWidthReader<int32_t, 4> {
    using FixedWidthReader::FixedWidthReader;
};
class UIntReader final : public FixedWidthReader<uint32_t, 4> {
    using FixedWidthReader::FixedWidthReader;
};
class LongReader final : public FixedWidthReader<int64_t, 8> {
    using FixedWidthReader::FixedWidthReader;
};
class ULongReader final : public FixedWidthReader<uint64_t, 8> {
    using FixedWidthReader::FixedWidthReader;
};
class FloatReader final : public FixedWidthReader<float, 4> {
    using FixedWidthReader::FixedWidthReader;
};
class DoubleReader final : public FixedWidthReader<double, 8> {
    using FixedWidthReader::FixedWidthReader;
};

// A byte count in 7-bit groups (least significant first, top bit set while
// more follow), then that many bytes of UTF-8, kept as they are.
//
// A prefix that is cut off, longer than five groups, above 2^31 - 1, or that
// announces more bytes than remain cannot be trusted, and nothing after it can
// be located either: the reader then gives the empty string, moves to the end
// and reports IsDamaged(), so every later read of the file gives fallbacks.
class StringReader final : public IByteReader<std::string> {
  public:
    // Largest length a prefix may carry: the writer's limit as well.
    static constexpr uint32_t MaxLength = 0x7FFF'FFFF;

    explicit StringReader(ByteCursor& reader) : _reader(reader) {}
    bool IsAbleToRead() const override { return _reader.Has(1); }
    std::string Read() override;

    bool IsDamaged() const { return _damagedAt != NotDamaged; }
    // Byte offset of the damaged prefix in the file.
    size_t DamagedAt() const { return _damagedAt; }

  private:
    static constexpr size_t NotDamaged = static_cast<size_t>(-1);
    ByteCursor& _reader;
    size_t _damagedAt = NotDamaged;
};

}  // namespace storage
