#pragma once
// The store's file, byte for byte. No header, magic or version: seven sections
// in the order Int, UInt, Long, ULong, Float, Double, String, each
//   count   2 bytes, unsigned
//   values  count values of the section's width (String: a 7-bit-group
//           length prefix, then that many bytes of UTF-8)
//   ids     2 bytes each, the k-th naming the k-th value
// all little-endian. Zero bytes after the String section are part of the
// format (a writer with a growable buffer may leave them) and are ignored;
// any other byte there is damage. An empty file is seven empty sections.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "storage/DataSource.h"

namespace storage {

// What a read found wrong with the bytes. The content read is still the best
// the bytes allow; Clean() tells whether it is all of it.
struct ReadReport {
    // The bytes ended before the counts were satisfied. The section where
    // they ended keeps the entries whose value and id are both there, its
    // count lowered to match; the sections after it read as empty. Nothing
    // is made up for the missing rest.
    bool RanShort = false;
    // A string's length prefix could not be trusted. The ids of the String
    // section lie behind the texts and cannot be found, so that section reads
    // as empty; the sections before it are whole.
    bool Damaged = false;
    // Bytes after the String section that are not all zero: the sections
    // are whole, the bytes would be lost by the next write.
    bool TrailingBytes = false;
    // One sentence saying where (a byte offset) and what, for messages.
    std::string Detail;

    bool Clean() const { return !RanShort && !Damaged && !TrailingBytes; }
};

// Fills `into` (every section replaced) from `bytes` and returns it. Never
// reads outside `bytes`.
DataSource& DecodeDataSource(std::span<const uint8_t> bytes, DataSource& into, ReadReport& report);

// The file content of `source`, exactly as long as the sections. Throws
// std::logic_error when a section's arrays disagree with its count and
// std::length_error for a text too long for the length prefix.
std::vector<uint8_t> EncodeDataSource(const DataSource& source);

}  // namespace storage
