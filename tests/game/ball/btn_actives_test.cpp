// The ability buttons: budgets, the label, the active sprites, guards, hint requests and the
// bonus-star indicator.

#include <gtest/gtest.h>

#include <string>

#include "engine/ui/button.hpp"
#include "engine/ui/label.hpp"
#include "game/ball/btn_actives.hpp"
#include "tests/game/ball/ball_level_fixture.hpp"

namespace {

using balltest::BallLevel;
using engine::GameObject;
using game::BtnActives;
using game::LevelProperties;
using game::RollTheBall;
using Mode = game::StaticValues::BallSpeedMode;

// An ability button as the level's interface holds it.
BtnActives& MakeButton(BallLevel& level, const std::string& name) {
    // The button is built detached and adopted last, so it wakes with its sprite, label and star
    // children already in place.
    auto g = GameObject::CreateDetached(name);
    g->AddComponent<engine::ui::WidgetCollider>();
    g->AddComponent<engine::ui::Button>();
    auto& btn = g->AddComponent<BtnActives>();
    auto active = GameObject::CreateDetached("ActiveSprite");
    active->AddComponent<engine::ui::TweenColor>();
    g->AttachChild(std::move(active));
    auto label = GameObject::CreateDetached("CounterLabel");
    label->AddComponent<engine::ui::Label>();
    g->AttachChild(std::move(label));
    auto stars = GameObject::CreateDetached("AbilStar");
    // The star groups start hidden, so a test that later finds one shown knows the button switched
    // it on. The gems are left shown, so there the hiding is the button's work.
    stars->SetActive(false);
    for (const char* group : {"1S", "2S"}) {
        auto ns = GameObject::CreateDetached(group);
        ns->SetActive(false);
        for (const char* gem : {"G0", "G1", "G2"}) ns->AttachChild(GameObject::CreateDetached(gem));
        stars->AttachChild(std::move(ns));
    }
    g->AttachChild(std::move(stars));
    level.engine.AdoptRoot(std::move(g));
    return btn;
}

std::string LabelOf(const BtnActives& b) {
    return b.Owner().FindChild("CounterLabel")->GetComponent<engine::ui::Label>()->Text;
}
bool SpriteShown(const BtnActives& b) {
    return b.Owner().FindChild("ActiveSprite")->ActiveSelf();
}
// A missing child counts as inactive, so a false result does not tell a hidden child from an
// absent one.
bool Active(const GameObject* g) {
    return g && g->ActiveSelf();
}

// Four buttons share one level: X0 with 2 uses, X2 with 3, PassWall with 1 and Bang with 1000,
// which counts as unlimited. The level is declared first because the constructor builds the
// buttons into its engine.
struct AbilityButtons : ::testing::Test {
    BallLevel level{[](LevelProperties& p) {
        p.X0 = 2;
        p.X2 = 3;
        // A star counts while the budget is at least its threshold: 3 uses meet both 1 and 3, 2
        // uses meet just 1, and 0 uses meet neither.
        p.X2Stars = {1, 3};
        p.PassWall = 1;
        p.Bang = 1000;
        p.BangStars = {5};
    }};
    BtnActives* x0 = nullptr;
    BtnActives* x2 = nullptr;
    BtnActives* wall = nullptr;
    BtnActives* bang = nullptr;
    AbilityButtons() {
        x0 = &MakeButton(level, "BtnX0");
        x2 = &MakeButton(level, "BtnX2");
        wall = &MakeButton(level, "BtnaPassWall");
        bang = &MakeButton(level, "BtnBang");
        level.engine.Frame();  // their Start
    }
    // Lets the 0.1 s guard pass.
    void Wait() { level.engine.RunFrames(6); }
};

TEST_F(AbilityButtons, TheyTakeTheirAbilityFromTheNameAndTheirBudgetFromTheLevel) {
    EXPECT_EQ(x0->ThisAbil, BtnActives::Abilities::X0);
    EXPECT_EQ(wall->ThisAbil, BtnActives::Abilities::PassWall);
    EXPECT_EQ(bang->ThisAbil, BtnActives::Abilities::Bang);
    EXPECT_EQ(static_cast<int>(x2->Counter), 3);
    EXPECT_EQ(LabelOf(*x2), "3");
    EXPECT_EQ(LabelOf(*bang), "\u221E");
    EXPECT_FALSE(SpriteShown(*x0));
    // SpeedLis is shared by the buttons, and with four of them made it holds two, as many as there
    // are speed abilities here, X0 and X2.
    EXPECT_EQ(BtnActives::SpeedLis.size(), 2u);
}

TEST(AbilityButtonsWithoutBudget, AButtonWithoutABudgetOrLevelIsSwitchedOff) {
    // X0 gets 0 and X2 keeps its default, so both an empty and a negative budget are covered.
    BallLevel level([](LevelProperties& p) { p.X0 = 0; });
    BtnActives& x0 = MakeButton(level, "BtnX0");
    BtnActives& x2 = MakeButton(level, "BtnX2");  // -1 by default
    level.engine.Frame();
    EXPECT_FALSE(x0.Owner().ActiveSelf());
    EXPECT_FALSE(x2.Owner().ActiveSelf());
}

TEST_F(AbilityButtons, SpeedClicksSwitchModesMoveTheSpriteAndCostOnlyWhenSwitchingOn) {
    x0->OnClick();
    EXPECT_EQ(RollTheBall::BSM, Mode::Zero);
    EXPECT_EQ(static_cast<int>(x0->Counter), 1);
    EXPECT_TRUE(SpriteShown(*x0));
    Wait();
    x2->OnClick();  // X2 while X0 is on: straight to X2
    EXPECT_EQ(RollTheBall::BSM, Mode::Fast);
    EXPECT_EQ(static_cast<int>(x2->Counter), 2);
    EXPECT_EQ(level.props->X2, 2) << "the level's budget follows the uses left";
    EXPECT_FALSE(SpriteShown(*x0));
    EXPECT_TRUE(SpriteShown(*x2));
    Wait();
    x2->OnClick();  // X2 again: back to normal for free
    EXPECT_EQ(RollTheBall::BSM, Mode::Normal);
    EXPECT_EQ(static_cast<int>(x2->Counter), 2);
    EXPECT_FALSE(SpriteShown(*x2));
    EXPECT_EQ(LabelOf(*x2), "2");
}

TEST_F(AbilityButtons, ClicksTooCloseTogetherAreIgnored) {
    x0->OnClick();
    level.engine.RunFrames(2);  // 0.044 s
    x0->OnClick();
    // Had the second click counted, X0 would have switched itself off and the mode would be
    // Normal.
    EXPECT_EQ(RollTheBall::BSM, Mode::Zero) << "the second click came too soon";

    // This click comes 0.044 s after X0's and still counts, so X0's press does not hold the bang
    // back.
    bang->OnClick();
    EXPECT_TRUE(RollTheBall::IsBanging());
    level.engine.RunFrames(15);  // 0.33 s: past 0.1 but within the bang's 0.5
    // LastBtnPress moves on when a click is accepted, which lets the test tell a refused bang from
    // an accepted one.
    const float before = bang->LastBtnPress;
    bang->OnClick();
    EXPECT_EQ(bang->LastBtnPress, before);
    // Ten more frames make 25 since the first bang, or 25 / 45 = 0.56 s, past the 0.5 s.
    level.engine.RunFrames(10);
    bang->OnClick();
    EXPECT_GT(bang->LastBtnPress, before);
    EXPECT_EQ(static_cast<int>(bang->Counter), 1000) << "unlimited uses are never consumed";
}

TEST_F(AbilityButtons, PassWallShowsWhileOnAndCostsOnlyTheSwitchingOn) {
    wall->OnClick();
    EXPECT_TRUE(RollTheBall::PassObstacles);
    EXPECT_TRUE(SpriteShown(*wall));
    EXPECT_EQ(static_cast<int>(wall->Counter), 0);
    EXPECT_EQ(level.rtb->ActiveSpritePassWall.Get(), wall->TC.Get());
    Wait();
    // Switching off works with the counter at 0, since it takes no use.
    wall->OnClick();
    EXPECT_FALSE(RollTheBall::PassObstacles);
    EXPECT_FALSE(SpriteShown(*wall));
    Wait();
    wall->OnClick();  // no uses left while off: refused, the sprite stays hidden
    EXPECT_FALSE(RollTheBall::PassObstacles);
    EXPECT_FALSE(SpriteShown(*wall));
    EXPECT_EQ(static_cast<int>(wall->Counter), 0);
}

TEST_F(AbilityButtons, DuringAHintOnlyTheHintsRequestsCount) {
    RollTheBall::LockedByHinting = true;
    x0->OnClick();
    EXPECT_EQ(RollTheBall::BSM, Mode::Normal) << "the player's click is ignored";
    game::HintSignals::CAN(1);  // X2
    EXPECT_EQ(RollTheBall::BSM, Mode::Fast);
    // A counted second request would have switched X2 back to Normal.
    game::HintSignals::CAN(1);  // within 0.1 s: the same guard
    EXPECT_EQ(RollTheBall::BSM, Mode::Fast);
    game::HintSignals::CAN(7);  // no such ability
    EXPECT_FALSE(x0->ItsFromHint);
    EXPECT_FALSE(x2->ItsFromHint);
}

TEST_F(AbilityButtons, TheBonusStarIndicatorShowsTheStarsStillToBeHad) {
    GameObject* two = x2->Owner().FindChild("AbilStar/2S");
    ASSERT_NE(two, nullptr);
    EXPECT_TRUE(Active(x2->Owner().FindChild("AbilStar")));
    EXPECT_TRUE(Active(two));
    EXPECT_FALSE(Active(x2->Owner().FindChild("AbilStar/1S")));
    EXPECT_EQ(x2->TotalAbilityStars, 2);
    // Spells out the visible gems, so "2" means G2 alone, and two gems at once would show as two
    // digits.
    const auto gems = [&] {
        return std::string(Active(two->FindChild("G0")) ? "0" : "") +
               (Active(two->FindChild("G1")) ? "1" : "") + (Active(two->FindChild("G2")) ? "2" : "");
    };
    // The gem's number is the count of thresholds still met: 3 uses meet 1 and 3, so G2 shows.
    EXPECT_EQ(gems(), "2");
    EXPECT_EQ(LevelProperties::StarsFromAbilities(BtnActives::Abilities::All), 2 + 1) << "with the bang star";
    x2->OnClick();  // budget 2: only the threshold 1 is met
    EXPECT_EQ(gems(), "1");
    Wait();
    x2->OnClick();  // back to normal: free
    Wait();
    // This click pays the budget from 2 to 1, the next one switches off for free, and the last
    // pays from 1 to 0, below the threshold of 1.
    x2->OnClick();
    Wait();
    x2->OnClick();
    Wait();
    x2->OnClick();  // budget 0
    EXPECT_EQ(static_cast<int>(x2->Counter), 0);
    EXPECT_EQ(gems(), "0");

    EXPECT_FALSE(Active(x0->Owner().FindChild("AbilStar"))) << "no thresholds: no indicator";
    // Unlimited bang with a threshold of 5: one star that never falls.
    EXPECT_EQ(bang->TotalAbilityStars, 1);
    EXPECT_TRUE(Active(bang->Owner().FindChild("AbilStar/1S/G1")));
}

TEST(LevelPropertiesStars, ThresholdsCountWhileTheBudgetMeetsThem) {
    EXPECT_EQ(LevelProperties::StarsFromAbilities(BtnActives::Abilities::All), 0) << "no instance";
    EXPECT_FALSE(LevelProperties::HasStarsAbilities(BtnActives::Abilities::All));
    BallLevel level([](LevelProperties& p) {
        p.X0 = 1;
        // With a budget of 1 just the last entry counts: 0 and -2 are ignored although 1 is above
        // both.
        p.X0Stars = {0, -2, 1};
        p.PassWall = 5;
        p.PassWallStars = {6};
    });
    EXPECT_EQ(LevelProperties::StarsFromAbilities(BtnActives::Abilities::X0), 1);
    EXPECT_EQ(LevelProperties::StarsFromAbilities(BtnActives::Abilities::PassWall), 0);
    // This asks whether thresholds exist, not whether they are met: 5 uses miss the 6, yet the
    // answer is true.
    EXPECT_TRUE(LevelProperties::HasStarsAbilities(BtnActives::Abilities::PassWall));
    EXPECT_FALSE(LevelProperties::HasStarsAbilities(BtnActives::Abilities::Bang));
    EXPECT_EQ(LevelProperties::StarsFromAbilities(static_cast<BtnActives::Abilities>(9)), 0);
}

}  // namespace
