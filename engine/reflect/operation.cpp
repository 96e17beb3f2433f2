/*
 * Checks and performs calls of registered methods whose arguments arrive as Values. Invoke
 * confirms the target's type, has CheckArgs run ParamType::Accepts over the arguments, and only
 * then calls the stored thunk. The reason for a refused argument travels back as text and is
 * logged by Invoke, with Signature and Describe supplying the names in it.
 */
#include "engine/reflect/operation.hpp"

#include <exception>

#include <fmt/format.h>

#include "engine/platform/log.hpp"
#include "engine/reflect/type_registry.hpp"

namespace engine {

std::string ParamType::Describe() const {
    switch (kind) {
        case ParamKind::Bool:
            return "bool";
        case ParamKind::Int:
            return fmt::format("{}int{}", is_signed ? "" : "u", bits);
        case ParamKind::Float:
            return bits == 32 ? "float" : "double";
        case ParamKind::String:
            return "string";
        case ParamKind::Enum:
            return enum_info->Name().empty() ? "enum" : enum_info->Name();
        case ParamKind::Object:
            return "Object";
        case ParamKind::GameObject:
            return "GameObject";
        case ParamKind::Component: {
            const TypeInfo* t = TypeRegistry::Find(component);
            return t ? t->Name() : "component";
        }
        case ParamKind::Vec2:
            return "Vec2";
        case ParamKind::Vec3:
            return "Vec3";
    }
    return "?";
}

namespace {

// Negative values are settled first, because as unsigned they would turn huge and -1 would pass a
// 64-bit maximum. An 8-bit unsigned parameter refuses -1 on the first test and 256 on the second.
bool IntFits(const ParamType& p, std::int64_t v) {
    if (v < 0) return p.is_signed && v >= p.min;
    return static_cast<std::uint64_t>(v) <= p.max;
}

}  // namespace

bool ParamType::Accepts(const Value& v, std::string* why) const {
    using K = Value::Kind;
    const K k = v.GetKind();
    bool ok = false;
    std::string expected;
    switch (kind) {
        case ParamKind::Bool:
            ok = k == K::Bool;
            expected = "true or false";
            break;
        case ParamKind::Int:
            ok = k == K::Int && IntFits(*this, v.AsInt());
            expected = fmt::format("a whole number from {} to {}", min, max);
            break;
        case ParamKind::Float:
            ok = k == K::Int || k == K::Float;
            expected = "a number";
            break;
        case ParamKind::String:
            ok = k == K::String;
            expected = "a string";
            break;
        case ParamKind::Enum:
            // A number only has to fit the enum's width and need not have a name; a string must be
            // one of the registered names.
            if (k == K::Int) ok = enum_info->Fits(v.AsInt());
            if (k == K::String) ok = enum_info->ValueOf(v.AsString()).has_value();
            expected = enum_info->Items().empty()
                           ? std::string("a number")
                           : fmt::format("one of {} or a number", enum_info->NameList());
            break;
        case ParamKind::Object:
            ok = k == K::None || k == K::Object;
            expected = "an object";
            break;
        case ParamKind::GameObject:
            // None and an object value holding null both pass; ArgAs turns each into nullptr.
            ok = k == K::None ||
                 (k == K::Object && (!v.AsObject() || dynamic_cast<GameObject*>(v.AsObject())));
            expected = "a GameObject";
            break;
        case ParamKind::Component: {
            const Object* o = k == K::Object ? v.AsObject() : nullptr;
            // A GameObject passes without a look at its components; ArgAs does that lookup when it
            // converts the value.
            ok =
                k == K::None || (k == K::Object && (!o || accepts(*o) || dynamic_cast<const GameObject*>(o)));
            expected = fmt::format("a {} or its object", Describe());
            break;
        }
        case ParamKind::Vec2:
            ok = k == K::Vec2;
            expected = "a Vec2";
            break;
        case ParamKind::Vec3:
            // ArgAs widens a Vec2 with z = 0, so (1, 2) becomes (1, 2, 0).
            ok = k == K::Vec3 || k == K::Vec2;
            expected = "a Vec3";
            break;
    }
    if (!ok && why) *why = fmt::format("expected {}, got {}", expected, v.Describe());
    return ok;
}

std::string Operation::Signature() const {
    std::string out = fmt::format("{}.{}(", owner_->Name(), name_);
    for (std::size_t i = 0; i < params_.size(); ++i) out += (i ? ", " : "") + params_[i].Describe();
    return out + ")";
}

bool Operation::CheckArgs(std::span<const Value> args, std::string* why) const {
    if (args.size() != params_.size()) {
        if (why)
            *why = fmt::format("{} takes {} argument{}, got {}", Signature(), params_.size(),
                               params_.size() == 1 ? "" : "s", args.size());
        return false;
    }
    // Stops at the first argument that does not fit; the message counts from 1.
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string detail;
        if (!params_[i].Accepts(args[i], &detail)) {
            if (why) *why = fmt::format("{}: argument {}: {}", Signature(), i + 1, detail);
            return false;
        }
    }
    return true;
}

bool Operation::Invoke(Object& target, std::span<const Value> args) const {
    // Must come before SelfOf and the thunk, which works on an untyped pointer and cannot check
    // the type itself.
    if (!owner_->IsInstance(target)) {
        LogError("{}: {} is not a {}", Signature(), DescribeObject(target), owner_->Name());
        return false;
    }
    std::string why;
    // The conversion relies on this check: ArgAs narrows integers without testing them and
    // dereferences the result of an enum name lookup.
    if (!CheckArgs(args, &why)) {
        LogError("{} (on {}); not called", why, DescribeObject(target));
        return false;
    }
    // Exceptions end here and the caller gets false. Unlike the refusals above, the method may
    // have run partway, and changes it made remain.
    try {
        thunk_(owner_->SelfOf(target), args);
    } catch (const std::exception& e) {
        LogException("{} on {}: {}", Signature(), DescribeObject(target), e.what());
        return false;
    } catch (...) {
        LogException("{} on {}: unknown exception", Signature(), DescribeObject(target));
        return false;
    }
    return true;
}

}  // namespace engine
