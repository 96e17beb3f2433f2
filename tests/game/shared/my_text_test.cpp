// The save cipher against vectors made with an independent PBKDF2 and AES, its refusals, Base64 of
// texts, version numbers, the text cut, the date text and the random texts.
#include "game/shared/my_text.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <ctime>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "game/shared/game_settings.hpp"
#include "game/shared/my_math.hpp"
#include "game/shared/my_utilities.hpp"

namespace {

using game::CodecError;
using game::GameSettings;
using game::MyText;
using game::MyUtilities;
using Bytes = std::vector<std::uint8_t>;

// The pass phrase the game ships with (its settings hold it in Base64).
constexpr const char* kShippedPhrase = "ryicov446osiINU6lXyWNqo92q58agTHVbrk4keqnu";
// A second salt, different from the default one, to show that the salt takes part in making the
// key.
constexpr std::array<std::uint8_t, 8> kOtherSalt{0, 1, 2, 3, 4, 5, 6, 7};

// Turns pairs of hex digits into bytes, so "ff0080" gives 255, 0 and 128. The loop condition needs
// two digits to be left, so a single last digit is dropped.
Bytes Hex(std::string_view hex) {
    Bytes out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(static_cast<std::uint8_t>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
    return out;
}

// GoogleTest builds a new fixture object for each test, so every test starts with the default salt
// whatever an earlier one chose.
class Cipher : public ::testing::Test {
  protected:
    // The change lasts for the rest of the test, and later calls pick it up because they pass
    // salt_.
    void UseSalt(const std::array<std::uint8_t, 8>& salt) { salt_ = salt; }
    game::CipherSalt salt_ = GameSettings::Defaults().SaveSalt;
};

// Made with Python's hashlib.pbkdf2_hmac and the cryptography package from the serialized text and
// password (object-string streams), with the shipped salt unless noted.
struct TextVector {
    std::string text, password;
    int iterations;
    // True selects kOtherSalt for the row, false the default salt.
    bool other_salt;
    const char* cipher;
};

// The cipher text of "abc" is 44 Base64 characters, or 32 bytes: two AES blocks for three letters,
// because the serialized form adds its own bytes around the text. The last row repeats "abc" with
// the other salt and shares nothing with the earlier result. Literals are split after an escape
// such as \x9F when the next letter is a hex digit, which the escape would otherwise swallow.
const TextVector kTextVectors[] = {
    {"", "pw", 1000, false, "sjWGDTKV6sVylG9UamCV18nJebBsFcpUoYNUISufBq8="},
    {"abc", "pw", 1000, false, "sjWGDTKV6sVylG9UamCV141pe6HdqGTJlbcLFOyd+xk="},
    {"000000000100000Hello, save file!", kShippedPhrase, 1000, false,
     "GPNdbD8tU44HEHXHcyTX89AG5oIRb58kMYngB0XDozCBXnYynOUH0+0OFSMOmxZXXN2yk8ixs1fAk99XjirZng=="},
    {"Gr\xC3\xBC\xC3\x9F"
     "e \xE2\x89\xA1\xE2\x88\xA9\xCE\xB5 \xC2\xB1 \xE2\x89\xA5 stars",
     "p\xC3\xA4ss", 1, false,
     "T0wM7cOY0ZU0jEXP4xBTuyYlPY5459Cym+6jZpAGAtqaEO5MnakcQ5ISZMqd9HBP+LtUldTNeD/kacyM4R/fjA=="},
    {std::string(130, 'x'), kShippedPhrase, 5000, false,
     "7U7uNYtKy7YLKYaOsjOe/"
     "xsSjswCL6Qn1lb3SMONL7Vx3GXk9q3VN3PwB2GFfBZN5TNBAhmuyGuahA374h5jIGw1c7NZGQYw6J4gC7Ba"
     "OY/"
     "GhiT4aSQsf9oUEkOXtMvZNevnVC1mpGvKUuFahKa1qjuuRovX6x8Em3wTUcRJBaVbXM2UVW7q4jni89BYsyqfUfwRyumsvrY7zEYL"
     "1+oB6w=="},
    {"abc", "pw", 1000, true, "IGSybIFERzMNnJLU9HPB0q/As0W9+nh/HdiaaAKsyKA="},
};

// Both directions are held against the fixed vectors. A round trip alone would also pass if
// encryption and decryption had the same mistake, and existing saves could then no longer be read.
TEST_F(Cipher, TextsMatchTheIndependentVectors) {
    for (const TextVector& v : kTextVectors) {
        // The salt is set for every row, since the row before may have left the other one in
        // place.
        UseSalt(v.other_salt ? kOtherSalt : GameSettings::Defaults().SaveSalt);
        EXPECT_EQ(MyText::AES_Encrypt(v.text, v.password, v.iterations, salt_), v.cipher) << v.text;
        EXPECT_EQ(MyText::AES_Decrypt(v.cipher, v.password, v.iterations, salt_), v.text) << v.text;
    }
}

// The byte overloads encrypt the data as it is, without the serialized form that texts get.
TEST_F(Cipher, BytesMatchTheIndependentVectors) {
    struct ByteVector {
        // Plain data, password and cipher text are all hex digits here and pass through Hex before
        // use.
        const char *plain, *password;
        int iterations;
        bool other_salt;
        const char* cipher;
    };
    // Padding adds 1 to 16 bytes, up to the next full block. The 16 bytes of the second row
    // therefore give 32, the 40 bytes of the third give 48, and the 11 bytes of the last give 16.
    const ByteVector vectors[] = {
        {"", "", 1, false, "0f4c634f7830fefa6aa56434b68e4648"},
        {"000102030405060708090a0b0c0d0e0f", "6b6579", 1000, false,
         "02560f10a6d0669f239160d32a60b43a036c01ceb544246013bf136ea8997edb"},
        {"000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f2021222324252627", "ff0080", 2,
         false,
         "9133c85eea6bea56edbe947c98c8346a851c5f3f5534e55ba199cfadf685719f9de6bb008d1432fd22ebf82d0ac586f5"},
        {"706c61696e206279746573", "736563726574", 10, true, "f69370bda3f695cae574539ef5766973"},
    };
    for (const ByteVector& v : vectors) {
        UseSalt(v.other_salt ? kOtherSalt : GameSettings::Defaults().SaveSalt);
        EXPECT_EQ(MyText::AES_Encrypt(Hex(v.plain), Hex(v.password), v.iterations, salt_), Hex(v.cipher))
            << v.plain;
        EXPECT_EQ(MyText::AES_Decrypt(Hex(v.cipher), Hex(v.password), v.iterations, salt_), Hex(v.plain))
            << v.plain;
    }
}

// Nothing random goes into the cipher text, so equal inputs give equal output, and one changed
// letter is enough to give another.
TEST_F(Cipher, SameTextTwiceGivesTheSameCipherText) {
    const std::string a = MyText::AES_Encrypt("a save string", kShippedPhrase, 1000, salt_);
    EXPECT_EQ(MyText::AES_Encrypt("a save string", kShippedPhrase, 1000, salt_), a);
    EXPECT_NE(MyText::AES_Encrypt("a save strinG", kShippedPhrase, 1000, salt_), a);
}

// Key material comes from the pass phrase, the salt and the iteration count together, so a save
// opens only when all three are those it was written with. A wrong key has to end in an exception,
// not in a garbled text.
TEST_F(Cipher, AnotherPassPhraseSaltOrCountFails) {
    const std::string cipher = MyText::AES_Encrypt("a save string", kShippedPhrase, 1000, salt_);
    EXPECT_THROW(MyText::AES_Decrypt(cipher, "another phrase", 1000, salt_), CodecError);
    EXPECT_THROW(MyText::AES_Decrypt(cipher, kShippedPhrase, 999, salt_), CodecError);
    // The salt changes only now, because the cipher text above has to be made with the default
    // one.
    UseSalt(kOtherSalt);
    EXPECT_THROW(MyText::AES_Decrypt(cipher, kShippedPhrase, 1000, salt_), CodecError);
}

TEST_F(Cipher, DamagedCipherTextsFail) {
    const std::string cipher = MyText::AES_Encrypt("a save string", "pw", 10, salt_);
    Bytes bytes = MyUtilities::StringToByteArray(cipher);
    // Encodes the altered bytes as Base64 again, so what fails is the decryption and not the
    // decoding of the text.
    const auto decrypt = [this](const Bytes& b) {
        return MyText::AES_Decrypt(MyUtilities::ByteArrayToString(b), "pw", 10, salt_);
    };
    // The unchanged bytes must pass first; otherwise the failures below would prove nothing.
    ASSERT_EQ(decrypt(bytes), "a save string");

    Bytes last_block = bytes;
    // One flipped bit in a cipher block scrambles that whole block when it is decrypted.
    last_block.back() ^= 0x01;  // the padding
    EXPECT_THROW(decrypt(last_block), CodecError);
    Bytes first_block = bytes;
    first_block[0] ^= 0x01;  // garbles the stream header
    EXPECT_THROW(decrypt(first_block), CodecError);
    // One byte less is no longer a multiple of the 16-byte block.
    EXPECT_THROW(decrypt(Bytes(bytes.begin(), bytes.end() - 1)), CodecError);
    // A whole block less still has a valid length, but the data now ends inside the text, where no
    // padding is found.
    EXPECT_THROW(decrypt(Bytes(bytes.begin(), bytes.end() - 16)), CodecError);
    EXPECT_THROW(decrypt(Bytes{}), CodecError);
    EXPECT_THROW(MyText::AES_Decrypt(cipher.substr(1), "pw", 10, salt_), CodecError);  // not Base64 any more

    // Well padded, but what was encrypted is no serialized text.
    const std::string bare = MyUtilities::ByteArrayToString(
        MyText::AES_Encrypt(Bytes{'h', 'i'}, *MyUtilities::ToByteArray(std::string("pw")), 10, salt_));
    // Decryption itself succeeds here, so the refusal has to come from the step that reads the
    // text back out.
    EXPECT_THROW(MyText::AES_Decrypt(bare, "pw", 10, salt_), CodecError);

    // PBKDF2 needs at least one iteration, so zero and negative counts are refused in both
    // directions.
    EXPECT_THROW(MyText::AES_Encrypt("text", "pw", 0, salt_), CodecError);
    EXPECT_THROW(MyText::AES_Decrypt(cipher, "pw", -1, salt_), CodecError);
}

// Three bytes become four characters; two bytes, such as the UTF-8 form of one accented letter,
// become three characters and one equals sign.
TEST(MyTextBase64, TextsAreTheirUtf8Bytes) {
    EXPECT_EQ(MyText::Base64Encode("Man"), "TWFu");
    EXPECT_EQ(MyText::Base64Encode("\xC3\xA4"), "w6Q=");
    EXPECT_EQ(MyText::Base64Decode("w6Q="), "\xC3\xA4");
    EXPECT_EQ(MyText::Base64Decode(MyText::Base64Encode("")), "");
    // A line break inside the text is skipped when decoding.
    EXPECT_EQ(MyText::Base64Decode("TW\nFu"), "Man");
    // Three characters without padding are refused, and so is a sign outside the alphabet.
    EXPECT_THROW(MyText::Base64Decode("TWF"), CodecError);
    EXPECT_THROW(MyText::Base64Decode("TW!u"), CodecError);
}

TEST(GameVersionToInt, DottedParts) {
    const std::pair<const char*, std::int32_t> cases[] = {
        {"", 0},
        {"3", 300000000},
        {"1.x.5", 100000050},
        {"1.2.3", 100020030},
        {"2.0", 200000000},
        {"1.2.3.4", 100020034},
        {"1.2.3.4.9", 100020034},  // a fifth part is not read
        {"0.0.1", 10},
        {"1..2", 100000000},  // an empty part ends the reading
        {".5", 0},
        {"1.-2", 99980000},
        {"v1.2", 20000},
        {"22.0", 2147483647},  // beyond 32 bits: stops at the end
        {"-22", -2147483647 - 1},
    };
    for (const auto& [text, value] : cases) EXPECT_EQ(MyText::GameVersionToInt(text), value) << text;
}

TEST(SubString, CutsBetweenMarkers) {
    struct Case {
        // The text to cut from; with remove set, SubString also takes the cut out of it.
        std::string org;
        bool remove;
        std::string from;
        // Decides whether the marker belongs to the returned text. It has no influence on what is
        // removed.
        bool include_from;
        std::string to;
        bool include_to;
        // The returned piece, and what is left of org after the call.
        std::string result, org_after;
    };
    // Removal takes the markers along even when they are not returned: cutting between the colon
    // and the semicolon of "a:b;c" returns "b" and leaves "ac". The words :st: and :end: stand for
    // the beginning and the end of the text. A cut that cannot be made returns nothing and leaves
    // org whole.
    const Case cases[] = {
        {"a:b;c", false, ":", false, ";", false, "b", "a:b;c"},
        {"a:b;c", false, ":", true, ";", false, ":b", "a:b;c"},
        {"a:b;c", false, ":", false, ";", true, "b;", "a:b;c"},
        {"a:b;c", true, ":", true, ";", true, ":b;", "ac"},
        {"a:b;c", true, ":", false, ";", false, "b", "ac"},
        {"x:1;y:2;", true, ":", false, ";", false, "1", "xy:2;"},  // the first From and the To after it
        // The start and end words, in any letter case.
        {"a:b;c", true, ":st:", false, ";", false, "a:b", "c"},
        {"a:b;c", false, ":ST:", true, ";", true, "a:b;", "a:b;c"},
        {"a:b;c", true, ":St:", false, ":", false, "a", "b;c"},
        {"a:b;c", true, ":", false, ":end:", false, "b;c", "a"},
        {"a:b;c", false, ":", true, ":END:", false, ":b;c", "a:b;c"},
        {"a:b;c", true, ":sT:", false, ":eNd:", false, "a:b;c", ""},
        // Cuts that cannot be made.
        {"", true, ":st:", false, ":end:", false, "", ""},
        {"a:b;c", true, "#", false, ";", false, "", "a:b;c"},
        {"a:b;c", true, ":", false, "#", false, "", "a:b;c"},
        {"a;b:c", true, ":", false, ";", false, "", "a;b:c"},  // no To after From
        {".5.", true, ":st:", false, ".", false, "", ".5."},   // To at the very start
        {"abc", true, "a", false, "a", false, "", "abc"},
        {"xab", true, "ab", false, "a", false, "", "xab"},  // To only inside From
        // The cut out of org ends at the first To after From's start, the result at the first after
        // From's end.
        {"abxb", true, "ab", false, "b", false, "x", "xb"},
        // Markers of several UTF-8 bytes, like the field-string ones.
        {"\xE2\x89\xA1n\xC2\xB1"
         "data\xE2\x89\xA5rest",
         true, "\xE2\x89\xA1n\xC2\xB1", false, "\xE2\x89\xA5", false, "data", "rest"},
    };
    for (const Case& c : cases) {
        // SubString changes its first argument, so each row works on a copy.
        std::string org = c.org;
        EXPECT_EQ(MyText::SubString(org, c.remove, c.from, c.include_from, c.to, c.include_to), c.result)
            << c.org << " " << c.from << " " << c.to;
        EXPECT_EQ(org, c.org_after) << c.org << " " << c.from << " " << c.to;
    }
}

// The clock may tick over during the call, so the times just before and just after it are both
// accepted.
TEST(DateTimeM, LocalDateAndTimeZeroFilled) {
    const std::time_t before = std::time(nullptr);
    const std::string text = MyText::DateTimeM();
    const std::time_t after = std::time(nullptr);
    // The shape is checked first, so a wrong separator or a missing zero is reported as such.
    ASSERT_TRUE(std::regex_match(text, std::regex(R"(\d{4}\.\d{2}\.\d{2}_\d{2}:\d{2}:\d{2})"))) << text;
    std::set<std::string> expected;
    for (std::time_t t : {before, after}) {
        std::tm local{};
        // Fills the caller's own structure instead of the shared one that std::localtime returns.
        localtime_r(&t, &local);
        char buf[32];
        // The text has 19 characters, so it fits the buffer with its end mark.
        std::strftime(buf, sizeof buf, "%Y.%m.%d_%H:%M:%S", &local);
        expected.insert(buf);
    }
    EXPECT_TRUE(expected.count(text)) << text;
}

TEST(RandomTexts, LettersAndTheTable) {
    // A fixed seed makes the draws, and so the counts below, the same in each run.
    game::MyMath::Seed(42);
    int upper = 0;
    std::set<char> letters;
    for (int i = 0; i < 4000; ++i) {
        const char c = MyText::RandomLetter();
        ASSERT_TRUE((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) << int(c);
        // Capitals come before small letters in ASCII, so the comparison adds 1 for a capital and
        // 0 otherwise.
        upper += c <= 'Z';
        letters.insert(c);
    }
    // 4000 draws give each of the 52 letters about 77 chances, so one that is missing cannot be
    // drawn at all.
    EXPECT_EQ(letters.size(), 52u);
    // Both cases are equally likely. The standard deviation is about 32, so 200 leaves ample room.
    EXPECT_NEAR(upper, 2000, 200);

    EXPECT_EQ(MyText::GetARandomString(0, true), "");
    // A negative length is treated like zero and not as a huge unsigned size.
    EXPECT_EQ(MyText::GetARandomString(-4, false), "");
    const std::string only_letters = MyText::GetARandomString(40, true);
    ASSERT_EQ(only_letters.size(), 40u);
    // std::isalpha is undefined for negative values, which a plain char may have, hence the cast.
    for (char c : only_letters) EXPECT_TRUE(std::isalpha(static_cast<unsigned char>(c))) << c;

    const std::string any = MyText::GetARandomString(6000, false);
    const std::set<char> table(any.begin(), any.end());
    // At 6000 draws each of the 91 signs is expected about 66 times, so the set holds the whole
    // table. Adding or removing a sign there means changing this number.
    EXPECT_EQ(table.size(), 91u);
    // Each sign has to be visible: std::isgraph refuses spaces and control characters.
    for (char c : table) EXPECT_TRUE(std::isgraph(static_cast<unsigned char>(c))) << int(c);
}

}  // namespace
