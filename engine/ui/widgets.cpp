/*
 * Moves colour and rotation tweens along in time, looks up sprite pictures on disk, and gives
 * access to the last touched point. For a tween, Update picks the clock, Advance turns the seconds
 * into a factor between 0 and 1 according to the style, and the tween type's Apply writes the
 * value for that factor to its object. The factor and its direction persist between calls, so a
 * tween goes on from where it stood until it is reset.
 */
#include "engine/ui/widgets.hpp"

#include <cmath>

#include "engine/core/game_object.hpp"
#include "engine/core/time.hpp"
#include "engine/core/transform.hpp"
#include "engine/reflect/type_registry.hpp"
#include "engine/sceneio/scene_manager.hpp"
#include "engine/ui/label.hpp"
#include "engine/ui/register_types.hpp"
#include "engine/ui/tint.hpp"
#include "engine/ui/touches.hpp"

namespace engine::ui {

namespace {

template <class T>
void TweenerFields(TypeBuilder<T>& t) {
    t.Field("Duration", &T::Duration);
    t.Field("Style", &T::Style);
    t.Field("IgnoreTimeScale", &T::IgnoreTimeScale);
    t.Operation("ResetToBeginning", &T::ResetToBeginning);
}

void DeclareUISprite(TypeBuilder<UISprite>& t) {
    t.Field("Color", &UISprite::Color);
    t.Field("SpriteName", &UISprite::SpriteName);
    t.Field("Size", &UISprite::Size);
    t.Field("Depth", &UISprite::Depth);
    t.Operation("SetAlpha", &UISprite::SetAlpha);
}

void DeclareTweenColor(TypeBuilder<TweenColor>& t) {
    TweenerFields(t);
    t.Field("From", &TweenColor::From);
    t.Field("To", &TweenColor::To);
}

void DeclareTweenRotation(TypeBuilder<TweenRotation>& t) {
    TweenerFields(t);
    t.Field("From", &TweenRotation::From);
    t.Field("To", &TweenRotation::To);
}

}  // namespace

void RegisterWidgetTypes() {
    RegisterComponent<UISprite>("UISprite", &DeclareUISprite);
    LODESTONE_REGISTER_ENUM(engine::ui::TweenStyle, {"Once", TweenStyle::Once}, {"Loop", TweenStyle::Loop},
                            {"PingPong", TweenStyle::PingPong});
    RegisterComponent<TweenColor>("TweenColor", &DeclareTweenColor);
    RegisterComponent<TweenRotation>("TweenRotation", &DeclareTweenRotation);
    RegisterComponent<UICamera>("UICamera");
}

// --- pictures ------------------------------------------------------------------------------------

std::filesystem::path UISprite::PictureFile(std::string_view name) {
    return std::filesystem::path("pictures") / (std::string(name) + ".png");
}

bool UISprite::HasPicture(std::string_view name) {
    if (name.empty() || !Engine::HasCurrent()) return false;
    const std::filesystem::path& content = SceneManager::Current().ContentDir();
    if (content.empty()) return false;
    // With an error code passed in, a file system error gives false instead of an exception.
    std::error_code ec;
    return std::filesystem::is_regular_file(content / PictureFile(name), ec);
}

// --- timing ------------------------------------------------------------------------------------

void Tweener::ResetToBeginning() {
    // The start value is applied at once, without waiting for the next Update. The enabled flag
    // isn't touched, so a switched-off tween shows its start but doesn't run.
    factor_ = 0;
    direction_ = 1;
    Apply(0);
}

void Tweener::OnEnable() {
    // A finished Once tween switched itself off at its end; switching it on plays it again.
    if (Style == TweenStyle::Once && factor_ >= 1.0f) ResetToBeginning();
}

void Tweener::Update() {
    Advance(IgnoreTimeScale ? Time::UnscaledDeltaTime() : Time::DeltaTime());
}

void Tweener::Advance(float seconds) {
    // With Duration 2, half a second adds 0.25. A Duration of 0 or less makes the step 1 whatever
    // the time passed, so a Once tween at 0 ends on its first call.
    const float step = Duration > 0 ? seconds / Duration : 1.0f;
    factor_ += step * direction_;
    bool finished = false;
    switch (Style) {
        case TweenStyle::Once:
            if (factor_ >= 1.0f) {
                factor_ = 1.0f;
                finished = true;
            }
            break;
        case TweenStyle::Loop:
            // Keeping the fraction carries the overshoot into the next round: 1.15 goes on at
            // 0.15, so the loop doesn't lose time. Without a duration it rests at the end value.
            if (factor_ >= 1.0f) factor_ = Duration > 0 ? factor_ - std::floor(factor_) : 1.0f;
            break;
        case TweenStyle::PingPong:
            // A long step may cross an end more than once; fold it back until it lies inside.
            while (factor_ > 1.0f || factor_ < 0.0f) {
                // Each fold mirrors the factor at the end it crossed and turns the direction: 1.25
                // becomes 0.75 running back, while 2.5 becomes -0.5 and then 0.5, running forward
                // again.
                if (factor_ > 1.0f)
                    factor_ = 2.0f - factor_;
                else
                    factor_ = -factor_;
                direction_ = -direction_;
                // Without a duration the step is a whole pass, so starting from 0 successive calls
                // give 1, 0, 1, 0.
                if (Duration <= 0) break;
            }
            if (factor_ > 1.0f) factor_ = 1.0f;
            if (factor_ < 0.0f) factor_ = 0.0f;
            break;
    }
    // The final value is written before the tween switches itself off. The factor then stays at 1,
    // which is how OnEnable recognises a finished Once tween.
    Apply(factor_);
    if (finished) SetEnabled(false);
}

// --- the tweens --------------------------------------------------------------------------------

ColorRGBA TweenColor::ColorAt(float f) const {
    return {From.r + (To.r - From.r) * f, From.g + (To.g - From.g) * f, From.b + (To.b - From.b) * f,
            From.a + (To.a - From.a) * f};
}

// Caches what Apply colours, along with the owner and its component version, so that the lookups
// aren't repeated each frame. A kind the object lacks is stored as null.
void TweenColor::FindTargets() {
    const GameObject& g = Owner();
    targets_.owner = &g;
    targets_.version = g.ComponentsVersion();
    targets_.sprite = g.GetComponent<UISprite>();
    targets_.label = g.GetComponent<Label>();
    targets_.drawing = g.GetComponent<Tintable>();
    targets_.drawing_component = nullptr;
    // Tintable offers no way to ask whether it is marked for destruction, so the component behind
    // it is found by casting each one and comparing pointers.
    if (targets_.drawing)
        for (const auto& c : g.Components())
            if (dynamic_cast<Tintable*>(c.get()) == targets_.drawing) {
                targets_.drawing_component = c.get();
                break;
            }
}

void TweenColor::Apply(float factor) {
    // A reference, so after FindTargets the lines below see the refreshed pointers.
    const Targets& t = targets_;
    // One marked for destruction is gone already for GetComponent.
    const auto marked = [](const Component* c) { return c && c->MarkedForDestroy(); };
    // The cached pointers are used only if they were gathered for this object, its component
    // version is unchanged and none of the targets is about to be destroyed.
    if (t.owner != &Owner() || t.version != Owner().ComponentsVersion() || marked(t.sprite) ||
        marked(t.label) || marked(t.drawing_component))
        FindTargets();
    const ColorRGBA c = ColorAt(factor);
    if (t.sprite) t.sprite->Color = c;
    if (t.label) t.label->Color = c;
    if (t.drawing) t.drawing->SetTint(c);
}

void TweenRotation::Apply(float factor) {
    // Sets the whole local rotation, so a turn made elsewhere is overwritten at the next step.
    GetTransform().SetLocalEulerAngles(EulerAt(factor));
}

// --- the touch camera --------------------------------------------------------------------------

void UICamera::Awake() {
    WidgetTouches::Of(Engine::Current());
}

Vec3 UICamera::LastHitPoint() {
    if (!Engine::HasCurrent()) return Vec3(0.0f);
    // Reading doesn't add the touch module and falls back to the origin; SetLastHitPoint goes
    // through Of, which adds it if needed.
    const auto* touches = Engine::Current().FindModule<WidgetTouches>();
    return touches ? touches->LastHitPoint() : Vec3(0.0f);
}

void UICamera::SetLastHitPoint(Vec3 world_point) {
    WidgetTouches::Of(Engine::Current()).SetLastHitPoint(world_point);
}

}  // namespace engine::ui
