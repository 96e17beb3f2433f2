// The tick dispatcher: which channels fire in which frame with which delta, subscribing and
// unsubscribing, and the dispatcher's own lifetime. Frames are 1/45 s unless a test says
// otherwise; the dispatcher is made before the first frame, at time 0.
#include "game/timing/my_cont_time.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/reflect/type_registry.hpp"

namespace {

using engine::FixedClock;
using engine::GameObject;
using game::MyContTime;
using UpdateType = MyContTime::UpdateType;
using UpdateTime = MyContTime::UpdateTime;

// Expected times below are written as multiples of this step, so they can be read as frame counts.
constexpr double kFrame = 1.0 / 45.0;

// One tick as a listener saw it: the frame it arrived in and the delta it was given.
struct Call {
    std::int64_t frame;
    float delta;
};

// Records every call of its OnTick.
struct Recorder {
    std::vector<Call> calls;
    // The frame number is read at the moment of the call, so it tells in which frame the
    // dispatcher fired the channel.
    void OnTick(float delta) { calls.push_back({engine::Time::FrameCount(), delta}); }
    std::vector<std::int64_t> Frames() const {
        std::vector<std::int64_t> f;
        for (const Call& c : calls) f.push_back(c.frame);
        return f;
    }
};

// One recorder on every channel, added straight to the channel lists; removed again when it
// goes out of scope.
class ChannelLog {
  public:
    // Index 0 is not a channel, so the loops start at 1 and the first recorder stays unused.
    // Filling the lists does not replace InitializeMe, which the tests call to get the dispatcher
    // that fires them.
    ChannelLog() {
        for (int i = 1; i < MyContTime::kChannelCount; ++i)
            MyContTime::ChannelEvent(Type(i))->Add(engine::Bind(&rec_[i], &Recorder::OnTick));
    }
    // Callbacks compare by target and method, so binding again yields one that matches. Without
    // this removal the static lists would keep pointers to recorders that no longer exist, and
    // TearDown would find them not empty.
    ~ChannelLog() {
        for (int i = 1; i < MyContTime::kChannelCount; ++i)
            MyContTime::ChannelEvent(Type(i))->Remove(engine::Bind(&rec_[i], &Recorder::OnTick));
    }
    const Recorder& operator[](UpdateType t) const { return rec_[static_cast<int>(t)]; }
    // Forgets the recorded calls but leaves the subscriptions and the dispatcher's timers as they
    // are.
    void Clear() {
        for (Recorder& r : rec_) r.calls.clear();
    }
    static UpdateType Type(int i) { return static_cast<UpdateType>(i); }

  private:
    // The channel lists hold the addresses of these elements, so a log must stay where it was
    // constructed for as long as it lives.
    Recorder rec_[MyContTime::kChannelCount];
};

// A subscriber as the game writes them: on while active, off while inactive.
class Ticker : public engine::Component {
  public:
    // Read only when the component is enabled, so a change made while it is active has no effect
    // until it is switched off and on.
    UpdateTime period = UpdateTime::Scaled005;
    // The handle of the subscription: None while there is none, otherwise the channel that
    // Subscribe picked.
    UpdateType UT = UpdateType::None;
    int ticks = 0;
    void OnEnable() override { MyContTime::Subscribe(engine::Bind(this, &Ticker::OnTick), period, UT); }
    // The field tells UnSubscribe which list to search and is set back to None, which is what lets
    // the next OnEnable subscribe again.
    void OnDisable() override { MyContTime::UnSubscribe(engine::Bind(this, &Ticker::OnTick), UT); }
    void OnTick(float) { ++ticks; }
};

// Counts entries, not listeners: one callback on two channels counts twice.
std::size_t SubscriberTotal() {
    std::size_t n = 0;
    for (int i = 1; i < MyContTime::kChannelCount; ++i)
        n += MyContTime::ChannelEvent(ChannelLog::Type(i))->Count();
    return n;
}

class TickTest : public ::testing::Test {
  protected:
    void TearDown() override {
        // Tearing the world down disables every subscriber; the static lists must end empty
        // so that tests cannot leak into each other.
        engine_.reset();
        for (int i = 1; i < MyContTime::kChannelCount; ++i) {
            engine::Event<float>* list = MyContTime::ChannelEvent(ChannelLog::Type(i));
            EXPECT_TRUE(list->Empty()) << "channel " << i << " still has subscribers";
            // Emptied even after the check has failed, so one leaking test does not make the
            // following ones fail too.
            list->Clear();
        }
    }
    // Valid only until TearDown resets the optional.
    engine::Engine& E() { return *engine_; }
    // The cast relies on a default-made engine running on a FixedClock.
    FixedClock& Clock() { return static_cast<FixedClock&>(engine_->GetClock()); }
    // The component is added while its object is inactive, so the period is already set when
    // activation runs OnEnable and subscribes.
    Ticker& MakeTicker(UpdateTime period) {
        GameObject& g = GameObject::Create("ticker");
        g.SetActive(false);
        auto& t = g.AddComponent<Ticker>();
        t.period = period;
        g.SetActive(true);
        return t;
    }

    // Held in an optional so that TearDown can destroy the engine first and look at the static
    // lists afterwards.
    std::optional<engine::Engine> engine_{std::in_place};
};

TEST_F(TickTest, InitializeMeMakesOneRootDispatcherThatDoesNotSurviveLoads) {
    EXPECT_FALSE(MyContTime::CI);
    MyContTime::InitializeMe();
    MyContTime* first = MyContTime::CI.Get();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->Awaked);
    EXPECT_EQ(first->Owner().Name(), "InstMTimer");
    EXPECT_EQ(first->Owner().Parent(), nullptr);
    EXPECT_FALSE(first->Owner().SurvivesSceneLoad());
    EXPECT_EQ(E().Find("InstMTimer"), &first->Owner());

    // With an instance in place a second call changes nothing: the pointer stays the same and the
    // engine still holds a single object.
    MyContTime::InitializeMe();
    EXPECT_EQ(MyContTime::_CI(), first);
    EXPECT_EQ(E().ObjectCount(), 1u);
}

TEST_F(TickTest, ADispatcherPlacedInASceneTakesOverAsTheInstance) {
    const engine::TypeInfo* type = engine::TypeRegistry::Find("MyContTime");
    ASSERT_TRUE(type && type->CanCreate());
    GameObject& level = GameObject::Create("Level");
    // Made through the type registry by name, the way a component that is not known at compile
    // time has to be. Adding it is enough to make it the instance, so InitializeMe then finds one
    // and creates no object of its own.
    auto& placed = static_cast<MyContTime&>(level.AddComponent(type->Create()));
    EXPECT_EQ(MyContTime::CI.Get(), &placed);
    MyContTime::InitializeMe();
    EXPECT_EQ(E().Find("InstMTimer"), nullptr);
}

// Subscriptions live in static lists and only the timers live in the dispatcher. Losing the
// dispatcher therefore stops the ticks but drops no subscriber.
TEST_F(TickTest, ADestroyedDispatcherIsMadeAnewAndServesTheSameLists) {
    Ticker& t = MakeTicker(UpdateTime::Scaled005);
    E().RunFrames(10);
    EXPECT_GT(t.ticks, 0);

    engine::Destroy(&MyContTime::CI->Owner());
    // The frame lets the destruction take effect, after which the instance handle reads as empty.
    E().Frame();
    EXPECT_FALSE(MyContTime::CI);
    const int before = t.ticks;
    E().RunFrames(10);
    EXPECT_EQ(t.ticks, before);  // nothing fires without a dispatcher
    // The field still names its channel, so the ticker counts as subscribed although nothing
    // fires.
    EXPECT_NE(t.UT, UpdateType::None);

    MyContTime* fresh = MyContTime::_CI();
    ASSERT_NE(fresh, nullptr);
    // This member is the moment from which the next delta is measured. A new dispatcher starts it
    // at the current time, so the gap without a dispatcher is not handed to subscribers as one
    // large delta.
    EXPECT_FLOAT_EQ(fresh->Delta005S1, static_cast<float>(engine::Time::TimeSinceStart()));  // fresh timers
    E().RunFrames(10);
    EXPECT_GT(t.ticks, before);  // the old subscription, on the new dispatcher
}

TEST_F(TickTest, SubscribeSpreadsAPeriodOverAllItsChannelsAndRecordsTheChannel) {
    // The channels of a period have consecutive numbers, so the first one and a count describe
    // them.
    struct Row {
        UpdateTime period;
        int first;
        int count;
    };
    // Together the rows cover channels 1 to 29 without gap or overlap: 1-3, 4-9, 10-13, 14-17,
    // 18-21, 22-25 and 26-29.
    const Row rows[] = {{UpdateTime::Scaled005, 1, 3},  {UpdateTime::Scaled01, 4, 6},
                        {UpdateTime::Scaled05, 10, 4},  {UpdateTime::Scaled1, 14, 4},
                        {UpdateTime::Unscaled1, 18, 4}, {UpdateTime::Scaled5, 22, 4},
                        {UpdateTime::Unscaled5, 26, 4}};
    Recorder r;
    const auto cb = engine::Bind(&r, &Recorder::OnTick);
    for (const Row& row : rows) {
        // Each subscription needs its own field, since a field in use blocks another. With 200 of
        // them for at most six channels, there is ample room for every channel of the period to be
        // picked.
        std::vector<UpdateType> fields(200, UpdateType::None);
        std::set<int> hit;
        for (UpdateType& f : fields) {
            MyContTime::Subscribe(cb, row.period, f);
            // The list pointer is tested first, so a field without a channel fails the assertion
            // instead of being dereferenced.
            ASSERT_TRUE(MyContTime::ChannelEvent(f) && MyContTime::ChannelEvent(f)->Contains(cb));
            hit.insert(static_cast<int>(f));
        }
        // For the 0.1 s row this gives 4 to 9. Comparing whole sets catches a channel that was
        // never picked as well as one that belongs to another period.
        std::set<int> all;
        for (int i = 0; i < row.count; ++i) all.insert(row.first + i);
        EXPECT_EQ(hit, all) << "period " << static_cast<int>(row.period);

        for (UpdateType& f : fields) {
            MyContTime::UnSubscribe(cb, f);
            EXPECT_EQ(f, UpdateType::None);
        }
        // Each row has to leave the lists empty, or its leftovers would count in the next one.
        EXPECT_EQ(SubscriberTotal(), 0u);
    }
}

TEST_F(TickTest, SubscribeAddsNothingThroughAFieldInUseOrForAnUnknownPeriod) {
    Recorder r;
    const auto cb = engine::Bind(&r, &Recorder::OnTick);
    UpdateType field = UpdateType::None;

    // Neither number is a period the dispatcher knows, so the field stays None and no list grows.
    MyContTime::Subscribe(cb, static_cast<UpdateTime>(7), field);
    MyContTime::Subscribe(cb, static_cast<UpdateTime>(-1), field);
    EXPECT_EQ(field, UpdateType::None);
    EXPECT_EQ(SubscriberTotal(), 0u);
    EXPECT_TRUE(MyContTime::CI);  // subscribing always brings a dispatcher into being

    MyContTime::Subscribe(cb, UpdateTime::Scaled1, field);
    const UpdateType first = field;
    // A field that is not None means already subscribed, so this call is ignored although it asks
    // for a different period. Changing the period takes an UnSubscribe first.
    MyContTime::Subscribe(cb, UpdateTime::Scaled005, field);
    EXPECT_EQ(field, first);
    EXPECT_EQ(SubscriberTotal(), 1u);
    MyContTime::UnSubscribe(cb, field);
}

TEST_F(TickTest, UnSubscribeMatchesByTargetAndMethodAndAlwaysLeavesNone) {
    Recorder a, b;
    MyContTime::Update005Scaled1.Add(engine::Bind(&a, &Recorder::OnTick));
    MyContTime::Update005Scaled1.Add(engine::Bind(&b, &Recorder::OnTick));

    UpdateType none = UpdateType::None;
    // With None there is no channel to search, so the callback stays in its list even though it is
    // subscribed there.
    MyContTime::UnSubscribe(engine::Bind(&a, &Recorder::OnTick), none);
    EXPECT_EQ(MyContTime::Update005Scaled1.Count(), 2u);

    // A callback made afresh removes the one added earlier, and only that target's.
    UpdateType field = UpdateType::Scaled005Sec1;
    // The field was set by hand because the callbacks went straight into the list; Scaled005Sec1
    // is the channel whose list is Update005Scaled1.
    MyContTime::UnSubscribe(engine::Bind(&a, &Recorder::OnTick), field);
    EXPECT_EQ(field, UpdateType::None);
    EXPECT_FALSE(MyContTime::Update005Scaled1.Contains(engine::Bind(&a, &Recorder::OnTick)));
    EXPECT_TRUE(MyContTime::Update005Scaled1.Contains(engine::Bind(&b, &Recorder::OnTick)));
    // The other callback was added directly as well, so it has to be taken out by hand before the
    // recorders go out of scope.
    MyContTime::Update005Scaled1.Remove(engine::Bind(&b, &Recorder::OnTick));

    // The component pattern: off on deactivation, on again on activation, through one field.
    Ticker& t = MakeTicker(UpdateTime::Scaled01);
    EXPECT_NE(t.UT, UpdateType::None);
    t.Owner().SetActive(false);
    EXPECT_EQ(t.UT, UpdateType::None);
    EXPECT_EQ(SubscriberTotal(), 0u);
    t.Owner().SetActive(true);
    EXPECT_EQ(SubscriberTotal(), 1u);
}

// What one channel should do: the complete list of frames in which it fires, and the delta of its
// first call only.
struct Expected {
    UpdateType channel;
    std::vector<std::int64_t> frames;
    double first_delta;
};

// Channels missing from the table are not checked. The test for an empty list prevents reading a
// first call that never came; the frame comparison has already reported that case.
void ExpectChannels(const ChannelLog& log, const std::vector<Expected>& table) {
    for (const Expected& x : table) {
        const Recorder& r = log[x.channel];
        EXPECT_EQ(r.Frames(), x.frames) << "channel " << static_cast<int>(x.channel);
        if (!r.calls.empty()) {
            EXPECT_NEAR(r.calls[0].delta, x.first_delta, 1e-4) << static_cast<int>(x.channel);
        }
    }
}

// At 45 frames a second, 0.05 s is 2.25 frames, so phase 1 fires in every third frame. For 0.1 s
// it is 4.5 frames, so it fires in every fifth. The head starts shift the other phases, which
// keeps most of the work of different phases apart.
TEST_F(TickTest, ShortPeriodsFireWholeGroupsInOneFrameWithTheirPhasesInDifferentFrames) {
    ChannelLog log;
    // Made before the first frame, so its timers start at time 0 and the frame numbers in the
    // table count from there.
    MyContTime::InitializeMe();
    E().RunFrames(10);
    // Phases 2 and 3 start 0.033 s and 0.067 s ahead, and their first delta is measured from
    // then: negative when they fire that early (phase 3 of 0.05 s is over its threshold at
    // once).
    ExpectChannels(log, {
                            {UpdateType::Scaled005Sec1, {3, 6, 9}, 3 * kFrame},
                            {UpdateType::Scaled005Sec2, {1, 4, 7, 10}, kFrame - 0.033},
                            {UpdateType::Scaled005Sec3, {1, 4, 7, 10}, kFrame - 0.067},
                            {UpdateType::Scaled01Sec1_1, {5, 10}, 5 * kFrame},
                            {UpdateType::Scaled01Sec1_2, {5, 10}, 5 * kFrame},
                            {UpdateType::Scaled01Sec2_1, {3, 8}, 3 * kFrame - 0.033},
                            {UpdateType::Scaled01Sec2_2, {3, 8}, 3 * kFrame - 0.033},
                            {UpdateType::Scaled01Sec3_1, {2, 7}, 2 * kFrame - 0.067},
                            {UpdateType::Scaled01Sec3_2, {2, 7}, 2 * kFrame - 0.067},
                        });
    // Later deltas run from the previous firing.
    EXPECT_NEAR(log[UpdateType::Scaled005Sec3].calls[1].delta, 3 * kFrame, 1e-4);
    EXPECT_NEAR(log[UpdateType::Scaled01Sec1_1].calls[1].delta, 5 * kFrame, 1e-4);
}

TEST_F(TickTest, LongPeriodsFireSubChannelsOverThreeFramesWithOneDelta) {
    ChannelLog log;
    MyContTime::InitializeMe();
    // Enough for the 5 s firing in frame 225 and its last sub-channel in frame 227.
    E().RunFrames(230);
    // Builds a list of one or two frames; a negative second argument means there is none.
    const auto fr = [](int a, int b = -1) {
        return b < 0 ? std::vector<std::int64_t>{a} : std::vector<std::int64_t>{a, b};
    };
    // 0.5 s: the timer restarts after sub-channel 4 (frame 25), so the second firing's delta
    // is 23 frames. 1 s: the timer restarts at sub-channel 1 but the reference at sub-channel
    // 4, so the second delta is two frames short of a second. 5 s: in the frame of the fifth
    // 1 s firing.
    ExpectChannels(log,
                   {
                       {UpdateType::Scaled05Sec_1, {23, 48, 73, 98, 123, 148, 173, 198, 223}, 23 * kFrame},
                       {UpdateType::Scaled05Sec_2, {23, 48, 73, 98, 123, 148, 173, 198, 223}, 23 * kFrame},
                       {UpdateType::Scaled05Sec_3, {24, 49, 74, 99, 124, 149, 174, 199, 224}, 23 * kFrame},
                       {UpdateType::Scaled05Sec_4, {25, 50, 75, 100, 125, 150, 175, 200, 225}, 23 * kFrame},
                       {UpdateType::Scaled1Sec_1, {45, 90, 135, 180, 225}, 1.0},
                       {UpdateType::Scaled1Sec_2, {45, 90, 135, 180, 225}, 1.0},
                       {UpdateType::Scaled1Sec_3, {46, 91, 136, 181, 226}, 1.0},
                       {UpdateType::Scaled1Sec_4, {47, 92, 137, 182, 227}, 1.0},
                       {UpdateType::Unscaled1Sec_1, {45, 90, 135, 180, 225}, 1.0},
                       {UpdateType::Unscaled1Sec_4, {47, 92, 137, 182, 227}, 1.0},
                       {UpdateType::Scaled5Sec_1, fr(225), 5.0},
                       {UpdateType::Scaled5Sec_2, fr(225), 5.0},
                       {UpdateType::Scaled5Sec_3, fr(226), 5.0},
                       {UpdateType::Scaled5Sec_4, fr(227), 5.0},
                       {UpdateType::Unscaled5Sec_1, fr(225), 5.0},
                       {UpdateType::Unscaled5Sec_4, fr(227), 5.0},
                   });
    // From the restart in frame 25 to the next firing in frame 48 is 23 frames. Sub-channels 3 and
    // 4 run one and two frames later but receive the same delta, because it is fixed when the
    // firing starts.
    for (UpdateType t : {UpdateType::Scaled05Sec_1, UpdateType::Scaled05Sec_3, UpdateType::Scaled05Sec_4})
        EXPECT_NEAR(log[t].calls[1].delta, 23 * kFrame, 1e-4);
    // Measured from sub-channel 4 in frame 47 to the next start in frame 90: 43 frames, about
    // 0.956 s.
    EXPECT_NEAR(log[UpdateType::Scaled1Sec_3].calls[1].delta, 43 * kFrame, 1e-4);
    EXPECT_NEAR(log[UpdateType::Unscaled1Sec_1].calls[1].delta, 43 * kFrame, 1e-4);
}

TEST_F(TickTest, AFrameLongerThanAPeriodFiresOnceWithTheWholeDelta) {
    // One frame now spans six periods of 0.05 s and three of 0.1 s, yet each of those channels
    // fires once per frame. The 0.5 s channel passes its threshold in the second frame, at 0.6 s.
    Clock().SetFrameSeconds(0.3);
    ChannelLog log;
    MyContTime::InitializeMe();
    E().RunFrames(3);
    ExpectChannels(log, {
                            {UpdateType::Scaled005Sec1, {1, 2, 3}, 0.3},
                            {UpdateType::Scaled01Sec1_1, {1, 2, 3}, 0.3},
                            {UpdateType::Scaled05Sec_1, {2}, 0.6},
                        });
    // No call is repeated to make up for the missed periods, so a subscriber has to work with the
    // delta and must not count ticks to measure time.
    for (const Call& c : log[UpdateType::Scaled005Sec1].calls) EXPECT_NEAR(c.delta, 0.3, 1e-5);
}

TEST_F(TickTest, AtTimeScaleZeroOnlyTheUnscaledChannelsKeepTheirRhythm) {
    ChannelLog log;
    MyContTime::InitializeMe();
    E().RunFrames(3);
    // Some short channels have already fired in the three normal frames. Those calls are dropped
    // so that the checks below see only what happens at scale 0.
    log.Clear();
    engine::Time::SetTimeScale(0);
    E().RunFrames(450);  // to frame 453

    // Channels 1 to 17 are the scaled periods up to 1 s, and 22 to 25 are the scaled 5 s ones.
    for (int i = 1; i <= 17; ++i) EXPECT_TRUE(log[ChannelLog::Type(i)].calls.empty()) << "channel " << i;
    for (int i = 22; i <= 25; ++i) EXPECT_TRUE(log[ChannelLog::Type(i)].calls.empty()) << "channel " << i;
    std::vector<std::int64_t> sub1, sub4;
    // The three frames before the scale change count for the unscaled timers too, so the firings
    // fall on multiples of 45. The tenth starts in frame 450 and its sub-channel 4 follows in
    // frame 452, just inside the run.
    for (int k = 1; k <= 10; ++k) {
        sub1.push_back(45 * k);
        sub4.push_back(45 * k + 2);
    }
    ExpectChannels(log, {
                            {UpdateType::Unscaled1Sec_1, sub1, 1.0},
                            {UpdateType::Unscaled1Sec_4, sub4, 1.0},
                            {UpdateType::Unscaled5Sec_1, {225, 450}, 5.0},
                            {UpdateType::Unscaled5Sec_4, {227, 452}, 5.0},
                        });
}

TEST_F(TickTest, ATimerPassingAgainWithinTwoFramesStartsANewFiringAndSkipsTheRest) {
    // Real time is not capped: 0.6 s frames pass the 1 s unscaled threshold every second frame.
    Clock().SetFrameSeconds(0.6);
    ChannelLog log;
    MyContTime::InitializeMe();
    E().RunFrames(6);
    // From frame 7 on the frames are short again, so the firing begun in frame 6 can reach
    // sub-channel 4 in frame 8. The earlier ones were overtaken in frames 4 and 6, just when their
    // sub-channel 4 was due.
    Clock().SetFrameSeconds(kFrame);
    E().RunFrames(50);  // to frame 56

    EXPECT_EQ(log[UpdateType::Unscaled1Sec_1].Frames(), (std::vector<std::int64_t>{2, 4, 6, 51}));
    EXPECT_EQ(log[UpdateType::Unscaled1Sec_2].Frames(), (std::vector<std::int64_t>{2, 4, 6, 51}));
    EXPECT_EQ(log[UpdateType::Unscaled1Sec_3].Frames(), (std::vector<std::int64_t>{3, 5, 7, 52}));
    EXPECT_EQ(log[UpdateType::Unscaled1Sec_4].Frames(), (std::vector<std::int64_t>{8, 53}));
    // Each cut-short firing hands on the time since the one before it started, never a
    // stretch twice; after a completed firing the reference is its sub-channel 4 frame again.
    const auto& calls = log[UpdateType::Unscaled1Sec_1].calls;
    // Fatal on a wrong count, because the lines below index up to the fourth call.
    ASSERT_EQ(calls.size(), 4u);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(calls[i].delta, 1.2, 1e-5) << "firing " << i;
    // The reference is frame 8, where the last firing was completed, and the next one starts in
    // frame 51: 43 frames.
    EXPECT_NEAR(calls[3].delta, 43 * kFrame, 1e-4);
    // Called in frame 8, but with the delta fixed in frame 6 when its firing started.
    EXPECT_NEAR(log[UpdateType::Unscaled1Sec_4].calls[0].delta, 1.2, 1e-5);
}

TEST_F(TickTest, ChangesMadeDuringAFiringCountFromTheChannelsNextFiring) {
    // All listeners write to this one list, so it shows who was called and in which order.
    std::vector<std::string> order;
    struct Named {
        std::vector<std::string>* order;
        std::string name;
        void OnTick(float) { order->push_back(name); }
    };
    Named late{&order, "late"}, doomed{&order, "doomed"};
    // Changes the list of the channel that is calling it: one listener is added and another
    // removed in the middle of a firing.
    struct Meddler {
        Named* late;
        Named* doomed;
        std::vector<std::string>* order;
        // Keeps the change to the first call; otherwise the second firing would add the late
        // listener again.
        bool done = false;
        void OnTick(float) {
            order->push_back("meddler");
            if (done) return;
            done = true;
            MyContTime::Update005Scaled1.Add(engine::Bind(late, &Named::OnTick));
            MyContTime::Update005Scaled1.Remove(engine::Bind(doomed, &Named::OnTick));
        }
    } meddler{&late, &doomed, &order};
    // Added ahead of the doomed listener, so that one is still waiting for its turn when it is
    // removed.
    MyContTime::Update005Scaled1.Add(engine::Bind(&meddler, &Meddler::OnTick));
    MyContTime::Update005Scaled1.Add(engine::Bind(&doomed, &Named::OnTick));

    MyContTime::InitializeMe();
    E().RunFrames(3);  // first firing
    // The firing works through the listeners as they stood when it began. A listener removed
    // during it can still be called once more, so its target has to stay alive until the firing is
    // over.
    EXPECT_EQ(order, (std::vector<std::string>{"meddler", "doomed"}));
    order.clear();
    E().RunFrames(3);  // second firing
    EXPECT_EQ(order, (std::vector<std::string>{"meddler", "late"}));

    // These listeners are local objects and the list is static, so the two still subscribed are
    // taken out before the test returns.
    MyContTime::Update005Scaled1.Remove(engine::Bind(&meddler, &Meddler::OnTick));
    MyContTime::Update005Scaled1.Remove(engine::Bind(&late, &Named::OnTick));
}

}  // namespace
