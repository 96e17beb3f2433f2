// Files made to break the readers: numbers beyond a double, nesting deep enough to exhaust the
// stack, tokens of megabytes. Every reader that takes JSON refuses them with one short message
// naming the file, and a file just inside the limits still reads.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/core/layers.hpp"
#include "engine/sceneio/project_settings.hpp"
#include "engine/sceneio/scene_file.hpp"
#include "engine/sceneio/settings_file.hpp"
#include "engine/sceneio/touch_script.hpp"

namespace {

// Room for all n copies is reserved first, so appending up to 100,000 of them never has to move
// the string. With n of 0 the result is empty.
std::string Repeat(const std::string& part, std::size_t n) {
    std::string s;
    s.reserve(part.size() * n);
    for (std::size_t i = 0; i < n; ++i) s += part;
    return s;
}

// Objects `levels` deep, each the only child of the one above.
std::string NestedObjects(std::size_t levels) {
    // The first levels - 1 objects are opened, the innermost is written whole, then the same
    // number are closed. Levels must be at least 1, since levels - 1 is unsigned and would wrap.
    // Each object costs two levels of JSON, itself and its children list, on top of the outer
    // object and list: 128 objects nest 2 * 128 + 1 = 257 deep, so the limit on objects is met
    // well before the 512 of the file.
    return R"({"format": 1, "objects": [)" + Repeat(R"({"name": "N", "children": [)", levels - 1) +
           R"({"name": "N"})" + Repeat("]}", levels - 1) + "]}";
}

struct Read {
    bool ok;
    std::string error;
};

// The contents read are dropped; the cases look only at the result and the message. The text comes
// from memory, and "bad.json" is just the name that the messages must repeat.
Read Scene(const std::string& text) {
    engine::SceneContents out;
    std::string error;
    const bool ok = engine::ReadSceneText(text, "bad.json", out, &error);
    return {ok, error};
}

class JsonLimits : public ::testing::Test {
  protected:
    // Layers and tags are reset through their classes, not through the fixture's engine, so they
    // are put back both before and after each test to keep one test's names out of the next.
    void SetUp() override {
        engine::Layers::ResetToDefaults();
        engine::Tags::ResetToDefaults();
    }
    void TearDown() override {
        engine::Layers::ResetToDefaults();
        engine::Tags::ResetToDefaults();
    }
    // The member has the name of the namespace. Code such as engine::ReadSceneText still compiles
    // in the tests, because a name before :: is looked up only among namespaces and types.
    engine::Engine engine;
};

TEST_F(JsonLimits, ScenesBeyondTheLimitsAreRefusedWithOneShortMessage) {
    const std::string big_string(5 << 20, 'x');
    // Columns count from 1 and point at the last character of a bad number: 67 characters stand
    // before 1e400, so its five end at column 72. An unterminated string is reported one past the
    // end: 36 characters, then 5 << 20 = 5242880, give column 5242917. The list 500 deep sits
    // inside two more levels, 502 in all, so it passes the depth limit and fails only for its
    // type.
    struct Case {
        const char* what;
        std::string text;
        std::string message;  // the start of the message
    } cases[] = {
        {"a number beyond a double",
         R"({"format": 1, "objects": [{"name": "A", "transform": {"position": [1e400, 0]}}]})",
         "bad.json: parse error at line 1, column 72: number overflow parsing '1e400'"},
        {"its negative, on a later line", "{\"format\": 1,\n \"objects\": [-2e308]}",
         "bad.json: parse error at line 2, column 19: number overflow parsing '-2e308'"},
        {"a number of a megabyte", R"({"format": 1, "objects": [1)" + std::string(1 << 20, '0') + "]}",
         "bad.json: parse error at line 1, column 1048603: number overflow parsing "
         "'1000000000000000000000000000000000000...'"},
        {"20,000 nested children", NestedObjects(20000),
         "bad.json: arrays and objects nested deeper than 512 levels"},
        {"100,000 nested arrays",
         R"({"format": 1, "objects": )" + Repeat("[", 100000) + Repeat("]", 100000) + "}",
         "bad.json: arrays and objects nested deeper than 512 levels"},
        {"objects one level too deep", NestedObjects(engine::kMaxObjectNesting + 1),
         "bad.json: N" + Repeat("/N", engine::kMaxObjectNesting - 1) +
             ": children: objects nested deeper than 128 levels"},
        {"an unterminated string of megabytes", R"({"format": 1, "objects": [{"name": ")" + big_string,
         "bad.json: parse error at line 1, column 5242917: syntax error while parsing value - invalid "
         "string: "
         "missing closing quote; last read: '\"xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx...'"},
        {"a name of megabytes where a list belongs", R"({"format": 1, "objects": ")" + big_string + "\"}",
         "bad.json: objects: expected a list of objects, got \"xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx..."},
        {"a deep list where an object belongs",
         R"({"format": 1, "objects": [)" + Repeat("[", 500) + Repeat("]", 501) + "}",
         "bad.json: objects[0]: expected an object {\"name\": ...}, got "
         "[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[..."},
    };
    for (const Case& c : cases) {
        const Read r = Scene(c.text);
        EXPECT_FALSE(r.ok) << c.what;
        // The whole message is compared, which also proves that megabytes of input are cut to a
        // short quote ending in three dots.
        EXPECT_EQ(r.error, c.message) << c.what;
    }
    // Just inside: as deep as objects may go, in a file nested almost as deep as files may.
    const Read deepest = Scene(NestedObjects(engine::kMaxObjectNesting));
    // This and the case with one more object fix the limit from both sides. The input follows
    // kMaxObjectNesting, but the expected message spells out 128, so a new limit needs both
    // changed.
    EXPECT_TRUE(deepest.ok) << deepest.error;
    // The 510 lists inside the outer object make 511 levels, and 1e308 fits a double though not a
    // float.
    const Read nested = Scene(
        R"({"format": 1, "objects": [{"name": "A", "transform": {"position": [1e308, -1e308]}}], "x": )" +
        Repeat("[", 510) + Repeat("]", 510) + "}");
    // An unknown key is the wanted fault: it shows that the text got through the parser, and that
    // the top keys are checked before the positions are read, as 1e308 would otherwise be refused
    // for a float.
    EXPECT_EQ(nested.error, "bad.json: x: unknown key (a scene file has format, objects, templates)");
}

TEST_F(JsonLimits, EveryOtherReaderRefusesThemTooAndNamesItsFile) {
    using Reader = std::function<bool(const std::string& text, std::string* error)>;
    // Each entry wraps one reader in the same signature and drops what it reads, so both can run
    // through the same loop.
    const struct {
        const char* what;
        Reader read;
    } readers[] = {
        {"touch script",
         [](const std::string& t, std::string* e) {
             engine::TouchScript s;
             return engine::ReadTouchScriptText(t, "f.json", s, e);
         }},
        {"project",
         [](const std::string& t, std::string* e) {
             engine::ProjectSettings p;
             return engine::ReadProjectSettings(t, "f.json", p, e);
         }},
    };
    // The faults lie in the JSON itself, so one message must hold for both readers whatever keys
    // they expect. Lists alone and objects alone are each nested past 512, to show that both kinds
    // count.
    const struct {
        std::string text;
        std::string message;
    } files[] = {
        {R"({"touches": [{"t": 1e400, "down": [0, 0]}]})",
         "f.json: parse error at line 1, column 24: number overflow parsing '1e400'"},
        {Repeat("[", 1000) + Repeat("]", 1000), "f.json: arrays and objects nested deeper than 512 levels"},
        {Repeat(R"({"a": )", 600) + "1" + Repeat("}", 600),
         "f.json: arrays and objects nested deeper than 512 levels"},
        {"{\"a\": \"" + std::string(1 << 20, 'y'),
         "f.json: parse error at line 1, column 1048584: syntax error while parsing value - invalid string: "
         "missing closing quote; last read: '\"yyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyy...'"},
    };
    for (const auto& r : readers) {
        for (const auto& f : files) {
            std::string error;
            EXPECT_FALSE(r.read(f.text, &error)) << r.what;
            EXPECT_EQ(error, f.message) << r.what;
        }
    }
}

TEST_F(JsonLimits, TheSettingsReaderRefusesThemWithoutQuotingTheFile) {
    // The settings file holds secrets, so its reader has a parser of its own that never quotes
    // the text; it still gives one short line that names the file.
    const std::string files[] = {
        R"({"touches": [{"t": 1e400, "down": [0, 0]}]})",
        Repeat("[", 1000) + Repeat("]", 1000),
        Repeat(R"({"a": )", 600) + "1" + Repeat("}", 600),
        "{\"a\": \"" + std::string(1 << 20, 'y'),
    };
    // The wording is left open here; only the form of the message is checked.
    for (const std::string& text : files) {
        engine::SettingsMap m;
        std::string error;
        EXPECT_FALSE(engine::ReadSettingsText(text, "f.json", m, &error));
        EXPECT_TRUE(error.starts_with("f.json: ")) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
        EXPECT_LT(error.size(), 400u) << error;
        // Only the last text has a run of y, so this is the check that its unterminated string is
        // not quoted back.
        EXPECT_EQ(error.find("yyy"), std::string::npos) << error;
    }
}

}  // namespace
