#pragma once
// The save tools: look inside a save file, write one from a readable description, and list and
// bring back the files the game set aside.
//
//   lodestone save show [FILE]           prints the record of FILE (default: the player's own save
//                                        file in the persistent data folder) as JSON
//   lodestone save write JSON FILE       writes FILE from the JSON file JSON ("-" reads stdin)
//   lodestone save kept [FILE]           lists the copies of FILE that the game set aside, oldest
//                                        first (SF_1.df.bad-<time>)
//   lodestone save restore NAME [FILE]   puts the copy NAME back as FILE; the file it replaces is
//                                        set aside in its turn
//
// The JSON is what `show` prints:
//   {"version": 100020030, "detections": 0, "record": {"checkFlo": ..., ..., "CheckInt": ...}}
// with the record's members in their save order, each as a JSON number, bool or string (the
// per-level tables are the raw field-string texts). A float shows as the shortest decimal that
// reads back as the same float; the values JSON has no number for show as the texts "NaN",
// "Infinity" and "-Infinity" ("NaN(0x7fc00001)" for a NaN other than the usual one, with its
// bits), which `write` reads back: show then write gives back the same file, bit for bit.
// `write` reads a decimal straight to the nearest float of the member's width. Every key may be
// left out: the version defaults to the current app version's number, the detection count to
// 0, and a missing member to the value a fresh save by the game would hold, so the file set of
// check values unless the JSON gives others. Unknown keys and values of the wrong type are
// refused.
//
// The pass phrase and salt are those of the settings given (main passes the content folder's and
// the environment's). `show` and `kept` only read: they create nothing, not even the data
// folder. Every failure ends with one line on the error stream and exit code 1.

#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace game {
struct GameSettings;
struct ValuesToSave;
}  // namespace game

namespace app {

// A text member that is not UTF-8, which JSON cannot carry as it is.
struct NotUtf8 : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// `save show`: file none means the player's own save file. Returns the exit code.
int SaveShow(const std::optional<std::filesystem::path>& file, const game::GameSettings& settings,
             std::ostream& out, std::ostream& err);

// `save write`: json is the path of the JSON text ("-" for `in`). Returns the exit code.
int SaveWrite(const std::filesystem::path& json, const std::filesystem::path& file,
              const game::GameSettings& settings, std::istream& in, std::ostream& out, std::ostream& err);

// `save kept` and `save restore` (file none: the player's own save file).
int SaveKept(const std::optional<std::filesystem::path>& file, std::ostream& out, std::ostream& err);
int SaveRestore(const std::string& name, const std::optional<std::filesystem::path>& file, std::ostream& out,
                std::ostream& err);

// The player's save file, found without creating the data folder.
std::filesystem::path PlayersSaveFile();

// The JSON text of a record with its header numbers (what `show` prints, without the newline).
// A text member that is not UTF-8 throws NotUtf8, or with replace_bad_utf8 has U+FFFD in place
// of each bad sequence.
std::string SaveRecordToJson(const game::ValuesToSave& record, std::int32_t version, std::int32_t detections,
                             bool replace_bad_utf8 = false);

// The record and header numbers described by a JSON text; false with a message in `error`
// when the text is not such a description.
bool SaveRecordFromJson(std::string_view json, game::ValuesToSave& record, std::int32_t& version,
                        std::int32_t& detections, std::string& error);

}  // namespace app
