// The field-string codec: record layout, exact names, edits in place, and the parse's rules for
// duplicates, leftovers and damaged texts.
#include "game/progress/my_ja.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using game::FieldString;
using game::MyJa;

std::string R(std::string_view name, std::string_view data) {
    std::string r;
    r.append(MyJa::MjSta).append(name).append(MyJa::MjMid).append(data).append(MyJa::MjEnd);
    return r;
}

TEST(MyJa, RecordIsStartNameMiddleDataEnd) {
    EXPECT_EQ(MyJa::MjSta.size(), 21u);
    EXPECT_EQ(MyJa::MjMid.size(), 19u);
    EXPECT_EQ(MyJa::MjEnd.size(), 21u);
    EXPECT_EQ(MyJa::MjSta, "≡∩ε↨•δφ≡");
    EXPECT_EQ(MyJa::MjMid, "±∩ε↨•δφ±");
    EXPECT_EQ(MyJa::MjEnd, "≥∩ε↨•δφ≥");

    // Name 1 and data -1: 27 characters, 64 bytes of UTF-8.
    const std::string one = MyJa::AddStringMJ("1", "-1", "");
    EXPECT_EQ(one, R("1", "-1"));
    EXPECT_EQ(one.size(), 64u);

    EXPECT_EQ(MyJa::AddStringMJ("b", "2", one), one + R("b", "2"));
    EXPECT_EQ(MyJa::AddStringMJ("1", "9", one), one + R("1", "9")) << "no check for an existing name";
    EXPECT_EQ(MyJa::AddStringMJ("x", "", ""), R("x", ""));
    EXPECT_EQ(MyJa::AddStringMJ("", "data", one), one) << "an empty name adds nothing";
    EXPECT_EQ(MyJa::AddStringMJ(FieldString{"k", "v"}, one), one + R("k", "v"));

    const std::vector<FieldString> list{{"a", "1"}, {"", "skipped"}, {"c", "3"}};
    EXPECT_EQ(MyJa::AddStringMJ(list, "head"), "head" + R("a", "1") + R("c", "3"));
    EXPECT_EQ(MyJa::AddStringMJ(std::span<const FieldString>{}, "head"), "head");
}

TEST(MyJa, NamesMatchExactlyBetweenTheMarkers) {
    const std::string text = R("11", "eleven") + R("21", "twenty-one") + R("Music", "m") + R("1", "one");
    ASSERT_TRUE(MyJa::GetDataFromField("1", text));
    EXPECT_EQ(*MyJa::GetDataFromField("1", text), (FieldString{"1", "one"}));
    EXPECT_EQ(MyJa::GetDataFromField("21", text)->Data, "twenty-one");
    EXPECT_FALSE(MyJa::GetDataFromField("music", text)) << "names are case-sensitive";
    EXPECT_FALSE(MyJa::GetDataFromField("2", text));

    EXPECT_TRUE(MyJa::ContainsFieldName("11", text));
    EXPECT_FALSE(MyJa::ContainsFieldName("111", text));
    EXPECT_FALSE(MyJa::ContainsFieldName("1", R("11", "x")));
}

TEST(MyJa, GetDataFromFieldNoneAndEmptyCases) {
    const std::string a = R("a", "1");
    EXPECT_FALSE(MyJa::GetDataFromField("", R("", "x")));
    EXPECT_FALSE(MyJa::GetDataFromField("a", ""));
    // The start of a record but no end marker anywhere in the text: none.
    const std::string open = std::string(MyJa::MjSta) + "a" + std::string(MyJa::MjMid) + "1";
    EXPECT_FALSE(MyJa::GetDataFromField("a", open));
    // An end marker only before the record: the record is found, with empty data.
    const std::string late = a + std::string(MyJa::MjSta) + "b" + std::string(MyJa::MjMid) + "2";
    ASSERT_TRUE(MyJa::GetDataFromField("b", late));
    EXPECT_EQ(MyJa::GetDataFromField("b", late)->Data, "");
    // The first record of a name wins.
    EXPECT_EQ(MyJa::GetDataFromField("a", a + R("a", "2"))->Data, "1");
}

TEST(MyJa, EditStringMJRewritesInPlaceOrAppends) {
    const std::string base = R("1", "-1") + R("2", "-1") + R("3", "0");
    EXPECT_EQ(MyJa::EditStringMJ("2", "3", base), R("1", "-1") + R("2", "3") + R("3", "0"));
    EXPECT_EQ(MyJa::EditStringMJ("4", "0", base), base + R("4", "0"));

    // Twice with the same data: both copies change. With other data: only copies of the first.
    EXPECT_EQ(MyJa::EditStringMJ("a", "9", R("a", "1") + R("b", "0") + R("a", "1")),
              R("a", "9") + R("b", "0") + R("a", "9"));
    EXPECT_EQ(MyJa::EditStringMJ("a", "9", R("a", "1") + R("a", "2") + R("a", "1")),
              R("a", "9") + R("a", "2") + R("a", "9"));

    // An empty name: no record is found, and adding one with an empty name adds nothing.
    EXPECT_EQ(MyJa::EditStringMJ("", "x", base), base);
    EXPECT_EQ(MyJa::EditStringMJ("", "x", base + R("", "old")), base + R("", "old"));
    EXPECT_EQ(MyJa::EditStringMJ("a", "1", ""), R("a", "1"));
    // A first record with no end marker after it: nothing matches, the text stays.
    const std::string open = R("z", "0") + std::string(MyJa::MjSta) + "a" + std::string(MyJa::MjMid) + "1";
    EXPECT_EQ(MyJa::EditStringMJ("a", "5", open), open);
}

TEST(MyJa, ParseKeepsDuplicatesInTheListAndTheFirstInTheMap) {
    const std::string text = R("a", "1") + R("b", "2") + R("a", "3") + R("", "empty name");
    const auto list = MyJa::GetAllFromMJ(text);
    ASSERT_TRUE(list);
    EXPECT_EQ(*list, (std::vector<FieldString>{{"a", "1"}, {"b", "2"}, {"a", "3"}, {"", "empty name"}}));
    const auto map = MyJa::GetAllInDicFromMJ(text);
    ASSERT_TRUE(map);
    EXPECT_EQ(*map, (std::map<std::string, std::string>{{"a", "1"}, {"b", "2"}, {"", "empty name"}}));
}

TEST(MyJa, ParseIsNoneWithoutAllThreeMarkers) {
    const std::string sta(MyJa::MjSta), mid(MyJa::MjMid), end(MyJa::MjEnd);
    for (const std::string& text : {std::string(), std::string("plain text, no records"),
                                    sta + "a" + mid + "1", sta + "a" + end, "a" + mid + "1" + end}) {
        EXPECT_FALSE(MyJa::GetAllFromMJ(text)) << text;
        EXPECT_FALSE(MyJa::GetAllInDicFromMJ(text)) << text;
    }
    // All three markers but in an order that makes no record: an empty result, not none.
    const std::string backwards = end + mid + sta;
    ASSERT_TRUE(MyJa::GetAllFromMJ(backwards));
    EXPECT_TRUE(MyJa::GetAllFromMJ(backwards)->empty());
    ASSERT_TRUE(MyJa::GetAllInDicFromMJ(backwards));
    EXPECT_TRUE(MyJa::GetAllInDicFromMJ(backwards)->empty());
}

TEST(MyJa, ParseSkipsTextAroundRecordsAndStopsAtAnIncompleteOne) {
    const std::string sta(MyJa::MjSta), mid(MyJa::MjMid), end(MyJa::MjEnd);
    struct Case {
        std::string text;
        std::vector<FieldString> want;
    };
    const Case cases[] = {
        {"lead" + R("a", "1") + "between" + R("b", "2") + "trail", {{"a", "1"}, {"b", "2"}}},
        {R("a", "1") + sta + "b" + mid + "no end", {{"a", "1"}}},
        {R("a", "1") + sta + "b", {{"a", "1"}}},
        // A name runs to the first middle marker, whatever lies in it.
        {sta + "x" + end + sta + "y" + mid + "d" + end, {{"x" + end + sta + "y", "d"}}},
        // Data runs to the first end marker after the middle one.
        {sta + "n" + mid + "d" + mid + "e" + end, {{"n", "d" + mid + "e"}}},
    };
    for (const Case& c : cases) {
        const auto list = MyJa::GetAllFromMJ(c.text);
        ASSERT_TRUE(list) << c.text;
        EXPECT_EQ(*list, c.want) << c.text;
    }
}

TEST(MyJa, TextLeftBeforeACutRecordJoinsWhatFollowsIt) {
    // The parse cuts a record out and keeps what came before it, so the front half of a start
    // marker before one record and the back half after it make a new start marker.
    const std::string sta(MyJa::MjSta);
    const std::string front = sta.substr(0, 8), back = sta.substr(8);
    const std::string text =
        front + R("a", "1") + back + "b" + std::string(MyJa::MjMid) + "2" + std::string(MyJa::MjEnd);
    const auto list = MyJa::GetAllFromMJ(text);
    ASSERT_TRUE(list);
    EXPECT_EQ(*list, (std::vector<FieldString>{{"a", "1"}, {"b", "2"}}));
    EXPECT_EQ(MyJa::GetAllInDicFromMJ(text)->at("b"), "2");
}

}  // namespace
