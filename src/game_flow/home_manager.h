// HomeManager: the shop scene's stage, one client at a time (a scene singleton of "HomeScene").
// When it first becomes active it creates the client of the level counter
// (allClients[CurGameLevel mod count], a child of this object) and, by the game status, plays:
//   arrival   (status not Complete; the desk parcel hidden from the first frame): the client stands
//             at bornPos, walks to centerPos (1.0 s) with the begin panel shown (left as it is when
//             already open, and not opened over a level the player has just started), turns to
//             centerPos's facing (0.3 s, then idles), and 1.6 s after its creation shows its thought
//             bubble and the begin panel's start panel and day (IBeginPanelReady); from then on,
//             until it is sent away, the client is waiting (IsClientWaiting), so a begin panel
//             reopened from the store readies itself.
//   hand-over (status Complete): the client stands at centerPos and claps; at 1.8 s the desk parcel
//             shrinks away (0.1 s) and the client takes its own parcel (Hold); at 2.2 s `effect`
//             plays; at 4.2 s "GameCompletePanel" opens.
//   departure (CallNextClient, from the game complete panel once the level counter has advanced):
//             0.5 s later the client turns to bornPos's facing (0.3 s, then its lower-body layer
//             opens), at 1.1 s it walks to exitPos, and at 1.6 s the game manager's GameBegin runs
//             and the next client arrives as above. The leaving client is removed when it reaches
//             the exit (its bubble, if it still showed one, as it sets off), so the shop never
//             fills with clients who left.
// Waits count game time (time scale 0 stops them). A second CallNextClient while a departure runs
// is ignored, so one hand-over sends one client away. Fields left unset in the scene are reported
// in one line naming them; the stage then runs without its client, and the panels still open on
// time, so the player is never stuck. Panels are opened by table name through UIManager.
#pragma once

#include <vector>

#include "engine/assets/field_codec.h"
#include "engine/sequence.h"
#include "game_flow/home_stage.h"
#include "game_flow/singleton_mono.h"

namespace eng {
class ParticleSystem;
}
class Client;

class HomeManager final : public Singleton_Mono<HomeManager>, public IHomeStage {
 public:
  // The timings of the three sequences, in seconds of game time.
  static constexpr float kArrivalWalkSeconds = 1.0f;
  static constexpr float kTurnSeconds = 0.3f;
  static constexpr float kArrivalAfterTurnSeconds = 0.6f;
  static constexpr float kClapSeconds = 1.8f;
  static constexpr float kDeskBoxShrinkSeconds = 0.1f;
  static constexpr float kTakeParcelSeconds = 0.4f;
  static constexpr float kEffectSeconds = 2.0f;
  static constexpr float kLeaveDelaySeconds = 0.5f;
  static constexpr float kLeaveAfterTurnSeconds = 0.6f;
  static constexpr float kLeaveWalkBeforeNextSeconds = 0.5f;

  std::vector<eng::TemplateRef> allClients;
  eng::Ref<eng::SceneObject> bornPos;    // entrance, and the facing a leaving client turns to
  eng::Ref<eng::SceneObject> centerPos;  // the counter spot and its facing
  eng::Ref<eng::SceneObject> exitPos;    // where a leaving client walks to
  eng::Ref<eng::ParticleSystem> effect;  // played during the hand-over
  eng::Ref<eng::SceneObject> deskBox;    // the parcel on the desk

  // Sends the staged client away and brings in the client of the (already advanced) level counter.
  // The reward panel reaches it through HomeStage, where the live home manager registers itself.
  void CallNextClient() override;
  bool IsClientWaiting() const override { return mWaiting; }

  Client* CurClient() const;
  bool IsDeparting() const;
  // The index into allClients of the client for level counter rCounter among rCount templates.
  static int ClientIndexFor(int rCounter, int rCount) { return rCount > 0 ? rCounter % rCount : -1; }

 protected:
  void OnCreated() override;
  void OnFirstActive() override;

 private:
  void Init();
  // Creates mCurClient from the template of the level counter; false (reported) when it cannot.
  bool CreateClient();
  // Reports the fields this stage needs and lacks, in one line; true when all are set.
  bool CheckFields(bool rHandOver) const;
  eng::Sequence BeginStage();
  eng::Sequence CompleteStage();
  eng::Sequence ClientLeaveSteps();
  void OpenPanel(const char* rTable) const;
  // "BeginPanel" open and every other view closed.
  void ShowBeginPanel() const;
  void ReadyBeginPanel() const;

  eng::Ref<Client> mCurClient;
  eng::SequenceHandle mStage;    // the running arrival or hand-over
  eng::SequenceHandle mLeaving;  // the running departure
  bool mWaiting = false;         // the arrival has ended and no departure has begun
};
