// References in scene files, and the action lists that call through them:
//
//   "Level/Ball"                                   an object, by its path from the roots
//   {"template": "StarPrefab/Sparkle"}             an object of a template
//   {"object": "Level/Ball", "component": "Spinner", "index": 1}   a component (index: the
//                                                  how-manieth of that type, from 0; default 0)
//   null                                           none
#include <fmt/format.h>

#include "engine/sceneio/json_fields.hpp"

namespace engine::sceneio {
namespace {

std::string TypeName(std::type_index type) {
    const TypeInfo* t = TypeRegistry::Find(type);
    return t ? t->Name() : "component";
}

std::string NameOf(const Component& c) {
    const TypeInfo* t = TypeRegistry::Of(c);
    return t ? t->Name() : "component";
}

// The `index`-th component of `type` on `g`, or nullptr.
Component* NthComponent(const GameObject& g, const TypeInfo& type, std::size_t index) {
    for (const auto& c : g.Components()) {
        // Only matching components use up the index. With Body, Spinner, Spinner and index 1, the
        // first Spinner lowers it to 0 and the second is returned.
        if (!type.IsInstance(*c)) continue;
        if (index == 0) return c.get();
        --index;
    }
    return nullptr;
}

}  // namespace

// Resolves one written reference. Null gives a Target with neither pointer set, a path gives the
// object alone, and a "component" key sets the component as well as the object that holds it.
// Callers therefore test `object` for null and `component` for whether one was named. The code
// runs on after Fail and Expected, so it depends on neither of them returning.
FieldReader::Target FieldReader::Reference(const Json& j) {
    Target t;
    if (j.is_null()) return t;
    if (j.is_string()) {
        t.object = index_.FindObject(j.get<std::string>());
        if (!t.object) Fail(fmt::format("no object at {}", Shown(j)));
        return t;
    }
    if (!j.is_object())
        Expected("an object path, {\"template\": path}, {\"object\": path, \"component\": type} or null", j);
    // Unknown keys are refused first; otherwise a misspelt "componet" would quietly give a
    // reference to the object itself.
    for (const auto& [key, value] : j.items())
        if (key != "object" && key != "template" && key != "component" && key != "index")
            Fail(fmt::format(
                "unknown key \"{}\" in a reference (it has object or template, component, index)", key));
    // Equal answers mean both keys or neither, so one test refuses both cases.
    if (j.contains("object") == j.contains("template"))
        Fail("a reference names either an \"object\" or a \"template\"");
    const bool in_template = j.contains("template");
    const Json& path = in_template ? j["template"] : j["object"];
    if (!path.is_string()) Expected("an object path", path);
    t.object = in_template ? index_.FindTemplateObject(path.get<std::string>())
                           : index_.FindObject(path.get<std::string>());
    if (!t.object) Fail(fmt::format("no {}object at {}", in_template ? "template " : "", Shown(path)));
    // Has to come before the return below, which would drop a lone "index" unnoticed.
    if (j.contains("index") && !j.contains("component"))
        Fail("\"index\" counts components: give \"component\" too");
    if (!j.contains("component")) return t;
    const Json& name = j["component"];
    if (!name.is_string()) Expected("a component type name", name);
    const TypeInfo* type = TypeRegistry::Find(name.get<std::string>());
    if (!type || !type->IsComponent()) Fail(fmt::format("no component type is called {}", Shown(name)));
    std::size_t index = 0;
    if (j.contains("index")) {
        // Refuses -1, 1.5 and "1" before the conversion to size_t, where a negative number would
        // wrap to a huge index.
        if (!j["index"].is_number_unsigned()) Expected("a count from 0", j["index"]);
        index = j["index"].get<std::size_t>();
    }
    t.component = NthComponent(*t.object, *type, index);
    if (!t.component)
        Fail(index == 0 ? fmt::format("\"{}\" has no {}", t.object->Path(), type->Name())
                        : fmt::format("\"{}\" has no {} number {} (counting from 0)", t.object->Path(),
                                      type->Name(), index));
    return t;
}

// Narrows what Reference found to the one pointer a field of this type may hold. A null reference
// gives nullptr for every target kind, before the kind is looked at.
Object* FieldReader::ReferenceFor(const RefFieldType& type, const Json& j) {
    const Target t = Reference(j);
    if (!t.object) return nullptr;
    switch (type.TargetKind()) {
        case RefFieldType::Target::GameObject:
            if (t.component)
                Fail(fmt::format("expected an object, got the component {}", NameOf(*t.component)));
            return t.object;
        case RefFieldType::Target::Component: {
            // A component named in the file is taken or refused as it is; only a bare object
            // leaves the choice to Pick.
            if (t.component) {
                if (!type.Accepts(*t.component))
                    Fail(fmt::format("expected a {}, got a {}", TypeName(type.TargetType()),
                                     NameOf(*t.component)));
                return t.component;
            }
            Component* c = type.Pick(*t.object);
            if (!c) Fail(fmt::format("\"{}\" has no {}", t.object->Path(), TypeName(type.TargetType())));
            return c;
        }
        case RefFieldType::Target::Any:
            break;
    }
    // A named component wins over the object that holds it. The cast gives both arms of the
    // conditional a common pointer type.
    return t.component ? static_cast<Object*>(t.component) : t.object;
}

// Converts one JSON argument to the Value its parameter takes; ReadActions calls it once per
// parameter. A mismatch ends in Fail or Expected instead of a substitute value.
Value FieldReader::Argument(const ParamType& p, const Json& j) {
    switch (p.kind) {
        case ParamKind::Bool:
            if (!j.is_boolean()) Expected("true or false", j);
            return Value(j.get<bool>());
        case ParamKind::Int: {
            // Must come before the int64 conversion: 9223372036854775808 fits uint64 but would
            // wrap to a negative number.
            if (j.is_number_unsigned() && j.get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX))
                Fail(fmt::format("{} is too large", Shown(j)));
            if (!j.is_number_integer()) Expected("a whole number", j);
            const Value v(j.get<std::int64_t>());
            if (!p.Accepts(v, nullptr)) Fail(fmt::format("{} does not fit {}", Shown(j), p.Describe()));
            return v;
        }
        case ParamKind::Float:
            return Value(Number(j));
        case ParamKind::String:
            if (!j.is_string()) Expected("a string", j);
            return Value(j.get<std::string>());
        case ParamKind::Enum: {
            const EnumInfo& info = *p.enum_info;
            if (j.is_string()) {
                const auto v = info.ValueOf(j.get<std::string>());
                if (!v) Fail(fmt::format("{} is not one of {}", Shown(j), info.NameList()));
                return Value(*v);
            }
            // An enum may also be given by number. The tests run left to right, so Fits is reached
            // only for an integer within int64 and is not handed a wrapped value.
            if (!j.is_number_integer() || (j.is_number_unsigned() && j.get<std::uint64_t>() > INT64_MAX) ||
                !info.Fits(j.get<std::int64_t>()))
                Expected(info.Items().empty() ? std::string("a number")
                                              : fmt::format("one of {} or a number", info.NameList()),
                         j);
            return Value(j.get<std::int64_t>());
        }
        case ParamKind::Object:
        case ParamKind::GameObject:
        case ParamKind::Component: {
            const Target t = Reference(j);
            // A null reference becomes an empty Value for all three kinds, before any of them uses
            // the object.
            if (!t.object) return Value();
            if (p.kind == ParamKind::Object) return t.component ? Value(t.component) : Value(t.object);
            if (p.kind == ParamKind::GameObject) {
                if (t.component)
                    Fail(fmt::format("expected an object, got the component {}", NameOf(*t.component)));
                return Value(t.object);
            }
            if (t.component) {
                if (!p.accepts(*t.component))
                    Fail(fmt::format("expected a {}, got a {}", p.Describe(), NameOf(*t.component)));
                return Value(t.component);
            }
            // As in ReferenceFor, a bare object stands for a component it holds, here chosen by
            // the parameter's own `pick`.
            Component* c = p.pick(*t.object);
            if (!c) Fail(fmt::format("\"{}\" has no {}", t.object->Path(), p.Describe()));
            return Value(c);
        }
        case ParamKind::Vec2:
            return Value(Vec2Of(j));
        case ParamKind::Vec3:
            return Value(Vec3Of(j, true));
    }
    // Reached only by a kind without a case above. No return follows, so this too relies on Fail
    // not returning.
    Fail("unknown parameter kind");
}

// Replaces the list with the calls in `j`. Each call is resolved in a fixed order (target,
// optional component, operation and receiver, arguments), because the operation is looked up on
// the target and the arguments are checked against the operation's parameters.
void FieldReader::ReadActions(ActionList& list, const Json& j) {
    if (!j.is_array()) Expected("a list of calls [{\"target\": ..., \"operation\": ...}]", j);
    list.Clear();
    for (std::size_t i = 0; i < j.size(); ++i) {
        // The scopes nest to place a fault: the first argument of the third call is at
        // [2].args[0]. The inner blocks below end one part's scope before the next part begins.
        Scope scope(*this, fmt::format("[{}]", i));
        const Json& call = j[i];
        if (!call.is_object())
            Expected("a call {\"target\": ..., \"operation\": ..., \"args\": [...]}", call);
        for (const auto& [key, value] : call.items())
            if (key != "target" && key != "component" && key != "index" && key != "operation" &&
                key != "args")
                Fail(fmt::format(
                    "unknown key \"{}\" in a call (it has target, component, index, operation, args)", key));
        if (!call.contains("target")) Fail("a call needs a \"target\"");
        if (!call.contains("operation") || !call["operation"].is_string())
            Fail("a call needs an \"operation\" name");
        const std::string op_name = call["operation"].get<std::string>();

        Target target;
        {
            Scope s(*this, ".target");
            target = Reference(call["target"]);
            // Reference accepts null, but a call needs something to act on, and the lookups below
            // dereference the object.
            if (!target.object) Fail("a call needs a target, got null");
        }
        if (call.contains("component")) {
            Scope s(*this, ".component");
            // The component may be named inside the target or beside it, but not in both places,
            // even if the two agree.
            if (target.component) Fail("the target already names a component");
            if (!call["component"].is_string()) Expected("a component type name", call["component"]);
            const TypeInfo* type = TypeRegistry::Find(call["component"].get<std::string>());
            if (!type || !type->IsComponent())
                Fail(fmt::format("no component type is called {}", Shown(call["component"])));
            std::size_t index = 0;
            if (call.contains("index")) {
                if (!call["index"].is_number_unsigned()) Expected("a count from 0", call["index"]);
                index = call["index"].get<std::size_t>();
            }
            target.component = NthComponent(*target.object, *type, index);
            if (!target.component) Fail(fmt::format("\"{}\" has no {}", target.object->Path(), type->Name()));
        } else if (call.contains("index")) {
            // Also reached when the target itself names the component: an index for that one
            // belongs inside the target.
            Fail("\"index\" counts components: give \"component\" too");
        }

        const Operation* op = nullptr;
        Object* receiver = nullptr;
        {
            Scope s(*this, ".operation");
            if (target.component) {
                const TypeInfo* type = TypeRegistry::Of(*target.component);
                op = type ? type->FindOperation(op_name) : nullptr;
                if (!op) Fail(fmt::format("{} has no operation \"{}\"", NameOf(*target.component), op_name));
                receiver = target.component;
            } else if ((op = TypeRegistry::GameObjectType().FindOperation(op_name))) {
                receiver = target.object;
            } else {
                // The first component of the target that has it.
                for (const auto& c : target.object->Components()) {
                    const TypeInfo* type = TypeRegistry::Of(*c);
                    // The assignment in the condition leaves `op` null after a miss, so the test
                    // after the loop can tell that nothing matched.
                    if (type && (op = type->FindOperation(op_name))) {
                        receiver = c.get();
                        break;
                    }
                }
                if (!op)
                    Fail(fmt::format("neither \"{}\" nor its components have an operation \"{}\"",
                                     target.object->Path(), op_name));
            }
        }

        std::vector<Value> args;
        {
            Scope s(*this, ".args");
            // Being a named constant, the empty list lets `list_json` refer to either list without
            // a copy and outlives that reference. A call without "args" thus has zero arguments,
            // which the count check accepts only for an operation without parameters.
            const Json empty = Json::array();
            const Json& list_json = call.contains("args") ? call["args"] : empty;
            if (!list_json.is_array()) Expected("a list of arguments [...]", list_json);
            const auto& params = op->Params();
            if (list_json.size() != params.size())
                Fail(fmt::format("{} takes {} argument{}, got {}", op->Signature(), params.size(),
                                 params.size() == 1 ? "" : "s", list_json.size()));
            for (std::size_t k = 0; k < params.size(); ++k) {
                Scope arg_scope(*this, fmt::format("[{}]", k));
                args.push_back(Argument(params[k], list_json[k]));
            }
        }
        // `receiver` may be a component found above rather than the object the file names. By now
        // `op` is set and `args` holds one converted value per parameter, in parameter order.
        list.AddChecked(ActionCall{Ref<Object>(receiver), op, std::move(args)});
    }
}

}  // namespace engine::sceneio
