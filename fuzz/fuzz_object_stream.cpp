// The value-stream reader on arbitrary bytes: it refuses them or reads them, and never crashes,
// hangs or reads past the data. Because the reader takes only the streams the writer makes, a
// stream that reads back must write out to the very same bytes.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>

#include "fuzz/fuzz_check.hpp"
#include "game/shared/my_utilities.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using game::MyUtilities;
    const std::span<const std::uint8_t> bytes(data, size);
    game::SerialValue value;
    try {
        value = MyUtilities::FromByteArray(bytes);
    } catch (const game::CodecError&) {
        return 0;
    }
    const auto back = MyUtilities::ToByteArray(value);
    FUZZ_CHECK(back.has_value());
    FUZZ_CHECK(std::equal(back->begin(), back->end(), bytes.begin(), bytes.end()));
    return 0;
}
