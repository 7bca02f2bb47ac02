/*
 * Decodes numbers and length-prefixed strings from a shared cursor, whose position each successful
 * read moves on for the next reader. The cursor does not check its bounds, so a reader must do so
 * before taking bytes. A number that does not fit takes nothing, while a broken string prefix uses
 * up the rest, so that later readers find no bytes.
 */
#include "storage/ByteReaders.h"

#include <bit>
#include <type_traits>

namespace storage {

template <typename T, size_t Width>
T FixedWidthReader<T, Width>::Read() {
    if (!IsAbleToRead()) {
        _reader.MarkShort();
        return T{};
    }
    using Bits = std::conditional_t<Width == 2, uint16_t, std::conditional_t<Width == 4, uint32_t, uint64_t>>;
    static_assert(sizeof(Bits) == sizeof(T));
    const uint8_t* at = _reader.Take(Width);
    Bits bits = 0;
    // Byte i lands at bit 8 * i whatever the host's byte order: the bytes 0x34 0x12 give 0x1234.
    for (size_t i = 0; i < Width; ++i)
        bits = static_cast<Bits>(bits | static_cast<Bits>(static_cast<Bits>(at[i]) << (8 * i)));
    return std::bit_cast<T>(bits);
}

template class FixedWidthReader<uint16_t, 2>;
template class FixedWidthReader<int32_t, 4>;
template class FixedWidthReader<uint32_t, 4>;
template class FixedWidthReader<int64_t, 8>;
template class FixedWidthReader<uint64_t, 8>;
template class FixedWidthReader<float, 4>;
template class FixedWidthReader<double, 8>;

std::string StringReader::Read() {
    if (IsDamaged())
        return {};
    if (!IsAbleToRead()) {
        _reader.MarkShort();
        return {};
    }
    const size_t start = _reader.Position();
    const auto damaged = [&] {
        _damagedAt = start;
        _reader.Skip(_reader.Remaining());
        return std::string{};
    };

    uint64_t length = 0;
    for (size_t groups = 0;; ++groups) {
        if (groups == 5 || !_reader.Has(1))
            return damaged();
        const uint8_t byte = *_reader.Take(1);
        // Five groups carry up to 35 bits, hence the 64-bit length. The bytes 0xAC 0x02 give 44 +
        // (2 << 7) = 300.
        length |= static_cast<uint64_t>(byte & 0x7F) << (7 * groups);
        if ((byte & 0x80) == 0)
            break;
    }
    if (length > MaxLength || length > _reader.Remaining())
        return damaged();
    const auto* text = reinterpret_cast<const char*>(_reader.Take(static_cast<size_t>(length)));
    return std::string(text, static_cast<size_t>(length));
}

}  // namespace storage
