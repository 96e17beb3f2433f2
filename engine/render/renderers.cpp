/*
 * Registers the renderer components with their fields, and implements material sharing and access
 * to line points. A renderer holds a material name, which SharedMaterial looks up in the current
 * engine's library; the library makes the entry on first request. MaterialInstance copies that
 * entry once into the renderer, and later edits to the shared material no longer reach that copy.
 */
#include "engine/render/renderers.hpp"

#include <cassert>

#include "engine/core/game_object.hpp"
#include "engine/core/transform.hpp"
#include "engine/reflect/type_registry.hpp"
#include "engine/render/register_types.hpp"

namespace engine {

namespace {

// The quoted names are what the registry is given. They are independent of the C++ member names,
// so renaming a member does not change them.
void DeclareRenderer(TypeBuilder<Renderer>& t) {
    t.Field("MaterialName", &Renderer::MaterialName);
    t.Field("SortingOrder", &Renderer::SortingOrder);
}

void DeclareSpriteRenderer(TypeBuilder<SpriteRenderer>& t) {
    t.Base<Renderer>();
    t.Field("Shape", &SpriteRenderer::Shape);
    t.Field("Color", &SpriteRenderer::Color);
    t.Field("Size", &SpriteRenderer::Size);
    t.Field("CornerRadius", &SpriteRenderer::CornerRadius);
    t.Field("Points", &SpriteRenderer::Points);
    t.Field("Picture", &SpriteRenderer::Picture);
}

void DeclareLineRenderer(TypeBuilder<LineRenderer>& t) {
    t.Base<Renderer>();
    t.Field("Positions", &LineRenderer::Positions);
    t.Field("UseWorldSpace", &LineRenderer::UseWorldSpace);
    t.Field("StartWidth", &LineRenderer::StartWidth);
    t.Field("EndWidth", &LineRenderer::EndWidth);
    t.Field("StartColor", &LineRenderer::StartColor);
    t.Field("EndColor", &LineRenderer::EndColor);
}

}  // namespace

void RegisterRendererTypes() {
    LODESTONE_REGISTER_ENUM(engine::SpriteShape, {"Circle", SpriteShape::Circle}, {"Box", SpriteShape::Box},
                            {"RoundedBox", SpriteShape::RoundedBox}, {"Polygon", SpriteShape::Polygon});
    RegisterComponent<Renderer>("Renderer", &DeclareRenderer);
    RegisterComponent<SpriteRenderer>("SpriteRenderer", &DeclareSpriteRenderer);
    RegisterComponent<LineRenderer>("LineRenderer", &DeclareLineRenderer);
}

// --- materials ---------------------------------------------------------------------------------

MaterialLibrary& MaterialLibrary::Of(Engine& engine) {
    if (auto* library = engine.FindModule<MaterialLibrary>()) return *library;
    return engine.AddModule(std::make_unique<MaterialLibrary>());
}

Material& MaterialLibrary::Get(const std::string& name) {
    // Indexing inserts an empty pointer for a new name, so a null slot means a first request.
    // Asking for an unknown name therefore creates it, and Has reports it from then on.
    auto& slot = materials_[name];
    if (!slot) {
        slot = std::make_unique<Material>();
        slot->Name = name;
    }
    return *slot;
}

// The unique_ptr member rules out an implicit copy, so the fields are listed by hand. A field
// added to Renderer must be added here too, or copies get its default value.
Renderer::Renderer(const Renderer& other)
    : Component(other),
      MaterialName(other.MaterialName),
      SortingOrder(other.SortingOrder),
      instance_(other.instance_ ? std::make_unique<Material>(*other.instance_) : nullptr) {}

Material& Renderer::SharedMaterial() const {
    // The name is looked up on each call, so a changed MaterialName takes effect at the next one.
    return MaterialLibrary::Of(Engine::Current()).Get(MaterialName);
}

Material& Renderer::MaterialInstance() {
    // Once made, the copy stays even if MaterialName changes afterwards.
    if (!instance_) instance_ = std::make_unique<Material>(SharedMaterial());
    return *instance_;
}

// --- lines -------------------------------------------------------------------------------------

void LineRenderer::SetPositionCount(int count) {
    // A negative count empties the list; cast directly, -1 would become an enormous size.
    Positions.resize(count < 0 ? 0 : static_cast<std::size_t>(count), Vec3(0.0f));
}

void LineRenderer::SetPosition(int index, Vec3 position) {
    // Setting a point does not grow the list, so SetPositionCount has to make room first.
    assert(index >= 0 && index < PositionCount());
    Positions[static_cast<std::size_t>(index)] = position;
}

Vec3 LineRenderer::GetPosition(int index) const {
    assert(index >= 0 && index < PositionCount());
    return Positions[static_cast<std::size_t>(index)];
}

Vec3 LineRenderer::WorldPosition(int index) const {
    const Vec3 p = GetPosition(index);
    // Local points go through the transform as it is at the call, so the result follows a moving
    // object.
    return UseWorldSpace ? p : GetTransform().TransformPoint(p);
}

}  // namespace engine
