#include "game/elements/springs.hpp"

#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>

#include <cmath>
#include <cstdint>
#include <memory>

#include "engine/core/game_object.hpp"
#include "engine/core/transform.hpp"
#include "engine/physics/collider2d.hpp"
#include "engine/reflect/instantiate.hpp"
#include "engine/reflect/type_registry.hpp"
#include "game/elements/register_types.hpp"
#include "game/shared/my_math.hpp"
#include "game/shared/my_utilities.hpp"

namespace game {

using engine::GameObject;
using engine::Vec2;
using engine::Vec3;
using engine::physics::BoxCollider2D;
using engine::physics::Rigidbody2D;
using engine::physics::SpringJoint2D;

namespace {

// The drag of a body that hangs on springs: enough to calm its swinging.
constexpr float kSprungDrag = 8;
// Break powers from here up make joints that no force breaks.
constexpr float kUnbreakableFrom = 1000001;
constexpr float kDegreesPerRadian = 57.29578f;

void DeclareAddSpring(engine::TypeBuilder<AddSpring>& t) {
    t.Field("SpringTemplate", &AddSpring::SpringTemplate);
    t.Field("LayerSpring", &AddSpring::LayerSpring);
    t.Field("SpringAnchors", &AddSpring::SpringAnchors);
    t.Check([](const AddSpring& c) { return AddSpring::MissingReferences(c); });
}

void DeclareUvSpring(engine::TypeBuilder<UvSpring>& t) {
    t.Field("Min", &UvSpring::Min);
    t.Field("Max", &UvSpring::Max);
    t.Field("TilingAtMin", &UvSpring::TilingAtMin);
    t.Field("TilingAtMax", &UvSpring::TilingAtMax);
    t.Field("WidthAtMin", &UvSpring::WidthAtMin);
    t.Field("WidthAtMax", &UvSpring::WidthAtMax);
    t.Field("DistanceAtScale1", &UvSpring::DistanceAtScale1);
    t.Field("BreakPower", &UvSpring::BreakPower);
    t.Field("Frequency", &UvSpring::Frequency);
    t.Field("Anchor", &UvSpring::Anchor);
    t.Operation("CreateSprings", &UvSpring::CreateSprings);
    t.Operation("BreakTheSpring", &UvSpring::BreakTheSpring);
}

// The layer of a new spring object: LayerSpring's value taken as a layer number, -1 for the
// sprung body's layer, and the template's own for anything else.
int SpringLayer(engine::LayerMask mask, int body_layer, int template_layer) {
    const auto value = static_cast<std::int32_t>(mask.value);
    if (value >= 0 && value < engine::Layers::kCount) return value;
    if (value == -1) return body_layer;
    return template_layer;
}

// a / b, or 0 when b is 0: a strip with a zero divisor in its level data collapses instead of
// handing infinities to its transform and its collider.
float Over(float a, float b) {
    return b != 0 ? a / b : 0.0f;
}

float InverseLerp(float a, float b, float value) {
    return a == b ? 0.0f : MyMath::Clamp((value - a) / (b - a), 0.0f, 1.0f);
}

// Transform positions read back through a parent differ from what was written by rounding
// only; such a difference is no movement.
bool Same(const Vec3& a, const Vec3& b) {
    const Vec3 d = a - b;
    return glm::dot(d, d) < 1e-10f;
}

}  // namespace

void SpringAnchor::Reflect(engine::TypeBuilder<SpringAnchor>& t) {
    t.Field("AnchorRB", &SpringAnchor::AnchorRB);
    t.Field("Frequency", &SpringAnchor::Frequency);
}

void RegisterSpringsTypes() {
    engine::RegisterComponent<AddSpring>("AddSpring", &DeclareAddSpring);
    engine::RegisterComponent<UvSpring>("UvSpring", &DeclareUvSpring);
}

// ---- AddSpring ------------------------------------------------------------------------------

std::string AddSpring::MissingReferences(const AddSpring& c) {
    const GameObject* templ = c.SpringTemplate.Get();
    if (!templ) return "";  // makes no springs
    const std::string named = "SpringTemplate \"" + templ->Name() + "\"";
    if (!templ->GetComponent<UvSpring>()) return named + " has no UvSpring";
    if (!templ->GetComponent<engine::Renderer>()) return named + " has no renderer to draw the spring";
    if (!templ->GetComponent<BoxCollider2D>()) return named + " has no BoxCollider2D";
    if (!MyUtilities::GetChildByName(templ, "ParticleBreakSpring"))
        return named + " has no descendant \"ParticleBreakSpring\"";
    if (templ->GetComponentInChildren<AddSpring>(true))
        return named + " holds an AddSpring itself (every copy would make more)";
    const int layer = SpringLayer(c.LayerSpring, c.Owner().Layer(), templ->Layer());
    if (layer == engine::Layers::NameToLayer("HitPlayerOnly") && !templ->GetComponent<Rigidbody2D>())
        return named + " is on \"HitPlayerOnly\" but has no Rigidbody2D, so the explosion cannot reach it";
    for (const SpringAnchor& anchor : c.SpringAnchors)
        if (anchor.AnchorRB.Get() && !c.Owner().GetComponent<Rigidbody2D>())
            return "SpringAnchors: the body to hang has no Rigidbody2D";
    return "";
}

void AddSpring::Awake() {
    hasAnchor.ResetToFalse();
    if (!SpringTemplate.Get() || SpringAnchors.empty()) return;
    // By value: making a spring runs its activation, which must not see the list move under it.
    const std::vector<SpringAnchor> anchors = SpringAnchors;
    for (const SpringAnchor& anchor : anchors) {
        const GameObject* templ = SpringTemplate.Get();
        if (!templ || !anchor.AnchorRB.Get()) continue;
        MakeSpring(*templ, anchor);
        if (DecreasedDrag) continue;
        RB = Owner().GetComponent<Rigidbody2D>();
        if (Rigidbody2D* body = RB.Get()) {
            DragDef = body->LinearDrag;
            body->SetLinearDrag(kSprungDrag);
            DecreasedDrag = true;
        }
    }
}

void AddSpring::MakeSpring(const GameObject& templ, const SpringAnchor& anchor) {
    // Set up while out of the world, so that it wakes once, already tied to its anchor.
    std::unique_ptr<GameObject> spring = engine::InstantiateDetached(templ);
    engine::Transform& t = spring->GetTransform();
    t.SetLocalPosition(Vec3(0, 0, 0));
    t.SetLocalRotation(engine::Quat(1, 0, 0, 0));
    t.SetLocalScale(Vec3(1, 1, 1));
    spring->SetLayer(SpringLayer(LayerSpring, Owner().Layer(), templ.Layer()));
    if (UvSpring* uv = spring->GetComponent<UvSpring>()) {
        uv->Anchor = anchor.AnchorRB;
        uv->Frequency = anchor.Frequency;
        uv->SetEnabled(true);
    }
    spring->SetActive(true);
    Owner().AttachChild(std::move(spring));
}

void AddSpring::OnEnable() {
    UT = MyContTime::UpdateType::None;
    MyContTime::Subscribe(engine::Bind(this, &AddSpring::Check01), MyContTime::UpdateTime::Scaled01, UT);
}

void AddSpring::OnDisable() {
    MyContTime::UnSubscribe(engine::Bind(this, &AddSpring::Check01), UT);
}

void AddSpring::Check01(float /*DeltaTime*/) {
    if (!DecreasedDrag || HasAnchor()) return;
    Rigidbody2D* body = RB.Get();
    if (!body) return;
    body->SetLinearDrag(DragDef);
    DecreasedDrag = false;
}

// ---- UvSpring -------------------------------------------------------------------------------

void UvSpring::OnEnable() {
    AS = Owner().GetComponentInParent<AddSpring>();
    Rend = Owner().GetComponent<engine::Renderer>();
    engine::Renderer* rend = Rend.Get();
    if (!rend) return;
    Mat = &rend->MaterialInstance();
    TilingDef = Mat->TextureScale;
    ScaleDef = GetTransform().LocalScale();
    CreateSprings();
}

void UvSpring::CreateSprings() {
    Rigidbody2D* anchor = Anchor.Get();
    GameObject* parent = Owner().Parent();
    // A template woken before it has an anchor ties nothing.
    if (!anchor || !parent) return;
    Continue = true;
    if (engine::Renderer* rend = Rend.Get()) rend->SetEnabled(true);
    if (auto* box = Owner().GetComponent<BoxCollider2D>()) box->SetEnabled(true);
    AnchorTrans = &anchor->Owner();
    ParentTrans = parent;

    auto& joint = parent->AddComponent<SpringJoint2D>();
    joint.Frequency = Frequency;
    joint.ConnectedBody = anchor;
    // Both ends sit at the bodies' origins, at a rest length set by the anchor's size.
    joint.AutoConfigureDistance = false;
    joint.Anchor = joint.ConnectedAnchor = Vec2(0, 0);
    const Vec3 anchor_scale = anchor->GetTransform().LossyScale();
    joint.Distance = (anchor_scale.x + anchor_scale.y) * 0.25f + 0.75f;
    joint.EnableCollision = true;
    if (BreakPower < kUnbreakableFrom) joint.BreakForce = BreakPower;
    SJ = &joint;

    if (AddSpring* as = AS.Get()) as->SetHasAnchor(true);
    // Drawn now, between the bodies as they stand: a spring whose bodies never move is never
    // redrawn, and must not be left unseen, with a collider the explosion cannot find.
    TargetLastPos = anchor->Owner().GetTransform().Position();
    ParentLastPos = parent->GetTransform().Position();
    Draw();
}

void UvSpring::Update() {
    if (!Continue) return;
    if (BreakItNow) {
        BreakItNow = false;
        if (SpringJoint2D* joint = SJ.Get()) engine::Destroy(joint);
    }
    // Broken by force, the joint is gone at once; destroyed, it goes at the end of the frame.
    const SpringJoint2D* joint = SJ.Get();
    if (!joint || joint->Broken() || joint->MarkedForDestroy()) {
        Broke();
        return;
    }
    Redraw();
}

void UvSpring::Broke() {
    Continue = false;
    if (engine::Renderer* rend = Rend.Get()) rend->SetEnabled(false);
    if (GameObject* effect = MyUtilities::GetChildByName(&Owner(), "ParticleBreakSpring"))
        effect->SetActive(true);
    if (auto* box = Owner().GetComponent<BoxCollider2D>()) box->SetEnabled(false);
    if (AddSpring* as = AS.Get()) {
        as->SetHasAnchor(false);
        as->Check01(0);  // the last spring gives the drag back now, not at the next tick
    }
    AS = nullptr;
}

void UvSpring::Redraw() {
    const GameObject* anchor = AnchorTrans.Get();
    const GameObject* body = ParentTrans.Get();
    if (!anchor || !body) return;
    if (Same(GetTransform().Position(), MeLastPos) && Same(body->GetTransform().Position(), ParentLastPos) &&
        Same(anchor->GetTransform().Position(), TargetLastPos))
        return;
    Draw();
}

void UvSpring::Draw() {
    const GameObject* anchor = AnchorTrans.Get();
    const GameObject* body = ParentTrans.Get();
    if (!anchor || !body) return;
    engine::Transform& me = GetTransform();
    const Vec3 anchor_at = anchor->GetTransform().Position();
    const Vec3 body_at = body->GetTransform().Position();

    // From the positions of the last redraw: the strip follows the bodies one redraw behind.
    const Vec2 v(TargetLastPos.x - ParentLastPos.x, TargetLastPos.y - ParentLastPos.y);
    const float m = glm::length(v);
    const Vec2 n = m > 0 ? v / m : Vec2(0, 0);
    me.SetPosition(body_at + Vec3(n, 0) * (m / 2));
    const float degrees = std::atan2(n.y, n.x) * kDegreesPerRadian + 90;
    me.SetRotation(glm::angleAxis(glm::radians(degrees), Vec3(0, 0, 1)));
    const Vec3 body_scale = body->GetTransform().LossyScale();
    const float length = Over(m, DistanceAtScale1);
    me.SetLocalScale(Vec3(Over(MyMath::Lerp(WidthAtMin, WidthAtMax, length), body_scale.x),
                          Over(length, body_scale.y), 1));
    if (Rend && Mat) {
        const float t = InverseLerp(Min, Max, Over(me.LossyScale().y, ScaleDef.y));
        Mat->TextureScale = Vec2(TilingDef.x, MyMath::Lerp(TilingAtMin, TilingAtMax, t));
    }
    // The collider follows the strip, so that the explosion finds the spring along its length:
    // resized where it is, as it is every frame while the bodies swing.
    if (auto* box = Owner().GetComponent<BoxCollider2D>()) box->Reshape();

    TargetLastPos = anchor_at;
    ParentLastPos = body_at;
    MeLastPos = me.Position();
}

}  // namespace game
