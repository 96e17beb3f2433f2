#pragma once
// The advertising SDK as the game sees it: initialise it once with the app's advertising id,
// create an interstitial per ad-unit id (load, ask whether it is loaded, show, destroy), and use
// the one rewarded-video object of the process (load with an ad-unit id, ask, show). Loads take
// a request; the game always sends the default one.
//
// Callbacks may arrive on any thread, at any time after the call that caused them (a real
// network answers when it answers): whoever handles them passes them to the main loop before
// they touch game state. Attaching replaces the whole set; detaching clears it, and no callback
// starts after the detaching call returns (one already running may still finish).
//
// The backend built here is the local simulated network (simulated_network.hpp); nothing in
// this folder touches the network.

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine::ads {

// What a load asks the network for. The default request has no keywords, no test devices and no
// extras.
struct AdRequest {
    std::vector<std::string> keywords;
    std::vector<std::string> test_devices;
    std::vector<std::pair<std::string, std::string>> extras;

    static AdRequest Default() { return {}; }
};

// The five interstitial callbacks; an empty one is not called.
struct InterstitialCallbacks {
    std::function<void()> loaded;
    std::function<void(const std::string& reason)> failed_to_load;
    std::function<void()> opening;
    std::function<void()> closed;
    std::function<void()> leaving_game;  // the player followed the ad out of the game
};

// The eight rewarded-video callbacks; an empty one is not called.
struct RewardedCallbacks {
    std::function<void()> loaded;
    std::function<void(const std::string& reason)> failed_to_load;
    std::function<void()> opening;
    std::function<void()> started;
    std::function<void()> completed;
    std::function<void(const std::string& type, double amount)> rewarded;
    std::function<void()> closed;
    std::function<void()> leaving_game;
};

// One full-screen ad for one ad-unit id, used once: loaded, shown, closed, destroyed.
class Interstitial {
  public:
    virtual ~Interstitial() = default;
    virtual void AttachCallbacks(InterstitialCallbacks callbacks) = 0;
    virtual void DetachCallbacks() = 0;
    virtual void Load(const AdRequest& request) = 0;
    virtual bool IsLoaded() const = 0;
    // Shows it when loaded; otherwise nothing happens.
    virtual void Show() = 0;
    // Detaches the callbacks and frees it; it can no longer be loaded or shown (a showing ad is
    // taken off the screen).
    virtual void Destroy() = 0;
};

// The process-wide rewarded video: loaded for an ad-unit id, shown, loaded again.
class RewardedVideo {
  public:
    virtual ~RewardedVideo() = default;
    virtual void AttachCallbacks(RewardedCallbacks callbacks) = 0;
    virtual void DetachCallbacks() = 0;
    virtual void Load(const AdRequest& request, const std::string& ad_unit_id) = 0;
    virtual bool IsLoaded() const = 0;
    // Shows it when loaded; otherwise nothing happens. A shown video has to be loaded again.
    virtual void Show() = 0;
};

class AdSdk {
  public:
    virtual ~AdSdk() = default;
    virtual void Initialize(const std::string& app_id) = 0;
    virtual std::shared_ptr<Interstitial> CreateInterstitial(const std::string& ad_unit_id) = 0;
    // The same object for the whole run.
    virtual RewardedVideo& Rewarded() = 0;
    // The game's sound switch reaches the ads too: muted ads play no sound, and their volume
    // follows the game's (1 or 0).
    virtual void SetAppMuted(bool muted) = 0;
    virtual void SetAppVolume(float volume) = 0;
};

}  // namespace engine::ads
