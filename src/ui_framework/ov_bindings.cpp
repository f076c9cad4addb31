/*
 * Expands numbered item paths for list bindings and attaches click handlers to the buttons found
 * below a view's root object.
 */
#include "ui_framework/ov_bindings.h"

#include "engine/log.h"
#include "engine/scene_object.h"
#include "engine/ui/ui_button.h"

std::optional<std::string> BindUIPath::GetElementPath(int32_t rIndex) const {
  if (!IsArray) return std::nullopt;
  // 64-bit so that an index near the int limit plus the start index cannot overflow.
  const std::string number = std::to_string(static_cast<int64_t>(rIndex) + static_cast<int64_t>(StartIndex));
  std::string path;
  constexpr std::string_view kToken = "{n}";
  // For ItemPath "Day{n}", StartIndex 1 and rIndex 0, the token is found at 3, "Day" and "1" are
  // appended, start moves to 6 and the empty rest gives "Day1". Without a token the path comes
  // back unchanged for every index.
  size_t start = 0;
  while (true) {
    const size_t found = ItemPath.find(kToken, start);
    if (found == std::string::npos) break;
    path.append(ItemPath, start, found - start);
    path += number;
    start = found + kToken.size();
  }
  path.append(ItemPath, start, std::string::npos);
  return path;
}

eng::UiButton* BindUIButton::GetButtonComponent(eng::SceneObject& rObj, std::string_view rPath) const {
  eng::SceneObject* node = rPath.empty() ? &rObj : rObj.Find(rPath);
  if (node == nullptr) {
    eng::Log::Error("[Orvane] 指定路径无效 : " + std::string(rPath), &rObj);
    return nullptr;
  }
  eng::UiButton* button = node->GetComponent<eng::UiButton>();
  if (button == nullptr) eng::Log::Error("[Orvane] 指定路径下没有Button组件: " + std::string(rPath), &rObj);
  return button;
}

void BindUIButton::AddListener(eng::SceneObject& rObj, const std::function<void()>& rAction) const {
  for (const std::string& path : _eventPaths) {
    // A path that yields no button is logged and skipped, so the remaining paths still get the
    // listener.
    if (eng::UiButton* button = GetButtonComponent(rObj, path)) button->AddClickListener(rAction);
  }
}
