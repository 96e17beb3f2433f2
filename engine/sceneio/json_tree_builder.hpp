#pragma once
// JsonTreeBuilder: the one handler the JSON readers give the library's event parser. It builds a
// tree of the reader's own kind, stops at a nesting deeper than the reader allows, and keeps the
// first fault as a record for the reader to word, instead of an exception.

#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine::sceneio {

// Why a parse stopped.
struct JsonFault {
    bool too_deep = false;     // an object or list opened beyond the builder's depth
    int id = 0;                // the library's number for the fault (406: a number beyond a double)
    std::size_t position = 0;  // the byte the parser stopped at
    std::string what;          // the library's words without its "[json.exception.parse_error.101] " tag
};

// `Tree` says how its values are made and put together:
//   using Node = ...;
//   static Node Null(), Bool(bool), Integer(std::int64_t), Unsigned(std::uint64_t),
//               Float(double, const std::string& as_written), String(std::string&&), Object(), List();
//   static bool IsObject(const Node&);
//   static Node& Place(Node& parent, const std::string& key, Node&& value);  // key: objects only
template <class Tree>
class JsonTreeBuilder {
  public:
    using Node = typename Tree::Node;

    // Objects and lists may nest `max_depth` deep.
    JsonTreeBuilder(Node& root, std::size_t max_depth) : root_(root), max_depth_(max_depth) {}

    // Comments are allowed; a byte-order mark is the caller's to skip.
    bool Parse(std::string_view text) {
        return nlohmann::json::sax_parse(text, this, nlohmann::json::input_format_t::json, /*strict=*/true,
                                         /*ignore_comments=*/true);
    }
    const JsonFault& Fault() const { return fault_; }
    // The dotted key path of the value being read when the parse stopped ("" at the top).
    std::string Where() const {
        std::string path;
        for (const Level& level : stack_) {
            if (level.key.empty()) continue;
            if (!path.empty()) path += '.';
            path += level.key;
        }
        if (!stack_.empty() && Tree::IsObject(*stack_.back().node) && !key_.empty()) {
            if (!path.empty()) path += '.';
            path += key_;
        }
        return path;
    }

    // The parser's events.
    bool null() { return Put(Tree::Null()); }
    bool boolean(bool val) { return Put(Tree::Bool(val)); }
    bool number_integer(std::int64_t val) { return Put(Tree::Integer(val)); }
    bool number_unsigned(std::uint64_t val) { return Put(Tree::Unsigned(val)); }
    bool number_float(double val, const std::string& s) { return Put(Tree::Float(val, s)); }
    // Copied, not moved: the parser reuses the buffer for the next token.
    bool string(std::string& val) { return Put(Tree::String(std::string(val))); }
    template <class Binary>
    bool binary(Binary&) {
        return Put(Tree::Null());  // a JSON text has none
    }
    bool start_object(std::size_t) { return Open(Tree::Object()); }
    bool start_array(std::size_t) { return Open(Tree::List()); }
    bool key(std::string& val) {
        key_ = val;
        return true;
    }
    bool end_object() { return Close(); }
    bool end_array() { return Close(); }
    bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& ex) {
        fault_.id = ex.id;
        fault_.position = position;
        std::string_view what = ex.what();
        if (const std::size_t close = what.find("] "); close != std::string_view::npos)
            what.remove_prefix(close + 2);
        fault_.what = std::string(what);
        return false;
    }

  private:
    struct Level {
        Node* node;
        std::string key;  // the key this node has in its parent
    };

    Node* Place(Node&& value) {
        if (stack_.empty()) {
            root_ = std::move(value);
            return &root_;
        }
        return &Tree::Place(*stack_.back().node, key_, std::move(value));
    }
    bool Put(Node&& value) {
        Place(std::move(value));
        return true;
    }
    bool Open(Node&& value) {
        if (stack_.size() >= max_depth_) {
            fault_.too_deep = true;
            return false;
        }
        const bool in_object = !stack_.empty() && Tree::IsObject(*stack_.back().node);
        Node* node = Place(std::move(value));
        stack_.push_back({node, in_object ? std::move(key_) : std::string()});
        key_.clear();
        return true;
    }
    bool Close() {
        stack_.pop_back();
        key_.clear();
        return true;
    }

    Node& root_;
    std::size_t max_depth_;
    std::vector<Level> stack_;
    std::string key_;
    JsonFault fault_;
};

}  // namespace engine::sceneio
