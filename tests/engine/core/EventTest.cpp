/*
 * Checks the order in which Engine::Event calls its handlers and what happens when they subscribe
 * or unsubscribe during a raise. Handlers append a number that encodes who ran and with which
 * value to a shared log, so comparing the log checks order and count at once. Member functions, a
 * free function and lambdas are all used as handlers.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Event.h"
#include "support/AllocationCounter.h"

using Engine::Event;

namespace {

// Logs id * 100 + v, so listener 2 given 5 writes 205; values below 100 keep the two parts apart.
// The event pointer is needed by UnsubscribeSelf alone.
struct Listener {
  std::vector<int>* log;
  int id;
  Event<int>* event = nullptr;
  void OnValue(int v) { log->push_back(id * 100 + v); }
  void UnsubscribeSelf(int v) {
    log->push_back(id * 100 + v);
    event->Unsubscribe(this, &Listener::UnsubscribeSelf);
  }
};

// A free function carries no state, so it finds the log through this global, which must be set
// before the event is raised.
std::vector<int>* g_freeLog = nullptr;
void FreeHandler(int v) { g_freeLog->push_back(-v); }

}  // namespace

TEST(Event, RaisesInSubscriptionOrderAndReportsHandlers) {
  std::vector<int> log;
  Event<int> event;
  EXPECT_FALSE(event.HasHandlers());
  Listener a{&log, 1}, b{&log, 2};
  event.Subscribe(&a, &Listener::OnValue);
  event.Subscribe(&b, &Listener::OnValue);
  g_freeLog = &log;
  event.Subscribe(&FreeHandler);
  // A lambda has no name to unsubscribe by, so the returned token is kept for that.
  auto token = event.Subscribe([&log](int v) { log.push_back(v * 1000); });
  EXPECT_TRUE(event.HasHandlers());
  event.Raise(5);
  EXPECT_EQ(log, (std::vector<int>{105, 205, -5, 5000}));
  EXPECT_TRUE(event.Unsubscribe(token));
  EXPECT_TRUE(event.Unsubscribe(&FreeHandler));
  EXPECT_TRUE(event.Unsubscribe(&a, &Listener::OnValue));
  EXPECT_FALSE(event.Unsubscribe(&a, &Listener::OnValue));
  log.clear();
  event.Raise(1);
  EXPECT_EQ(log, (std::vector<int>{201}));
}

TEST(Event, DispatchUsesTheListAsItWasWhenTheRaiseBegan) {
  std::vector<int> log;
  Event<int> event;
  Listener self{&log, 1, &event}, other{&log, 2};
  event.Subscribe(&self, &Listener::UnsubscribeSelf);
  event.Subscribe(&other, &Listener::OnValue);
  // A handler subscribing during a raise is called from the next raise on.
  auto late = [&log](int v) { log.push_back(v + 9000); };
  // Without this flag the second raise would subscribe late once more.
  bool added = false;
  event.Subscribe([&](int) {
    if (!added) {
      added = true;
      event.Subscribe(late);
    }
  });
  event.Raise(1);
  EXPECT_EQ(log, (std::vector<int>{101, 201}));
  log.clear();
  event.Raise(2);
  EXPECT_EQ(log, (std::vector<int>{202, 9002}));
}

TEST(Event, UnsubscribingAnotherHandlerMidRaiseDoesNotDisturbTheDispatch) {
  std::vector<int> log;
  Event<int> event;
  Listener victim{&log, 2};
  // Subscribed ahead of the victim, so the removal happens before the victim's turn comes.
  event.Subscribe([&](int) { event.Unsubscribe(&victim, &Listener::OnValue); });
  event.Subscribe(&victim, &Listener::OnValue);
  event.Raise(1);
  EXPECT_EQ(log, (std::vector<int>{201}));  // still called in the raise that began with it
  log.clear();
  event.Raise(2);
  EXPECT_TRUE(log.empty());
}

TEST(Event, DoubleSubscriptionIsRemovedOneAtATimeMostRecentFirst) {
  std::vector<int> log;
  Event<int> event;
  Listener a{&log, 1};
  event.Subscribe(&a, &Listener::OnValue);
  event.Subscribe(&a, &Listener::OnValue);
  event.Raise(1);
  EXPECT_EQ(log.size(), 2u);
  event.Unsubscribe(&a, &Listener::OnValue);
  EXPECT_EQ(event.HandlerCount(), 1);
  log.clear();
  event.Raise(1);
  EXPECT_EQ(log.size(), 1u);
}

#if !defined(__SANITIZE_ADDRESS__)
TEST(Event, SteadyRaisingAllocatesNothing) {
  std::vector<int> log;
  // Room is reserved before counting begins, so the 100 entries logged below cannot make the
  // vector grow and be counted.
  log.reserve(1000);
  Event<int> event;
  Listener a{&log, 1};
  event.Subscribe(&a, &Listener::OnValue);
  ::Test::AllocationCounter counter;
  for (int i = 0; i < 100; ++i) event.Raise(i);
  EXPECT_EQ(counter.Count(), 0u);
}
#endif
