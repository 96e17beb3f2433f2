#pragma once
// Placeholder until the type registry lands.
#include <unordered_map>

#include "engine/core/component.hpp"

namespace engine {
// Points references held by `copy` that name objects of a copied subtree at their copies.
void RemapReferences(Component& copy, const std::unordered_map<const Object*, Object*>& map);
}  // namespace engine
