/*
 * Turns text with colour markup into visible pieces and their colours. Walk is the one scanner: it
 * asks TagAt at each bracket whether a tag starts there, tracks the open colours, and passes the
 * text between tags to a callback. ParseMarkup gathers those pieces into runs and StripMarkup
 * joins them, so both agree on what counts as markup. The scan's state lives in Walk and starts
 * fresh on each call.
 */
#include "engine/ui/label.hpp"

#include "engine/reflect/type_registry.hpp"
#include "engine/ui/register_types.hpp"

namespace engine::ui {
namespace {

// The -1 for a character that is no hex digit is what makes ParseHexColor reject the whole string.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Channels multiply, alpha too: a white opaque label leaves the markup colour as it is, and a
// label at alpha 0.5 halves its alpha.
ColorRGBA Tint(const ColorRGBA& markup, const ColorRGBA& label) {
    return {markup.r * label.r, markup.g * label.g, markup.b * label.b, markup.a * label.a};
}

// One markup tag at the start of `rest`, if there is one there.
struct Tag {
    enum class Kind { Colour, Pop, RawOn, RawOff } kind;
    std::size_t length = 0;
    ColorRGBA colour{};
};

// The nearest closing bracket decides. In "[x[FF0000]" the first bracket gives "x[FF0000", which
// is no tag, so Walk steps on one character and finds the colour tag at the second. The letter
// tags are case-sensitive: "[C]" is plain text.
std::optional<Tag> TagAt(std::string_view rest) {
    if (rest.size() < 3 || rest[0] != '[') return std::nullopt;
    const std::size_t close = rest.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    const std::string_view inner = rest.substr(1, close - 1);
    const std::size_t length = close + 1;
    if (inner == "-") return Tag{Tag::Kind::Pop, length};
    if (inner == "c") return Tag{Tag::Kind::RawOn, length};
    if (inner == "/c") return Tag{Tag::Kind::RawOff, length};
    if (auto colour = ParseHexColor(inner)) return Tag{Tag::Kind::Colour, length, *colour};
    return std::nullopt;
}

// Walks the text and hands each visible piece to `emit` with its colour.
template <class Emit>
void Walk(std::string_view text, const ColorRGBA& label_color, Emit&& emit) {
    std::vector<ColorRGBA> colours;  // the open markup colours, innermost last
    int raw_depth = 0;               // how many [c] are open
    std::size_t piece_start = 0;
    // Raw mode matters only while a markup colour is open; plain text inside [c] still takes the
    // label's colour.
    auto current = [&] {
        if (colours.empty()) return label_color;
        return raw_depth > 0 ? colours.back() : Tint(colours.back(), label_color);
    };
    // Must run before a tag changes the colours or the raw depth, because the pending text belongs
    // to the state in force before that tag. Adjacent tags leave nothing pending and emit nothing.
    auto flush = [&](std::size_t end) {
        if (end > piece_start) emit(text.substr(piece_start, end - piece_start), current());
    };
    for (std::size_t i = 0; i < text.size();) {
        const std::optional<Tag> tag = text[i] == '[' ? TagAt(text.substr(i)) : std::nullopt;
        if (!tag) {
            ++i;
            continue;
        }
        flush(i);
        switch (tag->kind) {
            case Tag::Kind::Colour:
                colours.push_back(tag->colour);
                break;
            case Tag::Kind::Pop:
                if (!colours.empty()) colours.pop_back();
                break;
            case Tag::Kind::RawOn:
                ++raw_depth;
                break;
            case Tag::Kind::RawOff:
                // Stopping at 0 keeps a stray [/c] from cancelling a later [c].
                if (raw_depth > 0) --raw_depth;
                break;
        }
        // In "a[FF0000]b" the tag at index 1 is 8 long, so "a" is emitted, scanning resumes at 9,
        // and the final flush emits "b".
        i += tag->length;
        piece_start = i;
    }
    flush(text.size());
}

}  // namespace

std::optional<ColorRGBA> ParseHexColor(std::string_view hex) {
    if (hex.size() != 6 && hex.size() != 8) return std::nullopt;
    // Alpha stays 1 when only six digits are given. "FF8000" becomes 1, 128/255 (about 0.5), 0, 1.
    float channels[4] = {1, 1, 1, 1};
    for (std::size_t c = 0; c < hex.size() / 2; ++c) {
        const int hi = HexDigit(hex[2 * c]);
        const int lo = HexDigit(hex[2 * c + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        channels[c] = static_cast<float>(hi * 16 + lo) / 255.0f;
    }
    return ColorRGBA{channels[0], channels[1], channels[2], channels[3]};
}

std::vector<TextRun> ParseMarkup(std::string_view text, ColorRGBA label_color) {
    std::vector<TextRun> runs;
    Walk(text, label_color, [&](std::string_view piece, const ColorRGBA& colour) {
        // Pieces can be split by a tag that changes nothing: "a[-]b" with no colour open comes as
        // two pieces but ends as the single run "ab".
        if (!runs.empty() && runs.back().color == colour)
            runs.back().text += piece;
        else
            runs.push_back({std::string(piece), colour});
    });
    return runs;
}

std::string StripMarkup(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    Walk(text, ColorRGBA{}, [&](std::string_view piece, const ColorRGBA&) { out += piece; });
    return out;
}

namespace {

void DeclareLabel(TypeBuilder<Label>& t) {
    t.Field("Text", &Label::Text);
    t.Field("Color", &Label::Color);
    t.Field("Alignment", &Label::Alignment);
    t.Field("EffectShadow", &Label::EffectShadow);
    t.Field("Width", &Label::Width);
    t.Operation("SetText", &Label::SetText);
    t.Operation("SetEffectShadow", &Label::SetEffectShadow);
}

}  // namespace

void RegisterLabelTypes() {
    LODESTONE_REGISTER_ENUM(engine::ui::TextAlignment, {"Left", TextAlignment::Left},
                            {"Center", TextAlignment::Center}, {"Right", TextAlignment::Right},
                            {"Justified", TextAlignment::Justified});
    RegisterComponent<Label>("Label", &DeclareLabel);
}

}  // namespace engine::ui
