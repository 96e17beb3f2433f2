#pragma once
// What the ball's abilities ask of the level elements they reach. The explosion releases the
// ball from magnet boxes and breaks springs; magnet breaking (used by hints) lets go of the
// ball. The elements sit on a floor above the ball's, so the abilities reach them through these
// faces: MagnetBox (game/elements/magnets.hpp) implements the first, the spring the second.

namespace game {

class MagnetBoxHooks {
  public:
    virtual ~MagnetBoxHooks() = default;
    // The box holds the ball (a joint exists).
    virtual bool IsInUse() const = 0;
    // Lets go of the ball: the joint, if any, goes.
    virtual void BreakNow() = 0;
    // The box grabs no more.
    virtual void DontMagnetAnyMore() = 0;
    // The break force of later joints and of the live one.
    virtual void ChangeBreakForce(float Force) = 0;
};

class UvSpringHooks {
  public:
    virtual ~UvSpringHooks() = default;
    // Breaks the spring at its next frame step.
    virtual void BreakTheSpring() = 0;
};

}  // namespace game
