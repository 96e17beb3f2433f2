#pragma once
// Field types: what the registry knows about the C++ type of a declared field, so that scene
// files can be read and written, components copied and references remapped from one
// declaration. FieldTypeOf<X>() (field_type_of.hpp) gives the description of X; it exists for
//
//   bool, every integer type, float, double, std::string, Vec2, Vec3, Quat, ColorRGBA,
//   enums (names from RegisterEnum, numbers always), LayerMask, Ref<GameObject>, Ref<T> of a
//   component type T, Ref<Object> (any object), ActionList, std::vector<X> of any of these,
//   records (plain structs with a `static void Reflect(engine::TypeBuilder<S>& t)` that
//   declares their fields with t.Field, exactly as components do), and
//   value types of the game that specialise FieldTraits (below).
//
// A value type of the game that should read and write as a plain value (a number that is kept
// guarded in memory, a counting flag) specialises FieldTraits in namespace engine:
//
//   template <> struct engine::FieldTraits<game::intAC> {
//       using Plain = int;                                    // any field type above
//       static Plain ToPlain(const game::intAC& v) { return v; }
//       static void FromPlain(game::intAC& v, Plain p) { v = p; }
//   };
//
// The specialisation must be visible wherever a field of that type is declared (put it in the
// value type's header).

#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/layers.hpp"
#include "engine/core/math.hpp"
#include "engine/core/ref.hpp"

namespace engine {

class GameObject;
template <class T>
class TypeBuilder;

// Hash maps keyed by std::string that can be searched with a std::string_view.
struct StringHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};
template <class V>
using StringMap = std::unordered_map<std::string, V, StringHash, std::equal_to<>>;

// Specialise to make a value type of the game a field type (see above).
template <class X>
struct FieldTraits {};

enum class FieldKind : std::uint8_t {
    Bool,
    Int,
    Float,
    String,
    Vec2,
    Vec3,
    Quat,
    Color,
    Enum,
    LayerMask,
    Ref,
    List,
    Record,
    Actions,
    Custom
};

class FieldType {
  public:
    explicit FieldType(FieldKind kind) : kind_(kind) {}
    virtual ~FieldType() = default;
    FieldKind Kind() const { return kind_; }
    // Assigns the value at `from` to the value at `to` (both of this type).
    virtual void Copy(void* to, const void* from) const = 0;

  private:
    FieldKind kind_;
};

class IntFieldType : public FieldType {
  public:
    IntFieldType(int bits, bool is_signed, std::int64_t min, std::uint64_t max)
        : FieldType(FieldKind::Int), bits_(bits), signed_(is_signed), min_(min), max_(max) {}
    int Bits() const { return bits_; }
    bool IsSigned() const { return signed_; }
    std::int64_t Min() const { return min_; }
    std::uint64_t Max() const { return max_; }
    // The value as a signed (for signed types) or unsigned (for unsigned types) 64-bit word.
    virtual std::int64_t GetSigned(const void* p) const = 0;
    virtual std::uint64_t GetUnsigned(const void* p) const = 0;
    // The caller checks the range first.
    virtual void SetSigned(void* p, std::int64_t v) const = 0;
    virtual void SetUnsigned(void* p, std::uint64_t v) const = 0;

  private:
    int bits_;
    bool signed_;
    std::int64_t min_;
    std::uint64_t max_;
};

// float (32 bits) or double (64 bits): the storage is the C++ type itself.
class FloatFieldType : public FieldType {
  public:
    explicit FloatFieldType(int bits) : FieldType(FieldKind::Float), bits_(bits) {}
    int Bits() const { return bits_; }
    double Get(const void* p) const {
        return bits_ == 32 ? *static_cast<const float*>(p) : *static_cast<const double*>(p);
    }
    void Set(void* p, double v) const {
        if (bits_ == 32)
            *static_cast<float*>(p) = static_cast<float>(v);
        else
            *static_cast<double*>(p) = v;
    }

  private:
    int bits_;
};

// The names of an enumeration's values, for reading and writing them by name.
class EnumInfo {
  public:
    EnumInfo(int bits, bool is_signed) : bits_(bits), signed_(is_signed) {}
    const std::string& Name() const { return name_; }
    int Bits() const { return bits_; }
    bool IsSigned() const { return signed_; }
    bool Fits(std::int64_t v) const;
    std::optional<std::int64_t> ValueOf(std::string_view name) const;
    const std::string* NameOf(std::int64_t value) const;
    const std::vector<std::pair<std::string, std::int64_t>>& Items() const { return items_; }
    // "A, B, C" for messages.
    std::string NameList() const;
    void SetNames(std::string_view name, std::vector<std::pair<std::string, std::int64_t>> items);

  private:
    std::string name_;
    int bits_;
    bool signed_;
    std::vector<std::pair<std::string, std::int64_t>> items_;
};

template <class E>
EnumInfo& EnumInfoOf() {
    using U = std::underlying_type_t<E>;
    static EnumInfo info(static_cast<int>(sizeof(U) * 8), std::is_signed_v<U>);
    return info;
}

// Every enumeration whose values have names, in the order they were named.
std::vector<const EnumInfo*> NamedEnums();

// Gives the values of enumeration E their names (for scene files and action-list arguments).
template <class E>
void RegisterEnum(std::string_view name, std::initializer_list<std::pair<std::string_view, E>> items) {
    std::vector<std::pair<std::string, std::int64_t>> list;
    for (const auto& [n, v] : items) list.emplace_back(std::string(n), static_cast<std::int64_t>(v));
    EnumInfoOf<E>().SetNames(name, std::move(list));
}

class EnumFieldType : public FieldType {
  public:
    explicit EnumFieldType(const EnumInfo& info) : FieldType(FieldKind::Enum), info_(info) {}
    const EnumInfo& Info() const { return info_; }
    virtual std::int64_t Get(const void* p) const = 0;
    virtual void Set(void* p, std::int64_t v) const = 0;

  private:
    const EnumInfo& info_;
};

class RefFieldType : public FieldType {
  public:
    enum class Target : std::uint8_t { GameObject, Component, Any };
    RefFieldType(Target target, std::type_index type)
        : FieldType(FieldKind::Ref), target_(target), type_(type) {}
    Target TargetKind() const { return target_; }
    // The component type, for Target::Component.
    std::type_index TargetType() const { return type_; }
    virtual bool Accepts(const Object& o) const = 0;
    // The first component of the target type on `g` (Target::Component only).
    virtual Component* Pick(const GameObject& g) const = 0;
    virtual RefBase& AsRef(void* p) const = 0;
    virtual const RefBase& AsRef(const void* p) const = 0;

  private:
    Target target_;
    std::type_index type_;
};

class ListFieldType : public FieldType {
  public:
    explicit ListFieldType(const FieldType& element) : FieldType(FieldKind::List), element_(element) {}
    const FieldType& Element() const { return element_; }
    virtual std::size_t Size(const void* list) const = 0;
    virtual void Resize(void* list, std::size_t n) const = 0;
    virtual void* At(void* list, std::size_t i) const = 0;
    virtual const void* At(const void* list, std::size_t i) const = 0;

  private:
    const FieldType& element_;
};

// One declared field: its name, its type, and where it lives in an instance of the declaring
// type (for components the instance pointer is the Component*, for records the record's own).
struct Field {
    std::string name;
    const FieldType* type = nullptr;
    std::function<void*(void*)> address;

    void* Address(void* self) const { return address(self); }
    const void* Address(const void* self) const { return address(const_cast<void*>(self)); }
};

// The fields one type declares, in declaration order.
class RecordInfo {
  public:
    const std::vector<Field>& Fields() const { return fields_; }
    const Field* Find(std::string_view name) const;
    void Add(Field field);

  private:
    std::vector<Field> fields_;
    StringMap<std::size_t> index_;
};

// The fields of record S, declared by S::Reflect (defined with TypeBuilder).
template <class S>
const RecordInfo& RecordInfoOf();

class RecordFieldType : public FieldType {
  public:
    RecordFieldType() : FieldType(FieldKind::Record) {}
    virtual const RecordInfo& Record() const = 0;
};

// A game value type that reads and writes as its Plain type (FieldTraits).
class CustomFieldType : public FieldType {
  public:
    explicit CustomFieldType(const FieldType& plain) : FieldType(FieldKind::Custom), plain_(plain) {}
    const FieldType& Plain() const { return plain_; }
    // Calls `use` with the plain form of the field.
    virtual void ReadPlain(const void* field, const std::function<void(const void*)>& use) const = 0;
    // Calls `edit` with the plain form of the field, then stores the result in the field.
    virtual void EditPlain(void* field, const std::function<void(void*)>& edit) const = 0;

  private:
    const FieldType& plain_;
};

}  // namespace engine
