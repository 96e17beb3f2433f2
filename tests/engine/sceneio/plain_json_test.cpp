// The small JSON reader of the settings and the save tool: the tree keeps what was written
// (order, a key written twice, a number's text), and a fault names the key path but never the text.
#include <gtest/gtest.h>

#include <string>

#include "engine/sceneio/plain_json.hpp"

namespace {

std::string PlainRepeated(const std::string& part, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += part;
    return s;
}

TEST(PlainJsonTest, ReadsBackAsWritten) {
    const struct {
        std::string text;
        std::string written;
    } cases[] = {
        // The later "b" in the earlier place; 1.50 and 1e999 as written.
        {"\xEF\xBB\xBF{\"b\": 1, \"a\": {\"x\": 1.50} /* c */, \"b\": [true, null, 1e999, -2e308]}",
         "{\n  \"b\": [\n    true,\n    null,\n    1e999,\n    -2e308\n  ],\n  \"a\": {\n    \"x\": 1.50\n  "
         "}\n}"},
        {PlainRepeated("[", 64) + PlainRepeated("]", 64), ""},
    };
    for (const auto& c : cases) {
        engine::PlainJson value;
        std::string error, written;
        ASSERT_TRUE(engine::ParsePlainJson(c.text, value, error)) << error;
        ASSERT_TRUE(engine::WritePlainJson(value, written));
        if (!c.written.empty()) {
            EXPECT_EQ(written, c.written);
        }
    }
}

TEST(PlainJsonTest, FaultsNameTheKeyAndNeverTheText) {
    const struct {
        std::string text;
        std::string error;
    } cases[] = {
        {R"({"a": {"b": "secret)"
         "\t"
         R"("}})",
         "a.b: at line 1, column 20: syntax error while parsing value - invalid string: control character "
         "U+0009 (HT) must be escaped to \\u0009 or \\t"},
        {R"({"a": {"b": "secret)",
         "a.b: at line 1, column 20: syntax error while parsing value - invalid string: "
         "missing closing quote"},
        {PlainRepeated("[", 65) + PlainRepeated("]", 65), "objects and lists nested more than 64 deep"},
        {PlainRepeated(R"({"k": )", 65) + "1" + PlainRepeated("}", 65),
         PlainRepeated("k.", 63) + "k: objects and lists nested more than 64 deep"},
    };
    for (const auto& c : cases) {
        engine::PlainJson value;
        std::string error;
        EXPECT_FALSE(engine::ParsePlainJson(c.text, value, error));
        EXPECT_EQ(error, c.error);
    }
}

}  // namespace
