#pragma once
// Tintable: a drawing outside the widget toolkit that a colour tween can colour (a sprite of
// the world). The drawings implement it, so that the toolkit needs to know nothing of them.

#include "engine/core/math.hpp"

namespace engine::ui {

class Tintable {
  public:
    virtual void SetTint(ColorRGBA color) = 0;

  protected:
    ~Tintable() = default;
};

}  // namespace engine::ui
