// Writing a scene file from objects: what a person would have written, in the layout a person
// would use (short lists and small records on one line), with defaults left out.
#include <fmt/format.h>

#include <unordered_map>

#include "engine/core/engine.hpp"
#include "engine/core/layers.hpp"
#include "engine/platform/log.hpp"
#include "engine/sceneio/json_fields.hpp"
#include "engine/sceneio/scene_file.hpp"
#include "engine/sceneio/scene_manager.hpp"

namespace engine {
namespace {

using sceneio::FieldWriter;
using sceneio::Json;

// The paths of everything being written, for references.
class Names final : public sceneio::ReferenceNames {
  public:
    Names(std::span<const GameObject* const> roots, std::span<const GameObject* const> templates) {
        Visit(roots, "", false);
        Visit(templates, "", true);
    }

    Json Of(const GameObject& g) const override {
        const auto it = entries_.find(&g);
        if (it == entries_.end()) {
            LogWarning(
                "Scene writer: \"{}\" is not among the objects written; a reference to it is written as none",
                g.Path());
            return nullptr;
        }
        if (it->second.ambiguous)
            LogWarning(
                "Scene writer: \"{}\" has an earlier sibling of the same name; a reference to it will read "
                "back as that sibling",
                it->second.path);
        if (it->second.in_template) return Json{{"template", it->second.path}};
        return it->second.path;
    }

  private:
    struct Entry {
        std::string path;
        bool in_template;
        bool ambiguous;
    };

    template <class List>
    void Visit(const List& list, const std::string& prefix, bool in_template) {
        std::unordered_map<std::string_view, int> seen;
        for (const auto& item : list) {
            const GameObject& g = *item;
            if (g.MarkedForDestroy()) continue;
            const std::string path = prefix.empty() ? g.Name() : prefix + "/" + g.Name();
            const bool ambiguous = seen[g.Name()]++ > 0;
            entries_[&g] = Entry{path, in_template, ambiguous};
            Visit(g.Children(), path, in_template);
        }
    }

    std::unordered_map<const GameObject*, Entry> entries_;
};

class SceneWriter {
  public:
    explicit SceneWriter(const Names& names) : fields_(names) {}

    Json Object(const GameObject& g) {
        if (g.Name().find('/') != std::string::npos || g.Name().empty())
            LogWarning("Scene writer: the name \"{}\" cannot be read back (empty, or holds '/')", g.Name());
        Json j = Json::object();
        j["name"] = g.Name();
        if (g.Tag() != "Untagged") j["tag"] = g.Tag();
        if (g.Layer() != 0) {
            const std::string& layer = Layers::LayerToName(g.Layer());
            j["layer"] = layer.empty() ? Json(g.Layer()) : Json(layer);
        }
        if (!g.ActiveSelf()) j["active"] = false;
        Json t = Json::object();
        const Transform& tr = g.GetTransform();
        if (tr.LocalPosition() != Vec3(0)) t["position"] = FieldWriter::Vec3Json(tr.LocalPosition());
        const Json rotation = FieldWriter::QuatJson(tr.LocalRotation());
        if (rotation != Json::array({0, 0, 0})) t["rotation"] = rotation;
        if (tr.LocalScale() != Vec3(1)) t["scale"] = FieldWriter::Vec3Json(tr.LocalScale());
        if (!t.empty()) j["transform"] = std::move(t);

        Json components = Json::array();
        for (const auto& c : g.Components()) {
            if (c->MarkedForDestroy()) continue;
            const TypeInfo* type = TypeRegistry::Of(*c);
            if (!type) {
                LogWarning("Scene writer: a component of \"{}\" has no registered type; left out", g.Path());
                continue;
            }
            components.push_back(Component(*c, *type));
        }
        if (!components.empty()) j["components"] = std::move(components);
        Json children = Json::array();
        for (const auto& child : g.Children())
            if (!child->MarkedForDestroy()) children.push_back(Object(*child));
        if (!children.empty()) j["children"] = std::move(children);
        return j;
    }

  private:
    Json Component(const engine::Component& c, const TypeInfo& type) {
        Json j = Json::object();
        j["type"] = type.Name();
        if (!c.Enabled()) j["enabled"] = false;
        const Json& defaults = Defaults(type);
        const void* self = type.SelfOf(c);
        for (const Field* f : type.AllFields()) {
            Json v = fields_.Write(*f->type, f->Address(self));
            const auto d = defaults.find(f->name);
            if (d != defaults.end() && *d == v) continue;
            j[f->name] = std::move(v);
        }
        return j;
    }

    // The field values of a freshly made component of the type (what the reader falls back on).
    const Json& Defaults(const TypeInfo& type) {
        auto [it, fresh] = defaults_.try_emplace(&type, Json::object());
        if (!fresh) return it->second;
        if (std::unique_ptr<engine::Component> blank = type.Create()) {
            const void* self = type.SelfOf(*blank);
            for (const Field* f : type.AllFields())
                it->second[f->name] = fields_.Write(*f->type, f->Address(self));
        }
        return it->second;
    }

    FieldWriter fields_;
    std::unordered_map<const TypeInfo*, Json> defaults_;
};

// --- layout ----------------------------------------------------------------------------------

int Depth(const Json& j) {
    if (!j.is_structured()) return 0;
    int deepest = 0;
    for (const Json& e : j) deepest = std::max(deepest, Depth(e));
    return deepest + 1;
}

std::string Scalar(const Json& j) {
    return j.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::string Inline(const Json& j) {
    if (j.is_array()) {
        std::string out = "[";
        for (std::size_t i = 0; i < j.size(); ++i) out += (i ? ", " : "") + Inline(j[i]);
        return out + "]";
    }
    if (j.is_object()) {
        std::string out = "{";
        bool first = true;
        for (const auto& [key, value] : j.items()) {
            out += (first ? "" : ", ") + Scalar(Json(key)) + ": " + Inline(value);
            first = false;
        }
        return out + "}";
    }
    return Scalar(j);
}

void Print(const Json& j, int indent, bool allow_inline, std::string& out) {
    if (!j.is_structured() || j.empty()) {
        out += Inline(j);
        return;
    }
    if (allow_inline && Depth(j) <= 2) {
        const std::string one_line = Inline(j);
        if (one_line.size() + static_cast<std::size_t>(indent) <= 100) {
            out += one_line;
            return;
        }
    }
    const std::string pad(static_cast<std::size_t>(indent + 2), ' ');
    out += j.is_array() ? "[\n" : "{\n";
    bool first = true;
    for (const auto& [key, value] : j.items()) {
        if (!first) out += ",\n";
        first = false;
        out += pad;
        if (j.is_object()) out += Scalar(Json(key)) + ": ";
        Print(value, indent + 2, true, out);
    }
    out += "\n" + std::string(static_cast<std::size_t>(indent), ' ') + (j.is_array() ? "]" : "}");
}

}  // namespace

std::string WriteSceneText(std::span<const GameObject* const> roots,
                           std::span<const GameObject* const> templates) {
    const Names names(roots, templates);
    SceneWriter writer(names);
    Json doc = Json::object();
    doc["format"] = kSceneFormat;
    Json objects = Json::array();
    for (const GameObject* g : roots)
        if (!g->MarkedForDestroy()) objects.push_back(writer.Object(*g));
    doc["objects"] = std::move(objects);
    if (!templates.empty()) {
        Json list = Json::array();
        for (const GameObject* g : templates) list.push_back(writer.Object(*g));
        doc["templates"] = std::move(list);
    }
    std::string out;
    Print(doc, 0, false, out);
    return out + "\n";
}

std::string WriteSceneText(const SceneContents& contents) {
    std::vector<const GameObject*> roots, templates;
    for (const auto& g : contents.roots) roots.push_back(g.get());
    for (const auto& g : contents.templates) templates.push_back(g.get());
    return WriteSceneText(roots, templates);
}

std::string WriteRunningScene(Engine& engine, bool with_survivors) {
    std::vector<const GameObject*> roots, templates;
    for (const auto& g : engine.Roots())
        if (with_survivors || !g->SurvivesSceneLoad()) roots.push_back(g.get());
    for (const auto& g : engine::SceneManager::Of(engine).Templates()) templates.push_back(g.get());
    return WriteSceneText(roots, templates);
}

}  // namespace engine
