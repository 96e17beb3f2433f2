#pragma once
// The text codecs the save file rests on: the password-based AES cipher, Base64 of texts, the app
// version as a number, and the marker-based text cut that the field-string records are built on.
// The value serializer and the Base64 byte forms live in MyUtilities (game/shared/my_utilities.hpp).
//
// Texts are std::string holding UTF-8; positions and lengths are counted in bytes, which finds the
// same markers as counting characters would, because no UTF-8 sequence starts inside another.
// Everything here is stateless and may be called from any thread, except the random helpers, which
// draw from MyMath's shared source and so belong to the main thread.

#include <array>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace game {

// Every failure of a codec (bad Base64, a damaged or foreign stream, a wrong pass phrase, a value of
// another kind) is raised as this, with a message that says what was wrong.
struct CodecError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The cipher's fixed salt: 8 bytes, the same for encryption and decryption (the game's comes from
// its settings, GameSettings::SaveSalt).
using CipherSalt = std::array<std::uint8_t, 8>;

// The kinds of value that the serializer writes and reads back: a text, a 32-bit integer, a single
// and a double float, a bool and an unsigned byte.
using SerialValue = std::variant<std::string, std::int32_t, float, double, bool, std::uint8_t>;

// The name of the kind a value holds ("text", "32-bit integer", ...), for messages.
const char* SerialKindName(const SerialValue& value);

// Ciphers, Base64 of texts, version numbers, text cuts and random texts. All static.
class MyText {
  public:
    MyText() = delete;

    // ---- The cipher -----------------------------------------------------------------------------
    // AES-128 in CBC mode with PKCS#7 padding. Key and IV are the first and second 16 bytes of one
    // 32-byte PBKDF2-HMAC-SHA1 derivation over the password bytes, with the given salt and
    // SaltIteration rounds. The same input always gives the same cipher text. SaltIteration must be
    // 1 or more. A cipher text that is empty, not a whole number of blocks or badly padded after
    // decryption throws CodecError.
    static std::vector<std::uint8_t> AES_Encrypt(std::span<const std::uint8_t> bytes,
                                                 std::span<const std::uint8_t> password, int SaltIteration,
                                                 const CipherSalt& salt);
    static std::vector<std::uint8_t> AES_Decrypt(std::span<const std::uint8_t> bytes,
                                                 std::span<const std::uint8_t> password, int SaltIteration,
                                                 const CipherSalt& salt);

    // The text forms: what is encrypted is the serialized text (MyUtilities::ToByteArray, an
    // object-string stream) under the serialized password, and the cipher text is given as Base64.
    // Decryption reads the result back as a serialized text; a wrong password or a damaged cipher
    // text throws CodecError (a padding error or a bad stream), it never returns a text.
    static std::string AES_Encrypt(std::string_view ToBeEncrypted, std::string_view Password,
                                   int SaltIteration, const CipherSalt& salt);
    static std::string AES_Decrypt(std::string_view ToBeDecrypted, std::string_view password,
                                   int SaltIteration, const CipherSalt& salt);

    // ---- Base64 of texts --------------------------------------------------------------------------
    // Standard Base64 of the text's UTF-8 bytes, and back (the rules of MyUtilities::StringToByteArray:
    // whitespace ignored, "=" fill required; anything else throws CodecError).
    static std::string Base64Encode(std::string_view plainText);
    static std::string Base64Decode(std::string_view base64EncodedData);

    // ---- Versions -----------------------------------------------------------------------------------
    // A dotted version as one number: the first four parts weigh 100000000, 10000, 10 and 1. A part
    // that is not a decimal whole number, or is missing, counts 0: "1.2.3" -> 100020030,
    // "1.x.5" -> 100000050, "" -> 0. An empty part ends the reading there ("1..2" -> 100000000,
    // ".5" -> 0), because the cut before a dot at the start cannot be made. A sum beyond the range of a
    // 32-bit integer stops at its end.
    static std::int32_t GameVersionToInt(std::string_view VerS);

    // ---- Cutting texts ------------------------------------------------------------------------------
    // The text of org between the first From and the first To at or after it. From may be the word
    // ":st:" (the start of org) and To the word ":end:" (its end), in any letter case; otherwise they
    // are markers, and IncludeFrom / IncludeTo keep a marker in the result. With removeFrom2To the
    // span from the first From through the end of that To (markers included whatever the Include
    // flags say) is cut out of org. Every cut that cannot be made (org empty, a marker missing, no
    // To after From, To at the very start of org) gives the empty text and leaves org as it was.
    static std::string SubString(std::string& org, bool removeFrom2To, std::string_view From,
                                 bool IncludeFrom, std::string_view To, bool IncludeTo);

    // ---- Dates and random texts -----------------------------------------------------------------------
    // The local date and time now, as "2019.03.07_14:05:09".
    static std::string DateTimeM();
    // One letter: upper case or lower case with even odds, then each letter of that case alike.
    static char RandomLetter();
    // length characters (none for 0 or less): letters only, or drawn evenly from a table of 91
    // letters, digits and punctuation marks.
    static std::string GetARandomString(int length, bool OnlyLetter);
};

}  // namespace game
