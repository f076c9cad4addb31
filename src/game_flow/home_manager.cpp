/*
 * Runs the shop as timed sequences around one current client. Init reads the game status once,
 * creates the client and starts either the arrival or the hand-over; CallNextClient stops that
 * stage and starts the departure, which ends by calling Init again for the next client. Every wait
 * can outlive the objects on stage, so the steps fetch them again from weak handles afterwards and
 * skip whatever is gone, while the timing and the panels carry on.
 */
#include "game_flow/home_manager.h"

#include <string>
#include <vector>

#include "engine/assets/resources_store.h"
#include "engine/log.h"
#include "engine/particles/particle_system.h"
#include "engine/scene_object.h"
#include "engine/tween/tween_system.h"
#include "engine/world.h"
#include "game_flow/begin_panel_ready.h"
#include "game_flow/client.h"
#include "game_flow/game_data.h"
#include "game_flow/game_manager.h"
#include "game_flow/game_resources.h"
#include "game_flow/ui_manager.h"
#include "game_flow/ui_panel.h"
#include "ui_framework/ov_controller.h"
#include "ui_framework/ov_module_connector.h"

namespace {

// Without a game manager no status matches, so the stage falls back to an arrival with the begin
// panel.
bool StatusIs(EGameStatus rStatus) {
  const GameManager* manager = GameManager::Instance();
  return manager != nullptr && manager->CurStatus() == rStatus;
}

bool HandOverDue() { return StatusIs(EGameStatus::Complete); }

void PlaceAt(eng::SceneObject& rObject, const eng::SceneObject& rSpot) {
  rObject.GetTransform().SetPosition(rSpot.GetTransform().Position());
  rObject.GetTransform().SetRotation(rSpot.GetTransform().Rotation());
}

}  // namespace

void HomeManager::OnCreated() {
  // The base step comes first because the checks below compare Instance() with this object: a
  // second home manager that is not the instance neither registers as the stage nor touches the
  // parcel.
  Singleton_Mono<HomeManager>::OnCreated();
  if (Instance() == this) HomeStage::Register(*this);
  // The scene is drawn once before the first-active step runs Init: an arriving client must not
  // find the finished parcel lying on the desk in that first picture.
  if (Instance() == this && !HandOverDue()) {
    if (eng::SceneObject* parcel = deskBox.Get()) parcel->SetActive(false);
  }
}

void HomeManager::OnFirstActive() { Init(); }

Client* HomeManager::CurClient() const { return mCurClient.Get(); }

bool HomeManager::IsDeparting() const { return GetWorld().Sequences().IsRunning(mLeaving); }

// Checks only what the coming stage uses: effect for a hand-over, bornPos for an arrival. Init
// ignores the result, since each step tests its own handles. With deskBox and bornPos unset the
// line lists "deskBox, bornPos".
bool HomeManager::CheckFields(bool rHandOver) const {
  std::string unset;
  const auto note = [&unset](bool rSet, const char* rField) {
    if (!rSet) unset += (unset.empty() ? "" : ", ") + std::string(rField);
  };
  note(!allClients.empty(), "allClients (no client template)");
  note(centerPos.Get() != nullptr, "centerPos");
  note(deskBox.Get() != nullptr, "deskBox");
  if (rHandOver) {
    note(effect.Get() != nullptr, "effect");
  } else {
    note(bornPos.Get() != nullptr, "bornPos");
  }
  if (unset.empty()) return true;
  eng::Log::Error("HomeManager: the shop scene leaves unset " + unset + "; the stage runs without what is missing",
                  &Owner());
  return false;
}

bool HomeManager::CreateClient() {
  // Cleared first, so a failed creation leaves no current client instead of the one who is
  // leaving.
  mCurClient.Reset();
  // The templates repeat in order: counter 7 with 3 templates gives index 1. An empty list gives
  // -1, which the next line turns away.
  const int index = ClientIndexFor(GameData::CurGameLevel(), static_cast<int>(allClients.size()));
  if (index < 0 || allClients[static_cast<size_t>(index)] == nullptr || centerPos.Get() == nullptr) return false;
  eng::ResourcesStore* store = GameResources::Store("HomeManager");
  if (store == nullptr) return false;
  const eng::TemplateRef& pattern = allClients[static_cast<size_t>(index)];
  eng::SceneObject* created = store->Instantiate(pattern, &Owner());
  if (created == nullptr) return false;
  Client* client = created->GetComponent<Client>();
  if (client == nullptr) {
    eng::Log::Error("HomeManager: the client template '" + pattern->Path() + "' has no Client component at its root",
                    &Owner());
    // Without its Client component the object could never be walked off or removed by a departure,
    // so it goes now.
    GetWorld().Destroy(*created);
    return false;
  }
  mCurClient = client;
  return true;
}

void HomeManager::Init() {
  // Read once, so the field check and the chosen stage agree.
  const bool handOver = HandOverDue();
  CheckFields(handOver);
  CreateClient();
  mWaiting = false;
  if (handOver) {
    mStage = StartSequence(CompleteStage());
    return;
  }
  if (eng::SceneObject* parcel = deskBox.Get()) parcel->SetActive(false);
  mStage = StartSequence(BeginStage());
}

void HomeManager::OpenPanel(const char* rTable) const {
  if (OV_Controller* controller = UIManager::Instance()) controller->OpenViewAndCloseOther(rTable, true);
}

void HomeManager::ShowBeginPanel() const {
  OV_Controller* controller = UIManager::Instance();
  if (controller == nullptr) return;
  const OV_AbstractView* shown = controller->GetView<OV_AbstractView>(UIPanel::BeginPanel);
  if (shown == nullptr || !shown->isOpen) {
    controller->OpenViewAndCloseOther(UIPanel::BeginPanel, true);
    return;
  }
  // The game manager opened it a moment ago (start-up, GameBegin): building it anew would drop a
  // tap the player has begun on it and close a drawer they opened. Only the others close.
  std::vector<std::string> others;
  // Names are gathered first so that no view is closed while the pool is being walked.
  for (const OV_AbstractView* view : controller->ViewPool()) {
    if (view->isOpen && view->VIEWTABLE != UIPanel::BeginPanel) others.push_back(view->VIEWTABLE);
  }
  for (const std::string& table : others) controller->CloseView(table);
}

void HomeManager::ReadyBeginPanel() const {
  OV_Controller* controller = UIManager::Instance();
  if (controller == nullptr) return;
  // Not open when the player went to the store meanwhile: the store reopens the panel as it is.
  OV_ModuleConnector* view = controller->GetView<OV_ModuleConnector>(UIPanel::BeginPanel);
  if (view == nullptr || !view->isOpen) return;
  // Modules that do not implement the interface are passed over.
  for (OV_AbstractModule* module : view->Modules()) {
    if (auto* panel = dynamic_cast<IBeginPanelReady*>(module)) panel->Ready();
  }
}

eng::Sequence HomeManager::BeginStage() {
  if (Client* client = mCurClient.Get()) {
    if (eng::SceneObject* born = bornPos.Get()) PlaceAt(client->Owner(), *born);
    if (eng::SceneObject* center = centerPos.Get()) client->WalkToTarget(*center);
  }
  // The start button may have been pressed in the shop's very first frame, before this ran: the
  // level's mask is on screen then and must not be closed for the begin panel.
  if (!StatusIs(EGameStatus::Gaming)) ShowBeginPanel();
  // The wait is a fixed time, not tied to the end of the walk, so the arrival goes on even without
  // a client.
  co_await eng::Wait(kArrivalWalkSeconds);

  Client* client = mCurClient.Get();
  eng::SceneObject* center = centerPos.Get();
  if (client != nullptr && center != nullptr) {
    eng::Ref<HomeManager> self = this;
    // The turn takes 0.3 s of the 0.6 s wait below, so the client idles for about 0.3 s before its
    // bubble shows. The callback holds a weak handle because the shop may be gone by then.
    eng::TweenRotate(client->Owner(), center->GetTransform().Rotation(), kTurnSeconds).OnComplete([self] {
      if (HomeManager* manager = self.Get(); manager != nullptr && manager->mCurClient) manager->mCurClient->Idle();
    });
  }
  co_await eng::Wait(kArrivalAfterTurnSeconds);

  if (Client* arrived = mCurClient.Get()) arrived->ShowTargetStyle();
  // Set even when no client could be created, so the begin panel still becomes ready.
  mWaiting = true;
  ReadyBeginPanel();
}

eng::Sequence HomeManager::CompleteStage() {
  if (Client* client = mCurClient.Get()) {
    if (eng::SceneObject* center = centerPos.Get()) PlaceAt(client->Owner(), *center);
    client->Clap();
  }
  co_await eng::Wait(kClapSeconds);

  if (eng::SceneObject* parcel = deskBox.Get()) eng::TweenScale(*parcel, glm::vec3(0.0f), kDeskBoxShrinkSeconds);
  // Hold runs beside this stage and is not awaited, so its length cannot delay the effect or the
  // reward panel.
  if (Client* client = mCurClient.Get()) StartSequence(client->Hold());
  co_await eng::Wait(kTakeParcelSeconds);

  if (eng::ParticleSystem* burst = effect.Get()) burst->Play();
  co_await eng::Wait(kEffectSeconds);

  OpenPanel(UIPanel::GameCompletePanel);
}

void HomeManager::CallNextClient() {
  // The departure counts as running until its last step, Init, has returned, so a repeated call
  // cannot skip a client.
  if (IsDeparting()) return;
  mWaiting = false;
  // A stage still under way would open its panel over the next client's arrival.
  GetWorld().Sequences().Stop(mStage);
  mLeaving = StartSequence(ClientLeaveSteps());
}

eng::Sequence HomeManager::ClientLeaveSteps() {
  co_await eng::Wait(kLeaveDelaySeconds);

  // Kept apart from mCurClient, which Init points at the next client while this one may still be
  // walking out.
  eng::Ref<Client> leaving = mCurClient;
  // Only a client called away before the level was played still shows its wish; it goes with it.
  if (Client* client = leaving.Get()) client->DismissTargetStyle();
  if (Client* client = leaving.Get(); client != nullptr && bornPos.Get() != nullptr) {
    eng::Ref<HomeManager> self = this;
    // The callback can use mCurClient here: the turn ends after 0.3 s, and Init replaces the
    // client only after 0.6 + 0.5 = 1.1 s.
    eng::TweenRotate(client->Owner(), bornPos->GetTransform().Rotation(), kTurnSeconds).OnComplete([self] {
      if (HomeManager* manager = self.Get(); manager != nullptr && manager->mCurClient) manager->mCurClient->OpenLowerMask();
    });
  }
  co_await eng::Wait(kLeaveAfterTurnSeconds);

  if (Client* client = leaving.Get()) {
    if (eng::SceneObject* exit = exitPos.Get()) {
      // Removal waits for the end of the walk and captures only the client's handle, so it does
      // not depend on this manager.
      client->WalkToTarget(*exit, [leaving] {
        if (Client* gone = leaving.Get()) gone->GetWorld().Destroy(gone->Owner());
      });
    } else {
      // With no exit to walk to, the client is removed at once and cannot stand in the next one's
      // way.
      GetWorld().Destroy(client->Owner());
    }
  }
  co_await eng::Wait(kLeaveWalkBeforeNextSeconds);

  // GameBegin must come before Init: it sets the status to Begin. With the status still Complete,
  // Init would play the hand-over again for the new client.
  if (GameManager* manager = GameManager::Instance()) manager->GameBegin();
  Init();
}
