#pragma once
// ProjectSettings: what the project says about every scene it holds (content/project.json): the
// names of the 32 layers, the game's own tags and which layer pairs collide. The scene manager
// reads the file once per content folder and hands the record to the engine
// (Engine::SetProjectSettings); services take it from there (Engine::Project(), and
// EngineModule::ApplyProjectSettings when it changes), so no service reads the file itself.

#include <array>
#include <cassert>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/layers.hpp"

namespace engine {

// Which layer pairs collide, as a word of 32 bits per layer (bit b of row a set: a and b
// collide). Every pair collides until it is set to ignore; kept symmetric.
class CollisionMatrix {
  public:
    CollisionMatrix() { rows_.fill(0xFFFFFFFFu); }
    void SetIgnore(int a, int b, bool ignore) {
        assert(a >= 0 && a < Layers::kCount && b >= 0 && b < Layers::kCount);
        if (ignore) {
            rows_[a] &= ~(1u << b);
            rows_[b] &= ~(1u << a);
        } else {
            rows_[a] |= 1u << b;
            rows_[b] |= 1u << a;
        }
    }
    bool Collides(int a, int b) const { return ((rows_[a] >> b) & 1u) != 0; }
    friend bool operator==(const CollisionMatrix&, const CollisionMatrix&) = default;

  private:
    std::array<std::uint32_t, Layers::kCount> rows_;
};

struct ProjectSettings {
    // Layer n's name ("" for an unnamed layer); 0..7 are the engine's own.
    std::array<std::string, Layers::kCount> layer_names = Layers::BuiltInNames();
    // The project's tags, which come after the built-in ones.
    std::vector<std::string> tags;
    CollisionMatrix collision;
};

}  // namespace engine
