#include "engine/core/JsonError.h"

#include <string_view>

namespace engine {

std::string JsonErrorText(const char* what) {
    std::string_view s = what;
    if (s.rfind("[json.exception", 0) == 0) {
        const auto close = s.find("] ");
        if (close != std::string_view::npos)
            s.remove_prefix(close + 2);
    }
    return std::string(s);
}

}  // namespace engine
