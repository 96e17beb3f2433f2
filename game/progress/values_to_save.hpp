#pragma once
// ValuesToSave: everything of the player's progress that outlives a run, and the save string it
// is written as. The save string is a 10-digit version and a 5-digit detection count, then one
// field-string record (MyJa) per member, in member order, named as the member, holding the
// member's value as Base64 of its one-object stream (MyUtilities::ObjectToString). Five members
// are themselves field-strings keyed by level name; Base64 keeps their markers out of the outer
// record structure, so a level named like a member never collides with it.
//
// The game-state service owns the one live record; it puts the file set of check values in just
// before it writes, and a load that does not find them again counts as failed.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include "game/shared/value_types.hpp"

namespace game {

// A save string that cannot be read: a bad header, no records, a value of the wrong kind.
// (Cipher, Base64 and stream faults come as CodecError.)
struct SaveError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The game's version as the player sees it; each save records it. Keep it in step with the
// project version in the top CMakeLists.txt.
inline constexpr std::string_view AppVersion = "0.1";

struct ValuesToSave {
    // The check values. The file set is in the record only while it is written; the in-memory
    // set at every other time. Both are fixed for good: files written by one build must read
    // in every later one.
    static const float FileCheckFlo;
    static const char* const FileCheckStr;  // 40 characters
    static const std::int32_t FileCheckInt;
    static const float InMemoryCheckFlo;
    static const char* const InMemoryCheckStr;  // 35 characters
    static const std::int32_t InMemoryCheckInt;

    // A fresh record: the in-memory check values, the current app version, and the start
    // values of a first run (music and ads on, five hints, no level reached yet).
    ValuesToSave();

    floatAC checkFlo;
    std::string GameVersionS;
    std::int32_t GameVersionInt = 0;
    std::string CheckStr;
    std::uint8_t RateUs = 0;
    double GameLaunchCount = 0;
    bool Music = true;
    double PlayedTime = 0;
    bool ShowAd = true;
    double LastAdShown = 0;
    std::int32_t PassedLevelFromLastAd = 0;
    intAC CurrentCoin = 0;
    intAC TotalCoin = 0;
    intAC SpendedCoin = 0;
    std::string MaxLevelPassed = "0";
    intAC HintsCount = 5;
    std::string LevelsStars;
    std::string LevelsCoins;
    std::string LevelsHints;
    std::string LevelsHasSeen;
    std::string LevelsOtherDetails;
    intAC CheckInt;

    // The save string of the current values. versionGame is clamped to 0..2000000000 and
    // ChCount to 0..99999. With Encrypt, the Base64 cipher text of it under the save pass
    // phrase (1000 iterations). Throws CodecError if a value cannot be written.
    std::string SaveToString(bool Encrypt, std::int32_t versionGame, std::int32_t ChCount) const;

    // Reads a save string (decrypting it first with IsEncrypted) into this record and returns
    // its (version number, detection count). Members the text names are set; the others keep
    // their values; records of other names are ignored. Throws SaveError or CodecError on the
    // first fault, and the members set before it keep their new values.
    std::pair<std::int32_t, std::int32_t> LoadFromString(std::string_view savedStr, bool IsEncrypted);

    // Whether the record holds the file set (the float within a relative 0.000001, the text and
    // the integer exactly).
    bool HoldsFileCheckValues() const;
    void PutFileCheckValues();
    void PutInMemoryCheckValues();

    // Calls f(name, member) for the 22 members in member order (self is a ValuesToSave, const
    // or not). The names are the record names of the save string.
    template <class Self, class F>
    static void ForEachMember(Self& self, F&& f);
};

template <class Self, class F>
void ValuesToSave::ForEachMember(Self& self, F&& f) {
    f("checkFlo", self.checkFlo);
    f("GameVersionS", self.GameVersionS);
    f("GameVersionInt", self.GameVersionInt);
    f("CheckStr", self.CheckStr);
    f("RateUs", self.RateUs);
    f("GameLaunchCount", self.GameLaunchCount);
    f("Music", self.Music);
    f("PlayedTime", self.PlayedTime);
    f("ShowAd", self.ShowAd);
    f("LastAdShown", self.LastAdShown);
    f("PassedLevelFromLastAd", self.PassedLevelFromLastAd);
    f("CurrentCoin", self.CurrentCoin);
    f("TotalCoin", self.TotalCoin);
    f("SpendedCoin", self.SpendedCoin);
    f("MaxLevelPassed", self.MaxLevelPassed);
    f("HintsCount", self.HintsCount);
    f("LevelsStars", self.LevelsStars);
    f("LevelsCoins", self.LevelsCoins);
    f("LevelsHints", self.LevelsHints);
    f("LevelsHasSeen", self.LevelsHasSeen);
    f("LevelsOtherDetails", self.LevelsOtherDetails);
    f("CheckInt", self.CheckInt);
}

}  // namespace game
