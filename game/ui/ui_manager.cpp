#include "game/ui/ui_manager.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/engine.hpp"
#include "engine/core/time.hpp"
#include "engine/platform/log.hpp"
#include "engine/reflect/type_registry.hpp"
#include "game/progress/sts.hpp"
#include "game/shared/my_utilities.hpp"
#include "game/ui/register_types.hpp"

namespace game {

using engine::GameObject;
using engine::ui::Label;
using engine::ui::TextAlignment;

std::int32_t& UiMsgResult::Result = MsgBox::Result;
engine::Ref<UiManager> UiManager::_CI;

const char* const UiManager::AboutUsText =
    "Developed by:\n"
    "Lodestone Games\n"
    "\n"
    "E-mail:\n"
    "hello@lodestone.invalid";

namespace {

void DeclareUiMsgResult(engine::TypeBuilder<UiMsgResult>& t) {
    t.Operation("PressedMe", &UiMsgResult::PressedMe);
}

void DeclareUiManager(engine::TypeBuilder<UiManager>& t) {
    t.Field("WaitingHangGo", &UiManager::WaitingHangGo);
    t.Field("MsgShowGo", &UiManager::MsgShowGo);
    t.Operation("ShowMsgToUser", &UiManager::ShowMsgToUser);
    t.Operation("ShowMsgJustified", &UiManager::ShowMsgJustified);
    t.Operation("ShowMsgLeft", &UiManager::ShowMsgLeft);
    t.Operation("ShowMsgAboutUs", &UiManager::ShowMsgAboutUs);
    t.Operation("RateUs", &UiManager::RateUs);
    t.Operation("EnableWaitingHang", &UiManager::EnableWaitingHang);
    // A control in the scene starts the overlay routine on the manager itself.
    t.Operation(
        "SyncEnableWaitingHang", +[](UiManager& m, float Timer, bool UnscaledTime, bool ShowCounter) {
            m.StartRoutine(m.SyncEnableWaitingHang(Timer, UnscaledTime, ShowCounter));
        });
}

}  // namespace

void RegisterUiManagerTypes() {
    engine::Engine::AddStaticsReset(&UiManager::ResetStatics);
    engine::RegisterComponent<UiMsgResult>("UiMsgResult", &DeclareUiMsgResult);
    engine::RegisterComponent<UiManager>("UiManager", &DeclareUiManager);
}

namespace {

// Puts caption and colour on one of the box's buttons; an empty caption hides the button.
void SetButton(Label* label, std::string_view caption, std::string_view colour) {
    if (!label) return;
    GameObject& button = label->Owner();
    if (caption.empty()) {
        button.SetActive(false);
        return;
    }
    button.SetActive(true);
    // "000000" means "no colour": a black caption cannot be asked for here.
    const bool coloured = !colour.empty() && colour != "000000";
    if (coloured)
        label->Text = "[c][" + std::string(colour) + "]" + std::string(caption) + "[-][/c]";
    else
        label->Text = std::string(caption);
    // A coloured caption reads well on its own; a plain one gets the shadow.
    label->EffectShadow = !coloured;
}

}  // namespace

// ---- UiMsgResult ----------------------------------------------------------------------------

void UiMsgResult::OnEnable() {
    Result = -1;
}

void UiMsgResult::PressedMe(int result) {
    Result = result;
    Owner().SetActive(false);
}

// ---- UiManager ------------------------------------------------------------------------------

void UiManager::ResetStatics() {
    _CI = nullptr;
    MsgBox::ResetStatics();
}

void UiManager::Awake() {
    // The menu brings its box along every time it loads; the copy on the object the game-state
    // service throws away (the run-long one is kept) never takes the box over.
    if (Owner().MarkedForDestroyInHierarchy()) return;
    _CI = this;
    Register(this);
    ResolveParts();
}

void UiManager::ResolveParts() {
    WaitingHangCounter = nullptr;
    MsgShowLabel = nullptr;
    ColliderMsg = nullptr;
    MsgBtn1 = MsgBtn2 = MsgBtn3 = nullptr;

    // The overlay is optional (a scene may only ever show messages); its counter is not.
    if (const GameObject* hang = WaitingHangGo.Get()) {
        WaitingHangCounter = hang->GetComponentInChildren<Label>(true);
        if (!WaitingHangCounter)
            engine::LogError("{}: the waiting overlay {} holds no Label for the countdown",
                             engine::DescribeObject(*this), engine::DescribeObject(*hang));
    }

    const GameObject* box = MsgShowGo.Get();
    if (!box) {
        engine::LogError("{}: MsgShowGo names no message box", engine::DescribeObject(*this));
        return;
    }
    MsgShowLabel = box->GetComponentInChildren<Label>(true);
    if (!MsgShowLabel)
        engine::LogError("{}: the message box {} holds no Label for the message",
                         engine::DescribeObject(*this), engine::DescribeObject(*box));

    if (const GameObject* bg = MyUtilities::GetChildByName(box, "BgCollider"))
        ColliderMsg = bg->GetComponent<engine::ui::WidgetCollider>();
    if (!ColliderMsg)
        engine::LogError("{}: the message box {} has no \"BgCollider\" with a WidgetCollider",
                         engine::DescribeObject(*this), engine::DescribeObject(*box));

    const GameObject* btns = MyUtilities::GetChildByName(box, "Btns");
    if (!btns) {
        engine::LogError("{}: the message box {} has no \"Btns\"", engine::DescribeObject(*this),
                         engine::DescribeObject(*box));
        return;
    }
    engine::Ref<Label>* slots[] = {&MsgBtn1, &MsgBtn2, &MsgBtn3};
    for (int n = 0; n < 3; ++n) {
        const std::string name = "Btn" + std::to_string(n + 1);
        if (const GameObject* button = MyUtilities::GetChildByName(btns, name))
            *slots[n] = button->GetComponent<Label>();
        if (!*slots[n])
            engine::LogError("{}: {} has no \"{}\" with a Label", engine::DescribeObject(*this),
                             engine::DescribeObject(*btns), name);
    }
}

void UiManager::ShowMsgToUser(std::string_view Msg, TextAlignment TA, bool TapToClose, std::string_view Btn1,
                              std::string_view Btn2, std::string_view Btn3, std::string_view Btn1Col,
                              std::string_view Btn2Col, std::string_view Btn3Col) {
    UiMsgResult::Result = -1;
    SetButton(MsgBtn1.Get(), Btn1, Btn1Col);
    SetButton(MsgBtn2.Get(), Btn2, Btn2Col);
    SetButton(MsgBtn3.Get(), Btn3, Btn3Col);
    if (engine::ui::WidgetCollider* bg = ColliderMsg.Get()) bg->SetEnabled(TapToClose);
    if (Label* label = MsgShowLabel.Get()) {
        label->Text = std::string(Msg);
        label->Alignment = TA;
    }
    if (GameObject* box = MsgShowGo.Get()) box->SetActive(true);
}

engine::Routine UiManager::SyncShowMsgToUser(std::string Msg, TextAlignment TA, bool TapToClose,
                                             std::string Btn1, std::string Btn2, std::string Btn3,
                                             std::string Btn1Col, std::string Btn2Col, std::string Btn3Col) {
    // Only the answer and a weak handle on the box are read after the first step, so the wait
    // does not depend on this manager outliving the caller's routine.
    const engine::Ref<GameObject> box = MsgShowGo;
    ShowMsgToUser(Msg, TA, TapToClose, Btn1, Btn2, Btn3, Btn1Col, Btn2Col, Btn3Col);
    // Result is -1 now, so the box is never taken as answered in the frame that showed it. A box
    // that is gone (a scene load took it, or the scene never had one) can give no answer: the
    // wait ends then, with Result still -1, rather than holding the caller for ever.
    do {
        co_await engine::NextFrame{};
    } while (UiMsgResult::Result == -1 && box);
    if (UiMsgResult::Result == -1)
        engine::LogWarning("UiManager: the message box went away unanswered; the wait for it ends");
}

void UiManager::ShowMsgJustified(std::string_view Msg) {
    ShowMsgToUser(Msg, TextAlignment::Justified, true, "", "", "", "000000", "000000", "000000");
}

void UiManager::ShowMsgLeft(std::string_view Msg) {
    ShowMsgToUser(Msg, TextAlignment::Left, true, "", "", "", "000000", "000000", "000000");
}

void UiManager::ShowMsgAboutUs() {
    ShowMsgLeft(AboutUsText);
}

void UiManager::RateUs() {
    STS::OpenAppPage();
}

void UiManager::EnableWaitingHang(bool enable) {
    if (GameObject* hang = WaitingHangGo.Get()) hang->SetActive(enable);
}

engine::Routine UiManager::SyncEnableWaitingHang(float Timer, bool UnscaledTime, bool ShowCounter) {
    // The routine may run nested in a caller's routine; if this manager goes away meanwhile
    // (a scene load), the overlay went with it and there is nothing left to hide.
    const engine::Ref<UiManager> self = this;
    EnableWaitingHang(true);
    if (!ShowCounter) {
        if (UnscaledTime)
            co_await engine::WaitRealSeconds{Timer};
        else
            co_await engine::WaitSeconds{Timer};
        if (self) EnableWaitingHang(false);
        co_return;
    }

    auto show_counter = [&](bool show) {
        if (Label* counter = WaitingHangCounter.Get()) counter->Owner().SetActive(show);
    };
    double last_shown = -1;
    show_counter(true);
    while (Timer > 0) {
        // Halves go to the even neighbour (2.5 shows 2, 0.5 shows 0).
        const double nearest = std::nearbyint(static_cast<double>(Timer));
        if (nearest != last_shown) {
            last_shown = nearest;
            if (Label* counter = WaitingHangCounter.Get())
                counter->Text = std::to_string(static_cast<long long>(std::min(nearest, 9.0e18)));
        }
        co_await engine::NextFrame{};
        if (!self) co_return;
        Timer -= UnscaledTime ? engine::Time::UnscaledDeltaTime() : engine::Time::DeltaTime();
    }
    show_counter(false);
    EnableWaitingHang(false);
}

}  // namespace game
