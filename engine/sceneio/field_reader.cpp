// Scene file values into declared fields: numbers, vectors, enums by name, layer masks by layer
// names, references by path, action lists with their operations and arguments checked.
#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>

#include "engine/sceneio/json_fields.hpp"
#include "engine/sceneio/json_tree_builder.hpp"

#include "engine/platform/files.hpp"

namespace engine::sceneio {

// On failure `text` is left as it was, and `error` may be null when the caller wants no message.
bool ReadInputFile(const std::filesystem::path& path, std::string& text, std::string* error) {
    TextResult read = ReadAllText(path);
    if (!read) {
        if (error) *error = fmt::format("{}: cannot be read: {}", path.string(), read.error);
        return false;
    }
    text = std::move(read.value);
    return true;
}

namespace {

// An excerpt of the file in a message: the parser quotes the token it stopped at, which for an
// unterminated string is the rest of the file.
std::string ShortenQuoted(std::string_view what) {
    // First and last quote, so that quotes inside the excerpt count as part of it. A message
    // without such a pair, or with a short enough excerpt, is returned whole.
    const std::size_t open = what.find('\'');
    const std::size_t close = what.rfind('\'');
    if (open == std::string_view::npos || close <= open || close - open - 1 <= kMaxQuoted)
        return std::string(what);
    // Three characters make room for the dots, so the shortened excerpt is exactly kMaxQuoted
    // long.
    return fmt::format("{}{}...{}", what.substr(0, open + 1), what.substr(open + 1, kMaxQuoted - 3),
                       what.substr(close));
}

// The document as the library's own tree, for the shared builder: it stops at a nesting deeper
// than kMaxJsonDepth (everything that walks a value afterwards recurses).
struct DocumentTree {
    using Node = Json;
    // The operations JsonTreeBuilder is given to make nodes and hang them into their parents; each
    // Json comes from the library's own constructors.
    static Json Null() { return nullptr; }
    static Json Bool(bool b) { return b; }
    static Json Integer(std::int64_t n) { return n; }
    static Json Unsigned(std::uint64_t n) { return n; }
    // The string is ignored: this tree keeps only the double.
    static Json Float(double d, const std::string&) { return d; }
    static Json String(std::string&& s) { return std::move(s); }
    static Json Object() { return Json::object(); }
    static Json List() { return Json::array(); }
    static bool IsObject(const Json& j) { return j.is_object(); }
    // A key written twice keeps its first place and takes the later value.
    static Json& Place(Json& parent, const std::string& key, Json&& value) {
        // Both branches return the value where it now lives inside the parent, not the moved-from
        // argument, so that it can still be filled in place.
        if (parent.is_object()) return parent[key] = std::move(value);
        parent.push_back(std::move(value));
        return parent.back();
    }
};

}  // namespace

// Builds into a local document, so `out` changes only on success and `message` only on failure.
bool ParseJson(std::string_view text, Json& out, std::string& message) {
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);  // a byte-order mark from an editor
    Json doc;
    JsonTreeBuilder<DocumentTree> builder(doc, static_cast<std::size_t>(kMaxJsonDepth));
    if (builder.Parse(text)) {
        out = std::move(doc);
        return true;
    }
    const JsonFault& fault = builder.Fault();
    if (fault.too_deep)
        message = fmt::format("arrays and objects nested deeper than {} levels", kMaxJsonDepth);
    else
        message = fault.what.empty() ? "cannot be read as JSON" : ShortenQuoted(fault.what);
    // A number out of range (406) comes with no place in the file; it is added here.
    if (fault.id == 406) {
        // Capped at the text's size, so a position past the end counts as the end.
        const std::string_view before = text.substr(0, std::min(fault.position, text.size()));
        const std::size_t line_start = before.rfind('\n');
        const std::size_t column =
            line_start == std::string_view::npos ? before.size() : before.size() - line_start - 1;
        message = fmt::format("parse error at line {}, column {}: {}",
                              std::count(before.begin(), before.end(), '\n') + 1, column, message);
    }
    return false;
}

namespace {

// Compact JSON of `j`, stopping once `out` is longer than `limit`: a value in a message may be
// a whole file's worth of nesting or text.
void ShowInto(const Json& j, std::string& out, std::size_t limit) {
    // Checked before each value and each member, so a huge tree is left early. The text may still
    // run past the limit, and Shown makes the final cut.
    if (out.size() > limit) return;
    if (j.is_array() || j.is_object()) {
        out += j.is_array() ? '[' : '{';
        bool first = true;
        for (const auto& [key, value] : j.items()) {
            if (out.size() > limit) return;
            if (!first) out += ',';
            first = false;
            // items() gives list elements their index as a key, which must not be printed. An
            // object's key goes through ShowInto as a string of its own, to be quoted, escaped and
            // cut like any other.
            if (j.is_object()) {
                ShowInto(Json(key), out, limit);
                out += ':';
            }
            ShowInto(value, out, limit);
        }
        out += j.is_array() ? ']' : '}';
    } else if (j.is_string() && j.get_ref<const std::string&>().size() > limit) {
        // Cut before dumping, so that a very long text is not escaped in full. The cut may fall
        // inside a UTF-8 character; the replace handler puts a substitute there where the default
        // one would throw.
        out += Json(j.get_ref<const std::string&>().substr(0, limit))
                   .dump(-1, ' ', false, Json::error_handler_t::replace);
    } else {
        out += j.dump(-1, ' ', false, Json::error_handler_t::replace);
    }
}

}  // namespace

// The result is at most kMaxQuoted long, dots included. A cut value may therefore lack its closing
// quote or bracket.
std::string Shown(const Json& j) {
    std::string s;
    ShowInto(j, s, kMaxQuoted);
    if (s.size() > kMaxQuoted) s = s.substr(0, kMaxQuoted - 3) + "...";
    return s;
}

Json FloatJson(float f) {
    // Whole numbers as a person writes them: 2, not 2.0.
    if (std::isfinite(f) && std::floor(f) == f && std::abs(f) < 1e15f)
        return Json(static_cast<std::int64_t>(f));
    // Goes through the shortest decimal that reads back as the same float. Widening 0.1f directly
    // would write 0.10000000149011612; by way of "0.1" it stays 0.1.
    const std::string shortest = fmt::format("{}", f);
    return Json(std::strtod(shortest.c_str(), nullptr));
}

// For "A/B/C" the root named "A" is looked up here and "B/C" is left to its FindChild. The first
// root with the name decides: if the rest is not found under it, later roots of the same name are
// not tried.
GameObject* ObjectIndex::FindIn(std::span<const std::unique_ptr<GameObject>> list, std::string_view path) {
    const std::size_t slash = path.find('/');
    const std::string_view first = path.substr(0, slash);
    for (const auto& root : list) {
        if (root->Name() != first) continue;
        if (slash == std::string_view::npos) return root.get();
        return root->FindChild(path.substr(slash + 1));
    }
    return nullptr;
}

// Does not return: it throws a SceneError reading "object: trail: problem", or "object: problem"
// when the trail is empty. The readers below depend on this, and some end in Expected with no
// return value after it.
void FieldReader::Fail(std::string_view problem) const {
    std::string message = object_;
    if (!trail_.empty()) message += ": " + trail_;
    message += ": ";
    message += problem;
    throw SceneError{std::move(message)};
}

void FieldReader::Expected(std::string_view what, const Json& got) const {
    Fail(fmt::format("expected {}, got {}", what, Shown(got)));
}

// Only the keys present in the file are written; other fields keep the values the component
// already has. A failure throws midway, with the earlier fields already set.
void FieldReader::ReadComponent(const TypeInfo& type, Component& c, const Json& j) {
    void* self = type.SelfOf(c);
    for (const auto& [key, value] : j.items()) {
        // These two keys are not looked up as fields, so they do not end in the "has no field"
        // error.
        if (key == "type" || key == "enabled") continue;
        // Opened before the lookup, so that the message about an unknown field carries its place
        // too.
        Scope scope(*this, type.Name() + "." + key);
        const Field* f = type.FindField(key);
        if (!f) Fail(fmt::format("{} has no field \"{}\"", type.Name(), key));
        Read(*f->type, f->Address(self), value);
    }
}

// Takes whole and fractional numbers alike. The range is left to the caller, since a double holds
// far more than a float field does.
double FieldReader::Number(const Json& j) {
    if (!j.is_number()) Expected("a number", j);
    return j.get<double>();
}

float FieldReader::FloatOf(const Json& j) {
    const double v = Number(j);
    // Beyond a float it would turn into an infinity, which no file can hold.
    if (std::abs(v) > std::numeric_limits<float>::max())
        Fail(fmt::format("{} does not fit a float", Shown(j)));
    // Digits beyond a float's precision are rounded away without an error; only the range is
    // checked.
    return static_cast<float>(v);
}

Vec2 FieldReader::Vec2Of(const Json& j) {
    // The shape and the element types are checked together first, so the message shows the whole
    // value and not just the element that is wrong.
    if (!j.is_array() || j.size() != 2 || !j[0].is_number() || !j[1].is_number()) Expected("[x, y]", j);
    return Vec2(FloatOf(j[0]), FloatOf(j[1]));
}

Vec3 FieldReader::Vec3Of(const Json& j, bool allow_xy) {
    const bool shape = j.is_array() && (j.size() == 3 || (allow_xy && j.size() == 2));
    if (!shape || !std::all_of(j.begin(), j.end(), [](const Json& e) { return e.is_number(); }))
        Expected(allow_xy ? "[x, y, z] or [x, y]" : "[x, y, z]", j);
    // With allow_xy, [x, y] gets a z of 0.
    return Vec3(FloatOf(j[0]), FloatOf(j[1]), j.size() == 3 ? FloatOf(j[2]) : 0.0f);
}

Quat FieldReader::QuatOf(const Json& j) {
    // A list means Euler angles and must have three numbers; four numbers in a list are refused,
    // because a quaternion has to name its parts.
    if (j.is_array() && j.size() == 3) return QuatFromEulerDegrees(Vec3Of(j, false));
    if (j.is_object() && j.size() == 4 && j.contains("x") && j.contains("y") && j.contains("z") &&
        j.contains("w") && std::all_of(j.begin(), j.end(), [](const Json& e) { return e.is_number(); })) {
        // The constructor takes w first, unlike the order in the file's messages.
        const Quat q(FloatOf(j["w"]), FloatOf(j["x"]), FloatOf(j["y"]), FloatOf(j["z"]));
        // Normalising divides by the length, so a length near zero has to be refused first. Any
        // other length is accepted: w = 2 with the rest 0 becomes the identity.
        if (glm::length(q) < 1e-6f) Fail("a rotation {x, y, z, w} must not be all zero");
        return glm::normalize(q);
    }
    Expected("Euler angles in degrees [x, y, z] or {\"x\", \"y\", \"z\", \"w\"}", j);
}

void FieldReader::ReadInt(const IntFieldType& type, void* p, const Json& j) {
    // Throws through Fail, so the code after each call can count on the value being in range.
    const auto out_of_range = [&] {
        Fail(fmt::format("{} does not fit a {}-bit {}integer ({} to {})", Shown(j), type.Bits(),
                         type.IsSigned() ? "" : "unsigned ", type.Min(), type.Max()));
    };
    // The library's parser stores non-negative whole numbers as unsigned. Handling them first
    // keeps values above the signed 64-bit maximum exact for unsigned 64-bit fields; for signed
    // fields the check against Max comes before the cast.
    if (j.is_number_unsigned()) {
        const auto u = j.get<std::uint64_t>();
        if (u > type.Max()) out_of_range();
        if (type.IsSigned())
            type.SetSigned(p, static_cast<std::int64_t>(u));
        else
            type.SetUnsigned(p, u);
        return;
    }
    std::int64_t v = 0;
    if (j.is_number_integer()) {
        v = j.get<std::int64_t>();
    } else if (j.is_number_float() && std::floor(j.get<double>()) == j.get<double>() &&
               std::abs(j.get<double>()) < 9.0e15) {
        v = static_cast<std::int64_t>(j.get<double>());  // 3.0 is a whole number too
    } else {
        Expected("a whole number", j);
    }
    // A negative value never fits an unsigned field, and that is settled before the limits are
    // compared. For a signed 8-bit field, -129 fails here.
    if (v < 0 && (!type.IsSigned() || v < type.Min())) out_of_range();
    // Reached by whole floats: 300.0 for an unsigned 8-bit field becomes 300 and fails against
    // 255. The cast is sound because v is not negative here.
    if (v >= 0 && static_cast<std::uint64_t>(v) > type.Max()) out_of_range();
    if (type.IsSigned())
        type.SetSigned(p, v);
    else
        type.SetUnsigned(p, static_cast<std::uint64_t>(v));
}

void FieldReader::ReadEnum(const EnumFieldType& type, void* p, const Json& j) {
    const EnumInfo& info = type.Info();
    // Names are tried only when the enum has some; for an enum without names a string falls
    // through to the "a number" error below.
    if (j.is_string() && !info.Items().empty()) {
        const auto v = info.ValueOf(j.get<std::string>());
        if (!v) Fail(fmt::format("{} is not one of {}", Shown(j), info.NameList()));
        type.Set(p, *v);
        return;
    }
    // is_number_integer is also true for unsigned values, so these are excluded here and handled
    // below.
    if (j.is_number_integer() && !j.is_number_unsigned()) {
        if (!info.Fits(j.get<std::int64_t>())) Fail(fmt::format("{} does not fit {}", Shown(j), info.Name()));
        type.Set(p, j.get<std::int64_t>());
        return;
    }
    // The limit is checked before the cast, which would otherwise turn a huge number negative. A
    // number that does not fit falls through to the error at the end.
    if (j.is_number_unsigned() && j.get<std::uint64_t>() <= static_cast<std::uint64_t>(INT64_MAX) &&
        info.Fits(static_cast<std::int64_t>(j.get<std::uint64_t>()))) {
        type.Set(p, static_cast<std::int64_t>(j.get<std::uint64_t>()));
        return;
    }
    if (info.Items().empty()) Expected("a number", j);
    Expected(fmt::format("one of {} or a number", info.NameList()), j);
}

LayerMask FieldReader::LayerMaskOf(const Json& j) {
    // The list names the layers to include. One unknown name fails the whole field, so a misspelt
    // layer cannot quietly drop out of the mask.
    if (j.is_array()) {
        LayerMask mask;
        for (const Json& name : j) {
            if (!name.is_string()) Expected("a layer name", name);
            const int layer = Layers::NameToLayer(name.get<std::string>());
            if (layer < 0) Fail(fmt::format("no layer is named {}", Shown(name)));
            mask.Add(layer);
        }
        return mask;
    }
    // A non-negative number is taken as the mask's 32 bits as they stand.
    if (j.is_number_unsigned() && j.get<std::uint64_t>() <= 0xFFFFFFFFu)
        return LayerMask(static_cast<std::uint32_t>(j.get<std::uint64_t>()));
    // Negative numbers are read as signed 32-bit and keep their bit pattern: -2 becomes
    // 0xFFFFFFFE.
    if (j.is_number_integer() && j.get<std::int64_t>() >= std::numeric_limits<std::int32_t>::min() &&
        j.get<std::int64_t>() < 0)  // -1 is every layer
        return LayerMask(static_cast<std::uint32_t>(static_cast<std::int32_t>(j.get<std::int64_t>())));
    Expected("a list of layer names or a 32-bit number", j);
}

ColorRGBA FieldReader::ColorOf(const Json& j) {
    // List channels are not clamped to 0..1; three numbers give an alpha of 1.
    if (j.is_array() && (j.size() == 3 || j.size() == 4) &&
        std::all_of(j.begin(), j.end(), [](const Json& e) { return e.is_number(); })) {
        return ColorRGBA{FloatOf(j[0]), FloatOf(j[1]), FloatOf(j[2]), j.size() == 4 ? FloatOf(j[3]) : 1.0f};
    }
    if (j.is_string()) {
        const std::string s = j.get<std::string>();
        if ((s.size() == 7 || s.size() == 9) && s[0] == '#') {
            // Starts at 1 so that the alpha of a colour without alpha digits stays opaque.
            float channel[4] = {1, 1, 1, 1};
            bool ok = true;
            // Two digits for each channel: 7 characters give three rounds, 9 give four. "#FF8000"
            // becomes 1, 128/255 (about 0.502) and 0.
            for (std::size_t i = 0; i * 2 + 1 < s.size(); ++i) {
                unsigned v = 0;
                const char* b = s.data() + 1 + i * 2;
                const auto r = std::from_chars(b, b + 2, v, 16);
                // Both digits must be consumed: "1G" parses as 1 but stops a character early, so
                // the colour is refused.
                ok = ok && r.ec == std::errc() && r.ptr == b + 2;
                channel[i] = static_cast<float>(v) / 255.0f;
            }
            if (ok) return ColorRGBA{channel[0], channel[1], channel[2], channel[3]};
        }
    }
    Expected("a colour [r, g, b, a] (0..1) or \"#RRGGBB\"", j);
}

// `p` must point at a value of exactly the kind `type` describes, as the casts below are
// unchecked. Lists, records and custom fields call back into Read for their parts. Values already
// stored stay stored when a later part throws.
void FieldReader::Read(const FieldType& type, void* p, const Json& j) {
    switch (type.Kind()) {
        case FieldKind::Bool:
            if (!j.is_boolean()) Expected("true or false", j);
            *static_cast<bool*>(p) = j.get<bool>();
            break;
        case FieldKind::Int:
            ReadInt(static_cast<const IntFieldType&>(type), p, j);
            break;
        case FieldKind::Float: {
            const auto& ft = static_cast<const FloatFieldType&>(type);
            const double v = Number(j);
            // Only 32-bit fields have this limit; a wider one takes the double as it is.
            if (ft.Bits() == 32 && std::abs(v) > std::numeric_limits<float>::max())
                Fail(fmt::format("{} does not fit a float", Shown(j)));
            ft.Set(p, v);
            break;
        }
        case FieldKind::String:
            if (!j.is_string()) Expected("a string", j);
            *static_cast<std::string*>(p) = j.get<std::string>();
            break;
        case FieldKind::Vec2:
            *static_cast<Vec2*>(p) = Vec2Of(j);
            break;
        case FieldKind::Vec3:
            *static_cast<Vec3*>(p) = Vec3Of(j, true);
            break;
        case FieldKind::Quat:
            *static_cast<Quat*>(p) = QuatOf(j);
            break;
        case FieldKind::Color:
            *static_cast<ColorRGBA*>(p) = ColorOf(j);
            break;
        case FieldKind::Enum:
            ReadEnum(static_cast<const EnumFieldType&>(type), p, j);
            break;
        case FieldKind::LayerMask:
            *static_cast<LayerMask*>(p) = LayerMaskOf(j);
            break;
        case FieldKind::Ref: {
            const auto& rt = static_cast<const RefFieldType&>(type);
            rt.AsRef(p).SetObject(ReferenceFor(rt, j));
            break;
        }
        case FieldKind::List: {
            const auto& lt = static_cast<const ListFieldType&>(type);
            if (!j.is_array()) Expected("a list [...]", j);
            // The file's list replaces the default one; its elements start from their defaults.
            lt.Resize(p, 0);
            lt.Resize(p, j.size());
            for (std::size_t i = 0; i < j.size(); ++i) {
                // The index joins the trail, so a message can name the element, as in "[2]" for
                // the third one.
                Scope scope(*this, fmt::format("[{}]", i));
                Read(lt.Element(), lt.At(p, i), j[i]);
            }
            break;
        }
        case FieldKind::Record: {
            const RecordInfo& record = static_cast<const RecordFieldType&>(type).Record();
            if (!j.is_object()) Expected("an object of fields {...}", j);
            // As with components, keys the file leaves out keep their current values and unknown
            // keys are errors.
            for (const auto& [key, value] : j.items()) {
                Scope scope(*this, "." + key);
                const Field* f = record.Find(key);
                if (!f) Fail(fmt::format("there is no field \"{}\" here", key));
                Read(*f->type, f->Address(p), value);
            }
            break;
        }
        case FieldKind::Actions:
            ReadActions(*static_cast<ActionList*>(p), j);
            break;
        case FieldKind::Custom: {
            const auto& ct = static_cast<const CustomFieldType&>(type);
            // The file holds the plain form of a custom field: EditPlain supplies the plain value,
            // and the callback reads into it by the rules of the plain type.
            ct.EditPlain(p, [&](void* plain) { Read(ct.Plain(), plain, j); });
            break;
        }
    }
}

}  // namespace engine::sceneio
