/*
 * Translates between sections and their names. SectionFromName compares against what SectionName
 * returns, so a name is spelled in one place and both directions agree.
 */
#include "storage/DataSource.h"

#include <cctype>

namespace storage {

std::string_view SectionName(Section section) {
    switch (section) {
        case Section::Int:
            return "Int";
        case Section::UInt:
            return "UInt";
        case Section::Long:
            return "Long";
        case Section::ULong:
            return "ULong";
        case Section::Float:
            return "Float";
        case Section::Double:
            return "Double";
        case Section::String:
            return "String";
    }
    // Reached only by a value outside the enumerators, as each of them returns above.
    return "Int";
}

bool SectionFromName(std::string_view name, Section& section) {
    for (Section s : AllSections) {
        const std::string_view candidate = SectionName(s);
        if (candidate.size() != name.size())
            continue;
        bool same = true;
        // std::tolower is undefined for negative values other than EOF, which a plain char above
        // 0x7F can be, hence the casts.
        for (size_t i = 0; i < name.size() && same; ++i)
            same = std::tolower(static_cast<unsigned char>(name[i])) ==
                   std::tolower(static_cast<unsigned char>(candidate[i]));
        if (same) {
            section = s;
            return true;
        }
    }
    return false;
}

}  // namespace storage
