#pragma once
// Instantiate: copies of objects at run time (templates of a scene, or objects already in the
// world). It lives beside the type registry because a copy is more than a clone of each
// component: references that point inside the copied subtree must be pointed at the copies,
// and only the registered field declarations know where a component keeps its references.

#include <memory>

#include "engine/core/game_object.hpp"
#include "engine/core/math.hpp"

namespace engine {

// A copy of `original` and its subtree, in the world: as a root at the original's local pose,
// or as the last child of `parent` with the original's local pose. References between
// components inside the copied subtree point to the copies. Templates and objects in the world
// can both be copied. The copy of the root is named "<name>(Clone)".
GameObject& Instantiate(const GameObject& original, GameObject* parent = nullptr);
GameObject& Instantiate(const GameObject& original, const Vec3& position, const Quat& rotation,
                        GameObject* parent = nullptr);
// The same copy kept out of the world, for a caller that sets it up before it wakes: nothing
// of it is awoken or enabled until it is attached (GameObject::AttachChild, Engine::AdoptRoot).
std::unique_ptr<GameObject> InstantiateDetached(const GameObject& original);

}  // namespace engine
