#pragma once
// The JSON tokenizer under the content reader, configured in one place: every
// file that includes it must see the same settings, or two copies of its
// inline functions would differ. Only the reader (and a benchmark of it)
// includes this; the rest of the engine sees the documents it makes.

// Its vector scans (RAPIDJSON_SSE2, RAPIDJSON_SSE42) stay off: on content,
// whose gaps between tokens and whose strings are short, they measured slower
// than the plain loops, and they read past the end of the text.
#include <rapidjson/error/error.h>
#include <rapidjson/reader.h>

namespace engine::content {

// How the reader tokenizes: in place (strings are decoded over their own
// text, so the tokenizer needs no buffer of its own), and numbers come as
// their text, which the reader converts itself, so they are rounded as the
// JSON library rounds them.
inline constexpr unsigned ContentTokenizerFlags =
    rapidjson::kParseInsituFlag | rapidjson::kParseNumbersAsStringsFlag;

}  // namespace engine::content
