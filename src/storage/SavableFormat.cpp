#include "storage/SavableFormat.h"

#include <fmt/format.h>

#include <bit>
#include <stdexcept>
#include <type_traits>

#include "storage/ByteCursor.h"
#include "storage/ByteReaders.h"
#include "storage/SavableAPIUtils.h"

namespace storage {
namespace {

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
    const auto bits = std::bit_cast<Bits>(value);
    for (size_t i = 0; i < sizeof(T); ++i)
        out.push_back(static_cast<uint8_t>(bits >> (8 * i)));
}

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
    if (bytes.empty()) {
        // No file at all, or a new one: seven empty sections, nothing wrong.
        into = DataSource{};
        return into;
    }
    ByteCursor cursor(bytes);
    UShortReader ushorts(cursor);

    ForEachSection(into, [&](Section section, uint16_t& count, std::vector<uint16_t>& ids, auto& values) {
        using T = typename std::remove_reference_t<decltype(values)>::value_type;
        typename ReaderFor<T>::type reader(cursor);
        const bool shortBefore = cursor.RanShort();

        count = ushorts.Read();
        values = SavableAPIUtils::Create(count, reader);
        if constexpr (std::is_same_v<T, std::string>) {
            if (reader.IsDamaged()) {
                report.Damaged = true;
                report.Detail = fmt::format(
                    "the length prefix of a text at byte {} runs past the end or is malformed, so the ids of "
                    "the "
                    "String section ({} entries announced) cannot be found; that section is read as empty",
                    reader.DamagedAt(), count);
                count = 0;
                values.clear();
                ids.clear();
                return;
            }
        }
        ids = SavableAPIUtils::Create(count, ushorts);

        if (cursor.RanShort() && !shortBefore) {
            report.RanShort = true;
            report.Detail = fmt::format(
                "the file ends inside the {} section ({} entries announced); the missing values and ids read "
                "as "
                "zero",
                SectionName(section), count);
        }
    });
    return into;
}

std::vector<uint8_t> EncodeDataSource(const DataSource& source) {
    size_t size = 0;
    ForEachSection(source, [&](Section section, uint16_t count, const std::vector<uint16_t>& ids,
                               const auto& values) {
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
