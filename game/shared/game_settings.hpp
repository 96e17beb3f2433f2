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
//   LODESTONE_ADS_FILL                 ads.simulated.fill         (0..1, the share of loads filled)
//   LODESTONE_ADS_LOAD_LATENCY         ads.simulated.load_latency (seconds)
//   LODESTONE_ADS_FAIL_LOAD            ads.simulated.fail_load    (true/false)
//   LODESTONE_ADS_FAIL_SHOW            ads.simulated.fail_show
//   LODESTONE_ADS_LEAVE_GAME           ads.simulated.leave_game
//   LODESTONE_ADS_SEED                 ads.simulated.seed
//   LODESTONE_ADS_INTERSTITIAL_SECONDS ads.simulated.interstitial_seconds
//   LODESTONE_ADS_VIDEO_SECONDS        ads.simulated.video_seconds
//   LODESTONE_ADS_AUTO_CLOSE           ads.simulated.auto_close
//   LODESTONE_STORE_PAGE               store.page
//   LODESTONE_PROBE_HOST               connectivity.probe_host  (IPv4 address)
//   LODESTONE_PROBE_PORT               connectivity.probe_port
//   LODESTONE_PROBE_PAGE               connectivity.probe_page
//
// A value missing from both takes the default the game ships with (the same as the file). A
// faulty value (a pass phrase that is not Base64, a salt that is not 16 hex digits, a port out
// of range) is logged by its key and the kind of fault, never by the value, and the shipped one
// is kept for it. The probe's default endpoints are on 127.0.0.1: no build made here reaches
// another address.
//
// The settings in force belong to the running game: each Engine holds its own, read on first use
// from its content folder, so a second engine with another content folder reads its own. They
// are asked and changed on the main thread only; the codecs that may run elsewhere take what
// they need (the salt, the pass phrase) as arguments.

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>

#include "engine/ads/simulated_network.hpp"

namespace game {

struct GameSettings {
    std::string SavePassphraseBase64;
    std::array<std::uint8_t, 8> SaveSalt{};
    std::string AdAppId;
    std::string InterstitialAdUnitId;
    std::string RewardedAdUnitId;
    // How the local simulated ad network behaves (fill, latency, failures, leaving the game).
    engine::ads::SimulatedAdConfig SimulatedAds;
    std::string StorePage;
    std::string ProbeHost;
    std::uint16_t ProbePort = 80;
    std::string ProbePage;

    // The settings in force for the running engine, read on first use from its content folder
    // (settings.json) and the environment. With no engine running, the shipped defaults.
    static const GameSettings& Get();
    // Reads them again from `content_dir` and makes them the ones in force for the running engine.
    static const GameSettings& Reload(const std::filesystem::path& content_dir);
    // Puts `s` in force for the running engine (tests).
    static void Set(const GameSettings& s);
    // The settings of a content folder and the environment, as Get reads them, for programs that
    // run no engine (the save tool).
    static GameSettings Read(const std::filesystem::path& content_dir);
    // The values the game ships with.
    static GameSettings Defaults();

    // The save pass phrase itself (SavePassphraseBase64 decoded).
    std::string SavePassphrase() const;
};

}  // namespace game
