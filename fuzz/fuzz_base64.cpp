// Base64 decoding on arbitrary text: refused or decoded, never a crash. A decoded text encodes
// back to the same number of digits and decodes again to the same bytes, and both decoders (bytes
// and text) agree. The input, taken as bytes, also goes through encoding and back unchanged.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_check.hpp"
#include "game/shared/my_text.hpp"
#include "game/shared/my_utilities.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using game::MyText;
    using game::MyUtilities;
    const std::span<const std::uint8_t> bytes(data, size);
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    const std::string encoded = MyUtilities::ByteArrayToString(bytes);
    FUZZ_CHECK(encoded.size() == (size + 2) / 3 * 4);
    const std::vector<std::uint8_t> round = MyUtilities::StringToByteArray(encoded);
    FUZZ_CHECK(std::equal(round.begin(), round.end(), bytes.begin(), bytes.end()));

    std::optional<std::vector<std::uint8_t>> decoded;
    try {
        decoded = MyUtilities::StringToByteArray(text);
    } catch (const game::CodecError&) {
    }
    std::optional<std::string> decoded_text;
    try {
        decoded_text = MyText::Base64Decode(text);
    } catch (const game::CodecError&) {
    }
    FUZZ_CHECK(decoded.has_value() == decoded_text.has_value());
    if (!decoded) return 0;
    FUZZ_CHECK(std::string(decoded->begin(), decoded->end()) == *decoded_text);

    const std::size_t digits = static_cast<std::size_t>(std::count_if(
        text.begin(), text.end(), [](char c) { return c != ' ' && c != '\t' && c != '\n' && c != '\r'; }));
    const std::string again = MyUtilities::ByteArrayToString(*decoded);
    FUZZ_CHECK(again.size() == digits);
    FUZZ_CHECK(MyUtilities::StringToByteArray(again) == *decoded);
    return 0;
}
