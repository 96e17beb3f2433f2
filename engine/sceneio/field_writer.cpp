// Declared fields as scene file JSON: the forms a person would write, that read back the same.
#include <cmath>

#include "engine/platform/log.hpp"
#include "engine/sceneio/json_fields.hpp"

namespace engine::sceneio {
namespace {

// Degrees to four decimals: enough for any placement, and stable through a read and a write.
Json Degrees(float d) {
    // Rounding happens in double, so the result is the double nearest the short decimal: 12.34567
    // becomes 123457 / 1e4 and prints as 12.3457, while 89.99999 comes out as 90.
    const double r = std::round(static_cast<double>(d) * 1e4) / 1e4;
    // A whole number of degrees goes out as a JSON integer, so the file says 90 rather than 90.0.
    if (std::floor(r) == r) return Json(static_cast<std::int64_t>(r));  // also keeps -0 out
    return Json(r);
}

// Zero-based place of `c` among the components of its owner that `type` accepts, in the owner's
// order. With components T, U, T, the last one gets 1, because U is not counted. Reordering an
// owner's components therefore changes the index written for them.
std::size_t IndexAmongType(const Component& c, const TypeInfo& type) {
    std::size_t index = 0;
    for (const auto& other : c.Owner().Components()) {
        if (other.get() == &c) break;
        if (type.IsInstance(*other)) ++index;
    }
    return index;
}

}  // namespace

Json FieldWriter::Vec3Json(const Vec3& v) {
    return Json::array({FloatJson(v.x), FloatJson(v.y), FloatJson(v.z)});
}

// Tries the Euler form first and keeps it only if it survives its own rounding. The dot product is
// compared by absolute value because q and -q are the same rotation, and q is normalized so that
// its length does not affect the test. The tolerance of 1e-6 lets through a difference of about
// 0.16 degrees.
Json FieldWriter::QuatJson(const Quat& q) {
    const Vec3 e = EulerDegreesFromQuat(q);
    const Json euler = Json::array({Degrees(e.x), Degrees(e.y), Degrees(e.z)});
    // Rebuilt from the rounded JSON numbers, not from `e`, so the test sees what a reader of the
    // file would get.
    const Quat back =
        QuatFromEulerDegrees(Vec3(euler[0].get<float>(), euler[1].get<float>(), euler[2].get<float>()));
    // Euler angles when they give the rotation back; otherwise the quaternion itself.
    if (std::abs(glm::dot(back, glm::normalize(q))) > 1.0f - 1e-6f) return euler;
    return Json{{"x", FloatJson(q.x)}, {"y", FloatJson(q.y)}, {"z", FloatJson(q.z)}, {"w", FloatJson(q.w)}};
}

// A game object is written as its name alone; a component as its owner's name plus the component's
// type and, where needed, its index. Null becomes JSON null.
Json FieldWriter::Reference(const Object* o) const {
    if (!o) return nullptr;
    if (const auto* g = dynamic_cast<const GameObject*>(o)) return names_.Of(*g);
    // Relies on an Object that is no GameObject being a Component.
    const auto& c = static_cast<const Component&>(*o);
    const TypeInfo* type = TypeRegistry::Of(c);
    Json where = names_.Of(c.Owner());
    if (!type || where.is_null()) {
        LogWarning("Scene writer: a reference to {} cannot be written; written as none", DescribeObject(c));
        return nullptr;
    }
    // A path string cannot take further keys, so it is wrapped as {"object": path}; a {"template":
    // path} is an object already and is extended as it is.
    Json ref = where.is_string() ? Json{{"object", where}} : where;
    ref["component"] = type->Name();
    // Index 0 is left out, so a missing "index" means the first component of that type.
    if (const std::size_t index = IndexAmongType(c, *type)) ref["index"] = index;
    return ref;
}

// The kind held by the value picks the JSON form; the parameter only refines it, for enum names
// and float width.
Json FieldWriter::Argument(const ParamType& p, const Value& v) const {
    switch (v.GetKind()) {
        case Value::Kind::None:
            return nullptr;
        case Value::Kind::Bool:
            return v.AsBool();
        case Value::Kind::Int:
            // An enum value without a name falls through to the plain number.
            if (p.kind == ParamKind::Enum)
                if (const std::string* name = p.enum_info->NameOf(v.AsInt())) return *name;
            return v.AsInt();
        case Value::Kind::Float:
            // Narrowed to float first for a 32-bit parameter, so 0.1f is written as 0.1 and not as
            // 0.10000000149011612.
            return p.bits == 32 ? FloatJson(static_cast<float>(v.AsFloat())) : Json(v.AsFloat());
        case Value::Kind::String:
            return v.AsString();
        case Value::Kind::Vec2:
            return Json::array({FloatJson(v.AsVec2().x), FloatJson(v.AsVec2().y)});
        case Value::Kind::Vec3:
            return Vec3Json(v.AsVec3());
        case Value::Kind::Object:
            return Reference(v.AsObject());
    }
    return nullptr;
}

// Calls keep their list order. Unlike Reference, which merges the component into the name, a call
// keeps "component" and "index" beside "target".
Json FieldWriter::Actions(const ActionList& list) const {
    Json out = Json::array();
    for (const ActionCall& call : list.Calls()) {
        const Object* target = call.target.Get();
        if (!target) continue;  // destroyed: it would be skipped when run, too
        const auto* component = dynamic_cast<const Component*>(target);
        const GameObject& object = component ? component->Owner() : static_cast<const GameObject&>(*target);
        Json where = names_.Of(object);
        // Without a name for its object the call has no target to write, so the whole entry goes,
        // not just the target.
        if (where.is_null()) {
            LogWarning("Scene writer: a call of {} on {} leaves the written objects; left out",
                       call.operation->Name(), DescribeObject(*target));
            continue;
        }
        Json j = Json::object();
        j["target"] = std::move(where);
        if (component) {
            const TypeInfo* type = TypeRegistry::Of(*component);
            j["component"] = type->Name();
            if (const std::size_t index = IndexAmongType(*component, *type)) j["index"] = index;
        }
        j["operation"] = call.operation->Name();
        if (!call.args.empty()) {
            Json args = Json::array();
            // Arguments pair with parameters by position, so a call must not hold more arguments
            // than its operation declares.
            for (std::size_t i = 0; i < call.args.size(); ++i)
                args.push_back(Argument(call.operation->Params()[i], call.args[i]));
            j["args"] = std::move(args);
        }
        out.push_back(std::move(j));
    }
    return out;
}

// `p` must point at a value of the C++ type that `type` describes, since every case casts it
// unchecked. Lists, records and custom fields recurse through here.
Json FieldWriter::Write(const FieldType& type, const void* p) const {
    switch (type.Kind()) {
        case FieldKind::Bool:
            return *static_cast<const bool*>(p);
        case FieldKind::Int: {
            const auto& it = static_cast<const IntFieldType&>(type);
            // Signed and unsigned values take separate paths so that a large unsigned one does not
            // turn negative.
            return it.IsSigned() ? Json(it.GetSigned(p)) : Json(it.GetUnsigned(p));
        }
        case FieldKind::Float: {
            const auto& ft = static_cast<const FloatFieldType&>(type);
            return ft.Bits() == 32 ? FloatJson(*static_cast<const float*>(p))
                                   : Json(*static_cast<const double*>(p));
        }
        case FieldKind::String:
            return *static_cast<const std::string*>(p);
        case FieldKind::Vec2: {
            const Vec2& v = *static_cast<const Vec2*>(p);
            return Json::array({FloatJson(v.x), FloatJson(v.y)});
        }
        case FieldKind::Vec3:
            return Vec3Json(*static_cast<const Vec3*>(p));
        case FieldKind::Quat:
            return QuatJson(*static_cast<const Quat*>(p));
        case FieldKind::Color: {
            const ColorRGBA& c = *static_cast<const ColorRGBA*>(p);
            return Json::array({FloatJson(c.r), FloatJson(c.g), FloatJson(c.b), FloatJson(c.a)});
        }
        case FieldKind::Enum: {
            const auto& et = static_cast<const EnumFieldType&>(type);
            const std::int64_t v = et.Get(p);
            if (const std::string* name = et.Info().NameOf(v)) return *name;
            return v;
        }
        case FieldKind::LayerMask: {
            const LayerMask mask = *static_cast<const LayerMask*>(p);
            Json names = Json::array();
            for (int layer = 0; layer < Layers::kCount; ++layer) {
                if (!mask.Contains(layer)) continue;
                // One unnamed layer discards the names gathered so far and turns the whole mask
                // into a number. An empty mask gives an empty array.
                if (Layers::LayerToName(layer).empty())
                    return mask.value;  // an unnamed layer: the number says it
                names.push_back(Layers::LayerToName(layer));
            }
            return names;
        }
        case FieldKind::Ref:
            return Reference(static_cast<const RefFieldType&>(type).AsRef(p).GetObject());
        case FieldKind::List: {
            const auto& lt = static_cast<const ListFieldType&>(type);
            Json out = Json::array();
            for (std::size_t i = 0, n = lt.Size(p); i < n; ++i)
                out.push_back(Write(lt.Element(), lt.At(p, i)));
            return out;
        }
        case FieldKind::Record: {
            Json out = Json::object();
            // Json keeps insertion order, so the keys appear in the order the record declares its
            // fields.
            for (const Field& f : static_cast<const RecordFieldType&>(type).Record().Fields())
                out[f.name] = Write(*f.type, f.Address(p));
            return out;
        }
        case FieldKind::Actions:
            return Actions(*static_cast<const ActionList*>(p));
        case FieldKind::Custom: {
            const auto& ct = static_cast<const CustomFieldType&>(type);
            Json out;
            // The plain form is written inside the callback, while its pointer is at hand; `out`
            // stays null if the callback is not run.
            ct.ReadPlain(p, [&](const void* plain) { out = Write(ct.Plain(), plain); });
            return out;
        }
    }
    return nullptr;
}

}  // namespace engine::sceneio
