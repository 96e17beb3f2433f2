#pragma once
// The game's few fixed configuration values: the save file's pass phrase and salt, the
// advertising ids, the store page and the connectivity probe's endpoints. They ship in
// content/settings.json and each can be overridden by an environment variable:
//
//   LODESTONE_SAVE_PASSPHRASE_BASE64   save.passphrase_base64   (the pass phrase, Base64)
//   LODESTONE_SAVE_SALT_HEX            save.salt_hex            (8 bytes as 16 hex digits)
//   LODESTONE_AD_APP_ID                ads.app_id
//   LODESTONE_AD_INTERSTITIAL_ID       ads.interstitial_unit_id
//   LODESTONE_AD_REWARDED_ID           ads.rewarded_unit_id
//   LODESTONE_STORE_PAGE               store.page
//   LODESTONE_PROBE_HOST               connectivity.probe_host  (IPv4 address)
//   LODESTONE_PROBE_PORT               connectivity.probe_port
//   LODESTONE_PROBE_PAGE               connectivity.probe_page
//
// A value missing from both takes the default the game ships with (the same as the file).
// The probe's default endpoints are on 127.0.0.1: no build made here reaches another address.

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>

namespace game {

struct GameSettings {
    std::string SavePassphraseBase64;
    std::array<std::uint8_t, 8> SaveSalt{};
    std::string AdAppId;
    std::string InterstitialAdUnitId;
    std::string RewardedAdUnitId;
    std::string StorePage;
    std::string ProbeHost;
    std::uint16_t ProbePort = 80;
    std::string ProbePage;

    // The settings in force: read on first use from the running engine's content folder
    // (content/settings.json) and the environment; a faulty file or value is logged and the
    // shipped default is kept for it.
    static const GameSettings& Get();
    // Reads them again from `content_dir` (tests, tools) and makes them the ones in force.
    static const GameSettings& Reload(const std::filesystem::path& content_dir);
    // Puts `s` in force (tests).
    static void Set(const GameSettings& s);
    // The values the game ships with.
    static GameSettings Defaults();
};

}  // namespace game
