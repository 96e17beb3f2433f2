#pragma once
// PlainJson: JSON for the small files that are not scenes (the game's settings, the save tool's
// records), without the JSON library leaving engine/sceneio. A number keeps the text it was
// written as, so a reader can take a single float or a port straight from the decimal, and a
// number too large for any C++ type (1e999) is still a number whose owner reports it.
//
// Messages never quote the text: a settings file holds secrets, and a fault next to one must
// not show it. A parse fault names the line and column, the key being read and the kind of
// fault ("settings.json: save.passphrase_base64: line 3, column 30: invalid string: control
// character U+0009 (HT) must be escaped ...").

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

struct PlainJson {
    enum class Kind { Null, Bool, Number, Text, Object, List };

    Kind kind = Kind::Null;
    bool boolean = false;
    // Number: the number as written ("1e999", "-0.5"); Text: the string's UTF-8.
    std::string text;
    // Object: the members in the order written (a key written twice: the later value, in the
    // earlier place); List: the items with empty names.
    std::vector<std::pair<std::string, PlainJson>> members;

    static PlainJson Null() { return {}; }
    static PlainJson Bool(bool b) { return {Kind::Bool, b, {}, {}}; }
    // `number` must be a JSON number text; it is written out as it stands.
    static PlainJson Number(std::string number) { return {Kind::Number, false, std::move(number), {}}; }
    static PlainJson Text(std::string s) { return {Kind::Text, false, std::move(s), {}}; }
    static PlainJson Object() { return {Kind::Object, false, {}, {}}; }

    bool IsObject() const { return kind == Kind::Object; }
    // The member of that name, or nullptr (also when this is not an object).
    const PlainJson* Find(std::string_view name) const;
    // Appends a member to an object.
    PlainJson& Add(std::string name, PlainJson value);
    // "a number", "a text", "a list", ... for messages.
    const char* KindName() const;
};

// Parses a JSON text (a leading byte-order mark and comments allowed; objects and lists nested at
// most 64 deep). False with a message as above in `error` on a fault.
bool ParsePlainJson(std::string_view text, PlainJson& out, std::string& error);

// The JSON text of a value, indented by two spaces. A text that is not UTF-8 has U+FFFD in place
// of each bad sequence when replace_bad_utf8, otherwise it makes WritePlainJson return false.
bool WritePlainJson(const PlainJson& value, std::string& out, bool replace_bad_utf8 = false);

}  // namespace engine
