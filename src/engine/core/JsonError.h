#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace engine {

// The JSON library's message without its "[json.exception.<kind>.<id>] "
// tag, for errors shown to people: "parse error at line 3, column 7: ...".
// The input it quotes ("last read: '...'") is cut to a short excerpt: a
// garbage file may make that quote as long as the file.
std::string JsonErrorText(const char* what);

// At most `limit` bytes of `text` for a message, cut at a character
// boundary and marked with "..." when cut. Messages quote input through
// this, so one line of the log stays one line's worth.
std::string Excerpt(std::string_view text, size_t limit = 60);

}  // namespace engine
