#pragma once
// The rest of the widget toolkit: the sprite widget, the colour and rotation tweens, and the
// touch camera that remembers where the finger last was.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "engine/core/component.hpp"
#include "engine/core/math.hpp"

namespace engine::ui {

class Label;
class Tintable;

// A picture or a flat panel of the interface, tinted by Color; its alpha fades it.
class UISprite : public Component {
  public:
    ColorRGBA Color;
    // The interface picture drawn over Size (PictureFile); empty, or a picture that cannot be
    // read: a flat panel.
    std::string SpriteName;
    Vec2 Size{1, 1};         // world units
    std::int32_t Depth = 0;  // higher draws on top

    // Where the interface picture `name` lives in the content folder: pictures/<name>.png
    // ("LevelsSS/Lvl4.5" is pictures/LevelsSS/Lvl4.5.png).
    static std::filesystem::path PictureFile(std::string_view name);
    // Whether the running engine's content folder holds that picture.
    static bool HasPicture(std::string_view name);

    float Alpha() const { return Color.a; }
    void SetAlpha(float alpha) { Color.a = alpha; }
};

// How a tween runs once its Duration is up.
enum class TweenStyle : std::int32_t { Once = 0, Loop = 1, PingPong = 2 };

// The timing shared by the tweens: while enabled, the factor runs from 0 to 1 over Duration
// seconds (scaled time, or real time with IgnoreTimeScale) and the tween applies its value
// each frame. A Once tween holds its end value and switches itself off; enabling it again
// plays it from the start. Loop starts over; PingPong runs back and forth.
class Tweener : public Component {
  public:
    float Duration = 1.0f;  // seconds; 0 jumps to the end
    TweenStyle Style = TweenStyle::Once;
    bool IgnoreTimeScale = false;

    // Where the tween is: 0 at From, 1 at To.
    float Factor() const { return factor_; }
    // Back to From (applied at once).
    void ResetToBeginning();
    // Moves the tween on by `seconds` and applies it: what each frame does.
    void Advance(float seconds);

    void OnEnable() override;
    void Update() override;

  protected:
    virtual void Apply(float factor) = 0;

  private:
    float factor_ = 0;
    float direction_ = 1;  // PingPong: -1 on the way back
};

// Blends a colour from From to To and sets it on the object's UISprite, Label and first
// drawing that takes a tint (a SpriteRenderer), each that is there.
class TweenColor : public Tweener {
  public:
    ColorRGBA From;
    ColorRGBA To;

    // The colour at `factor`, channel by channel.
    ColorRGBA ColorAt(float factor) const;
    ColorRGBA Value() const { return ColorAt(Factor()); }

  protected:
    void Apply(float factor) override;

  private:
    // What Apply colours, found again only when the object's components change (a tween runs
    // every frame). Its object and component list version tell whether it is still good, so
    // a copy on another object never uses the original's.
    struct Targets {
        const GameObject* owner = nullptr;
        std::uint32_t version = 0;
        UISprite* sprite = nullptr;
        Label* label = nullptr;
        Component* drawing_component = nullptr;
        Tintable* drawing = nullptr;
    };
    void FindTargets();
    Targets targets_;
};

// Turns the object from the Euler angles From to To (degrees, each angle blended on its own,
// so 0 to 360 about Z is one full turn).
class TweenRotation : public Tweener {
  public:
    Vec3 From{0, 0, 0};
    Vec3 To{0, 0, 0};

    Vec3 EulerAt(float factor) const { return From + (To - From) * factor; }
    Vec3 Value() const { return EulerAt(Factor()); }

  protected:
    void Apply(float factor) override;
};

// The touch camera: the widget layer's view of the finger. LastHitPoint is the world point
// that was under the finger the last time it touched or moved (kept after it lifts), in the
// running engine's widget touches (touches.hpp); the origin when it has none.
class UICamera : public Component {
  public:
    void Awake() override;

    static Vec3 LastHitPoint();
    // Sets it in the running engine, as a touch there would (tests and replays).
    static void SetLastHitPoint(Vec3 world_point);
};

}  // namespace engine::ui
