#pragma once
// Debug lines: straight lines in the world that code draws for a moment to show what it is
// doing (a range, a path, a box it tested), and the overlay shapes that level elements offer
// so a level designer can see their invisible parts. Both are only shown by the debug overlay
// of a drawing backend; nothing the game can see depends on them.
//
// A line is kept with its colour and its expiry on the frame clock (scaled seconds): one asked
// for 0 seconds or less lives for the frame it was added in, one asked for s seconds is shown
// until s seconds of game time have passed. The module drops expired lines in the animate
// phase, so a run with pictures and one without keep the same lines frame for frame.

#include <cstdint>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/core/math.hpp"

namespace engine {

// One line from `from` to `to`, in world units. Backends that draw the plane drop z.
struct DebugLine {
    Vec3 from{0, 0, 0};
    Vec3 to{0, 0, 0};
    ColorRGBA color;

    friend bool operator==(const DebugLine&, const DebugLine&) = default;
};

// Helpers for the shapes overlays are made of, appended as lines.
// A circle in the plane of the view: `segments` lines around `centre`.
void AppendCircle(std::vector<DebugLine>& out, Vec2 centre, float radius, ColorRGBA color, int segments = 32);
// A line from `from` to `to` with a small head at `to`, `head` world units long.
void AppendArrow(std::vector<DebugLine>& out, Vec2 from, Vec2 to, ColorRGBA color, float head = 0.25f);

// What a component implements to show itself in the debug overlay. It is asked only while
// the overlay is drawn, so a component with nothing to do per frame costs nothing per frame
// when the overlay is off. Shapes are appended in world units.
class OverlayShapes {
  public:
    virtual ~OverlayShapes() = default;
    virtual void AddOverlayShapes(std::vector<DebugLine>& out) const = 0;
};

// The timed debug lines of one engine.
class DebugLines : public EngineModule {
  public:
    // The debug lines of `engine`, added to it on first use.
    static DebugLines& Of(Engine& engine);
    explicit DebugLines(Engine& engine) : engine_(&engine) {}

    // Shows a line for `seconds` of game time; 0 or less: for this frame only.
    void Add(Vec3 from, Vec3 to, ColorRGBA color, float seconds);
    // The lines shown now, oldest first.
    std::vector<DebugLine> Lines() const;
    std::size_t Count() const { return lines_.size(); }
    void Clear() { lines_.clear(); }

    // Drops the lines whose time is up.
    void Animate() override;
    // A scene load takes the lines drawn for the old scene with it.
    void BeforeSceneUnload() override { lines_.clear(); }

  private:
    struct Timed {
        DebugLine line;
        double expires;      // scaled seconds; for a one-frame line, unused
        std::int64_t frame;  // the frame it was added in
        bool one_frame;
    };
    Engine* engine_;
    std::vector<Timed> lines_;
};

}  // namespace engine
