#pragma once
// The ads module: the running game's advertising SDK (the local simulated network) and its part
// in the frame. Before the game's frame step it moves the network's clock to the frame's real
// time, so the network's callbacks of that moment arrive (on the network's thread) before any
// component looks at them, and it keeps the house ad on the screen in step with what the
// network shows: a full-screen Lodestone ad over the interface, with its countdown or the
// video's progress, a close button and a "play" button that leaves the game through the ad.
// The ad is made of ordinary interface objects, so the window and the pictures of a headless
// run show it alike, and a run without pictures simply does not draw it.

#include "engine/ads/simulated_network.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/ref.hpp"

namespace engine::ui {
class Label;
class UISprite;
}  // namespace engine::ui

namespace engine::ads {

class AdsModule : public EngineModule {
  public:
    // The ads module of `engine`, added to it on first use.
    static AdsModule& Of(Engine& engine);
    explicit AdsModule(Engine& engine) : engine_(&engine) {}
    ~AdsModule() override;

    AdSdk& Sdk() { return network_; }
    SimulatedAdNetwork& Network() { return network_; }

    void DeliverInput() override;

    // The house ad's root while an ad is on the screen (tests look at it); none otherwise.
    GameObject* HouseAd() const { return root_.Get(); }

  private:
    void SyncHouseAd(const ShowingAd& showing);
    void BuildHouseAd(ShowingAd::Kind kind);
    void TearDownHouseAd();
    void OnClose();
    void OnVisit();

    Engine* engine_;
    SimulatedAdNetwork network_;
    Ref<GameObject> root_;
    ShowingAd::Kind built_kind_ = ShowingAd::Kind::None;
    Ref<ui::Label> status_;
    Ref<ui::UISprite> progress_;
    Ref<GameObject> close_;
    float bar_width_ = 1;
};

}  // namespace engine::ads
