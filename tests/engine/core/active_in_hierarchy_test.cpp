#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "engine/core/EngineContext.h"
#include "engine/core/Entity.h"
#include "engine/core/Runtime.h"
#include "engine/core/Transform.h"

using namespace engine;

namespace {

// What the flag must equal: the entity and every ancestor active.
bool WalkUp(const Entity& e) {
    for (const Transform* t = &e.GetTransform(); t; t = t->Parent()) {
        if (!t->GetEntity()->ActiveSelf())
            return false;
    }
    return true;
}

}  // namespace

// Random activations and reparentings (to the root, under another entity,
// refused cycles included) never leave a cached flag that differs from the
// walk up the parents, for any entity of the tree.
TEST(ActiveInHierarchy, CachedFlagMatchesTheWalkUpAfterEveryChange) {
    EngineContext engine;
    std::vector<Entity*> all;
    for (int i = 0; i < 12; ++i)
        all.push_back(Entity::Create("e" + std::to_string(i), static_cast<Scene*>(nullptr)));
    std::mt19937 rng(7);
    auto pick = [&] { return all[std::uniform_int_distribution<size_t>(0, all.size() - 1)(rng)]; };
    for (int step = 0; step < 2000; ++step) {
        Entity* e = pick();
        switch (std::uniform_int_distribution<int>(0, 2)(rng)) {
            case 0:
                e->SetActive(!e->ActiveSelf());
                break;
            case 1:
                e->GetTransform().SetParent(&pick()->GetTransform(), step % 2 == 0);
                break;
            default:
                e->GetTransform().SetParent(nullptr, false);
                break;
        }
        for (const Entity* x : all)
            ASSERT_EQ(x->ActiveInHierarchy(), WalkUp(*x)) << x->Name() << " after step " << step;
    }
}
