#pragma once
// TypeInfo: what the registry knows of one registered type, and TypeRegistry: the lookups.
// Types are declared and registered as type_registry.hpp describes.

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/game_object.hpp"
#include "engine/reflect/field_type.hpp"
#include "engine/reflect/operation.hpp"

namespace engine {

template <class T>
class TypeBuilder;

// What the registry knows of one registered type (a component type, Component or GameObject).
class TypeInfo {
  public:
    using Factory = std::unique_ptr<Component> (*)();
    using Test = bool (*)(const Object&);
    using Finder = Component* (*)(const GameObject&);

    TypeInfo(std::string name, std::type_index type, bool is_component, Factory create, Test is, Finder find)
        : name_(std::move(name)),
          type_(type),
          is_component_(is_component),
          create_(create),
          is_(is),
          find_(find) {}

    const std::string& Name() const { return name_; }
    std::type_index Type() const { return type_; }
    bool IsComponent() const { return is_component_; }
    // Whether scene files can make one (concrete component types).
    bool CanCreate() const { return create_ != nullptr; }
    std::unique_ptr<Component> Create() const { return create_ ? create_() : nullptr; }
    // Whether `o` is of this type or of a type derived from it.
    bool IsInstance(const Object& o) const { return is_(o); }
    // The first component of this type on `g` (nullptr for GameObject's own entry).
    Component* FindOn(const GameObject& g) const { return find_ ? find_(g) : nullptr; }
    // The pointer that field addresses and operations of this type take for `o`.
    void* SelfOf(Object& o) const;
    const void* SelfOf(const Object& o) const { return SelfOf(const_cast<Object&>(o)); }

    // The registered parent type (Component's entry for a component type without one).
    const TypeInfo* Base() const;
    const Field* FindField(std::string_view name) const;
    // The parent's fields first, then this type's own.
    const std::vector<const Field*>& AllFields() const;
    const Operation* FindOperation(std::string_view name) const;
    const RecordInfo& OwnFields() const { return fields_; }

    // For TypeBuilder.
    RecordInfo& MutableFields() { return fields_; }
    void AddOperation(std::unique_ptr<Operation> op);

    // A check that a scene file's component must pass once all its fields and references are
    // read: it returns what is wrong, or an empty text. The base types' checks run first.
    using Check = std::string (*)(const Object&, const void* self);
    void SetCheck(Check check) { check_ = check; }
    // What the checks of this type and its bases find wrong with `o`, or an empty text.
    std::string CheckObject(const Object& o) const;
    void SetBase(std::type_index base) { base_type_ = base; }
    // The declaration block that was run for this type, to tell a repeated registration from a
    // second declaration of one type.
    using Declaration = void (*)();
    Declaration DeclaredBy() const { return declared_by_; }
    void SetDeclaredBy(Declaration declaration) { declared_by_ = declaration; }

  private:
    std::string name_;
    std::type_index type_;
    bool is_component_;
    Factory create_;
    Test is_;
    Finder find_;
    Check check_ = nullptr;
    Declaration declared_by_ = nullptr;
    RecordInfo fields_;
    std::vector<std::unique_ptr<Operation>> operations_;
    StringMap<const Operation*> operation_index_;
    std::type_index base_type_ = typeid(void);
    mutable const TypeInfo* base_ = nullptr;
    mutable bool base_resolved_ = false;
    mutable std::vector<const Field*> all_fields_;
    mutable bool all_fields_built_ = false;
};

class TypeRegistry {
  public:
    static const TypeInfo* Find(std::string_view name);
    static const TypeInfo* Find(std::type_index type);
    template <class T>
    static const TypeInfo* Find() {
        return Find(std::type_index(typeid(T)));
    }
    // The registered type of an object's exact class (nullptr when that class is not registered).
    static const TypeInfo* Of(const Object& o) { return Find(std::type_index(typeid(o))); }
    static const TypeInfo& GameObjectType();
    // Every registered type, in the order of registration.
    static std::vector<const TypeInfo*> All();

    // Adds T under `name` and runs its declaration. Two types may not share a name. Registering
    // T again under the same name with the same declaration does nothing, so that the lists
    // that call this may run more than once.
    template <class T>
    static void Register(std::string_view name, void (*declare)(TypeBuilder<T>&));

  private:
    static TypeInfo& Add(std::unique_ptr<TypeInfo> info);
};

}  // namespace engine
