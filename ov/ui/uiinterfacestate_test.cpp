#include "ov/ui/uiinterfacestate.h"

#include <gtest/gtest.h>

namespace {
constexpr uint32_t NONE = CUiInterfaceState::NONE;

TEST(UiInterfaceState, AdvanceBackAndReturn) {
  CUiInterfaceState s(5);
  EXPECT_EQ(s.GetState(), NONE);
  s.SetState(1);
  EXPECT_EQ(s.GetNextState(), NONE);
  EXPECT_EQ(s.GetPrevState(), NONE);
  s.SetNextState(3);
  EXPECT_EQ(s.Advance(), 3u);
  EXPECT_EQ(s.GetPrevState(), 1u);  // Advance links the way back
  s.SetNextState(4);
  EXPECT_EQ(s.Advance(), 4u);
  EXPECT_EQ(s.GoBack(), 3u);
  EXPECT_EQ(s.GoBack(), 1u);
  EXPECT_EQ(s.Advance(), 3u);  // the next link still names the state left
  s.SetNextState(2);           // unless the owner changed it
  EXPECT_EQ(s.Advance(), 2u);
  EXPECT_EQ(s.GoBack(), 3u);
}

TEST(UiInterfaceState, ReplaceState) {
  struct Case {
    const char* what;
    bool        hasPrev;
    uint32_t    to;
    bool        result;
    uint32_t    current, prevOfCurrent, nextOfPrev;
  };
  // From state 2 reached from 0 (or set alone); links of 0 and 2 checked after.
  const Case cases[] = {
      {"sideways keeps the Back path", true, 3, true, 3, 0, 3},
      {"to the current state", true, 2, false, 2, 0, 2},
      {"first state has no Back path", false, 3, true, 3, NONE, NONE},
      {"to the previous state keeps its links", true, 0, true, 0, NONE, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CUiInterfaceState s(5, c.hasPrev ? 0 : 2);
    if (c.hasPrev) {
      s.SetNextState(2);
      s.Advance();
    }
    EXPECT_EQ(s.ReplaceState(c.to), c.result);
    EXPECT_EQ(s.GetState(), c.current);
    EXPECT_EQ(s.GetPrevState(), c.prevOfCurrent);
    s.SetState(0);
    EXPECT_EQ(s.GetNextState(), c.nextOfPrev);
  }
}

TEST(UiInterfaceState, ReplaceWithPreviousThenAdvance) {
  // Replacing with the state Back leads to must not link it to itself:
  // the next Advance would fail.
  CUiInterfaceState s(4, 0);
  s.SetNextState(1);
  s.Advance();
  ASSERT_TRUE(s.ReplaceState(0));
  EXPECT_NE(s.GetNextState(), 0u);
  EXPECT_NE(s.GetPrevState(), 0u);
  EXPECT_EQ(s.Advance(), 1u);
}

using UiInterfaceStateDeathTest = ::testing::Test;
TEST(UiInterfaceStateDeathTest, Misuse) {
  EXPECT_DEATH(CUiInterfaceState(3, 3), "ValidateState");
  CUiInterfaceState s(3, 1);
  EXPECT_DEATH(s.GoBack(), "ValidateState");  // reached by SetState alone
  EXPECT_DEATH(s.Advance(), "ValidateState"); // no next link
  EXPECT_DEATH(s.SetNextState(1), "fromState != toState");
  EXPECT_DEATH(s.SetPrevState(1, 1), "fromState != toState");
  EXPECT_DEATH(s.SetState(7), "ValidateState");
  CUiInterfaceState none(3);
  EXPECT_DEATH(none.GetNextState(), "ValidateState");
}
}  // namespace
