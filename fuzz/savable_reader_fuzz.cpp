// Feeds arbitrary bytes to the store's file reader. Beyond "no crash, no
// sanitizer report", every input must read as a store that can be written
// again, and what is written must read back cleanly as the same store: a
// write never loses or changes anything the reader accepted.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <vector>

#include "storage/SavableFormat.h"

namespace {

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "savable_reader_fuzz: %s\n", what);
    std::abort();
}

void CheckCounts(const storage::DataSource& data) {
    storage::ForEachSection(data, [](storage::Section, uint16_t count, const auto& ids, const auto& values) {
        if (ids.size() != count || values.size() != count)
            Fail("a section's arrays disagree with its count");
    });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    storage::DataSource first;
    storage::ReadReport report;
    storage::DecodeDataSource(std::span<const uint8_t>(data, size), first, report);
    CheckCounts(first);

    std::vector<uint8_t> written;
    try {
        written = storage::EncodeDataSource(first);
    } catch (...) {
        Fail("what was read cannot be written");
    }
    // A clean file writes back no longer than it was (only trailing bytes and
    // over-long length prefixes can make it shorter); no file at all is the
    // one exception.
    if (report.Clean() && size > 0 && written.size() > size)
        Fail("a clean file writes back longer than it was");

    storage::DataSource second;
    storage::DecodeDataSource(written, second, report);
    if (!report.Clean())
        Fail("a written file reads as damaged");
    if (storage::EncodeDataSource(second) != written)
        Fail("a written file does not read back as the same store");
    return 0;
}
