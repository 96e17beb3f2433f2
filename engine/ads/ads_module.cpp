/*
 * Keeps a full-screen house ad on screen in step with the simulated network. Each frame
 * DeliverInput moves the network's clock, takes a snapshot of what is showing and passes it to
 * SyncHouseAd, which rebuilds the object tree when the kind of ad changes and otherwise refreshes
 * text, bar and close button. The two buttons change no objects themselves: they queue a request
 * with the network, and its result comes back through a later snapshot.
 */
#include "engine/ads/ads_module.hpp"

#include <fmt/format.h>
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "engine/camera/camera.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/label.hpp"
#include "engine/ui/widgets.hpp"

namespace engine::ads {
namespace {

// Far above every panel of the game's own interface.
constexpr std::int32_t kDepth = 30000;

const ColorRGBA kNight{0.06f, 0.08f, 0.16f, 1.0f};
const ColorRGBA kGold{0.98f, 0.78f, 0.25f, 1.0f};
const ColorRGBA kMagnet{0.86f, 0.22f, 0.20f, 1.0f};
const ColorRGBA kSteel{0.78f, 0.82f, 0.90f, 1.0f};
const ColorRGBA kPanel{0.16f, 0.20f, 0.34f, 1.0f};

// Ownership goes to the parent and the caller gets a plain reference. Position and scale are
// local, so a scaled parent also scales the child's offset and size.
GameObject& Child(GameObject& parent, const char* name, Vec2 at, float scale = 1) {
    GameObject& g = parent.AttachChild(GameObject::CreateDetached(name));
    g.GetTransform().SetLocalPosition({at.x, at.y, 0});
    g.GetTransform().SetLocalScale({scale, scale, 1});
    return g;
}

// `depth` is the layer within the ad: 0 backdrop, 1 progress track, 2 art and progress bar, 3
// buttons.
ui::UISprite& Panel(GameObject& g, Vec2 size, ColorRGBA color, std::int32_t depth) {
    auto& panel = g.AddComponent<ui::UISprite>();
    panel.Size = size;
    panel.Color = color;
    panel.Depth = kDepth + depth;
    return panel;
}

ui::Label& Text(GameObject& g, std::string text, ColorRGBA color) {
    auto& label = g.AddComponent<ui::Label>();
    label.Text = std::move(text);
    label.Color = color;
    label.Alignment = ui::TextAlignment::Center;
    return label;
}

ui::Button& Touchable(GameObject& g, Vec2 size) {
    g.AddComponent<ui::WidgetCollider>().Size = size;
    return g.AddComponent<ui::Button>();
}

}  // namespace

// The module is looked up before it is created, so repeated calls share one network and one
// delivery thread.
AdsModule& AdsModule::Of(Engine& engine) {
    if (auto* module = engine.FindModule<AdsModule>()) return *module;
    return engine.AddModule(std::make_unique<AdsModule>(engine));
}

// Members go in reverse order of declaration: the references to the ad's objects first, then the
// network, whose destructor joins its thread.
AdsModule::~AdsModule() = default;

void AdsModule::DeliverInput() {
    // The clock moves first, so an ad opened or closed by this frame's callbacks is already in the
    // snapshot taken next.
    network_.AdvanceTo(engine_->TimeNow().unscaled_time);
    SyncHouseAd(network_.Showing());
}

void AdsModule::SyncHouseAd(const ShowingAd& showing) {
    // The second condition covers a root destroyed from elsewhere while its ad is still showing:
    // it is built again. Only the kind is compared, so a second ad of the same kind following at
    // once reuses the objects.
    if (showing.kind != built_kind_ || (root_ == nullptr && built_kind_ != ShowingAd::Kind::None)) {
        TearDownHouseAd();
        if (showing.kind != ShowingAd::Kind::None) BuildHouseAd(showing.kind);
    }
    if (!root_) return;
    const double left = std::max(0.0, showing.length - showing.elapsed);
    // Rounded up so that 0 appears only when the time is over: 0.8 s into a 5 s countdown leaves
    // 4.2 and reads 5.
    const int seconds = static_cast<int>(std::ceil(left));
    std::string status;
    // A video plays on while the player is away, so only an interstitial swaps its countdown for
    // the farewell.
    const bool away = showing.left_game && showing.kind == ShowingAd::Kind::Interstitial;
    if (away)
        status = "See you in Lodestone!";
    else if (showing.kind == ShowingAd::Kind::Rewarded)
        status =
            showing.finished ? "Reward earned! Close to play on" : fmt::format("Reward in {} s", seconds);
    else
        status = showing.finished ? "Close to play on" : fmt::format("Close in {} s", seconds);
    if (auto* label = status_.Get()) label->Text = status;
    if (auto* bar = progress_.Get()) {
        // A zero length counts as complete, which also avoids dividing by zero.
        const double done = showing.length > 0 ? std::clamp(showing.elapsed / showing.length, 0.0, 1.0) : 1.0;
        bar->Size.x = bar_width_ * static_cast<float>(done);
        // Moving the centre left by half the missing width pins the left edge. With a full width
        // of 4 and a quarter done, the bar is 1 wide at x = -1.5 and covers -2 to -1.
        bar->GetTransform().SetLocalPosition(
            {-bar_width_ * 0.5f * static_cast<float>(1 - done), bar->GetTransform().LocalPosition().y, 0});
    }
    if (auto* close = close_.Get()) close->SetActive(showing.CanClose() && !away);
}

void AdsModule::BuildHouseAd(ShowingAd::Kind kind) {
    // Used when there is no main camera; the layout below is in fractions of the view, so it fits
    // either size.
    Vec2 view{5.625f, 10.0f};
    Vec3 centre{0, 0, 0};
    if (const Camera* camera = Camera::Main()) {
        view = camera->ViewSize();
        centre = camera->GetTransform().Position();
    }
    const float w = view.x, h = view.y;
    std::unique_ptr<GameObject> made = GameObject::CreateDetached("HouseAd");
    GameObject& root = *made;
    root.GetTransform().SetPosition({centre.x, centre.y, 0});
    Panel(root, view, kNight, 0);
    // The whole screen is the ad's: a tap that misses its buttons reaches nothing below.
    Touchable(root, view);

    Text(Child(root, "Sponsor", {-0.42f * w, 0.46f * h}, 0.8f), "Ad", kSteel);
    Text(Child(root, "Title", {0, 0.30f * h}, 2.4f), "LODESTONE", kGold);
    Text(Child(root, "Tagline", {0, 0.20f * h}, 1.1f), "Press. Drag. Pull the ball home.", kSteel);

    // The game in one picture: a magnet, the ball it pulls and the goal.
    GameObject& art = Child(root, "Art", {0, 0.02f * h});
    Panel(Child(art, "Magnet", {-0.25f * w, 0.05f * h}), {0.16f * w, 0.16f * w}, kMagnet, 2);
    Panel(Child(art, "Ball", {0, 0}), {0.10f * w, 0.10f * w}, kSteel, 2);
    Panel(Child(art, "Goal", {0.28f * w, -0.06f * h}), {0.18f * w, 0.04f * h}, kGold, 2);

    GameObject& status = Child(root, "Status", {0, -0.16f * h}, 1.0f);
    status_ = &Text(status, "", kSteel);
    progress_ = nullptr;
    bar_width_ = 0.7f * w;
    if (kind == ShowingAd::Kind::Rewarded) {
        GameObject& track = Child(root, "Track", {0, -0.22f * h});
        Panel(track, {bar_width_, 0.015f * h}, kPanel, 1);
        progress_ = &Panel(Child(track, "Progress", {0, 0}), {0, 0.015f * h}, kGold, 2);
    }

    GameObject& visit = Child(root, "Play", {0, -0.34f * h}, 1.2f);
    // The object is scaled by 1.2, so the size is divided by it: panel and touch area end up 0.5
    // of the view wide while the text stays enlarged.
    Panel(visit, {0.5f * w / 1.2f, 0.07f * h / 1.2f}, kMagnet, 3);
    Text(visit, "PLAY NOW", kGold);
    Touchable(visit, {0.5f * w / 1.2f, 0.07f * h / 1.2f}).Clicked.Add(Bind(this, &AdsModule::OnVisit));

    GameObject& close = Child(root, "Close", {0.38f * w, 0.46f * h}, 1.0f);
    Panel(close, {0.14f * w, 0.05f * h}, kPanel, 3);
    Text(close, "Close", kSteel);
    Touchable(close, {0.14f * w, 0.05f * h}).Clicked.Add(Bind(this, &AdsModule::OnClose));
    // Hidden until SyncHouseAd finds that the ad can be closed.
    close.SetActive(false);
    close_ = &close;

    DontDestroyOnLoad(root);
    // Only the owning pointer moves; the object stays where it is, so the references stored above
    // remain valid.
    root_ = &engine_->AdoptRoot(std::move(made));
    built_kind_ = kind;
}

void AdsModule::TearDownHouseAd() {
    // The reference may already be empty if the root was destroyed elsewhere; the rest is reset
    // either way, so the next sync starts from nothing.
    if (GameObject* root = root_.Get()) Destroy(root);
    root_ = nullptr;
    status_ = nullptr;
    progress_ = nullptr;
    close_ = nullptr;
    built_kind_ = ShowingAd::Kind::None;
}

void AdsModule::OnClose() {
    // Only queues the request. The ad leaves the screen in a later DeliverInput, once the network
    // has closed it.
    network_.CloseShowing();
}

void AdsModule::OnVisit() {
    // A real ad would open its store page here; the house ad goes nowhere, the network only
    // reports that the player left the game through it.
    network_.LeaveThroughShowing();
}

}  // namespace engine::ads
