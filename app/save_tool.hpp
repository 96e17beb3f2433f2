#pragma once
// The save tools: look inside a save file, and write one from a readable description.
//
//   lodestone save show [FILE]       prints the record of FILE (default: the player's own save
//                                    file in the persistent data folder) as JSON
//   lodestone save write JSON FILE   writes FILE from the JSON file JSON ("-" reads stdin)
//
// The JSON is what `show` prints:
//   {"version": 100020030, "detections": 0, "record": {"checkFlo": ..., ..., "CheckInt": ...}}
// with the record's members in their save order, each as a JSON number, bool or string (the
// per-level tables are the raw field-string texts). For `write`, every key may be left out:
// the version defaults to the current app version's number, the detection count to 0, and a
// missing member to the value a fresh save by the game would hold, so the file set of check
// values unless the JSON gives others. Unknown keys and values of the wrong type are refused.
//
// The pass phrase and salt are those of the game's settings in force (content folder and
// environment). Every failure ends with one line on the error stream and exit code 1.

#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

namespace game {
struct ValuesToSave;
}

namespace app {

// `save show`: file none means the player's own save file. Returns the exit code.
int SaveShow(const std::optional<std::filesystem::path>& file, std::ostream& out, std::ostream& err);

// `save write`: json is the path of the JSON text ("-" for `in`). Returns the exit code.
int SaveWrite(const std::filesystem::path& json, const std::filesystem::path& file, std::istream& in,
              std::ostream& out, std::ostream& err);

// The JSON text of a record with its header numbers (what `show` prints, without the newline).
// A text member that is not UTF-8 throws nlohmann::json::exception, or with replace_bad_utf8
// has U+FFFD in place of each bad sequence.
std::string SaveRecordToJson(const game::ValuesToSave& record, std::int32_t version, std::int32_t detections,
                             bool replace_bad_utf8 = false);

// The record and header numbers described by a JSON text; false with a message in `error`
// when the text is not such a description.
bool SaveRecordFromJson(std::string_view json, game::ValuesToSave& record, std::int32_t& version,
                        std::int32_t& detections, std::string& error);

}  // namespace app
