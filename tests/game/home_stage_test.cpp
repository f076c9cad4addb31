// The shop's client loop on the shipped HomeScene, timed by stepping frames: the arrival (bubble and
// day 1.6 s after the client is created), the hand-over after a completed level (complete panel at
// 4.2 s) and the departure (next client 1.6 s after the call), each step of them at its own time.
#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "engine/particles/particle_system.h"
#include "engine/scene_object.h"
#include "game_flow/ui_manager.h"
#include "home_stage_fixture.h"
#include "screens/view_begin_panel.h"
#include "ui_framework/ov_controller.h"

namespace gametest {
namespace {

float AngleBetween(const glm::quat& rA, const glm::quat& rB) {
  return glm::degrees(2.0f * std::acos(std::min(1.0f, std::abs(glm::dot(rA, rB)))));
}

// Records, frame by frame, the game time at which each named condition first held.
class Timeline {
 public:
  void Watch(std::string rName, std::function<bool()> rCondition) { mWatches.push_back({std::move(rName), std::move(rCondition)}); }
  void Sample(double rTime) {
    for (const Entry& watch : mWatches) {
      if (!mSeen.contains(watch.name) && watch.condition()) mSeen[watch.name] = rTime;
    }
  }
  bool Seen(const std::string& rName) const { return mSeen.contains(rName); }
  double At(const std::string& rName) const { return mSeen.contains(rName) ? mSeen.at(rName) : -1.0; }

 private:
  struct Entry {
    std::string name;
    std::function<bool()> condition;
  };
  std::vector<Entry> mWatches;
  std::map<std::string, double> mSeen;
};

std::string DayText() {
  auto* panel = UIManager::Instance()->GetViewModule<ViewBeginPanel>("BeginPanel");
  return panel != nullptr && panel->mDay ? panel->mDay->Text() : "(no begin panel)";
}

TEST_F(HomeStageTest, ArrivalWalksInTurnsAndShowsTheWishWithTheDay1_6SecondsAfterTheClientIsCreated) {
  StartGame();
  HomeManager& home = Home();
  // The scene is drawn once before its first frame runs: the finished parcel must not lie there.
  ASSERT_NE(home.deskBox.Get(), nullptr);
  EXPECT_FALSE(home.deskBox->ActiveSelf());
  EXPECT_EQ(CurClient(), nullptr);

  Frame();
  Client* client = CurClient();
  ASSERT_NE(client, nullptr);
  eng::Ref<Client> arriving = client;
  const double created = world.GetTime().time;
  const glm::vec3 born = home.bornPos->GetTransform().Position();
  const glm::vec3 center = home.centerPos->GetTransform().Position();
  const float stepLength = glm::distance(born, center) / 60.0f;
  EXPECT_LE(glm::distance(client->GetTransform().Position(), born), stepLength * 1.01f);
  EXPECT_LT(AngleBetween(client->GetTransform().Rotation(), home.bornPos->GetTransform().Rotation()), 0.01f);
  EXPECT_TRUE(client->GetAnimator()->GetBool("Walk"));
  EXPECT_TRUE(IsViewOpen("BeginPanel"));
  EXPECT_EQ(DayText(), "");

  Timeline timeline;
  timeline.Watch("at the counter", [&] { return glm::distance(arriving->GetTransform().Position(), center) < 1e-4f; });
  timeline.Watch("turned", [&] {
    return AngleBetween(arriving->GetTransform().Rotation(), home.centerPos->GetTransform().Rotation()) < 0.01f;
  });
  timeline.Watch("idle", [&] { return !arriving->GetAnimator()->GetBool("Walk"); });
  timeline.Watch("bubble", [&] { return BubbleCount() > 0; });
  timeline.Watch("day", [&] { return DayText() == "Day 1"; });
  timeline.Watch("bubble grown", [&] { return Bubble() != nullptr && Bubble()->GetTransform().LocalScale() == glm::vec3(1.0f); });
  for (int i = 0; i < 150 && !timeline.Seen("bubble grown"); ++i) {
    Frame();
    timeline.Sample(world.GetTime().time - created);
  }
  EXPECT_NEAR(timeline.At("at the counter"), 1.0, kSlack);
  EXPECT_NEAR(timeline.At("turned"), 1.3, kSlack);
  EXPECT_NEAR(timeline.At("idle"), 1.3, kSlack);
  EXPECT_NEAR(timeline.At("bubble"), 1.6, kSlack);
  EXPECT_EQ(timeline.At("day"), timeline.At("bubble"));
  EXPECT_NEAR(timeline.At("bubble grown"), 1.9, kSlack);

  Idea* bubble = Bubble();
  ASSERT_NE(bubble, nullptr);
  EXPECT_EQ(BubbleCount(), 1);
  EXPECT_EQ(bubble->Owner().Parent(), nullptr);  // a scene root, not carried by the client
  EXPECT_LT(glm::distance(bubble->GetTransform().Position(), client->ideaPos->GetTransform().Position()), 1e-4f);
  EXPECT_EQ(SpritePath(bubble->Icon.Get()), OutfitOfRow(0));
  EXPECT_EQ(SpritePath(client->modelSprite.Get()), OutfitOfRow(0));
  EXPECT_TRUE(world.FindObject("UIRoot/Canvas/BeginPanel/StartPanel") != nullptr);
  EXPECT_FALSE(home.deskBox->ActiveSelf());
  EXPECT_EQ(log.Count(eng::ELogLevel::Error), 0);
}

TEST_F(HomeStageTest, HandOverClapsTakesTheParcelPlaysTheEffectAndOpensTheCompletePanelAt4_2Seconds) {
  UseAssetCopy();
  EnsureCompletePanel();
  StartGame();
  const double start = CompleteALevelAndReturnToTheShop();
  HomeManager& home = Home();
  Client* client = CurClient();
  ASSERT_NE(client, nullptr);
  eng::Ref<Client> staged = client;
  // No arrival: the client stands at the counter from the first frame and claps.
  EXPECT_EQ(client->GetTransform().Position(), home.centerPos->GetTransform().Position());
  EXPECT_TRUE(client->GetAnimator()->GetBool("Clap"));
  EXPECT_FALSE(client->GetAnimator()->GetBool("Walk"));
  ASSERT_TRUE(home.deskBox->ActiveSelf());
  EXPECT_EQ(home.deskBox->GetTransform().LocalScale(), glm::vec3(1.0f));
  EXPECT_FALSE(client->box->ActiveSelf());

  Timeline timeline;
  timeline.Watch("desk parcel shrinks", [&] { return home.deskBox->GetTransform().LocalScale().x < 1.0f; });
  timeline.Watch("desk parcel gone", [&] { return home.deskBox->GetTransform().LocalScale() == glm::vec3(0.0f); });
  timeline.Watch("hold", [&] { return staged->GetAnimator()->GetBool("Hold") && !staged->GetAnimator()->GetBool("Clap"); });
  timeline.Watch("parcel in hands", [&] { return staged->box->ActiveSelf(); });
  timeline.Watch("parcel grown", [&] { return staged->box->GetTransform().LocalScale() == glm::vec3(1.0f); });
  timeline.Watch("effect", [&] { return home.effect->IsEmitting(); });
  timeline.Watch("complete panel", [&] { return IsViewOpen("GameCompletePanel"); });
  timeline.Watch("moved", [&] { return staged->GetTransform().Position() != home.centerPos->GetTransform().Position(); });
  timeline.Watch("bubble", [&] { return BubbleCount() > 0; });
  for (int i = 0; i < 400 && !timeline.Seen("complete panel"); ++i) {
    Frame();
    timeline.Sample(world.GetTime().time - start);
  }
  EXPECT_NEAR(timeline.At("desk parcel shrinks"), 1.8, kSlack);
  EXPECT_NEAR(timeline.At("desk parcel gone"), 1.9, kSlack);
  EXPECT_NEAR(timeline.At("hold"), 1.8, kSlack);
  EXPECT_NEAR(timeline.At("parcel in hands"), 2.2, kSlack);
  EXPECT_NEAR(timeline.At("parcel grown"), 2.4, kSlack);
  EXPECT_NEAR(timeline.At("effect"), 2.2, kSlack);
  EXPECT_NEAR(timeline.At("complete panel"), 4.2, kSlack);
  EXPECT_FALSE(timeline.Seen("moved"));
  EXPECT_FALSE(timeline.Seen("bubble"));
  // The parcel shows the outfit just made: the row of the level played, not yet advanced.
  EXPECT_EQ(SpritePath(client->modelSprite.Get()), OutfitOfRow(0));
  EXPECT_EQ(GameManager::Instance()->CurStatus(), EGameStatus::Complete);
  EXPECT_EQ(log.Count(eng::ELogLevel::Error), 0);
}

TEST_F(HomeStageTest, DepartureTurnsWalksOutAndBringsTheNextClient1_6SecondsAfterTheCall) {
  UseAssetCopy();
  EnsureCompletePanel();
  StartGame();
  CompleteALevelAndReturnToTheShop();
  ASSERT_TRUE(RunUntil("view_opened", "table", "GameCompletePanel"));
  HomeManager& home = Home();
  eng::Ref<Client> leaving = CurClient();
  ASSERT_TRUE(leaving);
  const int beginsBefore = Count("status", "status", "Begin");

  // What the complete panel's next button does: the counter first, then the call.
  GameData::SetCurGameLevel(GameData::CurGameLevel() + 1);
  const double called = world.GetTime().time;
  home.CallNextClient();
  home.CallNextClient();  // a second press while the client leaves sends nobody else away
  EXPECT_TRUE(home.IsDeparting());

  Timeline timeline;
  timeline.Watch("turning", [&] { return leaving && AngleBetween(leaving->GetTransform().Rotation(), home.centerPos->GetTransform().Rotation()) > 0.01f; });
  timeline.Watch("turned", [&] {
    return leaving && AngleBetween(leaving->GetTransform().Rotation(), home.bornPos->GetTransform().Rotation()) < 0.01f;
  });
  timeline.Watch("lower body layer", [&] { return leaving && leaving->GetAnimator()->LayerWeight(1) == 1.0f; });
  timeline.Watch("walking out", [&] {
    return leaving && leaving->GetAnimator()->GetBool("Walk") &&
           leaving->GetTransform().Position() != home.centerPos->GetTransform().Position();
  });
  timeline.Watch("status Begin", [&] { return GameManager::Instance()->CurStatus() == EGameStatus::Begin; });
  timeline.Watch("next client", [&] { return CurClient() != nullptr && CurClient() != leaving.Get(); });
  timeline.Watch("gone", [&] { return !leaving; });
  timeline.Watch("next bubble", [&] { return BubbleCount() > 0; });
  for (int i = 0; i < 400 && !timeline.Seen("next bubble"); ++i) {
    Frame();
    timeline.Sample(world.GetTime().time - called);
  }
  EXPECT_NEAR(timeline.At("turning"), 0.5, kSlack);
  EXPECT_NEAR(timeline.At("turned"), 0.8, kSlack);
  EXPECT_NEAR(timeline.At("lower body layer"), 0.8, kSlack);
  EXPECT_NEAR(timeline.At("walking out"), 1.1, kSlack);
  EXPECT_NEAR(timeline.At("status Begin"), 1.6, kSlack);
  EXPECT_NEAR(timeline.At("next client"), 1.6, kSlack);
  // The leaving client is taken away once it has walked out of the door (1.0 s of walking).
  EXPECT_NEAR(timeline.At("gone"), 2.1, 2 * kSlack);
  EXPECT_NEAR(timeline.At("next bubble"), 3.2, kSlack);

  EXPECT_EQ(Count("status", "status", "Begin") - beginsBefore, 1);
  EXPECT_FALSE(home.IsDeparting());
  Client* next = CurClient();
  ASSERT_NE(next, nullptr);
  EXPECT_EQ(next->Owner().Name(), "ClientB");  // counter 1 of three templates
  EXPECT_EQ(next->CurIndex(), 1);
  EXPECT_EQ(SpritePath(Bubble()->Icon.Get()), OutfitOfRow(1));
  EXPECT_EQ(DayText(), "Day 2");
  EXPECT_FALSE(home.deskBox->ActiveSelf());
  int clients = 0;
  for (int k = 0; k < home.Owner().ChildCount(); ++k) clients += home.Owner().Child(k)->IsDestroying() ? 0 : 1;
  EXPECT_EQ(clients, 1);
  EXPECT_EQ(log.Count(eng::ELogLevel::Error), 0);
}

struct ChoiceCase {
  int counter;
  int templates;
  const char* client;
  int row;
};

class ClientChoice : public HomeStageTest, public ::testing::WithParamInterface<ChoiceCase> {};

// Clients take turns by the level counter modulo their number; the wish is the table row of the
// counter modulo 30: the two are independent.
TEST_P(ClientChoice, ComesFromTheCounter) {
  const ChoiceCase c = GetParam();
  if (c.templates == 4) {
    WriteAsset("Clients/ClientD.json", R"({ "template": "Templates/ClientRig", "name": "ClientD" })");
    nlohmann::json scene = ReadAsset("Scenes/HomeScene.json");
    bool placed = false;
    for (nlohmann::json& root : scene["roots"]) {
      if (root["name"] != "HomeManager") continue;
      root["components"][0]["allClients"].push_back("Clients/ClientD");
      placed = true;
    }
    ASSERT_TRUE(placed);
    WriteAsset("Scenes/HomeScene.json", scene.dump());
  }
  prefs.SetInt("GameLevel", c.counter);
  StartGame();
  ASSERT_EQ(static_cast<int>(Home().allClients.size()), c.templates);
  Frames(2);  // created in the shop's first frame, its own first-active step in the next
  Client* client = CurClient();
  ASSERT_NE(client, nullptr);
  EXPECT_EQ(client->Owner().Name(), c.client);
  EXPECT_EQ(client->CurIndex(), c.row);
  EXPECT_EQ(SpritePath(client->modelSprite.Get()), OutfitOfRow(c.row));
  RunSeconds(1.6);
  ASSERT_EQ(BubbleCount(), 1);
  EXPECT_EQ(SpritePath(Bubble()->Icon.Get()), OutfitOfRow(c.row));
  EXPECT_EQ(DayText(), "Day " + std::to_string(c.counter + 1));
}

INSTANTIATE_TEST_SUITE_P(Game, ClientChoice,
                         ::testing::Values(ChoiceCase{0, 3, "ClientA", 0}, ChoiceCase{4, 3, "ClientB", 4},
                                           ChoiceCase{3, 3, "ClientA", 3}, ChoiceCase{29, 3, "ClientC", 29},
                                           ChoiceCase{31, 4, "ClientD", 1}));

// Time scale 0 (the app hidden) stops the arrival where it stands; it resumes on time once shown.
TEST_F(HomeStageTest, ArrivalStandsStillWhileTheGameIsHidden) {
  StartGame();
  Frame();
  const double created = world.GetTime().time;
  RunSeconds(0.5);
  world.GetTime().timeScale = 0.0f;
  Frames(120);
  EXPECT_EQ(BubbleCount(), 0);
  world.GetTime().timeScale = 1.0f;
  ASSERT_TRUE(RunUntilTrue([&] { return BubbleCount() > 0; }));
  EXPECT_NEAR(world.GetTime().time - created, 1.6, kSlack);
}


// The store closes every other view and reopens the begin panel when it closes, with no ready call
// of its own: whether the player went there before or after the client reached the counter, the
// panel they come back to shows the day, never an empty ribbon.
class StoreVisit : public HomeStageTest, public ::testing::WithParamInterface<double> {};

TEST_P(StoreVisit, TheBeginPanelComesBackWithTheDay) {
  StartGame();
  Frame();
  RunSeconds(GetParam());
  OV_Controller* controller = UIManager::Instance();
  ASSERT_NE(controller->OpenViewAndCloseOther("StorePanel", true), nullptr);
  RunSeconds(2.0);
  EXPECT_FALSE(IsViewOpen("BeginPanel"));
  ASSERT_NE(controller->OpenViewAndCloseOther("BeginPanel", true), nullptr);
  Frame();
  EXPECT_EQ(DayText(), "Day 1");

  // After the hand-over the next client has not arrived yet: a panel opened then waits for them.
  GameData::SetCurGameLevel(1);
  Home().CallNextClient();
  Frame();
  ASSERT_NE(controller->OpenViewAndCloseOther("BeginPanel", true), nullptr);
  Frame();
  EXPECT_EQ(DayText(), "");
  ASSERT_TRUE(RunUntilTrue([] { return DayText() == "Day 2"; }));
}

INSTANTIATE_TEST_SUITE_P(Game, StoreVisit, ::testing::Values(0.5, 2.0));


// Sent away before any level was played (while arriving, or waiting with its wish): the client's
// own stage ends, its bubble goes with it, and only the next client's wish shows.
class CalledAwayEarly : public HomeStageTest, public ::testing::WithParamInterface<double> {};

TEST_P(CalledAwayEarly, TheClientTakesItsWishAlong) {
  const double calledAfter = GetParam();
  StartGame();
  Frame();
  RunSeconds(calledAfter);
  EXPECT_EQ(BubbleCount(), calledAfter > 1.6 ? 1 : 0);
  GameData::SetCurGameLevel(1);
  Home().CallNextClient();
  RunSeconds(1.6 + 1.6 + 0.1);
  EXPECT_EQ(BubbleCount(), 1);
  ASSERT_NE(Bubble(), nullptr);
  EXPECT_EQ(SpritePath(Bubble()->Icon.Get()), OutfitOfRow(1));
  EXPECT_EQ(CurClient()->Owner().Name(), "ClientB");
  EXPECT_EQ(DayText(), "Day 2");
}

INSTANTIATE_TEST_SUITE_P(Game, CalledAwayEarly, ::testing::Values(0.5, 2.0));

// A shop scene that names no client (and no entrance) is a content fault: one line says what is
// missing, and the panels still come on time, so the player can start, finish and go on.
TEST_F(HomeStageTest, AShopWithoutClientsReportsItAndStillPlays) {
  nlohmann::json scene = ReadAsset("Scenes/HomeScene.json");
  for (nlohmann::json& root : scene["roots"]) {
    if (root["name"] != "HomeManager") continue;
    root["components"][0]["allClients"] = nlohmann::json::array();
    root["components"][0].erase("bornPos");
  }
  WriteAsset("Scenes/HomeScene.json", scene.dump());
  EnsureCompletePanel();
  StartGame();
  Frame();
  const double start = world.GetTime().time;
  ASSERT_EQ(log.Count(eng::ELogLevel::Error), 1);
  const std::string line = log.Lines()[0].message;
  EXPECT_NE(line.find("allClients"), std::string::npos) << line;
  EXPECT_NE(line.find("bornPos"), std::string::npos) << line;
  EXPECT_EQ(CurClient(), nullptr);
  ASSERT_TRUE(RunUntilTrue([] { return DayText() == "Day 1"; }));
  EXPECT_NEAR(world.GetTime().time - start, 1.6, kSlack);
  EXPECT_EQ(BubbleCount(), 0);

  const double shop = CompleteALevelAndReturnToTheShop();
  ASSERT_TRUE(RunUntil("view_opened", "table", "GameCompletePanel"));
  EXPECT_NEAR(world.GetTime().time - shop, 4.2, kSlack);
  GameData::SetCurGameLevel(1);
  const double called = world.GetTime().time;
  Home().CallNextClient();
  ASSERT_TRUE(RunUntil("status", "status", "Begin"));
  EXPECT_NEAR(world.GetTime().time - called, 1.6, kSlack);
  EXPECT_TRUE(IsViewOpen("BeginPanel"));
}

}  // namespace
}  // namespace gametest
