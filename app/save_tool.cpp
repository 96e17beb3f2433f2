#include "app/save_tool.hpp"

#include <fmt/format.h>

#include <cmath>
#include <istream>
#include <iterator>
#include <limits>
#include <nlohmann/json.hpp>
#include <ostream>
#include <set>
#include <type_traits>

#include "engine/platform/files.hpp"
#include "game/progress/my_text.hpp"
#include "game/progress/sts.hpp"
#include "game/progress/values_to_save.hpp"

namespace app {
namespace {

using Json = nlohmann::ordered_json;

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// The shortest decimal that reads back as the same single float, so that 0.1f shows as 0.1
// rather than as the double nearest to it.
Json FloatJson(float f) {
    if (!std::isfinite(f)) return nullptr;
    return std::stod(fmt::format("{}", f));
}

template <class M>
Json MemberJson(const M& m) {
    if constexpr (std::is_same_v<M, game::floatAC>)
        return FloatJson(m.Value());
    else if constexpr (game::AcNumber<M>)
        return m.Value();
    else if constexpr (std::is_floating_point_v<M>)
        return std::isfinite(m) ? Json(m) : Json(nullptr);
    else
        return m;
}

// Reads one member from its JSON value; an empty result on success, else what is wrong.
// The plain type a member holds: the protected numbers hold their value_type.
template <class M>
struct PlainType {
    using type = M;
};
template <game::AcNumber M>
struct PlainType<M> {
    using type = typename M::value_type;
};

template <class M>
std::string MemberFromJson(const Json& j, M& m) {
    using P = typename PlainType<M>::type;
    if constexpr (std::is_same_v<M, std::string>) {
        if (!j.is_string()) return "expected a string";
        m = j.get<std::string>();
    } else if constexpr (std::is_same_v<P, bool>) {
        if (!j.is_boolean()) return "expected true or false";
        m = j.get<bool>();
    } else if constexpr (std::is_floating_point_v<P>) {
        if (!j.is_number()) return "expected a number";
        const double d = j.get<double>();
        if constexpr (std::is_same_v<P, float>)
            if (std::fabs(d) > std::numeric_limits<float>::max()) return "out of the range of a single float";
        m = static_cast<P>(d);
    } else {
        static_assert(std::is_integral_v<P>);
        if (!j.is_number_integer()) return "expected a whole number";
        const auto lo = static_cast<std::int64_t>(std::numeric_limits<P>::min());
        const auto hi = static_cast<std::int64_t>(std::numeric_limits<P>::max());
        if (j.is_number_unsigned() ? j.get<std::uint64_t>() > static_cast<std::uint64_t>(hi)
                                   : (j.get<std::int64_t>() < lo || j.get<std::int64_t>() > hi))
            return fmt::format("expected a whole number from {} to {}", lo, hi);
        m = static_cast<P>(j.get<std::int64_t>());
    }
    return {};
}

bool HeaderFromJson(const Json& doc, const char* key, std::int32_t& value, std::string& error) {
    const auto it = doc.find(key);
    if (it == doc.end()) return true;
    if (std::string e = MemberFromJson(*it, value); !e.empty()) {
        error = fmt::format("\"{}\": {}", key, e);
        return false;
    }
    return true;
}

}  // namespace

std::string SaveRecordToJson(const game::ValuesToSave& record, std::int32_t version, std::int32_t detections,
                             bool replace_bad_utf8) {
    Json members = Json::object();
    game::ValuesToSave::ForEachMember(
        record, [&](const char* name, const auto& m) { members[name] = MemberJson(m); });
    const Json doc = {{"version", version}, {"detections", detections}, {"record", std::move(members)}};
    return doc.dump(2, ' ', false,
                    replace_bad_utf8 ? Json::error_handler_t::replace : Json::error_handler_t::strict);
}

bool SaveRecordFromJson(std::string_view json, game::ValuesToSave& record, std::int32_t& version,
                        std::int32_t& detections, std::string& error) {
    const Json doc = Json::parse(json, nullptr, false);
    if (doc.is_discarded()) {
        error = "not a JSON text";
        return false;
    }
    if (!doc.is_object()) {
        error = "expected a JSON object with \"version\", \"detections\" and \"record\"";
        return false;
    }
    for (const auto& [key, value] : doc.items()) {
        if (key != "version" && key != "detections" && key != "record") {
            error = fmt::format("unknown key \"{}\"", key);
            return false;
        }
    }
    if (!HeaderFromJson(doc, "version", version, error) ||
        !HeaderFromJson(doc, "detections", detections, error))
        return false;
    const auto rec = doc.find("record");
    if (rec == doc.end()) return true;
    if (!rec->is_object()) {
        error = "\"record\": expected an object of members";
        return false;
    }
    std::set<std::string, std::less<>> known;
    bool ok = true;
    game::ValuesToSave::ForEachMember(record, [&](const char* name, auto& m) {
        known.insert(name);
        const auto it = rec->find(name);
        if (!ok || it == rec->end()) return;
        if (std::string e = MemberFromJson(*it, m); !e.empty()) {
            error = fmt::format("\"record\".\"{}\": {}", name, e);
            ok = false;
        }
    });
    if (!ok) return false;
    for (const auto& [key, value] : rec->items()) {
        if (!known.contains(key)) {
            error = fmt::format("\"record\": no member named \"{}\"", key);
            return false;
        }
    }
    return true;
}

int SaveShow(const std::optional<std::filesystem::path>& file, std::ostream& out, std::ostream& err) {
    const std::filesystem::path path = file ? *file : std::filesystem::path(game::STS::GimmePath(1));
    const engine::TextResult text = engine::ReadAllText(path);
    if (!text) {
        err << "lodestone save show: " << text.error << "\n";
        return 1;
    }
    std::string_view saved = text.value;
    if (saved.starts_with(kByteOrderMark)) saved.remove_prefix(kByteOrderMark.size());

    game::ValuesToSave record;
    std::pair<std::int32_t, std::int32_t> header;
    try {
        header = record.LoadFromString(saved, true);
    } catch (const std::exception& e) {
        err << "lodestone save show: " << path.string()
            << ": not a save file of this game, or a damaged one (" << e.what() << ")\n";
        return 1;
    }
    std::string json;
    try {
        json = SaveRecordToJson(record, header.first, header.second);
    } catch (const nlohmann::json::exception&) {
        // A text that is not UTF-8 cannot go into JSON as it is: shown with U+FFFD in its place.
        out << SaveRecordToJson(record, header.first, header.second, true) << "\n";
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
    return 0;
}

int SaveWrite(const std::filesystem::path& json, const std::filesystem::path& file, std::istream& in,
              std::ostream& out, std::ostream& err) {
    std::string text;
    if (json == "-") {
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    } else {
        engine::TextResult read = engine::ReadAllText(json);
        if (!read) {
            err << "lodestone save write: " << read.error << "\n";
            return 1;
        }
        text = std::move(read.value);
    }

    // What the game's own save would hold: a fresh record with the file set of check values.
    game::ValuesToSave record;
    record.PutFileCheckValues();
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
        saved = std::string(kByteOrderMark) + record.SaveToString(true, version, detections);
    } catch (const std::exception& e) {
        err << "lodestone save write: the record cannot be written (" << e.what() << ")\n";
        return 1;
    }
    if (const engine::WriteResult w = engine::WriteAllText(file, saved); !w) {
        err << "lodestone save write: " << w.error << "\n";
        return 1;
    }
    out << "lodestone save write: wrote " << file.string() << "\n";
    return 0;
}

}  // namespace app
