#pragma once
// Pictures of the game without a window: the scene drawn by SDL's software renderer into
// memory, and PNG files written and read. The same drawing as the window's, so a picture shows
// what a player would see. Needs no display.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/engine.hpp"

namespace engine::sdl {

// Pixels in rows from the top, four bytes each: red, green, blue, alpha.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;

    const std::uint8_t* At(int x, int y) const {
        return &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
    }
};

// Draws `engine`'s world as it stands now into `out` (`width` x `height`), with the debug
// overlay when `overlay`.
bool DrawScene(Engine& engine, int width, int height, Image& out, std::string* error, bool overlay = false);

bool WritePng(const std::filesystem::path& file, const Image& image, std::string* error);
bool ReadPng(const std::filesystem::path& file, Image& out, std::string* error);

// DrawScene then WritePng; the folder must exist.
bool WriteScenePicture(Engine& engine, const std::filesystem::path& file, int width, int height,
                       std::string* error);

}  // namespace engine::sdl
