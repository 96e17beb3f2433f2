#pragma once
// Electric arcs. MyLinePainterV2 keeps a small pool of line renderers on child objects and,
// several times a second, redraws a random number of them as zig-zag lines from a source (this
// object, or a point drawn from Sources) to a destination (the goal ball, the parent, or a point
// drawn from Dests), with random node counts, widths, colours and sideways jitter; a new arc
// can grow from its source at a speed. ElectricParticle does the same with the live particles
// of the particle system beside it: at short random intervals it lines them up between Start
// and End and scatters the inner ones.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/math.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/routine.hpp"
#include "engine/particles/particle.hpp"
#include "engine/reflect/fwd.hpp"
#include "game/shared/my_vectors.hpp"

namespace engine {
class LineRenderer;
class ParticleSystem;
class Transform;
}  // namespace engine

namespace game {

// How the texture runs along a line.
enum class LineTextureMode : std::int32_t {
    Stretch = 0,
    Tile = 1,
    DistributePerSegment = 2,
    RepeatPerSegment = 3
};

// A colour gradient from a line's start to its end.
struct LineGradient {
    engine::ColorRGBA Start;
    engine::ColorRGBA End;

    static void Reflect(engine::TypeBuilder<LineGradient>& t);
};

class MyLinePainterV2 : public engine::Component {
  public:
    enum class LineAlignmentMine : std::int32_t { View = 0, Local = 1, Random = 2 };

    // One pooled line.
    struct LineR {
        engine::Ref<engine::LineRenderer> LR;
        double TimeAllowUpdate = 0;
        double TimeStartDrawing = 0;  // 0: not started
        bool ReachedDest = false;
        // Its looks from the last drawing (the picture shows colours and widths; these are kept
        // for the arc's own bookkeeping).
        LineAlignmentMine Alignment = LineAlignmentMine::View;
        LineTextureMode TextureMode = LineTextureMode::RepeatPerSegment;
        int CornerVertices = 1;
    };

    std::int32_t LayerRenderOrder = 100;
    LineAlignmentMine Alignment = LineAlignmentMine::View;
    std::vector<std::string> materials;  // material names
    std::vector<LineTextureMode> TextureModes{LineTextureMode::RepeatPerSegment};
    bool UseColorGradiant = false;
    std::vector<engine::ColorRGBA> StartColors{engine::ColorRGBA{}};
    std::vector<engine::ColorRGBA> EndColors{engine::ColorRGBA{}};
    std::vector<LineGradient> ColorGradiants{LineGradient{}};
    float MinWidthMult = 0.8f, MaxWidthMult = 1.2f;
    std::uint8_t MinLinesCount = 3, MaxLinesCount = 6;
    std::uint8_t MinNodesCount = 5, MaxNodesCount = 8;
    std::uint8_t MinCornerVertices = 1, MaxCornerVertices = 1;
    bool UnscaledTime = false;
    float MinFrequency = 0.1f, MaxFrequency = 0.2f;  // seconds
    bool EndsUsesSpeed = false;
    bool JustFirstDraw = true;
    float EndsSpeedMin = 30, EndsSpeedMax = 30;  // units per second
    bool OffsetIsPercentDistance = false;
    float OffsetPercentPower = 0.8f;
    engine::Vec3 Offset{1, 1, 1};
    bool CompleteRandomTheZ = false;
    bool SourceIsItself = true;
    MyVectors::RandomVectorMode RandomSourcesMode = MyVectors::RandomVectorMode::ARandomPoint;
    std::vector<engine::Ref<engine::GameObject>> Sources;
    bool DestIsPlayer = true;
    bool DestIsMyParent = false;
    MyVectors::RandomVectorMode RandomDestsMode = MyVectors::RandomVectorMode::ARandomPoint;
    std::vector<engine::Ref<engine::GameObject>> Dests;
    float PartialUpdateLinesChance = 1;
    float PartialUpdateNodesChance = 1;
    float PartialUpdateNodesCountMin = 0.2f, PartialUpdateNodesCountMax = 0.8f;

    std::vector<LineR> LinesList;
    int EnabledLinesCount = 0;
    int CountLinesRandom = 0;
    bool OK = false;
    bool OKOK = false;
    bool FirstTimeDone = false;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

  private:
    double Now() const;
    // Draws one line; true when it reaches its destination.
    bool Draw(LineR& line, bool grow, double now);
    void NewShape(engine::LineRenderer& lr, int nodes, float p, bool partial);
    void Looks(LineR& line);
    bool Destination(engine::Vec3& out) const;
    engine::Vec3 Source() const;

    // The line being drawn.
    engine::Vec3 from_{0, 0, 0}, to_{0, 0, 0}, dir_{0, 0, 0};
    float length_ = 0;
    std::vector<float> along_;  // scratch: the inner points' distances
    std::vector<engine::Vec3> inner_;
};

class ElectricParticle : public engine::Component {
  public:
    engine::Ref<engine::GameObject> Start, End;
    bool UseLocalPosition = true;
    bool OffsetIsPercent = false;
    float OffsetPower = 0.8f;
    engine::Vec3 Offset{0, 0, 0};
    bool RepeatTillDisabled = true;
    float UpdateCdRandom1 = 0.1f, UpdateCdRandom2 = 0.25f;  // seconds

    engine::Ref<engine::ParticleSystem> PS;
    std::vector<engine::particles::Particle> particles;
    bool OK = false;
    bool Continue = false;
    float Length = 0;
    engine::Vec3 Jitter{0, 0, 0};
    std::int32_t Count = 0;

    void OnEnable() override;
    void OnDisable() override;
    // One placement of the particles along the arc.
    void PlaceOnce();

  private:
    engine::Routine Place();
};

}  // namespace game
