/*
 * Copies an object tree in two passes. CloneTree builds the whole copy outside the world and
 * records each original object and component beside its copy; Copy then uses that map to redirect
 * references held by the copied components. Only afterwards does Place hand the finished tree to
 * its parent or to the engine.
 */
#include "engine/reflect/instantiate.hpp"

#include <memory>
#include <unordered_map>

#include "engine/core/engine.hpp"
#include "engine/core/transform.hpp"
#include "engine/platform/log.hpp"
#include "engine/reflect/type_registry.hpp"

namespace engine {

namespace {

std::unique_ptr<GameObject> CloneTree(const GameObject& src,
                                      std::unordered_map<const Object*, Object*>& map) {
    auto copy = GameObject::CreateDetached(src.Name());
    map[&src] = copy.get();
    copy->SetTag(src.Tag());
    copy->SetLayer(src.Layer());
    copy->SetActive(src.ActiveSelf());
    Transform& t = copy->GetTransform();
    t.SetLocalPosition(src.GetTransform().LocalPosition());
    t.SetLocalRotation(src.GetTransform().LocalRotation());
    t.SetLocalScale(src.GetTransform().LocalScale());
    for (const auto& c : src.Components()) {
        if (c->MarkedForDestroy()) continue;
        std::unique_ptr<Component> cc = c->Clone();
        if (!cc) {
            LogError("Instantiate: a component of \"{}\" cannot be copied; left out", src.Path());
            continue;
        }
        // Recorded before the move below, which leaves cc null.
        map[c.get()] = cc.get();
        copy->AddComponent(std::move(cc));
    }
    for (const auto& child : src.Children())
        if (!child->MarkedForDestroy()) copy->AttachChild(CloneTree(*child, map));
    return copy;
}

GameObject& Place(std::unique_ptr<GameObject> copy, GameObject* parent) {
    return parent ? parent->AttachChild(std::move(copy)) : Engine::Current().AdoptRoot(std::move(copy));
}

std::unique_ptr<GameObject> Copy(const GameObject& original) {
    std::unordered_map<const Object*, Object*> map;
    auto copy = CloneTree(original, map);
    copy->SetName(original.Name() + "(Clone)");
    // Waits until the whole tree is cloned, since a component may refer to one that is cloned
    // later. The map holds GameObjects too, which the cast filters out.
    for (const auto& [from, to] : map)
        if (auto* c = dynamic_cast<Component*>(to)) RemapReferences(*c, map);
    return copy;
}

}  // namespace

GameObject& Instantiate(const GameObject& original, GameObject* parent) {
    return Place(Copy(original), parent);
}

std::unique_ptr<GameObject> InstantiateDetached(const GameObject& original) {
    return Copy(original);
}

GameObject& Instantiate(const GameObject& original, const Vec3& position, const Quat& rotation,
                        GameObject* parent) {
    auto copy = Copy(original);
    if (parent) {
        // The requested pose is in world space and must be converted to the parent's. With the
        // parent turned 90 degrees about an axis and 120 asked for about the same axis, the local
        // turn is 30.
        copy->GetTransform().SetLocalPosition(parent->GetTransform().InverseTransformPoint(position));
        copy->GetTransform().SetLocalRotation(glm::inverse(parent->GetTransform().Rotation()) * rotation);
    } else {
        copy->GetTransform().SetLocalPosition(position);
        copy->GetTransform().SetLocalRotation(rotation);
    }
    return Place(std::move(copy), parent);
}

}  // namespace engine
