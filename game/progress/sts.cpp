#include "game/progress/sts.hpp"

// First cut: the service's operations in outline, filled in as the save record lands.

namespace game {

engine::Ref<STS> STS::CI;
bool STS::LoadOK = false;
bool STS::Saving = false;
intAC STS::TotalStar;
std::optional<std::map<std::string, intAC, std::less<>>> STS::LevelStarsCache;
std::optional<std::map<std::string, intAC, std::less<>>> STS::LevelCoinsCache;

ValuesToSave* STS::VS() {
    return nullptr;
}
ValuesToSave* STS::Record() {
    return nullptr;
}
void STS::Awake() {}
void STS::Start() {}
void STS::OnEnable() {}
void STS::OnDisable() {}
bool STS::LoadGame() {
    return true;
}
void STS::SaveGame() {}
void STS::InitializeValuesToSave() {}
void STS::InitializeLevelStrings() {}
void STS::ResetCheckVals() {}
std::string STS::GimmePath(int) {
    return {};
}
std::string STS::GMMP(int, int) {
    return {};
}
std::string STS::AppVersion() {
    return "0.1";
}
int STS::GetLevelStars(std::string_view) {
    return 0;
}
int STS::GetLevelStars(int) {
    return 0;
}
void STS::SetLevelStar(std::string_view, int, int) {}
void STS::SetLevelStar(int, int, int) {}
int STS::GetLevelCoins(std::string_view) {
    return 0;
}
int STS::GetLevelCoins(int) {
    return 0;
}
bool STS::GetLevelHasSeen(std::string_view) {
    return false;
}
bool STS::GetLevelHasSeen(int) {
    return false;
}
void STS::SetLevelHasSeen(std::string_view, bool) {}
void STS::SetLevelHasSeen(int, bool) {}
void STS::CurrBuySellCalc(float, bool, CurrType) {}
bool STS::CurrCheckAmount(float, CurrType) {
    return false;
}
std::any STS::GetVals(GetValsE) {
    return {};
}
void STS::SetVals(SetValsE, std::any) {}
void STS::Sound(SoundEffs) {}
void STS::Check5SS(float) {}
engine::Routine STS::AskToRateUs() {
    co_return;
}
void STS::OpenAppPage() {}
void STS::SaveLogs(std::string_view, std::string_view, engine::LogKind) {}
void STS::ResetForTests() {}
void STS::OnAppPause(bool) {}
void STS::OnAppQuit() {}
void STS::AntiTamperCheck(float) {}

}  // namespace game
