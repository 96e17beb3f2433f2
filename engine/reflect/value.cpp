/*
 * Turns a Value into short readable text, with one form per kind: strings come out in quotes,
 * vectors in brackets, and objects through DescribeObject, which looks up their registered type
 * name.
 */
#include "engine/reflect/value.hpp"

#include <fmt/format.h>

#include "engine/core/game_object.hpp"
#include "engine/reflect/type_registry.hpp"

namespace engine {

std::string Value::Describe() const {
    switch (GetKind()) {
        case Kind::None:
            return "none";
        case Kind::Bool:
            return AsBool() ? "true" : "false";
        case Kind::Int:
            return fmt::format("{}", AsInt());
        case Kind::Float:
            return fmt::format("{}", AsFloat());
        case Kind::String:
            return fmt::format("\"{}\"", AsString());
        case Kind::Vec2:
            return fmt::format("[{}, {}]", AsVec2().x, AsVec2().y);
        case Kind::Vec3:
            return fmt::format("[{}, {}, {}]", AsVec3().x, AsVec3().y, AsVec3().z);
        case Kind::Object: {
            const Object* o = AsObject();
            // The null test must come first, as DescribeObject takes a reference and reads the
            // object's path.
            if (!o) return "a destroyed object";
            return DescribeObject(*o);
        }
    }
    return "?";
}

}  // namespace engine
