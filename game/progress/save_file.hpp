#pragma once
// SaveFile: the one place that turns a save record into the bytes of the save file and back. The
// game's save and load and the save tool all go through it, so the same record always makes the
// same file.
//
// A save file is UTF-8 text: a byte-order mark, then the Base64 cipher text of the record's save
// string (ValuesToSave::SaveToString) under the pass phrase and salt of a SaveKey.
// The format has no check of its own against damage; a read therefore also says whether it came
// out whole (see Decoded::Partial), so that a damaged file that still decrypts is not taken for a
// sound one.
//
// Everything here is stateless and works on what it is given: no settings, no files.

#include <cstdint>
#include <string>
#include <string_view>

#include "game/progress/values_to_save.hpp"
#include "game/shared/my_text.hpp"

namespace game {

struct GameSettings;

// What a save string is encrypted with: the pass phrase and the cipher's salt, over a fixed
// number of key-derivation rounds.
struct SaveKey {
    static constexpr int SaltIterations = 1000;

    std::string Passphrase;
    CipherSalt Salt{};

    // The key of the settings in force (the pass phrase decoded from its Base64).
    static SaveKey Of(const GameSettings& settings);

    // The Base64 cipher text of a save string, and back (CodecError on a foreign key or damage).
    std::string Encrypt(std::string_view plain) const;
    std::string Decrypt(std::string_view cipher) const;
};

class SaveFile {
  public:
    SaveFile() = delete;

    static constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";

    // What a read found besides the record's members.
    struct Decoded {
        std::int32_t Version = 0;
        std::int32_t Detections = 0;
        // Some of the file could not be read although it decrypted: a member missing, a record or
        // a per-level table cut short or with text between its records, a per-level entry that is
        // not a number. PartialWhat says which, for the log.
        bool Partial = false;
        std::string PartialWhat;
    };

    // The record as the game writes it: a copy of `live` with the file set of check values in
    // place of the in-memory set. The live record itself never holds the file set.
    static ValuesToSave AsWritten(const ValuesToSave& live);

    // The file's bytes for `record` exactly as given (check values included), with the version
    // number and detection count of the header. Throws CodecError when a value cannot be written.
    static std::string Encode(const ValuesToSave& record, std::int32_t version, std::int32_t detections,
                              const SaveKey& key);

    // Reads the file's bytes into `record`: the members the file names are set, the others keep
    // their values. Throws SaveError or CodecError when the file cannot be read at all (a foreign
    // key, a bad header, no records, a value of the wrong kind); the members set before the
    // fault keep their new values. The check values are left for the caller to judge.
    static Decoded Decode(std::string_view bytes, ValuesToSave& record, const SaveKey& key);
};

}  // namespace game
