/*
 * Turns world shapes into triangles in output pixels and hands them to SDL. SetView comes first,
 * since ToPixels and the draws that take world points rely on its centre and scale. Fills, strips
 * and textured quads append to the shared vertex and index buffers and end with Flush, which
 * submits and empties them, so the next draw can number its vertices from zero. Soft edges come
 * from SDL blending between solid vertices and transparent ones. Polyline and FillPixelRect bypass
 * the buffers and draw directly.
 */
#include "engine/render/sdl/canvas.hpp"

#include <algorithm>
#include <cmath>

namespace engine::sdl {

namespace {

// The soft edge: half a pixel inside the shape's outline to half a pixel outside it.
constexpr float kFeather = 0.5f;
// Tiling beyond this many repeats across a surface is drawn as this many.
constexpr int kMaxTiles = 32;

SDL_FPoint P(Vec2 v) {
    return SDL_FPoint{v.x, v.y};
}

float Cross(Vec2 a, Vec2 b) {
    return a.x * b.y - a.y * b.x;
}

// The pieces of [0, 1] over which the texture coordinate u * scale + offset runs through one
// copy of the picture.
void TileCuts(float scale, float offset, std::vector<float>& cuts) {
    cuts.clear();
    cuts.push_back(0);
    const float t0 = offset;
    const float t1 = offset + scale;
    // Scale 2 with offset 0.25 runs from 0.25 to 2.25 and crosses 1 and 2, so the cuts are 0,
    // 0.375, 0.875 and 1. Whole numbers exactly at either end are left out, as they would make
    // empty pieces. The scale must be positive.
    for (float k = std::floor(t0) + 1; k < t1 && cuts.size() <= kMaxTiles; k += 1)
        cuts.push_back((k - offset) / scale);
    cuts.push_back(1);
}

}  // namespace

SDL_Color ToSdlColor(ColorRGBA c) {
    // Clamping comes first because a value outside 0..1 would not fit the byte. A channel of 0.5
    // gives 127.5 and rounds to 128.
    auto byte = [](float v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    return SDL_Color{byte(c.r), byte(c.g), byte(c.b), byte(c.a)};
}

ColorRGBA Multiply(ColorRGBA a, ColorRGBA b) {
    return ColorRGBA{a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

void Canvas::SetView(Vec2 centre, Vec2 view_size, const PixelRect& picture) {
    picture_ = picture;
    centre_ = centre;
    // The lower bound avoids dividing by a zero view size. A 16 x 9 view on 1280 x 720 pixels
    // gives 80 on both axes; PixelsPerUnit reads only x, so the caller has to keep the aspect
    // equal.
    scale_ =
        Vec2(static_cast<float>(picture.w), static_cast<float>(picture.h)) / glm::max(view_size, Vec2(1e-6f));
}

Vec2 Canvas::ToPixels(Vec2 world) const {
    const Vec2 d = (world - centre_) * scale_;
    // World y points up while pixel rows count down, hence the minus. With that view centred on
    // the origin and the picture at (0, 0), world (1, 1) lands on pixel (720, 280).
    return Vec2{static_cast<float>(picture_.x) + static_cast<float>(picture_.w) * 0.5f + d.x,
                static_cast<float>(picture_.y) + static_cast<float>(picture_.h) * 0.5f - d.y};
}

void Canvas::Flush(SDL_Texture* texture) {
    if (!vertices_.empty())
        SDL_RenderGeometry(renderer_, texture, vertices_.data(), static_cast<int>(vertices_.size()),
                           indices_.data(), static_cast<int>(indices_.size()));
    vertices_.clear();
    indices_.clear();
}

void Canvas::FillConvex(std::span<const Vec2> world_points, ColorRGBA color) {
    std::vector<Vec2> pixels;
    // The buffer is swapped into a local and back at the end, which keeps its capacity for the
    // next call while the span passed on does not refer to the member.
    pixels.swap(pixels_);
    pixels.clear();
    for (const Vec2& w : world_points) pixels.push_back(ToPixels(w));
    FillConvexPixels(pixels, color);
    pixels.swap(pixels_);
}

void Canvas::FillConvexPixels(std::span<const Vec2> in, ColorRGBA color) {
    if (color.a <= 0) return;
    // Drop repeated points: a zero-length edge has no direction to push the soft edge along.
    std::vector<Vec2>& pts = normals_;  // reused as the cleaned outline
    pts.clear();
    for (const Vec2& p : in)
        if (pts.empty() || glm::length(p - pts.back()) > 0.01f) pts.push_back(p);
    while (pts.size() > 1 && glm::length(pts.front() - pts.back()) <= 0.01f) pts.pop_back();
    const std::size_t n = pts.size();
    if (n < 3) return;
    float area = 0;
    // The sum is twice the signed area. For (0, 0), (10, 0), (10, 10), (0, 10) it is 200, and the
    // first edge's normal (d.y, -d.x) is (0, -1), pointing out; the opposite winding gives -200
    // and needs the sign flipped.
    for (std::size_t i = 0; i < n; ++i) area += Cross(pts[i], pts[(i + 1) % n]);
    if (std::abs(area) < 1e-4f) return;
    const float outward = area > 0 ? 1.0f : -1.0f;  // which side of each edge is outside

    const SDL_Color solid = ToSdlColor(color);
    SDL_Color clear = solid;
    clear.a = 0;
    Vec2 centre{0, 0};
    // The average of the points lies inside a convex outline, so a fan of triangles from it covers
    // the shape without overlap. A concave outline would break this.
    for (const Vec2& p : pts) centre += p;
    centre /= static_cast<float>(n);
    // Vertex 0 is the centre; then for each outline point an inner (solid) and an outer
    // (transparent) vertex.
    vertices_.push_back(SDL_Vertex{P(centre), solid, {0, 0}});
    for (std::size_t i = 0; i < n; ++i) {
        const Vec2 prev = pts[(i + n - 1) % n], here = pts[i], next = pts[(i + 1) % n];
        auto edge_normal = [outward](Vec2 a, Vec2 b) {
            const Vec2 d = glm::normalize(b - a);
            return Vec2(d.y, -d.x) * outward;
        };
        const Vec2 n0 = edge_normal(prev, here), n1 = edge_normal(here, next);
        Vec2 m = n0 + n1;
        // Opposite normals cancel to nearly zero, which cannot be normalized, so one edge's normal
        // stands in.
        m = glm::length(m) > 1e-4f ? glm::normalize(m) : n1;
        // Dividing by the cosine keeps the offset half a pixel from both edges: at a right angle
        // the dot is 0.707 and the miter 1.414 long. The floor of 0.35 limits it to about 2.86.
        m /= std::max(glm::dot(m, n1), 0.35f);  // a miter, kept short at sharp corners
        vertices_.push_back(SDL_Vertex{P(here - m * kFeather), solid, {0, 0}});
        vertices_.push_back(SDL_Vertex{P(here + m * kFeather), clear, {0, 0}});
    }
    for (std::size_t i = 0; i < n; ++i) {
        // Each edge adds one triangle from the centre and two for the soft band, so a square has 9
        // vertices and 12 triangles. The modulo joins the last point to the first.
        const int in0 = static_cast<int>(1 + 2 * i), out0 = in0 + 1;
        const int in1 = static_cast<int>(1 + 2 * ((i + 1) % n)), out1 = in1 + 1;
        indices_.insert(indices_.end(), {0, in0, in1, in0, out0, out1, in0, out1, in1});
    }
    Flush(nullptr);
}

void Canvas::Strip(std::span<const Vec2> world_points, std::span<const float> half_widths,
                   std::span<const ColorRGBA> colors) {
    const std::size_t n = world_points.size();
    if (n < 2 || half_widths.size() < n || colors.size() < n) return;
    std::vector<Vec2>& px = pixels_;
    px.clear();
    for (const Vec2& w : world_points) px.push_back(ToPixels(w));
    for (std::size_t i = 0; i < n; ++i) {
        // The direction at an inner point runs from its previous to its next neighbour, which
        // makes adjoining segments share one normal; the end points use their single neighbour.
        Vec2 t = px[std::min(i + 1, n - 1)] - px[i > 0 ? i - 1 : 0];
        // Coinciding neighbours give no direction, and normalizing zero would give NaN.
        if (glm::length(t) < 1e-4f) t = Vec2(1, 0);
        t = glm::normalize(t);
        const Vec2 normal{-t.y, t.x};
        const float w = half_widths[i] * PixelsPerUnit();
        // A line thinner than a pixel is drawn a pixel wide and fainter.
        ColorRGBA c = colors[i];
        if (w < kFeather) c.a *= std::max(w / kFeather, 0.0f);
        // A half width of 3 pixels is solid to 2.5 and faded out at 3.5. One of 0.25 gets inner 0,
        // outer 1 and half its alpha.
        const float inner = std::max(w - kFeather, 0.0f), outer = std::max(w, kFeather) + kFeather;
        const SDL_Color solid = ToSdlColor(c);
        SDL_Color clear = solid;
        clear.a = 0;
        vertices_.push_back(SDL_Vertex{P(px[i] + normal * outer), clear, {0, 0}});
        vertices_.push_back(SDL_Vertex{P(px[i] + normal * inner), solid, {0, 0}});
        vertices_.push_back(SDL_Vertex{P(px[i] - normal * inner), solid, {0, 0}});
        vertices_.push_back(SDL_Vertex{P(px[i] - normal * outer), clear, {0, 0}});
    }
    for (std::size_t i = 0; i + 1 < n; ++i) {
        // Each point owns four vertices in order across the strip, so the same vertex of the next
        // point is four further on. The three bands are soft edge, solid core and soft edge.
        const int a = static_cast<int>(4 * i), b = a + 4;
        for (int band = 0; band < 3; ++band)
            indices_.insert(indices_.end(),
                            {a + band, a + band + 1, b + band + 1, a + band, b + band + 1, b + band});
    }
    Flush(nullptr);
}

void Canvas::Polyline(std::span<const Vec2> world_points, ColorRGBA color, bool closed) {
    if (world_points.size() < 2) return;
    std::vector<SDL_FPoint> points;
    points.reserve(world_points.size() + 1);
    for (const Vec2& w : world_points) points.push_back(P(ToPixels(w)));
    // SDL joins only consecutive points, so closing the line means repeating the first.
    if (closed) points.push_back(points.front());
    const SDL_Color c = ToSdlColor(color);
    SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
    SDL_RenderDrawLinesF(renderer_, points.data(), static_cast<int>(points.size()));
}

void Canvas::TexturedQuad(SDL_Texture* texture, const Vec2 corners[4], Vec2 tiling, Vec2 offset,
                          ColorRGBA tint) {
    if (!texture || tint.a <= 0) return;
    // Written as a negation so that NaN also becomes 1, as TileCuts divides by this value.
    if (!(tiling.x > 0)) tiling.x = 1;
    if (!(tiling.y > 0)) tiling.y = 1;
    std::vector<float> cuts_u, cuts_v;
    TileCuts(tiling.x, offset.x, cuts_u);
    TileCuts(tiling.y, offset.y, cuts_v);
    Vec2 px[4];
    for (int i = 0; i < 4; ++i) px[i] = ToPixels(corners[i]);
    // A point of the surface at (u, v), both 0..1 from the bottom-left corner.
    auto at = [&px](float u, float v) {
        // Blending between the bottom and top edges lets the tiles follow a rotated or slanted
        // surface.
        const Vec2 bottom = px[0] + (px[1] - px[0]) * u;
        const Vec2 top = px[3] + (px[2] - px[3]) * u;
        return bottom + (top - bottom) * v;
    };
    const SDL_Color c = ToSdlColor(tint);
    for (std::size_t i = 0; i + 1 < cuts_u.size(); ++i) {
        const float u0 = cuts_u[i], u1 = cuts_u[i + 1];
        const float tu0 = u0 * tiling.x + offset.x, tu1 = u1 * tiling.x + offset.x;
        // The middle of the piece picks the copy, because its ends may sit on whole numbers where
        // rounding could choose the neighbour. A piece from 1 to 2 has middle 1.5 and base 1,
        // giving 0 to 1.
        const float base_u = std::floor((tu0 + tu1) * 0.5f);
        for (std::size_t j = 0; j + 1 < cuts_v.size(); ++j) {
            const float v0 = cuts_v[j], v1 = cuts_v[j + 1];
            const float tv0 = v0 * tiling.y + offset.y, tv1 = v1 * tiling.y + offset.y;
            const float base_v = std::floor((tv0 + tv1) * 0.5f);
            // Pictures count rows from the top.
            const float s0 = tu0 - base_u, s1 = tu1 - base_u;
            const float r0 = 1.0f - (tv0 - base_v), r1 = 1.0f - (tv1 - base_v);
            // Indices are offset by the vertices already queued, so the tiles share one Flush.
            const int first = static_cast<int>(vertices_.size());
            vertices_.push_back(SDL_Vertex{P(at(u0, v0)), c, {s0, r0}});
            vertices_.push_back(SDL_Vertex{P(at(u1, v0)), c, {s1, r0}});
            vertices_.push_back(SDL_Vertex{P(at(u1, v1)), c, {s1, r1}});
            vertices_.push_back(SDL_Vertex{P(at(u0, v1)), c, {s0, r1}});
            indices_.insert(indices_.end(), {first, first + 1, first + 2, first, first + 2, first + 3});
        }
    }
    Flush(texture);
}

void Canvas::FillPixelRect(const PixelRect& rect, ColorRGBA color) {
    const SDL_Color c = ToSdlColor(color);
    SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
    const SDL_Rect r{rect.x, rect.y, rect.w, rect.h};
    SDL_RenderFillRect(renderer_, &r);
}

}  // namespace engine::sdl
