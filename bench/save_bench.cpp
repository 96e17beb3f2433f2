// Saving and loading the full record (every level in all five tables), encrypted, each beside
// the key derivation that both must do once: PBKDF2-HMAC-SHA1 of 1000 rounds is the floor of
// what a save or a load can cost. The counter x_pbkdf2 is the time of one call over the floor.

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
    const auto& salt = game::GameSettings::Get().SaveSalt;
    PKCS5_PBKDF2_HMAC(reinterpret_cast<const char*>(password.data()), static_cast<int>(password.size()),
                      salt.data(), static_cast<int>(salt.size()), kIterations, EVP_sha1(),
                      static_cast<int>(out.size()), out.data());
}

std::vector<std::uint8_t> SerializedPassphrase() {
    const std::string pass = game::MyText::Base64Decode(game::GameSettings::Get().SavePassphraseBase64);
    return *game::MyUtilities::ToByteArray(game::SerialValue(pass));
}

// Seconds per derivation: the best of a few batches, so that one slow batch does not lift it.
double FloorSeconds() {
    static const double floor = [] {
        const auto password = SerializedPassphrase();
        std::array<unsigned char, 32> out{};
        double best = 1e9;
        for (int batch = 0; batch < 5; ++batch) {
            const auto t0 = Clock::now();
            for (int i = 0; i < 50; ++i) {
                Derive(password, out);
                benchmark::DoNotOptimize(out);
            }
            best = std::min(best, std::chrono::duration<double>(Clock::now() - t0).count() / 50);
        }
        return best;
    }();
    return floor;
}

void ReportRatio(benchmark::State& state, Clock::duration spent) {
    const double per_call =
        std::chrono::duration<double>(spent).count() / static_cast<double>(state.iterations());
    state.counters["x_pbkdf2"] = per_call / FloorSeconds();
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

void BM_SaveToString_Encrypted(benchmark::State& state) {
    const game::ValuesToSave v = FullRecord();
    FloorSeconds();
    std::size_t bytes = 0;
    const auto t0 = Clock::now();
    for (auto _ : state) {
        std::string s = v.SaveToString(true, 100020030, 0);
        bytes = s.size();
        benchmark::DoNotOptimize(s);
    }
    ReportRatio(state, Clock::now() - t0);
    state.counters["cipher_text_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_SaveToString_Encrypted)->Unit(benchmark::kMicrosecond);

void BM_LoadFromString_Decrypted(benchmark::State& state) {
    const std::string saved = FullRecord().SaveToString(true, 100020030, 0);
    FloorSeconds();
    const auto t0 = Clock::now();
    for (auto _ : state) {
        game::ValuesToSave v;
        benchmark::DoNotOptimize(v.LoadFromString(saved, true));
    }
    ReportRatio(state, Clock::now() - t0);
    state.counters["plain_text_bytes"] = static_cast<double>(FullRecord().SaveToString(false, 0, 0).size());
}
BENCHMARK(BM_LoadFromString_Decrypted)->Unit(benchmark::kMicrosecond);

}  // namespace
