// Reading save strings from arbitrary texts: never a crash, a hang or a fault other than the
// two the reader reports (SaveError, CodecError), and whatever reads writes back the same.
// The first byte picks the road, the rest is the text:
//   0  the text as a plain save string
//   1  the text as a cipher text (Base64) of an encrypted one
//   2  the text encrypted with the save pass phrase first, so that the reader sees arbitrary
//      plain text behind a cipher that opens

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_check.hpp"
#include "game/progress/values_to_save.hpp"
#include "game/shared/game_settings.hpp"
#include "game/shared/my_text.hpp"

namespace {

// Reads text, and when it reads, checks that writing the result and reading that again gives
// the same record and header.
void ReadAndRewrite(std::string_view text, bool encrypted) {
    game::ValuesToSave v;
    std::pair<std::int32_t, std::int32_t> header;
    try {
        header = v.LoadFromString(text, encrypted);
    } catch (const game::SaveError&) {
        return;
    } catch (const game::CodecError&) {
        return;
    }
    // Digits only: never negative; five digits always fit the count, ten may pass the
    // version's top, which the writer then clamps.
    FUZZ_CHECK(header.first >= 0 && header.second >= 0 && header.second <= 99999);
    const std::pair<std::int32_t, std::int32_t> written{std::min(header.first, 2000000000), header.second};
    const std::string again = v.SaveToString(false, header.first, header.second);
    game::ValuesToSave w;
    FUZZ_CHECK(w.LoadFromString(again, false) == written);
    FUZZ_CHECK(w.SaveToString(false, written.first, written.second) == again);
}

}  // namespace

// With no engine running, the codecs use the shipped settings.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
    switch (data[0] % 3) {
        case 0:
            ReadAndRewrite(text, false);
            break;
        case 1:
            ReadAndRewrite(text, true);
            break;
        default: {
            const game::GameSettings& settings = game::GameSettings::Get();
            ReadAndRewrite(
                game::MyText::AES_Encrypt(text, settings.SavePassphrase(), 1000, settings.SaveSalt), true);
            break;
        }
    }
    return 0;
}
