#include "game/timing/my_cont_time.hpp"

#include <cassert>
#include <iterator>

#include "engine/core/game_object.hpp"
#include "engine/core/time.hpp"
#include "engine/reflect/type_registry.hpp"
#include "game/shared/my_math.hpp"
#include "game/timing/register_types.hpp"

namespace game {

using UpdateType = MyContTime::UpdateType;
using UpdateTime = MyContTime::UpdateTime;

engine::Event<float> MyContTime::Update005Scaled1, MyContTime::Update005Scaled2, MyContTime::Update005Scaled3;
engine::Event<float> MyContTime::Update01Scaled1_1, MyContTime::Update01Scaled1_2,
    MyContTime::Update01Scaled2_1, MyContTime::Update01Scaled2_2, MyContTime::Update01Scaled3_1,
    MyContTime::Update01Scaled3_2;
engine::Event<float> MyContTime::Update05Scaled1, MyContTime::Update05Scaled2, MyContTime::Update05Scaled3,
    MyContTime::Update05Scaled4;
engine::Event<float> MyContTime::Update1Scaled1, MyContTime::Update1Scaled2, MyContTime::Update1Scaled3,
    MyContTime::Update1Scaled4;
engine::Event<float> MyContTime::Update1Unscaled1, MyContTime::Update1Unscaled2, MyContTime::Update1Unscaled3,
    MyContTime::Update1Unscaled4;
engine::Event<float> MyContTime::Update5Scaled1, MyContTime::Update5Scaled2, MyContTime::Update5Scaled3,
    MyContTime::Update5Scaled4;
engine::Event<float> MyContTime::Update5Unscaled1, MyContTime::Update5Unscaled2, MyContTime::Update5Unscaled3,
    MyContTime::Update5Unscaled4;

engine::Ref<MyContTime> MyContTime::CI;

namespace {

// Indexed by UpdateType; constant-initialised, so it is ready before any static constructor.
engine::Event<float>* const kChannels[MyContTime::kChannelCount] = {
    nullptr,
    &MyContTime::Update005Scaled1,
    &MyContTime::Update005Scaled2,
    &MyContTime::Update005Scaled3,
    &MyContTime::Update01Scaled1_1,
    &MyContTime::Update01Scaled1_2,
    &MyContTime::Update01Scaled2_1,
    &MyContTime::Update01Scaled2_2,
    &MyContTime::Update01Scaled3_1,
    &MyContTime::Update01Scaled3_2,
    &MyContTime::Update05Scaled1,
    &MyContTime::Update05Scaled2,
    &MyContTime::Update05Scaled3,
    &MyContTime::Update05Scaled4,
    &MyContTime::Update1Scaled1,
    &MyContTime::Update1Scaled2,
    &MyContTime::Update1Scaled3,
    &MyContTime::Update1Scaled4,
    &MyContTime::Update1Unscaled1,
    &MyContTime::Update1Unscaled2,
    &MyContTime::Update1Unscaled3,
    &MyContTime::Update1Unscaled4,
    &MyContTime::Update5Scaled1,
    &MyContTime::Update5Scaled2,
    &MyContTime::Update5Scaled3,
    &MyContTime::Update5Scaled4,
    &MyContTime::Update5Unscaled1,
    &MyContTime::Update5Unscaled2,
    &MyContTime::Update5Unscaled3,
    &MyContTime::Update5Unscaled4,
};

// Per period: its first channel and how many channels it has. A period's channels are
// consecutive in UpdateType.
struct PeriodChannels {
    UpdateType first;
    int count;
};
constexpr PeriodChannels kPeriods[] = {
    {UpdateType::Scaled005Sec1, 3},  {UpdateType::Scaled01Sec1_1, 6}, {UpdateType::Scaled05Sec_1, 4},
    {UpdateType::Scaled1Sec_1, 4},   {UpdateType::Unscaled1Sec_1, 4}, {UpdateType::Scaled5Sec_1, 4},
    {UpdateType::Unscaled5Sec_1, 4},
};

constexpr UpdateType Plus(UpdateType t, int k) {
    return static_cast<UpdateType>(static_cast<int>(t) + k);
}

// The second and third phase groups of the short periods start a third and two thirds of a
// 0.1 s period ahead, so the three phases fall in different frames.
constexpr float kPhase2 = 0.033f;
constexpr float kPhase3 = 0.067f;
constexpr double kPhase2Ref = 0.033;
constexpr double kPhase3Ref = 0.067;

// Thresholds sit a little under the nominal periods so that frame jitter does not push a
// firing a whole frame late.
constexpr double kThreshold005 = 0.0487;
constexpr float kThreshold01 = 0.098f;
constexpr float kThreshold05 = 0.498f;
constexpr float kThreshold1 = 0.996f;
constexpr std::int16_t kOneSecondFiringsPer5 = 5;

}  // namespace

// The dispatcher keeps only run-time state, so a scene that holds one declares no fields. The
// channel and period names are for the UpdateType fields of subscribers.
void RegisterMyContTimeTypes() {
    engine::RegisterComponent<MyContTime>("MyContTime");
    LODESTONE_REGISTER_ENUM(MyContTime::UpdateTime, {"Scaled005", UpdateTime::Scaled005},
                            {"Scaled01", UpdateTime::Scaled01}, {"Scaled05", UpdateTime::Scaled05},
                            {"Scaled1", UpdateTime::Scaled1}, {"Unscaled1", UpdateTime::Unscaled1},
                            {"Scaled5", UpdateTime::Scaled5}, {"Unscaled5", UpdateTime::Unscaled5});
    LODESTONE_REGISTER_ENUM(
        MyContTime::UpdateType, {"None", UpdateType::None}, {"Scaled005Sec1", UpdateType::Scaled005Sec1},
        {"Scaled005Sec2", UpdateType::Scaled005Sec2}, {"Scaled005Sec3", UpdateType::Scaled005Sec3},
        {"Scaled01Sec1_1", UpdateType::Scaled01Sec1_1}, {"Scaled01Sec1_2", UpdateType::Scaled01Sec1_2},
        {"Scaled01Sec2_1", UpdateType::Scaled01Sec2_1}, {"Scaled01Sec2_2", UpdateType::Scaled01Sec2_2},
        {"Scaled01Sec3_1", UpdateType::Scaled01Sec3_1}, {"Scaled01Sec3_2", UpdateType::Scaled01Sec3_2},
        {"Scaled05Sec_1", UpdateType::Scaled05Sec_1}, {"Scaled05Sec_2", UpdateType::Scaled05Sec_2},
        {"Scaled05Sec_3", UpdateType::Scaled05Sec_3}, {"Scaled05Sec_4", UpdateType::Scaled05Sec_4},
        {"Scaled1Sec_1", UpdateType::Scaled1Sec_1}, {"Scaled1Sec_2", UpdateType::Scaled1Sec_2},
        {"Scaled1Sec_3", UpdateType::Scaled1Sec_3}, {"Scaled1Sec_4", UpdateType::Scaled1Sec_4},
        {"Unscaled1Sec_1", UpdateType::Unscaled1Sec_1}, {"Unscaled1Sec_2", UpdateType::Unscaled1Sec_2},
        {"Unscaled1Sec_3", UpdateType::Unscaled1Sec_3}, {"Unscaled1Sec_4", UpdateType::Unscaled1Sec_4},
        {"Scaled5Sec_1", UpdateType::Scaled5Sec_1}, {"Scaled5Sec_2", UpdateType::Scaled5Sec_2},
        {"Scaled5Sec_3", UpdateType::Scaled5Sec_3}, {"Scaled5Sec_4", UpdateType::Scaled5Sec_4},
        {"Unscaled5Sec_1", UpdateType::Unscaled5Sec_1}, {"Unscaled5Sec_2", UpdateType::Unscaled5Sec_2},
        {"Unscaled5Sec_3", UpdateType::Unscaled5Sec_3}, {"Unscaled5Sec_4", UpdateType::Unscaled5Sec_4});
}

engine::Event<float>* MyContTime::ChannelEvent(UpdateType ut) {
    const int i = static_cast<int>(ut);
    return i >= 0 && i < kChannelCount ? kChannels[i] : nullptr;
}

MyContTime* MyContTime::_CI() {
    InitializeMe();
    return CI.Get();
}

void MyContTime::InitializeMe() {
    if (CI) return;
    // Not kept through scene loads: the next subscription after a load makes a new one.
    engine::GameObject& holder = engine::GameObject::Create("InstMTimer");
    CI = &holder.AddComponent<MyContTime>();
}

void MyContTime::Subscribe(UpdateVoid Act, UpdateTime ut, UpdateType& utt) {
    InitializeMe();
    if (utt != UpdateType::None) return;
    const int period = static_cast<int>(ut);
    if (period < 0 || period >= static_cast<int>(std::size(kPeriods))) return;
    const PeriodChannels& p = kPeriods[period];
    const int k = MyMath::Random(1, p.count, true);
    const UpdateType channel = Plus(p.first, k - 1);
    kChannels[static_cast<int>(channel)]->Add(Act);
    utt = channel;
}

void MyContTime::UnSubscribe(UpdateVoid Act, UpdateType& ut) {
    if (ut == UpdateType::None) return;
    if (engine::Event<float>* list = ChannelEvent(ut)) list->Remove(Act);
    ut = UpdateType::None;
}

void MyContTime::MyUpdate(UpdateType UT, float DeltaTime) {
    const int i = static_cast<int>(UT);
    assert(i >= 0 && i < kChannelCount);
    // Invoke tests for an empty list first and walks the list once.
    if (engine::Event<float>* list = kChannels[i]) list->Invoke(DeltaTime);
}

void MyContTime::Awake() {
    if (Awaked) return;
    Awaked = true;
    CI = this;
    const double now = engine::Time::TimeSinceStart();
    const double unscaled_now = engine::Time::UnscaledTime();
    const auto at = [](double t) { return static_cast<float>(t); };

    Timer005SecS1 = 0;
    Delta005S1 = at(now);
    Timer005SecS2 = kPhase2;
    Delta005S2 = at(now + kPhase2Ref);
    Timer005SecS3 = kPhase3;
    Delta005S3 = at(now + kPhase3Ref);

    Timer01SecS1 = 0;
    Delta01S1 = at(now);
    Timer01SecS2 = kPhase2;
    Delta01S2 = at(now + kPhase2Ref);
    Timer01SecS3 = kPhase3;
    Delta01S3 = at(now + kPhase3Ref);
    FrameCounter01sS1 = FrameCounter01sS2 = FrameCounter01sS3 = 0;

    Timer05SecS = 0;
    FrameCounter05sS = 0;
    Delta05S = at(now);

    Timer1SecS = 0;
    FrameCounter1sS = 0;
    Delta1S = started1S_ = at(now);
    Timer1SecUS = 0;
    FrameCounter1sUS = 0;
    Delta1US = started1US_ = at(unscaled_now);

    Timer5SecS = 0;
    FrameCounter5sS = 0;
    Delta5S = at(now);
    Timer5SecUS = 0;
    FrameCounter5sUS = 0;
    Delta5US = at(unscaled_now);
}

void MyContTime::Update() {
    const float dt = engine::Time::DeltaTime();
    Timer005SecS1 += dt;
    Timer005SecS2 += dt;
    Timer005SecS3 += dt;
    Timer01SecS1 += dt;
    Timer01SecS2 += dt;
    Timer01SecS3 += dt;
    Timer05SecS += dt;
    Timer1SecS += dt;
    Timer1SecUS += engine::Time::UnscaledDeltaTime();

    const double now = engine::Time::TimeSinceStart();
    const double unscaled_now = engine::Time::UnscaledTime();

    Step005(Timer005SecS1, Delta005S1, UpdateType::Scaled005Sec1, now);
    Step005(Timer005SecS2, Delta005S2, UpdateType::Scaled005Sec2, now);
    Step005(Timer005SecS3, Delta005S3, UpdateType::Scaled005Sec3, now);

    Step01(Timer01SecS1, FrameCounter01sS1, Delta01S1, UpdateType::Scaled01Sec1_1, now);
    Step01(Timer01SecS2, FrameCounter01sS2, Delta01S2, UpdateType::Scaled01Sec2_1, now);
    Step01(Timer01SecS3, FrameCounter01sS3, Delta01S3, UpdateType::Scaled01Sec3_1, now);

    Step05(now);

    // The 1 s groups run before the 5 s groups, so a 5 s group fires in the very frame of the
    // fifth 1 s firing of its clock.
    Step1(Timer1SecS, FrameCounter1sS, Delta1S, started1S_, Timer5SecS, UpdateType::Scaled1Sec_1, now);
    Step1(Timer1SecUS, FrameCounter1sUS, Delta1US, started1US_, Timer5SecUS, UpdateType::Unscaled1Sec_1,
          unscaled_now);

    Step5(Timer5SecS, FrameCounter5sS, Delta5S, UpdateType::Scaled5Sec_1, now);
    Step5(Timer5SecUS, FrameCounter5sUS, Delta5US, UpdateType::Unscaled5Sec_1, unscaled_now);
}

// The two frames after a firing of a 0.5 s, 1 s or 5 s group: sub-channel 3, then sub-channel 4,
// which closes the firing (the delta field becomes the reference time again). True when it did.
bool MyContTime::FireLaterSubChannels(std::int16_t& counter, float& delta, UpdateType first, double now) {
    if (counter == 3) {
        MyUpdate(Plus(first, 2), delta);
        counter = 4;
        return false;
    }
    if (counter == 4) {
        MyUpdate(Plus(first, 3), delta);
        counter = 0;
        delta = static_cast<float>(now);
        return true;
    }
    return false;
}

// One channel, fired once however long the frame was; the delta is the full elapsed time.
void MyContTime::Step005(float& timer, float& delta, UpdateType channel, double now) {
    if (static_cast<double>(timer) <= kThreshold005) return;
    delta = static_cast<float>(now - static_cast<double>(delta));
    MyUpdate(channel, delta);
    timer = 0;
    delta = static_cast<float>(now);
}

// Both channels of a phase in the same frame, with the same delta.
void MyContTime::Step01(float& timer, std::int16_t& counter, float& delta, UpdateType first, double now) {
    if (!(timer > kThreshold01 && counter == 0)) return;
    delta = static_cast<float>(now - static_cast<double>(delta));
    MyUpdate(first, delta);
    MyUpdate(Plus(first, 1), delta);
    timer = 0;
    counter = 0;
    delta = static_cast<float>(now);
}

// Sub-channels 1 and 2 in frame F, 3 in F+1, 4 in F+2, all with the delta of frame F. The timer
// runs on through the three frames and restarts after sub-channel 4.
void MyContTime::Step05(double now) {
    if (Timer05SecS > kThreshold05 && FrameCounter05sS == 0) {
        Delta05S = static_cast<float>(now - static_cast<double>(Delta05S));
        MyUpdate(UpdateType::Scaled05Sec_1, Delta05S);
        MyUpdate(UpdateType::Scaled05Sec_2, Delta05S);
        FrameCounter05sS = 3;
    } else if (FireLaterSubChannels(FrameCounter05sS, Delta05S, UpdateType::Scaled05Sec_1, now)) {
        Timer05SecS = 0;
    }
}

// Like the 0.5 s group, except that the timer restarts at sub-channel 1 and the frame counter
// does not hold a new firing back: frames long enough to pass the threshold again within two
// frames start a new firing at once and the rest of the earlier one is skipped.
void MyContTime::Step1(float& timer, std::int16_t& counter, float& delta, float& started,
                       std::int16_t& count5, UpdateType first, double now) {
    if (timer > kThreshold1) {
        // Cut short, the earlier firing never reached sub-channel 4, so the delta field still
        // holds its delta rather than a time. Measure from the frame it started in instead:
        // every stretch of time is then passed once, never twice, and never as a time stamp.
        const float reference = counter != 0 ? started : delta;
        delta = static_cast<float>(now - static_cast<double>(reference));
        started = static_cast<float>(now);
        MyUpdate(first, delta);
        timer = 0;
        ++count5;
        MyUpdate(Plus(first, 1), delta);
        counter = 3;
    } else {
        FireLaterSubChannels(counter, delta, first, now);
    }
}

void MyContTime::Step5(std::int16_t& count, std::int16_t& counter, float& delta, UpdateType first,
                       double now) {
    if (count >= kOneSecondFiringsPer5) {
        delta = static_cast<float>(now - static_cast<double>(delta));
        MyUpdate(first, delta);
        count = 0;
        MyUpdate(Plus(first, 1), delta);
        counter = 3;
    } else {
        FireLaterSubChannels(counter, delta, first, now);
    }
}

}  // namespace game
