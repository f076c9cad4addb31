#include "game_flow/game_data.h"

#include <algorithm>
#include <optional>

#include "engine/log.h"
#include "engine/prefs/prefs_store.h"
#include "game_flow/sound_setting.h"

namespace {

eng::PrefsStore* gStore = nullptr;
// The damaged level counter last reported, so that the many reads of one session say it once.
std::optional<int> gReportedLevelCounter;

constexpr const char* kGameLevel = "GameLevel";
constexpr const char* kPlayerMoney = "PlayerMoney";
constexpr const char* kPrizeProgressValue = "PrizeProgressValue";
constexpr const char* kCurSelectSkinIndex = "CurSelectSkinIndex";
constexpr const char* kVibrateIsOn = "VibrateIsOn";
constexpr const char* kSoundIsOn = "SoundIsOn";

}  // namespace

void GameData::Bind(eng::PrefsStore* rStore) {
  gStore = rStore;
  gReportedLevelCounter.reset();
}

eng::PrefsStore* GameData::Store() { return gStore; }

int GameData::Read(const char* rKey, int rDefault) {
  if (gStore == nullptr) {
    eng::Log::Error(std::string("GameData: no preferences store bound; reading '") + rKey + "' as its default");
    return rDefault;
  }
  return gStore->GetInt(rKey, rDefault);
}

void GameData::Write(const char* rKey, int rValue) {
  if (gStore == nullptr) {
    eng::Log::Error(std::string("GameData: no preferences store bound; '") + rKey + "' was not saved");
    return;
  }
  gStore->SetInt(rKey, rValue);
}

int GameData::CurGameLevel() {
  const int saved = Read(kGameLevel, 0);
  if (saved >= 0 && saved <= kMaxLevelCounter) return saved;
  const int level = std::clamp(saved, 0, kMaxLevelCounter);
  if (gReportedLevelCounter != saved) {
    gReportedLevelCounter = saved;
    eng::Log::Error(std::string("GameData: the saved level counter '") + kGameLevel + "' is " + std::to_string(saved) +
                    (saved < 0 ? ", below 0" : ", above the highest counter " + std::to_string(kMaxLevelCounter)) +
                    " (a damaged save); playing day " + std::to_string(level + 1));
  }
  return level;
}

void GameData::SetCurGameLevel(int rValue) { Write(kGameLevel, std::clamp(rValue, 0, kMaxLevelCounter)); }
int GameData::PlayerMoney() { return Read(kPlayerMoney, 0); }
void GameData::SetPlayerMoney(int rValue) { Write(kPlayerMoney, rValue); }
int GameData::PrizeProgressValue() { return Read(kPrizeProgressValue, 0); }
void GameData::SetPrizeProgressValue(int rValue) { Write(kPrizeProgressValue, rValue); }
void GameData::AddLevelPrizeProgress() {
  // A damaged negative value starts again from empty; a full gauge stays full until the prize is offered.
  const int now = std::clamp(PrizeProgressValue(), 0, 100);
  SetPrizeProgressValue(std::min(100, now + PrizeProgressPerLevel));
}
int GameData::CurSelectSkinIndex() { return Read(kCurSelectSkinIndex, 0); }
void GameData::SetCurSelectSkinIndex(int rValue) { Write(kCurSelectSkinIndex, rValue); }
bool GameData::VibrateIsOn() { return Read(kVibrateIsOn, 1) == 1; }
void GameData::SetVibrateIsOn(bool rValue) { Write(kVibrateIsOn, rValue ? 1 : 0); }
bool GameData::SoundIsOn() { return Read(kSoundIsOn, 1) == 1; }
void GameData::SetSoundIsOn(bool rValue) {
  Write(kSoundIsOn, rValue ? 1 : 0);
  ApplySoundSetting();
}

std::string GameData::SkinKey(int rIndex) { return "Skin" + std::to_string(rIndex); }

void GameData::UnlockSkin(int rIndex) { Write(SkinKey(rIndex).c_str(), 1); }

bool GameData::IsUnlock(int rIndex) {
  if (rIndex == 0) return true;
  return Read(SkinKey(rIndex).c_str(), 0) == 1;
}

int GameData::CurIndex() { return CurGameLevel() % MaxGameLevel; }
