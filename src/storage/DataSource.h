#pragma once
// The content of a savable store: seven sections, one per value type, each an
// id array and a value array of equal length, in a fixed order that the file,
// the memory layout and every operation share.
//
// Invariants after every store operation: each section's count equals the
// length of both of its arrays; the id at a position names the value at the
// same position; entries stand in the order their ids were first stored; an
// id occurs at most once in a section (a damaged file may break the last one:
// see SavableFormat). Sections are independent: one id may name an Int and a
// String at once.
//
// Copying a DataSource copies the arrays: a copy is a snapshot that later
// changes to the store never reach.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace storage {

enum class Section { Int, UInt, Long, ULong, Float, Double, String };

inline constexpr std::array<Section, 7> AllSections = {Section::Int,   Section::UInt,  Section::Long,
                                                       Section::ULong, Section::Float, Section::Double,
                                                       Section::String};

// "Int", "UInt", ... as the sections are named in messages and in the tool.
std::string_view SectionName(Section section);
// Case-insensitive inverse of SectionName; false when no section has the name.
bool SectionFromName(std::string_view name, Section& section);

struct DataSource {
    uint16_t CountInts = 0;
    uint16_t CountUInts = 0;
    uint16_t CountLong = 0;
    uint16_t CountULong = 0;
    uint16_t CountFloat = 0;
    uint16_t CountDouble = 0;
    uint16_t CountString = 0;

    std::vector<uint16_t> IntIds;
    std::vector<int32_t> Ints;
    std::vector<uint16_t> UIntIds;
    std::vector<uint32_t> UInts;
    std::vector<uint16_t> LongIds;
    std::vector<int64_t> Longs;
    std::vector<uint16_t> ULongIds;
    std::vector<uint64_t> ULongs;
    std::vector<uint16_t> FloatIds;
    std::vector<float> Floats;
    std::vector<uint16_t> DoubleIds;
    std::vector<double> Doubles;
    std::vector<uint16_t> StringIds;
    std::vector<std::string> Strings;

    bool operator==(const DataSource&) const = default;
};

// Calls f(section, count, ids, values) for each section in file order. Works
// on const and non-const sources; `values` has the section's own type.
template <typename Source, typename F>
void ForEachSection(Source& d, F&& f) {
    f(Section::Int, d.CountInts, d.IntIds, d.Ints);
    f(Section::UInt, d.CountUInts, d.UIntIds, d.UInts);
    f(Section::Long, d.CountLong, d.LongIds, d.Longs);
    f(Section::ULong, d.CountULong, d.ULongIds, d.ULongs);
    f(Section::Float, d.CountFloat, d.FloatIds, d.Floats);
    f(Section::Double, d.CountDouble, d.DoubleIds, d.Doubles);
    f(Section::String, d.CountString, d.StringIds, d.Strings);
}

}  // namespace storage
