/*
 * Holds a level's ability budgets and the thresholds that turn unspent uses into bonus stars. The
 * component puts itself in _CI when it wakes, and the static star queries read that instance,
 * answering 0 or false when there is none. Budget and Thresholds map an ability to its fields, so
 * the star counting is written once for all abilities.
 */
#include "game/ball/level_properties.hpp"

#include "engine/reflect/type_registry.hpp"
#include "game/ball/register_types.hpp"

namespace game {

namespace {

void DeclareLevelProperties(engine::TypeBuilder<LevelProperties>& t) {
    t.Field("StartingStars", &LevelProperties::StartingStars);
    t.Field("X0", &LevelProperties::X0);
    t.Field("X2", &LevelProperties::X2);
    t.Field("PassWall", &LevelProperties::PassWall);
    t.Field("Bang", &LevelProperties::Bang);
    t.Field("X0Stars", &LevelProperties::X0Stars);
    t.Field("X2Stars", &LevelProperties::X2Stars);
    t.Field("PassWallStars", &LevelProperties::PassWallStars);
    t.Field("BangStars", &LevelProperties::BangStars);
}

}  // namespace

void RegisterLevelPropertiesTypes() {
    LODESTONE_REGISTER_ENUM(BtnActivesAbilities, {"All", BtnActivesAbilities::All},
                            {"X0", BtnActivesAbilities::X0}, {"X2", BtnActivesAbilities::X2},
                            {"PassWall", BtnActivesAbilities::PassWall}, {"Bang", BtnActivesAbilities::Bang});
    engine::RegisterComponent<LevelProperties>("LevelProperties", &DeclareLevelProperties);
}

engine::Ref<LevelProperties> LevelProperties::_CI;

namespace {
// All must stay out of this list: the star queries call themselves for each entry, and All would
// make them recurse without end.
constexpr BtnActivesAbilities kEach[] = {BtnActivesAbilities::X0, BtnActivesAbilities::X2,
                                         BtnActivesAbilities::PassWall, BtnActivesAbilities::Bang};
}

// Gives a pointer into the component, not a copy: the ability button writes its remaining uses
// through it. All has no budget of its own and gives null.
std::int16_t* LevelProperties::Budget(BtnActivesAbilities ab) {
    switch (ab) {
        case BtnActivesAbilities::X0:
            return &X0;
        case BtnActivesAbilities::X2:
            return &X2;
        case BtnActivesAbilities::PassWall:
            return &PassWall;
        case BtnActivesAbilities::Bang:
            return &Bang;
        default:
            return nullptr;
    }
}

const std::vector<std::int16_t>* LevelProperties::Thresholds(BtnActivesAbilities ab) const {
    switch (ab) {
        case BtnActivesAbilities::X0:
            return &X0Stars;
        case BtnActivesAbilities::X2:
            return &X2Stars;
        case BtnActivesAbilities::PassWall:
            return &PassWallStars;
        case BtnActivesAbilities::Bang:
            return &BangStars;
        default:
            return nullptr;
    }
}

int LevelProperties::StarsFromAbilities(BtnActivesAbilities ab) {
    LevelProperties* p = _CI.Get();
    if (!p) return 0;
    if (ab == BtnActivesAbilities::All) {
        int sum = 0;
        for (BtnActivesAbilities each : kEach) sum += StarsFromAbilities(each);
        return sum;
    }
    const std::int16_t* budget = p->Budget(ab);
    const std::vector<std::int16_t>* thresholds = p->Thresholds(ab);
    if (!budget || !thresholds) return 0;
    int stars = 0;
    // Each positive threshold the budget still reaches is worth one star. A budget of 3 with
    // thresholds 0, 2, 3 and 5 gives 2 stars, for the 2 and the 3.
    for (std::int16_t t : *thresholds)
        if (t > 0 && *budget >= t) ++stars;
    return stars;
}

// Looks at the thresholds alone, so the answer stays the same as uses are spent, even once
// StarsFromAbilities has dropped to 0.
bool LevelProperties::HasStarsAbilities(BtnActivesAbilities ab) {
    const LevelProperties* p = _CI.Get();
    if (!p) return false;
    if (ab == BtnActivesAbilities::All) {
        for (BtnActivesAbilities each : kEach)
            if (HasStarsAbilities(each)) return true;
        return false;
    }
    const std::vector<std::int16_t>* thresholds = p->Thresholds(ab);
    if (!thresholds) return false;
    for (std::int16_t t : *thresholds)
        if (t > 0) return true;
    return false;
}

void LevelProperties::Awake() {
    // The last instance to wake replaces an earlier one.
    _CI = this;
}

void LevelProperties::OnDisable() {
    // Cleared by the current holder alone, so an old level going away does not remove a newer one
    // that has already woken.
    if (_CI.Get() == this) _CI = nullptr;
}

}  // namespace game
