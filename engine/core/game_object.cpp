/*
 * Keeps the scene tree: parents own their children and components through unique pointers, and
 * changes of activity are turned into lifecycle callbacks. AddComponent, AttachChild, SetActive
 * and SetParent test ActiveInHierarchy and lead into InitComponent, ActivateTree or
 * DeactivateTree. Callbacks can change the tree in the middle of a walk, so the walks go by index
 * and check bounds or state again between steps. Destroy marks an object and leaves its removal to
 * the engine's queue.
 */
#include "engine/core/game_object.hpp"

#include <algorithm>
#include <cassert>

#include "engine/core/engine.hpp"
#include "engine/platform/log.hpp"

namespace engine {

GameObject::GameObject(std::string name) : transform_(*this) {
    name_ = std::move(name);
}

// The explicit loops fix the order: left to member destruction, components_ would go before
// children_, since it is declared later.
GameObject::~GameObject() {
    // Children first, in reverse, then components, in reverse: the mirror of creation.
    while (!children_.empty()) children_.pop_back();
    while (!components_.empty()) components_.pop_back();
}

GameObject& GameObject::Create(std::string name) {
    return Engine::Current().AdoptRoot(std::unique_ptr<GameObject>(new GameObject(std::move(name))));
}

std::unique_ptr<GameObject> GameObject::CreateDetached(std::string name) {
    return std::unique_ptr<GameObject>(new GameObject(std::move(name)));
}

void GameObject::SetLayer(int layer) {
    if (layer < 0 || layer > 31) {
        LogError("Layer {} of \"{}\" is outside 0..31", layer, Path());
        return;
    }
    layer_ = layer;
}

bool GameObject::ActiveInHierarchy() const {
    for (const GameObject* o = this; o; o = o->parent_)
        if (!o->active_self_) return false;
    return in_world_;
}

void GameObject::SetActive(bool active) {
    if (active_self_ == active) return;
    const bool was = ActiveInHierarchy();
    active_self_ = active;
    const bool now = ActiveInHierarchy();
    // Under an inactive parent both are false: the flag is stored without callbacks, and the
    // parent's ActivateTree reads it later.
    if (was == now) return;
    if (now)
        ActivateTree();
    else
        DeactivateTree();
}

void GameObject::InitComponent(Component& c) {
    if (c.destroying_ || !ActiveInHierarchy()) return;
    if (!c.awoken_) {
        // Set before the call, so that a nested InitComponent made from inside Awake cannot run
        // Awake again.
        c.awoken_ = true;
        SafeCall(c, &Component::Awake);
    }
    // Awake may have disabled or destroyed the component or switched the object off, so everything
    // is tested afresh.
    if (c.enabled_ && !c.live_ && !c.destroying_ && ActiveInHierarchy()) {
        Engine& e = Engine::Current();
        // Set before OnEnable runs, so that a DeactivateTree started from there finds the
        // component and unregisters it.
        c.live_ = true;
        if (c.started_)
            e.RegisterSteps(c);
        else
            e.QueueStart(c);
        SafeCall(c, &Component::OnEnable);
    }
}

void GameObject::ActivateTree() {
    // Index loops: a callback may add components or children, which then join in turn.
    for (std::size_t i = 0; i < components_.size(); ++i) {
        if (!ActiveInHierarchy()) return;  // a callback switched us off again
        // A component added by a callback was already initialised by AddComponent; when the loop
        // reaches it, awoken_ and live_ make this call do nothing.
        InitComponent(*components_[i]);
    }
    for (std::size_t i = 0; i < children_.size(); ++i) {
        if (!ActiveInHierarchy()) return;
        GameObject& child = *children_[i];
        if (child.active_self_) child.ActivateTree();
    }
}

void GameObject::DeactivateTree() {
    for (std::size_t i = children_.size(); i-- > 0;) {
        // If a callback cuts five children to two while i is 4, the steps for 3 and 2 are skipped
        // and the walk goes on at 1.
        if (i >= children_.size()) continue;  // a callback removed children
        GameObject& child = *children_[i];
        if (child.active_self_) child.DeactivateTree();
    }
    Engine& e = Engine::Current();
    for (std::size_t i = 0; i < components_.size(); ++i) {
        Component& c = *components_[i];
        if (c.live_) {
            c.live_ = false;
            e.UnregisterSteps(c);
            SafeCall(c, &Component::OnDisable);
        }
    }
    // Routines end with their object's deactivation, also those of disabled components.
    for (std::size_t i = 0; i < components_.size(); ++i)
        if (!components_[i]->routines_.empty()) e.Routines().StopAll(*components_[i]);
}

Component& GameObject::AddComponent(std::unique_ptr<Component> component) {
    assert(component && !component->owner_);
    Component& c = *component;
    c.owner_ = this;
    components_.push_back(std::move(component));
    ++components_version_;
    ++any_components_version_;
    InitComponent(c);
    return c;
}

void GameObject::SetInWorld(bool in_world) {
    in_world_ = in_world;
    for (auto& child : children_) child->SetInWorld(in_world);
}

GameObject& GameObject::AttachChild(std::unique_ptr<GameObject> child) {
    assert(child && !child->parent_ && !child->in_world_);
    GameObject& c = *child;
    c.parent_ = this;
    children_.push_back(std::move(child));
    if (in_world_) {
        // The whole subtree must be marked before activation, because each descendant tests its
        // own in_world_.
        c.SetInWorld(true);
        if (c.ActiveInHierarchy()) c.ActivateTree();
    }
    return c;
}

void GameObject::SetParent(GameObject* new_parent, bool keep_world) {
    if (new_parent == parent_) return;
    for (GameObject* p = new_parent; p; p = p->parent_) {
        if (p == this) {
            LogError("\"{}\" cannot become a child of its own descendant \"{}\"", Path(), new_parent->Path());
            return;
        }
    }
    if (!in_world_ || (new_parent && !new_parent->in_world_)) {
        LogError("SetParent of \"{}\": both objects must be in the world", Path());
        return;
    }
    // Activity and world pose must be read here, while the old parent still applies; after the
    // move they would follow from the new one.
    const bool was = ActiveInHierarchy();
    const Vec3 world_pos = transform_.Position();
    const Quat world_rot = transform_.Rotation();
    const Vec3 world_scale = transform_.LossyScale();

    auto& from = parent_ ? parent_->children_ : Engine::Current().MutableRoots();
    auto it = std::find_if(from.begin(), from.end(), [this](const auto& p) { return p.get() == this; });
    assert(it != from.end());
    // Taking the pointer out first leaves a null entry for erase to drop; erasing the filled one
    // would delete this object.
    std::unique_ptr<GameObject> self = std::move(*it);
    from.erase(it);
    parent_ = new_parent;
    (new_parent ? new_parent->children_ : Engine::Current().MutableRoots()).push_back(std::move(self));
    ++any_hierarchy_version_;

    if (keep_world) {
        transform_.SetPosition(world_pos);
        transform_.SetRotation(world_rot);
        const Vec3 ps = new_parent ? new_parent->transform_.LossyScale() : Vec3(1);
        // A world scale of 6 under a parent scale of 2 gives a local 3; a parent axis of 0 keeps
        // the world value instead of dividing.
        auto div = [](float a, float b) { return b != 0 ? a / b : a; };
        transform_.SetLocalScale(
            {div(world_scale.x, ps.x), div(world_scale.y, ps.y), div(world_scale.z, ps.z)});
    }
    const bool now = ActiveInHierarchy();
    if (was && !now) DeactivateTree();
    if (!was && now) ActivateTree();
}

std::size_t GameObject::SiblingIndex() const {
    const auto& list = parent_ ? parent_->children_ : Engine::Current().Roots();
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == this) return i;
    return 0;
}

// Takes the first child with a matching name at each level and does not backtrack: if two siblings
// are named "A" and only the second has a "B", "A/B" finds nothing. An empty path gives null, not
// this object.
GameObject* GameObject::FindChild(std::string_view path) const {
    const GameObject* node = this;
    while (!path.empty() && node) {
        const std::size_t slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        const GameObject* next = nullptr;
        for (const auto& c : node->children_)
            if (c->name_ == part) {
                next = c.get();
                break;
            }
        node = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<GameObject*>(node == this ? nullptr : node);
}

std::string GameObject::Path() const {
    return parent_ ? parent_->Path() + "/" + name_ : name_;
}

void Destroy(Object* object) {
    if (!object || !Engine::HasCurrent()) return;
    // The mark counts at once, since GetComponent and InitComponent skip marked components, and it
    // keeps a second call from queueing the object again.
    if (auto* g = dynamic_cast<GameObject*>(object)) {
        if (g->destroying_) return;
        g->destroying_ = true;
    } else if (auto* c = dynamic_cast<Component*>(object)) {
        if (c->destroying_) return;
        c->destroying_ = true;
    }
    Engine::Current().QueueDestroy(*object);
}

void DontDestroyOnLoad(GameObject& object) {
    if (object.Parent()) {
        LogWarning("DontDestroyOnLoad works on root objects only; \"{}\" has a parent", object.Path());
        return;
    }
    object.survives_load_ = true;
}

}  // namespace engine
