#pragma once
#include <string>

namespace engine {

// The JSON library's message without its "[json.exception.<kind>.<id>] "
// tag, for errors shown to people: "parse error at line 3, column 7: ...".
std::string JsonErrorText(const char* what);

}  // namespace engine
