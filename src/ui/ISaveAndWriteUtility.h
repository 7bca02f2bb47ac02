#pragma once
namespace ui {

// The bonus-level store of a level, when the scene has one. The finish flow
// only names it in a diagnostic line.
class ISaveAndWriteUtility {
  public:
    virtual ~ISaveAndWriteUtility() = default;
};

}  // namespace ui
