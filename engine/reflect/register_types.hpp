#pragma once
// The types every scene has: Component (whose operation SetEnabled every component type offers)
// and GameObject (SetActive, SendMessage). How a type is declared and registered:
// engine/reflect/type_registry.hpp.

namespace engine {

// Registers them; engine::RegisterEngineTypes() calls it first. Later calls do nothing.
void RegisterBuiltinTypes();

}  // namespace engine
