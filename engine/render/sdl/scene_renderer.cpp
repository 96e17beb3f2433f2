/*
 * Draws one frame of the game world through an SDL renderer. Draw sets up the view, paints the
 * background, then walks the object tree to collect drawable components into a world list and an
 * interface list, which are sorted and drawn in that order, with the debug overlay last. Shapes
 * are built as point lists in outline_, a scratch buffer shared by the drawing methods, so each
 * must clear or replace it before adding points. Textures are made on first use and kept until the
 * destructor, which must run while the SDL renderer still exists.
 */
#include "engine/render/sdl/scene_renderer.hpp"

#include <SDL_image.h>
#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "engine/camera/camera.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/transform.hpp"
#include "engine/particles/simulation.hpp"
#include "engine/physics/collider2d.hpp"
#include "engine/physics/joint2d.hpp"
#include "engine/platform/log.hpp"
#include "engine/render/debug_lines.hpp"
#include "engine/render/renderers.hpp"
#include "engine/sceneio/scene_manager.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/label.hpp"
#include "engine/ui/widgets.hpp"

namespace engine::sdl {

namespace {

constexpr float kPi = 3.14159265f;

// The palette: a deep blue night behind everything, quiet panels, and the overlay's colours.
constexpr ColorRGBA kBars{0.031f, 0.039f, 0.059f, 1};
constexpr ColorRGBA kSkyTop{0.110f, 0.141f, 0.220f, 1};
constexpr ColorRGBA kSkyBottom{0.055f, 0.071f, 0.110f, 1};
constexpr ColorRGBA kPanel{0.145f, 0.188f, 0.286f, 0.92f};
// Used for the panel of a button that cannot be pressed at the moment: darker and more see-through
// than kPanel.
constexpr ColorRGBA kPanelOff{0.102f, 0.129f, 0.200f, 0.75f};
// The alpha is multiplied by that of the shape casting the shadow, so a shape at 0.8 casts one at
// 0.224.
constexpr ColorRGBA kShadow{0, 0, 0, 0.28f};
constexpr ColorRGBA kOverlaySolid{0.31f, 0.82f, 0.77f, 0.9f};
constexpr ColorRGBA kOverlayTrigger{0.96f, 0.68f, 0.33f, 0.9f};
constexpr ColorRGBA kOverlayJoint{0.96f, 0.53f, 0.70f, 0.95f};
// Kept faint because each enabled sprite gets such a box, which would otherwise hide the collider
// outlines.
constexpr ColorRGBA kOverlayBounds{1, 1, 1, 0.22f};
// How far below a world shape its shadow falls, in world units.
constexpr float kShadowDrop = 0.07f;

// Picks enough corners for a curve to look smooth at its size on screen without wasting triangles:
// a radius of 50 pixels gives 40, while 10 would give 8 and is raised to 12, and 200 would give
// 160 and is cut to 96.
int SegmentsFor(float radius_pixels) {
    return std::clamp(static_cast<int>(std::ceil(radius_pixels * 0.8f)), 12, 96);
}

// Points run anticlockwise from the right-hand side. The first is not repeated at the end, so an
// outline drawn from them has to be closed by the caller.
void AppendEllipse(std::vector<Vec2>& out, Vec2 centre, Vec2 radii, int segments) {
    for (int i = 0; i < segments; ++i) {
        const float a = 2.0f * kPi * static_cast<float>(i) / static_cast<float>(segments);
        out.push_back(centre + Vec2(std::cos(a) * radii.x, std::sin(a) * radii.y));
    }
}

void AppendRoundedBox(std::vector<Vec2>& out, Vec2 centre, Vec2 half, float radius, int per_corner) {
    // A radius beyond half the shorter side would make the corner arcs overlap, so a 2 x 1 box
    // gets at most 0.5.
    radius = std::clamp(radius, 0.0f, std::min(half.x, half.y));
    // Square corners need just four points. Returning here also keeps per_corner out of the
    // division below, which is why callers with a zero radius may pass 0 for it.
    if (radius <= 0) {
        out.insert(out.end(), {centre + Vec2(-half.x, -half.y), centre + Vec2(half.x, -half.y),
                               centre + Vec2(half.x, half.y), centre + Vec2(-half.x, half.y)});
        return;
    }
    // The arcs are centred on the corners of a box shrunk by the radius, so that their outer edges
    // touch the full size.
    const Vec2 inner = half - Vec2(radius);
    const Vec2 corners[4] = {
        {inner.x, -inner.y}, {inner.x, inner.y}, {-inner.x, inner.y}, {-inner.x, -inner.y}};
    for (int c = 0; c < 4; ++c) {
        // Each corner covers a quarter turn, starting at -90 degrees for the lower right one and
        // going on from where the last ended. Both ends of the arc are included, giving per_corner
        // + 1 points, and the straight sides come from joining one arc to the next.
        const float start = -0.5f * kPi + 0.5f * kPi * static_cast<float>(c);
        for (int i = 0; i <= per_corner; ++i) {
            const float a = start + 0.5f * kPi * static_cast<float>(i) / static_cast<float>(per_corner);
            out.push_back(centre + corners[c] + Vec2(std::cos(a), std::sin(a)) * radius);
        }
    }
}

// Local points through the object's transform into the world.
void ToWorld(const Transform& t, std::vector<Vec2>& points) {
    for (Vec2& p : points) p = Vec2(t.TransformPoint(Vec3(p, 0)));
}

// Absolute values are taken because a mirrored object has a negative scale, which must not give a
// negative radius.
float MaxScale(const Transform& t) {
    const Vec3 s = t.LossyScale();
    return std::max(std::abs(s.x), std::abs(s.y));
}

ColorRGBA Lerp(ColorRGBA a, ColorRGBA b, float f) {
    return {a.r + (b.r - a.r) * f, a.g + (b.g - a.g) * f, a.b + (b.b - a.b) * f, a.a + (b.a - a.a) * f};
}

// The comparison is exact on purpose: the untouched defaults mean plain, and the slightest offset
// or tiling counts as a textured surface that needs its stripes or dashes.
bool IsPlainTexturing(const Material& m) {
    return m.TextureOffset == Vec2(0, 0) && m.TextureScale == Vec2(1, 1);
}

}  // namespace

// The SDL renderer is borrowed, not owned: the destructor frees the textures but leaves the
// renderer to the caller.
SceneRenderer::SceneRenderer(SDL_Renderer* renderer, std::string font_path)
    : renderer_(renderer), canvas_(renderer), text_(renderer, std::move(font_path)) {
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
}

SceneRenderer::~SceneRenderer() {
    // A picture that failed to load is kept in the map as null, hence the check.
    for (auto& [path, texture] : pictures_)
        if (texture) SDL_DestroyTexture(texture);
    if (stripes_) SDL_DestroyTexture(stripes_);
    if (sky_) SDL_DestroyTexture(sky_);
}

// The particle and material pointers are looked up afresh for each frame and cleared at the end,
// so the methods that use them may run only from within Draw.
void SceneRenderer::Draw(Engine& engine, int width, int height) {
    content_dir_ = engine::SceneManager::Of(engine).ContentDir();
    particles_ = engine.FindModule<particles::ParticleSimulation>();
    materials_ = &MaterialLibrary::Of(engine);
    // The blend mode and viewport belong to the SDL renderer, which other code may have changed
    // since the last frame. A leftover viewport would shift all that is drawn below.
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    SDL_RenderSetViewport(renderer_, nullptr);
    SDL_RenderSetClipRect(renderer_, nullptr);
    const SDL_Color bars = ToSdlColor(kBars);
    SDL_SetRenderDrawColor(renderer_, bars.r, bars.g, bars.b, 255);
    SDL_RenderClear(renderer_);

    // Without a camera the picture shows what a default one would.
    const Camera* camera = Camera::Main();
    // The default view is 10 units high and 9:16 in shape, so 5.625 x 10 units around the origin.
    const float aspect = camera ? camera->Aspect : 9.0f / 16.0f;
    const Vec2 view = camera ? camera->ViewSize() : Vec2(10.0f * aspect, 10.0f);
    const Vec2 centre = camera ? Vec2(camera->GetTransform().Position()) : Vec2(0, 0);
    const PixelRect picture = CameraPicture(width, height);
    // The view must be set before anything is collected or drawn, since PixelsPerUnit and the
    // picture's rectangle are read from the canvas throughout.
    canvas_.SetView(centre, view, picture);
    // Clipping keeps objects that reach past the camera's view from painting over the bars around
    // the picture.
    const SDL_Rect clip{picture.x, picture.y, picture.w, picture.h};
    SDL_RenderSetClipRect(renderer_, &clip);

    DrawBackground();
    world_.clear();
    interface_.clear();
    // Restarted each frame, so an item's number is its place in this frame's walk of the tree.
    sequence_ = 0;
    for (const auto& root : engine.Roots()) Collect(*root, 0);
    // Sequence settles ties because std::sort does not keep equal items in their order; without
    // it, overlapping items of the same order could swap places. Layer puts labels over panels of
    // the same depth.
    auto by_order = [](const Item& a, const Item& b) {
        if (a.order != b.order) return a.order < b.order;
        if (a.layer != b.layer) return a.layer < b.layer;
        return a.sequence < b.sequence;
    };
    std::sort(world_.begin(), world_.end(), by_order);
    std::sort(interface_.begin(), interface_.end(), by_order);
    // The two lists are drawn one after the other, so the interface covers the world whatever the
    // numbers: a widget of depth -1 still lies over a sprite of order 100.
    for (const Item& item : world_) DrawItem(item);
    for (const Item& item : interface_) DrawItem(item);
    if (overlay) DrawOverlay(engine);
    text_.EndFrame();
    SDL_RenderSetClipRect(renderer_, nullptr);
    particles_ = nullptr;
    materials_ = nullptr;
}

void SceneRenderer::DrawBackground() {
    // The sky is a small picture stretched over the view: far cheaper for the software
    // renderer than shading the whole view as triangles.
    if (!sky_) {
        // Top to bottom from a lighter to a deeper blue, a little darker towards the edges so
        // the eye rests on the middle of the board.
        constexpr int kWide = 72, kHigh = 128;
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, kWide, kHigh, 32, SDL_PIXELFORMAT_RGBA32);
        if (s) {
            for (int y = 0; y < kHigh; ++y) {
                auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch);
                // Dividing by one less than the height makes the first row exactly 0 and the last
                // exactly 1, so both end colours are reached.
                const float fy = static_cast<float>(y) / static_cast<float>(kHigh - 1);
                const ColorRGBA base = Lerp(kSkyTop, kSkyBottom, fy);
                for (int x = 0; x < kWide; ++x) {
                    const float fx = static_cast<float>(x) / static_cast<float>(kWide - 1);
                    // The offset from the brightest point, which lies in the middle and slightly
                    // above half height. There the shade is 1; at a bottom corner the offset is
                    // (1, 1.1), half its squared length is clamped to 1 and the shade drops to
                    // 0.72.
                    const Vec2 d{(fx - 0.5f) * 2.0f, (fy - 0.45f) * 2.0f};
                    const float shade = 1.0f - 0.28f * std::clamp(glm::dot(d, d) * 0.5f, 0.0f, 1.0f);
                    const SDL_Color c = ToSdlColor({base.r * shade, base.g * shade, base.b * shade, 1});
                    row[x] = SDL_MapRGBA(s->format, c.r, c.g, c.b, 255);
                }
            }
            sky_ = SDL_CreateTextureFromSurface(renderer_, s);
            SDL_FreeSurface(s);
            if (sky_) {
                // The sky is opaque and drawn first, so plain copying does without the cost of
                // blending. Linear scaling hides the steps between its few pixels.
                SDL_SetTextureBlendMode(sky_, SDL_BLENDMODE_NONE);
                SDL_SetTextureScaleMode(sky_, SDL_ScaleModeLinear);
            }
        }
    }
    const PixelRect& r = canvas_.Picture();
    const SDL_Rect dst{r.x, r.y, r.w, r.h};
    // If the texture could not be made, a flat colour stands in for this frame and the next frame
    // tries again.
    if (sky_)
        SDL_RenderCopy(renderer_, sky_, nullptr, &dst);
    else
        canvas_.FillPixelRect(r, kSkyBottom);
}

// Walks the tree parent first, so that among items of equal order a child is drawn over its
// parent. An inactive object ends the walk for its whole branch.
void SceneRenderer::Collect(const GameObject& g, std::int32_t depth) {
    if (!g.ActiveInHierarchy()) return;
    bool has_panel = false;
    // A label sits on the panel of its own object or of the nearest parent that has one.
    if (const auto* panel = g.GetComponent<ui::UISprite>()) depth = panel->Depth;
    for (const auto& owned : g.Components()) {
        const Component* c = owned.get();
        if (!c->Enabled()) continue;
        // Components that draw nothing use up a number too; gaps do no harm, as the numbers are
        // just compared with each other.
        const std::uint32_t seq = sequence_++;
        if (auto* sprite = dynamic_cast<const SpriteRenderer*>(c)) {
            world_.push_back({sprite->SortingOrder, 0, seq, Kind::Sprite, c});
        } else if (auto* line = dynamic_cast<const LineRenderer*>(c)) {
            world_.push_back({line->SortingOrder, 0, seq, Kind::Line, c});
        } else if (auto* system = dynamic_cast<const ParticleSystem*>(c)) {
            world_.push_back({system->SortingOrder, 0, seq, Kind::Particles, c});
        } else if (auto* widget = dynamic_cast<const ui::UISprite*>(c)) {
            interface_.push_back({widget->Depth, 0, seq, Kind::WidgetSprite, c});
            has_panel = true;
        } else if (dynamic_cast<const ui::Label*>(c)) {
            // Layer 1 lifts the text over a panel of the same depth even when the label comes
            // first in the component list: (3, 1) sorts after (3, 0).
            interface_.push_back({depth, 1, seq, Kind::Label, c});
        }
    }
    // A button with nothing else to show it gets a panel the size of its touch area.
    if (!has_panel)
        if (const auto* button = g.GetComponent<ui::Button>(); button && button->Enabled())
            if (g.GetComponent<ui::WidgetCollider>() && !g.GetComponent<SpriteRenderer>())
                interface_.push_back({depth, 0, sequence_++, Kind::ButtonPanel, button});
    // Depth is passed by value, so a panel affects the objects below it and not its siblings.
    for (const auto& child : g.Children()) Collect(*child, depth);
}

// The casts are unchecked and rely on Collect having paired each kind with the right component
// type. A new kind needs both a branch there and a case here.
void SceneRenderer::DrawItem(const Item& item) {
    switch (item.kind) {
        case Kind::Sprite:
            DrawSprite(*static_cast<const SpriteRenderer*>(item.component));
            break;
        case Kind::Line:
            DrawLine(*static_cast<const LineRenderer*>(item.component));
            break;
        case Kind::Particles:
            if (particles_) DrawParticles(*static_cast<const ParticleSystem*>(item.component));
            break;
        case Kind::WidgetSprite: {
            const auto& w = *static_cast<const ui::UISprite*>(item.component);
            // A widget whose picture is unnamed or cannot be loaded falls through to a plain panel
            // in its colour.
            if (!w.SpriteName.empty())
                if (SDL_Texture* texture = PictureTexture(ui::UISprite::PictureFile(w.SpriteName).string())) {
                    const Transform& t = w.GetTransform();
                    const Vec2 half = w.Size * 0.5f;
                    Vec2 corners[4] = {
                        {-half.x, -half.y}, {half.x, -half.y}, {half.x, half.y}, {-half.x, half.y}};
                    for (Vec2& c : corners) c = Vec2(t.TransformPoint(Vec3(c, 0)));
                    canvas_.TexturedQuad(texture, corners, Vec2(1, 1), Vec2(0, 0), w.Color);
                    break;
                }
            // The corner radius follows the shorter side up to a limit: a widget 0.4 units high
            // gets 0.1, and from 0.48 upwards it stays at 0.12.
            DrawPanel(w, w.Size, Vec2(0, 0), w.Color, std::min(0.12f, 0.25f * std::min(w.Size.x, w.Size.y)));
            break;
        }
        case Kind::ButtonPanel: {
            const auto& button = *static_cast<const ui::Button*>(item.component);
            // Collect adds this kind only for objects that have a WidgetCollider, so the pointer
            // is used without a check.
            const auto* area = button.Owner().GetComponent<ui::WidgetCollider>();
            DrawPanel(button, area->Size, area->Center, button.IsInteractable() ? kPanel : kPanelOff,
                      std::min(0.15f, 0.3f * std::min(area->Size.x, area->Size.y)));
            break;
        }
        case Kind::Label:
            DrawLabel(*static_cast<const ui::Label*>(item.component));
            break;
    }
}

// Tries the picture first and falls back to the sprite's shape, built in local space and then
// taken through the transform. Shadow, body, highlight and stripes are painted in that order, each
// over the last.
void SceneRenderer::DrawSprite(const SpriteRenderer& sprite) {
    const Transform& t = sprite.GetTransform();
    const Material& material = sprite.DrawnMaterial();
    const ColorRGBA color = Multiply(sprite.Color, material.Color);
    const Vec2 half = sprite.Size * 0.5f;
    // The radius as it will appear on screen, scale included. It decides how finely a circle is
    // divided and whether it is big enough for a highlight.
    const float radius_pixels = std::max(half.x, half.y) * MaxScale(t) * canvas_.PixelsPerUnit();

    if (!sprite.Picture.empty()) {
        if (SDL_Texture* texture = PictureTexture(sprite.Picture)) {
            Vec2 corners[4] = {{-half.x, -half.y}, {half.x, -half.y}, {half.x, half.y}, {-half.x, half.y}};
            for (Vec2& c : corners) c = Vec2(t.TransformPoint(Vec3(c, 0)));
            canvas_.TexturedQuad(texture, corners, material.TextureScale, material.TextureOffset, color);
            return;
        }
    }

    outline_.clear();
    switch (sprite.Shape) {
        case SpriteShape::Circle:
            AppendEllipse(outline_, Vec2(0), half, SegmentsFor(radius_pixels));
            break;
        case SpriteShape::Box:
            // With no radius the box takes the four-point path, so the zero corner count is never
            // divided by.
            AppendRoundedBox(outline_, Vec2(0), half, 0, 0);
            break;
        case SpriteShape::RoundedBox:
            // The corner's fineness follows its size in pixels: a radius of 0.2 units at 100
            // pixels per unit gives 10 steps, and the limits are 3 and 16.
            AppendRoundedBox(
                outline_, Vec2(0), half, sprite.CornerRadius,
                std::clamp(static_cast<int>(sprite.CornerRadius * canvas_.PixelsPerUnit() * 0.5f), 3, 16));
            break;
        case SpriteShape::Polygon:
            outline_ = sprite.Points;
            // No points of its own: the shape of the object's polygon collider.
            if (outline_.empty())
                if (const auto* poly = sprite.Owner().GetComponent<physics::PolygonCollider2D>())
                    for (const Vec2& p : poly->Points) outline_.push_back(p + poly->Offset);
            break;
    }
    // Fewer than three points enclose no area, as with a polygon that has neither points nor a
    // collider to borrow them from.
    if (outline_.size() < 3) return;
    ToWorld(t, outline_);

    // A soft shadow under solid shapes lifts them off the background.
    if (color.a > 0.6f) {
        // The copy is lowered after the points have been taken into the world, so the shadow falls
        // straight down however the object is turned.
        std::vector<Vec2> shadow = outline_;
        for (Vec2& p : shadow) p.y -= kShadowDrop;
        canvas_.FillConvex(shadow, ColorRGBA{kShadow.r, kShadow.g, kShadow.b, kShadow.a * color.a});
    }
    canvas_.FillConvex(outline_, color);

    if (sprite.Shape == SpriteShape::Circle && radius_pixels > 5) {
        // A highlight up and to the left makes a round thing read as a ball.
        outline_.clear();
        // Position and size are fractions of the shape's own: a circle with a half size of 0.5
        // gets a spot of radius 0.21 centred at (-0.11, 0.11). It is placed in local space and so
        // turns with the object.
        AppendEllipse(outline_, Vec2(-0.22f, 0.22f) * half, half * 0.42f, SegmentsFor(radius_pixels * 0.42f));
        ToWorld(t, outline_);
        canvas_.FillConvex(outline_, ColorRGBA{1, 1, 1, 0.22f * color.a});
    }
    // A moving or tiled surface with no picture shows stripes that move and repeat with it.
    if (!IsPlainTexturing(material) && sprite.Shape != SpriteShape::Circle) {
        Vec2 corners[4] = {{-half.x, -half.y}, {half.x, -half.y}, {half.x, half.y}, {-half.x, half.y}};
        for (Vec2& c : corners) c = Vec2(t.TransformPoint(Vec3(c, 0)));
        // The stripes are white and carry the sprite's alpha, so a faded surface does not keep
        // bright bands.
        canvas_.TexturedQuad(StripesTexture(), corners, material.TextureScale, material.TextureOffset,
                             ColorRGBA{1, 1, 1, color.a});
    }
}

void SceneRenderer::DrawLine(const LineRenderer& line) {
    const int n = line.PositionCount();
    // One point makes no line, and n - 1 divides below.
    if (n < 2) return;
    const ColorRGBA tint = line.DrawnMaterial().Color;
    std::vector<Vec2> points(static_cast<std::size_t>(n));
    std::vector<float> half_widths(points.size());
    std::vector<ColorRGBA> colors(points.size());
    for (int i = 0; i < n; ++i) {
        // Measured by point number rather than distance, so the middle one of three points is at
        // 0.5 even when it lies close to an end.
        const float f = static_cast<float>(i) / static_cast<float>(n - 1);
        const auto k = static_cast<std::size_t>(i);
        points[k] = Vec2(line.WorldPosition(i));
        // The canvas takes half widths: a line going from 0.2 to 0.1 has 0.075 at its midpoint.
        half_widths[k] = 0.5f * (line.StartWidth + (line.EndWidth - line.StartWidth) * f);
        colors[k] = Multiply(Lerp(line.StartColor, line.EndColor, f), tint);
    }
    canvas_.Strip(points, half_widths, colors);
    const Material& material = line.DrawnMaterial();
    if (!IsPlainTexturing(material)) DrawLineTexture(points, half_widths, colors, material);
}

void SceneRenderer::DrawLineTexture(const std::vector<Vec2>& points, const std::vector<float>& half_widths,
                                    const std::vector<ColorRGBA>& colors, const Material& material) {
    // A moving or tiled beam shows bright dashes that slide and repeat with its texture: one
    // dash per texture length of kDashPeriod units, shifted by the texture's offset.
    constexpr float kDashPeriod = 0.5f;
    // Tiling shortens the period: a scale of 2 gives a dash every 0.25 units. The floor of 0.05
    // avoids dividing by zero and holds the period to 10 units at most.
    const float period = kDashPeriod / std::max(std::abs(material.TextureScale.x), 0.05f);
    // The offset counts in texture lengths. With a period of 0.5 an offset of 0.25 gives -0.125,
    // which is wrapped to 0.375, because fmod keeps the sign and the phase must lie within one
    // period.
    float phase = std::fmod(-material.TextureOffset.x * period, period);
    if (phase < 0) phase += period;
    // Carried from segment to segment so that the pattern runs on around bends instead of starting
    // again at each point.
    float start = 0;  // distance along the line where this segment starts
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
        const Vec2 a = points[i], b = points[i + 1];
        const float length = glm::length(b - a);
        // Tiny segments would divide by almost zero below. Written as a negation, the test also
        // skips a length that is not a number.
        if (!(length > 1e-5f)) continue;
        // The first dash that reaches into this segment, then every period.
        float d = phase + std::floor((start - phase) / period) * period;
        // Stepping back to a dash start at or before the segment catches one that began in the
        // previous segment. With period 0.5, phase 0.1 and start 1.2, d is 1.1; that dash ends at
        // 1.275, so the part from 1.2 onwards is drawn here.
        for (; d < start + length; d += period) {
            const float from = std::max(d, start), to = std::min(d + period * 0.35f, start + length);
            if (to <= from) continue;
            const Vec2 dash[2] = {a + (b - a) * ((from - start) / length), a + (b - a) * ((to - start) / length)};
            // Narrower than the beam, so that its own colour shows along both edges. The width and
            // colour at the segment's start serve for the whole dash.
            const float w = half_widths[i] * 0.6f;
            const float widths[2] = {w, w};
            const ColorRGBA c = Lerp(colors[i], ColorRGBA{1, 1, 1, colors[i].a}, 0.6f);
            const ColorRGBA cs[2] = {c, c};
            canvas_.Strip(dash, widths, cs);
        }
        start += length;
    }
}

// Each particle is drawn as a halo with a core on top, built directly in world space, so there is
// no ToWorld pass over the outline.
void SceneRenderer::DrawParticles(const ParticleSystem& system) {
    const ColorRGBA tint = materials_->Get(system.MaterialName).Color;
    const bool local = system.SimulationSpace == ParticleSystem::Space::Local;
    for (const particles::Particle& p : particles_->ParticlesOf(system)) {
        // Particles simulated in local space are stored relative to their system and follow it;
        // the others already have world positions.
        const Vec2 at = local ? system.ToWorld(p.position) : p.position;
        // Clamped because a negative value would make the square root below not a number.
        const float life = std::clamp(p.Life(), 0.0f, 1.0f);
        ColorRGBA c = Multiply(p.color, tint);
        // With a quarter of its life left a particle still has half its alpha.
        c.a *= std::sqrt(life);  // bright for most of its life, then a quick fade
        // A particle shrinks to 60% as it ages: a size of 0.2 starts with a radius of 0.1 and ends
        // near 0.06.
        const float r = 0.5f * p.size * (0.6f + 0.4f * life);
        // A faint halo around each spark makes small particles read at phone size.
        outline_.clear();
        AppendEllipse(outline_, at, Vec2(r * 2.2f), 12);
        canvas_.FillConvex(outline_, ColorRGBA{c.r, c.g, c.b, c.a * 0.22f});
        outline_.clear();
        // Particles can be many, so they get about half the usual corners: from 10 for the
        // smallest up to 52.
        AppendEllipse(outline_, at, Vec2(r), SegmentsFor(r * canvas_.PixelsPerUnit()) / 2 + 4);
        canvas_.FillConvex(outline_, c);
    }
}

// Size, centre and radius are in the owner's local units, so the panel moves, turns and scales
// with its object.
void SceneRenderer::DrawPanel(const Component& owner, Vec2 size, Vec2 centre, ColorRGBA color, float radius) {
    outline_.clear();
    AppendRoundedBox(outline_, centre, size * 0.5f, radius,
                     std::clamp(static_cast<int>(radius * canvas_.PixelsPerUnit() * 0.5f), 3, 12));
    ToWorld(owner.GetTransform(), outline_);
    canvas_.FillConvex(outline_, color);
}

void SceneRenderer::DrawLabel(const ui::Label& label) {
    const Transform& t = label.GetTransform();
    // Text is laid out in pixels, so the world sizes are converted here: the height follows the
    // vertical scale and the box the horizontal one. The object's rotation is not passed on, so a
    // label stays upright.
    const float line_pixels = kLabelLineHeight * std::abs(t.LossyScale().y) * canvas_.PixelsPerUnit();
    const float box_pixels = label.Width * std::abs(t.LossyScale().x) * canvas_.PixelsPerUnit();
    text_.Draw(label.Runs(), canvas_.ToPixels(Vec2(t.Position())), line_pixels, label.Alignment,
               label.EffectShadow, box_pixels);
}

void SceneRenderer::DrawOverlay(Engine& engine) {
    for (const auto& root : engine.Roots()) OverlayObject(*root);
    // What the code asked to see for a while, over the shapes of the world.
    if (const auto* lines = engine.FindModule<DebugLines>()) {
        // This replaces whatever the last object left in shapes_, so the walk over the objects has
        // to be finished first.
        shapes_ = lines->Lines();
        DrawShapes();
    }
    const PixelRect& r = canvas_.Picture();
    // The text is a fiftieth of the picture's height but at least 12 pixels: 25.6 for a height of
    // 1280, and 12 for 480.
    const float line = std::max(12.0f, static_cast<float>(r.h) / 50.0f);
    const std::string text = frame_ms > 0
                                 ? fmt::format("{:.1f} ms  {} objects", frame_ms, engine.ObjectCount())
                                 : fmt::format("{} objects", engine.ObjectCount());
    // A dark backing keeps the figures readable over any scene. All its measures are multiples of
    // the text height, so with a line of 20 it is 180 x 30 pixels and the text is placed halfway
    // down, at 15.
    canvas_.FillPixelRect({r.x, r.y, static_cast<int>(line * 9), static_cast<int>(line * 1.5f)},
                          {0, 0, 0, 0.55f});
    text_.Draw({{text, {0.85f, 0.95f, 0.9f, 1}}},
               Vec2(static_cast<float>(r.x) + line * 0.4f, r.y + line * 0.75f), line, ui::TextAlignment::Left,
               false);
}

// Outlines the enabled components of an active object, then goes on to its children. A component
// may supply shapes of its own and still get the standard outline below.
void SceneRenderer::OverlayObject(const GameObject& g) {
    if (!g.ActiveInHierarchy()) return;
    const Transform& t = g.GetTransform();
    for (const auto& owned : g.Components()) {
        const Component* c = owned.get();
        if (!c->Enabled()) continue;
        // What an element shows of itself that the picture does not: ranges, rays, pairings.
        if (const auto* own = dynamic_cast<const OverlayShapes*>(c)) {
            shapes_.clear();
            own->AddOverlayShapes(shapes_);
            DrawShapes();
        }
        // This has to come after DrawShapes, which leaves the ends of its last line in outline_;
        // they would otherwise become part of this component's outline.
        outline_.clear();
        bool closed = true;
        ColorRGBA color = kOverlaySolid;
        if (const auto* collider = dynamic_cast<const physics::Collider2D*>(c)) {
            if (collider->IsTrigger) color = kOverlayTrigger;
            if (const auto* box = dynamic_cast<const physics::BoxCollider2D*>(c)) {
                // The edge radius extends the box outwards: a 1 x 1 box with a radius of 0.1 is
                // drawn 1.2 across with corners rounded by 0.1.
                AppendRoundedBox(outline_, collider->Offset, box->Size * 0.5f + Vec2(box->EdgeRadius),
                                 box->EdgeRadius, 4);
                ToWorld(t, outline_);
            } else if (const auto* circle = dynamic_cast<const physics::CircleCollider2D*>(c)) {
                // A circle stays round under an uneven scale by taking the larger of the two. It
                // is therefore built in world space and must not go through ToWorld.
                const float r = circle->Radius * MaxScale(t);
                const Vec2 centre(t.TransformPoint(Vec3(collider->Offset, 0)));
                AppendEllipse(outline_, centre, Vec2(r), SegmentsFor(r * canvas_.PixelsPerUnit()));
                // A spoke shows how the body has turned.
                canvas_.Polyline(std::vector<Vec2>{centre, centre + Vec2(t.Right()) * r}, color, false);
            } else if (const auto* poly = dynamic_cast<const physics::PolygonCollider2D*>(c)) {
                for (const Vec2& p : poly->Points) outline_.push_back(p + collider->Offset);
                ToWorld(t, outline_);
            } else if (const auto* edge = dynamic_cast<const physics::EdgeCollider2D*>(c)) {
                for (const Vec2& p : edge->Points) outline_.push_back(p + collider->Offset);
                ToWorld(t, outline_);
                // An edge is an open chain; closing it would show a side that is not there.
                closed = false;
            }
        } else if (const auto* joint = dynamic_cast<const physics::Joint2D*>(c)) {
            // A broken joint holds nothing, so it goes straight to the next component without a
            // line.
            if (joint->Broken()) continue;
            color = kOverlayJoint;
            outline_.push_back(Vec2(t.TransformPoint(Vec3(joint->Anchor, 0))));
            // The second anchor is local to the connected body when there is one. Without one the
            // joint is tied to the world and the anchor is already a world point.
            if (const physics::Rigidbody2D* other = joint->ConnectedBody.Get())
                outline_.push_back(
                    Vec2(other->GetTransform().TransformPoint(Vec3(joint->ConnectedAnchor, 0))));
            else
                outline_.push_back(joint->ConnectedAnchor);
            closed = false;
        } else if (const auto* sprite = dynamic_cast<const SpriteRenderer*>(c)) {
            // The bounds of what is drawn.
            color = kOverlayBounds;
            AppendRoundedBox(outline_, Vec2(0), sprite->Size * 0.5f, 0, 0);
            ToWorld(t, outline_);
        }
        // Component types with no outline of their own arrive here too, with no points in the
        // list.
        canvas_.Polyline(outline_, color, closed);
    }
    for (const auto& child : g.Children()) OverlayObject(*child);
}

// Overwrites outline_ for each line, so callers must not have an unfinished outline in it.
void SceneRenderer::DrawShapes() {
    for (const DebugLine& line : shapes_) {
        outline_.assign({Vec2(line.from), Vec2(line.to)});
        canvas_.Polyline(outline_, line.color, false);
    }
}

// Failures are cached as null along with the successes, so a missing file is read and logged once
// rather than on each frame. The textures stay owned by this class, and callers must not destroy
// them.
SDL_Texture* SceneRenderer::PictureTexture(const std::string& path) {
    if (auto it = pictures_.find(path); it != pictures_.end()) return it->second;
    // Relative names are looked up in the content folder; joining with an absolute path yields
    // that path alone.
    const std::filesystem::path file = content_dir_ / path;
    SDL_Texture* texture = IMG_LoadTexture(renderer_, file.string().c_str());
    if (!texture)
        engine::LogError("render: cannot read the picture \"{}\" ({}); drawing the plain shape",
                         file.string(), IMG_GetError());
    else
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    pictures_.emplace(path, texture);
    return texture;
}

SDL_Texture* SceneRenderer::StripesTexture() {
    if (stripes_) return stripes_;
    constexpr int kSize = 64;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, kSize, kSize, 32, SDL_PIXELFORMAT_RGBA32);
    if (!s) return nullptr;
    // Diagonal bands, soft at their edges, in white: the surface's own colour shows through.
    for (int y = 0; y < kSize; ++y) {
        auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch);
        for (int x = 0; x < kSize; ++x) {
            // The bands repeat every 32 pixels along the diagonal. That divides the texture's size
            // evenly, so copies laid side by side join without a seam.
            const float phase = static_cast<float>((x + y) % (kSize / 2)) / static_cast<float>(kSize / 2);
            // A band is strongest at phase 0.3 and fades to nothing a sixth of a period to either
            // side. At x + y = 8 the phase is 0.25, the strength 0.7 and the alpha about 42 out of
            // a peak of 60.
            const float band = std::clamp(1.0f - std::abs(phase - 0.3f) * 6.0f, 0.0f, 1.0f);
            row[x] = SDL_MapRGBA(s->format, 255, 255, 255, static_cast<Uint8>(band * 60.0f));
        }
    }
    stripes_ = SDL_CreateTextureFromSurface(renderer_, s);
    SDL_FreeSurface(s);
    // The bands differ in alpha alone, so without blending the texture would cover the surface in
    // solid white.
    if (stripes_) SDL_SetTextureBlendMode(stripes_, SDL_BLENDMODE_BLEND);
    return stripes_;
}

}  // namespace engine::sdl
