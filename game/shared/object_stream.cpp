// The value serializer of the save file and its Base64 carrier (MyUtilities, see
// game/shared/my_utilities.hpp). Every value in the save file is one small binary object stream,
// written and read here byte for byte; the reader is strict because it faces whatever lies in the
// player's data folder.

#include <algorithm>
#include <array>
#include <bit>
#include <cassert>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "game/shared/my_text.hpp"
#include "game/shared/my_utilities.hpp"

namespace game {
namespace {

constexpr std::uint8_t kRecordHeader = 0;        // serialization header
constexpr std::uint8_t kRecordSystemClass = 4;   // a system class with its members and their types
constexpr std::uint8_t kRecordObjectString = 6;  // a text
constexpr std::uint8_t kRecordMessageEnd = 11;
constexpr std::int32_t kObjectId = 1;  // the one object of the stream, also its root
constexpr std::int32_t kHeaderId = -1;
constexpr std::int32_t kMajorVersion = 1;
constexpr std::int32_t kMinorVersion = 0;
constexpr std::uint8_t kMemberKindPrimitive = 0;
constexpr std::string_view kMemberName = "m_value";

// How a number or bool travels: as the one primitive member of its system class.
struct Primitive {
    std::string_view class_name;
    std::uint8_t type_code;
    std::size_t size;
};

// Indexed like SerialValue; the text (index 0) has a record of its own.
constexpr std::array<Primitive, std::variant_size_v<SerialValue>> kPrimitives{{
    {"", 0, 0},
    {"System.Int32", 8, 4},
    {"System.Single", 11, 4},
    {"System.Double", 6, 8},
    {"System.Boolean", 1, 1},
    {"System.Byte", 2, 1},
}};

// ---- Writing ---------------------------------------------------------------------------------------

void PutUInt(std::vector<std::uint8_t>& out, std::uint64_t value, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

void PutInt32(std::vector<std::uint8_t>& out, std::int32_t value) {
    PutUInt(out, static_cast<std::uint32_t>(value), 4);
}

// The byte count in 7-bit groups, low group first, the high bit marking that another group follows.
void PutLengthPrefixed(std::vector<std::uint8_t>& out, std::string_view text) {
    if (text.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
        throw CodecError("serialized value: a text of " + std::to_string(text.size()) +
                         " bytes is too long for a stream");
    auto n = static_cast<std::uint32_t>(text.size());
    while (n >= 0x80) {
        out.push_back(static_cast<std::uint8_t>(n | 0x80));
        n >>= 7;
    }
    out.push_back(static_cast<std::uint8_t>(n));
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    out.insert(out.end(), bytes, bytes + text.size());
}

std::uint64_t ValueBits(const SerialValue& value) {
    switch (value.index()) {
        case 1:
            return static_cast<std::uint32_t>(std::get<std::int32_t>(value));
        case 2:
            return std::bit_cast<std::uint32_t>(std::get<float>(value));
        case 3:
            return std::bit_cast<std::uint64_t>(std::get<double>(value));
        case 4:
            return std::get<bool>(value) ? 1 : 0;
        case 5:
            return std::get<std::uint8_t>(value);
    }
    assert(false && "ValueBits: texts have no primitive bits");
    return 0;
}

std::vector<std::uint8_t> Serialize(const SerialValue& value) {
    std::vector<std::uint8_t> out;
    const auto* text = std::get_if<std::string>(&value);
    out.reserve(64 + (text ? text->size() : 0));
    out.push_back(kRecordHeader);
    PutInt32(out, kObjectId);
    PutInt32(out, kHeaderId);
    PutInt32(out, kMajorVersion);
    PutInt32(out, kMinorVersion);
    if (text) {
        out.push_back(kRecordObjectString);
        PutInt32(out, kObjectId);
        PutLengthPrefixed(out, *text);
    } else {
        const Primitive& p = kPrimitives[value.index()];
        out.push_back(kRecordSystemClass);
        PutInt32(out, kObjectId);
        PutLengthPrefixed(out, p.class_name);
        PutInt32(out, 1);
        PutLengthPrefixed(out, kMemberName);
        out.push_back(kMemberKindPrimitive);
        out.push_back(p.type_code);
        PutUInt(out, ValueBits(value), p.size);
    }
    out.push_back(kRecordMessageEnd);
    return out;
}

// ---- Reading ---------------------------------------------------------------------------------------

// Reads a stream front to back; every read checks the bytes are there and names what was wanted.
class StreamReader {
  public:
    explicit StreamReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    // Fails with what was wrong about the data at byte `at` (by default where the reader stands).
    [[noreturn]] void Fail(std::string_view what) const { Fail(what, pos_); }
    [[noreturn]] void Fail(std::string_view what, std::size_t at) const {
        throw CodecError("serialized value: " + std::string(what) + " at byte " + std::to_string(at));
    }

    std::size_t Position() const { return pos_; }
    bool AtEnd() const { return pos_ == bytes_.size(); }

    std::span<const std::uint8_t> Take(std::size_t n, std::string_view what) {
        if (n > bytes_.size() - pos_) Fail(std::string(what) + " runs past the end of the data");
        auto part = bytes_.subspan(pos_, n);
        pos_ += n;
        return part;
    }

    std::uint8_t Byte(std::string_view what) { return Take(1, what)[0]; }

    std::uint64_t UInt(std::size_t size, std::string_view what) {
        std::uint64_t value = 0;
        const auto part = Take(size, what);
        for (std::size_t i = 0; i < size; ++i) value |= std::uint64_t{part[i]} << (8 * i);
        return value;
    }

    std::int32_t Int32(std::string_view what) { return static_cast<std::int32_t>(UInt(4, what)); }

    void Expect(std::uint8_t expected, std::string_view what) {
        const std::size_t at = pos_;
        if (const std::uint8_t got = Byte(what); got != expected) Mismatch(what, got, expected, at);
    }

    void ExpectInt32(std::int32_t expected, std::string_view what) {
        const std::size_t at = pos_;
        if (const std::int32_t got = Int32(what); got != expected) Mismatch(what, got, expected, at);
    }

    // A length prefix of at most five 7-bit groups, then that many bytes. Only the shortest
    // prefix for a length is taken, and the length must fit a signed 32-bit count.
    std::string LengthPrefixed(std::string_view what) {
        const std::size_t start = pos_;
        const std::string length_of = "length of " + std::string(what);
        std::uint32_t length = 0;
        for (int group = 0;; ++group) {
            if (group == 5) Fail(length_of + " longer than five bytes", start);
            const std::uint8_t b = Byte(length_of);
            if (group == 4 && (b & 0x7F) > 0x07) Fail(length_of + " beyond 2^31 - 1", start);
            length |= std::uint32_t{b & 0x7Fu} << (7 * group);
            if ((b & 0x80) == 0) {
                if (b == 0 && group > 0) Fail("overlong " + length_of, start);
                break;
            }
        }
        const auto text = Take(length, what);
        return std::string(reinterpret_cast<const char*>(text.data()), text.size());
    }

  private:
    [[noreturn]] void Mismatch(std::string_view what, std::int64_t got, std::int64_t expected,
                               std::size_t at) const {
        Fail(std::string(what) + " " + std::to_string(got) + " (expected " + std::to_string(expected) + ")",
             at);
    }

    std::span<const std::uint8_t> bytes_;
    std::size_t pos_ = 0;
};

SerialValue PrimitiveValue(std::size_t index, std::uint64_t bits, StreamReader& in) {
    switch (index) {
        case 1:
            return static_cast<std::int32_t>(static_cast<std::uint32_t>(bits));
        case 2:
            return std::bit_cast<float>(static_cast<std::uint32_t>(bits));
        case 3:
            return std::bit_cast<double>(bits);
        case 4:
            if (bits > 1)
                in.Fail("bool value " + std::to_string(bits) + " is neither 0 nor 1", in.Position() - 1);
            return bits == 1;
        case 5:
            return static_cast<std::uint8_t>(bits);
    }
    assert(false && "PrimitiveValue: only numbers and bools are primitives");
    return std::string();
}

SerialValue ReadClassRecord(StreamReader& in) {
    in.ExpectInt32(kObjectId, "object id");
    const std::size_t name_at = in.Position();
    const std::string class_name = in.LengthPrefixed("class name");
    const auto it = std::find_if(kPrimitives.begin() + 1, kPrimitives.end(),
                                 [&](const Primitive& p) { return p.class_name == class_name; });
    if (it == kPrimitives.end())
        in.Fail("class \"" + class_name.substr(0, 64) + "\" is not a stored value", name_at);
    const auto index = static_cast<std::size_t>(it - kPrimitives.begin());
    in.ExpectInt32(1, "member count");
    const std::size_t member_at = in.Position();
    if (in.LengthPrefixed("member name") != kMemberName)
        in.Fail("the member is not " + std::string(kMemberName), member_at);
    in.Expect(kMemberKindPrimitive, "member kind");
    in.Expect(it->type_code, "primitive type of " + class_name);
    return PrimitiveValue(index, in.UInt(it->size, "value"), in);
}

}  // namespace

const char* SerialKindName(const SerialValue& value) {
    static constexpr std::array<const char*, std::variant_size_v<SerialValue>> kNames{
        "text", "32-bit integer", "single float", "double float", "bool", "unsigned byte"};
    return kNames[value.index()];
}

std::optional<std::vector<std::uint8_t>> MyUtilities::ToByteArray(const std::optional<SerialValue>& obj) {
    if (!obj) return std::nullopt;
    return Serialize(*obj);
}

SerialValue MyUtilities::FromByteArray(std::span<const std::uint8_t> bytes) {
    if (bytes.empty()) throw CodecError("serialized value: no data");
    StreamReader in(bytes);
    in.Expect(kRecordHeader, "record type of the stream header");
    in.ExpectInt32(kObjectId, "root id");
    in.ExpectInt32(kHeaderId, "header id");
    in.ExpectInt32(kMajorVersion, "major version");
    in.ExpectInt32(kMinorVersion, "minor version");
    SerialValue value;
    switch (const std::uint8_t record = in.Byte("record type")) {
        case kRecordObjectString:
            in.ExpectInt32(kObjectId, "object id");
            value = in.LengthPrefixed("text");
            break;
        case kRecordSystemClass:
            value = ReadClassRecord(in);
            break;
        default:
            in.Fail("record type " + std::to_string(record) + " is neither a text nor a stored number",
                    in.Position() - 1);
    }
    in.Expect(kRecordMessageEnd, "record type of the message end");
    if (!in.AtEnd()) in.Fail("data after the message end");
    return value;
}

std::string MyUtilities::ObjectToString(const std::optional<SerialValue>& obj) {
    if (!obj) throw CodecError("serialized value: an absent value cannot be written");
    return ByteArrayToString(Serialize(*obj));
}

SerialValue MyUtilities::StringToObject(std::string_view base64) {
    return FromByteArray(StringToByteArray(base64));
}

// ---- Base64 ----------------------------------------------------------------------------------------
// Twelve bits at a time, two digits per look-up: a save encodes some 55 KB of Base64.
std::string MyUtilities::ByteArrayToString(std::span<const std::uint8_t> bytes) {
    static constexpr std::string_view kDigits =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    static constexpr auto kPairs = [] {
        std::array<char, 2 * 4096> t{};
        for (std::size_t i = 0; i < 4096; ++i) {
            t[2 * i] = kDigits[i >> 6];
            t[2 * i + 1] = kDigits[i & 63];
        }
        return t;
    }();
    std::string out((bytes.size() + 2) / 3 * 4, '\0');
    char* w = out.data();
    const std::uint8_t* p = bytes.data();
    std::size_t left = bytes.size();
    for (; left >= 3; left -= 3, p += 3, w += 4) {
        const std::uint32_t group = std::uint32_t{p[0]} << 16 | std::uint32_t{p[1]} << 8 | p[2];
        std::memcpy(w, &kPairs[2 * (group >> 12)], 2);
        std::memcpy(w + 2, &kPairs[2 * (group & 0xFFF)], 2);
    }
    if (left > 0) {
        const std::uint32_t group = std::uint32_t{p[0]} << 16 | (left == 2 ? std::uint32_t{p[1]} << 8 : 0);
        w[0] = kDigits[group >> 18];
        w[1] = kDigits[(group >> 12) & 63];
        w[2] = left == 2 ? kDigits[(group >> 6) & 63] : '=';
        w[3] = '=';
    }
    return out;
}

// One pass over the text, a table per character: the save file's load decodes some 30 KB of it.
std::vector<std::uint8_t> MyUtilities::StringToByteArray(std::string_view text) {
    static constexpr std::int8_t kSpace = -2, kFill = -3, kOther = -1;
    static constexpr auto kValue = [] {
        std::array<std::int8_t, 256> t{};
        t.fill(kOther);
        for (int i = 0; i < 26; ++i) {
            t['A' + i] = static_cast<std::int8_t>(i);
            t['a' + i] = static_cast<std::int8_t>(26 + i);
        }
        for (int i = 0; i < 10; ++i) t['0' + i] = static_cast<std::int8_t>(52 + i);
        t['+'] = 62;
        t['/'] = 63;
        t['='] = kFill;
        for (char c : {' ', '\t', '\n', '\r'}) t[static_cast<unsigned char>(c)] = kSpace;
        return t;
    }();
    const auto value = [&](char c) { return kValue[static_cast<unsigned char>(c)]; };

    // The usual text, as the game writes it: digits, at most two "=" at the very end, no spaces. It
    // decodes in one pass; every digit's value has its top bit clear and everything else's set, so
    // the OR of all values says at the end whether it was such a text. Any other text goes the
    // careful way below, which also says what is wrong with it.
    if (text.size() % 4 == 0) {
        std::size_t fill = 0;
        while (fill < 2 && fill < text.size() && text[text.size() - 1 - fill] == '=') ++fill;
        std::vector<std::uint8_t> out(text.size() / 4 * 3 - fill);
        const auto* p = reinterpret_cast<const unsigned char*>(text.data());
        std::uint8_t* w = out.data();
        std::size_t left = text.size() - fill;
        std::uint32_t any = 0;
        for (; left >= 4; left -= 4, p += 4, w += 3) {
            const std::uint32_t a = static_cast<std::uint8_t>(kValue[p[0]]),
                                b = static_cast<std::uint8_t>(kValue[p[1]]),
                                c = static_cast<std::uint8_t>(kValue[p[2]]),
                                d = static_cast<std::uint8_t>(kValue[p[3]]);
            any |= a | b | c | d;
            const std::uint32_t group = a << 18 | b << 12 | c << 6 | d;
            w[0] = static_cast<std::uint8_t>(group >> 16);
            w[1] = static_cast<std::uint8_t>(group >> 8);
            w[2] = static_cast<std::uint8_t>(group);
        }
        // The last group's fill: its bits beyond the last whole byte are dropped.
        if (left > 0) {
            std::uint32_t group = 0;
            for (std::size_t i = 0; i < left; ++i) {
                const std::uint32_t v = static_cast<std::uint8_t>(kValue[p[i]]);
                any |= v;
                group |= v << (18 - 6 * i);
            }
            w[0] = static_cast<std::uint8_t>(group >> 16);
            if (left == 3) w[1] = static_cast<std::uint8_t>(group >> 8);
        }
        if ((any & 0x80) == 0) return out;
    }

    std::size_t count = 0;  // everything but spaces
    for (char c : text) count += value(c) != kSpace;
    if (count % 4 != 0)
        throw CodecError("Base64: " + std::to_string(count) +
                         " characters (without spaces) are not whole groups of four");
    std::size_t fill = 0;
    for (std::size_t i = text.size(); i-- > 0 && fill < 2 && fill < count;) {
        const std::int8_t v = value(text[i]);
        if (v == kSpace) continue;
        if (v != kFill) break;
        ++fill;
    }

    std::vector<std::uint8_t> out(count / 4 * 3 - fill);
    const std::size_t digits = count - fill;
    std::size_t seen = 0, written = 0;
    std::uint32_t group = 0;
    int in_group = 0;
    for (char c : text) {
        if (seen == digits) break;
        const std::int8_t v = value(c);
        if (v == kSpace) continue;
        if (v < 0) {
            const auto code = static_cast<unsigned char>(c);
            throw CodecError(c == '='
                                 ? "Base64: \"=\" before the end of the text"
                                 : "Base64: character " + std::to_string(code) + " is not a Base64 digit");
        }
        group = group << 6 | static_cast<std::uint32_t>(v);
        ++seen;
        if (++in_group == 4) {
            out[written++] = static_cast<std::uint8_t>(group >> 16);
            out[written++] = static_cast<std::uint8_t>(group >> 8);
            out[written++] = static_cast<std::uint8_t>(group);
            group = 0;
            in_group = 0;
        }
    }
    // The last group's fill: its bits beyond the last whole byte are dropped.
    if (fill > 0) {
        group <<= 6 * fill;
        out[written++] = static_cast<std::uint8_t>(group >> 16);
        if (fill == 1) out[written++] = static_cast<std::uint8_t>(group >> 8);
    }
    assert(written == out.size());
    return out;
}

}  // namespace game
