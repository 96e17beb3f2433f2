// Writing a scene file from objects: what a person would have written, in the layout a person
// would use (short lists and small records on one line), with defaults left out. Objects that
// came from a part are written as the include entry with the overrides that make the part's
// objects into what they are now; when that cannot say it (an object or component more or
// less), they are written out in full.
#include <fmt/format.h>

#include <algorithm>
#include <optional>
#include <unordered_map>
#include <unordered_set>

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
// With a fallback (the names of a part first, then those of the scene), objects that are not
// among them are named by the fallback.
class Names final : public sceneio::ReferenceNames {
  public:
    // Walks both trees once and records a path for each object, so Of is a plain lookup. The paths
    // are a snapshot: an object renamed or moved afterwards keeps its old entry. `fallback` is not
    // owned and must outlive this object.
    Names(std::span<const GameObject* const> roots, std::span<const GameObject* const> templates,
          const ReferenceNames* fallback = nullptr)
        : fallback_(fallback) {
        Visit(roots, "", false);
        Visit(templates, "", true);
    }

    // Gives the path as a string for an object of the scene, {"template": path} for one inside a
    // template, and null for an object that is known neither here nor to the fallback.
    Json Of(const GameObject& g) const override {
        const auto it = entries_.find(&g);
        if (it == entries_.end() && fallback_) return fallback_->Of(g);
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
        // One count per list of siblings, since equal names matter only under the same parent. The
        // second and later holders of a name are marked ambiguous.
        std::unordered_map<std::string_view, int> seen;
        for (const auto& item : list) {
            const GameObject& g = *item;
            // Skipped before counting, together with its children. Of two siblings named Crate
            // where the first is being destroyed, the second is therefore not ambiguous.
            if (g.MarkedForDestroy()) continue;
            const std::string path = prefix.empty() ? g.Name() : prefix + "/" + g.Name();
            const bool ambiguous = seen[g.Name()]++ > 0;
            entries_[&g] = Entry{path, in_template, ambiguous};
            Visit(g.Children(), path, in_template);
        }
    }

    std::unordered_map<const GameObject*, Entry> entries_;
    const ReferenceNames* fallback_;
};

class SceneWriter {
  public:
    // Without `includes` the writer spells out every object; IncludeEntry and the reader's
    // Expanded depend on that. `names` and the records are only referred to, so both must outlive
    // the writer.
    explicit SceneWriter(const Names& names, std::span<const IncludedPart> includes = {})
        : names_(names), fields_(names), includes_(includes) {}

    // The templates that went out with an include entry (not to be written again).
    const std::unordered_set<const GameObject*>& TemplatesWritten() const { return templates_written_; }

    // A list of sibling objects (the roots, or an object's children).
    template <class List>
    Json ObjectList(const List& list) {
        // Objects being destroyed are dropped before parts are looked for. A part that has lost a
        // root this way no longer matches its record and is written in full.
        std::vector<const GameObject*> items;
        for (const auto& item : list)
            if (!item->MarkedForDestroy()) items.push_back(&*item);
        Json out = Json::array();
        for (std::size_t i = 0; i < items.size();) {
            // With items A, P1, P2, B and a part made of P1 and P2, i goes 0, 1, 3: A is written,
            // one entry stands for P1 and P2, then B. The step is at least one because IncludeAt
            // passes over parts without objects.
            if (const IncludedPart* part = IncludeAt(items, i))
                if (std::optional<Json> entry = IncludeEntry(*part)) {
                    out.push_back(std::move(*entry));
                    i += part->objects.size();
                    templates_written_.insert(part->templates.begin(), part->templates.end());
                    continue;
                }
            out.push_back(Object(*items[i]));
            ++i;
        }
        return out;
    }

    Json Object(const GameObject& g) {
        if (g.Name().find('/') != std::string::npos || g.Name().empty())
            LogWarning("Scene writer: the name \"{}\" cannot be read back (empty, or holds '/')", g.Name());
        Json j = Json::object();
        j["name"] = g.Name();
        if (g.Tag() != "Untagged") j["tag"] = g.Tag();
        if (g.Layer() != 0) {
            // A layer without a name is written by its number, which the reader accepts as well.
            const std::string& layer = Layers::LayerToName(g.Layer());
            j["layer"] = layer.empty() ? Json(g.Layer()) : Json(layer);
        }
        if (!g.ActiveSelf()) j["active"] = false;
        Json t = Json::object();
        const Transform& tr = g.GetTransform();
        if (tr.LocalPosition() != Vec3(0)) t["position"] = FieldWriter::Vec3Json(tr.LocalPosition());
        // Compared in its written form, where no rotation is [0, 0, 0]. Json numbers compare by
        // value, so 0.0 equals 0 here.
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
        // Children take the same route as roots, so a part placed below an object is found and
        // written as an entry too.
        Json children = ObjectList(g.Children());
        if (!children.empty()) j["children"] = std::move(children);
        return j;
    }

  private:
    // The part whose objects stand in `items` from `i` on, all of them and in their order.
    const IncludedPart* IncludeAt(const std::vector<const GameObject*>& items, std::size_t i) const {
        // Compares addresses only. A part whose first root stands at `i` but whose other roots are
        // gone, reordered or separated gives nullptr, and the caller writes the objects one by
        // one.
        for (const IncludedPart& part : includes_) {
            if (part.objects.empty() || part.objects[0] != items[i]) continue;
            if (items.size() - i < part.objects.size()) return nullptr;
            if (!std::equal(part.objects.begin(), part.objects.end(), items.begin() + static_cast<long>(i)))
                return nullptr;
            return &part;
        }
        return nullptr;
    }

    std::optional<Json> IncludeEntry(const IncludedPart& part) {
        std::vector<const GameObject*> objects(part.objects.begin(), part.objects.end());
        // References inside the part are compared as the part names them.
        const Names part_names(objects, part.templates, &names_);
        // Given no include records, so `now` below is spelled out in full like the text in
        // as_given; otherwise the two could not be compared piece by piece.
        SceneWriter in_part(part_names);
        Json given;
        std::string message;
        if (!sceneio::ParseJson(part.as_given, given, message) || !given.contains("objects") ||
            given["objects"].size() != objects.size())
            return std::nullopt;
        // Collected over all roots of the part. If any of them cannot be expressed, the whole
        // collection is dropped, so a half-described part is never written.
        Json overrides = Json::object();
        for (std::size_t i = 0; i < objects.size(); ++i) {
            const Json now = in_part.Object(*objects[i]);
            // The same object written twice, for two purposes. With the part placed under Level, a
            // reference reads "Shell/Door" in `now`, as in the part's own text, but
            // "Level/Shell/Door" here. Comparing uses the first; the override must carry the
            // second, since the reader resolves it in the scene.
            const Json as_scene = Object(*objects[i]);
            const bool ambiguous =
                std::any_of(objects.begin(), objects.begin() + static_cast<long>(i),
                            [&](const GameObject* g) { return g->Name() == objects[i]->Name(); });
            if (!Differences(given["objects"][i], now, as_scene, now["name"].get<std::string>(), ambiguous,
                             overrides)) {
                LogWarning(
                    "Scene writer: the objects of {} no longer have the part's shape; written out in full",
                    part.part);
                return std::nullopt;
            }
        }
        Json entry = Json::object();
        entry["include"] = part.part;
        if (!overrides.empty()) entry["overrides"] = std::move(overrides);
        return entry;
    }

    // The overrides that turn `given` (as the part has it) into `now`; `as_scene` is `now` with
    // references named as the scene names them. False when no override can say it.
    bool Differences(const Json& given, const Json& now, const Json& as_scene, const std::string& path,
                     bool ambiguous, Json& overrides) {
        // The reader has no override for these three, so a change in any of them means writing in
        // full. A missing key reads as null on both sides and counts as equal.
        for (const char* key : {"name", "tag", "layer"})
            if (given.value(key, Json()) != now.value(key, Json())) return false;
        Json changes = Json::object();
        if (given.value("active", true) != now.value("active", true))
            changes["active"] = now.value("active", true);
        const Json no_transform = Json::object();
        const Json& given_t = given.contains("transform") ? given["transform"] : no_transform;
        const Json& now_t = now.contains("transform") ? now["transform"] : no_transform;
        // What a missing key stands for, because Object leaves these values out. If the part has
        // its object at [1, 2, 0] and it now stands at the origin, `now` has no position, yet the
        // override must state the zero position or the part's would return on reading.
        const std::pair<const char*, Json> identity[] = {{"position", FieldWriter::Vec3Json(Vec3(0))},
                                                         {"rotation", Json::array({0, 0, 0})},
                                                         {"scale", FieldWriter::Vec3Json(Vec3(1))}};
        for (const auto& [key, fallback] : identity) {
            const Json& a = given_t.contains(key) ? given_t[key] : fallback;
            const Json& b = now_t.contains(key) ? now_t[key] : fallback;
            if (a != b) changes["transform"][key] = b;
        }

        const Json none = Json::array();
        const Json& given_c = given.contains("components") ? given["components"] : none;
        const Json& now_c = now.contains("components") ? now["components"] : none;
        const Json& scene_c = as_scene.contains("components") ? as_scene["components"] : none;
        // An override can neither add, remove nor reorder components, so number and order of types
        // must agree.
        if (given_c.size() != now_c.size()) return false;
        std::unordered_map<std::string, int> seen;
        for (std::size_t i = 0; i < now_c.size(); ++i) {
            const std::string type_name = now_c[i]["type"].get<std::string>();
            if (given_c[i]["type"] != type_name) return false;
            // Counts per type, matching how the reader finds them: the first Light is "Light", the
            // next "Light[1]", whatever other components stand between.
            const int index = seen[type_name]++;
            const TypeInfo* type = TypeRegistry::Find(type_name);
            if (!type) return false;
            const Json& defaults = Defaults(*type);
            Json fields = Json::object();
            if (given_c[i].value("enabled", true) != now_c[i].value("enabled", true))
                fields["enabled"] = now_c[i].value("enabled", true);
            for (const Field* f : type->AllFields()) {
                const auto value = [&](const Json& c) -> Json {
                    return c.contains(f->name) ? c[f->name] : defaults.value(f->name, Json());
                };
                // A field that is absent has its default value, so one set back to the default
                // still shows up as a difference and is written out explicitly. The comparison
                // uses the part's names for references, the result those of the scene.
                if (value(given_c[i]) != value(now_c[i])) fields[f->name] = value(scene_c[i]);
            }
            if (!fields.empty())
                changes[index == 0 ? type_name : fmt::format("{}[{}]", type_name, index)] = std::move(fields);
        }
        // An override names its object by path, which finds the first of equal names.
        if (!changes.empty() && ambiguous) return false;
        // Children follow with entries of their own, so the overrides form one flat list keyed by
        // path, not a tree.
        if (!changes.empty()) overrides[path] = std::move(changes);

        const Json& given_k = given.contains("children") ? given["children"] : none;
        const Json& now_k = now.contains("children") ? now["children"] : none;
        const Json& scene_k = as_scene.contains("children") ? as_scene["children"] : none;
        // Children can no more be added or removed by an override than components. The third count
        // guards the indexing of scene_k, where several children may have been folded into one
        // include entry.
        if (given_k.size() != now_k.size() || scene_k.size() != now_k.size()) return false;
        std::unordered_set<std::string> names;
        for (std::size_t i = 0; i < now_k.size(); ++i) {
            if (now_k[i].contains("include")) return false;
            const std::string name = now_k[i].value("name", "");
            const bool twin = !names.insert(name).second;
            if (!Differences(given_k[i], now_k[i], scene_k[i], path + "/" + name, twin, overrides))
                return false;
        }
        return true;
    }

    // Writes the type, then only what differs from a fresh component. This method's name hides the
    // class inside SceneWriter, hence the spelling engine::Component for the parameter.
    Json Component(const engine::Component& c, const TypeInfo& type) {
        Json j = Json::object();
        j["type"] = type.Name();
        if (!c.Enabled()) j["enabled"] = false;
        const Json& defaults = Defaults(type);
        const void* self = type.SelfOf(c);
        for (const Field* f : type.AllFields()) {
            Json v = fields_.Write(*f->type, f->Address(self));
            const auto d = defaults.find(f->name);
            // When no default is known for the field, it is written whatever its value.
            if (d != defaults.end() && *d == v) continue;
            j[f->name] = std::move(v);
        }
        return j;
    }

    // The field values of a freshly made component of the type (what the reader falls back on).
    const Json& Defaults(const TypeInfo& type) {
        // Worked out once per type and kept. References to elements of an unordered_map survive
        // its growth, so a caller may hold the result while other types are added. If no blank
        // component can be made, the empty object is kept and every field gets written.
        auto [it, fresh] = defaults_.try_emplace(&type, Json::object());
        if (!fresh) return it->second;
        if (std::unique_ptr<engine::Component> blank = type.Create()) {
            const void* self = type.SelfOf(*blank);
            for (const Field* f : type.AllFields())
                it->second[f->name] = fields_.Write(*f->type, f->Address(self));
        }
        return it->second;
    }

    const Names& names_;
    FieldWriter fields_;
    std::span<const IncludedPart> includes_;
    std::unordered_map<const TypeInfo*, Json> defaults_;
    std::unordered_set<const GameObject*> templates_written_;
};

// --- layout ----------------------------------------------------------------------------------

int Depth(const Json& j) {
    // A plain value has depth 0, [1, 2] and [] have 1, and a list of such lists has 2. Print uses
    // this to decide what may go on one line.
    if (!j.is_structured()) return 0;
    int deepest = 0;
    for (const Json& e : j) deepest = std::max(deepest, Depth(e));
    return deepest + 1;
}

std::string Scalar(const Json& j) {
    // The last argument has bytes that are not valid UTF-8 replaced; by default the library would
    // throw, and one bad name would stop the whole scene from being written.
    return j.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// Puts a space after commas and colons, as in {"type": "Light", "size": [1, 2]}, which the
// library's own one-line output does not.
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

// Appends `j` to `out`, with the cursor already placed behind any key. `indent` is the column of
// the closing bracket. Plain values and empty lists or objects stay on one line even when
// `allow_inline` is false.
void Print(const Json& j, int indent, bool allow_inline, std::string& out) {
    if (!j.is_structured() || j.empty()) {
        out += Inline(j);
        return;
    }
    if (allow_inline && Depth(j) <= 2) {
        const std::string one_line = Inline(j);
        // Counts the indent and the value's own text: at indent 4 a value of 96 characters still
        // fits, one of 97 is broken up.
        if (one_line.size() + static_cast<std::size_t>(indent) <= 100) {
            out += one_line;
            return;
        }
    }
    const std::string pad(static_cast<std::size_t>(indent + 2), ' ');
    out += j.is_array() ? "[\n" : "{\n";
    bool first = true;
    // For a list, items() gives the position as the key; it is not printed.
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
                           std::span<const GameObject* const> templates,
                           std::span<const IncludedPart> includes) {
    const Names names(roots, templates);
    SceneWriter writer(names, includes);
    Json doc = Json::object();
    doc["format"] = kSceneFormat;
    // Must come before the templates: writing the objects is what fills TemplatesWritten, and the
    // loop below would otherwise repeat templates that their include entry already brings in.
    doc["objects"] = writer.ObjectList(roots);
    Json list = Json::array();
    for (const GameObject* g : templates)
        if (!writer.TemplatesWritten().contains(g)) list.push_back(writer.Object(*g));
    if (!list.empty()) doc["templates"] = std::move(list);
    std::string out;
    // False for the outermost level, so even a tiny scene has format and objects on lines of their
    // own.
    Print(doc, 0, false, out);
    return out + "\n";
}

std::string WriteSceneText(const SceneContents& contents) {
    std::vector<const GameObject*> roots, templates;
    for (const auto& g : contents.roots) roots.push_back(g.get());
    for (const auto& g : contents.templates) templates.push_back(g.get());
    return WriteSceneText(roots, templates, contents.includes);
}

std::string WriteRunningScene(Engine& engine, bool with_survivors) {
    std::vector<const GameObject*> roots, templates;
    // A survivor left out here is unknown to Names as well, so a reference to it from a written
    // object becomes null, with a warning. A part that had it among its roots is written in full.
    for (const auto& g : engine.Roots())
        if (with_survivors || !g->SurvivesSceneLoad()) roots.push_back(g.get());
    const SceneManager& scenes = SceneManager::Of(engine);
    for (const auto& g : scenes.Templates()) templates.push_back(g.get());
    return WriteSceneText(roots, templates, scenes.Includes());
}

}  // namespace engine
