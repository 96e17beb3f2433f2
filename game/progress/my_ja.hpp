#pragma once
// MyJa: the field-string codec. A field-string is a flat run of named records, each one the
// start marker, the name, the middle marker, the data and the end marker, with nothing between
// records. The save string is one field-string, and the per-level tables inside the save record
// (stars, coins, hints, seen levels) are others, keyed by level name.
//
// Rules for every operation here:
// - Texts are UTF-8. The markers are the three 8-character texts below (21, 19 and 21 bytes);
//   matching is byte for byte, which gives the same results as matching the characters.
// - Names are case-sensitive and matched exactly: a search always takes the markers on both
//   sides of the name, so "1" never matches a record named "11" or "21".
// - Nothing is checked for duplicates when adding; readers say which record of a name wins.
// - Inputs are never changed; every operation returns a new text. An empty input text stands
//   for an absent one.

#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace game {

// One parsed record of a field-string.
struct FieldString {
    std::string Field;  // the record's name
    std::string Data;   // its value as text

    bool operator==(const FieldString&) const = default;
};

class MyJa {
  public:
    // "≡∩ε↨•δφ≡", "±∩ε↨•δφ±" and "≥∩ε↨•δφ≥".
    static constexpr std::string_view MjSta = "\u2261\u2229\u03B5\u21A8\u2022\u03B4\u03C6\u2261";
    static constexpr std::string_view MjMid = "\u00B1\u2229\u03B5\u21A8\u2022\u03B4\u03C6\u00B1";
    static constexpr std::string_view MjEnd = "\u2265\u2229\u03B5\u21A8\u2022\u03B4\u03C6\u2265";

    // Org followed by the record (FieldName, Data). An empty FieldName gives Org unchanged.
    static std::string AddStringMJ(std::string_view FieldName, std::string_view Data, std::string_view Org);
    // Org followed by the record of FS.
    static std::string AddStringMJ(const FieldString& FS, std::string_view Org);
    // Org followed by the records of FSs in order (each as above); an empty list gives Org.
    static std::string AddStringMJ(std::span<const FieldString> FSs, std::string_view Org);

    // Whether MyJason holds the start of a record named FieldName.
    static bool ContainsFieldName(std::string_view FieldName, std::string_view MyJason);

    // The first record named FieldName: its data runs from just after the name's middle marker
    // to the next end marker (empty when no end marker follows). None when either text is
    // empty, when no record of that name starts in MyJason, or when MyJason has no end marker
    // anywhere.
    static std::optional<FieldString> GetDataFromField(std::string_view FieldName, std::string_view MyJason);

    // Org with the data of the record named FieldName set to Data. When Org has no such record
    // the record is added at the end; otherwise every copy of the first record's whole text
    // (same name, same old data) is rewritten in place. So two records of one name with equal
    // data both change, and a later one with other data does not.
    static std::string EditStringMJ(std::string_view FieldName, std::string_view Data, std::string_view Org);

    // Every record in text order, duplicates included. None when MyJason is empty or lacks
    // one of the three markers.
    static std::optional<std::vector<FieldString>> GetAllFromMJ(std::string_view MyJason);
    // Name to data, the first record of a name winning. None when MyJason is empty or lacks
    // one of the three markers.
    static std::optional<std::map<std::string, std::string>> GetAllInDicFromMJ(std::string_view MyJason);

  private:
    // Walks the records of MyJason in order, calling take(name, data) for each; text before,
    // between and after complete records is skipped.
    template <class Take>
    static void ForEachRecord(std::string_view MyJason, Take&& take);
};

}  // namespace game
