/*
 * Turns the player's progress record into one save string and back. Saving and loading both walk
 * ForEachMember, so the member list is the file format and one change to it moves both directions
 * together. SaveToString pads two numbers into a fixed-width header and appends a named record per
 * member; LoadFromString cuts the header off by the same widths and looks each record up by name.
 * The check values carry no progress: the caller swaps the file set in before saving, tests for it
 * after loading, then puts the in-memory set back.
 */
#include "game/progress/values_to_save.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <type_traits>
#include <variant>

#include "game/progress/my_ja.hpp"
#include "game/progress/save_file.hpp"
#include "game/shared/game_settings.hpp"
#include "game/shared/my_text.hpp"
#include "game/shared/my_utilities.hpp"

namespace game {

// Both floats are exact in binary (0.3828125 is 49/128), so no digits are lost between this source
// and the stored value.
const float ValuesToSave::FileCheckFlo = 4719.3828125f;
const char* const ValuesToSave::FileCheckStr = "yZWI6U6eHDoqKSdSjuBqUEHgK27JMGQqh6L1yIjM";
const std::int32_t ValuesToSave::FileCheckInt = 718704345;
const float ValuesToSave::InMemoryCheckFlo = -2086.640625f;
const char* const ValuesToSave::InMemoryCheckStr = "MDzap98FesuqjCcFSUXIiaL7nQW6EiBEH2D";
const std::int32_t ValuesToSave::InMemoryCheckInt = 1188411033;

namespace {

// These widths must match the {:010} and {:05} that SaveToString writes. Ten digits hold the
// largest clamped version, 2000000000, and five hold the largest count, 99999.
constexpr std::size_t kVersionDigits = 10;
constexpr std::size_t kCountDigits = 5;

// The value a member is stored as: protected numbers as their plain values.
template <class M>
auto Plain(const M& m) {
    // The auto return type gives a plain copy, never a reference, so decltype(Plain(member)) can
    // name the SerialValue alternative directly in both saving and loading.
    if constexpr (AcNumber<M>)
        return m.Value();
    else
        return m;
}

std::int32_t HeaderNumber(std::string_view digits, const char* what) {
    std::int32_t value = 0;
    const char* first = digits.data();
    const char* last = first + digits.size();
    // Digits only, as the writer makes them: no sign, no spaces.
    const bool digits_only = std::all_of(first, last, [](char c) { return c >= '0' && c <= '9'; });
    // from_chars alone would read "-000000012" as -12, hence the separate digit test. Ten digits
    // can also overflow: "9999999999" passes that test and is refused through r.ec.
    const auto r = std::from_chars(first, last, value);
    if (!digits_only || r.ec != std::errc() || r.ptr != last)
        throw SaveError(fmt::format("save string: the {} \"{}\" is not a number", what, digits));
    return value;
}

}  // namespace

// GameVersionS and GameVersionInt come from the same AppVersion, so a fresh record agrees with
// itself; a load replaces both with what the save recorded.
ValuesToSave::ValuesToSave()
    : checkFlo(InMemoryCheckFlo),
      GameVersionS(AppVersion),
      GameVersionInt(MyText::GameVersionToInt(AppVersion)),
      CheckStr(InMemoryCheckStr),
      CheckInt(InMemoryCheckInt) {}

std::string ValuesToSave::SaveToString(bool Encrypt, std::int32_t versionGame, std::int32_t ChCount) const {
    // The clamps protect the header's width. A negative number would bring a minus sign that
    // HeaderNumber refuses, and a count of 100000 would take six digits and push the records one
    // place along. Version 12 with count 3 gives "000000001200003".
    const std::int32_t version = std::clamp<std::int32_t>(versionGame, 0, 2000000000);
    const std::int32_t count = std::clamp<std::int32_t>(ChCount, 0, 99999);
    std::string text = fmt::format("{:010}{:05}", version, count);
    // Room for the tables as Base64 and the rest, so that the text grows once.
    text.reserve(4 *
                     (LevelsStars.size() + LevelsCoins.size() + LevelsHints.size() + LevelsHasSeen.size() +
                      LevelsOtherDetails.size() + GameVersionS.size() + CheckStr.size() +
                      MaxLevelPassed.size()) /
                     3 +
                 4096);
    ForEachMember(*this, [&](const char* name, const auto& member) {
        using P = decltype(Plain(member));
        // in_place_type pins the exact alternative, so a std::uint8_t is not stored as some other
        // integer kind that LoadFromString would then reject.
        const SerialValue value(std::in_place_type<P>, Plain(member));
        // The record MyJa::AddStringMJ makes, written in place.
        text.append(MyJa::MjSta).append(name).append(MyJa::MjMid);
        text.append(MyUtilities::ObjectToString(value)).append(MyJa::MjEnd);
    });
    if (!Encrypt) return text;
    // LoadFromString gets its key by the same expression, so matching settings must be in force
    // when the text is read back.
    return SaveKey::Of(GameSettings::Get()).Encrypt(text);
}

std::pair<std::int32_t, std::int32_t> ValuesToSave::LoadFromString(std::string_view savedStr,
                                                                   bool IsEncrypted) {
    // Declared outside the branch because savedStr is pointed at it and is read until the records
    // have been taken.
    std::string plain;
    if (IsEncrypted) {
        plain = SaveKey::Of(GameSettings::Get()).Decrypt(savedStr);
        savedStr = plain;
    }
    constexpr std::size_t header = kVersionDigits + kCountDigits;
    // This must come before the substr calls, which throw std::out_of_range on a start past the
    // end. Exactly 15 characters pass here and are left to the record check.
    if (savedStr.size() < header)
        throw SaveError(fmt::format("save string: {} characters, shorter than its {}-character header",
                                    savedStr.size(), header));
    const std::int32_t version = HeaderNumber(savedStr.substr(0, kVersionDigits), "version number");
    const std::int32_t count = HeaderNumber(savedStr.substr(kVersionDigits, kCountDigits), "detection count");

    const auto records = MyJa::GetAllInDicFromMJ(savedStr.substr(header));
    if (!records) throw SaveError("save string: no records after the header");

    ForEachMember(*this, [&](const char* name, auto& member) {
        const auto it = records->find(name);
        if (it == records->end()) return;
        using P = decltype(Plain(member));
        const SerialValue value = MyUtilities::StringToObject(it->second);
        const P* stored = std::get_if<P>(&value);
        // Kinds must match exactly, with no conversion: changing a member from std::int32_t to
        // double makes saves that hold the old kind fail here.
        if (!stored)
            throw SaveError(fmt::format("save string: {} holds a {} where a {} belongs", name,
                                        SerialKindName(value),
                                        SerialKindName(SerialValue(std::in_place_type<P>))));
        if constexpr (AcNumber<std::remove_cvref_t<decltype(member)>>)
            member.SetValue(*stored);
        else
            member = *stored;
    });
    // The header's version goes to the caller alone; GameVersionInt is set from its own record.
    return {version, count};
}

// The float's tolerance is about 0.0047, some nine float steps at this size, and a NaN fails the
// comparison. The answer speaks for a loaded text only if the record held the in-memory set
// beforehand, since missing check records leave the members as they were.
bool ValuesToSave::HoldsFileCheckValues() const {
    const double found = checkFlo.Value();
    const double wanted = FileCheckFlo;
    return std::fabs(found - wanted) <= 0.000001 * std::fabs(wanted) && CheckStr == FileCheckStr &&
           CheckInt.Value() == FileCheckInt;
}

// SaveToString writes whatever the members hold and swaps nothing itself, so this has to run
// before it.
void ValuesToSave::PutFileCheckValues() {
    checkFlo = FileCheckFlo;
    CheckStr = FileCheckStr;
    CheckInt = FileCheckInt;
}

void ValuesToSave::PutInMemoryCheckValues() {
    checkFlo = InMemoryCheckFlo;
    CheckStr = InMemoryCheckStr;
    CheckInt = InMemoryCheckInt;
}

}  // namespace game
