/*
 * Keeps the program-wide table of registered types and uses it to describe, copy, remap and
 * message components. Registration fills the table through Add; lookups by name or class hand out
 * pointers into it, and a TypeInfo walks up its parents for inherited fields, operations and
 * checks. Parents and full field lists are worked out on first use and then kept, so declarations
 * must be complete before a type is queried. The functions at the end go from an object's exact
 * class to its TypeInfo, then to the untyped pointer that its fields and operations take.
 */
#include "engine/reflect/type_registry.hpp"

#include <fmt/format.h>

#include "engine/platform/log.hpp"

namespace engine {
namespace {

// `types` owns the entries and the two maps point at them; each entry sits in its own allocation,
// so growing the vector leaves those pointers valid.
struct Registry {
    std::vector<std::unique_ptr<TypeInfo>> types;
    StringMap<TypeInfo*> by_name;
    std::unordered_map<std::type_index, TypeInfo*> by_type;
};

// Made on first use, by the first registration.
Registry& TheRegistry() {
    static Registry registry;
    return registry;
}

}  // namespace

// --- TypeInfo --------------------------------------------------------------------------------

void* TypeInfo::SelfOf(Object& o) const {
    assert(is_(o));
    // The pointer must become void* as a Component*, because TypeBuilder::Self casts it back
    // through Component* before reaching T*. With several base classes the Component part may lie
    // at another address than the whole object.
    if (is_component_) return static_cast<Component*>(&o);
    return static_cast<GameObject*>(&o);
}

const TypeInfo* TypeInfo::Base() const {
    if (!base_resolved_) {
        // Set before the lookup, so a missing parent is logged once. Because the lookup waits for
        // the first call, a child may be registered before its parent, but both must be there by
        // then.
        base_resolved_ = true;
        if (base_type_ != std::type_index(typeid(void))) {
            base_ = TypeRegistry::Find(base_type_);
            if (!base_) LogError("Type {} names a parent type that is not registered", name_);
        } else if (is_component_ && type_ != std::type_index(typeid(Component))) {
            // Component itself is left out above: as its own parent it would make the walks up the
            // chain endless.
            base_ = TypeRegistry::Find<Component>();
        }
    }
    return base_;
}

const Field* TypeInfo::FindField(std::string_view name) const {
    // The nearest declaration wins: a field of this type hides a parent's field of the same name.
    for (const TypeInfo* t = this; t; t = t->Base())
        if (const Field* f = t->fields_.Find(name)) return f;
    return nullptr;
}

const std::vector<const Field*>& TypeInfo::AllFields() const {
    if (!all_fields_built_) {
        all_fields_built_ = true;
        // With two fields in the parent and three here, the list has five, the parent's at 0 and
        // 1. Fields declared after this first call would not appear.
        if (const TypeInfo* base = Base()) all_fields_ = base->AllFields();
        for (const Field& f : fields_.Fields()) all_fields_.push_back(&f);
    }
    return all_fields_;
}

const Operation* TypeInfo::FindOperation(std::string_view name) const {
    for (const TypeInfo* t = this; t; t = t->Base()) {
        const auto it = t->operation_index_.find(name);
        if (it != t->operation_index_.end()) return it->second;
    }
    return nullptr;
}

std::string TypeInfo::CheckObject(const Object& o) const {
    // The parent's check runs first and its first problem ends the search, so a derived check may
    // rely on what the parent's has established.
    if (const TypeInfo* base = Base(); base && base != this) {
        if (std::string problem = base->CheckObject(o); !problem.empty()) return problem;
    }
    return check_ ? check_(o, SelfOf(o)) : std::string();
}

void TypeInfo::AddOperation(std::unique_ptr<Operation> op) {
    // emplace keeps an existing entry, so after a duplicate the index still points at the first
    // operation, which operations_ owns; the second is freed on return.
    const bool fresh = operation_index_.emplace(op->Name(), op.get()).second;
    if (!fresh) {
        LogError("{} declares the operation {} twice; the second is left out", name_, op->Name());
        assert(false && "an operation is declared twice");
        return;
    }
    operations_.push_back(std::move(op));
}

// --- TypeRegistry ----------------------------------------------------------------------------

TypeInfo& TypeRegistry::Add(std::unique_ptr<TypeInfo> info) {
    Registry& r = TheRegistry();
    // Taken before `info` is moved away; the move hands over ownership without moving the object,
    // so the reference stays good.
    TypeInfo& added = *info;
    const bool name_free = !r.by_name.contains(added.Name());
    const bool type_free = !r.by_type.contains(added.Type());
    assert(name_free && "two types are registered under one name");
    assert(type_free && "a type is registered twice");
    if (!name_free || !type_free) LogError("The type name {} is registered twice", added.Name());
    if (name_free) r.by_name.emplace(added.Name(), &added);
    if (type_free) r.by_type.emplace(added.Type(), &added);
    // Stored even after a clash when asserts are compiled out, since the caller goes on to fill
    // the returned entry. The earlier type keeps the contested key.
    r.types.push_back(std::move(info));
    return added;
}

const TypeInfo* TypeRegistry::Find(std::string_view name) {
    const Registry& r = TheRegistry();
    const auto it = r.by_name.find(name);
    return it == r.by_name.end() ? nullptr : it->second;
}

const TypeInfo* TypeRegistry::Find(std::type_index type) {
    const Registry& r = TheRegistry();
    const auto it = r.by_type.find(type);
    return it == r.by_type.end() ? nullptr : it->second;
}

std::vector<const TypeInfo*> TypeRegistry::All() {
    const Registry& r = TheRegistry();
    std::vector<const TypeInfo*> all;
    all.reserve(r.types.size());
    for (const auto& t : r.types) all.push_back(t.get());
    return all;
}

const TypeInfo& TypeRegistry::GameObjectType() {
    // Looked up once and kept, so GameObject must be registered before the first call.
    static const TypeInfo* type = Find<GameObject>();
    assert(type);
    return *type;
}

// --- uses ------------------------------------------------------------------------------------

std::string DescribeObject(const Object& o) {
    if (const auto* g = dynamic_cast<const GameObject*>(&o)) return fmt::format("\"{}\"", g->Path());
    // Unchecked cast: whatever is not a GameObject is taken to be a Component.
    const auto& c = static_cast<const Component&>(o);
    const TypeInfo* type = TypeRegistry::Of(c);
    const std::string name = type ? type->Name() : "a component";
    return fmt::format("{} of \"{}\"", name, c.Owner().Path());
}

namespace {

using CopyMap = std::unordered_map<const Object*, Object*>;

// Gives nullptr both for no object and for one outside the copied subtree; callers then leave the
// reference as it was.
Object* Mapped(const CopyMap& map, const Object* o) {
    if (!o) return nullptr;
    const auto it = map.find(o);
    return it == map.end() ? nullptr : it->second;
}

// A read-only pass, so that RemapAt asks for MutableCalls only when some target or argument will
// really change.
bool ActionsPointInto(const ActionList& list, const CopyMap& map) {
    for (const ActionCall& call : list.Calls()) {
        if (Mapped(map, call.target.Get())) return true;
        for (const Value& v : call.args)
            if (v.GetKind() == Value::Kind::Object && Mapped(map, v.AsObject())) return true;
    }
    return false;
}

// `p` is the address of a value of the given type. Lists and records recurse, so a reference
// inside a record inside a list is reached as well.
void RemapAt(const FieldType& type, void* p, const CopyMap& map) {
    switch (type.Kind()) {
        case FieldKind::Ref: {
            RefBase& ref = static_cast<const RefFieldType&>(type).AsRef(p);
            if (Object* to = Mapped(map, ref.GetObject())) ref.SetObject(to);
            break;
        }
        case FieldKind::List: {
            const auto& list = static_cast<const ListFieldType&>(type);
            const FieldKind ek = list.Element().Kind();
            // Elements of other kinds cannot hold references, so a list of 1000 numbers is passed
            // over after one test instead of 1000 calls.
            if (ek != FieldKind::Ref && ek != FieldKind::List && ek != FieldKind::Record &&
                ek != FieldKind::Actions)
                break;
            for (std::size_t i = 0, n = list.Size(p); i < n; ++i) RemapAt(list.Element(), list.At(p, i), map);
            break;
        }
        case FieldKind::Record:
            for (const Field& f : static_cast<const RecordFieldType&>(type).Record().Fields())
                RemapAt(*f.type, f.Address(p), map);
            break;
        case FieldKind::Actions: {
            auto& list = *static_cast<ActionList*>(p);
            if (!ActionsPointInto(list, map)) break;  // keep sharing the calls with the original
            for (ActionCall& call : list.MutableCalls()) {
                if (Object* to = Mapped(map, call.target.Get())) call.target = to;
                for (Value& v : call.args)
                    if (v.GetKind() == Value::Kind::Object)
                        if (Object* to = Mapped(map, v.AsObject())) v = Value(to);
            }
            break;
        }
        default:
            break;
    }
}

}  // namespace

void RemapReferences(Component& copy, const std::unordered_map<const Object*, Object*>& map) {
    const TypeInfo* type = TypeRegistry::Of(copy);
    if (!type) return;  // an unregistered class declares no references
    void* self = type->SelfOf(copy);
    for (const Field* f : type->AllFields()) RemapAt(*f->type, f->Address(self), map);
}

bool CopyFields(const Component& from, Component& to) {
    const TypeInfo* type = TypeRegistry::Of(from);
    // The exact classes must match, even where one derives from the other: the same field list
    // supplies addresses in both objects.
    if (!type || typeid(from) != typeid(to)) {
        LogError("CopyFields: {} and {} are not components of one registered type", DescribeObject(from),
                 DescribeObject(to));
        return false;
    }
    const void* src = type->SelfOf(from);
    void* dst = type->SelfOf(to);
    for (const Field* f : type->AllFields()) f->type->Copy(f->Address(dst), f->Address(src));
    return true;
}

int SendMessageArgs(GameObject& target, std::string_view operation, std::span<const Value> args) {
    // A receiver may add or remove components; the message goes to those there when it was sent.
    std::vector<Ref<Component>> receivers;
    receivers.reserve(target.Components().size());
    for (const auto& c : target.Components()) receivers.emplace_back(c.get());
    int called = 0;
    for (const Ref<Component>& r : receivers) {
        Component* c = r.Get();
        // An earlier receiver may have destroyed or marked this one. If the first of three marks
        // the third, only two are called.
        if (!c || c->MarkedForDestroy()) continue;
        const TypeInfo* type = TypeRegistry::Of(*c);
        // The search includes parent types, so inherited operations such as SetEnabled are reached
        // too.
        const Operation* op = type ? type->FindOperation(operation) : nullptr;
        // Only calls that Invoke reports as done are counted.
        if (op && op->Invoke(*c, args)) ++called;
    }
    return called;
}

}  // namespace engine
