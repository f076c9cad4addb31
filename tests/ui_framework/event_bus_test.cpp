// The UI event bus and the two value records.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ov_test_support.h"

namespace uifwtest {
namespace {

using Calls = std::vector<std::string>;

// The members are public because the case lambdas reach them through an EventBusTest reference.
// The test body is a derived class, and protected members cannot be used through a reference to
// the base.
class EventBusTest : public enginetest::WorldTest {
 public:
  // Returns a new handler with an identity of its own on each call, so a test that wants to unbind
  // it must keep the result or a copy. The line holds the name and the number of values:
  // SendEvent(2, "x", 3) gives "A/2".
  OV_EventHandler Recorder(const std::string& rName) {
    return OV_EventHandler([this, rName](EventArg& rArg) { calls.push_back(rName + "/" + std::to_string(rArg.values.size())); });
  }
  OV_UIEventManager bus;
  Calls calls;
};

TEST_F(EventBusTest, BindUnbindSend) {
  struct Case {
    const char* name;
    std::function<void(EventBusTest&, const OV_EventHandler&, const OV_EventHandler&)> run;
    Calls expected;
  };
  const std::vector<Case> cases = {
      {"a code never bound", [](EventBusTest& rTest, auto&, auto&) { rTest.bus.SendEvent(9, 1, 2); }, {}},
      {"one handler bound twice runs once",
       [](EventBusTest& rTest, const OV_EventHandler& rA, auto&) {
         rTest.bus.BindEvent(1, rA);
         rTest.bus.BindEvent(1, OV_EventHandler(rA));  // a copy is the same handler
         rTest.bus.SendEvent(1, 7);
       },
       {"A/1"}},
      {"one handler on two codes runs once per send",
       [](EventBusTest& rTest, const OV_EventHandler& rA, auto&) {
         rTest.bus.BindEvent(1, rA);
         rTest.bus.BindEvent(2, rA);
         rTest.bus.SendEvent(1);
         rTest.bus.SendEvent(2, "x", 3);
       },
       {"A/0", "A/2"}},
      {"unbinding removes exactly that handler; the entry stays",
       [](EventBusTest& rTest, const OV_EventHandler& rA, const OV_EventHandler& rB) {
         rTest.bus.BindEvent(1, rA);
         rTest.bus.BindEvent(1, rB);
         // Leaves B as the one handler of the code, so the first send gives "B/0" and the second,
         // after B is gone too, gives nothing.
         rTest.bus.UnBindEvent(1, rA);
         rTest.bus.SendEvent(1);
         rTest.bus.UnBindEvent(1, rB);
         rTest.bus.UnBindEvent(1, rB);  // not there: nothing
         rTest.bus.UnBindEvent(3, rB);  // never bound: nothing
         rTest.bus.SendEvent(1);
         // Having an entry and having handlers are different things: the first bind creates the
         // entry and unbinding the last handler keeps it. Unbinding on code 3 must not create one.
         EXPECT_TRUE(rTest.bus.HasEntry(1));
         EXPECT_EQ(rTest.bus.HandlerCount(1), 0);
         EXPECT_FALSE(rTest.bus.HasEntry(3));
       },
       {"B/0"}},
      {"two handlers that do the same thing are two handlers",
       [](EventBusTest& rTest, auto&, auto&) {
         // Identity belongs to the handler object and not to what it does, so two calls of
         // Recorder bind two handlers even with the same name.
         rTest.bus.BindEvent(1, rTest.Recorder("C"));
         rTest.bus.BindEvent(1, rTest.Recorder("C"));
         rTest.bus.SendEvent(1);
       },
       {"C/0", "C/0"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Replacing the bus drops the bindings of the previous case, which would otherwise answer on
    // the same codes.
    bus = OV_UIEventManager();
    calls.clear();
    c.run(*this, Recorder("A"), Recorder("B"));
    EXPECT_EQ(calls, c.expected);
  }
}

TEST_F(EventBusTest, HandlersShareOneArgument) {
  // Handlers run in the order they were bound and get the argument by reference. The first turns 4
  // into 40, and both the second handler and the sender see 40.
  bus.BindEvent(1, OV_EventHandler([](EventArg& rArg) { rArg.values[0] = rArg.GetValue<int>(0) * 10; }));
  int seen = 0;
  bus.BindEvent(1, OV_EventHandler([&](EventArg& rArg) { seen = rArg.GetValue<int>(0); }));
  EventArg arg(4);
  bus.SendEvent(1, arg);
  EXPECT_EQ(seen, 40);
  EXPECT_EQ(arg.GetValue<int>(0), 40);
}

TEST_F(EventBusTest, ChangesDuringADispatch) {
  // Both handlers need names here, since the first one captures them by reference and unbinds or
  // binds those same objects during the send.
  OV_EventHandler late = Recorder("late");
  OV_EventHandler second = Recorder("second");
  OV_EventHandler first([&](EventArg&) {
    calls.push_back("first");
    bus.UnBindEvent(1, second);  // not run in this send
    bus.BindEvent(1, late);      // first runs in the next send
  });
  bus.BindEvent(1, first);
  bus.BindEvent(1, second);
  bus.SendEvent(1);
  EXPECT_EQ(calls, (Calls{"first"}));
  // With first and second both unbound, late is the only handler left, so the next send adds just
  // "late/0".
  bus.UnBindEvent(1, first);
  bus.SendEvent(1);
  EXPECT_EQ(calls, (Calls{"first", "late/0"}));
}

TEST_F(EventBusTest, AFailingHandlerStopsTheDispatch) {
  bus.BindEvent(1, OV_EventHandler([](EventArg&) { throw std::runtime_error("handler failed"); }));
  bus.BindEvent(1, Recorder("after"));
  EXPECT_THROW(bus.SendEvent(1), std::runtime_error);
  EXPECT_TRUE(calls.empty());
  // This is a new handler that was never bound, so the call removes nothing and both earlier
  // handlers are still counted.
  bus.UnBindEvent(1, Recorder("x"));  // the walk ended cleanly: the list can change again
  EXPECT_EQ(bus.HandlerCount(1), 2);
}

TEST_F(EventBusTest, EventArgValues) {
  int target = 5;
  const EventArg arg(3, std::string("two"), nullptr, &target);
  EXPECT_EQ(arg.GetValue<int>(0), 3);
  EXPECT_EQ(arg.GetValue<std::string>(1), "two");
  EXPECT_EQ(arg.GetValue<int*>(2), nullptr);  // a stored none
  EXPECT_EQ(arg.GetValue<int*>(3), &target);
  // Reading past the end is normal use and stays silent, whereas a negative index or a wrong type
  // below logs an error. The result is the empty value of the type in all three situations.
  EXPECT_EQ(arg.GetValue<int>(4), 0);  // past the end: the empty value, no message
  EXPECT_EQ(arg.GetValue<std::string>(9), "");
  EXPECT_EQ(arg.GetValue<bool>(9), false);
  EXPECT_TRUE(log.Lines().empty());
  EXPECT_EQ(arg.GetValue<int>(-1), 0);
  EXPECT_TRUE(log.Contains("EventArg: negative value index -1", eng::ELogLevel::Error));
  // The stored type must match exactly: the int 3 is not converted to 3.0f.
  EXPECT_EQ(arg.GetValue<float>(0), 0.0f);  // asked for a kind it is not
  EXPECT_TRUE(log.Contains("EventArg: value 0 holds int, read as float", eng::ELogLevel::Error));
}

TEST_F(EventBusTest, ViewDataValues) {
  int calledFirst = 0;
  int calledSecond = 0;
  // How the transition mask receives its two callbacks: lambdas read back as std::function.
  const OV_ViewData data("Data", [&] { ++calledFirst; }, std::function<void()>([&] { ++calledSecond; }), "text", nullptr);
  EXPECT_EQ(data.code, "Data");
  // Five arguments give four values, because the first one is the code and is kept apart.
  ASSERT_EQ(data.values.size(), 4u);
  data.GetValue<std::function<void()>>(0)();
  data.GetValue<std::function<void()>>(1)();
  EXPECT_EQ(calledFirst, 1);
  EXPECT_EQ(calledSecond, 1);
  EXPECT_EQ(data.GetValue<std::string>(2), "text");
  // A stored null reads as an empty function. It must be tested before it is called, as calling an
  // empty std::function throws.
  EXPECT_FALSE(data.GetValue<std::function<void()>>(3));  // none
  EXPECT_FALSE(data.GetValue(3).has_value());
  EXPECT_TRUE(log.Lines().empty());

  const OV_ViewData empty("Empty");
  EXPECT_TRUE(empty.values.empty());
  // Stricter than EventArg, where an index past the end stays silent: here the message names the
  // code, the index and the number of values held.
  EXPECT_EQ(empty.GetValue<int>(0), 0);  // the open carried no value: an error, not a crash
  EXPECT_TRUE(log.Contains("OV_ViewData 'Empty': no value at index 0 (it holds 0)", eng::ELogLevel::Error));
}

}  // namespace
}  // namespace uifwtest
