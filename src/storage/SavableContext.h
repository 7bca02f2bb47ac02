#pragma once
#include <string>

namespace storage {

// Where a savable store lives on disk.
struct SavableContext {
    std::string SourceFilePath;
};

}  // namespace storage
