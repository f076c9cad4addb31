// The event center: typed listeners, the four fixed error messages, multicast order and removal.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game_flow/event_center.h"

namespace {

// Checks the event center by registering small recording callbacks, broadcasting, and comparing
// either the recorded calls or the error text. The listener table is reached through static calls
// and so is shared by the tests, which is why it is cleared on both sides of each one. Without the
// clearing after a test, callbacks bound to that test's local objects would stay registered after
// those objects are gone.
class EventCenterTest : public ::testing::Test {
 protected:
  EventCenterTest() { EventCenter::ClearAllListener(); }
  ~EventCenterTest() override { EventCenter::ClearAllListener(); }
};

// Records each call as text, so one vector comparison checks order, argument and number of calls.
// Two methods take an int and can share an event; the third takes nothing and serves to provoke a
// type mismatch.
struct Listener {
  std::vector<std::string> calls;
  void OnUnlock(int rIndex) { calls.push_back("unlock " + std::to_string(rIndex)); }
  void OnOther(int rIndex) { calls.push_back("other " + std::to_string(rIndex)); }
  void OnClosed() { calls.push_back("closed"); }
};

// Gives an empty string when the call raises nothing, so a missing error shows up as a text
// mismatch. Exceptions of other types pass through to the test.
std::string MessageOf(const std::function<void()>& rCall) {
  try {
    rCall();
  } catch (const EventCenterError& e) {
    return e.what();
  }
  return "";
}

TEST_F(EventCenterTest, ListenersRunInOrderWithTheirArguments) {
  Listener a;
  EventCenter::AddListener(GameEventType::UnlockSkinItem, CallBack<int>(&a, &Listener::OnUnlock));
  EventCenter::AddListener(GameEventType::UnlockSkinItem, CallBack<int>(&a, &Listener::OnOther));
  EventCenter::Broadcast(GameEventType::UnlockSkinItem, 4);
  EventCenter::Broadcast(GameEventType::SkinItemClick, 4);  // nobody listens: no error
  EXPECT_EQ(a.calls, (std::vector<std::string>{"unlock 4", "other 4"}));
}

TEST_F(EventCenterTest, MisuseRaisesTheFixedMessagesAndChangesNothing) {
  Listener a;
  EventCenter::AddListener(GameEventType::UnlockSkinItem, CallBack<int>(&a, &Listener::OnUnlock));
  EXPECT_EQ(MessageOf([&] { EventCenter::AddListener(GameEventType::UnlockSkinItem, CallBack<>(&a, &Listener::OnClosed)); }),
            "尝试为事件UnlockSkinItem添加不同类型的委托，当前事件所对应的委托是CallBack<int>，要添加的委托类型为CallBack");
  EXPECT_EQ(MessageOf([] { EventCenter::Broadcast(GameEventType::UnlockSkinItem); }),
            "广播事件错误：事件UnlockSkinItem对应委托具有不同的类型");
  // One argument, as registered, but of another type: the argument's type has to match, not just
  // the count.
  EXPECT_EQ(MessageOf([] { EventCenter::Broadcast(GameEventType::UnlockSkinItem, std::string("x")); }),
            "广播事件错误：事件UnlockSkinItem对应委托具有不同的类型");
  EXPECT_EQ(MessageOf([&] { EventCenter::RemoveListener(GameEventType::UnlockSkinItem, CallBack<>(&a, &Listener::OnClosed)); }),
            "移除监听错误：尝试为事件UnlockSkinItem移除不同类型的委托，当前委托类型为CallBack<int>，要移除的委托类型为CallBack");
  // The first listener is still there.
  EventCenter::Broadcast(GameEventType::UnlockSkinItem, 2);
  // A single entry shows that the refused broadcasts never reached the listener and the refused
  // removal left it in place.
  EXPECT_EQ(a.calls, (std::vector<std::string>{"unlock 2"}));
}

TEST_F(EventCenterTest, NullCallbackLeavesAnEmptyKey) {
  EventCenter::AddListener(GameEventType::OnClosedStorePanel, CallBack<>());
  EXPECT_TRUE(EventCenter::HasKey(GameEventType::OnClosedStorePanel));
  // A key without a callback raises errors on broadcast and removal, whereas an event with no key
  // is silently ignored.
  EXPECT_EQ(MessageOf([] { EventCenter::Broadcast(GameEventType::OnClosedStorePanel); }),
            "广播事件错误：事件OnClosedStorePanel对应委托具有不同的类型");
  Listener a;
  EXPECT_EQ(MessageOf([&] { EventCenter::RemoveListener(GameEventType::OnClosedStorePanel, CallBack<>(&a, &Listener::OnClosed)); }),
            "移除监听错误：事件OnClosedStorePanel没有对应的委托");
  // A later listener of any type may take the empty key.
  EventCenter::AddListener(GameEventType::OnClosedStorePanel, CallBack<>(&a, &Listener::OnClosed));
  EventCenter::Broadcast(GameEventType::OnClosedStorePanel);
  EXPECT_EQ(a.calls, (std::vector<std::string>{"closed"}));
}

TEST_F(EventCenterTest, RemovalTakesOneRegistrationAndTheLastTakesTheKey) {
  Listener a;
  const CallBack<int> unlock(&a, &Listener::OnUnlock);
  EventCenter::AddListener(GameEventType::UnlockSkinItem, unlock);
  // The same callback added twice counts as two registrations. The unmatched removal leaves both,
  // the next takes one, so the broadcast records a single call.
  EventCenter::AddListener(GameEventType::UnlockSkinItem, unlock);
  EventCenter::RemoveListener(GameEventType::UnlockSkinItem, CallBack<int>(&a, &Listener::OnOther));  // never added
  EventCenter::RemoveListener(GameEventType::UnlockSkinItem, unlock);
  EventCenter::Broadcast(GameEventType::UnlockSkinItem, 1);
  EXPECT_EQ(a.calls, (std::vector<std::string>{"unlock 1"}));
  // A newly built callback with the same object and method matches the stored one. This takes the
  // count from one to zero, and the key goes with it.
  EventCenter::RemoveListener(GameEventType::UnlockSkinItem, CallBack<int>(&a, &Listener::OnUnlock));
  EXPECT_FALSE(EventCenter::HasKey(GameEventType::UnlockSkinItem));
  EventCenter::RemoveListener(GameEventType::SkinItemClick, unlock);  // no key at all: nothing happens
}

TEST_F(EventCenterTest, AThrowingListenerStopsTheBroadcast) {
  std::vector<int> calls;
  int tokenA = 0;
  int tokenB = 0;
  // The exception leaves the broadcast with its own type, and the second listener, added later, is
  // not reached.
  EventCenter::AddListener(GameEventType::SkinItemClick, CallBack<int>(&tokenA, [](int) { throw std::runtime_error("boom"); }));
  EventCenter::AddListener(GameEventType::SkinItemClick, CallBack<int>(&tokenB, [&calls](int rIndex) { calls.push_back(rIndex); }));
  EXPECT_THROW(EventCenter::Broadcast(GameEventType::SkinItemClick, 3), std::runtime_error);
  EXPECT_TRUE(calls.empty());
}

}  // namespace
