#pragma once
// Text for the SDL backend: the UI font at the sizes the picture asks for, and the rendered
// stretches of text kept as textures while they are in use. A label's markup colours come in
// as runs of one colour; each run is one white texture drawn with its colour as a tint.
// Internal to the SDL backend.

#include <SDL.h>
#include <SDL_ttf.h>

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/math.hpp"
#include "engine/ui/label.hpp"

namespace engine::sdl {

// Where the UI font is on a Debian system (fonts-dejavu-core).
inline constexpr const char* kDefaultFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

class TextPainter {
  public:
    TextPainter(SDL_Renderer* renderer, std::string font_path);
    ~TextPainter();
    TextPainter(const TextPainter&) = delete;
    TextPainter& operator=(const TextPainter&) = delete;

    // Whether the font could be opened; without it text is not drawn (reported once).
    bool Ready();

    // Draws `runs` (which may hold line breaks) with lines `line_pixels` high, the block's
    // vertical centre at `anchor` (output pixels) and its lines placed against anchor.x by
    // `alignment`; a drop shadow under the glyphs when `shadow`. With a `box_pixels` wide box
    // the lines are broken between words to fit it, the box is centred on anchor.x, and the
    // lines sit in it by `alignment` (justified ones that were broken fill it).
    void Draw(const std::vector<ui::TextRun>& runs, Vec2 anchor, float line_pixels,
              ui::TextAlignment alignment, bool shadow, float box_pixels = 0);

    // Forgets textures that were not drawn since the last call (one call per frame).
    void EndFrame();

  private:
    struct Cached {
        SDL_Texture* texture = nullptr;
        int w = 0;
        int h = 0;
        bool used = false;
    };
    TTF_Font* FontFor(int pixels);
    Cached* TextureFor(const std::string& text, int pixels);

    SDL_Renderer* renderer_;
    std::string font_path_;
    bool failed_ = false;
    bool ttf_started_ = false;
    std::map<int, TTF_Font*> fonts_;
    std::map<std::pair<int, std::string>, Cached> textures_;
};

}  // namespace engine::sdl
