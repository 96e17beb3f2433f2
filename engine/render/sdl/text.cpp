/*
 * Paints label text with SDL_ttf, keeping one white texture for each distinct pair of text and
 * pixel size. Draw splits the runs into lines, wraps them when there is a box, gets a texture for
 * each piece from TextureFor and copies the pieces line by line, tinted with their colours. Fonts
 * open on first use and stay open until the destructor; the first failure to start the library or
 * open a font sets failed_, which stops all later drawing. TextureFor marks what it hands out and
 * EndFrame drops the unmarked, so EndFrame belongs after all of a frame's drawing.
 */
#include "engine/render/sdl/text.hpp"

#include <algorithm>
#include <cmath>

#include "engine/platform/log.hpp"
#include "engine/render/sdl/canvas.hpp"

namespace engine::sdl {

namespace {

// The shadow sits down and to the right by this share of a line's height.
constexpr float kShadowOffset = 0.06f;
// Draw multiplies this alpha by the run's own, so a label that fades out takes its shadow with it.
constexpr ColorRGBA kShadowColor{0.0f, 0.0f, 0.0f, 0.55f};

// One line of a label: its runs, split out of the label's runs at the line breaks.
struct TextLine {
    // After WrapLines each run is a single word with its spaces; without wrapping it is a whole
    // stretch of one colour. Blank lines have no runs but still take up height.
    std::vector<ui::TextRun> runs;
    bool wrapped = false;  // ended by wrapping, not by a line break (a justified line fills the box)
};

// There is at least one line, even for no runs. "a\n\nb" gives three lines, the middle one without
// runs.
std::vector<TextLine> SplitLines(const std::vector<ui::TextRun>& runs) {
    std::vector<TextLine> lines(1);
    for (const ui::TextRun& run : runs) {
        std::size_t start = 0;
        while (true) {
            const std::size_t brk = run.text.find('\n', start);
            const std::string piece =
                run.text.substr(start, brk == std::string::npos ? std::string::npos : brk - start);
            // A run that starts or ends with a break leaves an empty piece there, which would only
            // ask the font for text of no width.
            if (!piece.empty()) lines.back().runs.push_back({piece, run.color});
            if (brk == std::string::npos) break;
            lines.emplace_back();
            start = brk + 1;
        }
    }
    return lines;
}

// The words of a run, each with the spaces after it ("to ", "unlock "); leading spaces stand alone.
std::vector<std::string> Words(const std::string& text) {
    std::vector<std::string> words;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find_first_not_of(' ', start);
        // Only the first pass can meet a space here, since each word takes the spaces after it: "
        // to go" becomes "  ", "to " and "go".
        if (end != start && start == 0) {  // leading spaces
            words.push_back(text.substr(0, end == std::string::npos ? text.size() : end));
            start = end == std::string::npos ? text.size() : end;
            continue;
        }
        end = text.find(' ', start);
        end = end == std::string::npos ? text.size() : text.find_first_not_of(' ', end);
        if (end == std::string::npos) end = text.size();
        words.push_back(text.substr(start, end - start));
        start = end;
    }
    return words;
}

// For text of spaces only, find_last_not_of gives npos, and adding 1 wraps it to 0, so everything
// is erased.
std::string TrimRight(std::string text) {
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

// Breaks lines that are wider than `box` pixels between words; a word wider than the box keeps
// a line of its own.
std::vector<TextLine> WrapLines(const std::vector<TextLine>& lines, TTF_Font* font, float box) {
    const auto width_of = [font](const std::string& text) {
        int w = 0, h = 0;
        return TTF_SizeUTF8(font, text.c_str(), &w, &h) == 0 ? static_cast<float>(w) : 0.0f;
    };
    std::vector<TextLine> out;
    for (const TextLine& line : lines) {
        TextLine current;
        float used = 0;
        for (const ui::TextRun& run : line.runs)
            for (std::string& word : Words(run.text)) {
                // The fit is tested without trailing spaces. With a box of 100 and 60 used,
                // "unlock " measuring 40 bare and 45 with its space still fits; used then becomes
                // 105 and the next word wraps.
                const float bare = width_of(TrimRight(word));
                // An empty line takes its word whatever the width, so an overlong word does not
                // leave a blank line before it.
                if (!current.runs.empty() && used + bare > box) {
                    // Spaces left at the break would count in the line's width and push centred,
                    // right-aligned and justified lines off.
                    current.runs.back().text = TrimRight(current.runs.back().text);
                    current.wrapped = true;
                    out.push_back(std::move(current));
                    current = TextLine{};
                    used = 0;
                }
                // Measured before the word is moved from on the next line.
                used += width_of(word);
                current.runs.push_back({std::move(word), run.color});
            }
        // Pushed even when empty, to keep blank lines. Its wrapped flag is still false, so the
        // last line of a justified paragraph is not stretched.
        out.push_back(std::move(current));
    }
    return out;
}

}  // namespace

TextPainter::TextPainter(SDL_Renderer* renderer, std::string font_path)
    : renderer_(renderer), font_path_(std::move(font_path)) {}

// Fonts must be closed before TTF_Quit, and the textures need the renderer to be still alive, so
// the renderer has to outlive this object.
TextPainter::~TextPainter() {
    for (auto& [key, cached] : textures_) SDL_DestroyTexture(cached.texture);
    for (auto& [size, font] : fonts_) TTF_CloseFont(font);
    if (ttf_started_) TTF_Quit();
}

bool TextPainter::Ready() {
    if (failed_) return false;
    if (!ttf_started_) {
        if (TTF_Init() != 0) {
            engine::LogError("text: the font library did not start: {}", TTF_GetError());
            failed_ = true;
            return false;
        }
        ttf_started_ = true;
    }
    // Opening one size tests the font path; the font stays in fonts_, so later calls only look it
    // up.
    return FontFor(16) != nullptr;
}

TTF_Font* TextPainter::FontFor(int pixels) {
    if (failed_) return nullptr;
    if (auto it = fonts_.find(pixels); it != fonts_.end()) return it->second;
    TTF_Font* font = TTF_OpenFont(font_path_.c_str(), pixels);
    if (!font) {
        engine::LogError("text: cannot open the font \"{}\": {}", font_path_, TTF_GetError());
        failed_ = true;
        return nullptr;
    }
    fonts_.emplace(pixels, font);
    return font;
}

// The colour is not part of the key, as the tint is applied when drawing. The returned pointer
// survives later insertions because std::map does not move its entries; Draw relies on this while
// it gathers a line's pieces.
TextPainter::Cached* TextPainter::TextureFor(const std::string& text, int pixels) {
    const auto key = std::make_pair(pixels, text);
    if (auto it = textures_.find(key); it != textures_.end()) {
        it->second.used = true;
        return &it->second;
    }
    TTF_Font* font = FontFor(pixels);
    if (!font) return nullptr;
    // White, because the colour modulation multiplies: white times the run's colour gives that
    // colour.
    SDL_Surface* surface = TTF_RenderUTF8_Blended(font, text.c_str(), SDL_Color{255, 255, 255, 255});
    if (!surface) return nullptr;
    Cached cached;
    cached.texture = SDL_CreateTextureFromSurface(renderer_, surface);
    cached.w = surface->w;
    cached.h = surface->h;
    cached.used = true;
    SDL_FreeSurface(surface);
    // A failed texture is not stored, so the next request for the same text tries again.
    if (!cached.texture) return nullptr;
    SDL_SetTextureBlendMode(cached.texture, SDL_BLENDMODE_BLEND);
    return &textures_.emplace(key, cached).first->second;
}

void TextPainter::Draw(const std::vector<ui::TextRun>& runs, Vec2 anchor, float line_pixels,
                       ui::TextAlignment alignment, bool shadow, float box_pixels) {
    if (!Ready() || line_pixels < 4) return;
    // The font's own line is taller than its letters; this size makes a line `line_pixels` high.
    const int pixels = std::clamp(static_cast<int>(std::lround(line_pixels * 0.85f)), 4, 400);
    TTF_Font* font = FontFor(pixels);
    if (!font) return;
    const int line_height = TTF_FontLineSkip(font);
    const std::vector<TextLine> lines =
        box_pixels > 0 ? WrapLines(SplitLines(runs), font, box_pixels) : SplitLines(runs);
    // The top of the block: three lines of 20 pixels around an anchor at 100 start at 70 and end
    // at 130.
    float y = anchor.y - static_cast<float>(line_height) * static_cast<float>(lines.size()) * 0.5f;
    for (const TextLine& line : lines) {
        // Kept parallel to line.runs, with null for a run that has no texture, so that one index
        // serves both when the colours are looked up.
        std::vector<Cached*> pieces;
        int width = 0;
        for (const ui::TextRun& run : line.runs) {
            Cached* c = TextureFor(run.text, pixels);
            pieces.push_back(c);
            if (c) width += c->w;
        }
        float x = anchor.x;
        float gap = 0;  // added between the pieces of a justified line
        if (box_pixels > 0) {
            // From the box's centre to its left edge. With anchor.x 300, a box of 200 and a line
            // of 120, the edge is 200; a centred line starts at 240 and a right-aligned one at
            // 280.
            x -= box_pixels * 0.5f;
            if (alignment == ui::TextAlignment::Center) x += (box_pixels - static_cast<float>(width)) * 0.5f;
            if (alignment == ui::TextAlignment::Right) x += box_pixels - static_cast<float>(width);
            // The spare width is shared between the pieces: four words 170 wide in a box of 200
            // get gaps of 10. A single piece has no gap to widen and would divide by zero.
            if (alignment == ui::TextAlignment::Justified && line.wrapped && pieces.size() > 1)
                gap = std::max(0.0f, box_pixels - static_cast<float>(width)) /
                      static_cast<float>(pieces.size() - 1);
        } else {
            if (alignment == ui::TextAlignment::Center) x -= static_cast<float>(width) * 0.5f;
            if (alignment == ui::TextAlignment::Right) x -= static_cast<float>(width);
        }
        // Pass 0 draws the whole line's shadow and pass 1 its glyphs, so no word's shadow falls on
        // its neighbour in the line.
        for (int pass = shadow ? 0 : 1; pass < 2; ++pass) {
            const float shift =
                pass == 0 ? std::max(1.0f, static_cast<float>(line_height) * kShadowOffset) : 0.0f;
            float run_x = x;
            for (std::size_t i = 0; i < pieces.size(); ++i) {
                Cached* c = pieces[i];
                if (!c) continue;
                const SDL_Color color =
                    ToSdlColor(pass == 0 ? ColorRGBA{kShadowColor.r, kShadowColor.g, kShadowColor.b,
                                                     kShadowColor.a * line.runs[i].color.a}
                                         : line.runs[i].color);
                // The modulation stays on the texture, which both passes and other runs with the
                // same text share, so it is set before each copy.
                SDL_SetTextureColorMod(c->texture, color.r, color.g, color.b);
                SDL_SetTextureAlphaMod(c->texture, color.a);
                const SDL_FRect dst{run_x + shift, y + shift, static_cast<float>(c->w),
                                    static_cast<float>(c->h)};
                SDL_RenderCopyF(renderer_, c->texture, nullptr, &dst);
                run_x += static_cast<float>(c->w) + gap;
            }
        }
        y += static_cast<float>(line_height);
    }
}

void TextPainter::EndFrame() {
    for (auto it = textures_.begin(); it != textures_.end();) {
        // A texture goes at the end of the first frame that did not ask for it; the others lose
        // their mark and must earn it again in the next frame.
        if (!it->second.used) {
            SDL_DestroyTexture(it->second.texture);
            it = textures_.erase(it);
        } else {
            it->second.used = false;
            ++it;
        }
    }
}

}  // namespace engine::sdl
