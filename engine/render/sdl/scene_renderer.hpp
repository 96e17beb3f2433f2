#pragma once
// SceneRenderer: draws the visual model of an engine's world onto an SDL renderer, through
// the main camera, letterboxed into the output. The same drawing serves the window and the
// pictures made with SDL's software renderer.
//
// What is drawn, back to front:
//   the background;
//   the world: sprites, line renderers and particles, by SortingOrder (ties in hierarchy
//     order);
//   the interface on top: sprite widgets, buttons without a sprite of their own (a panel the
//     size of their touch area) and labels, by Depth (ties in hierarchy order, labels over
//     panels);
//   the debug overlay when it is on: colliders (solid and trigger), joints, the bounds of
//     what is drawn, the shapes components offer the overlay (a magnet's range, a laser's
//     ray), the timed debug lines, and the frame time.
// Only active objects with enabled components are drawn.
//
// Internal to the SDL backend and the window; the rest of the program reaches it through
// module.hpp and picture.hpp.

#include <SDL.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/render/debug_lines.hpp"
#include "engine/render/sdl/canvas.hpp"
#include "engine/render/sdl/text.hpp"

namespace engine {
class Camera;
class SpriteRenderer;
class LineRenderer;
class ParticleSystem;
class MaterialLibrary;
struct Material;
namespace particles {
class ParticleSimulation;
}
}  // namespace engine

namespace engine::sdl {

// A label's line height in world units at a scale of 1: readable on a phone held upright.
inline constexpr float kLabelLineHeight = 0.36f;

class SceneRenderer {
  public:
    explicit SceneRenderer(SDL_Renderer* renderer, std::string font_path = kDefaultFontPath);
    ~SceneRenderer();
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;

    // Draws `engine`'s world onto the whole output, `width` x `height` pixels: the particles
    // as the engine's particle simulation left them (none without one). Pictures are read
    // from the engine's content folder.
    void Draw(Engine& engine, int width, int height);

    bool overlay = false;  // the debug overlay
    float frame_ms = 0;    // shown by the overlay
    // Where the game's picture was put in the last Draw.
    const PixelRect& Picture() const { return canvas_.Picture(); }

  private:
    enum class Kind : std::uint8_t { Sprite, Line, Particles, WidgetSprite, ButtonPanel, Label };
    struct Item {
        std::int32_t order;
        std::int32_t layer;  // within one order: panels below labels
        std::uint32_t sequence;
        Kind kind;
        const Component* component;
    };

    void Collect(const GameObject& g, std::int32_t depth);
    void DrawBackground();
    void DrawItem(const Item& item);
    void DrawSprite(const SpriteRenderer& sprite);
    void DrawLine(const LineRenderer& line);
    void DrawLineTexture(const std::vector<Vec2>& points, const std::vector<float>& half_widths,
                         const std::vector<ColorRGBA>& colors, const Material& material);
    void DrawParticles(const ParticleSystem& system);
    void DrawPanel(const Component& owner, Vec2 size, Vec2 centre, ColorRGBA color, float radius);
    void DrawLabel(const ui::Label& label);
    void DrawOverlay(Engine& engine);
    void OverlayObject(const GameObject& g);
    void DrawShapes();  // shapes_, as thin lines
    SDL_Texture* PictureTexture(const std::string& path);
    SDL_Texture* StripesTexture();

    SDL_Renderer* renderer_;
    // Of the engine being drawn, during Draw.
    const particles::ParticleSimulation* particles_ = nullptr;
    MaterialLibrary* materials_ = nullptr;
    Canvas canvas_;
    TextPainter text_;
    std::filesystem::path content_dir_;
    std::vector<Item> world_;
    std::vector<Item> interface_;
    std::uint32_t sequence_ = 0;
    std::vector<Vec2> outline_;
    std::vector<DebugLine> shapes_;
    std::map<std::string, SDL_Texture*> pictures_;  // none for a picture that could not be read
    SDL_Texture* stripes_ = nullptr;
    SDL_Texture* sky_ = nullptr;
};

}  // namespace engine::sdl
