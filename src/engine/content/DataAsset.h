#pragma once
// Base of data assets: objects read from a content file of their own
// (`{"type": "ClassName", "fields": {...}}`), loaded once per path and shared
// for the whole run. The content library owns every loaded asset; holders
// keep plain pointers or Refs, both valid for as long as the library lives.
#include <string>

#include "engine/core/Object.h"

namespace engine::content {

class ContentLibrary;

class DataAsset : public Object {
  public:
    DataAsset() = default;
    ~DataAsset() override = default;

    // The content path it was loaded from ("assets/config.json"); empty for
    // an asset built in code.
    const std::string& Path() const { return path_; }

  private:
    friend class ContentLibrary;
    std::string path_;
};

}  // namespace engine::content
