// The value serializer of the save file, byte for byte, and its Base64 carrier: the worked example,
// every kind's record, the length prefixes, round trips, and the streams and texts it must refuse.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "game/shared/my_text.hpp"
#include "game/shared/my_utilities.hpp"

namespace {

using game::CodecError;
using game::MyUtilities;
using game::SerialValue;
using Bytes = std::vector<std::uint8_t>;

// Seventeen bytes open each stream: a one-byte record type 0, then four little-endian 32-bit
// numbers, namely root id 1, header id -1, major version 1 and minor version 0. The first byte
// after them is therefore at offset 17, which the offsets in the tests below count from.
const Bytes kHeader{0x00, 0x01, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF,
                    0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};

// Dereferences the optional unchecked, so the argument must hold a value; the absent case is
// tested on ToByteArray directly.
Bytes Serialize(const SerialValue& v) {
    return *MyUtilities::ToByteArray(v);
}

// Joins the parts in the order given, adding no separators or lengths, so that an expected stream
// can be written field by field.
Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Gives the characters alone, with no terminating zero and no length prefix; the caller writes the
// length byte before it.
Bytes Ascii(std::string_view s) {
    return Bytes(s.begin(), s.end());
}

// The stream of a number or bool, built from the record layout.
Bytes ClassStream(std::string_view class_name, std::uint8_t code, const Bytes& value) {
    // The name length is written as a single byte, which is a correct prefix only below 128; the
    // longest name used here, System.Boolean, has 14 letters. With a name of n bytes and a value
    // of v bytes the stream comes to 38 + n + v bytes, for example 38 + 12 + 4 = 54 for an Int32.
    return Cat({kHeader,
                {0x04, 0x01, 0x00, 0x00, 0x00, static_cast<std::uint8_t>(class_name.size())},
                Ascii(class_name),
                {0x01, 0x00, 0x00, 0x00, 0x07},
                Ascii("m_value"),
                {0x00, code},
                value,
                {0x0B}});
}

// The expected bytes are spelled out here instead of coming from ClassStream, so a mistake in that
// helper cannot hide a mistake in the serializer.
TEST(ObjectStream, TheInteger5IsTheWorkedExample) {
    const Bytes expected = Cat({kHeader,
                                {0x04, 0x01, 0x00, 0x00, 0x00, 0x0C},
                                Ascii("System.Int32"),
                                {0x01, 0x00, 0x00, 0x00, 0x07},
                                Ascii("m_value"),
                                {0x00, 0x08, 0x05, 0x00, 0x00, 0x00, 0x0B}});
    ASSERT_EQ(expected.size(), 54u);
    EXPECT_EQ(Serialize(std::int32_t{5}), expected);
    const std::string text = MyUtilities::ObjectToString(std::int32_t{5});
    EXPECT_EQ(text, "AAEAAAD/////AQAAAAAAAAAEAQAAAAxTeXN0ZW0uSW50MzIBAAAAB21fdmFsdWUACAUAAAAL");
    // 54 bytes are 18 full groups of three, each giving four characters, so the text has 72 and
    // needs no fill.
    EXPECT_EQ(text.size(), 72u);
    EXPECT_EQ(std::get<std::int32_t>(MyUtilities::StringToObject(text)), 5);
}

TEST(ObjectStream, EveryKindHasItsClassRecord) {
    // Values are stored low byte first: -2 is 0xFFFFFFFE and begins with FE, 1.0f is 0x3F800000
    // and ends with 3F, and -2.5 is 0xC004000000000000 and ends with 04 C0.
    EXPECT_EQ(Serialize(std::int32_t{-2}), ClassStream("System.Int32", 8, {0xFE, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(Serialize(1.0f), ClassStream("System.Single", 11, {0x00, 0x00, 0x80, 0x3F}));
    EXPECT_EQ(Serialize(-2.5), ClassStream("System.Double", 6, {0, 0, 0, 0, 0, 0, 0x04, 0xC0}));
    EXPECT_EQ(Serialize(true), ClassStream("System.Boolean", 1, {0x01}));
    EXPECT_EQ(Serialize(false), ClassStream("System.Boolean", 1, {0x00}));
    EXPECT_EQ(Serialize(std::uint8_t{200}), ClassStream("System.Byte", 2, {200}));
    // A text has no class or member name: its record is type 6, the object id, the length prefix
    // and the bytes, followed by the same end byte 0B.
    EXPECT_EQ(Serialize(std::string("abc")),
              Cat({kHeader, {0x06, 0x01, 0x00, 0x00, 0x00, 0x03}, Ascii("abc"), {0x0B}}));
}

TEST(ObjectStream, ByteCounts) {
    // 17 header bytes, 1 record type, 4 for the id, 1 length byte of zero and 1 end byte make 24;
    // "abc" adds three.
    EXPECT_EQ(Serialize(std::string()).size(), 24u);
    EXPECT_EQ(Serialize(std::string("abc")).size(), 27u);
    // An integer takes four bytes whatever its value, so the extremes give the same size as zero.
    for (std::int32_t v :
         {0, 1, -1, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()})
        EXPECT_EQ(Serialize(v).size(), 54u) << v;
}

TEST(ObjectStream, LengthPrefixGrowsAt128And16384Bytes) {
    struct Case {
        std::size_t length;
        Bytes prefix;
    };
    // The prefix holds seven bits per byte, lowest group first, with the top bit set on every byte
    // but the last. 300 is 2 * 128 + 44, so it becomes 0x2C | 0x80 = 0xAC and then 0x02. 127 and
    // 16383 are the largest lengths that fit one and two bytes.
    const Case cases[] = {
        {127, {0x7F}},         {128, {0x80, 0x01}},         {300, {0xAC, 0x02}},
        {16383, {0xFF, 0x7F}}, {16384, {0x80, 0x80, 0x01}},
    };
    for (const Case& c : cases) {
        const std::string text(c.length, 'q');
        const Bytes stream = Serialize(text);
        // 17 is the header, 5 the record type and object id, and the final 1 the end byte; the
        // prefix thus begins at byte 22.
        ASSERT_EQ(stream.size(), 17 + 5 + c.prefix.size() + c.length + 1) << c.length;
        EXPECT_EQ(Bytes(stream.begin() + 22, stream.begin() + 22 + static_cast<long>(c.prefix.size())),
                  c.prefix)
            << c.length;
        EXPECT_EQ(MyUtilities::FromByteArrayAs<std::string>(stream), text) << c.length;
    }
    // The count is of UTF-8 bytes: 64 two-byte letters make 128.
    std::string umlauts;
    // Each pass adds one letter of two bytes. A count of letters would give the single byte 0x40
    // instead of 80 01.
    for (int i = 0; i < 64; ++i) umlauts += "\xC3\xA4";
    EXPECT_EQ(Serialize(umlauts)[22], 0x80);
    EXPECT_EQ(Serialize(umlauts)[23], 0x01);
}

TEST(ObjectStream, EveryKindRoundTrips) {
    // The literal is split before "e" because a hex escape takes in every hex digit that follows
    // it. The text with an inner zero is given its length of 10, as the constructor would
    // otherwise stop at the zero.
    const SerialValue values[] = {
        std::string(),
        std::string("Gr\xC3\xBC\xC3\x9F"
                    "e \xE2\x89\xA1\xE2\x88\xA9 markers"),
        std::string("nul\0inside", 10),
        std::int32_t{0},
        std::numeric_limits<std::int32_t>::min(),
        std::numeric_limits<std::int32_t>::max(),
        -0.0f,
        std::numeric_limits<float>::denorm_min(),
        std::numeric_limits<float>::infinity(),
        std::numeric_limits<float>::quiet_NaN(),
        123.456,
        -std::numeric_limits<double>::infinity(),
        std::numeric_limits<double>::max(),
        true,
        false,
        std::uint8_t{0},
        std::uint8_t{255},
    };
    for (const SerialValue& v : values) {
        const SerialValue back = MyUtilities::StringToObject(MyUtilities::ObjectToString(v));
        // The kinds must agree before the values are compared: std::get on `back` throws if it
        // holds another alternative than `v`.
        ASSERT_EQ(back.index(), v.index());
        // Floats are compared by their bits, so that -0 and NaN count.
        if (const float* f = std::get_if<float>(&v))
            EXPECT_EQ(std::bit_cast<std::uint32_t>(std::get<float>(back)), std::bit_cast<std::uint32_t>(*f));
        else if (const double* d = std::get_if<double>(&v))
            EXPECT_EQ(std::bit_cast<std::uint64_t>(std::get<double>(back)), std::bit_cast<std::uint64_t>(*d));
        else
            EXPECT_EQ(back, v);
    }
}

TEST(ObjectStream, AbsentValuesAndKinds) {
    // ToByteArray can report an absent value as an empty optional, but ObjectToString returns a
    // text and so has to throw.
    EXPECT_FALSE(MyUtilities::ToByteArray(std::nullopt).has_value());
    EXPECT_THROW(MyUtilities::ObjectToString(std::nullopt), CodecError);

    const Bytes number = Serialize(std::int32_t{7});
    // The kind asked for must be exactly the one stored. Nothing is converted, not even an integer
    // to a float or the text "7" to a number.
    EXPECT_EQ(MyUtilities::FromByteArrayAs<std::int32_t>(number), 7);
    EXPECT_THROW(MyUtilities::FromByteArrayAs<float>(number), CodecError);
    EXPECT_THROW(MyUtilities::FromByteArrayAs<std::string>(number), CodecError);
    EXPECT_THROW(MyUtilities::FromByteArrayAs<std::int32_t>(Serialize(std::string("7"))), CodecError);
    // A try block is used because EXPECT_THROW checks only the type of the exception, and the
    // message must name both kinds.
    try {
        MyUtilities::FromByteArrayAs<double>(Serialize(true));
        FAIL() << "a bool read as a double";
    } catch (const CodecError& e) {
        EXPECT_STREQ(e.what(), "serialized value: expected double float, found bool");
    }
}

// A copy of `stream` with bytes from `at` on replaced by `with` (and the rest kept).
Bytes Patch(Bytes stream, std::size_t at, const Bytes& with) {
    // Overwrites in place, so the length stays the same and `at` plus the size of `with` must not
    // exceed the stream. The stream is taken by value, which leaves the caller's bytes as they
    // were for the next case.
    std::copy(with.begin(), with.end(), stream.begin() + static_cast<long>(at));
    return stream;
}

TEST(ObjectStream, RefusesEverythingElse) {
    const Bytes text = Serialize(std::string("abc"));  // 17: 06, 18: id, 22: 03 'abc', 26: 0B
    const Bytes number = Serialize(std::int32_t{5});   // 22: class name, 35: count, 39: member, 47: kind
    // System.Boolean is two letters longer than System.Int32, which moves the value from byte 49
    // to byte 51.
    const Bytes flag = Serialize(true);                // 51: the value
    // Ends just before the length at byte 22, so that a case can supply a prefix of its own.
    const Bytes text_to_prefix(text.begin(), text.begin() + 22);
    // Each case names the fault it is refused for, so that a stream refused for another reason fails.
    struct Case {
        Bytes stream;
        const char* message;
    };
    // A length prefix of 4 on "abc" swallows the end byte, so the end record is sought at byte 27,
    // past the data. FF FF FF FF 07 is 2^31 - 1, a permitted length that the data cannot fill,
    // while 80 80 80 80 08 is one more and is refused as a number. 83 00 spells 3 in two bytes
    // where one is enough.
    const Case cases[] = {
        {{}, "no data"},
        {kHeader, "record type runs past the end of the data at byte 17"},
        {Patch(text, 0, {0x01}), "record type of the stream header 1 (expected 0) at byte 0"},
        {Patch(text, 1, {0x02}), "root id 2 (expected 1) at byte 1"},
        {Patch(text, 5, {0x00}), "header id -256 (expected -1) at byte 5"},
        {Patch(text, 9, {0x02}), "major version 2 (expected 1) at byte 9"},
        {Patch(text, 13, {0x01}), "minor version 1 (expected 0) at byte 13"},
        // A class with members and types outside the system library, and an array record.
        {Patch(number, 17, {0x05}), "record type 5 is neither a text nor a stored number at byte 17"},
        {Patch(text, 17, {0x07}), "record type 7 is neither a text nor a stored number at byte 17"},
        {Patch(text, 18, {0x02}), "object id 2 (expected 1) at byte 18"},
        {Patch(number, 18, {0x02}), "object id 2 (expected 1) at byte 18"},
        {Patch(number, 23, Ascii("System.Int64")), "class \"System.Int64\" is not a stored value at byte 22"},
        {Patch(number, 48, {0x0B}), "primitive type of System.Int32 11 (expected 8) at byte 48"},
        {Patch(number, 35, {0x02}), "member count 2 (expected 1) at byte 35"},
        {Patch(number, 40, Ascii("M")), "the member is not m_value at byte 39"},
        {Patch(number, 47, {0x01}), "member kind 1 (expected 0) at byte 47"},
        {Patch(flag, 51, {0x02}), "bool value 2 is neither 0 nor 1 at byte 51"},
        {Patch(text, 26, {0x0C}), "record type of the message end 12 (expected 11) at byte 26"},
        {Cat({text, {0x00}}), "data after the message end at byte 27"},
        {Cat({text, {0x0B}}), "data after the message end at byte 27"},
        {Patch(text, 22, {0x04}), "record type of the message end runs past the end of the data at byte 27"},
        {Cat({text_to_prefix, {0xFF, 0xFF, 0xFF, 0xFF, 0x07}, Ascii("abc"), {0x0B}}),
         "text runs past the end of the data at byte 27"},
        {Cat({text_to_prefix, {0x80, 0x80, 0x80, 0x80, 0x08}}), "length of text beyond 2^31 - 1 at byte 22"},
        {Cat({text_to_prefix, {0x80, 0x80, 0x80, 0x80, 0x80, 0x00}}),
         "length of text longer than five bytes at byte 22"},
        {Cat({text_to_prefix, {0x80, 0x80}}), "length of text runs past the end of the data at byte 24"},
        {Cat({text_to_prefix, {0x83, 0x00}, Ascii("abc"), {0x0B}}), "overlong length of text at byte 22"},
    };
    for (const Case& c : cases) {
        try {
            MyUtilities::FromByteArray(c.stream);
            // Unlike FAIL, this does not leave the test, so the remaining cases still run.
            ADD_FAILURE() << "read: " << c.message;
        } catch (const CodecError& e) {
            EXPECT_EQ(e.what(), "serialized value: " + std::string(c.message));
        }
    }

    // Every cut short stream, of every kind, is refused rather than read past its end.
    for (const SerialValue& v :
         {SerialValue(std::string(200, 'x')), SerialValue(1.5), SerialValue(std::uint8_t{1})}) {
        // The text of 200 bytes has a two-byte length prefix, so one of the cuts falls inside the
        // prefix itself.
        const Bytes whole = Serialize(v);
        for (std::size_t n = 0; n < whole.size(); ++n)
            EXPECT_THROW(MyUtilities::FromByteArray(std::span(whole.data(), n)), CodecError) << n;
    }
    // The first text is well-formed Base64 but yields only three bytes, too few for the header.
    // The second fails earlier: without its space it has nine characters, which is no multiple of
    // four.
    EXPECT_THROW(MyUtilities::StringToObject("AAEA"), CodecError);
    EXPECT_THROW(MyUtilities::StringToObject("not base64"), CodecError);
}

TEST(Base64, StandardAlphabetAndFill) {
    struct Case {
        std::string bytes, text;
    };
    // One byte left over gives two characters and "==", two give three and "=". The last two cases
    // reach "+" and "/", the final two characters of the alphabet.
    const Case cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foobar", "Zm9vYmFy"},
        {"\xFB\xEF\xBE", "++++"},
        {"\xFF\xFF", "//8="},
    };
    for (const Case& c : cases) {
        const Bytes bytes(c.bytes.begin(), c.bytes.end());
        EXPECT_EQ(MyUtilities::ByteArrayToString(bytes), c.text) << c.text;
        EXPECT_EQ(MyUtilities::StringToByteArray(c.text), bytes) << c.text;
    }
    // Whitespace anywhere is no part of the text, not even inside the fill.
    EXPECT_EQ(MyUtilities::StringToByteArray(" Zm9v\r\nYm\tE =\n"), Ascii("fooba"));
    // Whitespace alone counts as an empty text and gives empty data, not an error.
    EXPECT_EQ(MyUtilities::StringToByteArray(" \n"), Bytes{});
}

TEST(Base64, RefusesBadTexts) {
    using namespace std::string_literals;
    // These cover missing, surplus and misplaced fill, data after the fill, and characters outside
    // the alphabet, among them "-" and "_" of the URL-safe variant. A vertical tab is not skipped
    // as whitespace. The s suffix keeps the inner zero, so that text really has four characters.
    for (const std::string& bad :
         {"Zg"s, "Zg="s, "Zm9vY"s, "Z==="s, "===="s, "Zg==Zg=="s, "Zm=v"s, "Zm9v="s, "Zm9v===="s, "Zm9-"s,
          "Zm9_"s, "Zm9."s, "Zm\0v"s, "Zm\xC3\xA4"s, "Zm9v\v"s})
        EXPECT_THROW(MyUtilities::StringToByteArray(bad), CodecError) << bad;
}

TEST(Base64, LongDataRoundTrips) {
    Bytes big(3 * (std::size_t{1} << 20) + 7);
    // i * 7 alone repeats every 256 bytes; the shifted term changes every 512, so neighbouring
    // blocks differ and a swapped or repeated block would show.
    for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<std::uint8_t>(i * 7 + (i >> 9));
    const std::string text = MyUtilities::ByteArrayToString(big);
    // Rounds up to whole groups: 3145735 bytes make 1048579 groups and 4194316 characters. One
    // byte is left over for the last group, hence the fill at the end.
    ASSERT_EQ(text.size(), (big.size() + 2) / 3 * 4);
    EXPECT_EQ(text.substr(text.size() - 4, 4).back(), '=');
    EXPECT_EQ(MyUtilities::StringToByteArray(text), big);
}

}  // namespace
