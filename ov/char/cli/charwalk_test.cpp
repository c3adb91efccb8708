// Walking and turning of the controlled character on the agent double and
// the map core's path over the walking tests' maps, with the messages sent
// decoded back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cmath>
#include <string>
#include <vector>

#include "base/rtl/log.h"
#include "base/rtl/propctx.h"
#include "engine/map/testing/pathworld.h"
#include "ov/char/charcli.h"
#include "ov/char/cli/charcliint.h"
#include "ov/char/cli/charwalk.h"
#include "ov/char/testing/agentdouble.h"
#include "ov/char/testing/sendtap.h"
#include "pathworld.inc"

namespace {
using agentdouble::g_calls;
using Records = std::vector<std::vector<uint32_t>>;

constexpr uint32_t kAgent = 5;  // the double places it at (50, 20)
constexpr double   kPi    = 3.14159265358979;

class CharWalk : public testing::Test {
 protected:
  void SetUp() override {
    agentdouble::Reset();
    sendtap::Open();
    m_prop = PropContextCreate(PROP_CONTEXT_INTERACTIVE | PROP_CONTEXT_NO_HOOKS);  // the map core loads
    PropContextSet(m_prop);
    ASSERT_TRUE(pathworld::Open("open"));
    PropSet(PROP_SLOT_CHAR, CharCliContextCreate());
    ctx              = CharCliGetContext();
    ctx->ownPlayerId = 7;
    agentdouble::g_time = 1000;
    agentdouble::Create(kAgent, CHAR_CLASS_PLAYER_BASE + 7);
    c = CharCliCharFind(kAgent);
    ASSERT_EQ(ctx->playerControlledChar, c);
    g_calls.clear();
  }
  void TearDown() override {
    agentdouble::DestroyAll();
    CharCliContextDestroy(PropGet(PROP_SLOT_CHAR));
    PropSet(PROP_SLOT_CHAR, nullptr);
    pathworld::Close();
    PropContextSet(nullptr);
    PropContextDestroy(m_prop);
    sendtap::Close();
  }
  bool Called(const std::string& call) const { return std::find(g_calls.begin(), g_calls.end(), call) != g_calls.end(); }
  size_t CallsStarting(const std::string& prefix) const {
    return std::count_if(g_calls.begin(), g_calls.end(), [&](const std::string& s) { return s.rfind(prefix, 0) == 0; });
  }
  // The last call that set or removed the record's timer.
  std::string LastTimerCall() const {
    for (auto it = g_calls.rbegin(); it != g_calls.rend(); ++it)
      if (it->rfind("AgentTimer", 0) == 0)
        return *it;
    return "";
  }
  agentdouble::Agent& A() { return *agentdouble::Find(kAgent); }
  // Whether the agent was sent to (x, y) on the ground (within 0.05) with
  // the given speed, code and sequence text.
  bool MovedNear(float x, float y, const std::string& rest) const {
    for (const std::string& s : g_calls) {
      float    px, py;
      uint32_t agent, map;
      char     tail[64] = {};
      if (sscanf(s.c_str(), "AgentMoveTo %u (%g,%g,%u) %63[^\n]", &agent, &px, &py, &map, tail) == 5 &&
          agent == kAgent && map == 0 && std::fabs(px - x) <= 0.05f && std::fabs(py - y) <= 0.05f && rest == tail)
        return true;
    }
    return false;
  }
  static bool NoPoint(const PathPoint& p) { return std::isinf(p.x) && std::isinf(p.y); }
  // Fires the record's timer at the given agent time, as the queue does.
  void Fire(uint32_t time) {
    agentdouble::g_time = time;
    c->timer.queueIndex = -1;
    c->timer.ops->fired(&c->timer);
  }

  PropContext*    m_prop = nullptr;
  CharCliContext* ctx    = nullptr;
  CharCliChar*    c      = nullptr;
};

TEST(CharWalkCodes, DirectionCodeFromTheAxes) {
  struct Case {
    float    forward, strafe;
    uint32_t code;
  } cases[] = {{1, 0, 1}, {1, -1, 2}, {1, 1, 3}, {-1, 0, 4}, {-1, -1, 5}, {-1, 1, 6}, {0, 0, 1}, {0, -1, 7}, {0, 1, 8}};
  for (const Case& k : cases)
    EXPECT_EQ(CharCliDirectionCode(k.forward, k.strafe), k.code) << k.forward << " " << k.strafe;
}

TEST_F(CharWalk, WalkToPointMovesFacesAndSchedulesBothTimers) {
  ctx->lastReportedPosition = PathPoint{1, 2, 0, 0};
  EXPECT_EQ(CharCliCharWalkToPoint(c, PathPoint{50, 120, 0, 0}), 1u);
  EXPECT_TRUE(Called("AgentMoveTo 5 (50,120,0) 1 1 1")) << testing::PrintToString(g_calls);
  EXPECT_EQ(c->moveSequence, 1u);
  EXPECT_EQ(c->walkToPoint, 1u);
  EXPECT_FLOAT_EQ(c->facing.x, 0);
  EXPECT_FLOAT_EQ(c->facing.y, 1);
  EXPECT_TRUE(NoPoint(c->m_path[0]));
  EXPECT_TRUE(NoPoint(ctx->lastReportedPosition));
  // The report is due in 250 ms, the follow in 100: the timer waits for the follow.
  EXPECT_EQ(c->timerBits, CHAR_TIMER_FACING_REPORT | CHAR_TIMER_FACING_FOLLOW);
  EXPECT_EQ(c->timerDue[0], 1250u);
  EXPECT_EQ(c->timerDue[1], 1100u);
  EXPECT_EQ(LastTimerCall(), "AgentTimerSet 1100");
}

TEST_F(CharWalk, WalkToPointThatMovesNothing) {
  // Within one unit: handled, nothing moves.
  EXPECT_EQ(CharCliCharWalkToPoint(c, PathPoint{50.5f, 20.5f, 0, 0}), 1u);
  EXPECT_EQ(CallsStarting("AgentMoveTo"), 0u);
  // A key move shorter than one unit leaves no leg beyond the start.
  EXPECT_EQ(CharCliCharMoveByKeys(c, PathPoint{50, 20, 0, 0}, AgentVec2{0, 1}, AgentVec2{0, 0.5f}, 1), 0u);
  EXPECT_EQ(CallsStarting("AgentMoveTo"), 0u);
  EXPECT_EQ(c->moveSequence, 0u);
  // Status 0x100 and freeze stop the agent and report success.
  for (int frozen = 0; frozen < 2; ++frozen) {
    g_calls.clear();
    c->m_status = frozen ? 0 : CHAR_STATUS_NO_MOVE;
    c->m_flags  = frozen ? (c->m_flags | CHAR_FLAG_FROZEN) : (c->m_flags & ~CHAR_FLAG_FROZEN);
    EXPECT_EQ(CharCliCharWalkToPoint(c, PathPoint{50, 200, 0, 0}), 1u);
    EXPECT_TRUE(Called("AgentStop 5 0"));
    EXPECT_EQ(CallsStarting("AgentMoveTo"), 0u);
  }
}

TEST_F(CharWalk, WalkAroundTheCornerOfAWall) {
  // The map core's path over a map whose ground has a wall block: the walk
  // to a point behind the wall goes around its nearer corners (the oracle's
  // shortest ways), one leg at a time as each is reached.
  ASSERT_TRUE(pathworld::Open("wall"));
  for (const PathWorldWalk& w : kPathWorldWalks) {
    A().position  = PathPoint{w.start[0], w.start[1], 0, 0};
    c->moveSequence = 0;
    g_calls.clear();
    ASSERT_EQ(CharCliCharWalkToPoint(c, PathPoint{w.goal[0], w.goal[1], 0, 0}), 1u);
    for (uint32_t i = 0; i < w.count; ++i) {
      SCOPED_TRACE(testing::Message() << "from (" << w.start[0] << ", " << w.start[1] << "), leg " << i);
      ASSERT_EQ(CallsStarting("AgentMoveTo"), 1u) << testing::PrintToString(g_calls);
      const std::string& call = *std::find_if(g_calls.begin(), g_calls.end(), [](const std::string& s) {
        return s.rfind("AgentMoveTo", 0) == 0;
      });
      float    x = 0, y = 0;
      uint32_t agent = 0, map = 9;
      ASSERT_EQ(sscanf(call.c_str(), "AgentMoveTo %u (%g,%g,%u)", &agent, &x, &y, &map), 4) << call;
      EXPECT_NEAR(x, w.points[i][0], 0.01f);
      EXPECT_NEAR(y, w.points[i][1], 0.01f);
      EXPECT_EQ(map, 0u);
      // Arrived: the next leg goes out.
      A().position = PathPoint{x, y, 0, 0};
      g_calls.clear();
      agentdouble::Notify(kAgent, NOTIFY_LEG_REACHED, c->moveSequence);
    }
    EXPECT_EQ(CallsStarting("AgentMoveTo"), 0u);
    EXPECT_EQ(c->moveSequence, 0u);
  }
}

TEST_F(CharWalk, KeyMovementSpeedsAndFacing) {
  const PathPoint start = {50, 20, 0, 0};
  // The map core's walk goes half a unit past the displacement, never
  // exactly along an axis (0.001 across a unit).
  // Forward: alignment 1 + 0.01 held to 1.
  EXPECT_EQ(CharCliCharMoveByKeys(c, start, AgentVec2{0, 1}, AgentVec2{0, 30}, 1), 1u);
  EXPECT_TRUE(Called("AgentSetFacing 5 (0,1) 1"));
  EXPECT_TRUE(MovedNear(50, 50.5f, "1 0 1")) << testing::PrintToString(g_calls);
  EXPECT_EQ(c->walkToPoint, 0u);
  // The same heading and code again: no new facing for the agent.
  g_calls.clear();
  EXPECT_EQ(CharCliCharMoveByKeys(c, start, AgentVec2{0, 1.01f}, AgentVec2{0, 30}, 1), 1u);
  EXPECT_EQ(CallsStarting("AgentSetFacing"), 0u);
  // Backwards while facing forward: 0.66 x the alignment's floor 0.33.
  g_calls.clear();
  EXPECT_EQ(CharCliCharMoveByKeys(c, start, AgentVec2{0, 1}, AgentVec2{0, -30}, 4), 1u);
  EXPECT_TRUE(Called("AgentSetFacing 5 (0,1) 4"));
  char expected[96];
  snprintf(expected, sizeof(expected), "%g 0 3", (double)(0.66f * 0.33f));
  EXPECT_TRUE(MovedNear(50, -10.5f, expected)) << testing::PrintToString(g_calls);
  // Sideways: 0.75 x (0 + 0.01 held to 0.33).
  g_calls.clear();
  EXPECT_EQ(CharCliCharMoveByKeys(c, start, AgentVec2{0, 1}, AgentVec2{30, 0}, 8), 1u);
  snprintf(expected, sizeof(expected), "%g 0 4", (double)(0.75f * 0.33f));
  EXPECT_TRUE(MovedNear(80.5f, 20, expected)) << testing::PrintToString(g_calls);
  // Dead: stopped, reported as handled.
  g_calls.clear();
  c->m_status = CHAR_STATUS_DEAD;
  EXPECT_EQ(CharCliCharMoveByKeys(c, start, AgentVec2{0, 1}, AgentVec2{0, 30}, 1), 1u);
  EXPECT_TRUE(Called("AgentStop 5 4"));
  EXPECT_EQ(CallsStarting("AgentMoveTo"), 0u);
}

TEST_F(CharWalk, LegsAreFedOnArrival) {
  ASSERT_EQ(CharCliCharWalkToPoint(c, PathPoint{50, 120, 0, 0}), 1u);
  // The queued legs of a longer path.
  c->m_path[0] = PathPoint{100, 120, 0, 0};
  c->m_path[1] = PathPoint{100, 200, 1, 0};
  g_calls.clear();
  agentdouble::Notify(kAgent, NOTIFY_LEG_REACHED, 1);
  EXPECT_TRUE(Called("AgentMoveTo 5 (100,120,0) 1 1 2")) << testing::PrintToString(g_calls);
  EXPECT_EQ(c->m_path[0].y, 200);
  EXPECT_TRUE(NoPoint(c->m_path[1]));
  EXPECT_TRUE(NoPoint(c->m_path[CHAR_PATH_ENTRIES - 1]));
  // A key move's leg: the speed follows the alignment with the heading,
  // without the bias of the first leg. From (50, 20) to (50, 120) while
  // heading (0.6, 0.8): 0.8; backwards factor 0.66.
  c->heading      = AgentVec2{0.6f, 0.8f};
  c->speedFactor  = 0.66f;
  c->walkToPoint  = 0;
  c->m_path[0]    = PathPoint{50, 120, 0, 0};
  g_calls.clear();
  agentdouble::Notify(kAgent, NOTIFY_LEG_REACHED, 2);
  char expected[96];
  snprintf(expected, sizeof(expected), "AgentMoveTo 5 (50,120,0) %g 0 3", (double)(0.66f * 0.8f));
  EXPECT_TRUE(Called(expected)) << testing::PrintToString(g_calls);
  // An old sequence number clears the queue and schedules a facing report.
  c->m_path[0] = PathPoint{1, 2, 0, 0};
  c->timerBits = 0;
  g_calls.clear();
  agentdouble::Notify(kAgent, NOTIFY_LEG_REACHED, 2);
  EXPECT_EQ(CallsStarting("AgentMoveTo"), 0u);
  EXPECT_TRUE(NoPoint(c->m_path[0]));
  EXPECT_EQ(c->moveSequence, 0u);
  EXPECT_EQ(c->timerBits, CHAR_TIMER_FACING_REPORT);
  // The last leg reached: the same.
  c->moveSequence = 9;
  c->timerBits    = 0;
  agentdouble::Notify(kAgent, NOTIFY_LEG_REACHED, 9);
  EXPECT_EQ(c->moveSequence, 0u);
  EXPECT_EQ(c->timerBits, CHAR_TIMER_FACING_REPORT);
}

TEST_F(CharWalk, StopClearsTheWalkAndTellsTheUi) {
  ASSERT_EQ(CharCliCharWalkToPoint(c, PathPoint{50, 120, 0, 0}), 1u);
  c->m_path[0] = PathPoint{100, 120, 0, 0};
  g_calls.clear();
  CharCliCharStop(c);
  EXPECT_TRUE(Called("AgentStop 5 1"));
  EXPECT_TRUE(Called("Broadcast 0x1000004f 0"));
  EXPECT_TRUE(NoPoint(c->m_path[0]));
  EXPECT_EQ(c->moveSequence, 0u);
}

TEST_F(CharWalk, TurningReportsOnceWhileStanding) {
  CharCliCharTurn(c, 0.5f);
  char expected[64];
  snprintf(expected, sizeof(expected), "AgentRotateTo 5 inf %g", (double)(0.5f * CHAR_TURN_RATE));
  EXPECT_TRUE(Called(expected));
  Records sent = sendtap::Take();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0][0], 62u);
  EXPECT_TRUE(std::isinf(sendtap::F(sent[0][1])) && sendtap::F(sent[0][1]) > 0);
  EXPECT_EQ(sendtap::F(sent[0][2]), 0.5f);
  CharCliCharTurn(c, 0.5f);
  EXPECT_TRUE(sendtap::Take().empty());
  // Left: -infinity at the same factor, a new report.
  CharCliCharTurn(c, -0.5f);
  sent = sendtap::Take();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_TRUE(std::isinf(sendtap::F(sent[0][1])) && sendtap::F(sent[0][1]) < 0);
  // Moving: the agent turns, nothing is reported.
  A().velocity = {0, 100};
  CharCliCharTurn(c, 1.0f);
  EXPECT_TRUE(sendtap::Take().empty());
  // Stopping the turn while standing reports the agent's own facing angle.
  A().velocity = {0, 0};
  g_calls.clear();
  CharCliCharTurn(c, 0);
  EXPECT_TRUE(Called("AgentStopRotation 5"));
  sent = sendtap::Take();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_NEAR(sendtap::F(sent[0][1]), std::atan2(0.8, 0.6), 1e-6);
  EXPECT_EQ(sendtap::F(sent[0][2]), 1.0f);
  // Dead or frozen: the input is dropped, nothing turns.
  for (int frozen = 0; frozen < 2; ++frozen) {
    c->m_status   = frozen ? 0u : (uint32_t)CHAR_STATUS_DEAD;
    c->m_flags    = frozen ? (c->m_flags | CHAR_FLAG_FROZEN) : c->m_flags;
    c->turnInput  = 0.7f;
    g_calls.clear();
    CharCliCharTurn(c, 1.0f);
    EXPECT_EQ(c->turnInput, 0);
    EXPECT_TRUE(g_calls.empty());
    EXPECT_TRUE(sendtap::Take().empty());
  }
}

// The facing report turns the agent toward the stored facing at a rate that
// falls with the angle below 60 degrees; below 0.1 of the rate nothing.
TEST_F(CharWalk, FacingReportRates) {
  // The agent faces (0.6, 0.8).
  const double agentAngle = std::atan2(0.8, 0.6);
  struct Case {
    double degrees, factor;  // 0: nothing
  } cases[] = {{90, 1.0}, {60, 1.0}, {30, 0.5}, {-45, 0.75}, {10, 10.0 / 60}, {5, 0}, {-3, 0}};
  for (const Case& k : cases) {
    const double target = agentAngle + k.degrees * kPi / 180;
    c->m_flags |= CHAR_FLAG_CAMERA_FACING;
    c->timerBits = 0;
    CharCliCharSetFacing(c, AgentVec2{(float)std::cos(target), (float)std::sin(target)});
    ASSERT_EQ(c->timerBits, CHAR_TIMER_FACING_REPORT);
    g_calls.clear();
    Fire(c->timerDue[0]);
    Records sent = sendtap::Take();
    if (k.factor == 0) {
      EXPECT_TRUE(sent.empty()) << k.degrees;
      EXPECT_EQ(CallsStarting("AgentRotateTo"), 0u) << k.degrees;
      continue;
    }
    ASSERT_EQ(sent.size(), 1u) << k.degrees;
    EXPECT_NEAR(sendtap::F(sent[0][1]), std::remainder(target, 2 * kPi), 1e-5) << k.degrees;
    EXPECT_NEAR(sendtap::F(sent[0][2]), k.factor, 1e-5) << k.degrees;
    EXPECT_EQ(CallsStarting("AgentRotateTo 5"), 1u);
  }
}

TEST_F(CharWalk, FacingReportWaitsAndIsRefused) {
  c->m_flags |= CHAR_FLAG_CAMERA_FACING;
  CharCliCharSetFacing(c, AgentVec2{-1, 0});
  // Scheduling twice keeps the first due time.
  agentdouble::g_time = 1100;
  CharCliCharSetFacing(c, AgentVec2{-1, 0});
  EXPECT_EQ(c->timerDue[0], 1250u);
  // Moving: scheduled again, nothing sent.
  A().velocity = {5, 0};
  Fire(1250);
  EXPECT_TRUE(sendtap::Take().empty());
  EXPECT_EQ(c->timerBits, CHAR_TIMER_FACING_REPORT);
  EXPECT_EQ(c->timerDue[0], 1500u);
  A().velocity = {0, 0};
  Fire(1500);
  EXPECT_EQ(sendtap::Take().size(), 1u);
  EXPECT_EQ(c->timerBits, 0u);
  EXPECT_EQ(c->timer.queueIndex, -1);  // nothing due: out of the queue
  // Without camera facing the report does nothing.
  c->m_flags &= ~CHAR_FLAG_CAMERA_FACING;
  CharCliCharSetFacing(c, AgentVec2{0, -1});
  Fire(c->timerDue[0]);
  EXPECT_TRUE(sendtap::Take().empty());
  // Camera facing on schedules a report, unless a cinematic plays.
  c->timerBits              = 0;
  agentdouble::g_cinematic  = true;
  CharCliCharSetCameraFacing(c, true);
  EXPECT_EQ(c->timerBits, 0u);
  agentdouble::g_cinematic = false;
  CharCliCharSetCameraFacing(c, true);
  EXPECT_EQ(c->timerBits, CHAR_TIMER_FACING_REPORT);
  // Not controlled: no scheduling.
  c->timerBits = 0;
  c->m_flags &= ~CHAR_FLAG_CONTROLLED;
  CharCliCharSetFacing(c, AgentVec2{1, 0});
  EXPECT_EQ(c->timerBits, 0u);
}

// Due times compare by signed difference: the timer re-arms at the earliest
// one across the clock's wrap, and only due bits run.
TEST_F(CharWalk, TimerBitsAcrossTheWrap) {
  agentdouble::g_time = 0xFFFFFF00u;
  c->m_flags |= CHAR_FLAG_CAMERA_FACING;
  CharCliCharSetFacing(c, AgentVec2{-1, 0});  // report due at 0xFFFFFFFA
  agentdouble::g_time = 0xFFFFFFC0u;
  CharCliCharStop(c);  // follow due at 0x24, after the wrap
  EXPECT_EQ(c->timerDue[0], 0xFFFFFFFAu);
  EXPECT_EQ(c->timerDue[1], 0x24u);
  EXPECT_EQ(LastTimerCall(), "AgentTimerSet 4294967290");
  g_calls.clear();
  Fire(0xFFFFFFFAu);
  EXPECT_EQ(sendtap::Take().size(), 1u);
  EXPECT_EQ(c->timerBits, CHAR_TIMER_FACING_FOLLOW);
  EXPECT_EQ(LastTimerCall(), "AgentTimerSet 36");
  // The follow chain goes on for 2 s after the last facing change.
  Fire(0x24);
  EXPECT_EQ(c->timerBits, CHAR_TIMER_FACING_FOLLOW);
  EXPECT_EQ(c->timerDue[1], 0x24u + 100);
  Fire(0xFFFFFFC0u + 2000);
  EXPECT_EQ(c->timerBits, 0u);
}

TEST_F(CharWalk, FacingFollowsTheWalk) {
  ASSERT_EQ(CharCliCharWalkToPoint(c, PathPoint{50, 120, 0, 0}), 1u);
  c->timerBits  = CHAR_TIMER_FACING_FOLLOW;
  A().velocity  = {30, 40};
  Fire(1100);
  EXPECT_FLOAT_EQ(c->facing.x, 0.6f);
  EXPECT_FLOAT_EQ(c->facing.y, 0.8f);
  EXPECT_EQ(c->lastFacingChange, 1100u);
  EXPECT_EQ(c->timerBits, CHAR_TIMER_FACING_REPORT | CHAR_TIMER_FACING_FOLLOW);
  // Key movement: the facing stays.
  c->walkToPoint = 0;
  c->timerBits   = CHAR_TIMER_FACING_FOLLOW;
  A().velocity   = {-1, 0};
  Fire(1200);
  EXPECT_FLOAT_EQ(c->facing.x, 0.6f);
}

TEST_F(CharWalk, StatusAndFreeze) {
  // Death halts the move and stops the turn; standing, the facing is reported.
  c->turnInput = 1;
  CharCliCharSetStatus(c, CHAR_STATUS_DEAD);
  EXPECT_TRUE(Called("AgentStop 5 0"));
  EXPECT_TRUE(Called("AgentStopRotation 5"));
  EXPECT_EQ(c->turnInput, 0);
  EXPECT_EQ(sendtap::Take().size(), 1u);
  EXPECT_EQ(c->m_status, CHAR_STATUS_DEAD);
  // Dead: nothing schedules; the end of death schedules nothing either.
  c->m_flags |= CHAR_FLAG_CAMERA_FACING;
  CharCliCharSetFacing(c, AgentVec2{-1, 0});
  CharCliCharSetStatus(c, 0);
  EXPECT_EQ(c->timerBits, 0u);
  // 0x100 halts only.
  g_calls.clear();
  CharCliCharSetStatus(c, CHAR_STATUS_NO_MOVE);
  EXPECT_EQ(g_calls, std::vector<std::string>{"AgentStop 5 0"});
  // Already set: nothing again.
  g_calls.clear();
  CharCliCharSetStatus(c, CHAR_STATUS_NO_MOVE | 1);
  EXPECT_TRUE(g_calls.empty());
  // Frozen: the turn input drops, nothing is sent; thawing schedules a report.
  c->turnInput = 0.5f;
  CharCliCharSetFrozen(c, true);
  EXPECT_EQ(c->turnInput, 0);
  EXPECT_TRUE(sendtap::Take().empty());
  CharCliCharSetFrozen(c, false);
  EXPECT_EQ(c->timerBits, CHAR_TIMER_FACING_REPORT);
}
}  // namespace
