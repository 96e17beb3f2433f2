#pragma once
// Every component type and enumeration of the engine, registered for scene files and action
// lists: the one call a program that uses the engine without the game makes at start, before it
// reads a scene file (a program that links the game calls game::RegisterGameTypes() instead,
// which calls this). How a type is declared and registered: engine/reflect/type_registry.hpp.

#include "engine/audio/register_types.hpp"
#include "engine/camera/register_types.hpp"
#include "engine/particles/register_types.hpp"
#include "engine/physics/register_types.hpp"
#include "engine/reflect/register_types.hpp"
#include "engine/render/register_types.hpp"
#include "engine/tween/register_types.hpp"
#include "engine/ui/register_types.hpp"

namespace engine {

// Calls each engine folder's list. Only the first call does anything; later ones cost a check.
inline void RegisterEngineTypes() {
    [[maybe_unused]] static const bool registered = [] {
        RegisterBuiltinTypes();
        physics::RegisterTypes();
        particles::RegisterTypes();
        camera::RegisterTypes();
        RegisterRenderTypes();
        ui::RegisterTypes();
        audio::RegisterTypes();
        tween::RegisterTypes();
        return true;
    }();
}

}  // namespace engine
