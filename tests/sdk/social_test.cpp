/*
 * Drives a Social object through Init and NotifyShown and checks what comes back through its two
 * callbacks: one run when initialisation finishes, one told when the shown flag changes. The
 * fixture gives each test its own Social and records both callbacks in order, so a test compares
 * whole sequences rather than single values. A log capture alongside lets the activation test
 * check the error for a call made too early.
 */
#include "sdk/social.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/log.h"

namespace {

using sdk::Social;

class SocialTest : public ::testing::Test {
 protected:
  SocialTest() { eng::Log::SetConsoleEnabled(false); }

  void InitRecording() {
    social.Init([this] { finished.push_back(social.IsInitialized()); },
                [this](bool rShown) { shown.push_back(rShown); });
  }

  Social social;
  std::vector<bool> finished;  // IsInitialized() as seen from inside the finished callback
  std::vector<bool> shown;
  eng::LogCapture log;
};

TEST_F(SocialTest, DesktopInitFinishesBeforeInitReturns) {
  EXPECT_FALSE(social.IsInitialized());
  InitRecording();
  EXPECT_EQ(finished, std::vector<bool>{true});
  EXPECT_TRUE(social.IsInitialized());
}

TEST_F(SocialTest, OnlyChangesOfShownReachTheCallback) {
  InitRecording();
  // As a window backend reports them: minimised, then focus lost, then restored, then focus gained.
  for (bool event : {false, false, true, true, false, true}) social.NotifyShown(event);
  // The flag starts out as shown, so the first false is a change; the repeated false and the
  // repeated true are dropped, and four of the six events remain.
  EXPECT_EQ(shown, (std::vector<bool>{false, true, false, true}));
  EXPECT_TRUE(social.IsShown());
}

TEST_F(SocialTest, HiddenBeforeInitIsKeptButNotReported) {
  social.NotifyShown(false);
  EXPECT_FALSE(social.IsShown());
  InitRecording();
  EXPECT_TRUE(shown.empty());
  social.NotifyShown(false);  // no change
  social.NotifyShown(true);
  EXPECT_EQ(shown, std::vector<bool>{true});
}

TEST_F(SocialTest, SecondInitReplacesTheCallbacks) {
  InitRecording();
  std::vector<bool> second;
  int secondFinished = 0;
  social.Init([&] { ++secondFinished; }, [&](bool rShown) { second.push_back(rShown); });
  social.NotifyShown(false);
  // Init runs the new finished callback even though the object is already initialised, while the
  // old one stays at its single call.
  EXPECT_EQ(secondFinished, 1);
  EXPECT_EQ(finished.size(), 1u);
  EXPECT_TRUE(shown.empty());
  EXPECT_EQ(second, std::vector<bool>{false});
}

TEST_F(SocialTest, ClearedCallbacksAreNotCalled) {
  InitRecording();
  social.ClearCallbacks();
  social.NotifyShown(false);
  EXPECT_TRUE(shown.empty());
  EXPECT_TRUE(social.IsInitialized());
  EXPECT_FALSE(social.IsShown());
}

TEST_F(SocialTest, CallbackMayReinitialiseWhileItRuns) {
  int inner = 0;
  social.Init(nullptr, [&](bool) { social.Init(nullptr, [&](bool) { ++inner; }); });
  social.NotifyShown(false);  // the first callback replaces itself
  social.NotifyShown(true);   // the replacement runs
  // The replacement must not also run for the notification that installed it, or the count would
  // be 2.
  EXPECT_EQ(inner, 1);
}

TEST_F(SocialTest, ActivationCountsOnlyAfterInit) {
  social.ActivateApp();
  EXPECT_EQ(social.ActivationCount(), 0);
  EXPECT_TRUE(log.Contains("ActivateApp before Init", eng::ELogLevel::Error));
  InitRecording();
  social.ActivateApp();
  social.ActivateApp();
  EXPECT_EQ(social.ActivationCount(), 2);
  EXPECT_EQ(log.Count(eng::ELogLevel::Error), 1);
}

TEST(SocialInstance, IsOneObjectForTheWholeProcess) { EXPECT_EQ(&Social::Instance(), &Social::Instance()); }

}  // namespace
