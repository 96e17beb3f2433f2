#pragma once
// The visual model: what a renderer will draw, kept as plain data with clear units so that
// game code can set it now and a renderer can read it later. Sizes and widths are world units,
// colours are 0..1 channels, texture offsets and scales are in texture lengths (1 = the whole
// picture once).

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/math.hpp"
#include "engine/ui/tint.hpp"

namespace engine {

// How a surface is painted: a tint and where the picture sits on it. Renderers share one
// Material by name until one of them asks for its own copy (Renderer::MaterialInstance), so
// that scrolling one belt's texture does not scroll every belt.
struct Material {
    std::string Name;
    ColorRGBA Color;
    Vec2 TextureOffset{0, 0};  // in texture lengths, added to the picture's coordinates
    Vec2 TextureScale{1, 1};   // tiling: how many times the picture repeats across the surface

    friend bool operator==(const Material&, const Material&) = default;
};

// The engine's shared materials, one per name, made with default values on first use. It
// lives with the engine, so each test's world has its own.
class MaterialLibrary : public EngineModule {
  public:
    // The library of `engine`, added to it on first use.
    static MaterialLibrary& Of(Engine& engine);
    Material& Get(const std::string& name);
    bool Has(const std::string& name) const { return materials_.count(name) != 0; }

  private:
    // unique_ptr so that references handed out stay valid as names are added.
    std::unordered_map<std::string, std::unique_ptr<Material>> materials_;
};

// The common part of everything drawn: its material and where it sits among other drawings.
// Switched off through the component's enabled flag.
class Renderer : public Component {
  public:
    std::string MaterialName = "Default";
    std::int32_t SortingOrder = 0;  // higher draws on top

    Renderer() = default;
    // A copy gets a copy of the original's own material, never the same one.
    Renderer(const Renderer& other);

    // The material shared by every renderer naming it: changing it changes all of them.
    Material& SharedMaterial() const;
    // This renderer's own material, made on the first call as a copy of the shared one; from
    // then on the renderer draws with it.
    Material& MaterialInstance();
    bool HasMaterialInstance() const { return instance_ != nullptr; }
    // What the renderer draws with: its own material when it has one, else the shared one.
    const Material& DrawnMaterial() const { return instance_ ? *instance_ : SharedMaterial(); }

  private:
    std::unique_ptr<Material> instance_;
};

enum class SpriteShape : std::int32_t { Circle = 0, Box = 1, RoundedBox = 2, Polygon = 3 };

// A flat shape or a picture on the object's plane, Size wide and high around its position
// (scaled by the transform). Polygon draws Points (local units); Picture, when set, is the
// path of an image in the content folder drawn over the shape's area.
class SpriteRenderer : public Renderer, public ui::Tintable {
  public:
    SpriteShape Shape = SpriteShape::Box;
    ColorRGBA Color;
    Vec2 Size{1, 1};
    float CornerRadius = 0.1f;  // RoundedBox only, world units before scaling
    std::vector<Vec2> Points;   // Polygon only
    std::string Picture;        // empty: the plain shape

    // A colour tween of the widget toolkit sets Color.
    void SetTint(ColorRGBA color) override { Color = color; }
};

// A strip through Positions, its width and colour running linearly from the first point to
// the last. The points are world positions when UseWorldSpace, else local to the object.
class LineRenderer : public Renderer {
  public:
    std::vector<Vec3> Positions;
    bool UseWorldSpace = true;
    float StartWidth = 0.1f;
    float EndWidth = 0.1f;
    ColorRGBA StartColor;
    ColorRGBA EndColor;

    int PositionCount() const { return static_cast<int>(Positions.size()); }
    // New points are at the origin; a shorter list drops its tail.
    void SetPositionCount(int count);
    void SetPosition(int index, Vec3 position);
    Vec3 GetPosition(int index) const;
    // The point in the world, through the object's transform when the points are local.
    Vec3 WorldPosition(int index) const;
};

}  // namespace engine
