#pragma once
// Label: a text shown on a widget, with its colour, its alignment and an optional drop shadow.
// The text is stored with its colour markup; drawing (and anything that measures or compares
// the visible text) reads it through PlainText and Runs, or the helpers below. The markup:
//
//   [RRGGBB] or [RRGGBBAA]  start a colour (hex digits, either case); it holds until its [-]
//   [-]                     go back to the colour before the last one started
//   [c] ... [/c]            the text between shows in its markup colour as written, instead of
//                           that colour tinted by the label's own colour
//
// Colours nest: "[FF0000]red [00FF00]green[-] red again[-]". A [-] with no colour open, a
// [/c] with no [c] open, and a colour left open at the end are all harmless. Anything else in
// brackets ("[b]", "[x]", a lone "[") is ordinary text.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/math.hpp"

namespace engine::ui {

// A stretch of visible text in one colour.
struct TextRun {
    std::string text;
    ColorRGBA color;
    friend bool operator==(const TextRun&, const TextRun&) = default;
};

// The visible text split into runs of one colour, with `label_color` as the colour where no
// markup colour is open and as the tint of markup colours outside [c]...[/c]. Neighbouring
// runs of the same colour are joined; empty runs are left out.
std::vector<TextRun> ParseMarkup(std::string_view text, ColorRGBA label_color = {});

// The visible text: `text` without its markup.
std::string StripMarkup(std::string_view text);

// "RRGGBB" or "RRGGBBAA" (no brackets) as a colour; nothing for anything else.
std::optional<ColorRGBA> ParseHexColor(std::string_view hex);

// How the lines of a label sit in its box. Justified stretches every full line to both edges.
enum class TextAlignment : std::int32_t { Left = 0, Center = 1, Right = 2, Justified = 3 };

class Label : public Component {
  public:
    std::string Text;  // with markup
    ColorRGBA Color;   // the label's own colour; tints markup colours outside [c]...[/c]
    TextAlignment Alignment = TextAlignment::Left;
    bool EffectShadow = false;  // draw a drop shadow under the glyphs
    // The width of the label's box in world units (before scaling): lines are broken between
    // words to fit it and the box is centred on the label's position. 0: no box, lines as
    // written, placed against the position by Alignment.
    float Width = 0;

    void SetText(const std::string& text) { Text = text; }
    void SetEffectShadow(bool on) { EffectShadow = on; }

    // The text without its markup.
    std::string PlainText() const { return StripMarkup(Text); }
    // The visible text in runs of one colour.
    std::vector<TextRun> Runs() const { return ParseMarkup(Text, Color); }
};

}  // namespace engine::ui
