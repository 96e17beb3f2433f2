/*
 * Simulates an ad network as a queue of timed answers. Loads, shows and button taps check a slot's
 * state and schedule closures at moments of a clock that moves only in AdvanceTo; a worker thread,
 * or AdvanceTo itself on the web, runs those that came due, one at a time. One mutex guards the
 * core and every slot, and game callbacks are copied under it but called after it is released, so
 * they may call back into the network. Each answer carries the slot's serial number and is dropped
 * if the slot has moved on since.
 */
#include "engine/ads/simulated_network.hpp"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <random>
#include <thread>
#include <utility>
#include <vector>

#include "engine/platform/log.hpp"

namespace engine::ads {
namespace {

// The usual round is Idle, Loading, Loaded, Showing and back to Idle. A failed load or show also
// returns to Idle, from where the slot can be loaded again; Destroyed is final.
enum class SlotState { Idle, Loading, Loaded, Showing, Destroyed };

// One ad of the network: an interstitial, or the rewarded video. Guarded by the core's mutex.
struct Slot {
    // Chooses which of the two callback sets below is used.
    bool rewarded = false;
    std::string ad_unit_id;
    SlotState state = SlotState::Idle;
    // Bumped by every load and show: an answer scheduled for an earlier one is dropped.
    std::uint64_t serial = 0;
    // In seconds of the network's clock, like every time here.
    double shown_at = 0;
    double length = 0;
    bool finished = false;
    bool left_game = false;
    InterstitialCallbacks interstitial;
    RewardedCallbacks video;
};

}  // namespace

// Held jointly by the network and its ads, so an interstitial that outlives the network still has
// a valid mutex and state; with `stop` set, its loads and shows do nothing.
struct SimulatedAdNetwork::Core {
    mutable std::mutex mutex;
    std::condition_variable work;  // the thread: something to do, or stop
    std::condition_variable idle;  // AdvanceTo: everything due is delivered
    SimulatedAdConfig config;
    std::mt19937_64 rng;
    std::string app_id;
    double now = 0;
    double due = 0;  // the moment of the answer being delivered
    // True while AdvanceTo waits. The thread starts no answer outside that window, which ties
    // callbacks to a known point of the frame.
    bool pumping = false;
    // Covers the time from taking an answer off the queue to the return of its callback; without
    // it AdvanceTo could see an empty queue and return while the callback still runs.
    bool busy = false;
    bool stop = false;
    std::uint64_t sequence = 0;
    // Ordered by due time, then by sequence number, so answers due at the same moment are
    // delivered in the order they were scheduled.
    std::multimap<std::pair<double, std::uint64_t>, std::function<void()>> queue;
    std::shared_ptr<Slot> showing;
    int loads = 0;
    int shows = 0;
    std::thread thread;

    // With the mutex held.
    void Schedule(double at, std::function<void()> fn) {
        queue.emplace(std::make_pair(at, sequence++), std::move(fn));
        // A callback may schedule an answer that is due at once; the thread then delivers it
        // within the same AdvanceTo.
        if (pumping) work.notify_one();
    }
    bool DueWork() const { return !queue.empty() && queue.begin()->first.first <= now; }
    // The top 53 bits scaled by 2^-53 give a value from 0 up to but not including 1, so a Fill of
    // 1 accepts every draw and a Fill of 0 none.
    double Draw() { return static_cast<double>(rng() >> 11) * 0x1.0p-53; }

    void Run() {
        std::unique_lock lock(mutex);
        for (;;) {
            work.wait(lock, [&] { return stop || (pumping && DueWork()); });
            if (stop) return;
            // Taken out and erased before unlocking, because the answer may itself add to the
            // queue.
            std::function<void()> fn = std::move(queue.begin()->second);
            due = queue.begin()->first.first;
            queue.erase(queue.begin());
            busy = true;
            lock.unlock();
            fn();  // takes the lock itself and calls the game's callback without it
            lock.lock();
            busy = false;
            // Sent after each answer; AdvanceTo checks its own condition again and sleeps on if
            // more is due.
            idle.notify_all();
        }
    }

    // A page has no threads: there the answers that came due are delivered by AdvanceTo itself,
    // on the main loop, one after another as the thread would. With the mutex held by `lock`.
    void DeliverDueHere(std::unique_lock<std::mutex>& lock) {
        // The condition is checked anew each round, so an answer scheduled by a callback and
        // already due is delivered in this call too.
        while (!stop && DueWork()) {
            std::function<void()> fn = std::move(queue.begin()->second);
            due = queue.begin()->first.first;
            queue.erase(queue.begin());
            busy = true;
            lock.unlock();
            fn();
            lock.lock();
            busy = false;
        }
    }

    // --- the network's side; each takes the lock itself ------------------------------------------

    void StartLoad(const std::shared_ptr<Slot>& slot) {
        std::lock_guard lock(mutex);
        if (stop) return;
        if (slot->state == SlotState::Loaded) {
            // Already loaded (a new holder of the rewarded video asks again): it says so again.
            const std::uint64_t serial = slot->serial;
            // The serial is left alone here: the repeated answer stays valid until the ad is shown
            // or destroyed. It does not count as a load either.
            Schedule(now, [this, slot, serial] { AnswerLoad(slot, serial, ""); });
            return;
        }
        // A load already under way, a showing ad and a destroyed one ignore the request, with no
        // further callback.
        if (slot->state != SlotState::Idle) return;
        ++loads;
        slot->state = SlotState::Loading;
        const std::uint64_t serial = ++slot->serial;
        std::string failure;
        // The outcome is settled now and only reported later, so a Configure in between does not
        // change it. A forced failure uses no random draw. With Fill 0.3, a draw of 0.42 gives "no
        // fill".
        if (config.FailLoad)
            failure = "network error";
        else if (!(Draw() < config.Fill))
            failure = "no fill";
        // A load at 2.0 with latency 0.5 is answered by the first AdvanceTo that reaches 2.5. A
        // negative latency counts as 0.
        Schedule(now + std::max(0.0, config.LoadLatency),
                 [this, slot, serial, failure] { AnswerLoad(slot, serial, failure); });
    }

    // Loaded is accepted beside Loading for the repeated answer StartLoad gives. The callback is
    // copied under the lock and called after it, since it may well call Load or Show, which take
    // the same non-recursive mutex.
    void AnswerLoad(const std::shared_ptr<Slot>& slot, std::uint64_t serial, const std::string& failure) {
        std::function<void()> loaded;
        std::function<void(const std::string&)> failed;
        {
            std::lock_guard lock(mutex);
            if (slot->serial != serial ||
                (slot->state != SlotState::Loading && slot->state != SlotState::Loaded))
                return;
            // A failure returns the slot to Idle, so the game can ask again.
            slot->state = failure.empty() ? SlotState::Loaded : SlotState::Idle;
            if (failure.empty())
                loaded = slot->rewarded ? slot->video.loaded : slot->interstitial.loaded;
            else
                failed = slot->rewarded ? slot->video.failed_to_load : slot->interstitial.failed_to_load;
        }
        if (loaded) loaded();
        if (failed) failed(failure);
    }

    void StartShow(const std::shared_ptr<Slot>& slot) {
        std::lock_guard lock(mutex);
        // Showing an ad that is not loaded does nothing: no callback, and no count in `shows`.
        if (stop || slot->state != SlotState::Loaded) return;
        ++shows;
        const std::uint64_t serial = ++slot->serial;
        // One ad at a time holds the screen. A refused show still uses up the loaded ad, which
        // must be loaded again.
        if (config.FailShow || (showing && showing != slot)) {
            slot->state = SlotState::Idle;
            Schedule(now, [this, slot, serial] { FailShow(slot, serial); });
            return;
        }
        slot->state = SlotState::Showing;
        slot->shown_at = now;
        slot->length = std::max(0.0, slot->rewarded ? config.VideoSeconds : config.InterstitialSeconds);
        slot->finished = false;
        slot->left_game = false;
        showing = slot;
        Schedule(now, [this, slot, serial] { Open(slot, serial); });
        // Comes within the ad's run: after 1 s of a 5 s ad, after 0.5 s of a 1 s one.
        if (config.LeaveGame)
            Schedule(now + std::min(1.0, slot->length / 2), [this, slot, serial] { Leave(slot, serial); });
        // An interstitial that the player is set to leave gets no end of countdown, since Leave
        // schedules its closing. A video always runs to its end.
        if (!config.LeaveGame || slot->rewarded)
            Schedule(now + slot->length, [this, slot, serial] { TimeUp(slot, serial); });
    }

    void FailShow(const std::shared_ptr<Slot>& slot, std::uint64_t serial) {
        std::function<void(const std::string&)> failed;
        {
            std::lock_guard lock(mutex);
            // The slot is already Idle, so the serial alone decides: a new load begun before this
            // report makes it obsolete.
            if (slot->serial != serial) return;
            failed = slot->rewarded ? slot->video.failed_to_load : slot->interstitial.failed_to_load;
        }
        if (failed) failed("show failed");
    }

    void Open(const std::shared_ptr<Slot>& slot, std::uint64_t serial) {
        std::function<void()> opening, started;
        {
            std::lock_guard lock(mutex);
            if (slot->serial != serial || slot->state != SlotState::Showing) return;
            opening = slot->rewarded ? slot->video.opening : slot->interstitial.opening;
            // Only a video has a started callback, and it follows opening.
            if (slot->rewarded) started = slot->video.started;
        }
        if (opening) opening();
        if (started) started();
    }

    // With the lock held: takes the ad off the screen and gives its closed callback.
    std::function<void()> TakeDown(const std::shared_ptr<Slot>& slot) {
        slot->state = SlotState::Idle;
        // Makes answers still queued for this showing obsolete, such as the end of its time or a
        // second tap on close. The caller must call the returned callback only after releasing the
        // lock.
        ++slot->serial;
        if (showing == slot) showing = nullptr;
        return slot->rewarded ? slot->video.closed : slot->interstitial.closed;
    }

    // Without AutoClose the slot stays Showing with `finished` set, and waits for the close
    // button.
    void TimeUp(const std::shared_ptr<Slot>& slot, std::uint64_t serial) {
        std::function<void()> completed, closed;
        std::function<void(const std::string&, double)> rewarded;
        {
            std::lock_guard lock(mutex);
            if (slot->serial != serial || slot->state != SlotState::Showing) return;
            slot->finished = true;
            if (slot->rewarded) {
                completed = slot->video.completed;
                rewarded = slot->video.rewarded;
            }
            if (config.AutoClose) closed = TakeDown(slot);
        }
        // The order is fixed: completed, then the reward, then closed, so a game hears of its
        // reward before the ad is gone.
        if (completed) completed();
        if (rewarded) rewarded("Hint", 1);
        if (closed) closed();
    }

    // The player taps the ad and is away for a while: an interstitial is closed on the way back;
    // a video plays on and pays at its end as usual.
    void Leave(const std::shared_ptr<Slot>& slot, std::uint64_t serial) {
        std::function<void()> leaving;
        {
            std::lock_guard lock(mutex);
            if (slot->serial != serial || slot->state != SlotState::Showing || slot->left_game) return;
            slot->left_game = true;
            leaving = slot->rewarded ? slot->video.leaving_game : slot->interstitial.leaving_game;
            // Counted from the moment this answer was due, not from the clock, so a long frame
            // does not shift it: a leave due at 11 and delivered at 12 still closes at 11.5, in
            // the same AdvanceTo. It is forced because the countdown may not be over.
            if (!slot->rewarded) Schedule(due + 0.5, [this, slot, serial] { Close(slot, serial, true); });
        }
        if (leaving) leaving();
    }

    void Close(const std::shared_ptr<Slot>& slot, std::uint64_t serial, bool force) {
        std::function<void()> closed;
        {
            std::lock_guard lock(mutex);
            if (slot->serial != serial || slot->state != SlotState::Showing) return;
            // A video may be closed early and then reports only closed, as TakeDown outdates its
            // pending TimeUp and with it the reward.
            if (!force && !slot->rewarded && !slot->finished) return;  // still counting down
            closed = TakeDown(slot);
        }
        if (closed) closed();
    }
};

namespace {

using Core = SimulatedAdNetwork::Core;

// A thin handle on one slot. Queued answers share the slot, so it may live a little longer than
// the handle.
class SimInterstitial : public Interstitial {
  public:
    SimInterstitial(std::shared_ptr<Core> core, std::string ad_unit_id)
        : core_(std::move(core)), slot_(std::make_shared<Slot>()) {
        slot_->ad_unit_id = std::move(ad_unit_id);
    }
    // The qualified name states that this class's own version runs; virtual dispatch in a
    // destructor goes no further down.
    ~SimInterstitial() override { SimInterstitial::Destroy(); }

    void AttachCallbacks(InterstitialCallbacks callbacks) override {
        std::lock_guard lock(core_->mutex);
        slot_->interstitial = std::move(callbacks);
    }
    void DetachCallbacks() override {
        std::lock_guard lock(core_->mutex);
        slot_->interstitial = {};
    }
    void Load(const AdRequest& /*request*/) override { core_->StartLoad(slot_); }
    bool IsLoaded() const override {
        std::lock_guard lock(core_->mutex);
        return slot_->state == SlotState::Loaded;
    }
    void Show() override { core_->StartShow(slot_); }
    // Clearing the callbacks and raising the serial silences queued answers. A showing ad vanishes
    // without its closed callback. Calling it again does no harm.
    void Destroy() override {
        std::lock_guard lock(core_->mutex);
        slot_->interstitial = {};
        slot_->state = SlotState::Destroyed;
        ++slot_->serial;
        if (core_->showing == slot_) core_->showing = nullptr;
    }

  private:
    std::shared_ptr<Core> core_;
    std::shared_ptr<Slot> slot_;
};

// The network creates just one of these, so everyone using the rewarded video shares its slot and
// its single set of callbacks.
class SimRewarded : public RewardedVideo {
  public:
    explicit SimRewarded(std::shared_ptr<Core> core)
        : core_(std::move(core)), slot_(std::make_shared<Slot>()) {
        slot_->rewarded = true;
    }
    void AttachCallbacks(RewardedCallbacks callbacks) override {
        std::lock_guard lock(core_->mutex);
        slot_->video = std::move(callbacks);
    }
    void DetachCallbacks() override {
        std::lock_guard lock(core_->mutex);
        slot_->video = {};
    }
    void Load(const AdRequest& /*request*/, const std::string& ad_unit_id) override {
        {
            std::lock_guard lock(core_->mutex);
            // An ad already loading, loaded or showing keeps its unit id. The lock ends with this
            // block because StartLoad takes it again.
            if (slot_->state == SlotState::Idle) slot_->ad_unit_id = ad_unit_id;
        }
        core_->StartLoad(slot_);
    }
    bool IsLoaded() const override {
        std::lock_guard lock(core_->mutex);
        return slot_->state == SlotState::Loaded;
    }
    void Show() override { core_->StartShow(slot_); }

  private:
    std::shared_ptr<Core> core_;
    std::shared_ptr<Slot> slot_;
};

}  // namespace

SimulatedAdNetwork::SimulatedAdNetwork(const SimulatedAdConfig& config) : core_(std::make_shared<Core>()) {
    core_->config = config;
    core_->rng.seed(config.Seed);
    rewarded_ = std::make_unique<SimRewarded>(core_);
#ifndef __EMSCRIPTEN__
    // Started last, when the core is set up. The plain pointer is enough because the destructor
    // joins the thread before giving up its share of the core.
    core_->thread = std::thread([core = core_.get()] { core->Run(); });
#endif
}

SimulatedAdNetwork::~SimulatedAdNetwork() {
    {
        std::lock_guard lock(core_->mutex);
        // Set under the mutex so that the thread cannot miss it between checking its condition and
        // falling asleep.
        core_->stop = true;
        // Answers still queued hold the ads they answer for; they will never come.
        core_->queue.clear();
    }
    core_->work.notify_all();
    // Waits for a callback still running. On the web no thread was started, so there is nothing to
    // join.
    if (core_->thread.joinable()) core_->thread.join();
}

void SimulatedAdNetwork::Configure(const SimulatedAdConfig& config) {
    std::lock_guard lock(core_->mutex);
    core_->config = config;
    // The same seed repeats the same draws from the start. AutoClose is read when an ad's time
    // runs out, so a change to it reaches an ad already on screen.
    core_->rng.seed(config.Seed);
}

SimulatedAdConfig SimulatedAdNetwork::Config() const {
    std::lock_guard lock(core_->mutex);
    return core_->config;
}

void SimulatedAdNetwork::Initialize(const std::string& app_id) {
    if (app_id.empty()) LogWarning("Ads: initialised without an app id");
    std::lock_guard lock(core_->mutex);
    core_->app_id = app_id;
}

std::string SimulatedAdNetwork::AppId() const {
    std::lock_guard lock(core_->mutex);
    return core_->app_id;
}

std::shared_ptr<Interstitial> SimulatedAdNetwork::CreateInterstitial(const std::string& ad_unit_id) {
    // The caller owns the ad; the network refers to it only while it is showing or has answers
    // queued.
    return std::make_shared<SimInterstitial>(core_, ad_unit_id);
}

RewardedVideo& SimulatedAdNetwork::Rewarded() {
    return *rewarded_;
}

void SimulatedAdNetwork::AdvanceTo(double seconds) {
    std::unique_lock lock(core_->mutex);
    core_->now = std::max(core_->now, seconds);
    // `busy` can still be set here when a callback outlasted an earlier AdvanceTo; that one is
    // waited for as well.
    if (!core_->busy && !core_->DueWork()) return;  // the usual frame: nothing came due
#ifdef __EMSCRIPTEN__
    core_->DeliverDueHere(lock);
    return;
#endif
    core_->pumping = true;
    core_->work.notify_one();
    // The wait releases the mutex, which the thread needs to work. The limit keeps the frame from
    // hanging if a callback is itself waiting for the main thread. Calling AdvanceTo from a
    // callback on the network's thread would use up the whole second, as `busy` stays set until
    // that callback returns.
    const bool done = core_->idle.wait_for(lock, std::chrono::seconds(1),
                                           [&] { return !core_->busy && !core_->DueWork(); });
    // Answers left over stay queued until the next AdvanceTo.
    core_->pumping = false;
    if (!done) {
        lock.unlock();
        LogWarning("Ads: the simulated network's callbacks took over a second; the rest come later");
    }
}

double SimulatedAdNetwork::Now() const {
    std::lock_guard lock(core_->mutex);
    return core_->now;
}

ShowingAd SimulatedAdNetwork::Showing() const {
    std::lock_guard lock(core_->mutex);
    ShowingAd s;
    const std::shared_ptr<Slot>& slot = core_->showing;
    if (!slot) return s;
    s.kind = slot->rewarded ? ShowingAd::Kind::Rewarded : ShowingAd::Kind::Interstitial;
    // Not capped: an ad waiting to be closed goes on past its length.
    s.elapsed = core_->now - slot->shown_at;
    s.length = slot->length;
    s.finished = slot->finished;
    s.left_game = slot->left_game;
    return s;
}

void SimulatedAdNetwork::CloseShowing() {
    std::lock_guard lock(core_->mutex);
    if (!core_->showing) return;
    std::shared_ptr<Slot> slot = core_->showing;
    const std::uint64_t serial = slot->serial;
    // The closure sits in the core's own queue, so a shared pointer here would make the core keep
    // itself alive. The serial ties the tap to this showing; a second tap finds it changed and
    // does nothing.
    Core* core = core_.get();
    core_->Schedule(core_->now, [core, slot, serial] { core->Close(slot, serial, false); });
}

void SimulatedAdNetwork::LeaveThroughShowing() {
    std::lock_guard lock(core_->mutex);
    if (!core_->showing) return;
    std::shared_ptr<Slot> slot = core_->showing;
    const std::uint64_t serial = slot->serial;
    Core* core = core_.get();
    // Leave checks `left_game`, so repeated taps report leaving just once per showing.
    core_->Schedule(core_->now, [core, slot, serial] { core->Leave(slot, serial); });
}

int SimulatedAdNetwork::LoadsRequested() const {
    std::lock_guard lock(core_->mutex);
    // Counts loads that really began, failed ones included, but not requests ignored or answered
    // from an ad already loaded.
    return core_->loads;
}

int SimulatedAdNetwork::ShowsRequested() const {
    std::lock_guard lock(core_->mutex);
    return core_->shows;
}

}  // namespace engine::ads
