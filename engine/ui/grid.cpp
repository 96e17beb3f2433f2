/*
 * Places the active children of an object into rows of cells in child order. Reposition goes
 * through the children twice: it first counts the active ones, since the row length and the
 * centring depend on that number, then sets their local positions.
 */
#include "engine/ui/grid.hpp"

#include <algorithm>

#include "engine/core/game_object.hpp"
#include "engine/core/transform.hpp"
#include "engine/reflect/type_registry.hpp"
#include "engine/ui/register_types.hpp"

namespace engine::ui {

namespace {

void DeclareGridLayout(TypeBuilder<GridLayout>& t) {
    t.Field("Columns", &GridLayout::Columns);
    t.Field("CellSize", &GridLayout::CellSize);
    t.Field("Centered", &GridLayout::Centered);
    t.Operation("Reposition", &GridLayout::Reposition);
}

}  // namespace

void RegisterGridTypes() {
    RegisterComponent<GridLayout>("GridLayout", &DeclareGridLayout);
}

void GridLayout::Reposition() {
    const GameObject& owner = Owner();
    std::int32_t shown = 0;
    // ActiveSelf looks at the child's own switch, so a panel that is itself hidden can still be
    // laid out.
    for (const auto& child : owner.Children())
        if (child->ActiveSelf()) ++shown;
    if (shown == 0) return;
    // From here columns is at least 1, which the division and remainder below need.
    const std::int32_t columns = Columns > 0 ? Columns : shown;
    // A row of the full width is centred; a short last row starts where the full ones do, so
    // the columns stay lined up.
    const float first_x =
        Centered ? -0.5f * CellSize.x * static_cast<float>(std::min(columns, shown) - 1) : 0.0f;
    // With 3 columns, cells 2 wide and 1 high, and 5 children centred, first_x is -2; the last
    // child has i = 4, so row 1, column 1, at (0, -1).
    std::int32_t i = 0;
    for (const auto& child : owner.Children()) {
        if (!child->ActiveSelf()) continue;
        const std::int32_t row = i / columns, column = i % columns;
        Transform& t = child->GetTransform();
        const Vec3 old = t.LocalPosition();
        t.SetLocalPosition(Vec3(first_x + CellSize.x * static_cast<float>(column),
                                -CellSize.y * static_cast<float>(row), old.z));
        ++i;
    }
}

}  // namespace engine::ui
