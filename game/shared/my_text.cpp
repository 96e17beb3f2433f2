// The save file's cipher (on OpenSSL), Base64 of texts, version numbers, text cuts and random texts.

#include "game/shared/my_text.hpp"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <algorithm>
#include <array>
#include <cassert>
#include <charconv>
#include <climits>
#include <ctime>
#include <memory>
#include <optional>

#include "game/shared/my_math.hpp"
#include "game/shared/my_utilities.hpp"

namespace game {
namespace {

// ---- The cipher ------------------------------------------------------------------------------------

constexpr std::size_t kKeySize = 16;
constexpr std::size_t kBlockSize = 16;
// OpenSSL counts in ints; long inputs go through in pieces of this size.
constexpr std::size_t kCipherChunk = std::size_t{1} << 24;

// Key and IV from one derivation; wiped when done with.
struct KeyAndIv {
    // The first 16 bytes are the key and the last 16 the IV. Derive fills all 32 in one call, so
    // both follow from the same password, salt and iteration count.
    std::array<unsigned char, 2 * kKeySize> bytes{};
    // A compiler may drop a plain memset on an object about to die, hence OPENSSL_cleanse. The
    // wipe also happens when a CodecError unwinds the stack.
    ~KeyAndIv() { OPENSSL_cleanse(bytes.data(), bytes.size()); }
    const unsigned char* Key() const { return bytes.data(); }
    const unsigned char* Iv() const { return bytes.data() + kKeySize; }
};

// The algorithms, looked up once: OpenSSL would otherwise look them up by name on every call,
// which costs a save a tenth of its key derivation. They stay for the life of the program.
const EVP_MD* Sha1() {
    static const EVP_MD* const md = [] {
        const EVP_MD* fetched = EVP_MD_fetch(nullptr, "SHA1", nullptr);
        // A failed fetch gives null, and the built-in stands in. The static is set once even when
        // several threads arrive together.
        return fetched ? fetched : EVP_sha1();
    }();
    return md;
}

const EVP_CIPHER* Aes128Cbc() {
    static const EVP_CIPHER* const cipher = [] {
        const EVP_CIPHER* fetched = EVP_CIPHER_fetch(nullptr, "AES-128-CBC", nullptr);
        return fetched ? fetched : EVP_aes_128_cbc();
    }();
    return cipher;
}

void Derive(KeyAndIv& out, std::span<const std::uint8_t> password, int iterations, const CipherSalt& salt) {
    if (iterations < 1)
        throw CodecError("cipher: the iteration count must be 1 or more, not " + std::to_string(iterations));
    // The size is passed to OpenSSL as an int, so a larger one would not survive the cast.
    if (password.size() > static_cast<std::size_t>(INT_MAX))
        throw CodecError("cipher: the password is too long");
    if (PKCS5_PBKDF2_HMAC(reinterpret_cast<const char*>(password.data()), static_cast<int>(password.size()),
                          salt.data(), static_cast<int>(salt.size()), iterations, Sha1(),
                          static_cast<int>(out.bytes.size()), out.bytes.data()) != 1)
        throw CodecError("cipher: the key derivation failed");
}

struct CipherCtxFree {
    void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};

// Derives the key, then runs the whole input through AES-128-CBC in either direction. The output
// carries neither the salt nor the iteration count, so decryption must be given the same values as
// encryption.
std::vector<std::uint8_t> RunCipher(bool encrypt, std::span<const std::uint8_t> bytes,
                                    std::span<const std::uint8_t> password, int iterations,
                                    const CipherSalt& salt) {
    KeyAndIv secret;
    Derive(secret, password, iterations, salt);
    std::unique_ptr<EVP_CIPHER_CTX, CipherCtxFree> ctx(EVP_CIPHER_CTX_new());
    // PKCS#7 padding is the context's default.
    if (!ctx || EVP_CipherInit_ex(ctx.get(), Aes128Cbc(), nullptr, secret.Key(), secret.Iv(),
                                  encrypt ? 1 : 0) != 1)
        throw CodecError("cipher: AES could not be set up");
    // Padding adds 1 to 16 bytes, so one spare block is enough: 20 bytes become 32 in a buffer of
    // 36, and 32 become 48 in one of 48.
    std::vector<std::uint8_t> out(bytes.size() + kBlockSize);
    std::size_t written = 0;
    // Empty input skips the loop, and encryption still yields one block of padding from the final
    // call. The context holds back incomplete blocks between pieces, so written grows by made and
    // not by n.
    for (std::size_t at = 0; at < bytes.size(); at += kCipherChunk) {
        const std::size_t n = std::min(bytes.size() - at, kCipherChunk);
        int made = 0;
        if (EVP_CipherUpdate(ctx.get(), out.data() + written, &made, bytes.data() + at,
                             static_cast<int>(n)) != 1)
            throw CodecError("cipher: AES failed");
        written += static_cast<std::size_t>(made);
    }
    int made = 0;
    if (EVP_CipherFinal_ex(ctx.get(), out.data() + written, &made) != 1) {
        assert(!encrypt);
        throw CodecError("cipher: bad padding after decryption (a wrong pass phrase or damaged data)");
    }
    written += static_cast<std::size_t>(made);
    out.resize(written);
    return out;
}

std::vector<std::uint8_t> SerializedText(std::string_view text) {
    // The string overloads of AES_Encrypt and AES_Decrypt put both the text and the password
    // through this, whereas the byte overloads use the password bytes as given. Mixing the two
    // kinds needs the same serialising done by hand.
    return *MyUtilities::ToByteArray(SerialValue(std::string(text)));
}

// ---- Versions and cuts -----------------------------------------------------------------------------

// A decimal whole number with an optional sign, all of the text and inside 32 bits.
std::optional<std::int32_t> ParseWhole(std::string_view text) {
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // The sign was taken off by hand because from_chars accepts no plus. It would read a minus
    // itself, so a second sign as in "+-5" has to be refused here.
    if (text.empty() || text.front() == '-') return std::nullopt;
    std::int64_t magnitude = 0;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), magnitude);
    if (r.ec != std::errc() || r.ptr != text.data() + text.size()) return std::nullopt;
    const std::int64_t value = negative ? -magnitude : magnitude;
    // The 64-bit magnitude lets -2147483648 through, whose positive counterpart does not fit in 32
    // bits.
    if (value < INT32_MIN || value > INT32_MAX) return std::nullopt;
    return static_cast<std::int32_t>(value);
}

// Whether text is the word, ASCII letters compared without case.
bool IsWord(std::string_view text, std::string_view word) {
    // Only text is folded, so word must already be in lower case: ":ST:" matches ":st:". Texts of
    // different length never match.
    return std::equal(text.begin(), text.end(), word.begin(), word.end(), [](char a, char b) {
        return (a >= 'A' && a <= 'Z' ? static_cast<char>(a - 'A' + 'a') : a) == b;
    });
}

// 52 letters, 10 digits and 29 punctuation marks: all of ASCII's but the double quote, the backslash
// and the backtick, which would need escaping in most of the places a random text ends up.
constexpr std::string_view kRandomTable =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789!#$%&()*+,-./:;<=>?@[]^_{|}~'";
static_assert(kRandomTable.size() == 91);

}  // namespace

std::vector<std::uint8_t> MyText::AES_Encrypt(std::span<const std::uint8_t> bytes,
                                              std::span<const std::uint8_t> password, int SaltIteration,
                                              const CipherSalt& salt) {
    return RunCipher(true, bytes, password, SaltIteration, salt);
}

std::vector<std::uint8_t> MyText::AES_Decrypt(std::span<const std::uint8_t> bytes,
                                              std::span<const std::uint8_t> password, int SaltIteration,
                                              const CipherSalt& salt) {
    // Padded output is at least one whole block, so other sizes cannot come from AES_Encrypt.
    // Testing first also spares the costly key derivation.
    if (bytes.empty() || bytes.size() % kBlockSize != 0)
        throw CodecError("cipher: " + std::to_string(bytes.size()) + " bytes are not whole 16-byte blocks");
    return RunCipher(false, bytes, password, SaltIteration, salt);
}

std::string MyText::AES_Encrypt(std::string_view ToBeEncrypted, std::string_view Password, int SaltIteration,
                                const CipherSalt& salt) {
    return MyUtilities::ByteArrayToString(
        AES_Encrypt(SerializedText(ToBeEncrypted), SerializedText(Password), SaltIteration, salt));
}

std::string MyText::AES_Decrypt(std::string_view ToBeDecrypted, std::string_view password, int SaltIteration,
                                const CipherSalt& salt) {
    // Undoes the string AES_Encrypt in reverse order. The password is serialised just as it was
    // for encryption, or the derived key would differ.
    const std::vector<std::uint8_t> plain = AES_Decrypt(MyUtilities::StringToByteArray(ToBeDecrypted),
                                                        SerializedText(password), SaltIteration, salt);
    return MyUtilities::FromByteArrayAs<std::string>(plain);
}

std::string MyText::Base64Encode(std::string_view plainText) {
    return MyUtilities::ByteArrayToString(
        std::span(reinterpret_cast<const std::uint8_t*>(plainText.data()), plainText.size()));
}

std::string MyText::Base64Decode(std::string_view base64EncodedData) {
    const std::vector<std::uint8_t> bytes = MyUtilities::StringToByteArray(base64EncodedData);
    return std::string(bytes.begin(), bytes.end());
}

std::int32_t MyText::GameVersionToInt(std::string_view VerS) {
    static constexpr std::array<std::int64_t, 4> kWeights{100000000, 10000, 10, 1};
    std::string text(VerS);
    // SubString returns nothing when To is absent, so the last part needs a closing dot too.
    text += '.';
    std::int64_t sum = 0;
    // Each successful SubString call cuts one part and its dot off text. Absent or non-numeric
    // parts add nothing: "1.2" gives 100020000.
    for (std::int64_t weight : kWeights)
        if (const auto part = ParseWhole(SubString(text, true, ":st:", false, ".", false)))
            sum += *part * weight;
    // A first part of 22 already exceeds 32 bits, so the 64-bit sum is limited instead of
    // wrapping.
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(sum, INT32_MIN, INT32_MAX));
}

// Returns the piece between From and To and, with removeFrom2To, cuts it out of org together with
// both marks, whatever the Include flags say. For "a=1;b=2" with From "=" and To ";" and both
// flags false, the result is "1" and org becomes "ab=2". When a mark is not found the result is
// empty and org keeps its text.
std::string MyText::SubString(std::string& org, bool removeFrom2To, std::string_view From, bool IncludeFrom,
                              std::string_view To, bool IncludeTo) {
    constexpr auto npos = std::string::npos;
    if (org.empty()) return {};
    const bool from_start = IsWord(From, ":st:");
    const bool to_end = IsWord(To, ":end:");

    std::size_t from_pos = 0;
    if (!from_start) {
        from_pos = org.find(From);
        if (from_pos == npos) return {};
    }
    // The To that closes the span to cut out: the first one at or after From.
    std::size_t cut_to = npos;
    if (!to_end) {
        cut_to = org.find(To, from_pos);
        // A To at the very front counts as not found.
        if (cut_to == npos || cut_to == 0) return {};
    }

    const std::size_t start = from_start ? 0 : from_pos + (IncludeFrom ? 0 : From.size());
    std::size_t end = org.size();
    if (!to_end) {
        const std::size_t to_pos = org.find(To, start);
        if (to_pos == npos) return {};
        end = to_pos + (IncludeTo ? To.size() : 0);
    }
    assert(start <= end && end <= org.size());
    std::string result = org.substr(start, end - start);

    if (removeFrom2To) {
        const std::size_t cut_end = to_end ? org.size() : cut_to + To.size();
        org.erase(from_pos, cut_end - from_pos);
    }
    return result;
}

std::string MyText::DateTimeM() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::array<char, 32> text{};
    // The fields are zero-padded from year to second, so the texts sort in time order. A
    // four-digit year makes 19 characters, well within the buffer.
    const std::size_t n = std::strftime(text.data(), text.size(), "%Y.%m.%d_%H:%M:%S", &local);
    return std::string(text.data(), n);
}

char MyText::RandomLetter() {
    const bool upper = MyMath::Random(0, 2, false) == 0;
    // Relies on Random leaving out the upper bound when given false: 26 would land on '[' or '{'.
    const int letter = MyMath::Random(0, 26, false);
    return static_cast<char>((upper ? 'A' : 'a') + letter);
}

std::string MyText::GetARandomString(int length, bool OnlyLetter) {
    std::string text;
    // Must come before the cast to size_t, which would turn a negative length into a huge one.
    if (length <= 0) return text;
    text.reserve(static_cast<std::size_t>(length));
    for (int i = 0; i < length; ++i)
        text.push_back(OnlyLetter ? RandomLetter()
                                  : kRandomTable[static_cast<std::size_t>(
                                        MyMath::Random(0, static_cast<int>(kRandomTable.size()), false))]);
    return text;
}

}  // namespace game
