/*
 * Converts the seven sections of a store to and from the bytes of its file. Decoding moves one
 * cursor through the sections in order and picks each value reader by the section's value type. No
 * section records where the next one begins, so the first cut or broken prefix ends the walk, and
 * a shared flag leaves the later sections empty. Encoding goes over the sections twice, first to
 * check the arrays and add up the size, then to append the bytes, so a mismatch throws before any
 * output exists.
 */
#include "storage/SavableFormat.h"

#include <fmt/format.h>

#include <algorithm>
#include <bit>
#include <stdexcept>
#include <type_traits>

#include "storage/ByteCursor.h"
#include "storage/ByteReaders.h"
#include "storage/SavableAPIUtils.h"

namespace storage {
namespace {

// Maps a section's value type to the reader that decodes it. The primary template has no
// definition, so a section with a value type not listed here fails to compile instead of being
// read at a wrong width.
template <typename T>
struct ReaderFor;
template <>
struct ReaderFor<int32_t> {
    using type = IntReader;
};
template <>
struct ReaderFor<uint32_t> {
    using type = UIntReader;
};
template <>
struct ReaderFor<int64_t> {
    using type = LongReader;
};
template <>
struct ReaderFor<uint64_t> {
    using type = ULongReader;
};
template <>
struct ReaderFor<float> {
    using type = FloatReader;
};
template <>
struct ReaderFor<double> {
    using type = DoubleReader;
};
template <>
struct ReaderFor<std::string> {
    using type = StringReader;
};

template <typename T>
void PutLittleEndian(std::vector<uint8_t>& out, T value) {
    using Bits =
        std::conditional_t<sizeof(T) == 2, uint16_t, std::conditional_t<sizeof(T) == 4, uint32_t, uint64_t>>;
    // Takes the bit pattern as an unsigned value, so the shifts below give the same bytes on a
    // machine of any byte order. The int32_t -2 becomes FE FF FF FF.
    const auto bits = std::bit_cast<Bits>(value);
    for (size_t i = 0; i < sizeof(T); ++i)
        out.push_back(static_cast<uint8_t>(bits >> (8 * i)));
}

// Bytes that the length prefix of a text takes: one for each 7-bit group in use and at least one,
// so 127 gives 1 and 128 gives 2. It must agree with the loop in PutString, or the reserved size
// is off.
size_t PrefixSize(size_t length) {
    size_t size = 1;
    for (length >>= 7; length != 0; length >>= 7)
        ++size;
    return size;
}

void PutString(std::vector<uint8_t>& out, const std::string& text) {
    if (text.size() > StringReader::MaxLength)
        throw std::length_error(fmt::format("a text of {} bytes is too long for the file (at most {})",
                                            text.size(), StringReader::MaxLength));
    auto length = static_cast<uint32_t>(text.size());
    // Low group first, with the high bit set while more groups follow: 300 gives 0x2C with 2 still
    // to come, so the bytes are AC 02. Testing at the end lets an empty text still write its
    // single zero byte.
    do {
        auto group = static_cast<uint8_t>(length & 0x7F);
        length >>= 7;
        if (length != 0)
            group |= 0x80;
        out.push_back(group);
    } while (length != 0);
    out.insert(out.end(), text.begin(), text.end());
}

template <typename T>
size_t EncodedSize(const std::vector<T>& values) {
    if constexpr (std::is_same_v<T, std::string>) {
        size_t size = 0;
        for (const auto& text : values)
            size += PrefixSize(text.size()) + text.size();
        return size;
    } else {
        return values.size() * sizeof(T);
    }
}

}  // namespace

DataSource& DecodeDataSource(std::span<const uint8_t> bytes, DataSource& into, ReadReport& report) {
    report = ReadReport{};
    // After a stop the walk skips the remaining sections without touching them, so it is this
    // reset that makes them empty.
    into = DataSource{};
    if (bytes.empty()) {
        // No file at all, or a new one: seven empty sections, nothing wrong.
        return into;
    }
    ByteCursor cursor(bytes);
    UShortReader ushorts(cursor);
    bool stopped = false;  // the bytes ran out or cannot be followed: later sections stay empty

    ForEachSection(into, [&](Section section, uint16_t& count, std::vector<uint16_t>& ids, auto& values) {
        using T = typename std::remove_reference_t<decltype(values)>::value_type;
        if (stopped)
            return;
        const size_t sectionStart = cursor.Position();
        if (!cursor.Has(2)) {
            stopped = true;
            report.RanShort = true;
            report.Detail = fmt::format(
                "the file ends at byte {}, where the {} section's count should be; that "
                "section and the ones after it are read as empty",
                bytes.size(), SectionName(section));
            return;
        }
        const uint16_t announced = ushorts.Read();
        typename ReaderFor<T>::type reader(cursor);
        values = SavableAPIUtils::Create(announced, reader);
        if constexpr (std::is_same_v<T, std::string>) {
            if (reader.IsDamaged()) {
                stopped = true;
                report.Damaged = true;
                report.Detail = fmt::format(
                    "the length prefix of a text at byte {} runs past the end or is malformed, so the ids of "
                    "the String section ({} entries announced) cannot be found; that section is read as "
                    "empty",
                    reader.DamagedAt(), announced);
                // The ids and the count of this section are still empty from the reset at the top,
                // so clearing the values makes all three agree again.
                values.clear();
                return;
            }
        }
        // Values came whole only if the cursor did not run short while
        // reading them; ids follow them, so a cut among the values leaves
        // no entry whole.
        const bool valuesWhole = !cursor.RanShort();
        // Halving rounds down, so a lone last byte is not taken for an id. With 3 Int entries
        // announced, their 12 value bytes present and 5 bytes left, 2 ids are read, the values are
        // cut to 2 and the count becomes 2.
        const size_t idsAvailable = valuesWhole ? std::min<size_t>(announced, cursor.Remaining() / 2) : 0;
        ids.clear();
        ids.reserve(idsAvailable);
        for (size_t i = 0; i < idsAvailable; ++i)
            ids.push_back(ushorts.Read());
        if (idsAvailable == announced) {
            count = announced;
            return;
        }
        stopped = true;
        report.RanShort = true;
        values.resize(idsAvailable);
        count = static_cast<uint16_t>(idsAvailable);
        report.Detail = fmt::format(
            "the file ends at byte {}, inside the {} section that starts at byte {} and announces {} "
            "entries; "
            "the {} whole ones are kept and the sections after it are read as empty",
            bytes.size(), SectionName(section), sectionStart, announced, idsAvailable);
    });

    // Runs only when all seven sections came whole, so a report has at most one of its three flags
    // set and Detail is written at most once.
    if (!stopped) {
        const size_t end = cursor.Position();
        const auto rest = bytes.subspan(end);
        const auto nonZero = std::find_if(rest.begin(), rest.end(), [](uint8_t b) { return b != 0; });
        if (nonZero != rest.end()) {
            report.TrailingBytes = true;
            report.Detail = fmt::format(
                "{} bytes follow the last section (at byte {}) and not all are zero (byte {} is 0x{:02X}); "
                "the sections are whole, the extra bytes are not part of them",
                rest.size(), end, end + static_cast<size_t>(nonZero - rest.begin()), *nonZero);
        }
    }
    return into;
}

std::vector<uint8_t> EncodeDataSource(const DataSource& source) {
    size_t size = 0;
    ForEachSection(source, [&](Section section, uint16_t count, const std::vector<uint16_t>& ids,
                               const auto& values) {
        // The reader finds the ids by the count alone, so a mismatch written out would shift
        // everything after it.
        if (ids.size() != count || values.size() != count)
            throw std::logic_error(fmt::format("the {} section holds {} ids and {} values for a count of {}",
                                               SectionName(section), ids.size(), values.size(), count));
        size += 2 + EncodedSize(values) + 2 * ids.size();
    });

    std::vector<uint8_t> out;
    out.reserve(size);
    ForEachSection(source,
                   [&](Section, uint16_t count, const std::vector<uint16_t>& ids, const auto& values) {
                       PutLittleEndian(out, count);
                       for (const auto& value : values) {
                           if constexpr (std::is_same_v<std::remove_cvref_t<decltype(value)>, std::string>)
                               PutString(out, value);
                           else
                               PutLittleEndian(out, value);
                       }
                       for (uint16_t id : ids)
                           PutLittleEndian(out, id);
                   });
    return out;
}

}  // namespace storage
