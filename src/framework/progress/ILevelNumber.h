#pragma once
// The level number the player sees, for services below the game's scene
// flow (adverts, analytics) that report it but must not know the flow
// itself. The scene flow's service implements it and is bound under it, so
// an `In` mark on Ref<ILevelNumber> is filled by that service.
namespace framework {

class ILevelNumber {
  public:
    virtual ~ILevelNumber() = default;
    virtual int LevelNumber() const = 0;
};

}  // namespace framework
