/*
 * Carries out one command on a store file: dump everything as JSON, or get, set or delete a single
 * entry. RunStoreCommand parses the arguments, reads and decodes the file, then works on the
 * DataSource in memory; set and delete go on to encode and replace the whole file, while dump and
 * get return before that step. The helpers report bad input by throwing, and RunStoreCommand turns
 * each std::exception into one line on the error stream and exit code 1. Values pass through
 * ParseValue on the way in and ValueText on the way out, which share the same spellings.
 */
#include "storage/StoreTool.h"

#include <fmt/format.h>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <nlohmann/json.hpp>
#include <ostream>
#include <stdexcept>
#include <type_traits>
#include <vector>

#include "storage/SavableAPIUtils.h"

namespace storage {
namespace {

using nlohmann::ordered_json;

// Completes the error message of ParseValue. The last branch serves double; text values do not get
// here, because ParseValue returns them before any parsing.
template <typename T>
constexpr std::string_view TypeWords() {
    if constexpr (std::is_same_v<T, int32_t>)
        return "a whole number from -2147483648 to 2147483647";
    else if constexpr (std::is_same_v<T, uint32_t>)
        return "a whole number from 0 to 4294967295";
    else if constexpr (std::is_same_v<T, int64_t>)
        return "a whole number from -9223372036854775808 to 9223372036854775807";
    else if constexpr (std::is_same_v<T, uint64_t>)
        return "a whole number from 0 to 18446744073709551615";
    else if constexpr (std::is_same_v<T, float>)
        return "a number within the range of a 32-bit float (or NaN, Infinity, -Infinity)";
    else
        return "a number within the range of a 64-bit float (or NaN, Infinity, -Infinity)";
}

// Parses the whole of `text` as T, or throws naming what was expected.
template <typename T>
T ParseValue(std::string_view text, Section section) {
    if constexpr (std::is_same_v<T, std::string>) {
        return std::string(text);
    } else {
        if constexpr (std::is_floating_point_v<T>) {
            // The same three spellings that ValueText prints, so the output of a get can be given
            // back to a set.
            if (text == "NaN")
                return std::numeric_limits<T>::quiet_NaN();
            if (text == "Infinity")
                return std::numeric_limits<T>::infinity();
            if (text == "-Infinity")
                return -std::numeric_limits<T>::infinity();
        }
        T value{};
        const char* end = text.data() + text.size();
        const auto [ptr, ec] = std::from_chars(text.data(), end, value);
        // from_chars skips no leading spaces, takes no plus sign and stops at the first character
        // that does not fit. "12x" parses as 12 but leaves ptr at the x, so it is refused; for a
        // UInt "-1" fails outright, and 4294967296 is out of range.
        if (text.empty() || ec != std::errc{} || ptr != end)
            throw std::invalid_argument(fmt::format("VALUE \"{}\" is not {} (the {} section's type)", text,
                                                    TypeWords<T>(), SectionName(section)));
        return value;
    }
}

template <typename T>
std::string ValueText(const T& value) {
    if constexpr (std::is_same_v<T, std::string>) {
        return value;
    } else if constexpr (std::is_floating_point_v<T>) {
        if (std::isnan(value))
            return "NaN";
        if (std::isinf(value))
            return value > 0 ? "Infinity" : "-Infinity";
        return fmt::format("{}", value);  // shortest text that reads back as this value
    } else {
        return fmt::format("{}", value);
    }
}

template <typename T>
ordered_json ValueJson(const T& value) {
    if constexpr (std::is_floating_point_v<T>) {
        // JSON has no numbers for NaN and the infinities, so they are shown as strings.
        if (!std::isfinite(value))
            return ValueText(value);
        // Through the shortest text of the value's own width, so that a float
        // shows as 0.1 rather than its widened 0.10000000149011612.
        return std::strtod(ValueText(value).c_str(), nullptr);
    } else {
        return value;
    }
}

// Calls f(count, ids, values) for the chosen section.
template <typename Source, typename F>
void WithSection(Source& data, Section wanted, F&& f) {
    // The section is chosen at run time but the value type at compile time, so f must compile for
    // all seven value types even though it runs for the wanted section alone.
    ForEachSection(data, [&](Section section, auto& count, auto& ids, auto& values) {
        if (section == wanted)
            f(count, ids, values);
    });
}

std::string ActionName(StoreCommand::Action action) {
    switch (action) {
        case StoreCommand::Action::Dump:
            return "dump";
        case StoreCommand::Action::Get:
            return "get";
        case StoreCommand::Action::Set:
            return "set";
        case StoreCommand::Action::Delete:
            return "delete";
    }
    // Reached only by a value outside the enumeration; the switch covers the four named actions.
    return "dump";
}

}  // namespace

std::string DumpJson(const DataSource& data) {
    ordered_json root = ordered_json::object();
    ForEachSection(data,
                   [&](Section section, uint16_t, const std::vector<uint16_t>& ids, const auto& values) {
                       ordered_json entries = ordered_json::array();
                       // Entries form an array rather than an object keyed by id, so an id stored
                       // twice shows up twice, in file order. Stopping at the shorter array keeps
                       // the access in range if the two differ in length.
                       for (size_t i = 0; i < ids.size() && i < values.size(); ++i)
                           entries.push_back(ordered_json{{"id", ids[i]}, {"value", ValueJson(values[i])}});
                       root[std::string(SectionName(section))] = std::move(entries);
                   });
    // Texts come from the file as raw bytes. With the replace handler, invalid UTF-8 is shown as
    // replacement characters; the default handler would throw and the whole dump would fail.
    return root.dump(2, ' ', false, ordered_json::error_handler_t::replace);
}

// Uses the first entry of the id, the same one SetEntry overwrites. An absent id gives nullopt,
// which keeps it apart from a String entry whose text is empty.
std::optional<std::string> EntryText(const DataSource& data, Section section, uint16_t id) {
    std::optional<std::string> text;
    WithSection(data, section, [&](uint16_t, const std::vector<uint16_t>& ids, const auto& values) {
        const size_t at = IdIndex::ScanFront(ids, id);
        if (at != IdIndex::NotFound && at < values.size())
            text = ValueText(values[at]);
    });
    return text;
}

void SetEntry(DataSource& data, Section section, uint16_t id, std::string_view valueText) {
    WithSection(data, section, [&](uint16_t& count, std::vector<uint16_t>& ids, auto& values) {
        using T = typename std::remove_reference_t<decltype(values)>::value_type;
        // The value is parsed before Update runs, so a bad text throws with the data unchanged.
        // Full can come up only for a new id: overwriting an existing one works in a full section
        // too.
        if (SavableAPIUtils::Update(count, ids, values, id, ParseValue<T>(valueText, section)) ==
            UpdateResult::Full)
            throw std::invalid_argument(
                fmt::format("the {} section already holds {} entries, the most it can", SectionName(section),
                            SavableAPIUtils::MaxEntries));
    });
}

// Removes the last entry of the id, whereas EntryText reads the first. With the ids 5, 7, 5,
// deleting 5 leaves 5, 7, and a get of 5 still finds a value.
bool DeleteEntry(DataSource& data, Section section, uint16_t id) {
    bool removed = false;
    WithSection(data, section, [&](uint16_t& count, std::vector<uint16_t>& ids, auto& values) {
        removed = SavableAPIUtils::Delete(ids, values, count, id);
    });
    return removed;
}

Section ParseSectionArgument(std::string_view text) {
    Section section{};
    if (!SectionFromName(text, section))
        throw std::invalid_argument(
            fmt::format("SECTION \"{}\" is not one of Int, UInt, Long, ULong, Float, Double, String", text));
    return section;
}

uint16_t ParseIdArgument(std::string_view text) {
    uint16_t id = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, id);
    // The uint16_t target makes from_chars check the range: "65535" is accepted, "65536" is out of
    // range, and "-1", "+7" or an empty text is refused.
    if (text.empty() || ec != std::errc{} || ptr != end)
        throw std::invalid_argument(fmt::format("ID \"{}\" is not a whole number from 0 to 65535", text));
    return id;
}

int RunStoreCommand(const StoreCommand& command, IFileInterface& file, std::ostream& out, std::ostream& err) {
    const auto fail = [&](std::string_view message) {
        err << "limber-store: " << message << '\n';
        return 1;
    };
    try {
        const bool needsEntry = command.action != StoreCommand::Action::Dump;
        // A dump needs neither argument, so what the caller left in them is not checked; the
        // fallback values are not used on that path. Parsing comes before reading, so a mistyped
        // argument is reported without touching the file.
        const Section section = needsEntry ? ParseSectionArgument(command.section) : Section::Int;
        const uint16_t id = needsEntry ? ParseIdArgument(command.id) : 0;

        std::vector<uint8_t> bytes;
        try {
            bytes = file.ReadBytes(command.path);
        } catch (const std::exception& e) {
            return fail(fmt::format("cannot read \"{}\": {}", command.path, e.what()));
        }
        DataSource data;
        ReadReport report;
        DecodeDataSource(bytes, data, report);
        const bool changes =
            command.action == StoreCommand::Action::Set || command.action == StoreCommand::Action::Delete;
        if (!report.Clean()) {
            // Writing back would replace the file with only what could be decoded, so set and
            // delete stop here. Dump and get continue with what was read; their warning goes to
            // err, which keeps out free for the result.
            if (changes)
                return fail(
                    fmt::format("\"{}\" is damaged ({}); it is left unchanged so that nothing more is lost",
                                command.path, report.Detail));
            err << "limber-store: warning: \"" << command.path << "\" is damaged: " << report.Detail << '\n';
        }

        switch (command.action) {
            case StoreCommand::Action::Dump:
                out << DumpJson(data) << '\n';
                return 0;
            case StoreCommand::Action::Get: {
                const auto text = EntryText(data, section, id);
                if (!text)
                    return fail(fmt::format("\"{}\" holds no {} entry with id {}", command.path,
                                            SectionName(section), id));
                out << *text << '\n';
                return 0;
            }
            case StoreCommand::Action::Set:
                SetEntry(data, section, id, command.value);
                break;
            case StoreCommand::Action::Delete:
                // Returning here skips the write, so a delete that finds nothing leaves the file
                // as it is.
                if (!DeleteEntry(data, section, id))
                    return fail(fmt::format("\"{}\" holds no {} entry with id {}; nothing was deleted",
                                            command.path, SectionName(section), id));
                break;
        }
        try {
            // The content is encoded in full before WriteBytes is called, so a text too long for
            // the format is reported with the file still untouched.
            file.WriteBytes(command.path, EncodeDataSource(data));
        } catch (const std::exception& e) {
            return fail(fmt::format("cannot write \"{}\": {}", command.path, e.what()));
        }
        return 0;
    } catch (const std::exception& e) {
        return fail(fmt::format("{}: {}", ActionName(command.action), e.what()));
    }
}

}  // namespace storage
