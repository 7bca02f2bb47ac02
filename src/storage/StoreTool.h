#pragma once
// What limber-store does, apart from reading its command line: show and edit
// one store file. Every function reports bad input by throwing
// std::invalid_argument (or std::runtime_error for the file itself) with a
// message that says what was wrong; RunStoreCommand turns those into an
// error line and a non-zero status.
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

#include "storage/DataSource.h"
#include "storage/IFileInterface.h"
#include "storage/SavableFormat.h"

namespace storage {

struct StoreCommand {
    enum class Action { Dump, Get, Set, Delete };
    std::string path;
    Action action = Action::Dump;
    std::string section;  // as typed, any letter case
    std::string id;
    std::string value;
};

// Runs one command against `file`; prints results to `out` and problems to
// `err`. Returns the process status: 0 when done, 1 otherwise. A missing file
// is an empty store. A damaged file can be shown (with a warning) but is not
// changed, so what it still holds is not overwritten.
int RunStoreCommand(const StoreCommand& command, IFileInterface& file, std::ostream& out, std::ostream& err);

// Every section in file order, each an array of {"id", "value"} in entry
// order. Floats show their shortest form (0.1, not 0.10000000149011612); NaN
// and infinities, which JSON lacks, show as "NaN", "Infinity", "-Infinity";
// bytes that are not UTF-8 show as U+FFFD.
std::string DumpJson(const DataSource& data);

// The value of the first entry of `id` as text (strings as they are), or
// nothing when the section holds no such entry.
std::optional<std::string> EntryText(const DataSource& data, Section section, uint16_t id);

// Stores `valueText`, parsed as the section's type, under `id`. Throws
// std::invalid_argument when the text is no such value or the section is
// full.
void SetEntry(DataSource& data, Section section, uint16_t id, std::string_view valueText);
// False when the section holds no entry of `id`.
bool DeleteEntry(DataSource& data, Section section, uint16_t id);

Section ParseSectionArgument(std::string_view text);
uint16_t ParseIdArgument(std::string_view text);

}  // namespace storage
