#include "game/progress/my_ja.hpp"

#include <cassert>
#include <cstddef>

namespace game {
namespace {

constexpr std::size_t npos = std::string_view::npos;

std::string Record(std::string_view name, std::string_view data) {
    std::string r;
    r.reserve(MyJa::MjSta.size() + name.size() + MyJa::MjMid.size() + data.size() + MyJa::MjEnd.size());
    r.append(MyJa::MjSta).append(name).append(MyJa::MjMid).append(data).append(MyJa::MjEnd);
    return r;
}

bool HasAllMarkers(std::string_view text) {
    return text.find(MyJa::MjSta) != npos && text.find(MyJa::MjMid) != npos && text.find(MyJa::MjEnd) != npos;
}

}  // namespace

std::string MyJa::AddStringMJ(std::string_view FieldName, std::string_view Data, std::string_view Org) {
    std::string out(Org);
    if (FieldName.empty()) return out;
    out += Record(FieldName, Data);
    return out;
}

std::string MyJa::AddStringMJ(const FieldString& FS, std::string_view Org) {
    return AddStringMJ(FS.Field, FS.Data, Org);
}

std::string MyJa::AddStringMJ(std::span<const FieldString> FSs, std::string_view Org) {
    std::string out(Org);
    for (const FieldString& fs : FSs)
        if (!fs.Field.empty()) out += Record(fs.Field, fs.Data);
    return out;
}

bool MyJa::ContainsFieldName(std::string_view FieldName, std::string_view MyJason) {
    std::string key;
    key.append(MjSta).append(FieldName).append(MjMid);
    return MyJason.find(key) != npos;
}

std::optional<FieldString> MyJa::GetDataFromField(std::string_view FieldName, std::string_view MyJason) {
    if (FieldName.empty() || MyJason.empty()) return std::nullopt;
    std::string key;
    key.append(MjSta).append(FieldName).append(MjMid);
    const std::size_t at = MyJason.find(key);
    if (at == npos || MyJason.find(MjEnd) == npos) return std::nullopt;
    const std::size_t from = at + key.size();
    const std::size_t end = MyJason.find(MjEnd, from);
    FieldString fs{std::string(FieldName), {}};
    if (end != npos) fs.Data.assign(MyJason.substr(from, end - from));
    return fs;
}

std::string MyJa::EditStringMJ(std::string_view FieldName, std::string_view Data, std::string_view Org) {
    const std::optional<FieldString> old = GetDataFromField(FieldName, Org);
    if (!old) return AddStringMJ(FieldName, Data, Org);
    const std::string from = Record(FieldName, old->Data);
    const std::string to = Record(FieldName, Data);
    // Every copy of the old record, left to right, never overlapping; a first record that
    // has no end marker after it matches nothing and leaves Org as it was.
    std::string out;
    out.reserve(Org.size() + to.size());
    std::size_t pos = 0;
    for (std::size_t hit = Org.find(from); hit != npos; hit = Org.find(from, pos)) {
        out.append(Org.substr(pos, hit - pos)).append(to);
        pos = hit + from.size();
    }
    out.append(Org.substr(pos));
    return out;
}

// The parse cuts each record out of a working copy W: the span from the record's start marker
// through its end marker is removed, and whatever came before the start marker stays in W.
// What stays can join the text after the cut into a new start marker, so it counts. Rather
// than copy W for every record, `carry` holds that leftover text and `pos` is where the rest
// of W begins in MyJason; W is carry + MyJason[pos..]. The carry never holds a whole start
// marker (it would have been found first), so a start marker is either fully in the rest or
// begins in the carry's last bytes and ends in the rest; either way what follows it (name,
// data, end marker) lies in the rest. That keeps the parse linear in the length of the text.
template <class Take>
void MyJa::ForEachRecord(std::string_view MyJason, Take&& take) {
    std::string carry;
    std::size_t pos = 0;
    for (;;) {
        // Find the first start marker of W: one across the join comes before any in the rest;
        // the longest overlap with the carry starts earliest.
        std::size_t name_from = npos;   // in MyJason
        std::size_t carry_keep = npos;  // the carry's length once the record is cut
        const std::size_t most = std::min(carry.size(), MjSta.size() - 1);
        for (std::size_t k = most; k >= 1; --k) {
            const std::string_view tail = std::string_view(carry).substr(carry.size() - k);
            const std::string_view needed = MjSta.substr(k);
            if (tail == MjSta.substr(0, k) && MyJason.substr(pos, needed.size()) == needed) {
                name_from = pos + needed.size();
                carry_keep = carry.size() - k;
                break;
            }
        }
        std::size_t sta = npos;
        if (name_from == npos) {
            sta = MyJason.find(MjSta, pos);
            if (sta == npos) return;
            name_from = sta + MjSta.size();
        }
        const std::size_t mid = MyJason.find(MjMid, name_from);
        if (mid == npos) return;
        const std::size_t data_from = mid + MjMid.size();
        const std::size_t end = MyJason.find(MjEnd, data_from);
        if (end == npos) return;

        take(MyJason.substr(name_from, mid - name_from), MyJason.substr(data_from, end - data_from));

        if (carry_keep != npos) {
            carry.resize(carry_keep);
        } else {
            assert(sta != npos);
            carry.append(MyJason.substr(pos, sta - pos));
        }
        pos = end + MjEnd.size();
    }
}

std::optional<std::vector<FieldString>> MyJa::GetAllFromMJ(std::string_view MyJason) {
    if (MyJason.empty() || !HasAllMarkers(MyJason)) return std::nullopt;
    std::vector<FieldString> all;
    ForEachRecord(MyJason, [&](std::string_view name, std::string_view data) {
        all.push_back({std::string(name), std::string(data)});
    });
    return all;
}

std::optional<std::map<std::string, std::string>> MyJa::GetAllInDicFromMJ(std::string_view MyJason) {
    if (MyJason.empty() || !HasAllMarkers(MyJason)) return std::nullopt;
    std::map<std::string, std::string> all;
    ForEachRecord(MyJason, [&](std::string_view name, std::string_view data) {
        all.try_emplace(std::string(name), data);  // the first record of a name wins
    });
    return all;
}

}  // namespace game
