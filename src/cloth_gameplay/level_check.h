// The check of a level scene's data, made by the play controller on its first frame: what the play
// relies on and the level cannot do without. Each fault is one line naming the object and what is
// missing. Rolls check their own sheet and parts at first activation and report those themselves;
// here they only count as broken.
#pragma once

#include <string>
#include <vector>

class PlayerController;

struct LevelCheck {
  std::vector<std::string> faults;  // lines to report
  int brokenRolls = 0;              // rolls that reported their own fault
  bool Passed() const { return faults.empty() && brokenRolls == 0; }
};

LevelCheck CheckLevelData(const PlayerController& rController);
