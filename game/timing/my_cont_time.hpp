#pragma once
// The game's one periodic tick source. Slow, repeated checks (a spring's stretch, the level
// music, the save service's 5 s checks) subscribe to a period here instead of running every
// frame. Each period is served by several channels that fire in different frames or at
// different phase offsets, and every subscriber lands on one of them at random, so the work of
// many subscribers is spread over several frames instead of piling into one.
//
// The channel lists are static: they belong to the program, not to the dispatcher object. The
// dispatcher itself is an ordinary component on a root object "InstMTimer" that is made on the
// first subscription and made again when a scene load has taken the old one away; a new
// dispatcher starts with fresh timers and serves the same lists.
//
// The usual subscriber keeps an UpdateType field, initially None:
//
//   void OnEnable() override {
//       MyContTime::Subscribe(engine::Bind<&Spring::Check01>(this), MyContTime::UpdateTime::Scaled01, UT);
//   }
//   void OnDisable() override { MyContTime::UnSubscribe(engine::Bind<&Spring::Check01>(this), UT); }
//
// Everything here runs on the main thread. A callback may subscribe or unsubscribe while its
// channel fires; the firing under way keeps the list as it stood, the change counts from the
// channel's next firing.

#include <cstdint>

#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"
#include "engine/event/event.hpp"

namespace game {

// A tick callback: a target and a method taking the seconds since the channel's last firing.
using UpdateVoid = engine::Callback<float>;

class MyContTime : public engine::Component {
  public:
    // A tick channel. A subscriber keeps its channel in a field of this type; None means it
    // is not subscribed.
    enum class UpdateType : std::int32_t {
        None = 0,
        Scaled005Sec1 = 1,
        Scaled005Sec2 = 2,
        Scaled005Sec3 = 3,
        Scaled01Sec1_1 = 4,
        Scaled01Sec1_2 = 5,
        Scaled01Sec2_1 = 6,
        Scaled01Sec2_2 = 7,
        Scaled01Sec3_1 = 8,
        Scaled01Sec3_2 = 9,
        Scaled05Sec_1 = 10,
        Scaled05Sec_2 = 11,
        Scaled05Sec_3 = 12,
        Scaled05Sec_4 = 13,
        Scaled1Sec_1 = 14,
        Scaled1Sec_2 = 15,
        Scaled1Sec_3 = 16,
        Scaled1Sec_4 = 17,
        Unscaled1Sec_1 = 18,
        Unscaled1Sec_2 = 19,
        Unscaled1Sec_3 = 20,
        Unscaled1Sec_4 = 21,
        Scaled5Sec_1 = 22,
        Scaled5Sec_2 = 23,
        Scaled5Sec_3 = 24,
        Scaled5Sec_4 = 25,
        Unscaled5Sec_1 = 26,
        Unscaled5Sec_2 = 27,
        Unscaled5Sec_3 = 28,
        Unscaled5Sec_4 = 29,
    };
    static constexpr int kChannelCount = 30;  // None included

    // A tick period: 0.05 s (3 channels), 0.1 s (6), 0.5 s (4), 1 s and 5 s (4 each) of
    // scaled game time, and 1 s and 5 s (4 each) of unscaled real time.
    enum class UpdateTime : std::int32_t {
        Scaled005 = 0,
        Scaled01 = 1,
        Scaled05 = 2,
        Scaled1 = 3,
        Unscaled1 = 4,
        Scaled5 = 5,
        Unscaled5 = 6,
    };

    // The channel lists, one per UpdateType other than None (Add appends, Remove takes out
    // the last equal callback).
    static engine::Event<float> Update005Scaled1, Update005Scaled2, Update005Scaled3;
    static engine::Event<float> Update01Scaled1_1, Update01Scaled1_2, Update01Scaled2_1, Update01Scaled2_2,
        Update01Scaled3_1, Update01Scaled3_2;
    static engine::Event<float> Update05Scaled1, Update05Scaled2, Update05Scaled3, Update05Scaled4;
    static engine::Event<float> Update1Scaled1, Update1Scaled2, Update1Scaled3, Update1Scaled4;
    static engine::Event<float> Update1Unscaled1, Update1Unscaled2, Update1Unscaled3, Update1Unscaled4;
    static engine::Event<float> Update5Scaled1, Update5Scaled2, Update5Scaled3, Update5Scaled4;
    static engine::Event<float> Update5Unscaled1, Update5Unscaled2, Update5Unscaled3, Update5Unscaled4;

    // The list of a channel; nullptr for None or a value outside the table.
    static engine::Event<float>* ChannelEvent(UpdateType ut);

    // The running dispatcher, or none (reads as none once its object is destroyed).
    static engine::Ref<MyContTime> CI;
    // The running dispatcher, made first when there is none. Needs a running engine.
    static MyContTime* _CI();
    // Makes the dispatcher (a root object "InstMTimer") when there is no live one.
    static void InitializeMe();

    // Puts Act on one channel of period ut, drawn at random, and records it in utt. Does
    // nothing when utt already names a channel (the caller is subscribed through it) or ut is
    // not a period. Always brings a dispatcher into being.
    static void Subscribe(UpdateVoid Act, UpdateTime ut, UpdateType& utt);
    // Takes Act (or a callback made afresh for the same target and method) off channel ut and
    // sets ut to None. Nothing when ut is None.
    static void UnSubscribe(UpdateVoid Act, UpdateType& ut);

    void Awake() override;
    void Update() override;

    bool Awaked = false;

    // Per group: a timer, a frame counter where the group fires over three frames, and a delta
    // field that holds the reference time (the group's last completed firing) between firings
    // and the delta being passed while a firing is under way.
    float Timer005SecS1 = 0, Timer005SecS2 = 0, Timer005SecS3 = 0;
    float Delta005S1 = 0, Delta005S2 = 0, Delta005S3 = 0;

    float Timer01SecS1 = 0, Timer01SecS2 = 0, Timer01SecS3 = 0;
    std::int16_t FrameCounter01sS1 = 0, FrameCounter01sS2 = 0, FrameCounter01sS3 = 0;
    float Delta01S1 = 0, Delta01S2 = 0, Delta01S3 = 0;

    float Timer05SecS = 0;
    std::int16_t FrameCounter05sS = 0;
    float Delta05S = 0;

    float Timer1SecS = 0, Timer1SecUS = 0;
    std::int16_t FrameCounter1sS = 0, FrameCounter1sUS = 0;
    float Delta1S = 0, Delta1US = 0;

    // The 5 s groups count the 1 s firings of their time base instead of summing time.
    std::int16_t Timer5SecS = 0, Timer5SecUS = 0;
    std::int16_t FrameCounter5sS = 0, FrameCounter5sUS = 0;
    float Delta5S = 0, Delta5US = 0;

  private:
    // Fires one channel with DeltaTime, in the order of subscribing. None fires nothing.
    static void MyUpdate(UpdateType UT, float DeltaTime);

    void Step005(float& timer, float& delta, UpdateType channel, double now);
    void Step01(float& timer, std::int16_t& counter, float& delta, UpdateType first, double now);
    void Step05(double now);
    void Step1(float& timer, std::int16_t& counter, float& delta, float& started, std::int16_t& count5,
               UpdateType first, double now);
    static bool FireLaterSubChannels(std::int16_t& counter, float& delta, UpdateType first, double now);
    void Step5(std::int16_t& count, std::int16_t& counter, float& delta, UpdateType first, double now);

    // When a 1 s group starts a firing: the time it started, for the case where the next one
    // starts before this one's fourth sub-channel has closed it.
    float started1S_ = 0, started1US_ = 0;
};

}  // namespace game
