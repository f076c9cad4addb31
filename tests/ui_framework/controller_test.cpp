// The view controller: placement by sort order, the pool, and the open / close / cache / destroy
// paths with the hook order the views and the configuration see.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ov_test_support.h"

namespace uifwtest {
namespace {

using Names = std::vector<std::string>;

// Fixture for the controller tests. The constructor registers the view templates and the
// configuration entries that name their paths; a table opens only when it has both. The
// configuration and the modules write to the one journal, so a test can compare the exact order in
// which calls on either side happened.
class ControllerTest : public ViewTest {
 protected:
  ControllerTest() : config(&journal) {
    for (const char* name : {"A", "B", "C", "D", "H", "R", "S"}) {
      AddModuleTemplate(name, {name});
      config.Set(name, {std::string("UIPrefabs/") + name});
    }
    // The second field of the entry makes every view of O a once view: closing it destroys it,
    // where closing a view of the tables above just hides it.
    AddModuleTemplate("O", {"O"});
    config.Set("O", {"UIPrefabs/O", true});
    AddPlainTemplate("P");
    config.Set("P", {"UIPrefabs/P"});
  }

  // Replaces the controller, so a reference from an earlier call is dead afterwards. The new
  // controller is built before the assignment frees the old one. Clearing the journal after both
  // keeps their configuration calls out of the expected lists, which start with the first open.
  OV_Controller& Make() {
    controller = OV_Controller::InstantiateViewManager(&config, *canvas);
    journal.clear();
    return *controller;
  }
  // Keeps the order of the pool, which the tests rely on: views stand in the order they were
  // created, whatever their place on the canvas.
  Names PoolTables() const {
    Names tables;
    for (const OV_AbstractView* view : controller->ViewPool()) tables.push_back(view->VIEWTABLE);
    return tables;
  }

  // Must stay declared before the controller. The controller keeps a pointer to it, and members
  // are destroyed in reverse order, so the configuration is still alive while the controller goes.
  TableConfig config;
  std::unique_ptr<OV_Controller> controller;
};

// Three shown views of orders 0, 0, 5 (A, B, C), a hidden view H (first sibling) and a plain child
// "Deco" that carries no view; D opens with each order and lands by the placement rule.
TEST_F(ControllerTest, PlacementBySortOrder) {
  // The expected names are the canvas children from first to last; a trailing "-" marks a hidden
  // one.
  struct Case {
    int order;
    Names expected;
  };
  // D goes directly after the last shown view whose order is not above its own, or before the
  // first shown view if there is none. With order 1 the orders 0, 0, 5 give B as that view, so D
  // lands between B and C. With -1 none qualifies, so D goes in front of A, yet still behind H and
  // Deco.
  const std::vector<Case> cases = {
      {1, {"H-", "Deco", "A", "B", "D", "C"}},   // directly below the order-5 view
      {5, {"H-", "Deco", "A", "B", "C", "D"}},   // a tie goes to the view placed last
      {0, {"H-", "Deco", "A", "B", "D", "C"}},   // after the second order-0 view
      {6, {"H-", "Deco", "A", "B", "C", "D"}},
      {-1, {"H-", "Deco", "D", "A", "B", "C"}},  // below every shown view; hidden and non-views are passed over
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("order " + std::to_string(c.order));
    // The canvas goes at the end of the frame, so the frame has to run before the new one is
    // built. The controller of the previous case is still alive here; Make replaces it further
    // down.
    world.Destroy(*canvas);
    Frame();
    canvas = &world.CreateObject("Canvas", holder);
    // Created before any view, so it is the first child until H is closed and moves in front of
    // it.
    world.CreateObject("Deco", canvas);
    OV_Controller& views = Make();
    views.OpenView("H", true);
    ASSERT_NE(views.OpenView("A", 0, true), nullptr);
    ASSERT_NE(views.OpenView("B", 0, true), nullptr);
    ASSERT_NE(views.OpenView("C", 5, true), nullptr);
    // Closed after A, B and C are open, so that a hidden view stands at the front when D is
    // placed. H keeps its sort order but must not count.
    views.CloseView("H");
    OV_AbstractView* d = views.OpenView("D", c.order, true);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->SortOrder, c.order);
    EXPECT_EQ(CanvasOrder(), c.expected);
  }
}

TEST_F(ControllerTest, ReopenedHiddenViewIsPlacedAgain) {
  OV_Controller& views = Make();
  // Order 3 would put A above B for as long as it is shown. Closing it moves it to the front, and
  // the next open must use the new order and not the place or order it had before.
  views.OpenView("A", 3, true);
  views.OpenView("B", 0, true);
  views.CloseView("A");
  EXPECT_EQ(CanvasOrder(), (Names{"A-", "B"}));
  views.OpenView("A", 0, true);  // now order 0: a tie with B goes to A, placed last
  EXPECT_EQ(CanvasOrder(), (Names{"B", "A"}));
  // Changing the order of a shown view moves it at once: B now has 1 against 0 for A, so it goes
  // last.
  views.SetSortOrder(*views.GetView<OV_AbstractView>("B"), 1);
  EXPECT_EQ(CanvasOrder(), (Names{"A", "B"}));
}

// Every path through the pool, with what the modules and the configuration saw, the pool afterwards
// and the canvas after the end of the frame.
TEST_F(ControllerTest, OpenCloseCacheDestroyPaths) {
  // One row per path. The calls in run act on a fresh controller, and the expectations inside them
  // check what is visible only between two calls.
  struct Case {
    const char* name;
    std::function<void(OV_Controller&)> run;
    Names hooks;   // journal of the calls, then "frame", then the destroyed hooks
    Names pool;    // pool tables after the calls
    Names canvas;  // after the end of the frame
  };
  const std::vector<Case> cases = {
      {"single-instance open twice reuses the view and reopens it in full",
       [](OV_Controller& rViews) {
         OV_AbstractView* first = rViews.OpenView("R", true);
         // The view is found in the pool, so there is no second add or init line, but its open
         // hook does run again.
         OV_AbstractView* second = rViews.OpenView("R", true);
         EXPECT_EQ(first, second);
       },
       {"config:add R", "R:init", "R:open", "R:open", "frame"}, {"R"}, {"R"}},
      {"closing a reusable view hides it and makes it the first child",
       [](OV_Controller& rViews) {
         rViews.OpenView("R");
         rViews.OpenView("S");
         rViews.CloseView("R");
       },
       {"config:add R", "R:init", "R:open", "config:add S", "S:init", "S:open", "R:close", "frame"}, {"R", "S"},
       {"R-", "S"}},
      {"non-single opens: the second is once; a third reuses the hidden first",
       [](OV_Controller& rViews) {
         OV_AbstractView* first = rViews.OpenView("R", false);
         // The first view is still shown and may not be reused, so another is created. Since the
         // table already has a pooled view, the extra one is marked once even though the entry of
         // R does not ask for it.
         OV_AbstractView* second = rViews.OpenView("R", false);
         EXPECT_NE(first, second);
         EXPECT_FALSE(first->isOnce);
         EXPECT_TRUE(second->isOnce);
         // Closes both views of the table: the first is hidden and stays pooled, the second is
         // destroyed. That is why two close lines are followed by a single remove line.
         rViews.CloseTableViews("R");
         EXPECT_EQ(rViews.OpenView("R", false), first);
       },
       {"config:add R", "R:init", "R:open", "config:add R", "R:init", "R:open", "R:close", "R:close", "config:remove R",
        "R:open", "frame", "R:destroy"},
       {"R"}, {"R"}},
      {"a once view is destroyed on close and told to the configuration",
       [](OV_Controller& rViews) {
         rViews.OpenView("O");
         rViews.CloseView("O");
       },
       {"config:add O", "O:init", "O:open", "O:close", "config:remove O", "frame", "O:destroy"}, {}, {}},
      {"DestroyView destroys the shown view even when reusable",
       [](OV_Controller& rViews) {
         rViews.OpenView("R");
         // Sends the close hook and tells the configuration first. The object itself lives until
         // the end of the frame, so its destroy line comes after the "frame" mark.
         rViews.DestroyView("R");
       },
       {"config:add R", "R:init", "R:open", "R:close", "config:remove R", "frame", "R:destroy"}, {}, {}},
      {"DestroyView on a table whose only view is hidden does nothing",
       [](OV_Controller& rViews) {
         rViews.OpenView("R");
         rViews.CloseView("R");
         // The lookup by table considers open views only, so the hidden view stays in the pool and
         // on the canvas.
         rViews.DestroyView("R");
       },
       {"config:add R", "R:init", "R:open", "R:close", "frame"}, {"R"}, {"R-"}},
      {"CloseTableViews closes and destroys three once views",
       [](OV_Controller& rViews) {
         // Passing false forces a new view each time, as the earlier ones are still shown. When
         // they are closed, each view gets its close hook and its remove call before the next view
         // is touched.
         for (int i = 0; i < 3; ++i) rViews.OpenView("O", false);
         rViews.CloseTableViews("O");
       },
       {"config:add O", "O:init", "O:open", "config:add O", "O:init", "O:open", "config:add O", "O:init", "O:open",
        "O:close", "config:remove O", "O:close", "config:remove O", "O:close", "config:remove O", "frame", "O:destroy",
        "O:destroy", "O:destroy"},
       {}, {}},
      {"CloseAllView closes the open views last to first and logs nothing for closed ones",
       [this](OV_Controller& rViews) {
         rViews.OpenView("R");
         rViews.OpenView("S");
         rViews.OpenView("A");
         rViews.CloseView("S");
         log.Clear();
         // Closing moves a view to the front, so the canvas shows the order of the closes
         // reversed. S went first, then A, then R: "S-" becomes "A-", "S-" and finally "R-", "A-",
         // "S-". The pool keeps its creation order R, S, A.
         rViews.CloseAllView();
         EXPECT_EQ(log.Lines().size(), 0u);
       },
       {"config:add R", "R:init", "R:open", "config:add S", "S:init", "S:open", "config:add A", "A:init", "A:open",
        "S:close", "A:close", "R:close", "frame"},
       {"R", "S", "A"}, {"R-", "A-", "S-"}},
      {"a cached view is made hidden without open hooks; its open reuses it",
       [](OV_Controller& rViews) {
         // The name without an entry is skipped and the list goes on with S. Caching creates and
         // initialises a view, so the later open of S adds an open line but no second init.
         rViews.CacheView(std::vector<std::string>{"R", "Unknown", "S"});
         EXPECT_FALSE(rViews.GetView<OV_AbstractView>("R")->Owner().ActiveSelf());
         rViews.OpenView("S");
       },
       {"config:add R", "R:init", "config:add S", "S:init", "S:open", "frame"}, {"R", "S"}, {"R-", "S"}},
      {"ClearAll destroys without close hooks or configuration calls",
       [](OV_Controller& rViews) {
         rViews.OpenView("R");
         rViews.OpenView("O");
         // Differs from closing everything: the modules get just their destroy hook at the end of
         // the frame, and the configuration hears of no removal, not even for the once view O.
         rViews.ClearAll();
       },
       {"config:add R", "R:init", "R:open", "config:add O", "O:init", "O:open", "frame", "R:destroy", "O:destroy"}, {}, {}},
      {"OpenViewAndCloseOther destroys the open once view and creates it anew",
       [](OV_Controller& rViews) {
         OV_AbstractView* first = rViews.OpenView("O");
         // The open view of the same table is closed as well. As O is a once view that destroys
         // it, so the table is created again and a different pointer comes back.
         OV_AbstractView* second = rViews.OpenViewAndCloseOther("O", true);
         EXPECT_NE(first, second);
         EXPECT_EQ(rViews.OpenViewAndCloseOther("", true), nullptr);  // the null table closes nothing
       },
       {"config:add O", "O:init", "O:open", "O:close", "config:remove O", "config:add O", "O:init", "O:open", "frame",
        "O:destroy"},
       {"O"}, {"O"}},
      {"a plain view gets its values and hooks",
       [](OV_Controller& rViews) {
         // A plain view receives both value bags in one call; its journal line carries their
         // number, hence "P:open/2".
         rViews.OpenView("P", OV_ViewData("a"), OV_ViewData("b"));
         rViews.CloseView("P");
       },
       {"config:add P", "P:init", "P:open/2", "P:close", "frame"}, {"P"}, {"P-"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OV_Controller& views = Make();
    c.run(views);
    // Checked before the frame ends: a destroyed view has to leave the pool during the call
    // itself, while its object is still dying.
    EXPECT_EQ(PoolTables(), c.pool);
    // Separates the hooks that ran inside the calls from the destroy hooks that run at the end of
    // the frame.
    journal.push_back("frame");
    Frame();
    EXPECT_EQ(journal, c.hooks);
    EXPECT_EQ(CanvasOrder(), c.canvas);
    EXPECT_EQ(log.Count(eng::ELogLevel::Error), 0);
    // The cases share one canvas, so it must be emptied here. The frame has to run before the next
    // Make, which clears the journal and with it the destroy lines written now.
    views.ClearAll();
    Frame();
  }
}

TEST_F(ControllerTest, UnknownTableAndClosedViewLogInformation) {
  OV_Controller& views = Make();
  // An unknown table is refused before anything is created, so both the pool and the canvas stay
  // empty.
  EXPECT_EQ(views.OpenView("Nope"), nullptr);
  EXPECT_TRUE(log.Contains("OV_Controller : 打开view失败，未找到指定table --- Nope", eng::ELogLevel::Info));
  EXPECT_EQ(views.PoolSize(), 0);
  EXPECT_EQ(canvas->ChildCount(), 0);

  OV_AbstractView* view = views.OpenView("R");
  view->CloseView();
  log.Clear();
  // The view itself checks whether it is open and reports a second close with one line instead of
  // running the hooks again.
  view->CloseView();
  EXPECT_TRUE(log.Contains("R view is Closed", eng::ELogLevel::Info));
  views.CloseTableViews("R");  // sends the close anyway: one more line
  EXPECT_EQ(log.Count(eng::ELogLevel::Info), 2);
  log.Clear();
  // These calls look for a matching open view, find none and stay silent. R is still pooled here
  // but hidden, so CloseAllView passes over it too.
  views.CloseView("Nope");
  views.DestroyView("Nope");
  views.DestroyViewAtHash(0);
  views.CloseAllView();
  EXPECT_TRUE(log.Lines().empty());
}

TEST_F(ControllerTest, ResetConfigWithoutConfigurationChangesNothing) {
  OV_Controller& views = Make();
  views.OpenView("R");
  // The null is refused before the current configuration is given up: there is no dispose line,
  // and the open view stays pooled.
  views.ResetConfig(nullptr);
  EXPECT_TRUE(log.Contains("Orvane Init error, Config is Null", eng::ELogLevel::Error));
  EXPECT_EQ(views.Config(), &config);
  EXPECT_EQ(PoolTables(), (Names{"R"}));
  EXPECT_EQ(journal, (Names{"config:add R", "R:init", "R:open"}));

  OV_Controller bare(nullptr, *canvas);
  EXPECT_EQ(bare.Config(), nullptr);
  EXPECT_EQ(bare.OpenView("R"), nullptr);  // refused with an error, not a crash
  // The count covers the whole test, so the error of the refused ResetConfig above is one of the
  // three.
  EXPECT_EQ(log.Count(eng::ELogLevel::Error), 3);
}

TEST_F(ControllerTest, ResetConfigCachesAndOpensTheDefault) {
  TableConfig second(&journal);
  // The third field asks for the view to be cached at the reset. R is also the default table, so
  // it is cached first and then opened from the pool: one init line, one open line. S has neither
  // and is not created.
  second.Set("R", {"UIPrefabs/R", false, true});
  second.Set("S", {"UIPrefabs/S"});
  second.defaultTable = "R";
  OV_Controller& views = Make();
  views.OpenView("A");
  journal.clear();
  views.ResetConfig(&second);
  // The old configuration is disposed before the new one is initialised, and views are created
  // last. A gets no close hook; it is dropped with the old pool and destroyed at the end of the
  // frame.
  EXPECT_EQ(journal, (Names{"config:dispose", "config:init", "config:add R", "R:init", "R:open"}));
  EXPECT_EQ(PoolTables(), (Names{"R"}));
  EXPECT_TRUE(views.GetView<OV_AbstractView>("R")->isOpen);
  journal.clear();
  Frame();
  EXPECT_EQ(journal, (Names{"A:destroy"}));
  // Ends the use of the configuration but leaves the views alone: R is still pooled.
  views.Dispose();
  EXPECT_EQ(journal, (Names{"A:destroy", "config:dispose"}));
  EXPECT_EQ(PoolTables(), (Names{"R"}));
}

TEST_F(ControllerTest, LookupsFindExactModuleClasses) {
  // The order of the modules matters. The derived class comes first, so a lookup that accepted
  // derived classes would return it and not "first".
  store.Add("UIPrefabs/M", [this](eng::World&, eng::SceneObject& rRoot) {
    OV_AddModule<OtherModule>(rRoot).journal = &journal;
    OV_AddModule<RecordingModule>(rRoot).tag = "first";
    OV_AddModule<RecordingModule>(rRoot).tag = "second";
  });
  config.Set("M", {"UIPrefabs/M"});
  OV_Controller& views = Make();
  EXPECT_EQ(views.GetViewModule<RecordingModule>("M"), nullptr);  // nothing pooled yet
  views.OpenView("M");
  RecordingModule* module = views.GetViewModule<RecordingModule>("M");
  ASSERT_NE(module, nullptr);
  EXPECT_EQ(module->tag, "first");  // the OtherModule before it is derived, not exactly the class
  auto* connector = views.GetView<OV_ModuleConnector>("M");
  ASSERT_NE(connector, nullptr);
  // The list lookup compares the class exactly as well: three modules derive from or are
  // RecordingModule, two are counted.
  EXPECT_EQ(connector->GetViewModuleList<RecordingModule>().size(), 2u);
  EXPECT_EQ(connector->GetViewModuleList<OtherModule>().size(), 1u);
  // Views are looked up less strictly than modules, since asking for the abstract class finds
  // them. A class the view is not gives null.
  EXPECT_EQ(views.GetView<PlainView>("M"), nullptr);
  EXPECT_TRUE(views.ContainsKeyView("M"));
  EXPECT_FALSE(views.ContainsKeyView("m"));  // exact comparison
}

// A view first opening is not pooled yet, so its own lookups miss it; a once view closed during
// that open must still go, not linger outside the pool.
TEST_F(ControllerTest, CloseDuringFirstOpen) {
  // Starts as true so that the test fails if the open hook never runs.
  bool sawItself = true;
  store.Add("UIPrefabs/Quick", [&](eng::World&, eng::SceneObject& rRoot) {
    RecordingModule& module = OV_AddModule<RecordingModule>(rRoot);
    module.journal = &journal;
    module.tag = "Quick";
    module.onOpen = [&](RecordingModule& rModule, const OV_ViewValues&) {
      sawItself = controller->ContainsKeyView("Quick");
      // Closes the view while OpenView is still running its open hooks. The entry is a once entry,
      // so the view is destroyed and OpenView has nothing left to return.
      rModule.ViewConnector()->CloseView();
    };
  });
  config.Set("Quick", {"UIPrefabs/Quick", true});
  OV_Controller& views = Make();
  EXPECT_EQ(views.OpenView("Quick"), nullptr);
  EXPECT_FALSE(sawItself);
  EXPECT_EQ(views.PoolSize(), 0);
  Frame();
  EXPECT_EQ(journal, (Names{"config:add Quick", "Quick:init", "Quick:open", "Quick:close", "config:remove Quick", "Quick:destroy"}));
  EXPECT_EQ(canvas->ChildCount(), 0);
}

TEST_F(ControllerTest, ViewDestroyedElsewhereLeavesThePool) {
  OV_Controller& views = Make();
  OV_AbstractView* view = views.OpenView("R");
  views.OpenView("S");
  // Destroys the object without going through the controller. The configuration is still told of
  // the removal, but no close hook runs.
  world.Destroy(view->Owner());
  EXPECT_FALSE(views.ContainsKeyView("R"));  // dying: no longer found
  Frame();
  EXPECT_EQ(PoolTables(), (Names{"S"}));
  EXPECT_EQ(journal, (Names{"config:add R", "R:init", "R:open", "config:add S", "S:init", "S:open", "config:remove R",
                            "R:destroy"}));
  // Destroyed in the same frame as it is opened again: a fresh view, not the dying one.
  OV_AbstractView* second = views.OpenView("R");
  world.Destroy(second->Owner());
  // The dying view still exists until the end of the frame, so the lookup has to skip it or this
  // open would return an object about to vanish.
  OV_AbstractView* third = views.OpenView("R");
  EXPECT_NE(third, second);
  Frame();
  // R was created again after S, so it now stands behind S in the pool.
  EXPECT_EQ(PoolTables(), (Names{"S", "R"}));
  EXPECT_EQ(views.GetView<OV_AbstractView>("R"), third);
}

TEST_F(ControllerTest, ViewsOutliveTheirController) {
  OV_Controller& views = Make();
  OV_AbstractView* view = views.OpenView("R");
  journal.clear();
  controller.reset();
  // The controller clears the back pointer of its views when it goes. Without that the calls below
  // would reach freed memory.
  EXPECT_EQ(view->ViewManager(), nullptr);
  view->CloseView();  // hides; nothing reaches the gone controller
  EXPECT_FALSE(view->Owner().ActiveSelf());
  EXPECT_EQ(view->OpenView("S"), nullptr);
  world.Destroy(view->Owner());
  Frame();
  // There is no remove line from the configuration, because that call is made by the controller.
  EXPECT_EQ(journal, (Names{"R:close", "R:destroy"}));
}

TEST_F(ControllerTest, TraceReportsOpensAndCloses) {
  OV_Controller& views = Make();
  views.OpenView("R");
  views.OpenView("O");
  views.CloseView("R");
  views.CloseView("O");
  views.OpenView("R");
  // Sends no close hook, but the trace still reports R as closed and destroyed. The same table
  // therefore appears twice among the closes: first hidden, then destroyed.
  views.ClearAll();
  const std::vector<nlohmann::json> opened = TraceOf("view_opened");
  const std::vector<nlohmann::json> closed = TraceOf("view_closed");
  ASSERT_EQ(opened.size(), 3u);
  EXPECT_EQ(opened[0], (nlohmann::json{{"table", "R"}}));
  EXPECT_EQ(opened[1], (nlohmann::json{{"table", "O"}}));
  ASSERT_EQ(closed.size(), 3u);
  EXPECT_EQ(closed[0], (nlohmann::json{{"table", "R"}, {"destroyed", false}}));
  EXPECT_EQ(closed[1], (nlohmann::json{{"table", "O"}, {"destroyed", true}}));
  EXPECT_EQ(closed[2], (nlohmann::json{{"table", "R"}, {"destroyed", true}}));
}

TEST_F(ControllerTest, MissingTemplateStopsTheOpen) {
  config.Set("Ghost", {"UIPrefabs/Ghost"});
  OV_Controller& views = Make();
  EXPECT_EQ(views.OpenView("Ghost"), nullptr);
  EXPECT_TRUE(log.Contains("[Orvane] OV_Controller : view 'Ghost' has no template view; nothing created", eng::ELogLevel::Error));
  // The configuration is told of the view before the template is looked up, so the failed open
  // must take that back with a remove call to keep the two balanced.
  EXPECT_EQ(journal, (Names{"config:add Ghost", "config:remove Ghost"}));
  EXPECT_EQ(views.PoolSize(), 0);
  EXPECT_EQ(canvas->ChildCount(), 0);
}

}  // namespace
}  // namespace uifwtest
