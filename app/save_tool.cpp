/*
 * Turns a save record into JSON and back, and passes the kept copies of a save file to
 * game::SaveAside. Both directions run on ValuesToSave::ForEachMember, which hands over members by
 * name: MemberJson writes them, MemberFromJson reads them, and the member's type picks the branch
 * at compile time, so no table of members has to be kept in step here. Reading overwrites only
 * what the JSON names, so the caller must put the defaults into the record and the header numbers
 * first. Errors travel upwards as texts, empty for success, and gain the key and then the file
 * name on the way to the error stream. The commands share no state and return 0 or 1 as the exit
 * code.
 */
#include "app/save_tool.hpp"

#include <fmt/format.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <istream>
#include <iterator>
#include <limits>
#include <ostream>
#include <set>
#include <type_traits>

#include "engine/platform/data_dir.hpp"
#include "engine/platform/files.hpp"
#include "engine/sceneio/plain_json.hpp"
#include "game/progress/save_aside.hpp"
#include "game/progress/save_file.hpp"
#include "game/progress/values_to_save.hpp"
#include "game/shared/game_settings.hpp"
#include "game/shared/my_text.hpp"

namespace app {
namespace {

using engine::PlainJson;

// The plain type a member holds: the protected numbers hold their value_type.
template <class M>
struct PlainType {
    using type = M;
};
// Chosen over the general template whenever M meets the AcNumber concept, so the branches below
// can test the plain type and treat a protected and a bare number alike.
template <game::AcNumber M>
struct PlainType<M> {
    using type = typename M::value_type;
};

// The unsigned integer as wide as F: std::bit_cast compiles only between types of equal size.
template <class F>
using Bits = std::conditional_t<sizeof(F) == 4, std::uint32_t, std::uint64_t>;

// The quiet NaN that arithmetic makes; any other NaN shows its bits.
template <class F>
constexpr Bits<F> kPlainNaN = static_cast<Bits<F>>(sizeof(F) == 4 ? 0x7fc00000ull : 0x7ff8000000000000ull);

// A float as JSON: the shortest decimal that reads back as the same value (of its own width, so
// 0.1f shows as 0.1), and the values JSON has no number for as texts that `write` reads back.
template <class F>
PlainJson FloatJson(F f) {
    // "-0" would read back as the whole number 0: the sign of a zero needs a fraction to travel.
    if (f == 0 && std::signbit(f)) return PlainJson::Number("-0.0");
    // fmt's "{}" depends on the argument's type: 0.1f gives "0.1", while the same value widened to
    // double would give "0.10000000149011612". So f must stay an F up to here.
    if (std::isfinite(f)) return PlainJson::Number(fmt::format("{}", f));
    if (std::isinf(f)) return PlainJson::Text(f > 0 ? "Infinity" : "-Infinity");
    // Compared as bits because a NaN is unequal even to itself. The sign bit counts too: a float
    // NaN with the bits 0xffc00000 goes out as "NaN(0xffc00000)", not as "NaN".
    const Bits<F> bits = std::bit_cast<Bits<F>>(f);
    if (bits == kPlainNaN<F>) return PlainJson::Text("NaN");
    // Padded with zeros to two hex digits a byte, 8 for a float and 16 for a double; FloatFromJson
    // relies on that fixed length.
    return PlainJson::Text(fmt::format("NaN(0x{:0{}x})", bits, 2 * sizeof(F)));
}

// A float from JSON: a number read straight to the nearest value of the member's width, or one
// of the texts FloatJson writes. Empty on success, else what is wrong.
template <class F>
std::string FloatFromJson(const PlainJson& j, F& out) {
    if (j.kind == PlainJson::Kind::Text) {
        const std::string_view t = j.text;
        if (t == "Infinity" || t == "-Infinity") {
            out = t[0] == '-' ? -std::numeric_limits<F>::infinity() : std::numeric_limits<F>::infinity();
            return {};
        }
        // Takes the bits from the constant that FloatJson compares with, so "NaN" comes back as
        // exactly the pattern it was written for.
        if (t == "NaN") {
            out = std::bit_cast<F>(kPlainNaN<F>);
            return {};
        }
        // "NaN(0x" and ")" take 7 characters, so the whole text has 15 for a float and 23 for a
        // double. A float's pattern given to a double member is therefore refused instead of being
        // read as a different value.
        if (t.starts_with("NaN(0x") && t.ends_with(")") && t.size() == 7 + 2 * sizeof(F)) {
            Bits<F> bits = 0;
            const char* first = t.data() + 6;
            const char* last = t.data() + t.size() - 1;
            const auto r = std::from_chars(first, last, bits, 16);
            // The digits must fill the brackets and must spell a NaN: "NaN(0x3f800000)" is the
            // float 1.0 and falls through to the error, since ordinary values have to come as
            // numbers.
            if (r.ec == std::errc() && r.ptr == last && std::isnan(std::bit_cast<F>(bits))) {
                out = std::bit_cast<F>(bits);
                return {};
            }
        }
        return "expected a number, or \"NaN\", \"Infinity\" or \"-Infinity\"";
    }
    if (j.kind != PlainJson::Kind::Number) return "expected a number";
    // Parsed into a local, so `out` keeps its old value on failure. Because from_chars gets an F,
    // a float member is rounded once from the decimal and not a second time by way of double.
    F value{};
    const char* first = j.text.data();
    const char* last = first + j.text.size();
    const auto r = std::from_chars(first, last, value);
    // For example 1e39, which is above the largest float (about 3.4e38) but fits a double.
    if (r.ec == std::errc::result_out_of_range)
        return sizeof(F) == 4 ? "out of the range of a single float" : "out of the range of a double float";
    if (r.ec != std::errc() || r.ptr != last) return "expected a number";
    out = value;
    return {};
}

template <class M>
PlainJson MemberJson(const M& m) {
    using P = typename PlainType<M>::type;
    // A plain copy taken out of the protected number, if it is one; the branches below then need
    // to know only P.
    P value;
    if constexpr (game::AcNumber<M>)
        value = m.Value();
    else
        value = m;
    if constexpr (std::is_same_v<P, std::string>)
        return PlainJson::Text(value);
    else if constexpr (std::is_same_v<P, bool>)
        return PlainJson::Bool(value);
    else if constexpr (std::is_floating_point_v<P>)
        return FloatJson(value);
    else
        return PlainJson::Number(std::to_string(static_cast<std::int64_t>(value)));
}

// Reads one member from its JSON value; an empty result on success, else what is wrong.
template <class M>
std::string MemberFromJson(const PlainJson& j, M& m) {
    using P = typename PlainType<M>::type;
    // The branches for bool, floating and whole numbers test P and assign to m itself, so a
    // protected number takes the new value through its own assignment. Where a check fails, the
    // return comes before the assignment and m stays as it was.
    if constexpr (std::is_same_v<M, std::string>) {
        if (j.kind != PlainJson::Kind::Text) return "expected a string";
        m = j.text;
    } else if constexpr (std::is_same_v<P, bool>) {
        if (j.kind != PlainJson::Kind::Bool) return "expected true or false";
        m = j.boolean;
    } else if constexpr (std::is_floating_point_v<P>) {
        P value{};
        if (std::string e = FloatFromJson(j, value); !e.empty()) return e;
        m = value;
    } else {
        static_assert(std::is_integral_v<P>);
        if (j.kind != PlainJson::Kind::Number) return "expected a whole number";
        // Read at 64 bits first, so that a number too big for the member is still parsed whole and
        // can be reported with the member's limits.
        std::int64_t value = 0;
        const char* first = j.text.data();
        const char* last = first + j.text.size();
        const auto r = std::from_chars(first, last, value);
        const auto lo = static_cast<std::int64_t>(std::numeric_limits<P>::min());
        const auto hi = static_cast<std::int64_t>(std::numeric_limits<P>::max());
        // from_chars stops at the first character that is no digit, so 1.5 and 1e3 leave r.ptr
        // short of the end and are refused here. An overflow is let through to the next test:
        // there r.ptr still stands after the last digit, and the range message is the more helpful
        // one.
        if (r.ptr != last || (r.ec != std::errc() && r.ec != std::errc::result_out_of_range))
            return "expected a whole number";
        // For a 32-bit member, 3000000000 fits `value` but exceeds hi (2147483647), while
        // 99999999999999999999 overflows even 64 bits; both get the message with the limits.
        if (r.ec == std::errc::result_out_of_range || value < lo || value > hi)
            return fmt::format("expected a whole number from {} to {}", lo, hi);
        m = static_cast<P>(value);
    }
    return {};
}

// A missing key counts as success and leaves `value` at the default the caller set.
bool HeaderFromJson(const PlainJson& doc, const char* key, std::int32_t& value, std::string& error) {
    const PlainJson* found = doc.Find(key);
    if (!found) return true;
    if (std::string e = MemberFromJson(*found, value); !e.empty()) {
        error = fmt::format("\"{}\": {}", key, e);
        return false;
    }
    return true;
}

// Stream buffer iterators take the characters as they are, where operator>> would skip white
// space.
std::string ReadAll(std::istream& in) {
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

std::string SaveRecordToJson(const game::ValuesToSave& record, std::int32_t version, std::int32_t detections,
                             bool replace_bad_utf8) {
    PlainJson members = PlainJson::Object();
    game::ValuesToSave::ForEachMember(
        record, [&](const char* name, const auto& m) { members.Add(name, MemberJson(m)); });
    PlainJson doc = PlainJson::Object();
    doc.Add("version", PlainJson::Number(std::to_string(version)));
    doc.Add("detections", PlainJson::Number(std::to_string(detections)));
    doc.Add("record", std::move(members));
    std::string text;
    // The writer's text is handed on only when it succeeded; SaveShow catches the exception and
    // calls again with replacement turned on.
    if (!engine::WritePlainJson(doc, text, replace_bad_utf8)) throw NotUtf8("a text member is not UTF-8");
    return text;
}

// Fills the record and the numbers in place as it goes. After a false return they may be partly
// changed, with the members before the bad one already set, so the caller must drop them.
bool SaveRecordFromJson(std::string_view json, game::ValuesToSave& record, std::int32_t& version,
                        std::int32_t& detections, std::string& error) {
    PlainJson doc;
    if (std::string message; !engine::ParsePlainJson(json, doc, message)) {
        error = "not a JSON text (" + message + ")";
        return false;
    }
    if (!doc.IsObject()) {
        error = "expected a JSON object with \"version\", \"detections\" and \"record\"";
        return false;
    }
    for (const auto& [key, value] : doc.members) {
        if (key != "version" && key != "detections" && key != "record") {
            error = fmt::format("unknown key \"{}\"", key);
            return false;
        }
    }
    if (!HeaderFromJson(doc, "version", version, error) ||
        !HeaderFromJson(doc, "detections", detections, error))
        return false;
    const PlainJson* rec = doc.Find("record");
    if (!rec) return true;
    if (!rec->IsObject()) {
        error = "\"record\": expected an object of members";
        return false;
    }
    std::set<std::string, std::less<>> known;
    bool ok = true;
    game::ValuesToSave::ForEachMember(record, [&](const char* name, auto& m) {
        known.insert(name);
        const PlainJson* found = rec->Find(name);
        // Returning from the lambda skips one member and does not end the walk. Testing `ok` keeps
        // the first error from being overwritten by a later one.
        if (!ok || !found) return;
        if (std::string e = MemberFromJson(*found, m); !e.empty()) {
            error = fmt::format("\"record\".\"{}\": {}", name, e);
            ok = false;
        }
    });
    if (!ok) return false;
    // The walk above looks only for names the record has. Without this second pass a misspelt key,
    // such as "checkInt" for "CheckInt", would go unnoticed and the member would silently keep its
    // default.
    for (const auto& [key, value] : rec->members) {
        if (!known.contains(key)) {
            error = fmt::format("\"record\": no member named \"{}\"", key);
            return false;
        }
    }
    return true;
}

std::filesystem::path PlayersSaveFile() {
    // Where the game keeps it, found without creating the folder: a look must leave no trace.
    return std::filesystem::path(engine::FindPersistentDataPath()) / "SF_1.df";
}

// The JSON goes to `out` as soon as the file decodes, before the check values and the damage are
// judged, so output together with exit code 1 is possible. Each failure returns at once, so a file
// with several troubles reports just the first.
int SaveShow(const std::optional<std::filesystem::path>& file, const game::GameSettings& settings,
             std::ostream& out, std::ostream& err) {
    const std::filesystem::path path = file ? *file : PlayersSaveFile();
    const engine::TextResult text = engine::ReadAllText(path);
    if (!text) {
        err << "lodestone save show: " << text.error << "\n";
        return 1;
    }
    game::ValuesToSave record;
    game::SaveFile::Decoded decoded;
    try {
        decoded = game::SaveFile::Decode(text.value, record, game::SaveKey::Of(settings));
    } catch (const std::exception& e) {
        err << "lodestone save show: " << path.string()
            << ": not a save file of this game, or a damaged one (" << e.what() << ")\n";
        return 1;
    }
    std::string json;
    try {
        json = SaveRecordToJson(record, decoded.Version, decoded.Detections);
    } catch (const NotUtf8&) {
        // A text that is not UTF-8 cannot go into JSON as it is: shown with U+FFFD in its place.
        out << SaveRecordToJson(record, decoded.Version, decoded.Detections, true) << "\n";
        err << "lodestone save show: " << path.string()
            << ": a text member is not UTF-8 (shown with replacement characters)\n";
        return 1;
    }
    out << json << "\n";
    if (!record.HoldsFileCheckValues()) {
        err << "lodestone save show: " << path.string()
            << ": the check values are not those the game writes; the game would not load this file\n";
        return 1;
    }
    if (decoded.Partial) {
        err << "lodestone save show: " << path.string() << ": damaged: " << decoded.PartialWhat
            << "; the game would not load this file\n";
        return 1;
    }
    return 0;
}

int SaveWrite(const std::filesystem::path& json, const std::filesystem::path& file,
              const game::GameSettings& settings, std::istream& in, std::ostream& out, std::ostream& err) {
    std::string text;
    // Only the bare "-" means the stream; a file of that name can still be given as "./-".
    if (json == "-") {
        text = ReadAll(in);
    } else {
        engine::TextResult read = engine::ReadAllText(json);
        if (!read) {
            err << "lodestone save write: " << read.error << "\n";
            return 1;
        }
        text = std::move(read.value);
    }

    // What the game's own save would hold: a fresh record with the file set of check values.
    game::ValuesToSave record = game::SaveFile::AsWritten(game::ValuesToSave());
    // These defaults must stand before the parse, which leaves them alone when the JSON has no
    // such key.
    std::int32_t version = game::MyText::GameVersionToInt(game::AppVersion);
    std::int32_t detections = 0;
    std::string error;
    if (!SaveRecordFromJson(text, record, version, detections, error)) {
        err << "lodestone save write: " << (json == "-" ? std::string("stdin") : json.string()) << ": "
            << error << "\n";
        return 1;
    }
    std::string saved;
    try {
        // The whole file is built in memory first, so a bad JSON text or a failed encoding returns
        // before anything on disk is touched.
        saved = game::SaveFile::Encode(record, version, detections, game::SaveKey::Of(settings));
    } catch (const std::exception& e) {
        err << "lodestone save write: the record cannot be written (" << e.what() << ")\n";
        return 1;
    }
    game::SaveAside::RemoveStaleTemporaries(file);
    if (const engine::WriteResult w = engine::WriteAllText(file, saved); !w) {
        err << "lodestone save write: " << w.error << "\n";
        return 1;
    }
    out << "lodestone save write: wrote " << file.string() << "\n";
    return 0;
}

int SaveKept(const std::optional<std::filesystem::path>& file, std::ostream& out, std::ostream& err) {
    const std::filesystem::path path = file ? *file : PlayersSaveFile();
    std::string error;
    const std::optional<std::vector<std::filesystem::path>> kept = game::SaveAside::List(path, &error);
    // No list is a failure, while an empty list is a normal answer: it prints nothing and returns
    // 0.
    if (!kept) {
        err << "lodestone save kept: " << error << "\n";
        return 1;
    }
    // Just the file names, without the folder: this is the form that SaveRestore takes as `name`.
    for (const std::filesystem::path& k : *kept) out << k.filename().string() << "\n";
    return 0;
}

int SaveRestore(const std::string& name, const std::optional<std::filesystem::path>& file, std::ostream& out,
                std::ostream& err) {
    const std::filesystem::path path = file ? *file : PlayersSaveFile();
    std::string error, set_aside;
    if (!game::SaveAside::Restore(path, name, &set_aside, &error)) {
        err << "lodestone save restore: " << error << "\n";
        return 1;
    }
    out << "lodestone save restore: " << path.string() << " is now " << name;
    // The name stays empty when no file was set aside, and the message then leaves that part out.
    if (!set_aside.empty()) out << "; the file it replaced is kept as " << set_aside;
    out << "\n";
    return 0;
}

}  // namespace app
