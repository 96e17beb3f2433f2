// The operations every object and every component offers to action lists and named messages.
#include <string>

#include "engine/reflect/register_types.hpp"
#include "engine/reflect/type_registry.hpp"

namespace engine {
namespace {

void DeclareComponent(TypeBuilder<Component>& t) {
    t.Operation("SetEnabled", &Component::SetEnabled);
}

void DeclareGameObject(TypeBuilder<GameObject>& t) {
    t.Operation("SetActive", &GameObject::SetActive);
    t.Operation(
        "SendMessage",
        +[](GameObject& g, const std::string& operation) { SendMessageArgs(g, operation, {}); });
}

}  // namespace

void RegisterBuiltinTypes() {
    TypeRegistry::Register<Component>("Component", &DeclareComponent);
    TypeRegistry::Register<GameObject>("GameObject", &DeclareGameObject);
}

}  // namespace engine
