// The trace's lazy fields: an event whose fields are made by a function makes them only when someone
// listens, so the sound cues and state changes of every level cost nothing in an untraced run.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/trace.h"

namespace {

TEST(Trace, LazyFieldsAreMadeOnlyWhileSomeoneListens) {
  int made = 0;
  const auto fields = [&] {
    ++made;
    return nlohmann::json{{"name", "Unroll"}};
  };
  eng::Trace::Emit("sound", fields);
  EXPECT_EQ(made, 0);

  std::vector<std::string> heard;
  const int token = eng::Trace::AddListener([&](std::string_view rEvent, const nlohmann::json& rFields) {
    heard.push_back(std::string(rEvent) + " " + rFields.dump());
  });
  eng::Trace::Emit("sound", fields);
  eng::Trace::Emit("status", {{"status", "Begin"}});
  eng::Trace::RemoveListener(token);
  eng::Trace::Emit("sound", fields);

  EXPECT_EQ(made, 1);
  EXPECT_EQ(heard, (std::vector<std::string>{R"(sound {"name":"Unroll"})", R"(status {"status":"Begin"})"}));
}

}  // namespace
