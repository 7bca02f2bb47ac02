#pragma once
// The JSON tokenizer under the content reader, configured in one place: every
// file that includes it must see the same settings, or two copies of its
// inline functions would differ. Only the reader (and a benchmark of it)
// includes this; the rest of the engine sees the documents it makes.

// The tokenizer's vector scans read whole aligned 16-byte blocks, past the
// end of the text within the block: safe, but not to an address sanitizer.
#if defined(__SSE2__) && !defined(__SANITIZE_ADDRESS__)
#if defined(__has_feature)
#if !__has_feature(address_sanitizer)
#define RAPIDJSON_SSE2
#endif
#else
#define RAPIDJSON_SSE2
#endif
#endif

#include <rapidjson/error/error.h>
#include <rapidjson/reader.h>

namespace engine::content {

// How the reader tokenizes: numbers come as their text, which the reader
// converts itself, so they are rounded as the JSON library rounds them.
inline constexpr unsigned ContentTokenizerFlags = rapidjson::kParseNumbersAsStringsFlag;

}  // namespace engine::content
