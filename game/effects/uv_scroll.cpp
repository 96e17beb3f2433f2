/*
 * Scrolls the texture of a line's shared material and tiles that of a renderer's own. UvLaser's
 * OnEnable claims the static flag Cont and saves the material's offset, Update moves the offset,
 * and OnDisable restores it and frees the flag for the next beam to be enabled. SetUv does all its
 * work in OnEnable, so a later change of scale shows only after enabling it again.
 */
#include "game/effects/uv_scroll.hpp"

#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/time.hpp"
#include "engine/core/transform.hpp"
#include "engine/reflect/type_registry.hpp"
#include "engine/render/renderers.hpp"
#include "game/effects/register_types.hpp"

namespace game {

bool UvLaser::Cont = false;

namespace {

void DeclareUvLaser(engine::TypeBuilder<UvLaser>& t) {
    t.Field("Speed", &UvLaser::Speed);
}

void DeclareSetUv(engine::TypeBuilder<SetUv>& t) {
    t.Field("FactorX", &SetUv::FactorX);
    t.Field("FactorY", &SetUv::FactorY);
}

}  // namespace

void RegisterUvScrollTypes() {
    engine::RegisterComponent<UvLaser>("UvLaser", &DeclareUvLaser);
    engine::RegisterComponent<SetUv>("SetUv", &DeclareSetUv);
    engine::Engine::AddStaticsReset(&UvLaser::ResetStatics);
}

// A Cont left true with no driver would make each later OnEnable return at its first test.
void UvLaser::ResetStatics() {
    Cont = false;
}

void UvLaser::OnEnable() {
    if (Cont) return;  // another one drives
    auto* line = Owner().GetComponent<engine::LineRenderer>();
    Mat = line ? &line->SharedMaterial() : nullptr;
    if (Mat) OffsetDefault = Mat->TextureOffset;
    OffsetHelper = engine::Vec2(Speed, 0);
    SpeedMinus = Speed < 0;
    // One texture length ahead in the scroll direction: from x = 0.25 with Speed -0.1 it is -0.75,
    // and once past it Update adds 1, landing near 0.25, where a repeating texture looks the same.
    ResetPos = OffsetDefault + engine::Vec2(SpeedMinus ? -1.0f : 1.0f, 0);
    if (Mat) Cont = ContWithMe = true;
}

void UvLaser::Update() {
    if (!ContWithMe || !Mat) return;
    engine::Vec2& offset = Mat->TextureOffset;
    offset += OffsetHelper * engine::Time::DeltaTime();
    if (SpeedMinus && offset.x < ResetPos.x) offset.x += 1;
    if (!SpeedMinus && offset.x > ResetPos.x) offset.x -= 1;
}

void UvLaser::OnDisable() {
    if (!ContWithMe) return;
    if (Mat) Mat->TextureOffset = OffsetDefault;
    Cont = ContWithMe = false;
    Mat = nullptr;
}

void SetUv::OnEnable() {
    auto* renderer = Owner().GetComponent<engine::Renderer>();
    if (!renderer) return;
    const engine::Vec3 scale = GetTransform().LossyScale();
    renderer->MaterialInstance().TextureScale = engine::Vec2(scale.x * FactorX, scale.y * FactorY);
}

}  // namespace game
