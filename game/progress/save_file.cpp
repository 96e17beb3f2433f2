/*
 * Turns a save record into the encrypted bytes of a save file and back. Encode makes the record's
 * text, encrypts it and puts the byte order mark in front; Decode undoes those steps and fills the
 * caller's record. Decode then checks both the decrypted text and the filled record, and reports
 * the first gap as a partial load instead of refusing the file. Both directions need the same
 * SaveKey.
 */
#include "game/progress/save_file.hpp"

#include <fmt/format.h>

#include <charconv>
#include <set>

#include "game/progress/my_ja.hpp"
#include "game/shared/game_settings.hpp"

namespace game {
namespace {

constexpr std::size_t npos = std::string_view::npos;

// Whether text is nothing but complete field-string records, back to back; on a fault, what is
// wrong. Each record's name and data are handed to `take`.
template <class Take>
bool WholeRecords(std::string_view text, std::string& fault, Take&& take) {
    std::size_t at = 0;
    while (at < text.size()) {
        if (text.substr(at, MyJa::MjSta.size()) != MyJa::MjSta) {
            fault = fmt::format("text that is not a record at byte {}", at);
            return false;
        }
        const std::size_t name_at = at + MyJa::MjSta.size();
        const std::size_t mid = text.find(MyJa::MjMid, name_at);
        const std::size_t end = mid == npos ? npos : text.find(MyJa::MjEnd, mid + MyJa::MjMid.size());
        if (end == npos) {
            fault = fmt::format("a record cut short at byte {}", at);
            return false;
        }
        const std::string_view name = text.substr(name_at, mid - name_at);
        const std::size_t data_at = mid + MyJa::MjMid.size();
        const std::string_view data = text.substr(data_at, end - data_at);
        // A lost end marker lets the data run on to the next record's end, swallowing that
        // record's start and middle markers. Finding a marker inside a name or data reveals this.
        if (name.find(MyJa::MjSta) != npos || data.find(MyJa::MjSta) != npos ||
            data.find(MyJa::MjMid) != npos) {
            fault = fmt::format("a record with a broken marker at byte {}", at);
            return false;
        }
        if (!take(name, data, fault)) return false;
        at = end + MyJa::MjEnd.size();
    }
    return true;
}

// The whole text must be one int: "12" and "-3" pass, while "12a", "+3", an empty text and a value
// beyond int's range fail.
bool IsWholeNumber(std::string_view text) {
    int value = 0;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), value);
    return !text.empty() && r.ec == std::errc() && r.ptr == text.data() + text.size();
}

// What a decoded save string lacks, or empty when it is whole.
std::string Incomplete(std::string_view save_string, const ValuesToSave& record) {
    constexpr std::size_t kHeader = 15;
    std::string fault;
    // The transparent comparison lets a member name be looked up without building a string.
    std::set<std::string, std::less<>> names;
    if (!WholeRecords(save_string.substr(kHeader), fault,
                      [&](std::string_view name, std::string_view, std::string&) {
                          names.emplace(name);
                          return true;
                      }))
        return "the save string holds " + fault;
    std::string missing;
    ValuesToSave::ForEachMember(record, [&](const char* name, const auto&) {
        if (missing.empty() && !names.contains(name)) missing = name;
    });
    if (!missing.empty()) return "the member " + missing + " is missing";
    // These members are field-strings themselves, keyed by level name, so their insides need a
    // check of their own. An empty table passes.
    const std::pair<const char*, const std::string*> tables[] = {
        {"LevelsStars", &record.LevelsStars},
        {"LevelsCoins", &record.LevelsCoins},
        {"LevelsHints", &record.LevelsHints},
        {"LevelsHasSeen", &record.LevelsHasSeen},
        {"LevelsOtherDetails", &record.LevelsOtherDetails},
    };
    for (const auto& [table, text] : tables) {
        const bool whole =
            WholeRecords(*text, fault, [&](std::string_view name, std::string_view data, std::string& f) {
                if (IsWholeNumber(data)) return true;
                f = fmt::format("level {} is not a number", name);
                return false;
            });
        if (!whole) return fmt::format("the table {} holds {}", table, fault);
    }
    return {};
}

}  // namespace

SaveKey SaveKey::Of(const GameSettings& settings) {
    return SaveKey{settings.SavePassphrase(), settings.SaveSalt};
}

// Decrypt must use the same pass phrase, iteration count and salt; changing one of them makes
// existing saves unreadable.
std::string SaveKey::Encrypt(std::string_view plain) const {
    return MyText::AES_Encrypt(plain, Passphrase, SaltIterations, Salt);
}

std::string SaveKey::Decrypt(std::string_view cipher) const {
    return MyText::AES_Decrypt(cipher, Passphrase, SaltIterations, Salt);
}

// Works on a copy, so the check values go into the written record and the live one stays as it
// was. Encode does not add them itself.
ValuesToSave SaveFile::AsWritten(const ValuesToSave& live) {
    ValuesToSave written = live;
    written.PutFileCheckValues();
    return written;
}

std::string SaveFile::Encode(const ValuesToSave& record, std::int32_t version, std::int32_t detections,
                             const SaveKey& key) {
    std::string file(ByteOrderMark);
    file += key.Encrypt(record.SaveToString(false, version, detections));
    return file;
}

SaveFile::Decoded SaveFile::Decode(std::string_view bytes, ValuesToSave& record, const SaveKey& key) {
    // The mark lies outside the cipher text and must go before decryption; bytes without it are
    // accepted as well.
    if (bytes.starts_with(ByteOrderMark)) bytes.remove_prefix(ByteOrderMark.size());
    const std::string plain = key.Decrypt(bytes);
    const auto [version, detections] = record.LoadFromString(plain, false);
    Decoded decoded{version, detections, false, {}};
    // Runs after LoadFromString because it inspects the filled record. A partial result still
    // leaves in `record` whatever was loaded.
    if (std::string what = Incomplete(plain, record); !what.empty()) {
        decoded.Partial = true;
        decoded.PartialWhat = std::move(what);
    }
    return decoded;
}

}  // namespace game
