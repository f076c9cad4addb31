#include "game_flow/game_data.h"

#include <algorithm>
#include <map>
#include <string>
#include <string_view>

#include "engine/log.h"
#include "engine/prefs/prefs_store.h"
#include "game_flow/sound_setting.h"

namespace {

eng::PrefsStore* gStore = nullptr;
// The damaged value of each key last reported, so that the many reads of one session say it once.
std::map<std::string, int, std::less<>> gReported;

constexpr const char* kGameLevel = "GameLevel";
constexpr const char* kPlayerMoney = "PlayerMoney";
constexpr const char* kPrizeProgressValue = "PrizeProgressValue";
constexpr const char* kCurSelectSkinIndex = "CurSelectSkinIndex";
constexpr const char* kVibrateIsOn = "VibrateIsOn";
constexpr const char* kSoundIsOn = "SoundIsOn";

}  // namespace

void GameData::Bind(eng::PrefsStore* rStore) {
  gStore = rStore;
  gReported.clear();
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

void GameData::ReportSaved(std::string_view rKey, int rSaved, const std::string& rLine) {
  const auto reported = gReported.find(rKey);
  if (reported != gReported.end() && reported->second == rSaved) return;
  gReported.insert_or_assign(std::string(rKey), rSaved);
  eng::Log::Error(rLine);
}

bool GameData::ReadFlag(const std::string& rKey, int rDefault, const char* rWhat, const char* rMeaning, const char* rOtherwise) {
  const int saved = Read(rKey.c_str(), rDefault);
  if (saved == 0 || saved == 1) return saved == 1;
  ReportSaved(rKey, saved,
              std::string("GameData: the saved ") + rWhat + " '" + rKey + "' is " + std::to_string(saved) + ", neither 1 (" +
                  rMeaning + ") nor 0 (a damaged save); " + rOtherwise);
  return false;
}

int GameData::ReadBounded(const char* rKey, int rHighest, const char* rWhat, const char* rPlaying) {
  // rWhat names the value ("level counter"), rPlaying how the game goes on ("playing day").
  const int saved = Read(rKey, 0);
  if (saved >= 0 && saved <= rHighest) return saved;
  const int value = std::clamp(saved, 0, rHighest);
  ReportSaved(rKey, saved,
              std::string("GameData: the saved ") + rWhat + " '" + rKey + "' is " + std::to_string(saved) +
                  (saved < 0 ? ", below 0" : ", above the highest " + std::string(rHighest == kMaxLevelCounter ? "counter " : "") + std::to_string(rHighest)) +
                  " (a damaged save); " + rPlaying + " " + std::to_string(rKey == std::string_view(kGameLevel) ? value + 1 : value));
  return value;
}

int GameData::CurGameLevel() { return ReadBounded(kGameLevel, kMaxLevelCounter, "level counter", "playing day"); }
void GameData::SetCurGameLevel(int rValue) { Write(kGameLevel, std::clamp(rValue, 0, kMaxLevelCounter)); }
int GameData::PlayerMoney() { return ReadBounded(kPlayerMoney, kMaxMoney, "money", "playing with"); }
void GameData::SetPlayerMoney(int rValue) { Write(kPlayerMoney, std::clamp(rValue, 0, kMaxMoney)); }
int GameData::PrizeProgressValue() { return ReadBounded(kPrizeProgressValue, 100, "prize gauge", "showing"); }
void GameData::SetPrizeProgressValue(int rValue) { Write(kPrizeProgressValue, std::clamp(rValue, 0, 100)); }
void GameData::AddLevelPrizeProgress() {
  // A damaged negative value starts again from empty; a full gauge stays full until the prize is offered.
  const int now = std::clamp(PrizeProgressValue(), 0, 100);
  SetPrizeProgressValue(std::min(100, now + PrizeProgressPerLevel));
}
int GameData::CurSelectSkinIndex() {
  // No skin has a negative index; whether the index is a skin the player owns is the skin table's
  // question (SelectedSkinLook), which shows skin 0 for one that is not.
  const int saved = Read(kCurSelectSkinIndex, 0);
  if (saved < 0) {
    ReportSaved(kCurSelectSkinIndex, saved,
                "GameData: the saved selected skin '" + std::string(kCurSelectSkinIndex) + "' is " + std::to_string(saved) +
                    ", below 0 (a damaged save); showing skin 0");
    return 0;
  }
  return saved;
}
void GameData::SetCurSelectSkinIndex(int rValue) { Write(kCurSelectSkinIndex, rValue); }
// A damaged setting reads as off: quiet and still is the choice that surprises nobody.
bool GameData::VibrateIsOn() { return ReadFlag(kVibrateIsOn, 1, "setting", "on", "vibration stays off"); }
void GameData::SetVibrateIsOn(bool rValue) { Write(kVibrateIsOn, rValue ? 1 : 0); }
bool GameData::SoundIsOn() { return ReadFlag(kSoundIsOn, 1, "setting", "on", "the sound stays off"); }
void GameData::SetSoundIsOn(bool rValue) {
  Write(kSoundIsOn, rValue ? 1 : 0);
  ApplySoundSetting();
}

std::string GameData::SkinKey(int rIndex) { return "Skin" + std::to_string(rIndex); }

void GameData::UnlockSkin(int rIndex) { Write(SkinKey(rIndex).c_str(), 1); }

bool GameData::IsUnlock(int rIndex) {
  if (rIndex == 0) return true;
  // Unlocking costs coins or a prize, so a flag that says neither locked nor unlocked gives nothing away.
  return ReadFlag(SkinKey(rIndex), 0, "skin flag", "unlocked", "the skin stays locked");
}

int GameData::CurIndex() { return CurGameLevel() % MaxGameLevel; }
