#pragma once
// GameObject: a node of the scene: name, tag, layer, active flag, a transform, an ordered
// list of children and an ordered list of components.
//
// Activation rules. An object is active in the hierarchy when it and all its parents are
// active and it belongs to the running world (scene files being read and templates do not).
// When an object becomes active in the hierarchy, the change runs top-down: for each object,
// each component in order gets Awake (first time only) and then OnEnable (if enabled); then
// its active children follow, in order. When it stops being active, the change runs bottom-up:
// children first, last child first, then the object's own components get OnDisable in order,
// and every routine of the object's components ends.

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/transform.hpp"

namespace engine {

class Engine;
class GameObject;
void Destroy(Object* object);
void DontDestroyOnLoad(GameObject& object);

class GameObject : public Object {
  public:
    // A new active root object in the running world (the current engine's scene).
    static GameObject& Create(std::string name = "GameObject");
    // A new object outside the world: for scene readers and templates. It takes part in the
    // lifecycle only once it is adopted into the world (Engine::AdoptRoot).
    static std::unique_ptr<GameObject> CreateDetached(std::string name = "GameObject");

    ~GameObject() override;
    GameObject(const GameObject&) = delete;

    Transform& GetTransform() { return transform_; }
    const Transform& GetTransform() const { return transform_; }

    const std::string& Tag() const { return tag_; }
    void SetTag(std::string tag) { tag_ = std::move(tag); }
    bool CompareTag(std::string_view tag) const { return tag_ == tag; }
    int Layer() const { return layer_; }
    void SetLayer(int layer);  // 0..31

    bool ActiveSelf() const { return active_self_; }
    bool ActiveInHierarchy() const;
    void SetActive(bool active);

    // Parent and children. SetParent keeps the world pose when keep_world is true.
    GameObject* Parent() const { return parent_; }
    const std::vector<std::unique_ptr<GameObject>>& Children() const { return children_; }
    std::size_t ChildCount() const { return children_.size(); }
    GameObject* Child(std::size_t i) const { return children_[i].get(); }
    // Only for objects in the world; refuses (with a logged error) to make a cycle.
    void SetParent(GameObject* new_parent, bool keep_world = true);
    // Takes a detached object (and its subtree) as the last child. The child's local pose is
    // kept. If this object is in the world, the child joins it and is activated as needed.
    GameObject& AttachChild(std::unique_ptr<GameObject> child);
    // Index among the parent's children (or among the roots).
    std::size_t SiblingIndex() const;
    // A direct or deeper child by a path of names joined with '/' ("Bounds/Left").
    GameObject* FindChild(std::string_view path) const;
    // "Root/Child/Grandchild".
    std::string Path() const;

    // Components, in the order they were added.
    template <class T>
    T& AddComponent();
    Component& AddComponent(std::unique_ptr<Component> component);
    template <class T>
    T* GetComponent() const;
    template <class T>
    std::vector<T*> GetComponents() const;
    template <class T>
    T* GetComponentInChildren(bool include_inactive = false) const;
    template <class T>
    T* GetComponentInParent() const;
    const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }
    // Changes whenever a component is added or removed: lets a module keep what it found
    // among the components (say, which of them hear physics callbacks) until the list changes.
    std::uint32_t ComponentsVersion() const { return components_version_; }
    // The same for every object at once: changes whenever any object's list does.
    static std::uint32_t AnyComponentsVersion() { return any_components_version_; }
    // Changes whenever an object of any world moves to another parent (SetParent): lets a
    // module keep things in hierarchy order without walking the hierarchy every frame.
    static std::uint32_t AnyHierarchyVersion() { return any_hierarchy_version_; }

    // Whether this object belongs to the running world.
    bool InWorld() const { return in_world_; }
    // Marked to survive scene loads.
    bool SurvivesSceneLoad() const { return survives_load_; }
    bool MarkedForDestroy() const { return destroying_; }
    // It or one of its parents is marked to be destroyed at the end of the frame (a copy of a
    // run-long object that a later scene brought along and is throwing away).
    bool MarkedForDestroyInHierarchy() const {
        for (const GameObject* g = this; g; g = g->parent_)
            if (g->destroying_) return true;
        return false;
    }

  private:
    friend class Engine;
    friend void Destroy(Object*);
    friend void DontDestroyOnLoad(GameObject&);
    explicit GameObject(std::string name);

    void SetInWorld(bool in_world);
    void ActivateTree();
    void DeactivateTree();
    void InitComponent(Component& c);

    Transform transform_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool active_self_ = true;
    bool in_world_ = false;
    bool survives_load_ = false;
    bool destroying_ = false;
    std::uint32_t components_version_ = 0;
    static inline std::uint32_t any_components_version_ = 0;
    static inline std::uint32_t any_hierarchy_version_ = 0;
    GameObject* parent_ = nullptr;
    std::vector<std::unique_ptr<GameObject>> children_;
    std::vector<std::unique_ptr<Component>> components_;
};

template <class T>
T& GameObject::AddComponent() {
    static_assert(std::is_base_of_v<Component, T>, "AddComponent needs a Component type");
    auto owned = MakeComponent<T>();
    T& ref = *owned;
    AddComponent(std::move(owned));
    return ref;
}

template <class T>
T* GameObject::GetComponent() const {
    for (const auto& c : components_)
        if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroying_) return t;
    return nullptr;
}

template <class T>
std::vector<T*> GameObject::GetComponents() const {
    std::vector<T*> out;
    for (const auto& c : components_)
        if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroying_) out.push_back(t);
    return out;
}

template <class T>
T* GameObject::GetComponentInChildren(bool include_inactive) const {
    if (!include_inactive && !ActiveInHierarchy()) return nullptr;
    if (T* t = GetComponent<T>()) return t;
    for (const auto& child : children_)
        if (T* t = child->GetComponentInChildren<T>(include_inactive)) return t;
    return nullptr;
}

template <class T>
T* GameObject::GetComponentInParent() const {
    for (const GameObject* o = this; o; o = o->parent_)
        if (T* t = o->GetComponent<T>()) return t;
    return nullptr;
}

// Marks an object or component for destruction at the end of the frame. A GameObject takes
// its children and components with it. Destroying twice is harmless.
void Destroy(Object* object);
// Keeps a root object (and its subtree) through scene loads.
void DontDestroyOnLoad(GameObject& object);

}  // namespace engine
