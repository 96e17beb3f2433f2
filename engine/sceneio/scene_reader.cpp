// Reading a scene file: parse, check the format version, build every object and component
// outside the world, then read the components' fields (now that every object a reference may
// name exists), and hand the result over only when nothing was wrong.
#include <fmt/format.h>

#include <unordered_set>

#include "engine/core/layers.hpp"
#include "engine/platform/files.hpp"
#include "engine/sceneio/json_fields.hpp"
#include "engine/sceneio/scene_file.hpp"

namespace engine {
namespace {

using sceneio::FieldReader;
using sceneio::Json;
using sceneio::ObjectIndex;
using sceneio::SceneError;
using sceneio::Shown;

[[noreturn]] void Fail(std::string_view where, std::string_view problem) {
    throw SceneError{fmt::format("{}: {}", where, problem)};
}

bool OneOf(std::string_view key, std::initializer_list<std::string_view> keys) {
    for (std::string_view k : keys)
        if (k == key) return true;
    return false;
}

class SceneReader {
  public:
    void Read(const Json& doc, SceneContents& out) {
        if (!doc.is_object())
            Fail("top level", "expected {\"format\": 1, \"objects\": [...]}, got " + Shown(doc));
        for (const auto& [key, value] : doc.items())
            if (!OneOf(key, {"format", "objects", "templates"}))
                Fail(key, "unknown key (a scene file has format, objects, templates)");
        CheckFormat(doc);
        // Older formats, once there are any, are brought up to the current one here.

        const Json empty = Json::array();
        const Json& objects = doc.contains("objects") ? doc["objects"] : empty;
        const Json& templates = doc.contains("templates") ? doc["templates"] : empty;
        if (!objects.is_array()) Fail("objects", "expected a list of objects, got " + Shown(objects));
        if (!templates.is_array()) Fail("templates", "expected a list of objects, got " + Shown(templates));
        for (std::size_t i = 0; i < objects.size(); ++i)
            out.roots.push_back(Build(objects[i], "", false, fmt::format("objects[{}]", i)));
        std::unordered_set<std::string> template_names;
        for (std::size_t i = 0; i < templates.size(); ++i) {
            out.templates.push_back(Build(templates[i], "", true, fmt::format("templates[{}]", i)));
            if (!template_names.insert(out.templates.back()->Name()).second)
                Fail(fmt::format("templates[{}]", i),
                     fmt::format("a second template named \"{}\"", out.templates.back()->Name()));
        }

        const ObjectIndex index(out.roots, out.templates);
        for (const Pending& p : pending_) {
            FieldReader reader(index, p.where);
            reader.ReadComponent(*p.type, *p.component, *p.json);
        }
        // Checks look across objects (a reference's target must carry a body), so they run only
        // once every reference of the file is in place.
        for (const Pending& p : pending_)
            if (std::string problem = p.type->CheckObject(*p.component); !problem.empty())
                Fail(fmt::format("{}: {}", p.where, p.type->Name()), problem);
    }

  private:
    struct Pending {
        Component* component;
        const TypeInfo* type;
        const Json* json;
        std::string where;
    };

    static void CheckFormat(const Json& doc) {
        if (!doc.contains("format"))
            Fail("format", fmt::format("missing (this engine reads format {})", kSceneFormat));
        const Json& f = doc["format"];
        if (!f.is_number_integer()) Fail("format", "expected a whole number, got " + Shown(f));
        if (f.is_number_unsigned() ? f.get<std::uint64_t>() > static_cast<std::uint64_t>(kSceneFormat)
                                   : f.get<std::int64_t>() > kSceneFormat)
            Fail("format",
                 fmt::format("version {} is newer than this engine reads ({})", Shown(f), kSceneFormat));
        if (f.get<std::int64_t>() < 1) Fail("format", fmt::format("there is no version {}", Shown(f)));
    }

    std::unique_ptr<GameObject> Build(const Json& j, const std::string& parent_path, bool in_template,
                                      const std::string& slot, int depth = 1) {
        const std::string unnamed = parent_path.empty() ? slot : parent_path + ": " + slot;
        if (!j.is_object()) Fail(unnamed, "expected an object {\"name\": ...}, got " + Shown(j));
        if (!j.contains("name")) Fail(unnamed, "an object needs a \"name\"");
        const Json& name_json = j["name"];
        if (!name_json.is_string() || name_json.get<std::string>().empty())
            Fail(unnamed + ": name", "expected a name, got " + Shown(name_json));
        const std::string name = name_json.get<std::string>();
        if (name.find('/') != std::string::npos)
            Fail(unnamed + ": name",
                 fmt::format("\"{}\": a name cannot hold '/', which separates path parts", name));
        const std::string path = parent_path.empty() ? name : parent_path + "/" + name;
        const std::string where = in_template ? "template " + path : path;

        for (const auto& [key, value] : j.items())
            if (!OneOf(key, {"name", "tag", "layer", "active", "transform", "components", "children"}))
                Fail(where + ": " + key,
                     "unknown key (an object has name, tag, layer, active, transform, components, children)");

        auto g = GameObject::CreateDetached(name);
        if (j.contains("tag")) {
            const Json& tag = j["tag"];
            if (!tag.is_string()) Fail(where + ": tag", "expected a tag name, got " + Shown(tag));
            if (!Tags::IsKnown(tag.get<std::string>()))
                Fail(where + ": tag",
                     fmt::format("unknown tag {} (tags come from project.json)", Shown(tag)));
            g->SetTag(tag.get<std::string>());
        }
        if (j.contains("layer")) g->SetLayer(LayerOf(j["layer"], where));
        if (j.contains("active")) {
            if (!j["active"].is_boolean())
                Fail(where + ": active", "expected true or false, got " + Shown(j["active"]));
            g->SetActive(j["active"].get<bool>());
        }
        if (j.contains("transform")) ReadTransform(*g, j["transform"], where);
        if (j.contains("components")) AddComponents(*g, j["components"], where);
        if (j.contains("children")) {
            const Json& children = j["children"];
            if (!children.is_array())
                Fail(where + ": children", "expected a list of objects, got " + Shown(children));
            // Building, waking and tearing down all walk the tree by recursion.
            if (depth >= kMaxObjectNesting && !children.empty())
                Fail(where + ": children",
                     fmt::format("objects nested deeper than {} levels", kMaxObjectNesting));
            for (std::size_t i = 0; i < children.size(); ++i)
                g->AttachChild(
                    Build(children[i], path, in_template, fmt::format("children[{}]", i), depth + 1));
        }
        return g;
    }

    static int LayerOf(const Json& layer, const std::string& where) {
        if (layer.is_string()) {
            const int n = Layers::NameToLayer(layer.get<std::string>());
            if (n < 0)
                Fail(where + ": layer",
                     fmt::format("no layer is named {} (layers come from project.json)", Shown(layer)));
            return n;
        }
        if (layer.is_number_integer() && layer.get<std::int64_t>() >= 0 &&
            layer.get<std::int64_t>() < Layers::kCount)
            return static_cast<int>(layer.get<std::int64_t>());
        Fail(where + ": layer", "expected a layer name or a number 0..31, got " + Shown(layer));
    }

    void ReadTransform(GameObject& g, const Json& t, const std::string& where) {
        const ObjectIndex none({}, {});
        FieldReader r(none, where);
        FieldReader::Scope scope(r, "transform");
        if (!t.is_object())
            r.Expected("{\"position\": [x, y, z], \"rotation\": [x, y, z], \"scale\": [x, y, z]}", t);
        for (const auto& [key, value] : t.items()) {
            FieldReader::Scope field(r, "." + key);
            if (key == "position") {
                g.GetTransform().SetLocalPosition(r.Vec3Of(value, true));
            } else if (key == "rotation") {
                // A single number turns the object in the picture plane.
                g.GetTransform().SetLocalRotation(
                    value.is_number() ? QuatFromEulerDegrees(Vec3(0, 0, r.FloatOf(value))) : r.QuatOf(value));
            } else if (key == "scale") {
                Vec3 s = r.Vec3Of(value, true);
                if (value.size() == 2) s.z = 1;
                g.GetTransform().SetLocalScale(s);
            } else {
                r.Fail("unknown key (a transform has position, rotation, scale)");
            }
        }
    }

    void AddComponents(GameObject& g, const Json& list, const std::string& where) {
        if (!list.is_array())
            Fail(where + ": components", "expected a list of components, got " + Shown(list));
        for (std::size_t i = 0; i < list.size(); ++i) {
            const std::string slot = fmt::format("{}: components[{}]", where, i);
            const Json& c = list[i];
            if (!c.is_object()) Fail(slot, "expected {\"type\": ..., fields...}, got " + Shown(c));
            if (!c.contains("type") || !c["type"].is_string()) Fail(slot, "a component needs a \"type\"");
            const std::string type_name = c["type"].get<std::string>();
            const TypeInfo* type = TypeRegistry::Find(type_name);
            if (!type || !type->IsComponent())
                Fail(slot, fmt::format("no component type is called \"{}\"", type_name));
            if (!type->CanCreate()) Fail(slot, fmt::format("{} cannot be made from a scene file", type_name));
            std::unique_ptr<Component> component = type->Create();
            if (c.contains("enabled")) {
                if (!c["enabled"].is_boolean())
                    Fail(fmt::format("{}: {}.enabled", where, type_name),
                         "expected true or false, got " + Shown(c["enabled"]));
                component->SetEnabled(c["enabled"].get<bool>());
            }
            Component& added = g.AddComponent(std::move(component));
            pending_.push_back(Pending{&added, type, &c, where});
        }
    }

    std::vector<Pending> pending_;
};

}  // namespace

bool ReadSceneText(std::string_view text, std::string_view file_label, SceneContents& out,
                   std::string* error) {
    out.roots.clear();
    out.templates.clear();
    const auto fail = [&](std::string_view message) {
        if (error) *error = fmt::format("{}: {}", file_label, message);
        return false;
    };
    Json doc;
    if (std::string message; !sceneio::ParseJson(text, doc, message)) return fail(message);
    SceneContents built;
    try {
        SceneReader().Read(doc, built);
    } catch (const SceneError& e) {
        return fail(e.message);
    } catch (const std::exception& e) {
        return fail(fmt::format("cannot be read: {}", e.what()));
    }
    out = std::move(built);
    return true;
}

bool ReadSceneFile(const std::filesystem::path& path, SceneContents& out, std::string* error) {
    std::string text;
    if (!sceneio::ReadInputFile(path, text, error)) {
        out.roots.clear();
        out.templates.clear();
        return false;
    }
    return ReadSceneText(text, path.string(), out, error);
}

}  // namespace engine
