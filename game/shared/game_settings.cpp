/*
 * Builds the game's settings in layers and keeps one set per running engine. Read starts from the
 * built-in defaults, then takes each setting from the environment or, failing that, from
 * settings.json in the content folder. Values that are checked and found faulty are logged, and
 * the default stays, so a bad setting does not stop the game. Get reads on first use and keeps the
 * result; Reload and Set replace it.
 */
#include "game/shared/game_settings.hpp"

#include <charconv>
#include <cstdlib>
#include <optional>

#include "engine/core/engine.hpp"
#include "engine/platform/log.hpp"
#include "engine/sceneio/scene_manager.hpp"
#include "engine/sceneio/settings_file.hpp"
#include "game/shared/my_text.hpp"

namespace game {
namespace {

// What an engine holds: the settings once read.
struct InForce {
    // Empty means not read yet, which is how Get tells a first call from settings that happen to
    // equal the defaults.
    std::optional<GameSettings> settings;
};

// Reads two hex digits per byte, so "0aff..." starts with 10 and 255. The result is copied out
// after all eight bytes parse, so a refused text leaves the caller's salt whole.
bool ParseSalt(std::string_view hex, std::array<std::uint8_t, 8>& out) {
    if (hex.size() != 16) return false;
    std::array<std::uint8_t, 8> bytes{};
    for (std::size_t i = 0; i < 8; ++i) {
        const auto r = std::from_chars(hex.data() + 2 * i, hex.data() + 2 * i + 2, bytes[i], 16);
        // from_chars reports success on "1g" after reading just the 1; the pointer test is what
        // refuses such a half-read pair.
        if (r.ec != std::errc() || r.ptr != hex.data() + 2 * i + 2) return false;
    }
    out = bytes;
    return true;
}

// Runs the same decoder as SavePassphrase and drops the result, so a text accepted here also
// decodes there.
bool IsBase64(std::string_view text) {
    try {
        (void)MyText::Base64Decode(text);
        return true;
    } catch (const CodecError&) {
        return false;
    }
}

// The file's value, then the environment's, for one setting.
class Source {
  public:
    explicit Source(engine::SettingsMap file) : file_(std::move(file)) {}
    std::optional<std::string> Find(const char* key, const char* env) const {
        // The environment wins over the file. A variable that is set but empty counts as absent
        // and falls through to the file, whereas an empty string in the file is returned as a
        // value.
        if (const char* e = std::getenv(env); e && *e) return std::string(e);
        if (auto it = file_.find(key); it != file_.end()) return it->second;
        return std::nullopt;
    }
    // Takes the text unchecked, so an empty string in the file replaces a default with nothing.
    void Text(const char* key, const char* env, std::string& out) const {
        if (auto v = Find(key, env)) out = *v;
    }

  private:
    engine::SettingsMap file_;
};

// A number of the simulated ad network: a faulty one is logged by its key and the shipped value
// stays.
void AdNumber(const Source& src, const char* key, const char* env, double low, double high, double& out) {
    auto v = src.Find(key, env);
    if (!v) return;
    char* end = nullptr;
    const double value = std::strtod(v->c_str(), &end);
    // The whole text must be used up, so "0.5x" and an empty text are refused. NaN fails both
    // range comparisons, and the limits themselves are allowed.
    if (end != v->c_str() && *end == '\0' && value >= low && value <= high)
        out = value;
    else
        engine::LogError("Settings: {}: not a number from {} to {}; {} stays", key, low, high, out);
}

void AdFlag(const Source& src, const char* key, const char* env, bool& out) {
    auto v = src.Find(key, env);
    if (!v) return;
    // The match is exact and case-sensitive: "True" or "yes" is logged and changes nothing.
    if (*v == "true" || *v == "1")
        out = true;
    else if (*v == "false" || *v == "0")
        out = false;
    else
        engine::LogError("Settings: {}: not true or false; {} stays", key, out);
}

void ReadSimulatedAds(const Source& src, engine::ads::SimulatedAdConfig& ads) {
    AdNumber(src, "ads.simulated.fill", "LODESTONE_ADS_FILL", 0, 1, ads.Fill);
    AdNumber(src, "ads.simulated.load_latency", "LODESTONE_ADS_LOAD_LATENCY", 0, 600, ads.LoadLatency);
    AdFlag(src, "ads.simulated.fail_load", "LODESTONE_ADS_FAIL_LOAD", ads.FailLoad);
    AdFlag(src, "ads.simulated.fail_show", "LODESTONE_ADS_FAIL_SHOW", ads.FailShow);
    AdFlag(src, "ads.simulated.leave_game", "LODESTONE_ADS_LEAVE_GAME", ads.LeaveGame);
    AdFlag(src, "ads.simulated.auto_close", "LODESTONE_ADS_AUTO_CLOSE", ads.AutoClose);
    AdNumber(src, "ads.simulated.interstitial_seconds", "LODESTONE_ADS_INTERSTITIAL_SECONDS", 0, 600,
             ads.InterstitialSeconds);
    AdNumber(src, "ads.simulated.video_seconds", "LODESTONE_ADS_VIDEO_SECONDS", 0, 600, ads.VideoSeconds);
    if (auto seed = src.Find("ads.simulated.seed", "LODESTONE_ADS_SEED")) {
        std::uint64_t value = 0;
        const auto r = std::from_chars(seed->data(), seed->data() + seed->size(), value);
        // The seed is unsigned, so "-1" is refused, as are trailing characters and numbers beyond
        // 64 bits.
        if (r.ec == std::errc() && r.ptr == seed->data() + seed->size())
            ads.Seed = value;
        else
            engine::LogError("Settings: ads.simulated.seed: not a whole number; {} stays", ads.Seed);
    }
}

}  // namespace

GameSettings GameSettings::Read(const std::filesystem::path& content_dir) {
    // Starting from a full set of defaults lets each step below overwrite just what it finds and
    // accepts.
    GameSettings s = Defaults();
    engine::SettingsMap file;
    const std::filesystem::path path = content_dir / "settings.json";
    std::error_code ec;
    // A missing file is normal and goes unlogged. The error_code overload keeps a failed lookup
    // from throwing.
    if (std::filesystem::exists(path, ec)) {
        std::string error;
        if (!engine::ReadSettingsFile(path, file, &error)) engine::LogError("Settings: {}", error);
    }
    const Source src(std::move(file));
    // A pass phrase that cannot be decoded would fail every save of the run: it is refused here.
    if (auto pass = src.Find("save.passphrase_base64", "LODESTONE_SAVE_PASSPHRASE_BASE64")) {
        if (IsBase64(*pass))
            s.SavePassphraseBase64 = *pass;
        else
            engine::LogError("Settings: save.passphrase_base64: not Base64; the shipped pass phrase stays");
    }
    // ParseSalt does its work inside the condition, writing s.SaveSalt when it succeeds. The &&
    // keeps an absent salt silent, so the log speaks up just for one that is present and
    // malformed.
    if (auto salt = src.Find("save.salt_hex", "LODESTONE_SAVE_SALT_HEX");
        salt && !ParseSalt(*salt, s.SaveSalt))
        engine::LogError("Settings: save.salt_hex: expected 16 hex digits; the shipped salt stays");
    src.Text("ads.app_id", "LODESTONE_AD_APP_ID", s.AdAppId);
    src.Text("ads.interstitial_unit_id", "LODESTONE_AD_INTERSTITIAL_ID", s.InterstitialAdUnitId);
    src.Text("ads.rewarded_unit_id", "LODESTONE_AD_REWARDED_ID", s.RewardedAdUnitId);
    ReadSimulatedAds(src, s.SimulatedAds);
    src.Text("store.page", "LODESTONE_STORE_PAGE", s.StorePage);
    src.Text("connectivity.probe_host", "LODESTONE_PROBE_HOST", s.ProbeHost);
    src.Text("connectivity.probe_page", "LODESTONE_PROBE_PAGE", s.ProbePage);
    if (auto port = src.Find("connectivity.probe_port", "LODESTONE_PROBE_PORT")) {
        unsigned value = 0;
        const auto r = std::from_chars(port->data(), port->data() + port->size(), value);
        // The range is tested on the wider type before the cast, because 70000 cast straight to 16
        // bits would become 4464.
        if (r.ec == std::errc() && r.ptr == port->data() + port->size() && value > 0 && value < 65536)
            s.ProbePort = static_cast<std::uint16_t>(value);
        else
            engine::LogError("Settings: connectivity.probe_port: not a port from 1 to 65535; {} stays",
                             s.ProbePort);
    }
    return s;
}

GameSettings GameSettings::Defaults() {
    GameSettings s;
    // This has to be valid Base64, since SavePassphrase decodes it with no fallback. Changing it
    // makes encrypted saves written under the old one unreadable.
    s.SavePassphraseBase64 = "cnovK378AVH3o7SvSJ8HCzeWkCjDiC24JrG4PZQaXNaLJiVvEYdpbQ14";
    s.SaveSalt = {0x15, 0xab, 0x86, 0xda, 0x4c, 0xa1, 0x52, 0x7b};
    s.AdAppId = "lodestone-local-app";
    s.InterstitialAdUnitId = "lodestone-local-interstitial";
    s.RewardedAdUnitId = "lodestone-local-rewarded";
    // The store page and the probe settings below name the loopback interface, so they refer to
    // the machine itself until a setting replaces them.
    s.StorePage = "http://127.0.0.1/lodestone";
    s.ProbeHost = "127.0.0.1";
    s.ProbePort = 80;
    s.ProbePage = "http://127.0.0.1/";
    return s;
}

// Without an engine there is no content folder to ask for, so the shared defaults are returned and
// neither the file nor the environment is consulted.
const GameSettings& GameSettings::Get() {
    if (!engine::Engine::HasCurrent()) {
        static const GameSettings shipped = Defaults();
        return shipped;
    }
    engine::Engine& running = engine::Engine::Current();
    InForce& in_force = running.Attached<InForce>();
    // Reads once per engine; later edits to the file or the environment go unseen until Reload.
    // Reload and Set assign over this same object, so a kept reference shows the new values, but
    // pointers into its strings may dangle.
    if (!in_force.settings) in_force.settings = Read(engine::SceneManager::Of(running).ContentDir());
    return *in_force.settings;
}

const GameSettings& GameSettings::Reload(const std::filesystem::path& content_dir) {
    GameSettings read = Read(content_dir);
    // With no engine there is nowhere to keep what was read, so the defaults come back.
    if (!engine::Engine::HasCurrent()) return Get();
    InForce& in_force = engine::Engine::Current().Attached<InForce>();
    // The read is complete before the old settings are touched, so an exception from Read leaves
    // them in force.
    in_force.settings = std::move(read);
    return *in_force.settings;
}

// Stores the values as given, without the checks Read makes. Called before the first Get, it fills
// the optional, so the file is not read until a Reload.
void GameSettings::Set(const GameSettings& s) {
    if (!engine::Engine::HasCurrent()) return;
    engine::Engine::Current().Attached<InForce>().settings = s;
}

std::string GameSettings::SavePassphrase() const {
    // Throws CodecError on text that is not Base64. Read has already ruled that out for configured
    // values, but a phrase given through Set arrives here unchecked.
    return MyText::Base64Decode(SavePassphraseBase64);
}

}  // namespace game
