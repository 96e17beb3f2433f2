#pragma once
// Inside the scene file code only: declared fields to JSON and back. This header and the tree
// builder's bring in the JSON library; nothing outside engine/sceneio/ includes either.

#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/game_object.hpp"
#include "engine/reflect/type_registry.hpp"

namespace engine::sceneio {

// Kept in the order the person wrote it, so that written files read in a natural order.
using Json = nlohmann::ordered_json;

// A fault in the file being read: the message after the file name.
struct SceneError {
    std::string message;
};

// How deep arrays and objects may nest in any file the engine reads: far beyond any level,
// and shallow enough for everything that walks a value by recursion.
inline constexpr int kMaxJsonDepth = 512;
// The longest excerpt of a file's text that a message quotes.
inline constexpr std::size_t kMaxQuoted = 40;

// Parses JSON text, comments and a leading byte-order mark allowed. On a fault, `message` gets the parser's
// own words
// ("parse error at line 3, column 5: ...") without its internal tag, quoting at most a short
// excerpt; a number beyond a double's range or a nesting deeper than kMaxJsonDepth is a fault too.
bool ParseJson(std::string_view text, Json& out, std::string& message);

// Reads the whole of an input file (a scene, settings, a touch script). False with
// "<file>: cannot be read: <why>" in `error` when it cannot be read.
bool ReadInputFile(const std::filesystem::path& path, std::string& text, std::string* error);

// A short rendering of a value for "got ..." in messages.
std::string Shown(const Json& j);
// A float as the shortest decimal that reads back as the same float ("0.1", not 0.100000001).
Json FloatJson(float f);

// The objects of the file being read, found by the paths that references use: "Level/Ball"
// from the roots, or "StarPrefab/Sparkle" from the templates.
class ObjectIndex {
  public:
    ObjectIndex(std::span<const std::unique_ptr<GameObject>> roots,
                std::span<const std::unique_ptr<GameObject>> templates)
        : roots_(roots), templates_(templates) {}
    GameObject* FindObject(std::string_view path) const { return FindIn(roots_, path); }
    GameObject* FindTemplateObject(std::string_view path) const { return FindIn(templates_, path); }

  private:
    static GameObject* FindIn(std::span<const std::unique_ptr<GameObject>> list, std::string_view path);
    std::span<const std::unique_ptr<GameObject>> roots_;
    std::span<const std::unique_ptr<GameObject>> templates_;
};

// Reads JSON values into declared fields, resolving references through the index. Throws
// SceneError with "<object>: <trail>: <problem>" on the first fault.
class FieldReader {
  public:
    FieldReader(const ObjectIndex& index, std::string object) : index_(index), object_(std::move(object)) {}

    // Every key of a component's JSON other than "type" and "enabled" must be a field.
    void ReadComponent(const TypeInfo& type, Component& c, const Json& j);
    void Read(const FieldType& type, void* p, const Json& j);

    // The trail after the object path ("Spinner.Speed[2]"); Scope adds to it for a while.
    class Scope {
      public:
        Scope(FieldReader& r, std::string_view part) : r_(r), size_(r.trail_.size()) { r.trail_ += part; }
        ~Scope() { r_.trail_.resize(size_); }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

      private:
        FieldReader& r_;
        std::size_t size_;
    };
    [[noreturn]] void Fail(std::string_view problem) const;
    [[noreturn]] void Expected(std::string_view what, const Json& got) const;

    double Number(const Json& j);
    // A number that fits a float (components of vectors, rotations and colours).
    float FloatOf(const Json& j);
    Vec2 Vec2Of(const Json& j);
    Vec3 Vec3Of(const Json& j, bool allow_xy);
    Quat QuatOf(const Json& j);

  private:
    struct Target {
        GameObject* object = nullptr;
        Component* component = nullptr;  // when the reference names one
    };
    Target Reference(const Json& j);
    Object* ReferenceFor(const RefFieldType& type, const Json& j);
    Value Argument(const ParamType& p, const Json& j);
    void ReadActions(ActionList& list, const Json& j);
    void ReadInt(const IntFieldType& type, void* p, const Json& j);
    void ReadEnum(const EnumFieldType& type, void* p, const Json& j);
    LayerMask LayerMaskOf(const Json& j);
    ColorRGBA ColorOf(const Json& j);

    const ObjectIndex& index_;
    std::string object_;
    std::string trail_;
};

// How the writer names an object in a reference: a path string, {"template": path}, or null
// for an object outside what is being written.
class ReferenceNames {
  public:
    virtual ~ReferenceNames() = default;
    virtual Json Of(const GameObject& g) const = 0;
};

// Writes declared fields as JSON.
class FieldWriter {
  public:
    explicit FieldWriter(const ReferenceNames& names) : names_(names) {}
    Json Write(const FieldType& type, const void* p) const;
    Json Reference(const Object* o) const;
    Json Argument(const ParamType& p, const Value& v) const;
    Json Actions(const ActionList& list) const;
    static Json QuatJson(const Quat& q);
    static Json Vec3Json(const Vec3& v);

  private:
    const ReferenceNames& names_;
};

}  // namespace engine::sceneio
