/*
 * Stores and looks up enum names and record fields. SetNames fills an EnumInfo and also enters it
 * in one shared list of named enums; RecordInfo keeps fields in declaration order with a
 * name-to-position index beside them. Both hand out pointers into their vectors, so finish
 * registering before keeping a result.
 */
#include "engine/reflect/field_type.hpp"

#include <algorithm>
#include <cassert>

namespace engine {

bool EnumInfo::Fits(std::int64_t v) const {
    // Shifting a 64-bit one by 64 is undefined, so full-width types are settled first. Below that,
    // 8 signed bits give lim = 128 and allow -128 to 127; 8 unsigned bits allow 0 to 255.
    if (bits_ >= 64) return signed_ || v >= 0;
    if (signed_) {
        const std::int64_t lim = std::int64_t{1} << (bits_ - 1);
        return v >= -lim && v < lim;
    }
    return v >= 0 && static_cast<std::uint64_t>(v) < (std::uint64_t{1} << bits_);
}

std::optional<std::int64_t> EnumInfo::ValueOf(std::string_view name) const {
    for (const auto& [n, v] : items_)
        if (n == name) return v;
    return std::nullopt;
}

const std::string* EnumInfo::NameOf(std::int64_t value) const {
    for (const auto& [n, v] : items_)
        if (v == value) return &n;
    return nullptr;
}

std::string EnumInfo::NameList() const {
    std::string out;
    for (const auto& item : items_) {
        if (!out.empty()) out += ", ";
        out += item.first;
    }
    return out;
}

namespace {

std::vector<const EnumInfo*>& NamedEnumList() {
    static std::vector<const EnumInfo*> list;
    return list;
}

}  // namespace

std::vector<const EnumInfo*> NamedEnums() {
    return NamedEnumList();
}

void EnumInfo::SetNames(std::string_view name, std::vector<std::pair<std::string, std::int64_t>> items) {
    std::vector<const EnumInfo*>& named = NamedEnumList();
    // Naming an enum again replaces its names but keeps its place in the list.
    if (std::find(named.begin(), named.end(), this) == named.end()) named.push_back(this);
    // Messages use the game's dotted form: RollTheBall.DieMethod.
    name_.clear();
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (name.compare(i, 2, "::") == 0) {
            name_ += '.';
            ++i;
        } else {
            name_ += name[i];
        }
    }
    items_ = std::move(items);
}

const Field* RecordInfo::Find(std::string_view name) const {
    const auto it = index_.find(name);
    return it == index_.end() ? nullptr : &fields_[it->second];
}

void RecordInfo::Add(Field field) {
    assert(!index_.contains(field.name) && "a field is declared twice");
    // Index before the move: it needs the name, and the current size is the new field's position.
    index_.emplace(field.name, fields_.size());
    fields_.push_back(std::move(field));
}

}  // namespace engine
