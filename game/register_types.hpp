#pragma once
// Every component type and enumeration of the game and of the engine under it, registered for
// scene files and action lists. A program that links the game calls game::RegisterGameTypes()
// once at start, before it reads a scene file: the game (app/main.cpp), the test program, the
// benchmarks and the fuzz targets do. Nothing registers itself from a static initialiser, so
// a program that skips the call knows no component type. How a type is declared and
// registered: engine/reflect/type_registry.hpp.

#include "engine/register_types.hpp"
#include "game/adcontrol/register_types.hpp"
#include "game/ads/register_types.hpp"
#include "game/audio/register_types.hpp"
#include "game/ball/register_types.hpp"
#include "game/demo/register_types.hpp"
#include "game/effects/register_types.hpp"
#include "game/elements/register_types.hpp"
#include "game/hints/register_types.hpp"
#include "game/events/register_types.hpp"
#include "game/menu/register_types.hpp"
#include "game/progress/register_types.hpp"
#include "game/screen/register_types.hpp"
#include "game/shared/register_types.hpp"
#include "game/shell/register_types.hpp"
#include "game/timing/register_types.hpp"
#include "game/ui/register_types.hpp"

namespace game {

// Calls the engine's list and each game folder's. Only the first call does anything; later
// ones cost a check.
inline void RegisterGameTypes() {
    [[maybe_unused]] static const bool registered = [] {
        engine::RegisterEngineTypes();
        RegisterSharedTypes();
        RegisterScreenTypes();
        RegisterTimingTypes();
        RegisterAdsTypes();
        RegisterProgressTypes();
        RegisterUiTypes();
        RegisterAdControlTypes();
        RegisterMenuTypes();
        RegisterBallTypes();
        RegisterElementsTypes();
        RegisterShellTypes();
        RegisterDemoTypes();
        RegisterHintsTypes();
        RegisterEventsTypes();
        RegisterEffectsTypes();
        RegisterAudioTypes();
        return true;
    }();
}

}  // namespace game
