/*
 * Draws the scene off screen and moves pixels between memory and PNG files through SDL surfaces.
 * DrawScene renders into a surface with a short-lived software renderer and copies the result into
 * an Image, which WritePng can save and ReadPng can fill from a file. Failures come back as false,
 * with the reason in the caller's string if one was given.
 */
#include "engine/render/sdl/picture.hpp"

#include <SDL.h>
#include <SDL_image.h>

#include <cstring>
#include <memory>

#include "engine/render/sdl/scene_renderer.hpp"

namespace engine::sdl {

namespace {

struct SurfaceDeleter {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

bool Fail(std::string* error, std::string message) {
    if (error) *error = std::move(message);
    return false;
}

// The surface's pixels as RGBA rows.
void CopyOut(SDL_Surface* s, Image& out) {
    // Rows are copied one at a time because a surface's pitch may be wider than its pixels, while
    // the Image is tightly packed: 3 x 2 pixels take 24 bytes.
    out.width = s->w;
    out.height = s->h;
    out.rgba.resize(static_cast<std::size_t>(s->w) * s->h * 4);
    for (int y = 0; y < s->h; ++y)
        std::memcpy(&out.rgba[static_cast<std::size_t>(y) * s->w * 4],
                    static_cast<const Uint8*>(s->pixels) + y * s->pitch, static_cast<std::size_t>(s->w) * 4);
}

}  // namespace

bool DrawScene(Engine& engine, int width, int height, Image& out, std::string* error, bool overlay) {
    if (width <= 0 || height <= 0 || width > 8192 || height > 8192)
        return Fail(error, "a picture must be 1 to 8192 pixels each way");
    SurfacePtr surface(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32));
    if (!surface) return Fail(error, std::string("cannot make a picture: ") + SDL_GetError());
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface.get());
    if (!renderer) return Fail(error, std::string("cannot start the software renderer: ") + SDL_GetError());
    {
        // The inner scope matters: the scene renderer's textures belong to this SDL renderer, so
        // its destructor must run before SDL_DestroyRenderer.
        SceneRenderer scene(renderer);
        scene.overlay = overlay;
        scene.Draw(engine, width, height);
        // Presenting flushes the queued drawing into the surface, which CopyOut reads below.
        SDL_RenderPresent(renderer);
    }
    SDL_DestroyRenderer(renderer);
    CopyOut(surface.get(), out);
    // The picture is opaque: the background covers it all.
    for (std::size_t i = 3; i < out.rgba.size(); i += 4) out.rgba[i] = 255;
    return true;
}

bool WritePng(const std::filesystem::path& file, const Image& image, std::string* error) {
    // The surface borrows the image's pixels without copying them, so the image must outlive it.
    // The cast is there because SDL takes a non-const pointer; saving just reads them.
    SurfacePtr surface(SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(image.rgba.data()),
                                                          image.width, image.height, 32, image.width * 4,
                                                          SDL_PIXELFORMAT_RGBA32));
    if (!surface) return Fail(error, std::string("cannot make a picture: ") + SDL_GetError());
    if (IMG_SavePNG(surface.get(), file.string().c_str()) != 0)
        return Fail(error, "cannot write " + file.string() + ": " + IMG_GetError());
    return true;
}

bool ReadPng(const std::filesystem::path& file, Image& out, std::string* error) {
    SurfacePtr loaded(IMG_Load(file.string().c_str()));
    if (!loaded) return Fail(error, "cannot read " + file.string() + ": " + IMG_GetError());
    // A PNG may load as palette, grey or RGB, so it is converted to the four-byte layout that
    // CopyOut expects.
    SurfacePtr rgba(SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_RGBA32, 0));
    if (!rgba) return Fail(error, "cannot read " + file.string() + ": " + SDL_GetError());
    CopyOut(rgba.get(), out);
    return true;
}

bool WriteScenePicture(Engine& engine, const std::filesystem::path& file, int width, int height,
                       std::string* error) {
    Image image;
    return DrawScene(engine, width, height, image, error) && WritePng(file, image, error);
}

}  // namespace engine::sdl
