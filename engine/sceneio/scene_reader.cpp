// Reading a scene file: parse, check the format version, build every object and component
// outside the world, then read the components' fields (now that every object a reference may
// name exists), and hand the result over only when nothing was wrong. An include entry reads
// its part file whole with a reader of its own (references inside the part resolve in the
// part), applies the overrides, and places the part's roots where the entry stands.
#include <fmt/format.h>

#include <algorithm>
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

// Throws, and is marked noreturn so that a function such as LayerOf can end in it without a return
// value. `where` names only the place inside the file; ReadScene puts the file label in front.
[[noreturn]] void Fail(std::string_view where, std::string_view problem) {
    throw SceneError{fmt::format("{}: {}", where, problem)};
}

bool OneOf(std::string_view key, std::initializer_list<std::string_view> keys) {
    for (std::string_view k : keys)
        if (k == key) return true;
    return false;
}

// Where a reader is: the scenes folder parts are named from, and the files being read, the
// outermost first (to refuse an include loop).
struct ReadContext {
    // Empty when the scene came as text and the caller named no folder; Include then refuses every
    // part.
    std::filesystem::path scenes_dir;
    // Canonical paths of this file and of those that include it. Neighbouring includes are not in
    // it, so using one part twice side by side is no loop.
    std::vector<std::filesystem::path> chain;
    std::vector<std::string> chain_names;
    int depth = 0;  // includes around this file
};

// A part name is a relative path of plain names under the scenes folder, without ".json".
bool IsPlainPartName(std::string_view name) {
    // These characters are refused before the name is split: on Windows a backslash separates
    // folders and a colon follows a drive letter, and a NUL would cut the path short once it is
    // passed on as a C string.
    if (name.empty() || name.find_first_of("\\:") != std::string_view::npos ||
        name.find('\0') != std::string_view::npos)
        return false;
    // Walks the pieces between slashes. For "parts/LevelShell" the pieces are [0, 5) and [6, 16),
    // and reaching the end accepts the name. A leading, doubled or trailing slash leaves an empty
    // piece, which is refused.
    std::size_t start = 0;
    while (true) {
        const std::size_t end = std::min(name.find('/', start), name.size());
        const std::string_view part = name.substr(start, end - start);
        if (part.empty() || part == "." || part == "..") return false;
        if (end == name.size()) return true;
        start = end + 1;
    }
}

// Compares whole path components, not characters, so "/game/scenes2/A.json" does not count as
// inside "/game/scenes" although the text begins the same. The folder itself is not inside either:
// something must be left of `file` after the last component of `dir`.
bool IsInside(const std::filesystem::path& file, const std::filesystem::path& dir) {
    auto f = file.begin();
    for (auto d = dir.begin(); d != dir.end(); ++d, ++f)
        if (d->empty())
            continue;  // a trailing separator
        else if (f == file.end() || *f != *d)
            return false;
    return f != file.end();
}

// The part's objects written out in full (its own includes too).
std::string Expanded(const SceneContents& part) {
    std::vector<const GameObject*> roots, templates;
    for (const auto& g : part.roots) roots.push_back(g.get());
    for (const auto& g : part.templates) templates.push_back(g.get());
    // No list of includes is passed, so the writer has nothing to fold back into an include entry
    // and spells out each object.
    return WriteSceneText(roots, templates);
}

// Levels in the tree, counting `g` itself: 1 for an object without children, 2 when it has
// children but no grandchildren.
int TreeDepth(const GameObject& g) {
    int deepest = 0;
    for (const auto& child : g.Children()) deepest = std::max(deepest, TreeDepth(*child));
    return deepest + 1;
}

// Reads one file, and serves for a single Read call: its lists fill up while objects are built and
// are partly moved out at the end. They hold pointers into the Json document, so the document must
// stay alive and unchanged until Read returns.
class SceneReader {
  public:
    explicit SceneReader(ReadContext context) : context_(std::move(context)) {}

    // With `run_checks` false (a part), the checks are left in checks_ for the scene that
    // includes it: its overrides may still change what they look at.
    void Read(const Json& doc, SceneContents& out, bool run_checks = true) {
        if (!doc.is_object())
            Fail("top level", "expected {\"format\": 1, \"objects\": [...]}, got " + Shown(doc));
        // Unknown keys are refused instead of skipped, so that a misspelt "object" is reported and
        // does not load as an empty scene.
        for (const auto& [key, value] : doc.items())
            if (!OneOf(key, {"format", "objects", "templates"}))
                Fail(key, "unknown key (a scene file has format, objects, templates)");
        CheckFormat(doc);
        // Older formats, once there are any, are brought up to the current one here.

        const Json empty = Json::array();
        // Indexing a const Json with a key it lacks is undefined, hence the contains test and the
        // shared empty list. Both lists may be left out of a file.
        const Json& objects = doc.contains("objects") ? doc["objects"] : empty;
        const Json& templates = doc.contains("templates") ? doc["templates"] : empty;
        if (!objects.is_array()) Fail("objects", "expected a list of objects, got " + Shown(objects));
        if (!templates.is_array()) Fail("templates", "expected a list of objects, got " + Shown(templates));
        for (std::size_t i = 0; i < objects.size(); ++i)
            BuildInto(out.roots, objects[i], "", false, fmt::format("objects[{}]", i), 1);
        std::unordered_set<std::string> template_names;
        for (std::size_t i = 0; i < templates.size(); ++i) {
            out.templates.push_back(Build(templates[i], "", true, fmt::format("templates[{}]", i)));
            if (!template_names.insert(out.templates.back()->Name()).second)
                Fail(fmt::format("templates[{}]", i),
                     fmt::format("a second template named \"{}\"", out.templates.back()->Name()));
        }
        // Templates of included parts join after the file's own, under the same rule that names
        // are unique. It follows that a part which has templates can be included only once in a
        // file: the second copy would bring the same names again.
        for (auto& [part, list] : part_templates_)
            for (auto& t : list) {
                if (!template_names.insert(t->Name()).second)
                    Fail(fmt::format("include \"{}\"", part),
                         fmt::format("its template \"{}\" has the name of another template", t->Name()));
                out.templates.push_back(std::move(t));
            }

        // Built only now, when roots and templates are complete, those from parts among them. An
        // index made earlier would miss objects that a field further up in the file refers to.
        const ObjectIndex index(out.roots, out.templates);
        // Second pass over the components this file made itself. Components from parts are not in
        // pending_: their own reader has already read their fields against the part's index.
        for (const Pending& p : pending_) {
            FieldReader reader(index, p.where);
            reader.ReadComponent(*p.type, *p.component, *p.json);
        }
        // Overrides of included fields are the including file's own values: their references
        // name objects of this file.
        for (const Pending& p : overrides_) {
            FieldReader reader(index, p.where);
            reader.ReadComponent(*p.type, *p.component, *p.json);
        }
        // Appended behind the checks that Include took over from parts. This happens for a part
        // too, which is how its checks reach the including file.
        for (const Pending& p : pending_) checks_.push_back(p);
        out.includes = std::move(includes_);
        if (!run_checks) return;
        // Checks look across objects (a reference's target must carry a body), so they run only
        // once every reference of the file is in place.
        for (const Pending& p : checks_)
            if (std::string problem = p.type->CheckObject(*p.component); !problem.empty())
                Fail(fmt::format("{}: {}", p.where, p.type->Name()), problem);
    }

    // A component whose fields or checks are still to be dealt with. The component belongs to its
    // object, and `json` points into the document being read; neither is owned here. Objects are
    // held by unique_ptr, so moving them between lists does not disturb the pointer.
    struct Pending {
        Component* component;
        const TypeInfo* type;
        const Json* json;
        std::string where;
    };
    std::vector<Pending> checks_;

  private:
    static void CheckFormat(const Json& doc) {
        if (!doc.contains("format"))
            Fail("format", fmt::format("missing (this engine reads format {})", kSceneFormat));
        const Json& f = doc["format"];
        if (!f.is_number_integer()) Fail("format", "expected a whole number, got " + Shown(f));
        // is_number_integer holds for signed and unsigned values, and an unsigned one above the
        // int64 range would turn negative if read as signed. Thus 9223372036854775808 is compared
        // as unsigned and reported as newer, while -1 passes this test and is refused by the next
        // one as a version that does not exist.
        if (f.is_number_unsigned() ? f.get<std::uint64_t>() > static_cast<std::uint64_t>(kSceneFormat)
                                   : f.get<std::int64_t>() > kSceneFormat)
            Fail("format",
                 fmt::format("version {} is newer than this engine reads ({})", Shown(f), kSceneFormat));
        if (f.get<std::int64_t>() < 1) Fail("format", fmt::format("there is no version {}", Shown(f)));
    }

    // Builds one object with its whole subtree, detached from the world. Component fields stay
    // unread until Read's second pass; name, tag, layer, active and transform are set here since
    // they refer to no other object. `depth` is 1 for a root or template and grows by one per
    // level.
    std::unique_ptr<GameObject> Build(const Json& j, const std::string& parent_path, bool in_template,
                                      const std::string& slot, int depth = 1) {
        // How messages name the object until its own name is known: "objects[2]" for a root,
        // "House: children[0]" for a child of House. After that `where` takes over with the path,
        // as "House/Door".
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

        // Held by unique_ptr from the start, so a Fail further down destroys the half-built object
        // together with the children attached so far.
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
            // The children are gathered in a list of their own because one entry may yield several
            // objects, or none, when it includes a part. They are attached in file order.
            std::vector<std::unique_ptr<GameObject>> built;
            for (std::size_t i = 0; i < children.size(); ++i)
                BuildInto(built, children[i], path, in_template, fmt::format("children[{}]", i), depth + 1);
            for (auto& child : built) g->AttachChild(std::move(child));
        }
        return g;
    }

    // An entry of a list of objects: one object, or the roots of an included part.
    void BuildInto(std::vector<std::unique_ptr<GameObject>>& into, const Json& j,
                   const std::string& parent_path, bool in_template, const std::string& slot, int depth) {
        // The "include" key alone decides, so an entry that has both "include" and "name" is
        // treated as an include and refused for its unknown key. Include uses `slot` in messages
        // as it stands, which is why the parent path is added here, while Build adds it for
        // itself.
        if (j.is_object() && j.contains("include"))
            Include(into, j, parent_path, in_template,
                    parent_path.empty() ? slot : (in_template ? "template " : "") + parent_path + ": " + slot,
                    depth);
        else
            into.push_back(Build(j, parent_path, in_template, slot, depth));
    }

    // Reads a part with a new SceneReader, applies what can be applied of the overrides, then
    // takes over its objects, templates and open checks. The name is tested before the disk is
    // touched, and the resolved location before the file is opened.
    void Include(std::vector<std::unique_ptr<GameObject>>& into, const Json& j,
                 const std::string& parent_path, bool in_template, const std::string& slot, int depth) {
        for (const auto& [key, value] : j.items())
            if (!OneOf(key, {"include", "overrides"}))
                Fail(slot + ": " + key, "unknown key (an include has include, overrides)");
        const Json& name_json = j["include"];
        if (!name_json.is_string())
            Fail(slot + ": include",
                 "expected a part name such as \"parts/LevelShell\", got " + Shown(name_json));
        const std::string name = name_json.get<std::string>();
        const std::string where = fmt::format("{}: include \"{}\"", slot, name);
        if (in_template) Fail(where, "a template cannot include a part");
        if (!IsPlainPartName(name))
            Fail(where,
                 "a part is named from the scenes folder by plain names, as \"parts/LevelShell\" "
                 "(no leading '/', no \"..\" or \".\", no '\\' or ':')");
        if (context_.scenes_dir.empty())
            Fail(where, "parts can be included only from a scene read from a file");
        // The scene itself has depth 0 and each part one more than the file including it, so a
        // chain of exactly kMaxIncludeNesting parts is still accepted.
        if (context_.depth >= kMaxIncludeNesting)
            Fail(where, fmt::format("parts include parts deeper than {} levels", kMaxIncludeNesting));

        std::error_code ec;
        const std::filesystem::path file = context_.scenes_dir / (name + ".json");
        // Symbolic links are resolved here, so the folder test and the loop test below both look
        // at the real location. A link inside the scenes folder that points elsewhere passes the
        // name test but not IsInside. A missing file makes canonical set `ec`.
        const std::filesystem::path real = std::filesystem::canonical(file, ec);
        if (ec || !std::filesystem::is_regular_file(real, ec))
            Fail(where, fmt::format("there is no part file {}", file.string()));
        const std::filesystem::path root = std::filesystem::canonical(context_.scenes_dir, ec);
        if (ec || !IsInside(real, root)) Fail(where, "the part leads out of the scenes folder");
        // With Main.json including parts/A, parts/A including parts/B, and parts/B including
        // parts/A again, the message ends in "Main.json -> parts/A -> parts/B -> parts/A". Since
        // real paths are compared, a part reached by a second name through a link is recognised
        // too.
        if (std::find(context_.chain.begin(), context_.chain.end(), real) != context_.chain.end()) {
            std::string loop;
            for (const std::string& n : context_.chain_names) loop += n + " -> ";
            Fail(where, fmt::format("an include loop: {}{}", loop, name));
        }

        // The part, read whole on its own: its faults name its file.
        SceneContents part;
        std::string text, message;
        if (!sceneio::ReadInputFile(real, text, &message)) Fail(where, message);
        Json doc;
        if (!sceneio::ParseJson(text, doc, message))
            Fail(where, fmt::format("{}: {}", file.string(), message));
        // A copy, so that what is added for this part is not seen by the entries that follow it in
        // the same file.
        ReadContext inner = context_;
        inner.chain.push_back(real);
        inner.chain_names.push_back(name);
        ++inner.depth;
        SceneReader reader(std::move(inner));
        try {
            reader.Read(doc, part, false);
        } catch (const SceneError& e) {
            // Each level of include adds its own prefix on the way out, so a fault deep inside
            // names every file that led to it.
            Fail(where, fmt::format("{}: {}", file.string(), e.message));
        }
        // The part counted its levels from 1, unaware of where it would be placed. An entry at
        // level 4 whose root has children but no grandchildren fills levels 4 and 5: 4 - 1 + 2 =
        // 5.
        for (const auto& g : part.roots)
            if (depth - 1 + TreeDepth(*g) > kMaxObjectNesting)
                Fail(where, fmt::format("objects nested deeper than {} levels", kMaxObjectNesting));

        IncludedPart record;
        record.part = name;
        record.as_given = Expanded(part);  // before the overrides: what the writer compares with
        // Active, transform and enabled change at once; other component fields are only queued in
        // overrides_, because they may name objects of this file that are not built yet.
        if (j.contains("overrides")) Override(part, j["overrides"], parent_path, name, slot);
        // The part's checks wait until this file's overrides are in. The note "(from parts/A)" is
        // added once per level, so a check from a nested part lists the parts from the inside out.
        for (Pending& p : reader.checks_) {
            p.json = nullptr;  // the part's text is gone; checks look at the components only
            p.where = fmt::format("{} (from {})", p.where, name);
            checks_.push_back(std::move(p));
        }
        // The record keeps plain pointers while `into` takes ownership, so get() has to come
        // before the move. The writer later looks for these roots side by side in this same order.
        for (auto& g : part.roots) {
            record.objects.push_back(g.get());
            into.push_back(std::move(g));
        }
        for (const auto& t : part.templates) record.templates.push_back(t.get());
        // Kept aside with the part's name until Read has built the file's own templates; the name
        // is needed for the message about a clash. Moving the vector leaves the templates where
        // they are, so the pointers in the record stay good.
        part_templates_.emplace_back(name, std::move(part.templates));
        includes_.push_back(std::move(record));
    }

    // Overrides: {"<object path in the part>": {"active": ..., "transform": {...},
    //             "<Type>" or "<Type>[<index>]": {"enabled": ..., "<Field>": value}}}
    void Override(const SceneContents& part, const Json& overrides, const std::string& parent_path,
                  const std::string& name, const std::string& slot) {
        if (!overrides.is_object())
            Fail(slot + ": overrides", "expected {\"<object path>\": {...}}, got " + Shown(overrides));
        // Paths are looked up from the part's own roots, as "Shell/Door", wherever the part is
        // placed. Its templates are not in this index and so cannot be overridden.
        const ObjectIndex index(part.roots, {});
        for (const auto& [path, changes] : overrides.items()) {
            GameObject* target = index.FindObject(path);
            const std::string where = fmt::format("overrides of {}: {}", name,
                                                  parent_path.empty() ? path : parent_path + "/" + path);
            if (!target) Fail(where, fmt::format("{} has no object at this path", name));
            if (!changes.is_object())
                Fail(where, "expected {\"active\": ..., \"transform\": ..., \"<Type>\": {...}}, got " +
                                Shown(changes));
            for (const auto& [key, value] : changes.items()) {
                if (key == "active") {
                    if (!value.is_boolean())
                        Fail(where + ": active", "expected true or false, got " + Shown(value));
                    target->SetActive(value.get<bool>());
                } else if (key == "transform") {
                    // Sets only the keys that are given: an override of the position leaves the
                    // part's rotation and scale as they were.
                    ReadTransform(*target, value, where);
                } else {
                    OverrideComponent(*target, key, value, where);
                }
            }
        }
    }

    // Finds the component an override means and queues its fields. "Light" means the first
    // component of that type and "Light[2]" the third; the type must match exactly, so a component
    // of a derived type is not counted.
    void OverrideComponent(GameObject& target, const std::string& key, const Json& fields,
                           const std::string& where) {
        std::string type_name = key;
        long index = 0;
        if (const std::size_t open = key.find('['); open != std::string::npos) {
            type_name = key.substr(0, open);
            const std::string number = key.substr(open + 1, key.size() - open - 1);
            char* end = nullptr;
            // For "Light[2]" `number` is "2]", and strtol must stop right at the bracket.
            // "Light[]" and "Light[1" give -1 here; "Light[1x]" stops too early and fails the
            // comparison below. With -1 from the missing-bracket case `end` is still null, but the
            // test for a negative index comes first.
            index = number.size() > 1 && number.back() == ']' ? std::strtol(number.c_str(), &end, 10) : -1;
            if (index < 0 || end != number.c_str() + number.size() - 1)
                Fail(where + ": " + key,
                     "expected active, transform, or a component as \"Type\" or \"Type[1]\"");
        }
        const TypeInfo* type = TypeRegistry::Find(type_name);
        if (!type || !type->IsComponent())
            Fail(where + ": " + key,
                 fmt::format("no component type is called \"{}\" (an override has active, transform, or "
                             "components by type)",
                             type_name));
        Component* found = nullptr;
        long seen = 0;
        // `seen` goes up only for components of the wanted type, since && skips the right side
        // otherwise. When the loop ends without a match it holds their full number, which the
        // message uses.
        for (const auto& c : target.Components())
            if (TypeRegistry::Of(*c) == type && seen++ == index) {
                found = c.get();
                break;
            }
        if (!found)
            Fail(where + ": " + key,
                 index == 0 ? fmt::format("the object has no {}", type_name)
                            : fmt::format("the object has {} {} (counted from 0)", seen, type_name));
        if (!fields.is_object())
            Fail(where + ": " + key, "expected {\"<Field>\": value, ...}, got " + Shown(fields));
        if (fields.contains("enabled")) {
            if (!fields["enabled"].is_boolean())
                Fail(fmt::format("{}: {}.enabled", where, type_name),
                     "expected true or false, got " + Shown(fields["enabled"]));
            found->SetEnabled(fields["enabled"].get<bool>());
        }
        overrides_.push_back(Pending{found, type, &fields, where});
    }

    static int LayerOf(const Json& layer, const std::string& where) {
        if (layer.is_string()) {
            const int n = Layers::NameToLayer(layer.get<std::string>());
            if (n < 0)
                Fail(where + ": layer",
                     fmt::format("no layer is named {} (layers come from project.json)", Shown(layer)));
            return n;
        }
        // A number too large for int64 comes out negative in this conversion and is refused with
        // the negative ones. Numbers with a fraction part, even 3.0, are not integers to the Json
        // library and are refused as well.
        if (layer.is_number_integer() && layer.get<std::int64_t>() >= 0 &&
            layer.get<std::int64_t>() < Layers::kCount)
            return static_cast<int>(layer.get<std::int64_t>());
        Fail(where + ": layer", "expected a layer name or a number 0..31, got " + Shown(layer));
    }

    void ReadTransform(GameObject& g, const Json& t, const std::string& where) {
        // A transform holds no references, so an empty index is enough, and the values can be read
        // at once instead of in the second pass.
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
                // A scale of two numbers leaves the depth unscaled: [2, 3] becomes (2, 3, 1).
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
            // Made with the type's defaults, which remain for fields the file does not give. The
            // writer relies on this when it leaves out fields equal to their default.
            std::unique_ptr<Component> component = type->Create();
            if (c.contains("enabled")) {
                if (!c["enabled"].is_boolean())
                    Fail(fmt::format("{}: {}.enabled", where, type_name),
                         "expected true or false, got " + Shown(c["enabled"]));
                component->SetEnabled(c["enabled"].get<bool>());
            }
            Component& added = g.AddComponent(std::move(component));
            // `c` is a reference into the document, so its address holds until Read is done with
            // pending_. The component is now owned by `g`.
            pending_.push_back(Pending{&added, type, &c, where});
        }
    }

    ReadContext context_;
    std::vector<Pending> pending_;
    // Kept apart from pending_ because these belong to components that came from parts and already
    // have their values from there.
    std::vector<Pending> overrides_;
    std::vector<IncludedPart> includes_;
    std::vector<std::pair<std::string, std::vector<std::unique_ptr<GameObject>>>> part_templates_;
};

// The folder parts are named from when the caller gives none: the nearest "scenes" above.
std::filesystem::path ScenesFolderOf(const std::filesystem::path& file) {
    const std::filesystem::path absolute = std::filesystem::absolute(file);
    // Climbs from the file's folder towards the root: "content/scenes/caves/Deep.json" gives the
    // folder content/scenes. The root directory is its own parent, so without the break below the
    // loop would not end. With no "scenes" above it, the file's own folder is used.
    for (std::filesystem::path dir = absolute.parent_path(); !dir.empty(); dir = dir.parent_path()) {
        if (dir.filename() == "scenes") return dir;
        if (dir == dir.parent_path()) break;
    }
    return absolute.parent_path();
}

}  // namespace

namespace {

bool ReadScene(std::string_view text, std::string_view file_label, SceneContents& out, std::string* error,
               ReadContext context) {
    // Cleared before anything can fail, so after a false return the caller holds an empty scene
    // and never the one from an earlier call.
    out.roots.clear();
    out.templates.clear();
    out.includes.clear();
    const auto fail = [&](std::string_view message) {
        if (error) *error = fmt::format("{}: {}", file_label, message);
        return false;
    };
    Json doc;
    if (std::string message; !sceneio::ParseJson(text, doc, message)) return fail(message);
    // The scene is built here and moved to `out` only on success. `doc` must outlive the reader,
    // whose lists point into it.
    SceneContents built;
    try {
        SceneReader(std::move(context)).Read(doc, built);
    } catch (const SceneError& e) {
        return fail(e.message);
    } catch (const std::exception& e) {
        // Catches what the libraries throw, such as a Json type error or a failed allocation, so
        // that the caller gets false and a message as for other faults.
        return fail(fmt::format("cannot be read: {}", e.what()));
    }
    out = std::move(built);
    return true;
}

}  // namespace

bool ReadSceneText(std::string_view text, std::string_view file_label, SceneContents& out, std::string* error,
                   const std::filesystem::path& scenes_dir) {
    return ReadScene(text, file_label, out, error, ReadContext{scenes_dir, {}, {}, 0});
}

bool ReadSceneFile(const std::filesystem::path& path, SceneContents& out, std::string* error,
                   const std::filesystem::path& scenes_dir) {
    std::string text;
    // ReadInputFile fills `error` itself. ReadScene, which would empty `out`, is not reached, so
    // it is done here.
    if (!sceneio::ReadInputFile(path, text, error)) {
        out.roots.clear();
        out.templates.clear();
        out.includes.clear();
        return false;
    }
    ReadContext context{scenes_dir.empty() ? ScenesFolderOf(path) : scenes_dir, {}, {}, 0};
    std::error_code ec;
    // The scene is the first link of the chain, so a part that includes the scene it is used in is
    // refused as a loop at once. If the path cannot be resolved the chain starts empty, and a loop
    // is noticed only when a part comes round again.
    if (std::filesystem::path real = std::filesystem::canonical(path, ec); !ec) context.chain.push_back(real);
    context.chain_names.push_back(path.filename().string());
    return ReadScene(text, path.string(), out, error, std::move(context));
}

}  // namespace engine
