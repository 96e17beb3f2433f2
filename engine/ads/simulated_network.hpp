#pragma once
// The local simulated ad network: the advertising SDK of every build made here. It never sends
// anything anywhere; its ads are Lodestone's own house ads, put on the game's screen by the ads
// module (ads_module.hpp). What it does is set by its config: how often a load is filled, how
// long a load takes, whether loads or shows fail, whether the player follows a shown ad out of
// the game, and the seed of its draws, so that every path of the game's ad controller can be
// played on purpose.
//
// Like a real network it answers on a thread of its own. Its clock is real time handed in by
// AdvanceTo (the ads module does it once a frame): each answer comes due at a moment of that
// clock, and AdvanceTo returns once its thread has delivered every callback due by then. So a
// run on the fixed clock gets the same callbacks in the same frames every time, from another
// thread all the same.
//
// A shown interstitial counts down InterstitialSeconds, then offers its close button; a shown
// rewarded video plays VideoSeconds and then reports completed and rewarded; closed before that
// it reports only closed. With AutoClose an ad closes itself when its time is up (for runs
// without a player). A show that fails reports through the failed callback ("show failed").
// A player who leaves the game through an interstitial comes back to it closed; a video they
// leave through plays on and pays at its end as usual.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/ads/ad_sdk.hpp"

namespace engine::ads {

struct SimulatedAdConfig {
    double Fill = 1.0;               // the chance that a load is filled, 0..1
    double LoadLatency = 0.5;        // seconds from a load to its answer
    bool FailLoad = false;           // every load fails, as without a connection
    bool FailShow = false;           // every show fails
    bool LeaveGame = false;          // the player follows every shown ad out of the game
    std::uint64_t Seed = 1;          // of the fill draws
    double InterstitialSeconds = 5;  // the countdown before an interstitial can be closed
    double VideoSeconds = 15;        // the length of a rewarded video
    bool AutoClose = false;          // an ad closes itself when its time is up
};

// What the network has on the screen.
struct ShowingAd {
    enum class Kind { None, Interstitial, Rewarded };
    Kind kind = Kind::None;
    double elapsed = 0;      // seconds since it opened
    double length = 0;       // the countdown or the video's length
    bool finished = false;   // its time is up (a video has paid its reward)
    bool left_game = false;  // the player followed it out of the game
    // The close button is offered: an interstitial once its countdown is over, a video always
    // (closing it early forfeits the reward).
    bool CanClose() const { return kind == Kind::Rewarded || finished; }
};

class SimulatedAdNetwork : public AdSdk {
  public:
    explicit SimulatedAdNetwork(const SimulatedAdConfig& config = {});
    ~SimulatedAdNetwork() override;
    SimulatedAdNetwork(const SimulatedAdNetwork&) = delete;
    SimulatedAdNetwork& operator=(const SimulatedAdNetwork&) = delete;

    // Takes effect from the next load or show on; restarts the draws from the new seed.
    void Configure(const SimulatedAdConfig& config);
    SimulatedAdConfig Config() const;

    void Initialize(const std::string& app_id) override;
    std::string AppId() const;
    std::shared_ptr<Interstitial> CreateInterstitial(const std::string& ad_unit_id) override;
    RewardedVideo& Rewarded() override;
    // The house ads are silent; the network keeps what it was told for the game to read back.
    void SetAppMuted(bool muted) override { muted_ = muted; }
    void SetAppVolume(float volume) override { volume_ = volume; }
    bool AppMuted() const { return muted_; }
    float AppVolume() const { return volume_; }

    // Moves the network's clock on to `seconds` (it never goes back) and returns once every
    // callback due by then has been delivered, or after a second at most (logged).
    void AdvanceTo(double seconds);
    double Now() const;

    // The player's side of the screen: what is shown, and its two buttons. Both act at the next
    // AdvanceTo, like any answer of the network.
    ShowingAd Showing() const;
    void CloseShowing();         // the close button (ignored while an interstitial counts down)
    void LeaveThroughShowing();  // a tap on the ad: the player leaves the game through it

    // Loads and shows asked for so far (tests and the log).
    int LoadsRequested() const;
    int ShowsRequested() const;

    struct Core;

  private:
    std::shared_ptr<Core> core_;
    std::unique_ptr<RewardedVideo> rewarded_;
    std::atomic<bool> muted_{false};
    std::atomic<float> volume_{1.0f};
};

}  // namespace engine::ads
