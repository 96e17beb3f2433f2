// The "collision" section of project settings: the layer pairs that ignore each other from the
// start. Read here, beside the other project settings, so that only the scene file code parses
// JSON; the physics module takes the finished matrix.

#include <fmt/format.h>

#include "engine/core/layers.hpp"
#include "engine/physics/physics2d.hpp"
#include "engine/sceneio/json_fields.hpp"

namespace engine::physics {

namespace {

using sceneio::Json;

// A layer given by name or number; -1 when it is neither.
int LayerOf(const Json& v) {
    if (v.is_number_integer()) {
        const auto n = v.get<std::int64_t>();
        return n >= 0 && n < Layers::kCount ? static_cast<int>(n) : -1;
    }
    if (v.is_string()) return Layers::NameToLayer(v.get<std::string>());
    return -1;
}

}  // namespace

bool ReadCollisionSettings(std::string_view text, std::string_view file_label, CollisionMatrix& out,
                           std::string* error) {
    const auto fail = [&](std::string message) {
        if (error) *error = fmt::format("{}: {}", file_label, message);
        return false;
    };
    Json doc;
    if (std::string message; !sceneio::ParseJson(text, doc, message)) return fail(message);
    if (!doc.is_object()) return fail("not a JSON object");
    CollisionMatrix matrix;
    if (doc.contains("collision")) {
        const Json& section = doc["collision"];
        if (!section.is_object()) return fail("\"collision\" must be an object");
        if (section.contains("ignore")) {
            const Json& list = section["ignore"];
            if (!list.is_array()) return fail("\"collision.ignore\" must be a list of layer pairs");
            for (std::size_t i = 0; i < list.size(); ++i) {
                const Json& pair = list[i];
                if (!pair.is_array() || pair.size() != 2)
                    return fail(fmt::format("collision.ignore[{}]: a pair is a list of two layers", i));
                const int a = LayerOf(pair[0]);
                const int b = LayerOf(pair[1]);
                if (a < 0 || b < 0)
                    return fail(fmt::format("collision.ignore[{}]: {} is not a layer", i,
                                            sceneio::Shown(a < 0 ? pair[0] : pair[1])));
                matrix.SetIgnore(a, b, true);
            }
        }
    }
    out = matrix;
    return true;
}

}  // namespace engine::physics
