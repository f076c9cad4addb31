// Reading the view configuration assets: typed field reads from a JSON object with errors that name
// the file, the JSON pointer and the reason ("Configs/Main.json: /GameViewList/1/isOnce: expected a
// bool, found a string"). Internal to the two asset configurations.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace ov_detail {

class ConfigReader {
 public:
  explicit ConfigReader(std::string_view rFile) : mFile(rFile) {}

  // Errors and false unless rValue is an object whose keys are all in rKnown.
  bool ExpectObject(const nlohmann::json& rValue, const std::string& rPointer, std::initializer_list<std::string_view> rKnown);
  // Optional fields: absent leaves rOut as it is; a wrong type is an error and false.
  bool ReadString(const nlohmann::json& rObject, const std::string& rPointer, std::string_view rKey, std::string& rOut);
  bool ReadBool(const nlohmann::json& rObject, const std::string& rPointer, std::string_view rKey, bool& rOut);
  bool ReadStringList(const nlohmann::json& rObject, const std::string& rPointer, std::string_view rKey,
                      std::vector<std::string>& rOut);
  void Fail(const std::string& rPointer, const std::string& rReason) const;

 private:
  std::string mFile;
};

// "a string", "a number", ... as the engine's asset errors say it.
std::string Kind(const nlohmann::json& rValue);

}  // namespace ov_detail
