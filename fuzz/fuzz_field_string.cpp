// The field-string codec on arbitrary texts: never a crash or a hang, the parse gives exactly
// what cutting records out of a working copy one by one gives, and edits land where they should.
// The input is the text to read, then optionally a 0xFF byte, a record name, a 0xFF byte and a
// data text for the single-record operations.

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_check.hpp"
#include "game/progress/my_ja.hpp"

namespace {

using game::FieldString;
using game::MyJa;

std::string_view NextPart(std::string_view& rest) {
    const std::size_t cut = rest.find('\xFF');
    const std::string_view part = rest.substr(0, cut);
    rest.remove_prefix(cut == std::string_view::npos ? rest.size() : cut + 1);
    return part;
}

// The parse done the slow, plain way: find the record, cut it out of the working copy, repeat.
std::vector<FieldString> ReferenceParse(std::string_view text) {
    std::vector<FieldString> out;
    std::string w(text);
    while (!w.empty()) {
        const std::size_t sta = w.find(MyJa::MjSta);
        if (sta == std::string::npos) break;
        const std::size_t mid = w.find(MyJa::MjMid, sta + MyJa::MjSta.size());
        if (mid == std::string::npos) break;
        const std::string name = w.substr(sta + MyJa::MjSta.size(), mid - sta - MyJa::MjSta.size());
        const std::string key = std::string(MyJa::MjSta) + name + std::string(MyJa::MjMid);
        const std::size_t p = w.find(key);
        const std::size_t end = w.find(MyJa::MjEnd, p + key.size());
        if (end == std::string::npos) break;
        out.push_back({name, w.substr(p + key.size(), end - p - key.size())});
        w.erase(p, end + MyJa::MjEnd.size() - p);
    }
    return out;
}

bool HasAllMarkers(std::string_view t) {
    return t.find(MyJa::MjSta) != t.npos && t.find(MyJa::MjMid) != t.npos && t.find(MyJa::MjEnd) != t.npos;
}

bool Ascii(std::string_view t) {
    for (const char c : t)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    const std::string text(NextPart(rest));
    const std::string name(NextPart(rest));
    const std::string value(NextPart(rest));

    // The two parse forms against the plain one.
    const auto list = MyJa::GetAllFromMJ(text);
    const auto map = MyJa::GetAllInDicFromMJ(text);
    const bool readable = !text.empty() && HasAllMarkers(text);
    FUZZ_CHECK(list.has_value() == readable && map.has_value() == readable);
    if (readable) {
        FUZZ_CHECK(*list == ReferenceParse(text));
        std::map<std::string, std::string> first;
        for (const FieldString& fs : *list) first.try_emplace(fs.Field, fs.Data);
        FUZZ_CHECK(*map == first);
    }

    // One record by name.
    const auto found = MyJa::GetDataFromField(name, text);
    if (found) {
        FUZZ_CHECK(found->Field == name);
        FUZZ_CHECK(MyJa::ContainsFieldName(name, text));
        FUZZ_CHECK(found->Data.find(MyJa::MjEnd) == std::string::npos);
    }

    // Adding and editing.
    const std::string added = MyJa::AddStringMJ(name, value, text);
    FUZZ_CHECK(added.starts_with(text));
    const std::string edited = MyJa::EditStringMJ(name, value, text);
    if (!found) FUZZ_CHECK(edited == added);
    // With a plain name and data, the first record of that name then holds the new data,
    // unless the first record had no end marker after it, which leaves the text alone.
    if (found && !name.empty() && Ascii(name) && Ascii(value)) {
        const std::string old_record = std::string(MyJa::MjSta) + name + std::string(MyJa::MjMid) +
                                       found->Data + std::string(MyJa::MjEnd);
        if (text.find(old_record) == std::string::npos) {
            FUZZ_CHECK(edited == text);
        } else {
            const auto now = MyJa::GetDataFromField(name, edited);
            FUZZ_CHECK(now && now->Data == value);
        }
    }
    return 0;
}
