// A long session must not pile anything up: the real program plays headless from a fresh save
// through two full cycles of the 30 level scenes, and every return to the shop after the first cycle
// finds exactly the World, tweens, sequences and cached assets of the return after level 30. The
// thousand-level run with its memory figures is scripts/soak; this is its short form in the suite.
// Also the pieces it reads: the `shop` event's fields, and the resident memory figure.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/shop_counts.h"
#include "app/trace_events.h"
#include "app_test_support.h"
#include "engine/live_counts.h"
#include "engine/world.h"

namespace apptest {
namespace {

// The counts that must not change from one return to the next (level, coins and memory do).
const std::vector<std::string> kSteadyFields = {"objects", "components", "tweens", "tween_records",
                                                "sequences", "resources", "parsed"};

nlohmann::json Steady(const nlohmann::json& rShop) {
  nlohmann::json steady = nlohmann::json::object();
  for (const std::string& field : kSteadyFields) steady[field] = rShop.at(field);
  return steady;
}

TEST(Soak, EveryReturnToTheShopAfterTheFirstCycleHoldsTheSameCounts) {
  constexpr int kCycle = 30;         // level scenes before they repeat
  constexpr int kReturns = 2 * kCycle;
  TempFolder scratch;
  // The run stops as its last level completes, before that level's return: one more level than returns.
  const ProcessResult result =
      RunTailor({"--headless", "--autoplay", "--levels", std::to_string(kReturns + 1), "--seed", "3", "--assets",
                 TAILOR_ASSETS_DIR, "--data-dir", (scratch / "data").string(), "--trace", (scratch / "trace.jsonl").string()},
                scratch.Path());
  ASSERT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(result.err.find("[error]"), std::string::npos) << result.err;

  std::vector<nlohmann::json> shops;
  for (const nlohmann::json& line : ReadTrace(scratch / "trace.jsonl")) {
    EXPECT_FALSE(line["event"] == "log" && line["level"] == "error") << line.dump();
    if (line["event"] == "shop") shops.push_back(line);
  }
  // The shop at start-up, then one return per level played.
  ASSERT_EQ(shops.size(), static_cast<size_t>(kReturns + 1));
  for (int level = 1; level <= kReturns; ++level) {
    // Back from level N the counter still reads N - 1: the client pays (and the counter moves) in the shop.
    EXPECT_EQ(shops[level]["level"], level - 1) << shops[level].dump();
  }
  EXPECT_GT(shops[kReturns]["coins"], shops[1]["coins"]);

  const nlohmann::json afterCycle = Steady(shops[kCycle]);
  // Something real is counted: the shop's own scene and the panels, and assets of all 30 levels.
  EXPECT_GT(afterCycle["objects"], 0);
  EXPECT_GT(afterCycle["components"], afterCycle["objects"]);
  EXPECT_GT(afterCycle["resources"], Steady(shops[1])["resources"]);
  for (int level = kCycle + 1; level <= kReturns; ++level) {
    EXPECT_EQ(Steady(shops[level]), afterCycle) << "back in the shop after level " << level;
  }
}

TEST(ShopCounts, CarryTheSaveAndWhatTheWorldHolds) {
  eng::World world;
  eng::SceneObject& shop = world.CreateObject("Shop");
  world.CreateObject("Counter", &shop);
  const nlohmann::json fields = app::ShopCounts(world, nullptr, 41, 1200);
  EXPECT_EQ(fields["level"], 41);
  EXPECT_EQ(fields["coins"], 1200);
  EXPECT_EQ(fields["objects"], 2);
  EXPECT_EQ(fields["components"], 0);
  EXPECT_EQ(fields["resources"], 0);  // no store
  EXPECT_GT(fields.value("rss_kb", 0), 0);
  // Every field is one the trace's vocabulary declares, so a script can wait on it.
  const app::TraceEventKind* shopEvent = app::FindTraceEvent("shop");
  ASSERT_NE(shopEvent, nullptr);
  for (const auto& [field, value] : fields.items()) {
    EXPECT_NE(app::FindTraceField(*shopEvent, field), nullptr) << field;
  }
  EXPECT_EQ(shopEvent->fieldCount, static_cast<int>(fields.size()));
}

TEST(ShopCounts, ResidentMemoryFollowsWhatTheProcessTouches) {
  const std::optional<long> before = app::ResidentKilobytes();
  ASSERT_TRUE(before.has_value());
  constexpr size_t kBytes = size_t{64} << 20;
  std::unique_ptr<char[]> block(new char[kBytes]);
  // Every page written (through volatile, so the writes stay), so the system really gives them to the process.
  volatile char* pages = block.get();
  for (size_t at = 0; at < kBytes; at += 4096) pages[at] = static_cast<char>(at >> 12);
  const std::optional<long> after = app::ResidentKilobytes();
  ASSERT_TRUE(after.has_value());
  EXPECT_GE(*after - *before, 60 * 1024) << *before << " KiB, then " << *after << " KiB";
}

}  // namespace
}  // namespace apptest
