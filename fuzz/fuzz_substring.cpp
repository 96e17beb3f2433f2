// SubString on arbitrary texts and flags: never a crash, and the cut behaves as a cut. The input is
// one byte of flags, then org, From and To separated by 0xFF bytes (a byte no UTF-8 text holds).
// Flag bits: 1 removeFrom2To, 2 IncludeFrom, 4 IncludeTo, 8 From is ":St:", 16 To is ":eNd:".
// The version reader, which is built on SubString, gets org as well.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_check.hpp"
#include "game/shared/my_text.hpp"

namespace {

// The next part of rest up to a 0xFF byte (or its end), taken off rest.
std::string_view NextPart(std::string_view& rest) {
    const std::size_t cut = rest.find('\xFF');
    const std::string_view part = rest.substr(0, cut);
    rest.remove_prefix(cut == std::string_view::npos ? rest.size() : cut + 1);
    return part;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::uint8_t flags = data[0];
    std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    const std::string original(NextPart(rest));
    const std::string from = flags & 8 ? std::string(":St:") : std::string(NextPart(rest));
    const std::string to = flags & 16 ? std::string(":eNd:") : std::string(NextPart(rest));
    const bool remove = flags & 1;

    std::string org = original;
    const std::string result = game::MyText::SubString(org, remove, from, flags & 2, to, flags & 4);

    // The result is a piece of org as it was.
    FUZZ_CHECK(original.find(result) != std::string::npos);
    // org is either untouched or has lost one span, and only when asked to.
    FUZZ_CHECK(org.size() <= original.size());
    if (!remove) FUZZ_CHECK(org == original);
    const std::size_t removed = original.size() - org.size();
    std::size_t same = 0;
    while (same < org.size() && org[same] == original[same]) ++same;
    FUZZ_CHECK(org.compare(same, std::string::npos, original, same + removed, std::string::npos) == 0);
    // Cutting out does not change what is returned.
    std::string untouched = original;
    FUZZ_CHECK(game::MyText::SubString(untouched, false, from, flags & 2, to, flags & 4) == result);

    (void)game::MyText::GameVersionToInt(original);
    return 0;
}
