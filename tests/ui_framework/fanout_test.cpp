// The connector's fan-outs: open and close run over the modules in order; a module may hold one
// (Await) and resume it later through the continuation.
#include <functional>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ov_test_support.h"

namespace uifwtest {
namespace {

using Names = std::vector<std::string>;

// The journal without the initialisation lines (every case creates its view anew).
Names WithoutInit(const Names& rJournal) {
  Names lines;
  for (const std::string& line : rJournal) {
    // Matches the end of the line, so a tag that merely contains the word is kept.
    if (!line.ends_with(":init")) lines.push_back(line);
  }
  return lines;
}

// Fixture with two tables whose views carry the same modules a, b and c. A module whose tag is in
// one of the hold sets calls Await from that hook and leaves the continuation in resume, so a test
// decides when the rest of the fan-out runs. The members are public for the case lambdas, which
// get the fixture by reference.
class FanOutTest : public ViewTest {
 public:
  FanOutTest() {
    for (const char* table : {"F", "FOnce"}) {
      store.Add(std::string("UIPrefabs/") + table, [this](eng::World&, eng::SceneObject& rRoot) {
        for (const char* tag : {"a", "b", "c"}) {
          RecordingModule& module = OV_AddModule<RecordingModule>(rRoot);
          module.journal = &journal;
          module.tag = tag;
          module.onOpen = [this](RecordingModule& rModule, const OV_ViewValues&) {
            // The set is read when the hook runs, so a test can change it between two calls. A
            // later hold overwrites resume; a test that needs the earlier continuation has to copy
            // it first.
            if (holdOpen.contains(rModule.tag)) resume = rModule.ViewConnector()->Await();
          };
          module.onClose = [this](RecordingModule& rModule) {
            if (holdClose.contains(rModule.tag)) resume = rModule.ViewConnector()->Await();
          };
          module.onInit = [this](RecordingModule& rModule) {
            if (holdInit.contains(rModule.tag)) resume = rModule.ViewConnector()->Await();
          };
        }
      });
    }
    config.Set("F", {"UIPrefabs/F"});
    config.Set("FOnce", {"UIPrefabs/FOnce", true});
    controller = OV_Controller::InstantiateViewManager(&config, *canvas);
  }

  OV_ModuleConnector* View(const char* rTable) { return controller->GetView<OV_ModuleConnector>(rTable); }

  // Built without the journal, so the journal holds module hooks and the marks set by the tests,
  // but no configuration lines.
  TableConfig config;
  std::unique_ptr<OV_Controller> controller;
  std::set<std::string> holdOpen;
  std::set<std::string> holdClose;
  std::set<std::string> holdInit;
  std::function<void()> resume;
};

TEST_F(FanOutTest, HoldAndResume) {
  // The "|" in the journal marks the moment at which the test acts on the hold, which separates
  // the hooks that ran before it from those that ran after.
  struct Case {
    const char* name;
    std::set<std::string> holdOpen;
    std::set<std::string> holdClose;
    std::function<void(FanOutTest&)> run;
    Names journal;
    bool isOpen;
    bool shown;
  };
  const std::vector<Case> cases = {
      {"a held open runs the rest once, however often the continuation is called",
       {"b"}, {},
       [](FanOutTest& rTest) {
         rTest.controller->OpenView("F");
         rTest.journal.push_back("|");
         // The open stopped at b. The first call runs c and ends the hold; the second finds
         // nothing held and must not run c again.
         auto again = rTest.resume;
         again();
         again();
       },
       {"a:open", "b:open", "|", "c:open"}, true, true},
      {"a held close keeps the view shown until the continuation",
       {}, {"a"},
       [](FanOutTest& rTest) {
         rTest.controller->OpenView("F");
         rTest.controller->CloseView("F");
         // The view counts as closed as soon as the close starts, but it is hidden only after the
         // last module has closed. In between, isOpen is false while the object is still active.
         EXPECT_FALSE(rTest.View("F")->isOpen);
         EXPECT_TRUE(rTest.View("F")->Owner().ActiveSelf());
         EXPECT_EQ(rTest.View("F")->AwaitCount(), 1);
         rTest.journal.push_back("|");
         rTest.resume();
       },
       {"a:open", "b:open", "c:open", "a:close", "|", "b:close", "c:close"}, false, false},
      {"a single-instance open of a view whose close is held reopens it from the first module",
       {}, {"b"},
       [](FanOutTest& rTest) {
         OV_AbstractView* view = rTest.controller->OpenView("F");
         rTest.controller->CloseView("F");
         rTest.journal.push_back("|");
         // The open drops the held close and starts again at a, so c gets an open hook without
         // ever having had its close hook.
         EXPECT_EQ(rTest.controller->OpenView("F"), view);
         rTest.resume();  // nothing is held any more
       },
       {"a:open", "b:open", "c:open", "a:close", "b:close", "|", "a:open", "b:open", "c:open"}, true, true},
      {"an open while an open is held resumes from the held position",
       {"a"}, {},
       [](FanOutTest& rTest) {
         rTest.controller->OpenView("F");
         rTest.journal.push_back("|");
         rTest.holdOpen.clear();
         // Continues with b and c. The open hook of a is not run a second time, because a has
         // already had it in this open.
         rTest.controller->OpenView("F");
       },
       {"a:open", "|", "b:open", "c:open"}, true, true},
      {"a close while an open is held discards the hold",
       {"a"}, {},
       [](FanOutTest& rTest) {
         rTest.controller->OpenView("F");
         auto openResume = rTest.resume;
         rTest.journal.push_back("|");
         // The close runs over all three modules, including b and c whose open hooks never ran. A
         // module must therefore cope with a close that had no open before it.
         rTest.controller->CloseView("F");
         openResume();  // nothing held: nothing happens
       },
       {"a:open", "|", "a:close", "b:close", "c:close"}, false, false},
      {"a continuation resumes whatever is held when it is called",
       {"a"}, {"b"},
       [](FanOutTest& rTest) {
         rTest.controller->OpenView("F");
         auto openResume = rTest.resume;
         rTest.controller->CloseView("F");
         rTest.journal.push_back("|");
         openResume();  // obtained during the open, resumes the held close
       },
       {"a:open", "a:close", "b:close", "|", "c:close"}, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Removes the view of the previous case so that each case creates its own. The journal is
    // cleared after the frame, because the destroy hooks write to it there.
    controller->ClearAll();
    Frame();
    journal.clear();
    holdOpen = c.holdOpen;
    holdClose = c.holdClose;
    c.run(*this);
    EXPECT_EQ(WithoutInit(journal), c.journal);
    OV_ModuleConnector* view = View("F");
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->isOpen, c.isOpen);
    EXPECT_EQ(view->Owner().ActiveSelf(), c.shown);
    // In every case the hold has been resumed or discarded by now, so no hold may be left on the
    // view.
    EXPECT_FALSE(view->IsAwait());
    EXPECT_EQ(view->AwaitCount(), 0);
  }
}

TEST_F(FanOutTest, HeldCloseOfAOnceViewDestroysItWhenResumed) {
  // Holding at the last module means that all close hooks have already run. What the hold delays
  // is the end of the close, which takes the view out of the pool and destroys it.
  holdClose = {"c"};
  controller->OpenView("FOnce");
  controller->CloseView("FOnce");
  EXPECT_EQ(controller->PoolSize(), 1);  // still pooled and shown while held
  EXPECT_TRUE(View("FOnce")->Owner().ActiveSelf());
  resume();
  EXPECT_EQ(controller->PoolSize(), 0);
  Frame();
  EXPECT_EQ(WithoutInit(journal),
            (Names{"a:open", "b:open", "c:open", "a:close", "b:close", "c:close", "a:destroy", "b:destroy", "c:destroy"}));
  resume();  // the view is gone: the continuation does nothing
}

// A module that plays a 0.5 s closing animation: a timed sequence resumes the close.
eng::Sequence ResumeAfter(float rSeconds, std::function<void()> rResume) {
  // The sequence outlives the call that started it. Both parameters are taken by value, so they
  // are stored with the coroutine and still valid after this wait.
  co_await eng::Wait(rSeconds);
  rResume();
}

TEST_F(FanOutTest, CloseResumedByATimedSequence) {
  holdClose = {"a"};
  controller->OpenView("F");
  controller->CloseView("F");
  OV_ModuleConnector* view = View("F");
  view->StartSequence(ResumeAfter(0.5f, resume));
  // After 29 frames the wait is not yet over, and two frames later it is. Then b and c are closed
  // and the view is hidden.
  Frames(29);
  EXPECT_TRUE(view->Owner().ActiveSelf());
  EXPECT_EQ(journal.back(), "a:close");
  Frames(2);
  EXPECT_FALSE(view->Owner().ActiveSelf());
  EXPECT_EQ(journal.back(), "c:close");
}

TEST_F(FanOutTest, AwaitDuringInitialisationHoldsNothing) {
  holdInit = {"a"};
  controller->OpenView("F");
  // The hold taken by a in its init hook stops neither the init of b and c nor the open that
  // follows.
  EXPECT_EQ(journal, (Names{"a:init", "b:init", "c:init", "a:open", "b:open", "c:open"}));
  EXPECT_FALSE(View("F")->IsAwait());  // cleared by the open
  resume();
  EXPECT_EQ(journal.size(), 6u);
}

TEST_F(FanOutTest, ValuesByCodeLaterBagWins) {
  // The bags are stored by code, so three bags with two codes leave two entries, and the second
  // "Data" replaces the first: 2 and not 1.
  controller->OpenView("F", OV_ViewData("Data", 1), OV_ViewData("Other", "x"), OV_ViewData("Data", 2));
  auto* module = controller->GetViewModule<RecordingModule>("F");
  ASSERT_EQ(module->lastValues.size(), 2u);
  EXPECT_EQ(module->lastValues.at("Data").GetValue<int>(0), 2);
  EXPECT_EQ(module->lastValues.at("Other").GetValue<std::string>(0), "x");
  // The shown view is reused, so the module pointer from above stays valid for the check below.
  controller->OpenView("F");  // every open replaces the map
  EXPECT_TRUE(module->lastValues.empty());
}

TEST_F(FanOutTest, ContinuationOutlivesTheView) {
  holdOpen = {"a"};
  controller->OpenView("F");
  // Destroys the view while its open is still held after a. The continuation kept in resume must
  // notice that the view is gone: calling it runs neither b:open nor c:open.
  controller->ClearAll();
  Frame();
  EXPECT_EQ(View("F"), nullptr);
  resume();
  EXPECT_EQ(journal, (Names{"a:init", "b:init", "c:init", "a:open", "a:destroy", "b:destroy", "c:destroy"}));
}

}  // namespace
}  // namespace uifwtest
