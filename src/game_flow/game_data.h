// GameData: the player's lasting state, read from and written to the preferences store on every
// access (no cache), so every change is already on disk when the call returns.
// Keys: "GameLevel" (zero-based level counter), "PlayerMoney", "PrizeProgressValue",
// "CurSelectSkinIndex", "VibrateIsOn" and "SoundIsOn" (1 / 0, default on), "Skin<index>" (1 = unlocked).
// A change of "SoundIsOn" reaches the engine's audio at once (sound_setting.h).
// Values are stored as given, unchecked; callers check before spending. Booleans read true only
// when the stored value is exactly 1. Skin 0 is always unlocked. The prize gauge grows by
// PrizeProgressPerLevel with every completed level (AddLevelPrizeProgress) up to 100, where the
// reward panel offers the prize and sets it back to 0.
// The level counter, the money and the prize gauge always read within their ranges (0 to
// kMaxLevelCounter, 0 to kMaxMoney, 0 to 100), so "day counter + 1", the level-table row and every sum
// with the coins are defined whatever the save holds: a saved value outside (a damaged or edited save)
// reads as the nearest end, with one error line per value; writes are kept in the ranges. A saved
// selected skin below 0 reads as skin 0; one that is locked or not in the skin table shows as skin 0
// (the skin table's SelectedSkinLook); a setting or a skin flag holding neither 1 nor 0 reads as off
// or locked. Each damaged value is one error line, said once per value and bound store.
// The app binds the store once at start-up (Bind); before that every access logs an error and
// reads answer their defaults. Main thread only.
#pragma once

#include <string>
#include <string_view>

namespace eng {
class PrefsStore;
}

class GameData {
 public:
  // The number of level scenes and of used level-table rows.
  static constexpr int MaxGameLevel = 30;
  // The highest level counter: a level a minute without a break would take two years to reach it, and
  // every sum the game makes with the counter stays far inside an int. --start-level has the same bound.
  static constexpr int kMaxLevelCounter = 1'000'000;
  // The most coins a purse holds: far beyond what play earns (20 to 100 a level), and far enough below
  // the int limit that every reward added to it stays defined.
  static constexpr int kMaxMoney = 999'999'999;
  // The prize gauge (percent) fills by this share per completed level: a prize every fourth level.
  static constexpr int PrizeProgressPerLevel = 25;

  static void Bind(eng::PrefsStore* rStore);
  static eng::PrefsStore* Store();

  static int CurGameLevel();
  static void SetCurGameLevel(int rValue);
  static int PlayerMoney();
  static void SetPlayerMoney(int rValue);
  static int PrizeProgressValue();
  static void SetPrizeProgressValue(int rValue);
  // Adds one completed level's share to the prize gauge, kept within 0..100, and saves it.
  static void AddLevelPrizeProgress();
  static int CurSelectSkinIndex();
  static void SetCurSelectSkinIndex(int rValue);
  static bool VibrateIsOn();
  static void SetVibrateIsOn(bool rValue);
  static bool SoundIsOn();
  static void SetSoundIsOn(bool rValue);

  static void UnlockSkin(int rIndex);
  static bool IsUnlock(int rIndex);
  static std::string SkinKey(int rIndex);

  // CurGameLevel modulo MaxGameLevel: the level-table row, and (plus one) the level scene.
  static int CurIndex();

  // Logs rLine unless the same saved value of rKey was reported since the store was bound: the many
  // reads of one session say a damaged value once.
  static void ReportSaved(std::string_view rKey, int rSaved, const std::string& rLine);

 private:
  static int Read(const char* rKey, int rDefault);
  // A 1 / 0 value (default rDefault when absent); anything else reads false with one error line.
  static bool ReadFlag(const std::string& rKey, int rDefault, const char* rWhat, const char* rMeaning, const char* rOtherwise);
  // The saved value of rKey within 0..rHighest (default 0); outside, the nearest end and one error line.
  static int ReadBounded(const char* rKey, int rHighest, const char* rWhat, const char* rPlaying);
  static void Write(const char* rKey, int rValue);
};
