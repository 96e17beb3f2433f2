/*
 * Draws jagged electric arcs in two ways: as a pool of line renderers, or by spreading a particle
 * system's particles between two points. For lines, Awake judges the settings, OnEnable fills the
 * pool, and Update decides which lines are due and passes them to Draw. Draw leaves the end
 * points, direction and length in members that NewShape reads, then Looks picks widths, colours
 * and material. For particles, a routine started on enabling repeats PlaceOnce with random pauses.
 */
#include "game/effects/electric_arcs.hpp"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

#include "engine/core/game_object.hpp"
#include "engine/core/time.hpp"
#include "engine/core/transform.hpp"
#include "engine/particles/particle_system.hpp"
#include "engine/reflect/type_registry.hpp"
#include "engine/render/renderers.hpp"
#include "game/ball/roll_the_ball.hpp"
#include "game/effects/register_types.hpp"
#include "game/shared/random_source.hpp"

namespace game {

using engine::GameObject;
using engine::LineRenderer;
using engine::Vec3;
using Painter = MyLinePainterV2;

namespace {

// The most lines a painter adds to its pool in one activation.
constexpr int kMostAdded = 100;
// A line's width before its random multiplier, in world units.
constexpr float kLineWidth = 0.05f;

void DeclareMyLinePainterV2(engine::TypeBuilder<Painter>& t) {
    t.Field("LayerRenderOrder", &Painter::LayerRenderOrder);
    t.Field("Alignment", &Painter::Alignment);
    t.Field("materials", &Painter::materials);
    t.Field("TextureModes", &Painter::TextureModes);
    t.Field("UseColorGradiant", &Painter::UseColorGradiant);
    t.Field("StartColors", &Painter::StartColors);
    t.Field("EndColors", &Painter::EndColors);
    t.Field("ColorGradiants", &Painter::ColorGradiants);
    t.Field("MinWidthMult", &Painter::MinWidthMult);
    t.Field("MaxWidthMult", &Painter::MaxWidthMult);
    t.Field("MinLinesCount", &Painter::MinLinesCount);
    t.Field("MaxLinesCount", &Painter::MaxLinesCount);
    t.Field("MinNodesCount", &Painter::MinNodesCount);
    t.Field("MaxNodesCount", &Painter::MaxNodesCount);
    t.Field("MinCornerVertices", &Painter::MinCornerVertices);
    t.Field("MaxCornerVertices", &Painter::MaxCornerVertices);
    t.Field("UnscaledTime", &Painter::UnscaledTime);
    t.Field("MinFrequency", &Painter::MinFrequency);
    t.Field("MaxFrequency", &Painter::MaxFrequency);
    t.Field("EndsUsesSpeed", &Painter::EndsUsesSpeed);
    t.Field("JustFirstDraw", &Painter::JustFirstDraw);
    t.Field("EndsSpeedMin", &Painter::EndsSpeedMin);
    t.Field("EndsSpeedMax", &Painter::EndsSpeedMax);
    t.Field("OffsetIsPercentDistance", &Painter::OffsetIsPercentDistance);
    t.Field("OffsetPercentPower", &Painter::OffsetPercentPower);
    t.Field("Offset", &Painter::Offset);
    t.Field("CompleteRandomTheZ", &Painter::CompleteRandomTheZ);
    t.Field("SourceIsItself", &Painter::SourceIsItself);
    t.Field("RandomSourcesMode", &Painter::RandomSourcesMode);
    t.Field("Sources", &Painter::Sources);
    t.Field("DestIsPlayer", &Painter::DestIsPlayer);
    t.Field("DestIsMyParent", &Painter::DestIsMyParent);
    t.Field("RandomDestsMode", &Painter::RandomDestsMode);
    t.Field("Dests", &Painter::Dests);
    t.Field("PartialUpdateLinesChance", &Painter::PartialUpdateLinesChance);
    t.Field("PartialUpdateNodesChance", &Painter::PartialUpdateNodesChance);
    t.Field("PartialUpdateNodesCountMin", &Painter::PartialUpdateNodesCountMin);
    t.Field("PartialUpdateNodesCountMax", &Painter::PartialUpdateNodesCountMax);
}

void DeclareElectricParticle(engine::TypeBuilder<ElectricParticle>& t) {
    t.Field("Start", &ElectricParticle::Start);
    t.Field("End", &ElectricParticle::End);
    t.Field("UseLocalPosition", &ElectricParticle::UseLocalPosition);
    t.Field("OffsetIsPercent", &ElectricParticle::OffsetIsPercent);
    t.Field("OffsetPower", &ElectricParticle::OffsetPower);
    t.Field("Offset", &ElectricParticle::Offset);
    t.Field("RepeatTillDisabled", &ElectricParticle::RepeatTillDisabled);
    t.Field("UpdateCdRandom1", &ElectricParticle::UpdateCdRandom1);
    t.Field("UpdateCdRandom2", &ElectricParticle::UpdateCdRandom2);
    t.Operation("PlaceOnce", &ElectricParticle::PlaceOnce);
}

// A uniform whole number in [lo, hi], both ends included.
int Between(int lo, int hi) {
    // The added 1 makes up for RangeInt leaving out its upper end. The ends may come in either
    // order: Between(5, 2) draws from 2 to 5.
    return EngineRandom::RangeInt(std::min(lo, hi), std::max(lo, hi) + 1);
}

template <class T>
const T& Pick(const std::vector<T>& from) {
    // The list must not be empty, as there would be no element to return; Awake checks the colour
    // and texture lists for this.
    return from[static_cast<std::size_t>(EngineRandom::RangeInt(0, static_cast<int>(from.size())))];
}

engine::ColorRGBA Mix(engine::ColorRGBA a, engine::ColorRGBA b, float f) {
    return {a.r + (b.r - a.r) * f, a.g + (b.g - a.g) * f, a.b + (b.b - a.b) * f, a.a + (b.a - a.a) * f};
}

// Skips references whose object is gone, so the result can be empty even when the list is not.
std::vector<engine::Transform*> Placements(const std::vector<engine::Ref<GameObject>>& objects) {
    std::vector<engine::Transform*> out;
    for (const auto& o : objects)
        if (GameObject* g = o.Get()) out.push_back(&g->GetTransform());
    return out;
}

}  // namespace

void LineGradient::Reflect(engine::TypeBuilder<LineGradient>& t) {
    t.Field("Start", &LineGradient::Start);
    t.Field("End", &LineGradient::End);
}

void RegisterElectricArcsTypes() {
    LODESTONE_REGISTER_ENUM(MyLinePainterV2::LineAlignmentMine, {"View", Painter::LineAlignmentMine::View},
                            {"Local", Painter::LineAlignmentMine::Local},
                            {"Random", Painter::LineAlignmentMine::Random});
    LODESTONE_REGISTER_ENUM(LineTextureMode, {"Stretch", LineTextureMode::Stretch},
                            {"Tile", LineTextureMode::Tile},
                            {"DistributePerSegment", LineTextureMode::DistributePerSegment},
                            {"RepeatPerSegment", LineTextureMode::RepeatPerSegment});
    LODESTONE_REGISTER_ENUM(MyVectors::RandomVectorMode,
                            {"ARandomPoint", MyVectors::RandomVectorMode::ARandomPoint},
                            {"OnSides", MyVectors::RandomVectorMode::OnSides},
                            {"InAreaOrVolume", MyVectors::RandomVectorMode::InAreaOrVolume},
                            {"OnSurface", MyVectors::RandomVectorMode::OnSurface});
    engine::RegisterComponent<Painter>("MyLinePainterV2", &DeclareMyLinePainterV2);
    engine::RegisterComponent<ElectricParticle>("ElectricParticle", &DeclareElectricParticle);
}

// --- lines ------------------------------------------------------------------------------------

void Painter::Awake() {
    // Checked once here, so lists filled in later do not turn a rejected painter on. Only the
    // colour lists that the chosen mode uses have to hold something.
    const bool colours =
        UseColorGradiant ? !ColorGradiants.empty() : !StartColors.empty() && !EndColors.empty();
    const bool source = SourceIsItself || !Sources.empty();
    const bool dest = DestIsPlayer || (DestIsMyParent && Owner().Parent()) || !Dests.empty();
    OK = !TextureModes.empty() && colours && source && dest;
}

void Painter::OnEnable() {
    FirstTimeDone = false;
    if (!OK) return;
    // The pool survives disabling and is only topped up here. With MaxLinesCount at 250, the first
    // activation adds 100 lines, the second 100 and the third 50.
    for (int added = 0; LinesList.size() < MaxLinesCount && added < kMostAdded; ++added) {
        auto child = GameObject::CreateDetached("Arc" + std::to_string(LinesList.size()));
        auto& lr = child->AddComponent<LineRenderer>();
        // Switched off before the child is attached, so no line shows until Update has given it a
        // shape.
        lr.SetEnabled(false);
        lr.UseWorldSpace = true;
        if (!materials.empty()) lr.MaterialName = materials.front();
        lr.SortingOrder = LayerRenderOrder;
        LineR entry;
        entry.LR = &lr;
        // RangeInt leaves out its upper end, so this draws 0 or 1.
        entry.Alignment = Alignment == LineAlignmentMine::Random
                              ? static_cast<LineAlignmentMine>(EngineRandom::RangeInt(0, 2))
                              : Alignment;
        LinesList.push_back(entry);
        Owner().AttachChild(std::move(child));
    }
    // Set only after the pool is filled; Update and OnDisable do nothing without it.
    OKOK = true;
}

void Painter::OnDisable() {
    if (!OKOK) return;
    OKOK = false;
    for (LineR& line : LinesList) {
        if (LineRenderer* lr = line.LR.Get()) lr->SetEnabled(false);
        // Zero times make each line due at once in the next activation, with its growth starting
        // over.
        line.TimeAllowUpdate = line.TimeStartDrawing = 0;
    }
}

double Painter::Now() const {
    return UnscaledTime ? engine::Time::UnscaledTime() : engine::Time::TimeSinceStart();
}

void Painter::Update() {
    if (!OKOK) return;
    const double now = Now();
    // Drawn afresh every frame, so the number of lines shown flickers between the two limits.
    CountLinesRandom = Between(MinLinesCount, MaxLinesCount);
    EnabledLinesCount = 0;
    for (LineR& line : LinesList) {
        LineRenderer* lr = line.LR.Get();
        if (!lr) continue;
        // A waiting line keeps its shape and takes up one of the places. Lines are judged in pool
        // order, so one waiting further down is not yet counted when an earlier one is decided.
        if (line.TimeAllowUpdate > now) {
            ++EnabledLinesCount;
            continue;
        }
        if (EnabledLinesCount >= CountLinesRandom) {
            lr->SetEnabled(false);
            // Makes the line due again on the next frame, when a higher count may let it back in.
            line.TimeAllowUpdate = 0;
            if (!JustFirstDraw) {
                line.TimeStartDrawing = 0;
                line.ReachedDest = false;
            }
        } else {
            ++EnabledLinesCount;
            // A hidden line is always drawn, a visible one only by chance: at 0.3, about 70
            // percent of the tries leave it alone. A line left alone gets no new pause, so it
            // tries again on the next frame.
            if (!(lr->Enabled() && EngineRandom::Value() > PartialUpdateLinesChance)) {
                // A start time of 0 means that no growth is under way. A line that has arrived
                // also starts again from its source.
                if (line.ReachedDest || line.TimeStartDrawing == 0) {
                    line.ReachedDest = false;
                    line.TimeStartDrawing = now;
                }
                const bool grow = EndsUsesSpeed && !(JustFirstDraw && FirstTimeDone);
                line.ReachedDest = Draw(line, grow, now);
                float pause = EngineRandom::Range(MinFrequency, MaxFrequency);
                // A line still growing is redrawn after a quarter of the pause, so its tip moves
                // in finer steps: 0.08 seconds becomes 0.02.
                if (!line.ReachedDest) pause *= 0.25f;
                line.TimeAllowUpdate = now + std::max(pause, 0.0f);
                // Has to follow Draw, which reads Enabled() to tell a line coming back, whose old
                // nodes are stale, from one that can be partly updated.
                lr->SetEnabled(true);
            }
        }
        FirstTimeDone = true;
    }
}

// The player outranks the parent, and the parent outranks the Dests list. On false, out is left
// untouched.
bool Painter::Destination(Vec3& out) const {
    if (DestIsPlayer) {
        const RollTheBall* roll = RollTheBall::_CI.Get();
        const GameObject* ball = roll ? roll->ActualBall.Get() : nullptr;
        if (!ball) return false;
        out = ball->GetTransform().Position();
    } else if (DestIsMyParent) {
        if (!Owner().Parent()) return false;
        out = Owner().Parent()->GetTransform().Position();
    } else {
        const auto dests = Placements(Dests);
        if (dests.empty()) return false;
        out = MyVectors::RandomV3(dests, RandomDestsMode);
    }
    return true;
}

Vec3 Painter::Source() const {
    if (SourceIsItself) return GetTransform().Position();
    return MyVectors::RandomV3(Placements(Sources), RandomSourcesMode);
}

// Returns true when the line needs no further growth, and false while its tip is still under way.
// The renderer must exist, which Update checks before calling.
bool Painter::Draw(LineR& line, bool grow, double now) {
    LineRenderer& lr = *line.LR.Get();
    Vec3 dest;
    // Nowhere to go (the ball gone): as if it were there already, and nothing changes.
    if (!Destination(dest)) return true;
    from_ = Source();
    to_ = dest;
    length_ = glm::length(to_ - from_);
    // Ends this close give no usable direction, and dividing by a length of 0 would spoil every
    // node.
    if (length_ <= 0.02f) return true;
    dir_ = (to_ - from_) / length_;
    // Keeps the upper bound of the clamp below from falling under its lower bound of 2, which
    // std::clamp does not allow.
    const int most_nodes = std::max<int>(MaxNodesCount, 2);
    if (grow) {
        // The reach is the time since the start times a speed drawn anew on each call, so the tip
        // can jump ahead or fall back between draws.
        const float g =
            static_cast<float>(now - line.TimeStartDrawing) * EngineRandom::Range(EndsSpeedMin, EndsSpeedMax);
        if (length_ > g) {
            const float full = length_;
            length_ = std::max(g, 0.0f);
            to_ = from_ + dir_ * length_;
            // Nodes are given in proportion to the part already covered: 2.5 of 5 units with 9
            // nodes drawn gives 4.5, rounded up to 5. Two is the least that makes a line.
            const int nodes = std::clamp(
                static_cast<int>(
                    std::ceil(length_ / full * static_cast<float>(Between(MinNodesCount, MaxNodesCount)))),
                2, most_nodes);
            NewShape(lr, nodes, 1, false);
            Looks(line);
            return false;
        }
    }
    // A partial update reuses the existing nodes, so it needs a visible line with at least two of
    // them; otherwise all nodes are laid out again.
    if (!lr.Enabled() || EngineRandom::Value() <= PartialUpdateNodesChance || lr.PositionCount() < 2)
        NewShape(lr, std::max(Between(MinNodesCount, MaxNodesCount), 2), 1, false);
    else
        NewShape(lr, lr.PositionCount(),
                 EngineRandom::Range(PartialUpdateNodesCountMin, PartialUpdateNodesCountMax), true);
    Looks(line);
    return true;
}

// Expects at least 2 nodes. A partial call leaves the node count alone and moves each inner node
// with chance p, so at 0.25 about 2 of 8 move while the others stay where they were.
void Painter::NewShape(LineRenderer& lr, int nodes, float p, bool partial) {
    if (!partial) lr.SetPositionCount(nodes);
    // Both ends are written even in a partial update, so the line stays attached when its source
    // or destination moves.
    lr.SetPosition(0, from_);
    lr.SetPosition(nodes - 1, to_);
    const int inner = nodes - 2;
    if (inner <= 0) return;
    // Divides by the number of gaps, not of nodes: a length of 6 with 4 nodes puts the inner ones
    // at 2 and 4.
    const float spacing = length_ / static_cast<float>(nodes - 1);
    // Lets longer lines stray further: with a power of 0.5, a length of 4 doubles Offset and a
    // length of 9 triples it.
    const float scale = OffsetIsPercentDistance ? std::pow(length_, OffsetPercentPower) : 1.0f;
    along_.clear();
    for (int i = 1; i <= inner; ++i) {
        float d = spacing * static_cast<float>(i);
        if (CompleteRandomTheZ) {
            d = EngineRandom::Range(0.01f, length_ - 0.01f);
            // A few raises at most: the distances are few and spread apart.
            for (int tries = 0; tries < 1000 && std::find(along_.begin(), along_.end(), d) != along_.end();
                 ++tries)
                d += 0.001f;
        }
        along_.push_back(d);
    }
    // Random distances come in no order; without sorting, the line would double back on itself
    // along its way.
    std::sort(along_.begin(), along_.end());
    for (int i = 1; i <= inner; ++i) {
        const Vec3 on = from_ + dir_ * along_[static_cast<std::size_t>(i - 1)];
        const Vec3 point = MyVectors::SetRandomOffsetForV3(on, Offset * scale);
        if (!partial || EngineRandom::Value() <= p) lr.SetPosition(i, point);
    }
}

void Painter::Looks(LineR& line) {
    LineRenderer& lr = *line.LR.Get();
    if (Alignment == LineAlignmentMine::Random)
        line.Alignment = static_cast<LineAlignmentMine>(EngineRandom::RangeInt(0, 2));
    // With a single material, the name given when the line was created simply stays.
    if (materials.size() > 1) lr.MaterialName = Pick(materials);
    line.TextureMode = Pick(TextureModes);
    line.CornerVertices = EngineRandom::RangeInt(MinCornerVertices, MaxCornerVertices);
    // The two ends are drawn separately, so a line can taper: multipliers of 0.5 and 2 give widths
    // of 0.025 and 0.1.
    lr.StartWidth = kLineWidth * EngineRandom::Range(MinWidthMult, MaxWidthMult);
    lr.EndWidth = kLineWidth * EngineRandom::Range(MinWidthMult, MaxWidthMult);
    if (UseColorGradiant) {
        const LineGradient& g = Pick(ColorGradiants);
        lr.StartColor = g.Start;
        lr.EndColor = g.End;
    } else {
        // Blends two picks at a random ratio, so even two listed colours give a whole range
        // between them, while a single one is used unchanged.
        lr.StartColor = Mix(Pick(StartColors), Pick(StartColors), EngineRandom::Value());
        lr.EndColor = Mix(Pick(EndColors), Pick(EndColors), EngineRandom::Value());
    }
}

// --- particles --------------------------------------------------------------------------------

void ElectricParticle::OnEnable() {
    PS = Owner().GetComponent<engine::ParticleSystem>();
    OK = Start && End && PS;
    if (engine::ParticleSystem* ps = PS.Get()) particles.reserve(static_cast<std::size_t>(ps->Capacity()));
    Continue = OK;
    // Started even when the setup is incomplete; the loop's condition then ends the routine at
    // once.
    StartRoutine(Place());
}

void ElectricParticle::OnDisable() {
    // A routine in the middle of a pause sees this only when the pause is over.
    Continue = false;
}

// Can also be called on its own as an operation, but relies on OnEnable having found the particle
// system, and changes nothing until then.
void ElectricParticle::PlaceOnce() {
    engine::ParticleSystem* ps = PS.Get();
    const GameObject* a = Start.Get();
    const GameObject* b = End.Get();
    if (!ps || !a || !b) return;
    const auto at = [&](const GameObject* g) {
        return UseLocalPosition ? g->GetTransform().LocalPosition() : g->GetTransform().Position();
    };
    const Vec3 from = at(a), to = at(b);
    Length = glm::length(to - from);
    Jitter = OffsetIsPercent ? Offset * std::pow(Length, OffsetPower) : Offset;
    Count = ps->GetParticles(particles);
    // A single particle cannot sit at both ends, and the fraction below would divide by zero.
    if (Count <= 1) return;
    const auto n = static_cast<std::size_t>(Count);
    particles.front().position = engine::Vec2(from);
    particles.back().position = engine::Vec2(to);
    // The end particles stay exactly on the two points and only those between are jittered: with 5
    // particles they sit at 0.25, 0.5 and 0.75 of the way.
    for (std::size_t i = 1; i + 1 < n; ++i) {
        const float f = static_cast<float>(i) / static_cast<float>(n - 1);
        particles[i].position = engine::Vec2(MyVectors::SetRandomOffsetForV3(from + (to - from) * f, Jitter));
    }
    // The positions were changed in the buffer only; this hands them back to the system.
    ps->SetParticles(particles, Count);
}

engine::Routine ElectricParticle::Place() {
    // Without RepeatTillDisabled the body never runs, so particles are then placed only by calling
    // PlaceOnce.
    while (RepeatTillDisabled && OK && Continue) {
        PlaceOnce();
        const float wait = EngineRandom::Range(UpdateCdRandom1, UpdateCdRandom2);
        // A pause of nothing still waits a frame, so the routine never spins in one.
        if (wait > 0 && std::isfinite(wait))
            co_await engine::WaitSeconds{wait};
        else
            co_await engine::NextFrame{};
    }
}

}  // namespace game
