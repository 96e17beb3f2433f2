#pragma once
// Springs: a movable body tied to anchor bodies.
//
//   AddSpring  on the sprung body (a Rigidbody2D). When it is created it makes one spring object
//              per anchor from SpringTemplate, as its children, and keeps the body's linear
//              drag at 8 while any spring lives, so the body swings without bouncing wildly.
//   UvSpring   on one spring object: the spring joint from the body to its anchor, the strip
//              drawn between the two (stretched, its texture tiled along it), and the break:
//              when the joint gives way under force, or when asked (the ball's explosion breaks
//              springs on the layer "HitPlayerOnly"). A broken spring hides, lets go of its
//              collider, shows its "ParticleBreakSpring" and never forms again.
//
// A spring template carries a UvSpring, a renderer (the strip), a BoxCollider2D and a descendant
// "ParticleBreakSpring"; a level whose template lacks one of them is refused. For the explosion
// to reach a spring its collider needs a body: give the template a kinematic Rigidbody2D (a
// template on "HitPlayerOnly" without one is refused too). Make the strip and its box
// DistanceAtScale1 (2.88) units tall, so that drawn at height scale m / 2.88 it spans the m
// units between the bodies; the box follows the strip at every redraw. A spring is drawn as it
// is made, so that one whose bodies never move is seen and can be broken all the same.
//
// The layer of a new spring object comes from LayerSpring read as a number, not as a set of
// layers: 0..31 is that layer, -1 (every bit) the sprung body's layer, anything else the
// template's own. Write it as a number in level files ("LayerSpring": 13).

#include <string>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/layers.hpp"
#include "engine/core/math.hpp"
#include "engine/core/ref.hpp"
#include "engine/physics/joint2d.hpp"
#include "engine/physics/rigidbody2d.hpp"
#include "engine/reflect/fwd.hpp"
#include "engine/render/renderers.hpp"
#include "game/ball/ball_element_hooks.hpp"
#include "game/shared/value_types.hpp"
#include "game/timing/my_cont_time.hpp"

namespace game {

// One spring of an AddSpring: what it is tied to and how stiff it is.
struct SpringAnchor {
    engine::Ref<engine::physics::Rigidbody2D> AnchorRB;  // none: no spring for this entry
    float Frequency = 2;                                 // Hz

    static void Reflect(engine::TypeBuilder<SpringAnchor>& t);
};

class AddSpring : public engine::Component {
  public:
    engine::Ref<engine::GameObject> SpringTemplate;  // usually {"template": ...}
    engine::LayerMask LayerSpring;                   // read as a layer number (see above)
    std::vector<SpringAnchor> SpringAnchors;

    MyBool hasAnchor;  // live springs on this body
    MyContTime::UpdateType UT = MyContTime::UpdateType::None;
    bool DecreasedDrag = false;  // the drag is raised and not yet given back
    float DragDef = 0;           // the body's own drag
    engine::Ref<engine::physics::Rigidbody2D> RB;

    // True while a spring lives; setting it counts one spring more (true) or fewer (false).
    bool HasAnchor() const { return hasAnchor.Value(); }
    void SetHasAnchor(bool value) { hasAnchor = value; }

    // Gives the body its own drag back once no spring holds it. Runs every 0.1 s and when a
    // spring breaks.
    void Check01(float DeltaTime);

    // What a level's AddSpring lacks to work, or "" when nothing.
    static std::string MissingReferences(const AddSpring& c);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

  private:
    void MakeSpring(const engine::GameObject& templ, const SpringAnchor& anchor);
};

class UvSpring : public engine::Component, public UvSpringHooks {
  public:
    float Min = 0, Max = 2.5f;                      // stretch (current / first height) over the tiling
    float TilingAtMin = 1, TilingAtMax = 25;        // vertical texture tiling at Min and Max
    float WidthAtMin = 0.09f, WidthAtMax = 0.025f;  // strip width at length 0 and DistanceAtScale1
    float DistanceAtScale1 = 2.88f;                 // length at which the strip's height scale is 1
    float BreakPower = 5000000;                     // the joint's break force; 1000001 up: unbreakable
    float Frequency = 2;
    engine::Ref<engine::physics::Rigidbody2D> Anchor;

    engine::Ref<engine::GameObject> AnchorTrans, ParentTrans;  // the anchor, the sprung body
    engine::Ref<engine::physics::SpringJoint2D> SJ;            // on the sprung body
    bool Continue = false;                                     // alive and drawn
    engine::Ref<engine::Renderer> Rend;
    engine::Material* Mat = nullptr;  // Rend's own material, valid while Rend lives
    engine::Vec2 TilingDef{1, 1};
    engine::Vec3 ScaleDef{1, 1, 1};
    engine::Vec3 TargetLastPos{0, 0, 0}, ParentLastPos{0, 0, 0}, MeLastPos{0, 0, 0};
    bool BreakItNow = false;
    engine::Ref<AddSpring> AS;

    // Ties the parent to Anchor: the joint, the strip shown, one more spring on AddSpring.
    // Nothing without an anchor or a parent.
    void CreateSprings();
    // The spring breaks at its next frame step.
    void BreakTheSpring() override { BreakItNow = true; }

    void OnEnable() override;
    void Update() override;

  private:
    void Broke();
    // Draw when something moved since the last one.
    void Redraw();
    // The strip and its collider along the last recorded positions, placed at the body.
    void Draw();
};

}  // namespace game
