// Colour markup in label texts: which bracket texts are tags, how colours nest and tint, and
// what is left of the text without them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/label.hpp"

namespace {

using engine::ColorRGBA;
using engine::ui::ParseHexColor;
using engine::ui::ParseMarkup;
using engine::ui::StripMarkup;
using engine::ui::TextRun;

constexpr ColorRGBA kWhite{1, 1, 1, 1};
constexpr ColorRGBA kMarkupRed{1, 0, 0, 1};
constexpr ColorRGBA kHalfGrey{0.5f, 0.5f, 0.5f, 1};

TEST(Markup, HexColoursTakeSixOrEightDigitsOfEitherCase) {
    EXPECT_EQ(ParseHexColor("008005"), (ColorRGBA{0, 128 / 255.0f, 5 / 255.0f, 1}));
    EXPECT_EQ(ParseHexColor("ff190080"), (ColorRGBA{1, 25 / 255.0f, 0, 128 / 255.0f}));
    EXPECT_EQ(ParseHexColor("Ff1900"), ParseHexColor("FF1900"));
    for (const char* bad : {"", "00800", "0080055", "00800G", "#00800", "0080050000"})
        EXPECT_FALSE(ParseHexColor(bad)) << bad;
}

TEST(Markup, StripLeavesOnlyTheVisibleText) {
    const struct {
        const char* text;
        const char* plain;
    } cases[] = {
        {"plain", "plain"},
        {"[c][008005]Sure[-][/c]", "Sure"},
        {"[FF0000]red [00FF00]green[-] red[-] plain", "red green red plain"},
        {"[-][/c]stray closers", "stray closers"},
        {"[FF0000]left open", "left open"},
        // Not tags: these stay as they are.
        {"[b]bold[/b] [x] [] [ [GGGGGG] [12345] a]b", "[b]bold[/b] [x] [] [ [GGGGGG] [12345] a]b"},
        {"a[", "a["},
        {"[[FF0000]x", "[x"},
    };
    for (const auto& c : cases) EXPECT_EQ(StripMarkup(c.text), c.plain) << c.text;
}

TEST(Markup, ColoursNestAndFallBackToTheLabelsColour) {
    const std::vector<TextRun> runs = ParseMarkup("a[FF0000]b[0000FF]c[-]d[-]e", kWhite);
    const std::vector<TextRun> expected = {
        {"a", kWhite}, {"b", kMarkupRed}, {"c", {0, 0, 1, 1}}, {"d", kMarkupRed}, {"e", kWhite}};
    EXPECT_EQ(runs, expected);
}

TEST(Markup, TheLabelsColourTintsMarkupOutsideRawSections) {
    // The same red, tinted by a grey label outside [c]...[/c] and as written inside.
    EXPECT_EQ(ParseMarkup("[FF0000]x[-]", kHalfGrey), (std::vector<TextRun>{{"x", {0.5f, 0, 0, 1}}}));
    EXPECT_EQ(ParseMarkup("[c][FF0000]x[-][/c]", kHalfGrey), (std::vector<TextRun>{{"x", kMarkupRed}}));
    // Text outside any colour keeps the label's colour, [c] or not.
    EXPECT_EQ(ParseMarkup("[c]x[/c]", kHalfGrey), (std::vector<TextRun>{{"x", kHalfGrey}}));
}

TEST(Markup, RunsOfOneColourAreJoinedAndEmptyOnesDropped) {
    EXPECT_EQ(ParseMarkup("a[FFFFFF]b[-][c]c[/c]", kWhite), (std::vector<TextRun>{{"abc", kWhite}}));
    EXPECT_TRUE(ParseMarkup("[FF0000][-]", kWhite).empty());
}

TEST(Markup, ALabelReadsItsOwnTextThroughTheMarkup) {
    engine::ui::Label label;
    label.Color = kHalfGrey;
    label.SetText("[c][FF0000]NEVER![-][/c] or later");
    EXPECT_EQ(label.PlainText(), "NEVER! or later");
    EXPECT_EQ(label.Runs(), (std::vector<TextRun>{{"NEVER!", kMarkupRed}, {" or later", kHalfGrey}}));
}

}  // namespace
