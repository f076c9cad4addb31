// Component hook order, recorded by a component that logs every hook call.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "world_fixture.h"

namespace enginetest {
namespace {

using Journal = std::vector<std::string>;

class Recorder : public eng::Component {
 public:
  Recorder(Journal& rJournal, std::string rTag) : mJournal(rJournal), mTag(std::move(rTag)) {}

  std::function<void(Recorder&)> onFrame;     // runs inside OnFrame
  std::function<void(Recorder&)> onCreated;   // runs inside OnCreated
  // Counts this component's own OnFrame calls, not the world's frames.
  int frames = 0;

 protected:
  void OnCreated() override {
    Note("created");
    if (onCreated) onCreated(*this);
  }
  void OnActivated() override { Note("activated"); }
  void OnDeactivated() override { Note("deactivated"); }
  void OnFirstActive() override { Note("first"); }
  void OnFrame() override {
    // Raised before the callback runs, so a callback sees 1 during its first frame.
    ++frames;
    // Noted before the callback, so whatever the callback causes comes later in the journal.
    Note("frame");
    if (onFrame) onFrame(*this);
  }
  void OnDestroyed() override { Note("destroyed"); }

 private:
  void Note(const std::string& rHook) {
    // An entry reads like "a:frame@1": tag, hook and the world's frame count. Hooks that run
    // before the first frame carry @0.
    mJournal.push_back(mTag + ":" + rHook + "@" + std::to_string(GetWorld().GetTime().frameCount));
  }
  Journal& mJournal;
  std::string mTag;
};

// Takes pointers, which the coroutine copies into its own frame. What they point to must live
// until the sequence ends.
eng::Sequence DestroyOwnerThenWait(Recorder* rSelf, Journal* rJournal) {
  rJournal->push_back("seq:start");
  // Even a wait of zero suspends: the journal shows the sequence going on in frame 1, after the
  // owner's OnFrame.
  co_await eng::Wait(0.0f);
  rJournal->push_back("seq:destroying");
  // Destroy takes effect at the end of the frame, so the sequence keeps running up to its next
  // wait.
  rSelf->GetWorld().Destroy(rSelf->Owner());
  co_await eng::Wait(0.0f);
  rJournal->push_back("seq:resumed-after-destroy");  // must never run
}

struct HookCase {
  const char* name;
  std::function<void(eng::World&, Journal&, eng::HeadlessDriver&)> run;
  Journal expected;
};

class HookOrder : public WorldTest, public ::testing::WithParamInterface<HookCase> {};

TEST_P(HookOrder, MatchesTable) {
  Journal journal;
  GetParam().run(world, journal, driver);
  // The whole journal is compared, so an extra, missing or misplaced hook fails the case.
  EXPECT_EQ(journal, GetParam().expected);
  EXPECT_EQ(log.Count(eng::ELogLevel::Error), 0);
}

const HookCase kHookCases[] = {
    {"CreatedActive",
     [](eng::World& w, Journal& j, eng::HeadlessDriver& d) {
       w.CreateObject("a").AddComponent<Recorder>(j, "a");
       d.Frames(2);
     },
     {"a:created@0", "a:activated@0", "a:first@1", "a:frame@1", "a:frame@2"}},
    {"CreatedInactiveThenActivated",
     [](eng::World& w, Journal& j, eng::HeadlessDriver& d) {
       auto& object = w.CreateObject("a");
       object.SetActive(false);
       // Nothing is logged while the object is inactive. OnCreated waits for the first activation,
       // hence created@1 and not created@0.
       object.AddComponent<Recorder>(j, "a");
       d.Frame();
       object.SetActive(true);
       d.Frame();
       object.SetActive(false);
       d.Frame();
       // Activating a second time repeats only OnActivated; created and first do not come again.
       object.SetActive(true);
     },
     {"a:created@1", "a:activated@1", "a:first@2", "a:frame@2", "a:deactivated@2", "a:activated@3"}},
    {"ChildOfInactiveParentWakesWithIt",
     [](eng::World& w, Journal& j, eng::HeadlessDriver& d) {
       auto& parent = w.CreateObject("p");
       parent.SetActive(false);
       auto& child = w.CreateObject("c", &parent);
       // The child gets its recorder before the parent does, yet the parent wakes first: the
       // hierarchy decides, not the order of adding.
       child.AddComponent<Recorder>(j, "c");
       parent.AddComponent<Recorder>(j, "p");
       d.Frame();
       parent.SetActive(true);  // parents first
     },
     {"p:created@1", "p:activated@1", "c:created@1", "c:activated@1"}},
    {"CreatedDuringUpdateStartsNextFrame",
     [](eng::World& w, Journal& j, eng::HeadlessDriver& d) {
       auto& spawner = w.CreateObject("s").AddComponent<Recorder>(j, "s");
       spawner.onFrame = [&w, &j](Recorder& rSelf) {
         // The test on frames limits this to one spawn. The new object is created and activated at
         // once, but its first frame is the next one.
         if (rSelf.frames == 1) w.CreateObject("n").AddComponent<Recorder>(j, "n");
       };
       d.Frames(2);
     },
     {"s:created@0", "s:activated@0", "s:first@1", "s:frame@1", "n:created@1", "n:activated@1", "n:first@2",
      "s:frame@2", "n:frame@2"}},
    {"DestroyedDuringUpdateGoesAtEndOfFrame",
     [](eng::World& w, Journal& j, eng::HeadlessDriver& d) {
       auto& killer = w.CreateObject("k").AddComponent<Recorder>(j, "k");
       auto& victim = w.CreateObject("v").AddComponent<Recorder>(j, "v");
       // A Ref reads none once the object is gone, so the callback and the final check can test
       // it.
       eng::Ref<eng::SceneObject> victimObject = &victim.Owner();
       killer.onFrame = [&w, victimObject](Recorder& rSelf) {
         // The killer runs before the victim, and a victim marked for destruction gets no OnFrame
         // in that same frame: the table has no v:frame@2.
         if (rSelf.frames == 2 && victimObject) w.Destroy(*victimObject);
       };
       d.Frames(3);
       if (victimObject) j.push_back("victim still alive");
     },
     {"k:created@0", "k:activated@0", "v:created@0", "v:activated@0", "k:first@1", "v:first@1", "k:frame@1",
      "v:frame@1", "k:frame@2", "v:deactivated@2", "v:destroyed@2", "k:frame@3"}},
    {"DestroyedDuringOwnSequenceNeverResumes",
     [](eng::World& w, Journal& j, eng::HeadlessDriver& d) {
       auto& self = w.CreateObject("q").AddComponent<Recorder>(j, "q");
       // The body runs up to its first wait inside this call, so seq:start comes before q:first@1.
       self.StartSequence(DestroyOwnerThenWait(&self, &j));
       d.Frames(3);
       j.push_back("running=" + std::to_string(w.Sequences().RunningCount()));
     },
     {"q:created@0", "q:activated@0", "seq:start", "q:first@1", "q:frame@1", "seq:destroying", "q:deactivated@1",
      "q:destroyed@1", "running=0"}},
    {"DestroyParentTakesChildrenParentFirst",
     [](eng::World& w, Journal& j, eng::HeadlessDriver& d) {
       auto& parent = w.CreateObject("p");
       parent.AddComponent<Recorder>(j, "p");
       w.CreateObject("c", &parent).AddComponent<Recorder>(j, "c");
       // Destroyed before any frame has run, so neither object gets a first or frame hook. Both
       // are deactivated before either is destroyed.
       w.Destroy(parent);
       d.Frame();
     },
     {"p:created@0", "p:activated@0", "c:created@0", "c:activated@0", "p:deactivated@1", "c:deactivated@1",
      "p:destroyed@1", "c:destroyed@1"}},
    {"NeverActiveGetsNoDestroyedHook",
     [](eng::World& w, Journal& j, eng::HeadlessDriver& d) {
       auto& object = w.CreateObject("a");
       object.SetActive(false);
       object.AddComponent<Recorder>(j, "a");
       // OnDestroyed pairs with OnCreated: an object that never woke got neither, so the journal
       // stays empty.
       w.Destroy(object);
       d.Frame();
     },
     {}},
    {"DelayedDestroyWaitsForGameTime",
     [](eng::World& w, Journal& j, eng::HeadlessDriver& d) {
       auto& object = w.CreateObject("a");
       object.AddComponent<Recorder>(j, "a");
       w.Destroy(object, 0.05f);  // three frames of 1/60 s reach 0.05 s
       // The fourth frame shows that nothing more is logged. Frame 3 still runs OnFrame before the
       // object goes.
       d.Frames(4);
     },
     {"a:created@0", "a:activated@0", "a:first@1", "a:frame@1", "a:frame@2", "a:frame@3", "a:deactivated@3",
      "a:destroyed@3"}},
};

// The case name becomes part of the test name, so it must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Hooks, HookOrder, ::testing::ValuesIn(kHookCases),
                         [](const auto& rInfo) { return std::string(rInfo.param.name); });

TEST_F(WorldTest, HandlesReadNoneOnceObjectIsGone) {
  Journal journal;
  auto& object = world.CreateObject("a");
  auto& recorder = object.AddComponent<Recorder>(journal, "a");
  eng::Ref<eng::SceneObject> objectRef = &object;
  eng::Ref<Recorder> recorderRef = &recorder;
  // A handle to the base type made from the derived handle has to go empty together with it.
  eng::Ref<eng::Component> baseRef = recorderRef;
  world.Destroy(object);
  EXPECT_TRUE(objectRef);  // destruction waits for the end of the frame
  EXPECT_TRUE(object.IsDestroying());
  Frame();
  EXPECT_FALSE(objectRef);
  EXPECT_FALSE(recorderRef);
  EXPECT_FALSE(baseRef);
  // A new object may reuse the slot; the old handle still reads none.
  auto& other = world.CreateObject("b");
  EXPECT_FALSE(objectRef);
  EXPECT_EQ(eng::Ref<eng::SceneObject>(&other).Get(), &other);
  EXPECT_NE(other.Id(), 0u);
}

}  // namespace
}  // namespace enginetest
