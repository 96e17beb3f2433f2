// PlainJson on the JSON library's event parser: the library finds the tokens, the tree and the
// messages are ours, so no message ever carries a piece of the text.

#include "engine/sceneio/plain_json.hpp"

#include <fmt/format.h>

#include <nlohmann/json.hpp>

namespace engine {
namespace {

using Json = nlohmann::json;

constexpr std::size_t kMaxDepth = 64;
// A number beyond the range of a double is not an event of the parser but a fault; it is put
// back into the text as a string under this mark and read back as a number.
constexpr std::string_view kNumberMark = "\x01number:";
constexpr int kMaxOverflows = 256;

class TreeBuilder : public nlohmann::json_sax<Json> {
  public:
    explicit TreeBuilder(PlainJson& root) : root_(root) {}

    bool null() override { return Put(PlainJson::Null()); }
    bool boolean(bool val) override { return Put(PlainJson::Bool(val)); }
    bool number_integer(number_integer_t val) override { return Put(PlainJson::Number(std::to_string(val))); }
    bool number_unsigned(number_unsigned_t val) override {
        return Put(PlainJson::Number(std::to_string(val)));
    }
    bool number_float(number_float_t, const string_t& s) override { return Put(PlainJson::Number(s)); }
    bool string(string_t& val) override {
        if (std::string_view(val).starts_with(kNumberMark))
            return Put(PlainJson::Number(val.substr(kNumberMark.size())));
        return Put(PlainJson::Text(std::move(val)));
    }
    bool binary(binary_t&) override { return Put(PlainJson::Null()); }
    bool start_object(std::size_t) override { return Open(PlainJson::Object()); }
    bool key(string_t& val) override {
        key_ = std::move(val);
        return true;
    }
    bool end_object() override { return Close(); }
    bool start_array(std::size_t) override {
        PlainJson list;
        list.kind = PlainJson::Kind::List;
        return Open(std::move(list));
    }
    bool end_array() override { return Close(); }
    bool parse_error(std::size_t position, const std::string&,
                     const nlohmann::detail::exception& ex) override {
        fault_id_ = ex.id;
        fault_position_ = position;
        // The library's words up to the token it quotes: "[json.exception.parse_error.101] parse
        // error at line 3, column 30: syntax error while parsing value - invalid string: ...;
        // last read: '...'".
        std::string_view what = ex.what();
        if (const std::size_t close = what.find("] "); close != std::string_view::npos)
            what.remove_prefix(close + 2);
        if (const std::size_t quoted = what.find("; last read:"); quoted != std::string_view::npos)
            what = what.substr(0, quoted);
        if (const std::size_t quoted = what.find(" '"); quoted != std::string_view::npos)
            what = what.substr(0, quoted);  // "number overflow parsing '1e999'"
        if (what.starts_with("parse error ")) what.remove_prefix(12);
        fault_ = std::string(what);
        return false;
    }

    bool TooDeep() const { return too_deep_; }
    int FaultId() const { return fault_id_; }
    std::size_t FaultPosition() const { return fault_position_; }
    const std::string& Fault() const { return fault_; }
    // The dotted key path of the value being read when the parse stopped ("" at the top).
    std::string Where() const {
        std::string path;
        for (const Level& level : stack_) {
            if (level.key.empty()) continue;
            if (!path.empty()) path += '.';
            path += level.key;
        }
        if (!stack_.empty() && stack_.back().node->kind == PlainJson::Kind::Object && !key_.empty()) {
            if (!path.empty()) path += '.';
            path += key_;
        }
        return path;
    }

  private:
    struct Level {
        PlainJson* node;
        std::string key;  // the key this node has in its parent
    };

    PlainJson* Place(PlainJson value) {
        if (stack_.empty()) {
            root_ = std::move(value);
            return &root_;
        }
        PlainJson& parent = *stack_.back().node;
        if (parent.kind == PlainJson::Kind::Object) {
            for (auto& [name, member] : parent.members)
                if (name == key_) {
                    member = std::move(value);
                    return &member;
                }
            return &parent.Add(key_, std::move(value));
        }
        parent.members.emplace_back(std::string(), std::move(value));
        return &parent.members.back().second;
    }
    bool Put(PlainJson value) {
        Place(std::move(value));
        return true;
    }
    bool Open(PlainJson value) {
        if (stack_.size() >= kMaxDepth) {
            too_deep_ = true;
            fault_ = fmt::format("objects and lists nested more than {} deep", kMaxDepth);
            return false;
        }
        const bool in_object = !stack_.empty() && stack_.back().node->kind == PlainJson::Kind::Object;
        std::string key = in_object ? key_ : std::string();
        PlainJson* node = Place(std::move(value));
        stack_.push_back({node, std::move(key)});
        key_.clear();
        return true;
    }
    bool Close() {
        stack_.pop_back();
        key_.clear();
        return true;
    }

    PlainJson& root_;
    std::vector<Level> stack_;
    std::string key_;
    bool too_deep_ = false;
    int fault_id_ = 0;
    std::size_t fault_position_ = 0;
    std::string fault_;
};

bool IsNumberChar(char c) {
    return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E';
}

void Indent(std::string& out, int depth) {
    out += '\n';
    out.append(static_cast<std::size_t>(depth) * 2, ' ');
}

bool Write(const PlainJson& v, std::string& out, int depth, bool replace) {
    switch (v.kind) {
        case PlainJson::Kind::Null:
            out += "null";
            return true;
        case PlainJson::Kind::Bool:
            out += v.boolean ? "true" : "false";
            return true;
        case PlainJson::Kind::Number:
            out += v.text;
            return true;
        case PlainJson::Kind::Text:
            try {
                out += Json(v.text).dump(
                    -1, ' ', false, replace ? Json::error_handler_t::replace : Json::error_handler_t::strict);
            } catch (const Json::exception&) {
                return false;
            }
            return true;
        case PlainJson::Kind::Object:
        case PlainJson::Kind::List: {
            const bool object = v.kind == PlainJson::Kind::Object;
            out += object ? '{' : '[';
            if (v.members.empty()) {
                out += object ? '}' : ']';
                return true;
            }
            bool first = true;
            for (const auto& [name, member] : v.members) {
                if (!first) out += ',';
                first = false;
                Indent(out, depth + 1);
                if (object) {
                    if (!Write(PlainJson::Text(name), out, depth + 1, replace)) return false;
                    out += ": ";
                }
                if (!Write(member, out, depth + 1, replace)) return false;
            }
            Indent(out, depth);
            out += object ? '}' : ']';
            return true;
        }
    }
    return false;
}

}  // namespace

const PlainJson* PlainJson::Find(std::string_view name) const {
    if (kind != Kind::Object) return nullptr;
    for (const auto& [n, member] : members)
        if (n == name) return &member;
    return nullptr;
}

PlainJson& PlainJson::Add(std::string name, PlainJson value) {
    members.emplace_back(std::move(name), std::move(value));
    return members.back().second;
}

const char* PlainJson::KindName() const {
    switch (kind) {
        case Kind::Null:
            return "null";
        case Kind::Bool:
            return "a bool";
        case Kind::Number:
            return "a number";
        case Kind::Text:
            return "a text";
        case Kind::Object:
            return "an object";
        case Kind::List:
            return "a list";
    }
    return "a value";
}

bool ParsePlainJson(std::string_view text, PlainJson& out, std::string& error) {
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);  // a byte-order mark from an editor
    std::string patched;
    for (int overflows = 0;; ++overflows) {
        PlainJson root;
        TreeBuilder builder(root);
        const std::string_view input = patched.empty() ? text : std::string_view(patched);
        if (Json::sax_parse(input, &builder, Json::input_format_t::json, true, /*ignore_comments=*/true)) {
            out = std::move(root);
            return true;
        }
        // 406: a number out of a double's range. Its token ends where the parser stopped; it goes
        // back in as a marked string and the parse runs again.
        if (builder.FaultId() == 406 && overflows < kMaxOverflows && !builder.TooDeep()) {
            std::string copy(input);
            std::size_t end = std::min(builder.FaultPosition(), copy.size());
            while (end < copy.size() && IsNumberChar(copy[end])) ++end;
            std::size_t start = end;
            while (start > 0 && IsNumberChar(copy[start - 1])) --start;
            if (start < end) {
                const std::string number = copy.substr(start, end - start);
                copy.replace(start, end - start, "\"\\u0001number:" + number + "\"");
                patched = std::move(copy);
                continue;
            }
        }
        const std::string where = builder.Where();
        error = where.empty() ? builder.Fault() : where + ": " + builder.Fault();
        return false;
    }
}

bool WritePlainJson(const PlainJson& value, std::string& out, bool replace_bad_utf8) {
    std::string text;
    if (!Write(value, text, 0, replace_bad_utf8)) return false;
    out = std::move(text);
    return true;
}

}  // namespace engine
