// Saving and loading the full record (every level in all five tables) as the save file, each beside
// the key derivation that both must do once: PBKDF2-HMAC-SHA1 of 1000 rounds is the floor of what a
// save or a load can cost. The counter x_pbkdf2 is the time of the calls over that of the floor.

#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <string>
#include <vector>

#include "game/progress/my_ja.hpp"
#include "game/progress/save_file.hpp"
#include "game/progress/values_to_save.hpp"
#include "game/shared/game_settings.hpp"
#include "game/shared/my_text.hpp"
#include "game/shared/my_utilities.hpp"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kIterations = 1000;

// A record as a player who has finished every level would have it.
game::ValuesToSave FullRecord() {
    game::ValuesToSave v;
    v.PutFileCheckValues();
    std::vector<std::string> names;
    for (int i = 1; i <= 45; ++i) {
        names.push_back(std::to_string(i));
        if (i == 4) names.push_back("4.5");
        if (i == 20) names.push_back("20.5");
    }
    for (const std::string& name : names) {
        v.LevelsStars = game::MyJa::AddStringMJ(name, "3", v.LevelsStars);
        v.LevelsCoins = game::MyJa::AddStringMJ(name, "120", v.LevelsCoins);
        v.LevelsHints = game::MyJa::AddStringMJ(name, "3", v.LevelsHints);
        v.LevelsHasSeen = game::MyJa::AddStringMJ(name, "1", v.LevelsHasSeen);
        v.LevelsOtherDetails = game::MyJa::AddStringMJ(name, "0", v.LevelsOtherDetails);
    }
    return v;
}

// The 32 bytes of key and IV for the save pass phrase, as the cipher derives them.
void Derive(const std::vector<std::uint8_t>& password, std::array<unsigned char, 32>& out) {
    const auto& salt = game::GameSettings::Defaults().SaveSalt;
    PKCS5_PBKDF2_HMAC(reinterpret_cast<const char*>(password.data()), static_cast<int>(password.size()),
                      salt.data(), static_cast<int>(salt.size()), kIterations, EVP_sha1(),
                      static_cast<int>(out.size()), out.data());
}

std::vector<std::uint8_t> SerializedPassphrase() {
    const std::string pass = game::GameSettings::Defaults().SavePassphrase();
    return *game::MyUtilities::ToByteArray(game::SerialValue(pass));
}

// Each measured call runs beside one bare derivation, alternately, so that both see the same
// machine: x_pbkdf2 is the time of the calls over the time of the derivations, which a busy machine
// moves little.
template <class Call>
void SideBySide(benchmark::State& state, Call&& call) {
    const auto password = SerializedPassphrase();
    std::array<unsigned char, 32> out{};
    Clock::duration in_calls{}, in_derivations{};
    for (auto _ : state) {
        const auto t0 = Clock::now();
        Derive(password, out);
        benchmark::DoNotOptimize(out);
        const auto t1 = Clock::now();
        call();
        in_calls += Clock::now() - t1;
        in_derivations += t1 - t0;
    }
    state.counters["x_pbkdf2"] = std::chrono::duration<double>(in_calls).count() /
                                 std::chrono::duration<double>(in_derivations).count();
}

void BM_Pbkdf2Floor(benchmark::State& state) {
    const auto password = SerializedPassphrase();
    std::array<unsigned char, 32> out{};
    for (auto _ : state) {
        Derive(password, out);
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(BM_Pbkdf2Floor)->Unit(benchmark::kMicrosecond);

// A save as the game makes it: the record's copy with the file's check values, to file bytes.
void BM_SaveFile_Encode(benchmark::State& state) {
    const game::ValuesToSave v = FullRecord();
    const game::SaveKey key = game::SaveKey::Of(game::GameSettings::Defaults());
    std::size_t bytes = 0;
    SideBySide(state, [&] {
        std::string s = game::SaveFile::Encode(game::SaveFile::AsWritten(v), 100020030, 0, key);
        bytes = s.size();
        benchmark::DoNotOptimize(s);
    });
    state.counters["file_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_SaveFile_Encode)->Unit(benchmark::kMicrosecond);

// A load as the game makes it: file bytes into a fresh record, with the check for a partial read.
void BM_SaveFile_Decode(benchmark::State& state) {
    const game::SaveKey key = game::SaveKey::Of(game::GameSettings::Defaults());
    const std::string file = game::SaveFile::Encode(FullRecord(), 100020030, 0, key);
    SideBySide(state, [&] {
        game::ValuesToSave v;
        benchmark::DoNotOptimize(game::SaveFile::Decode(file, v, key));
    });
    state.counters["plain_text_bytes"] = static_cast<double>(FullRecord().SaveToString(false, 0, 0).size());
}
BENCHMARK(BM_SaveFile_Decode)->Unit(benchmark::kMicrosecond);

}  // namespace
