// PlainJson on the JSON library's event parser through the shared tree builder: the library finds
// the tokens, the tree and the messages are ours, so no message ever carries a piece of the text.

#include "engine/sceneio/plain_json.hpp"

#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include "engine/sceneio/json_tree_builder.hpp"

namespace engine {
namespace {

using Json = nlohmann::json;

constexpr std::size_t kMaxDepth = 64;
// A number beyond the range of a double is not an event of the parser but a fault; it is put
// back into the text as a string under this mark and read back as a number.
constexpr std::string_view kNumberMark = "\x01number:";
constexpr int kMaxOverflows = 256;

// PlainJson values for the shared builder. A number keeps its text; a string under the mark is
// a number put back by ParsePlainJson.
struct PlainTree {
    using Node = PlainJson;
    static PlainJson Null() { return PlainJson::Null(); }
    static PlainJson Bool(bool b) { return PlainJson::Bool(b); }
    static PlainJson Integer(std::int64_t n) { return PlainJson::Number(std::to_string(n)); }
    static PlainJson Unsigned(std::uint64_t n) { return PlainJson::Number(std::to_string(n)); }
    static PlainJson Float(double, const std::string& as_written) { return PlainJson::Number(as_written); }
    static PlainJson String(std::string&& s) {
        if (std::string_view(s).starts_with(kNumberMark))
            return PlainJson::Number(s.substr(kNumberMark.size()));
        return PlainJson::Text(std::move(s));
    }
    static PlainJson Object() { return PlainJson::Object(); }
    static PlainJson List() {
        PlainJson list;
        list.kind = PlainJson::Kind::List;
        return list;
    }
    static bool IsObject(const PlainJson& j) { return j.kind == PlainJson::Kind::Object; }
    // A key written twice keeps its first place and takes the later value.
    static PlainJson& Place(PlainJson& parent, const std::string& key, PlainJson&& value) {
        if (parent.kind == PlainJson::Kind::Object) {
            for (auto& [name, member] : parent.members)
                if (name == key) {
                    member = std::move(value);
                    return member;
                }
            return parent.Add(key, std::move(value));
        }
        parent.members.push_back({std::string(), std::move(value)});
        return parent.members.back().value;
    }
};

// The parser's words up to the first piece of the text it quotes: "at line 3, column 30: syntax
// error while parsing value - invalid string: ..." out of "parse error at line 3, ...; last read:
// '...'".
std::string Unquoted(std::string_view what) {
    if (const std::size_t quoted = what.find("; last read:"); quoted != std::string_view::npos)
        what = what.substr(0, quoted);
    if (const std::size_t quoted = what.find(" '"); quoted != std::string_view::npos)
        what = what.substr(0, quoted);  // "number overflow parsing '1e999'"
    if (what.starts_with("parse error ")) what.remove_prefix(12);
    return std::string(what);
}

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
    members.push_back({std::move(name), std::move(value)});
    return members.back().value;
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
        sceneio::JsonTreeBuilder<PlainTree> builder(root, kMaxDepth);
        const std::string_view input = patched.empty() ? text : std::string_view(patched);
        if (builder.Parse(input)) {
            out = std::move(root);
            return true;
        }
        const sceneio::JsonFault& fault = builder.Fault();
        // 406: a number out of a double's range. Its token ends where the parser stopped; it goes
        // back in as a marked string and the parse runs again.
        if (fault.id == 406 && overflows < kMaxOverflows) {
            std::string copy(input);
            std::size_t end = std::min(fault.position, copy.size());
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
        const std::string message = fault.too_deep
                                        ? fmt::format("objects and lists nested more than {} deep", kMaxDepth)
                                        : Unquoted(fault.what);
        const std::string where = builder.Where();
        error = where.empty() ? message : where + ": " + message;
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
