#pragma once
// What the ball's abilities ask of the level elements they reach. The explosion releases the
// ball from magnet boxes and breaks springs; magnet breaking (used by hints) lets go of the
// ball. The magnet box and the spring components implement these, so the abilities need
// neither element's code; a test stands in for them with a small component.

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
