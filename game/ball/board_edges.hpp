#pragma once
// The board's edges: the walls that close a level all round. Pass-wall opens the wall layers
// for the goal ball, so the edges must stand on a layer it leaves alone ("Border"), or the ball
// can be drawn off the board and never come back. The level check uses this to refuse a level
// whose edge stands on a layer that pass-wall opens.

#include <array>
#include <string>
#include <string_view>

namespace engine {
class GameObject;
}

namespace game {

// The layers whose collisions with the goal ball pass-wall switches off.
inline constexpr std::array<std::string_view, 3> kPassWallLayers = {"StaticObst", "PushableObst",
                                                                    "HitPlayerOnly"};
// The layer for the board's edges.
inline constexpr std::string_view kBorderLayer = "Border";

// Looks at the fixed solid colliders under `root` (those without a moving body, triggers left
// out). The board is the rectangle around all of them; a collider that reaches its edge is a
// wall of the board's edge. Returns what is wrong with the first such wall on a layer that
// pass-wall opens, or nothing.
std::string BorderOnPassWallLayer(const engine::GameObject& root);

// The board's rectangle as above: the corners (min x, min y, max x, max y) around the fixed solid
// colliders under `root`; false when there are none.
bool BoardRectangle(const engine::GameObject& root, float (&corners)[4]);

}  // namespace game
