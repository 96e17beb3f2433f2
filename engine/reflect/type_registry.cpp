#include "engine/reflect/type_registry.hpp"

namespace engine {
void RemapReferences(Component&, const std::unordered_map<const Object*, Object*>&) {}
}  // namespace engine
