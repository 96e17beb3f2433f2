// The save record and its save string: defaults, check values, the header, the member records,
// round trips plain and encrypted, and every way a read can fail.
#include "game/progress/values_to_save.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/engine.hpp"
#include "game/progress/my_ja.hpp"
#include "game/shared/game_settings.hpp"
#include "game/shared/my_text.hpp"
#include "game/shared/my_utilities.hpp"

namespace {

using game::MyJa;
using game::MyUtilities;
using game::SerialValue;
using game::ValuesToSave;

// Every member as (name, stored value), in member order.
std::vector<std::pair<std::string, SerialValue>> Snapshot(const ValuesToSave& v) {
    std::vector<std::pair<std::string, SerialValue>> out;
    // AcNumber members are unwrapped with Value(). The others go in under their own type, named by
    // in_place_type, so that no conversion picks another one: a bool stays a bool. Comparing two
    // snapshots therefore compares names, order, types and values at once.
    ValuesToSave::ForEachMember(v, [&](const char* name, const auto& m) {
        if constexpr (game::AcNumber<std::remove_cvref_t<decltype(m)>>)
            out.emplace_back(name, SerialValue(m.Value()));
        else
            out.emplace_back(name, SerialValue(std::in_place_type<std::remove_cvref_t<decltype(m)>>, m));
    });
    return out;
}

// The 47 level names of the game.
std::vector<std::string> LevelNames() {
    std::vector<std::string> names;
    // 45 whole numbers and the two half levels make 47. Each half level is pushed straight after
    // its whole number, so "4.5" stands between "4" and "5".
    for (int i = 1; i <= 45; ++i) {
        names.push_back(std::to_string(i));
        if (i == 4) names.push_back("4.5");
        if (i == 20) names.push_back("20.5");
    }
    return names;
}

// A record that differs from the defaults in every member.
ValuesToSave Played() {
    ValuesToSave v;
    // A new record holds the in-memory check values, so these three members have to be changed as
    // well for the record to differ everywhere.
    v.PutFileCheckValues();
    v.GameVersionS = "1.2.3";
    v.GameVersionInt = 100020030;
    v.RateUs = 12;
    v.GameLaunchCount = 17;
    v.Music = false;
    v.PlayedTime = 3605.0;
    v.ShowAd = false;
    v.LastAdShown = 1800.5;
    v.PassedLevelFromLastAd = 3;
    // The three coin counts agree with each other: 55 in total less 15 spent leaves 40.
    v.CurrentCoin = 40;
    v.TotalCoin = 55;
    v.SpendedCoin = 15;
    v.MaxLevelPassed = "4.5";
    v.HintsCount = 2;
    // The inner call runs first: level "4.5" goes into an empty table, then level "1" is added to
    // that result. The third argument is always the text to add to.
    v.LevelsStars = MyJa::AddStringMJ("1", "3", MyJa::AddStringMJ("4.5", "-1", ""));
    v.LevelsCoins = MyJa::AddStringMJ("1", "12", "");
    v.LevelsHints = MyJa::AddStringMJ("1", "3", "");
    v.LevelsHasSeen = MyJa::AddStringMJ("1", "1", "");
    v.LevelsOtherDetails = MyJa::AddStringMJ("1", "0", "");
    return v;
}

// A save string made by hand: a header and the given records.
std::string Saved(const std::vector<std::pair<std::string, SerialValue>>& records,
                  std::string header = "000000000000000") {
    // The running string is passed back in as the text to add to, so the header stays in front and
    // the records follow in the order given. The default header reads as version 0 and count 0.
    // Nothing here checks names or value types, which lets a test build records that SaveToString
    // would not write.
    for (const auto& [name, value] : records)
        header = MyJa::AddStringMJ(name, MyUtilities::ObjectToString(value), header);
    return header;
}

// A run of its own, with the shipped settings in force.
class ValuesToSaveTest : public ::testing::Test {
  protected:
    // GoogleTest builds a new fixture object for each test, so this engine exists before the test
    // body starts, outlives it, and is shared with no other test.
    engine::Engine engine_;
};

TEST_F(ValuesToSaveTest, FreshRecordHoldsTheFirstStartValues) {
    const ValuesToSave v;
    EXPECT_EQ(v.checkFlo.Value(), ValuesToSave::InMemoryCheckFlo);
    EXPECT_EQ(v.CheckStr, ValuesToSave::InMemoryCheckStr);
    EXPECT_EQ(v.CheckInt.Value(), ValuesToSave::InMemoryCheckInt);
    EXPECT_EQ(v.GameVersionS, game::AppVersion);
    // The expected number is worked out from the same AppVersion constant, so raising the version
    // does not break this test.
    EXPECT_EQ(v.GameVersionInt, game::MyText::GameVersionToInt(game::AppVersion));
    EXPECT_EQ(v.RateUs, 0);
    EXPECT_EQ(v.GameLaunchCount, 0);
    EXPECT_TRUE(v.Music);
    EXPECT_TRUE(v.ShowAd);
    EXPECT_EQ(v.PlayedTime + v.LastAdShown + v.PassedLevelFromLastAd, 0);
    EXPECT_EQ(v.CurrentCoin + v.TotalCoin + v.SpendedCoin, 0);
    EXPECT_EQ(v.MaxLevelPassed, "0");
    EXPECT_EQ(v.HintsCount, 5);
    for (const std::string* table :
         {&v.LevelsStars, &v.LevelsCoins, &v.LevelsHints, &v.LevelsHasSeen, &v.LevelsOtherDetails})
        EXPECT_EQ(*table, "");
    // A fresh record carries the in-memory set. It counts as holding the file set only after
    // PutFileCheckValues, or after loading a save that contains it.
    EXPECT_FALSE(v.HoldsFileCheckValues());
}

TEST_F(ValuesToSaveTest, CheckValuesAreTwoDistinctSets) {
    // The two texts have different lengths, 40 and 35, which is enough to prove that they differ.
    EXPECT_EQ(std::strlen(ValuesToSave::FileCheckStr), 40u);
    EXPECT_EQ(std::strlen(ValuesToSave::InMemoryCheckStr), 35u);
    EXPECT_NE(ValuesToSave::FileCheckFlo, ValuesToSave::InMemoryCheckFlo);
    EXPECT_NE(ValuesToSave::FileCheckInt, ValuesToSave::InMemoryCheckInt);

    ValuesToSave v;
    v.PutFileCheckValues();
    EXPECT_TRUE(v.HoldsFileCheckValues());
    // The float within a relative 0.000001 still counts; the text and the integer must be exact.
    v.checkFlo = ValuesToSave::FileCheckFlo * (1.0f + 5e-7f);
    EXPECT_TRUE(v.HoldsFileCheckValues());
    // Floats just above 1 lie about 1.19e-7 apart. The factor 1 + 5e-7 is thus stored as four
    // steps, about 4.8e-7, inside the limit, while 1 + 3e-6 is stored as 25 steps, about 2.98e-6,
    // outside it.
    v.checkFlo = ValuesToSave::FileCheckFlo * (1.0f + 3e-6f);
    EXPECT_FALSE(v.HoldsFileCheckValues());
    // Each ordered comparison with NaN is false, so a check written as "reject when the difference
    // is above the limit" would let NaN pass. It has to be refused.
    v.checkFlo = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FALSE(v.HoldsFileCheckValues());
    // The whole set is put back before each new change, so that only the one altered member can
    // cause the refusal.
    v.PutFileCheckValues();
    v.CheckStr += " ";
    EXPECT_FALSE(v.HoldsFileCheckValues());
    v.PutFileCheckValues();
    v.CheckInt = ValuesToSave::FileCheckInt + 1;
    EXPECT_FALSE(v.HoldsFileCheckValues());

    // Only the three check members were touched above, so putting the in-memory set back must give
    // a record equal to a new one in every member.
    v.PutInMemoryCheckValues();
    EXPECT_EQ(Snapshot(v), Snapshot(ValuesToSave{}));
}

TEST_F(ValuesToSaveTest, SaveStringIsHeaderThenOneRecordPerMemberInOrder) {
    const ValuesToSave v = Played();
    const std::string s = v.SaveToString(false, 100020030, 7);
    // The header is the version padded to ten digits, "0100020030", followed by the count padded
    // to five, "00007". Both come from the arguments of SaveToString.
    EXPECT_EQ(s.substr(0, 15), "010002003000007");
    // The header is not a record, so its 15 characters are cut off before the rest is parsed.
    const auto records = MyJa::GetAllFromMJ(s.substr(15));
    ASSERT_TRUE(records);
    const auto members = Snapshot(v);
    ASSERT_EQ(records->size(), members.size());
    // Adding or removing a member of the record changes this number. The fixed positions 0, 4 and
    // 11 used below rely on the member order too, and must be checked along with it.
    ASSERT_EQ(records->size(), 22u);
    for (std::size_t i = 0; i < members.size(); ++i) {
        EXPECT_EQ((*records)[i].Field, members[i].first);
        EXPECT_EQ((*records)[i].Data, MyUtilities::ObjectToString(members[i].second));
    }
    // The stream kinds: the coins as plain 32-bit integers, checkFlo as a single float.
    EXPECT_EQ(MyUtilities::StringToObject((*records)[11].Data), SerialValue(std::int32_t{40}));
    // Each expected value names its exact type, because a load refuses a member stored as another
    // kind, such as a double for checkFlo.
    EXPECT_EQ(MyUtilities::StringToObject((*records)[0].Data), SerialValue(ValuesToSave::FileCheckFlo));
    EXPECT_EQ(MyUtilities::StringToObject((*records)[4].Data), SerialValue(std::uint8_t{12}));
    // A whole string with nothing after the last record.
    EXPECT_TRUE(s.ends_with(MyJa::MjEnd));
    // The 8 is the length of "checkFlo": the first start marker comes directly after the header,
    // and the first member's name directly after the marker.
    EXPECT_EQ(s.substr(15, MyJa::MjSta.size() + 8), std::string(MyJa::MjSta) + "checkFlo");
}

TEST_F(ValuesToSaveTest, HeaderNumbersAreClamped) {
    constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
    constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
    // The version is held to 0 through 2000000000 and the count to 0 through 99999, so they fill
    // exactly ten and five digits. One above either limit is written as the limit, and negative
    // numbers are written as 0.
    const struct {
        std::int32_t version, count;
        const char* header;
    } cases[] = {
        {0, 0, "000000000000000"},
        {2000000000, 99999, "200000000099999"},
        {2000000001, 100000, "200000000099999"},
        {kMax, kMax, "200000000099999"},
        {-1, -5, "000000000000000"},
        {kMin, kMin, "000000000000000"},
        {123, 45, "000000012300045"},
    };
    const ValuesToSave v;
    for (const auto& c : cases) {
        const std::string s = v.SaveToString(false, c.version, c.count);
        EXPECT_EQ(s.substr(0, 15), c.header) << c.version << " " << c.count;
        ValuesToSave back;
        const auto [version, count] = back.LoadFromString(s, false);
        // The first ten characters are the version and the five from offset 10 are the count.
        // Reading gives back the clamped numbers, not the ones passed in: version 123 returns as
        // 123, but count -5 returns as 0.
        EXPECT_EQ(version, std::stoi(std::string(c.header, 10)));
        EXPECT_EQ(count, std::stoi(std::string(c.header + 10, 5)));
    }
}

TEST_F(ValuesToSaveTest, PlainAndEncryptedRoundTrips) {
    const ValuesToSave v = Played();
    for (const bool encrypt : {false, true}) {
        const std::string s = v.SaveToString(encrypt, 100020030, 3);
        ValuesToSave back;
        // LoadFromString returns the header's version and count as a pair. The caller has to say
        // whether the text is encrypted, with the same flag used for saving.
        EXPECT_EQ(back.LoadFromString(s, encrypt), std::make_pair(100020030, 3)) << encrypt;
        EXPECT_EQ(Snapshot(back), Snapshot(v)) << encrypt;
        // Saving writes the check values that the record holds at that moment. They arrive here as
        // the file set only because Played put that set in beforehand.
        EXPECT_TRUE(back.HoldsFileCheckValues());
    }
    // The cipher text is Base64 of the encrypted serialized save string, the same every time.
    const std::string cipher = v.SaveToString(true, 1, 0);
    // Equal input gives equal cipher text, which would fail if a random salt or starting block
    // were drawn for each call.
    EXPECT_EQ(cipher, v.SaveToString(true, 1, 0));
    EXPECT_EQ(game::MyText::AES_Decrypt(
                  cipher, game::MyText::Base64Decode(game::GameSettings::Get().SavePassphraseBase64), 1000,
                  game::GameSettings::Get().SaveSalt),
              v.SaveToString(false, 1, 0));
}

// A save made with another implementation of the format and cipher (Python's hashlib and
// cryptography packages) under the shipped pass phrase and salt: version 1.2.3, count 42, and
// records for some members out of order, an unknown one among them.
TEST_F(ValuesToSaveTest, ReadsASaveMadeByAnIndependentWriter) {
    const std::string cipher =
        "GPNdbD8tU44HEHXHcyTX8xXsr/TCpGqF3yQ66wvC34PHmUa4xzfjp2kHVup85OB+oI2KoZMWlYsxgGhUJ1f/UsVSfT4KfnJ8"
        "PFWQjCapn6LnZQl0l2+BJ6Qs2nqk3Q49D3cY0u+cSXZdg8hqZU6naCXWsx7duRlxI8yEYM9dCxDfLOfwbfE8aZbbpdgBQKhE"
        "CZMUpqI6FYMqMkzM7ApL3LhFUE0Ze4byEm4HxgeSLl2/vzBALGQTWRE9pFTh1p5dL+i4ORNMS+TzhA/xhOLjzfoi6cd7K3Rp"
        "+bPybIe/ToqoQLMlYHppKX6HdkznzNH72invAmU+Ix3cEYnbyDQylzLu9FN+Yc+aN73PbQl/xkixas2Am8BxR2ybrsAQHQk4"
        "PTwHeE//VdHeOLj484uL9hM4oMJBNSSY9X9QsE2PlXvIPUQuhl7xzU1lbUvBJK2OnmD1Ht53yGfOEHk+1y9QFnh28sXwo3HX"
        "rP8LEp4NcWmdd4FZ0mt29HR5hOjSlFPgdo/SNWaXUUUerJ/tWEMnTPbslDzi9sI+bYFXDoCzEYOrLO3DxV4s392Vhxp1YUXm"
        "eFnJv4rYAtSb2w02OWp0KyyjKCRWUq0iWhE4Az7XjpoCqOhzcWjU+oVERn3lIAJqo21QFz7ZyGebn/vU0jKEfVBRA1xxu9pw"
        "MTjZpqIZhqD8qg+9ioH2zgLmh/S9G97bOTXY/IEp+QGluOqHiazSM7PKEhhplqDx2g+PItTdRDjsyf17seIpRDwr8sSdrXIe"
        "8ZVFP5nXt9bF9SeAwMdkHbLDPQe2qMuAgQavrfdPYDMgufVVBG67aZZwzY7YNKilGrLM3pnZ1nLIgY+YDSY5Xbt15TmPX5Gq"
        "G0thZbOim7m6SyCazvDmSeWifoJTj7pc5TZq4v3Uz6wmzHWHpCcqKvEyvksQ3fitTWPdgc4cJHbG9HXGq3f2a2gIBwDq9gVz"
        "uFiGhD0fISicbyg/UQr/OSSrQTQrqLG5xpUTbN1Z/FKwTfTHXHL1Jx2zKhz0/m2l5qf/2NMkbaYRVgAc5R8YCG/qn3Vh2mLT"
        "Glr3QrixRsCIKr104q6I0rgU15uKPau61r393hS/KGzc0J7nDLF1nfWkXfBXCjr81zexpdlkdXXKK9RA/VQv64PAcI3z7UvF"
        "JRWX7PBqRF7CJHm4+LGC7mXpMaKhLEJ4u2Y0HXK1AwWt3r+/Yif29RXedEaimmnDDBUuTI5z4NDtTEHGsbeJYs2064lMYYOY"
        "vbCf0v6p3yDtxffjGmufDUvNG6hiop6YFfqRO6qokkstdq6YeZImd9wfKGAb6QnUx65tBT64/t1HRBB89ZjsQtPawzmT7wxb"
        "r1FmeJSICEh/aZ7qBkwqOCjFo7514LystwXp4CrbWkzcetwaZL5o6VGr1SkF3Ce9awEPYX63xIs4V2b1CHN6hOimFLa7nhlj"
        "jGodnxQ0PhKtM26Tsn3z9es5pMHLmpLW1ivisiBGmn7ZpQMFxPnGieUWa2InjHIrF8pbScyf4FumeKsb1E6Wf+aJcj/jEDFK"
        "RunE5fYwUjG/nlgtvwEqqjsSLNcfAGUA8NZujjoD/c3cAvn89DjJuClYFknzpKqRYbyAajtbZVeSJWPHQ6zGDuIXOrkhntKL"
        "PrMY+Ltq0Q3F7l/BOtNoef+73qfhUvy+et08eE/v9hJhvYfVvAKWeKHYNhQhLuLuDev6HVm64SqNmKIYDX5NS69WPcpUIe3a"
        "nDMdg8mt7y+pVuFUF2zKn1wNI+znOHv1OZXAgh0Bi9UuYoldBucMX+e7NmHzNnOmv/R1pWr5JyHerWdJ7cw4JDW+R8VaTb9x"
        "/vEOsJvGtBmQvknViFUTKuhlU3AE7s3U7ChS2+vJXzbsy9PvcFSJLLJlQerCWQLkiF9nzLPSf9JGCqjWJaSTpCopKloP9qQH"
        "BgVx8Hpa5F5KNWJKC432AadgI1yjrt6Rs/3NuACwVgkBstjca2s5XVQdY/E2YXcAgb2RGey4xYSpRYNKFQ1ArH79rLV72F1X"
        "V150Qzq+ihqTHxQwFLSd7QXy/RQLC+QdKd1UnY3n/ckuSSKE6z33zS2Io+TRT3uOGpNU6FaG5zTkoYM8G3nrH0oqqKuzZNBo";
    ValuesToSave v;
    // The save has no PlayedTime record, so this 8 must still be there after the load. A load that
    // first reset the record would lose it.
    v.PlayedTime = 8;
    EXPECT_EQ(v.LoadFromString(cipher, true), std::make_pair(100020030, 42));
    // The record started with the in-memory set, so this holds only if the check records were read
    // from the cipher text.
    EXPECT_TRUE(v.HoldsFileCheckValues());
    EXPECT_EQ(v.RateUs, 12);
    EXPECT_EQ(v.GameLaunchCount, 3.0);
    EXPECT_FALSE(v.Music);
    EXPECT_EQ(v.CurrentCoin, 42);
    EXPECT_EQ(v.MaxLevelPassed, "4.5");
    EXPECT_EQ(v.LevelsStars, MyJa::AddStringMJ("4.5", "0", MyJa::AddStringMJ("1", "3", "")));
    EXPECT_EQ(v.PlayedTime, 8);
    EXPECT_EQ(v.HintsCount, 5);
}

TEST_F(ValuesToSaveTest, FullRecordWithEveryLevelRoundTrips) {
    ValuesToSave v = Played();
    for (const std::string& name : LevelNames()) {
        // Played already put levels "1" and "4.5" in this table. Both are among the 47 names, so
        // the count of distinct levels at the end is still 47.
        v.LevelsStars = MyJa::AddStringMJ(name, "3", v.LevelsStars);
        v.LevelsCoins = MyJa::AddStringMJ(name, "125", v.LevelsCoins);
        v.LevelsHints = MyJa::AddStringMJ(name, "3", v.LevelsHints);
        v.LevelsHasSeen = MyJa::AddStringMJ(name, "1", v.LevelsHasSeen);
        v.LevelsOtherDetails = MyJa::AddStringMJ(name, "0", v.LevelsOtherDetails);
    }
    const std::string plain = v.SaveToString(false, 100020030, 0);
    // Each length byte carries seven bits. Two bytes reach 2^14 - 1 = 16383, so a text of 16384
    // bytes or more needs a third.
    ASSERT_GT(plain.size(), 16384u) << "a full save needs the three-byte length prefix";
    const std::string cipher = v.SaveToString(true, 100020030, 0);

    // The serialized save string inside the cipher: object string, then a 3-byte length.
    const std::string pass = game::MyText::Base64Decode(game::GameSettings::Get().SavePassphraseBase64);
    // This overload of AES_Decrypt works on bytes, and takes the password as the serialized form
    // of the pass phrase, not its bare characters.
    const auto password = MyUtilities::ToByteArray(SerialValue(pass));
    const auto inner = game::MyText::AES_Decrypt(MyUtilities::StringToByteArray(cipher), *password, 1000,
                                                 game::GameSettings::Get().SaveSalt);
    // Guards the reads below, which go as far as index 24.
    ASSERT_GT(inner.size(), 25u);
    EXPECT_EQ(inner[17], 6);
    // The length prefix starts at index 22. A set top bit means that another length byte follows,
    // so set, set, clear is a prefix of exactly three bytes.
    EXPECT_TRUE((inner[22] & 0x80) && (inner[23] & 0x80) && !(inner[24] & 0x80));

    ValuesToSave back;
    back.LoadFromString(cipher, true);
    EXPECT_EQ(Snapshot(back), Snapshot(v));
    EXPECT_EQ(MyJa::GetAllInDicFromMJ(back.LevelsStars)->size(), 47u);
}

TEST_F(ValuesToSaveTest, MissingMembersKeepTheirValuesAndUnknownRecordsAreIgnored) {
    // Names must match to the letter: the lower-case "music" holding an integer neither changes
    // Music nor counts as a wrong type for it.
    const std::string s = Saved({{"Music", false},
                                 {"NotAMember", std::int32_t{9}},
                                 {"CurrentCoin", std::int32_t{77}},
                                 {"music", std::int32_t{1}}});
    ValuesToSave v;
    v.PlayedTime = 99;  // not in the text: stays
    v.LoadFromString(s, false);
    EXPECT_FALSE(v.Music);
    EXPECT_EQ(v.CurrentCoin, 77);
    EXPECT_EQ(v.PlayedTime, 99);
    EXPECT_EQ(v.HintsCount, 5);
    // The text has no check records, so the in-memory set stays. A load does not put in either set
    // by itself.
    EXPECT_EQ(v.CheckStr, ValuesToSave::InMemoryCheckStr);
}

TEST_F(ValuesToSaveTest, LevelNamedLikeAMemberStaysInsideItsTable) {
    ValuesToSave v;
    // Each table is itself a marked string with records inside it. It is encoded as a whole before
    // it becomes a record's data, so its inner names do not show up when the outer string is
    // searched for members.
    v.LevelsStars = MyJa::AddStringMJ("CheckInt", "2", MyJa::AddStringMJ("Music", "3", ""));
    v.Music = true;
    const std::string s = v.SaveToString(false, 0, 0);
    ValuesToSave back;
    // Set to the opposite of the saved value, so that the check below passes only if the load
    // really wrote Music.
    back.Music = false;
    back.LoadFromString(s, false);
    EXPECT_TRUE(back.Music);
    EXPECT_EQ(back.CheckInt.Value(), ValuesToSave::InMemoryCheckInt);
    EXPECT_EQ(back.LevelsStars, v.LevelsStars);
    EXPECT_EQ(MyJa::GetDataFromField("Music", back.LevelsStars)->Data, "3");
}

TEST_F(ValuesToSaveTest, FirstRecordOfANameWins) {
    ValuesToSave v;
    // A later record of the same name is passed over, without an error: 1 is kept and 2 is
    // ignored.
    v.LoadFromString(Saved({{"RateUs", std::uint8_t{1}}, {"RateUs", std::uint8_t{2}}}), false);
    EXPECT_EQ(v.RateUs, 1);
}

TEST_F(ValuesToSaveTest, BrokenSaveStringsAreReported) {
    const std::string good = ValuesToSave{}.SaveToString(false, 5, 0);
    // The valid records without their header, so that in the cases with a damaged header nothing
    // else can be the reason for the failure.
    const std::string records = good.substr(15);
    // A header is digits only, so signs are refused even where a common number parser would take
    // "+0001" as 1. The version 9999999999 is all digits but exceeds 2147483647. In the last five
    // cases the data decodes well but has the wrong type, and no conversion is tried, not even
    // from 1 to true.
    const struct {
        const char* what;
        std::string text;
    } save_errors[] = {
        {"empty", ""},
        {"shorter than the header", "0000000000000"},
        {"letters in the version", "00000000x000000" + records},
        {"a sign in the count", "0000000000+0001" + records},
        {"a minus in the version", "-00000000100000" + records},
        {"version beyond 32 bits", "999999999900000" + records},
        {"header only", "000000000000000"},
        {"no markers after the header", "000000000000000plain text"},
        {"Music holds an integer", Saved({{"Music", std::int32_t{1}}})},
        {"CurrentCoin holds a float", Saved({{"CurrentCoin", 1.0f}})},
        {"checkFlo holds a double", Saved({{"checkFlo", 1.0}})},
        {"RateUs holds a bool", Saved({{"RateUs", true}})},
        {"GameVersionS holds an integer", Saved({{"GameVersionS", std::int32_t{3}}})},
    };
    for (const auto& c : save_errors) {
        // A new record for each case, since a failed load can leave some members changed.
        ValuesToSave v;
        EXPECT_THROW(v.LoadFromString(c.text, false), game::SaveError) << c.what;
    }
    // These fail while data is being decoded or decrypted, and are reported as CodecError. The cut
    // cipher text is 64 Base64 characters, which give 48 bytes, or three whole AES blocks of 16.
    // Its length alone therefore does not give it away.
    const struct {
        const char* what;
        std::string text;
        bool encrypted;
    } codec_errors[] = {
        {"data that is not Base64", "000000000000000" + MyJa::AddStringMJ("Music", "not base64!", ""), false},
        {"Base64 that is no stream", "000000000000000" + MyJa::AddStringMJ("Music", "AAAA", ""), false},
        {"a plain string read as encrypted", good, true},
        {"a cipher text cut short", ValuesToSave{}.SaveToString(true, 5, 0).substr(0, 64), true},
        {"an empty cipher text", "", true},
    };
    for (const auto& c : codec_errors) {
        ValuesToSave v;
        EXPECT_THROW(v.LoadFromString(c.text, c.encrypted), game::CodecError) << c.what;
    }
}

TEST_F(ValuesToSaveTest, AnotherPassPhraseOrAnEncryptedStringReadPlainFails) {
    const std::string cipher = Played().SaveToString(true, 0, 0);
    ValuesToSave v;
    // Only the failure matters here, not which kind of error reports it.
    EXPECT_ANY_THROW(v.LoadFromString(cipher, false));
    game::GameSettings other = game::GameSettings::Defaults();
    other.SavePassphraseBase64 = game::MyText::Base64Encode("another pass phrase, forty-two characters.");
    // The pass phrase is looked up when a load runs, so this change affects the next call even
    // though the record and the cipher text were made before it.
    game::GameSettings::Set(other);
    EXPECT_THROW(v.LoadFromString(cipher, true), game::CodecError);
}

TEST_F(ValuesToSaveTest, MembersReadBeforeAFaultKeepTheirNewValues) {
    // Member order decides: RateUs (5th) is read before the broken Music (7th); CurrentCoin after.
    const std::string s =
        Saved({{"CurrentCoin", std::int32_t{50}}, {"Music", std::int32_t{0}}, {"RateUs", std::uint8_t{2}}});
    ValuesToSave v;
    // A load goes through the members in their own order, not through the records as they stand in
    // the text, and stops at the first fault. CurrentCoin comes first in the text but is never
    // reached, while RateUs has already been set. Nothing is rolled back, so a caller that needs
    // all or nothing should load into a separate record.
    EXPECT_THROW(v.LoadFromString(s, false), game::SaveError);
    EXPECT_EQ(v.RateUs, 2);
    EXPECT_EQ(v.CurrentCoin, 0);
}

}  // namespace
