// Declarative binding: fields by path (single and list), button handlers and event handlers, with
// the exact error lines of every problem, and the order in which modules are bound and initialised.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/ui/ui_button.h"
#include "engine/ui/ui_text.h"
#include "ov_test_support.h"

namespace uifwtest {
namespace {

using Lines = std::vector<std::string>;

// A module whose binding table is given per instance, with fields of every shape.
class ProbeModule : public OV_AbstractModule {
 public:
  using OV_AbstractModule::Bind;
  using OV_AbstractModule::BindButton;
  using OV_AbstractModule::BindEvent;
  using OV_AbstractModule::BindList;

  // Not owned. Null makes the module fall back to the table of its base class.
  const OV_BindingTable* table = nullptr;
  const OV_BindingTable& GetBindingTable() const override { return table != nullptr ? *table : OV_AbstractModule::GetBindingTable(); }

  eng::UiText* mAmount = nullptr;
  eng::Ref<eng::UiText> mAmountRef;
  const eng::UiText* mConstText = nullptr;
  eng::Ref<eng::SceneObject> mObject;
  eng::SceneObject* mObjectRaw = nullptr;
  eng::Transform* mTransform = nullptr;
  // Binding has to convert from the component to this interface, so the test compares the result
  // with the button itself.
  eng::UiClickListener* mClickable = nullptr;  // an interface the button implements
  std::vector<eng::UiText*> mItems;
  std::vector<eng::Ref<eng::SceneObject>> mObjects;
  // Starts non-empty so that a failed list binding can be seen to leave the list empty, whereas a
  // failed single binding leaves mCount at 7.
  std::vector<int> mNumbers{1, 2};
  int mCount = 7;

  int clicks = 0;
  std::vector<int> received;
  void OnClickStart() { ++clicks; }
  void OnClickWithParameter(int /*rValue*/) {}
  void OnEvent(EventArg& rArg) {
    received.push_back(rArg.GetValue<int>(0));
    rArg.values[0] = rArg.GetValue<int>(0) + 1;  // the handlers after this one see the change
  }
  // Const on purpose, to show that handlers with this signature are accepted. Recording then needs
  // the cast, which is valid because the modules are not created as const objects.
  void OnEventConst(const EventArg& rArg) const { const_cast<ProbeModule*>(this)->received.push_back(rArg.GetValue<int>(0)); }
  // Records the number of values and the first value in one figure: an argument holding 3 and "x"
  // gives 2 * 100 + 3 = 203.
  void OnEventMoved(EventArg&& rArg) {
    EventArg mine(std::move(rArg));
    received.push_back(static_cast<int>(mine.values.size()) * 100 + mine.GetValue<int>(0));
  }
  // This handler and the next two have parameter lists that BindEvent must refuse: none, one too
  // many, and one of the wrong type.
  void OnEventNoParameter() {}
  void OnEventTwo(EventArg& /*rArg*/, int /*rMore*/) {}
  void OnEventWrongKind(int /*rValue*/) {}

  Journal* journal = nullptr;
  std::string tag;

 protected:
  // Notes whether mAmount was already set, which shows whether binding came before initialisation.
  // Modules sharing one journal also reveal their order relative to each other.
  void OnInitView() override {
    if (journal != nullptr) journal->push_back(tag + ":init bound=" + (mAmount != nullptr ? "yes" : "no"));
  }
  void OnOpenView(const OV_ViewValues&) override {
    if (journal != nullptr) journal->push_back(tag + ":open");
  }
  void OnCloseView() override {
    if (journal != nullptr) journal->push_back(tag + ":close");
  }
};

using P = ProbeModule;

// Builds one panel with a node for every binding situation and opens it through a controller. A
// test fills table, and binderActive if needed, then calls Open(); Root() and Errors() show the
// outcome.
class BindingTest : public ViewTest {
 public:
  BindingTest() {
    config.Set("Probe", {"UIPrefabs/Probe"});
    store.Add("UIPrefabs/Probe", [this](eng::World& rWorld, eng::SceneObject& rRoot) { BuildPanel(rWorld, rRoot); });
  }

  // Root (text) / Money / {Amount (text), Label}; Items / {I0, I1, I2 (no text), I3}; Numbered /
  // {Item1, Item2, Item4}; Missing0 / {Item0 (no text), Item1}; Deep / {Row0 / {Cell, Cell0..Cell4},
  // Row1 / Cell, Row2}; Buttons / {Start (button), Plain}.
  void BuildPanel(eng::World& rWorld, eng::SceneObject& rRoot) {
    rRoot.AddComponent<eng::UiText>().SetText("root");
    ProbeModule& probe = OV_AddModule<ProbeModule>(rRoot);
    // The module keeps the address of the fixture's table, not a copy, so assigning a new table in
    // the fixture changes what the module reads at its next binding.
    probe.table = &table;
    // Copied at build time, unlike the table, so a test must change binderActive before the panel
    // is built.
    probe.IsActiveUIBinder = binderActive;
    eng::SceneObject& money = Child(rWorld, rRoot, "Money");
    Child(rWorld, money, "Amount").AddComponent<eng::UiText>().SetText("amount");
    Child(rWorld, money, "Label");
    eng::SceneObject& items = Child(rWorld, rRoot, "Items");
    for (const char* name : {"I0", "I1", "I2", "I3"}) {
      eng::SceneObject& item = Child(rWorld, items, name);
      // I2 goes without a text so that a list bound by position has a child to skip in the middle.
      if (std::string(name) != "I2") item.AddComponent<eng::UiText>().SetText(name);
    }
    eng::SceneObject& numbered = Child(rWorld, rRoot, "Numbered");
    // The gap at Item3 is what ends a numbered list: starting from 1 it collects Item1 and Item2
    // and never reaches Item4.
    for (const char* name : {"Item1", "Item2", "Item4"}) Child(rWorld, numbered, name).AddComponent<eng::UiText>().SetText(name);
    eng::SceneObject& missing = Child(rWorld, rRoot, "Missing0");
    // The first element exists but lacks the text, which is reported as an error rather than taken
    // as the end of the list.
    Child(rWorld, missing, "Item0");
    Child(rWorld, missing, "Item1").AddComponent<eng::UiText>();
    eng::SceneObject& deep = Child(rWorld, rRoot, "Deep");
    eng::SceneObject& row0 = Child(rWorld, deep, "Row0");
    Child(rWorld, row0, "Cell");
    // Five cells, more than the three children of Deep, so that the cap on list length can be told
    // apart from running out of cells.
    for (int i = 0; i < 5; ++i) Child(rWorld, row0, "Cell" + std::to_string(i));
    Child(rWorld, Child(rWorld, deep, "Row1"), "Cell");
    Child(rWorld, deep, "Row2");
    eng::SceneObject& buttons = Child(rWorld, rRoot, "Buttons");
    Child(rWorld, buttons, "Start").AddComponent<eng::UiButton>();
    Child(rWorld, buttons, "Plain");
  }

  // Creates a fresh controller and returns the bound probe module. The table must be filled first,
  // because binding happens on the way; the reference is valid only while that view lives.
  ProbeModule& Open() {
    controller = OV_Controller::InstantiateViewManager(&config, *canvas);
    ProbeModule* probe = controller->GetViewModule<ProbeModule>(std::string_view("Probe"));
    // The view may already have been made while the controller was set up, so it is opened only if
    // the lookup finds nothing.
    if (probe == nullptr) {
      controller->OpenView("Probe");
      probe = controller->GetViewModule<ProbeModule>("Probe");
    }
    return *probe;
  }
  // Keeps only error lines, in the order they were logged, so tests compare the order of problems
  // as well as their wording.
  Lines Errors() const {
    Lines lines;
    for (const eng::LogLine& line : log.Lines()) {
      if (line.level == eng::ELogLevel::Error) lines.push_back(line.message);
    }
    return lines;
  }
  // Needs a successful Open() first, as neither the controller nor the view is checked for null.
  eng::SceneObject& Root() { return controller->GetView<OV_AbstractView>("Probe")->Owner(); }
  // Returns the names of the owning objects, not the displayed texts, so a list can be compared
  // with the node names in the panel.
  std::vector<std::string> Texts(const std::vector<eng::UiText*>& rTexts) {
    std::vector<std::string> names;
    for (const eng::UiText* text : rTexts) names.push_back(text->Owner().Name());
    return names;
  }

  TableConfig config;
  OV_BindingTable table;
  bool binderActive = true;
  // Declared after config, so it is destroyed before the configuration whose address it was given.
  std::unique_ptr<OV_Controller> controller;
};

TEST_F(BindingTest, FieldBindings) {
  // One row per binding situation: the table to bind, the exact errors expected, and a check on
  // the fields afterwards.
  struct Case {
    const char* name;
    OV_BindingTable table;
    Lines errors;
    std::function<void(BindingTest&, ProbeModule&)> check;
  };
  // Shared beginnings of two errors. The first is for a node that lacks the wanted kind, the
  // second for a kind that can never be fetched; the kind's name follows, and for a single field
  // the field name too.
  const std::string missing = "[Orvane] 指定路径的对象未包含组件: ";
  const std::string unsupported = "[Orvane] 无法获取该类型的值，仅支持场景对象、变换、组件类型和接口类型: ";
  // Lists by position try every child, so an unfetchable kind gives four errors for the four
  // children of Items. Numbered lists stop at the first failure, so the same kind gives one pair
  // of errors. A path that is missing after the first element ends a numbered list silently.
  const std::vector<Case> cases = {
      {"a component at a path",
       {P::Bind(OV_MEMBER(P, mAmount), "Money/Amount"), P::Bind(OV_MEMBER(P, mAmountRef), "Money/Amount"),
        P::Bind(OV_MEMBER(P, mConstText), "Money/Amount")},
       {},
       [](BindingTest& rTest, ProbeModule& rProbe) {
         eng::UiText* text = rTest.Root().Find("Money/Amount")->GetComponent<eng::UiText>();
         EXPECT_EQ(rProbe.mAmount, text);
         EXPECT_EQ(rProbe.mAmountRef.Get(), text);
         EXPECT_EQ(rProbe.mConstText, text);
       }},
      {"scene objects, transforms and interfaces",
       {P::Bind(OV_MEMBER(P, mObject), "Money"), P::Bind(OV_MEMBER(P, mTransform), "Money/Label"),
        P::Bind(OV_MEMBER(P, mClickable), "Buttons/Start")},
       {},
       [](BindingTest& rTest, ProbeModule& rProbe) {
         EXPECT_EQ(rProbe.mObject.Get(), rTest.Root().Find("Money"));
         EXPECT_EQ(rProbe.mTransform, &rTest.Root().Find("Money/Label")->GetTransform());
         EXPECT_EQ(rProbe.mClickable, rTest.Root().Find("Buttons/Start")->GetComponent<eng::UiButton>());
       }},
      {"an empty path is the view root",
       {P::Bind(OV_MEMBER(P, mObjectRaw), ""), P::Bind(OV_MEMBER(P, mAmount), "")},
       {},
       [](BindingTest& rTest, ProbeModule& rProbe) {
         EXPECT_EQ(rProbe.mObjectRaw, &rTest.Root());
         ASSERT_NE(rProbe.mAmount, nullptr);
         EXPECT_EQ(rProbe.mAmount->Text(), "root");
       }},
      {"a misspelt path",
       {P::Bind(OV_MEMBER(P, mAmount), "Money/Amout"), P::Bind(OV_MEMBER(P, mObject), "Money")},
       {"[Orvane] 无效的UI地址: Money/Amout"},
       [](BindingTest&, ProbeModule& rProbe) {
         EXPECT_EQ(rProbe.mAmount, nullptr);
         EXPECT_TRUE(rProbe.mObject);  // the next entry still binds
       }},
      {"a node without the kind",
       {P::Bind(OV_MEMBER(P, mAmount), "Money/Label")},
       {missing + "eng::UiText 字段名称：mAmount"},
       [](BindingTest&, ProbeModule& rProbe) { EXPECT_EQ(rProbe.mAmount, nullptr); }},
      {"a kind that cannot be fetched",
       {P::Bind(OV_MEMBER(P, mCount), "Money")},
       {unsupported + "int", missing + "int 字段名称：mCount"},
       [](BindingTest&, ProbeModule& rProbe) { EXPECT_EQ(rProbe.mCount, 7); }},
      {"a list by position skips children without the kind",
       {P::BindList(OV_MEMBER(P, mItems), "Items")},
       {},
       [](BindingTest& rTest, ProbeModule& rProbe) { EXPECT_EQ(rTest.Texts(rProbe.mItems), (Lines{"I0", "I1", "I3"})); }},
      {"a numbered list stops at the first missing number",
       {P::BindList(OV_MEMBER(P, mItems), "Numbered", "Item{n}", 1)},
       {},
       [](BindingTest& rTest, ProbeModule& rProbe) { EXPECT_EQ(rTest.Texts(rProbe.mItems), (Lines{"Item1", "Item2"})); }},
      {"a numbered list whose first element lacks the kind",
       {P::BindList(OV_MEMBER(P, mItems), "Missing0", "Item{n}")},
       {missing + "eng::UiText"},
       [](BindingTest&, ProbeModule& rProbe) { EXPECT_TRUE(rProbe.mItems.empty()); }},
      {"a deeper pattern, and never more elements than direct children",
       {P::BindList(OV_MEMBER(P, mObjects), "Deep", "Row{n}/Cell"), P::BindList(OV_MEMBER(P, mItems), "Deep", "Row0/Cell{n}")},
       {missing + "eng::UiText"},
       [](BindingTest& rTest, ProbeModule& rProbe) {
         ASSERT_EQ(rProbe.mObjects.size(), 2u);  // Row2 has no Cell: the walk stops there
         EXPECT_EQ(rProbe.mObjects[1].Get(), rTest.Root().Find("Deep/Row1/Cell"));
         EXPECT_TRUE(rProbe.mItems.empty());  // Cell0 carries no text: error, stop
       }},
      {"a list of scene objects by a deeper pattern is capped by the child count",
       {P::BindList(OV_MEMBER(P, mObjects), "Deep", "Row0/Cell{n}")},
       {},
       [](BindingTest&, ProbeModule& rProbe) { EXPECT_EQ(rProbe.mObjects.size(), 3u); }},  // Deep has 3 children, Row0 5 cells
      {"a list binding on a field that is not a list",
       {P::BindList(OV_MEMBER(P, mAmount), "Items")},
       {"[Orvane] 字段不满足ListUI控件绑定规范，请使用List<T>或者其派生类: mAmount"},
       [](BindingTest&, ProbeModule& rProbe) { EXPECT_EQ(rProbe.mAmount, nullptr); }},
      {"a list of a kind that cannot be fetched, by position",
       {P::BindList(OV_MEMBER(P, mNumbers), "Items")},
       {unsupported + "int", unsupported + "int", unsupported + "int", unsupported + "int"},
       [](BindingTest&, ProbeModule& rProbe) { EXPECT_TRUE(rProbe.mNumbers.empty()); }},
      {"a list of a kind that cannot be fetched, numbered",
       {P::BindList(OV_MEMBER(P, mNumbers), "Numbered", "Item{n}", 1)},
       {unsupported + "int", missing + "int"},
       [](BindingTest&, ProbeModule& rProbe) { EXPECT_TRUE(rProbe.mNumbers.empty()); }},
      {"a list whose target is missing",
       {P::BindList(OV_MEMBER(P, mItems), "Nope", "Item{n}")},
       {"[Orvane] 无效的UI地址: Nope"},
       [](BindingTest&, ProbeModule& rProbe) { EXPECT_TRUE(rProbe.mItems.empty()); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Assigned before Open(), since the module reads the table through its pointer while it is
    // being bound.
    table = c.table;
    // Without this, errors from the previous row would be counted against this one.
    log.Clear();
    ProbeModule& probe = Open();
    EXPECT_EQ(Errors(), c.errors);
    c.check(*this, probe);
    controller->ClearAll();
    // Running a frame lets the destroyed views really go before the next row opens a panel of the
    // same name on the same canvas.
    Frame();
  }
}

TEST_F(BindingTest, ErrorContextNamesTheElementOrTheView) {
  table = {P::BindList(OV_MEMBER(P, mItems), "Missing0", "Item{n}"), P::BindEvent(OV_MEMBER(P, OnEventNoParameter), 1)};
  Open();
  ASSERT_EQ(log.Lines().size(), 2u);
  // The list error points at the element that failed, Item0, not at the list's parent Missing0.
  EXPECT_EQ(log.Lines()[0].contextId, Root().Find("Missing0/Item0")->Id());
  // A handler with a bad signature has no node of its own to blame, so the view's root is given
  // instead.
  EXPECT_EQ(log.Lines()[1].contextId, Root().Id());
}

TEST_F(BindingTest, ElementPaths) {
  // The last value says whether the entry is a list; without it there are no element paths at all,
  // whatever the index.
  const BindUIPath single{"Items", "*", 0, false};
  EXPECT_FALSE(single.GetElementPath(0).has_value());
  // The number put in is start plus index, and every {n} in the pattern receives it. From -2,
  // index 0 gives Row-2/Cell-2 and index 5 gives Row3/Cell3.
  const BindUIPath numbered{"Items", "Row{n}/Cell{n}", -2, true};
  EXPECT_EQ(numbered.GetElementPath(0), "Row-2/Cell-2");
  EXPECT_EQ(numbered.GetElementPath(5), "Row3/Cell3");
  // A pattern without {n} comes back unchanged for any index.
  EXPECT_EQ((BindUIPath{"Items", "*", 3, true}.GetElementPath(1)), "*");
}

TEST_F(BindingTest, SwitchedOffBinderSkipsFieldsOnly) {
  // Only the field pass depends on this flag, so mAmount stays null while the button handler from
  // the same table is still attached.
  binderActive = false;
  table = {P::Bind(OV_MEMBER(P, mAmount), "Money/Amount"), P::BindButton(OV_MEMBER(P, OnClickStart), {"Buttons/Start"})};
  ProbeModule& probe = Open();
  EXPECT_EQ(probe.mAmount, nullptr);
  Root().Find("Buttons/Start")->GetComponent<eng::UiButton>()->Click();
  EXPECT_EQ(probe.clicks, 1);
}

TEST_F(BindingTest, ButtonHandlers) {
  // The four paths are a good one, a missing node, a node without a button, and the empty path,
  // which means the root and has no button either. A bad path must not stop the others from being
  // tried.
  table = {P::BindButton(OV_MEMBER(P, OnClickStart), {"Buttons/Start", "Buttons/Nope", "Buttons/Plain", ""}),
           P::BindButton(OV_MEMBER(P, OnClickWithParameter), {"Buttons/Start"}),
           P::BindButton(OV_MEMBER(P, OnClickStart), {})};
  ProbeModule& probe = Open();
  EXPECT_EQ(Errors(), (Lines{"[Orvane] 指定路径无效 : Buttons/Nope", "[Orvane] 指定路径下没有Button组件: Buttons/Plain",
                             "[Orvane] 指定路径下没有Button组件: ",
                             "[Orvane] 指定方法不符合规定，点击事件方法不能携带任何参数 : OnClickWithParameter"}));
  eng::UiButton* start = Root().Find("Buttons/Start")->GetComponent<eng::UiButton>();
  // Start is named by two entries, but the handler with a parameter is refused, leaving one
  // listener. The entry with an empty path list adds neither a listener nor an error.
  EXPECT_EQ(start->ClickListenerCount(), 1);
  start->Click();
  EXPECT_EQ(probe.clicks, 1);
}

TEST_F(BindingTest, EventHandlers) {
  // Two valid handlers share event 5, and three invalid ones are put on event 6 so their refusal
  // can be seen in that event's count.
  table = {P::BindEvent(OV_MEMBER(P, OnEvent), 5),          P::BindEvent(OV_MEMBER(P, OnEventConst), 5),
           P::BindEvent(OV_MEMBER(P, OnEventNoParameter), 6), P::BindEvent(OV_MEMBER(P, OnEventTwo), 6),
           P::BindEvent(OV_MEMBER(P, OnEventWrongKind), 6)};
  ProbeModule& probe = Open();
  const std::string prefix = "[Orvane] 指定方法不符合规定，方法必须声明传参（EventArg） : ";
  EXPECT_EQ(Errors(), (Lines{prefix + "OnEventNoParameter", prefix + "OnEventTwo", prefix + "OnEventWrongKind"}));
  OV_UIEventManager& bus = controller->EventManager();
  EXPECT_EQ(bus.HandlerCount(5), 2);
  EXPECT_EQ(bus.HandlerCount(6), 0);
  // Refused handlers do not even create an entry for their event. An entry whose handlers have
  // left is different: it stays, as DestroyedViewLeavesTheBus shows.
  EXPECT_FALSE(bus.HasEntry(6));
  bus.SendEvent(5, 10);
  // Both handlers get the same argument object in table order: OnEvent records 10 and writes 11
  // back, so OnEventConst records 11.
  EXPECT_EQ(probe.received, (std::vector<int>{10, 11}));
  // A view sends on its own controller's bus; a hidden view's handlers stay bound.
  OV_AbstractView* view = controller->GetView<OV_AbstractView>("Probe");
  view->CloseView();
  view->SendEvent(5, 20);
  EXPECT_EQ(probe.received, (std::vector<int>{10, 11, 20, 21}));
  // The connector keeps its own record of what it bound, and closing the view leaves both handlers
  // in it.
  EXPECT_EQ(probe.ViewConnector()->EventDict().at(5).size(), 2u);
}

// Copying or forwarding an EventArg is a copy, never a one-value list wrapping it (which used to
// recurse until the stack ran out): a table over the three ways it happens.
TEST_F(BindingTest, EventArgsCopyAndForwardAsThemselves) {
  table = {P::BindEvent(OV_MEMBER(P, OnEventMoved), 7)};
  ProbeModule& probe = Open();
  OV_AbstractView* view = controller->GetView<OV_AbstractView>("Probe");
  struct Case {
    const char* name;
    std::function<void(EventArg&)> run;  // gets a non-const EventArg {3, "x"}
    std::vector<int> received;           // values count * 100 + first value, per handler call
  };
  const std::vector<Case> cases = {
      {"copy of a non-const EventArg",
       [](EventArg& rArg) {
         // The source is deliberately not const: a forwarding constructor template would match it
         // better than a copy constructor taking a const reference, and would wrap it as a single
         // value.
         EventArg copy(rArg);
         EXPECT_EQ(copy.values.size(), 2u);
         EXPECT_EQ(copy.GetValue<int>(0), 3);
         EXPECT_EQ(copy.GetValue<std::string>(1), "x");
       },
       {}},
      {"bus send of a non-const EventArg", [this](EventArg& rArg) { controller->EventManager().SendEvent(7, rArg); }, {203}},
      {"view send of a non-const EventArg", [view](EventArg& rArg) { view->SendEvent(7, rArg); }, {203}},
      {"view send of a const EventArg", [view](EventArg& rArg) { view->SendEvent(7, std::as_const(rArg)); }, {203}},
      {"handler taking EventArg&&", [this](EventArg& rArg) { controller->EventManager().SendEvent(7, std::move(rArg)); }, {203}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    probe.received.clear();
    // Made anew for every row, because a row may move out of it.
    EventArg arg(3, "x");
    c.run(arg);
    // 203 means two values with 3 first; a wrapped argument would have counted one value. The
    // plain copy sends nothing, so it expects an empty list.
    EXPECT_EQ(probe.received, c.received);
  }
}

TEST_F(BindingTest, DestroyedViewLeavesTheBus) {
  table = {P::BindEvent(OV_MEMBER(P, OnEvent), 5)};
  Open();
  // The bus belongs to the controller and outlives the view, so the reference can still be used
  // after the view is gone.
  OV_UIEventManager& bus = controller->EventManager();
  controller->DestroyView("Probe");
  bus.SendEvent(5, 1);  // destroyed at the end of the frame: still bound until then
  Frame();
  EXPECT_EQ(bus.HandlerCount(5), 0);
  // The event's entry remains with no handlers in it, so HasEntry does not tell whether anyone is
  // listening.
  EXPECT_TRUE(bus.HasEntry(5));
  bus.SendEvent(5, 2);  // nothing of the dead module runs (the sanitiser would see it)
}

// A cached view of an inactive template never comes to life, so its destroyed hook never runs; its
// handlers must leave the bus anyway.
TEST_F(BindingTest, NeverActivatedViewLeavesTheBus) {
  store.Add("UIPrefabs/Dormant", [this](eng::World& rWorld, eng::SceneObject& rRoot) {
    // Made inactive before the module is added, so that nothing on this root is ever activated.
    rRoot.SetActive(false);
    BuildPanel(rWorld, rRoot);
  });
  config.Set("Dormant", {"UIPrefabs/Dormant", false, true});
  table = {P::BindEvent(OV_MEMBER(P, OnEvent), 5)};
  controller = OV_Controller::InstantiateViewManager(&config, *canvas);
  OV_UIEventManager& bus = controller->EventManager();
  // Nothing was opened here: the view was made and its handler bound while the controller was
  // being set up.
  EXPECT_EQ(bus.HandlerCount(5), 1);
  controller->ClearAll();
  Frame();
  EXPECT_EQ(bus.HandlerCount(5), 0);
}

TEST_F(BindingTest, ModulesRunByPriority) {
  store.Add("UIPrefabs/Two", [this](eng::World& rWorld, eng::SceneObject& rRoot) {
    BuildPanel(rWorld, rRoot);
    // Fetched before the second ProbeModule is added, so the lookup by type can only find the one
    // BuildPanel made.
    rRoot.GetComponent<ProbeModule>()->tag = "late";
    rRoot.GetComponent<ProbeModule>()->journal = &journal;
    rRoot.GetComponent<ProbeModule>()->prioritylevel = 2;
    ProbeModule& early = OV_AddModule<ProbeModule>(rRoot);
    early.table = &table;
    early.tag = "early";
    early.journal = &journal;
    // Added second but with the lower number, so running in the order of addition would give a
    // different journal from running by priority.
    early.prioritylevel = 0;
  });
  config.Set("Two", {"UIPrefabs/Two"});
  table = {P::Bind(OV_MEMBER(P, mAmount), "Money/Amount")};
  controller = OV_Controller::InstantiateViewManager(&config, *canvas);
  controller->OpenView("Two");
  controller->CloseView("Two");
  // Each module is bound just before its own initialisation: the later one is not yet bound when the
  // earlier one initialises.
  EXPECT_EQ(journal, (Lines{"early:init bound=yes", "late:init bound=yes", "early:open", "late:open", "early:close", "late:close"}));
  auto* connector = controller->GetView<OV_ModuleConnector>("Two");
  ASSERT_EQ(connector->Modules().size(), 2u);
  // The connector's list is itself in priority order, lowest number first, and each module refers
  // back to its connector.
  EXPECT_EQ(connector->Modules()[0]->prioritylevel, 0);
  EXPECT_EQ(connector->Modules()[0]->ViewConnector(), connector);
}

// A derived module includes its base's shared entries first.
class BaseModule : public OV_AbstractModule {
 public:
  eng::UiText* mTitle = nullptr;
  // Built once on first use and shared by all instances, which works because entries name members
  // of the class rather than of one object.
  static const OV_BindingTable& SharedBindings() {
    static const OV_BindingTable table{Bind(OV_MEMBER(BaseModule, mTitle), "Money/Amount")};
    return table;
  }
  const OV_BindingTable& GetBindingTable() const override { return SharedBindings(); }
};

class DerivedModule final : public BaseModule {
 public:
  eng::SceneObject* mLabel = nullptr;
  int clicks = 0;
  const OV_BindingTable& GetBindingTable() const override {
    // This override replaces the base's, so mTitle would stay null if the shared entries were not
    // included here.
    static const OV_BindingTable table{SharedBindings(),
                                       {Bind(OV_MEMBER(DerivedModule, mLabel), "Money/Label"),
                                        BindButton(OV_MEMBER(DerivedModule, OnClickStart), {"Buttons/Start"})}};
    return table;
  }

 private:
  // Can stay private, since the member is named inside the class's own GetBindingTable().
  void OnClickStart() { ++clicks; }
};

TEST_F(BindingTest, DerivedTablesIncludeTheBaseEntries) {
  store.Add("UIPrefabs/Derived", [this](eng::World& rWorld, eng::SceneObject& rRoot) {
    BuildPanel(rWorld, rRoot);
    // The root now carries two modules: the probe from BuildPanel, whose table is empty here, and
    // this one. The lookup further down picks the right one by its type.
    OV_AddModule<DerivedModule>(rRoot);
  });
  config.Set("Derived", {"UIPrefabs/Derived"});
  controller = OV_Controller::InstantiateViewManager(&config, *canvas);
  controller->OpenView("Derived");
  auto* module = controller->GetViewModule<DerivedModule>("Derived");
  ASSERT_NE(module, nullptr);
  EXPECT_NE(module->mTitle, nullptr);
  EXPECT_NE(module->mLabel, nullptr);
  controller->GetView<OV_AbstractView>("Derived")->Owner().Find("Buttons/Start")->GetComponent<eng::UiButton>()->Click();
  EXPECT_EQ(module->clicks, 1);
  EXPECT_EQ(log.Count(eng::ELogLevel::Error), 0);
}

TEST_F(BindingTest, ModuleWithoutConnectorIsReported) {
  eng::SceneObject& loose = world.CreateObject("Loose", canvas);
  // Added as a plain component to an object with no connector. The error is expected straight
  // away, with no controller, opened view or frame involved.
  loose.AddComponent<ProbeModule>();
  EXPECT_TRUE(log.Contains("[Orvane] module ProbeModule on 'UI/Canvas/Loose' has no OV_ModuleConnector on its object; it will "
                           "never be initialised or opened",
                           eng::ELogLevel::Error));
}

}  // namespace
}  // namespace uifwtest
