/*
 * Finds the fixed solid colliders under a root object and the rectangle that encloses them.
 * CollectWalls walks the object tree and turns each such collider into a world-space extent, and
 * BoardOf joins the extents. Both public functions build on these two: one names the first edge
 * wall on a pass-wall layer, the other hands out the rectangle. Nothing is kept between calls.
 */
#include "game/ball/board_edges.hpp"

#include <algorithm>
#include <limits>
#include <vector>

#include "engine/core/game_object.hpp"
#include "engine/core/layers.hpp"
#include "engine/physics/collider2d.hpp"
#include "engine/physics/rigidbody2d.hpp"

namespace game {

namespace {

using engine::GameObject;
using engine::Vec2;
using engine::Vec3;
using namespace engine::physics;

// How near the board's rectangle a wall must reach to count as part of its edge (world units).
constexpr float kEdgeSlack = 0.01f;

// An axis-aligned rectangle that grows by points. It starts inside out, with min at the largest
// float and max at the lowest, so the first point added sets both corners.
struct Extent {
    Vec2 min{std::numeric_limits<float>::max()};
    Vec2 max{std::numeric_limits<float>::lowest()};
    void Add(Vec2 p) {
        min = glm::min(min, p);
        max = glm::max(max, p);
    }
    bool Empty() const { return min.x > max.x; }
};

struct Wall {
    const GameObject* object;
    Extent extent;
};

// The corners or points of a collider's shape in its object's local space.
std::vector<Vec2> LocalOutline(const Collider2D& c) {
    std::vector<Vec2> out;
    if (const auto* box = dynamic_cast<const BoxCollider2D*>(&c)) {
        // Size (4, 2) with Offset (1, 0) gives corners from (-1, -1) to (3, 1).
        const Vec2 h = box->Size * 0.5f;
        for (const Vec2 corner : {Vec2(-h.x, -h.y), Vec2(h.x, -h.y), Vec2(h.x, h.y), Vec2(-h.x, h.y)})
            out.push_back(c.Offset + corner);
    } else if (const auto* poly = dynamic_cast<const PolygonCollider2D*>(&c)) {
        for (const Vec2 p : poly->Points) out.push_back(c.Offset + p);
    } else if (const auto* edge = dynamic_cast<const EdgeCollider2D*>(&c)) {
        for (const Vec2 p : edge->Points) out.push_back(c.Offset + p);
    }
    // A circle makes no wall.
    return out;
}

void CollectWalls(const GameObject& g, std::vector<Wall>& walls) {
    const Rigidbody2D* body = g.GetComponent<Rigidbody2D>();
    const bool fixed = !body || body->BodyType == RigidbodyType2D::Static;
    if (fixed) {
        for (const Collider2D* c : g.GetComponents<Collider2D>()) {
            if (c->IsTrigger) continue;
            Wall wall{&g, {}};
            // Each point is taken to world space before it is added, so a turned box gets the
            // upright rectangle around its turned corners.
            for (const Vec2 p : LocalOutline(*c))
                wall.extent.Add(Vec2(g.GetTransform().TransformPoint(Vec3(p, 0))));
            // A shape without points must be dropped: its inside-out extent would stretch the
            // board to the limits of float.
            if (!wall.extent.Empty()) walls.push_back(wall);
        }
    }
    for (const auto& child : g.Children()) CollectWalls(*child, walls);
}

// The rectangle around every wall.
Extent BoardOf(const std::vector<Wall>& walls) {
    Extent board;
    for (const Wall& w : walls) {
        board.Add(w.extent.min);
        board.Add(w.extent.max);
    }
    return board;
}

}  // namespace

std::string BorderOnPassWallLayer(const GameObject& root) {
    std::vector<Wall> walls;
    CollectWalls(root, walls);
    const Extent board = BoardOf(walls);
    for (const Wall& w : walls) {
        // One side within the slack is enough. With the board's left side at x = -5, a wall
        // starting at -4.995 is on the edge and one starting at -4.98 is not.
        const bool on_edge =
            w.extent.min.x <= board.min.x + kEdgeSlack || w.extent.min.y <= board.min.y + kEdgeSlack ||
            w.extent.max.x >= board.max.x - kEdgeSlack || w.extent.max.y >= board.max.y - kEdgeSlack;
        if (!on_edge) continue;
        const std::string& layer = engine::Layers::LayerToName(w.object->Layer());
        if (std::find(kPassWallLayers.begin(), kPassWallLayers.end(), layer) == kPassWallLayers.end())
            continue;
        return "\"" + w.object->Path() + "\" is a wall of the board's edge on layer \"" + layer +
               "\", which pass-wall opens: the ball could leave the board; put it on \"" +
               std::string(kBorderLayer) + "\"";
    }
    // An empty string means that no edge wall is on a pass-wall layer, which includes a root
    // without walls.
    return {};
}

bool BoardRectangle(const GameObject& root, float (&corners)[4]) {
    std::vector<Wall> walls;
    CollectWalls(root, walls);
    const Extent board = BoardOf(walls);
    // Without walls the corners are left untouched, so the caller must check the result before
    // reading them.
    if (board.Empty()) return false;
    corners[0] = board.min.x;
    corners[1] = board.min.y;
    corners[2] = board.max.x;
    corners[3] = board.max.y;
    return true;
}

}  // namespace game
