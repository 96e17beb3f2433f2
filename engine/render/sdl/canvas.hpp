#pragma once
// Canvas: drawing in world units onto an SDL renderer, through an orthographic view placed on
// a rectangle of the output. Shapes are filled as triangles (SDL_RenderGeometry) with a one
// pixel soft edge, so circles and slopes come out smooth on the window and in pictures alike.
// Internal to the SDL backend.

#include <SDL.h>

#include <span>
#include <vector>

#include "engine/core/math.hpp"
#include "engine/render/sdl/viewport.hpp"

namespace engine::sdl {

SDL_Color ToSdlColor(ColorRGBA c);
ColorRGBA Multiply(ColorRGBA a, ColorRGBA b);

class Canvas {
  public:
    explicit Canvas(SDL_Renderer* renderer) : renderer_(renderer) {}

    SDL_Renderer* Renderer() const { return renderer_; }

    // The view: `view_size` world units around `centre` shown on `picture` (output pixels).
    void SetView(Vec2 centre, Vec2 view_size, const PixelRect& picture);
    const PixelRect& Picture() const { return picture_; }
    // A world point in output pixels (from the top-left).
    Vec2 ToPixels(Vec2 world) const;
    // Output pixels per world unit (the same across and up: the view keeps its aspect).
    float PixelsPerUnit() const { return scale_.x; }

    // A convex polygon (either winding) of world points, filled.
    void FillConvex(std::span<const Vec2> world_points, ColorRGBA color);
    // The same with the points already in output pixels.
    void FillConvexPixels(std::span<const Vec2> pixels, ColorRGBA color);
    // A strip through world points, its half width (world units) and colour given per point.
    void Strip(std::span<const Vec2> world_points, std::span<const float> half_widths,
               std::span<const ColorRGBA> colors);
    // A thin (one pixel) line through world points, closed back to the first when `closed`.
    void Polyline(std::span<const Vec2> world_points, ColorRGBA color, bool closed);
    // A picture over the four-cornered surface (world points: bottom-left, bottom-right,
    // top-right, top-left), repeated `tiling` times across and up and shifted by `offset`
    // (texture lengths), tinted by `tint`.
    void TexturedQuad(SDL_Texture* texture, const Vec2 corners[4], Vec2 tiling, Vec2 offset, ColorRGBA tint);
    // A rectangle of output pixels, plain.
    void FillPixelRect(const PixelRect& rect, ColorRGBA color);

  private:
    void Flush(SDL_Texture* texture);

    SDL_Renderer* renderer_;
    PixelRect picture_;
    Vec2 centre_{0, 0};
    Vec2 scale_{1, 1};
    // Reused from draw to draw, so that a frame does not allocate once the sizes settle.
    std::vector<SDL_Vertex> vertices_;
    std::vector<int> indices_;
    std::vector<Vec2> pixels_;
    std::vector<Vec2> normals_;
};

}  // namespace engine::sdl
