// The agents over the map core's path (engine/map/testing/pathworld):
// records and worlds, motion and collision events, grid, notifications and
// timers, tracks and rate control, the API and the messages. Numbers come from testdata/gen_agent_cases.py.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "base/rtl/propctx.h"
#include "engine/agent/agent.h"
#include "engine/agent/agentint.h"
#include "engine/map/testing/pathworld.h"

using namespace agent;

namespace {

// What the tests keep of a notification. The owner pointer is left out, so a note stays comparable
// after its agent is gone.
struct Note {
  uint32_t code, agent, other, value;
  bool     operator==(const Note& o) const {
    return code == o.code && agent == o.agent && other == o.other && value == o.value;
  }
};
std::ostream& operator<<(std::ostream& os, const Note& n) {
  return os << "{" << n.code << " " << n.agent << " " << n.other << " " << n.value << "}";
}
// Notify and the tick hook are plain functions without a context argument, so what they record
// lives in globals; SetUp empties them before each test.
std::vector<Note>     g_notes;
std::vector<uint32_t> g_ticks;
void (*g_onNote)(const AgentNotification&);

// Records first and calls the test's hook after, so the note is already in the list when the hook
// posts another.
void Notify(const AgentNotification& n) {
  g_notes.push_back(Note{n.code, n.agent, n.targetAgent, n.value});
  if (g_onNote)
    g_onNote(n);
}
// The owner pointer is just the agent's index, which lets a test check the owner that AgentGetInfo
// returns.
AgentOwner Factory(uint32_t agent, uint32_t) { return AgentOwner{reinterpret_cast<void*>((uintptr_t)agent), Notify}; }

// An unpacked agent message.
struct Rec {
  std::vector<uint8_t> b;
  explicit Rec(uint32_t id) { U(id); }
  Rec& U(uint32_t v) {
    b.insert(b.end(), (uint8_t*)&v, (uint8_t*)&v + 4);
    return *this;
  }
  Rec& F(float v) {
    // Copies the bits, not the value, so NaN and the infinities arrive in the message unchanged.
    uint32_t u;
    memcpy(&u, &v, 4);
    return U(u);
  }
  uint32_t Send() { return AgentMsgDispatch(b.data(), nullptr); }
};

// The fields of creation message 32. The defaults make agent 1 of definition 1 standing at the
// origin with speed 100 and bounding radius 28; a test changes only what it is about.
struct Create {
  uint32_t index = 1, def = 1, flags = 1, facing = 1, team = 0;
  float    x = 0, y = 0, speed = 100, fraction = 1, bounding = 28, teamRadius = 0;
  uint32_t stopMove = 0, stopRot = 0, base = 0, detours = 0, targetAgent = 0;
  float    vx = 0, vy = 0, tx = 0, ty = 0, sx = 0, sy = 0;
  // The order of the calls is the message's layout: 28 words after the id. Moving or dropping one
  // shifts the fields behind it.
  uint32_t Send() const {
    return Rec(32)
        .U(index)
        .U(0x20000000 | index)
        .U(def)
        .U(flags)
        .F(x)
        .F(y)
        .U(0)
        .F(1)
        .F(0)
        .U(facing)
        .F(speed)
        .F(fraction)
        .F(bounding)
        .U(team)
        .F(teamRadius)
        .U(stopMove)
        .U(stopRot)
        .U(base)
        .U(detours)
        .F(vx)
        .F(vy)
        .F(tx)
        .F(ty)
        .U(0)
        .U(targetAgent)
        .F(sx)
        .F(sy)
        .U(0)
        .Send();
  }
};

// Orders a walk as the server does, with message 42 if there is a target agent and 41 otherwise.
// The server copy takes it at once; a test that wants the shown copy to follow must also call
// AgentAdvanceTime.
void Move(uint32_t agent, float x, float y, uint32_t target = 0) {
  if (target)
    Rec(42).U(agent).F(x).F(y).U(0).U(0).U(target).Send();
  else
    Rec(41).U(agent).F(x).F(y).U(0).U(0).Send();
}
// This and AdvanceServer drive one world's event queue alone, so a test can age one copy of an
// agent while the other's clock stands still.
void AdvanceShown(uint32_t ms) { Ctx()->world[WORLD_ASYNC].queue.Advance(ms); }
void AdvanceServer(uint32_t ms) { Ctx()->world[WORLD_SYNC].queue.Advance(ms); }
PathPoint ShownPos(uint32_t i) {
  PathPoint p;
  AgentGetPosition(&p, i);
  return p;
}

// The oracle's lines by their first word.
std::multimap<std::string, std::vector<double>> Cases() {
  // Several lines share a key, hence the multimap. The tests loop over all of it and pick their
  // key; the numbers after the key are that test's columns in order.
  std::multimap<std::string, std::vector<double>> out;
  std::ifstream                                   in(OV_AGENT_CASES);
  std::string                                     line;
  while (std::getline(in, line)) {
    std::istringstream s(line);
    std::string        key;
    s >> key;
    std::vector<double> v;
    double              d;
    while (s >> d)
      v.push_back(d);
    out.emplace(key, v);
  }
  return out;
}

class AgentTest : public testing::Test {
 protected:
  // The context comes first because Ctx() and the path data are reached through it. The
  // definitions must be registered before a creation message names them.
  void SetUp() override {
    m_ctx = PropContextCreate(PROP_CONTEXT_INTERACTIVE);
    PropContextSet(m_ctx);
    ASSERT_TRUE(pathworld::Open("open"));
    g_notes.clear();
    g_ticks.clear();
    g_onNote   = nullptr;
    g_tickHook = [](uint32_t id) { g_ticks.push_back(id); };
    AgentSetDefinition(1, Factory);
    AgentSetDefinition(2, Factory);
    AgentSetWorldBounds(-20000, -20000, 20000, 20000);
  }
  // Undoes SetUp in reverse: the agents are removed and their last notifications delivered while
  // the context, the map and the hook still exist.
  void TearDown() override {
    AgentsClear(true);
    g_tickHook = nullptr;
    pathworld::Close();
    PropContextSet(nullptr);
    PropContextDestroy(m_ctx);
  }
  PropContext* m_ctx = nullptr;
};

}  // namespace

TEST_F(AgentTest, CreationMakesBothCopiesAndNotifiesOnce) {
  Create c;
  c.index = 7, c.x = 100, c.y = 200;
  c.Send();
  ASSERT_TRUE(Find(WORLD_SYNC, 7) && Find(WORLD_ASYNC, 7));
  // Two copies are made, one in each world, but the owner hears of a single creation.
  EXPECT_EQ(g_notes, (std::vector<Note>{{NOTIFY_CREATE, 7, 0, 0}}));
  uint32_t kind;
  void*    owner;
  EXPECT_TRUE(AgentGetInfo(7, &kind, &owner));
  EXPECT_EQ(kind, 1u);
  EXPECT_EQ(owner, reinterpret_cast<void*>(7));
  EXPECT_TRUE(AgentIsValid(7));
  EXPECT_FLOAT_EQ(ShownPos(7).x, 100);
  EXPECT_FALSE(AgentIsValid(8));
  EXPECT_FALSE(AgentGetInfo(70000, &kind, &owner));
}

TEST_F(AgentTest, RemovalIsPendingUntilDelivered) {
  Create c;
  c.Send();
  Find(WORLD_SYNC, 1)->flags |= 0;  // present
  // Removal without delivery: AgentsClear without its advance flag.
  AgentsClear(false);
  // The agent stops being valid at the removal, yet its record can be queried until the destroy
  // notification is out. A null owner pointer asks for the kind alone.
  EXPECT_FALSE(AgentIsValid(1));
  uint32_t kind;
  EXPECT_TRUE(AgentGetInfo(1, &kind, nullptr));
  AgentsClear(false);  // a second removal does nothing
  // Advancing by 0 ms moves no clock but delivers what is pending, and only then are both copies
  // gone.
  AgentAdvanceTime(0);
  EXPECT_FALSE(AgentGetInfo(1, &kind, nullptr));
  EXPECT_EQ(Find(WORLD_ASYNC, 1), nullptr);
  EXPECT_EQ(g_notes.back(), (Note{NOTIFY_DESTROY, 1, 0, 0}));
  EXPECT_EQ(std::count_if(g_notes.begin(), g_notes.end(), [](const Note& n) { return n.code == NOTIFY_DESTROY; }),
            1);
}

TEST_F(AgentTest, ShortMoveEndsOneMillisecondLaterWithArrival) {
  Create c;
  c.Send();
  g_notes.clear();
  // Half a unit at speed 100 would take 5 ms to walk. So short a move ends after 1 ms instead,
  // with the agent put on its target.
  AgentMoveTo(1, PathPoint{0.5f, 0, 0, 0}, 1.0f, 1, 77);
  // Even the shortest move does not notify from inside the call; the arrival waits for the next
  // advance.
  EXPECT_TRUE(g_notes.empty());
  AdvanceShown(1);
  EXPECT_EQ(g_notes, (std::vector<Note>{{NOTIFY_LEG_REACHED, 1, 0, 77}}));
  EXPECT_FLOAT_EQ(ShownPos(1).x, 0.5f);
}

// Columns of "segment": distance, speed, milliseconds, where 1 ms is the least a move may last.
// Columns of "extrapolate": position, velocity, elapsed milliseconds, expected position.
TEST_F(AgentTest, SegmentDurationsAndExtrapolation) {
  for (auto [key, v] : Cases()) {
    if (key != "segment")
      continue;
    Create c;
    c.speed = (float)v[1];
    c.Send();
    AgentMoveTo(1, PathPoint{(float)v[0], 0, 0, 0}, 1.0f, 1, 0);
    const CAgent* a = Find(WORLD_ASYNC, 1);
    EXPECT_EQ(a->timeStopMovement - a->baseTime, (uint32_t)std::max(1.0, v[2])) << v[0] << " " << v[1];
    AgentsClear(true);
  }
  for (auto [key, v] : Cases()) {
    if (key != "extrapolate")
      continue;
    Create c;
    c.x = (float)v[0], c.y = (float)v[1];
    c.Send();
    CAgent* a = Find(WORLD_ASYNC, 1);
    // Writes the velocity straight into the record, without a move's events, so PositionAt is
    // tested by itself. It is zeroed again before the agent is removed.
    a->vx = (float)v[2], a->vy = (float)v[3];
    a->baseTime         = Now(WORLD_ASYNC);
    const PathPoint p   = PositionAt(a, a->baseTime + (uint32_t)v[4]);
    EXPECT_FLOAT_EQ(p.x, (float)v[5]);
    EXPECT_FLOAT_EQ(p.y, (float)v[6]);
    a->vx = a->vy = 0;
    AgentsClear(true);
  }
}

// Columns of "rotation": angle, rate, expected milliseconds.
TEST_F(AgentTest, RotationEndsWithNotificationSevenOrIsCancelledByAMove) {
  for (auto [key, v] : Cases()) {
    if (key != "rotation")
      continue;
    Create c;
    c.Send();
    AgentRotateTo(1, (float)v[0], (float)v[1], 5);
    const CAgent* a = Find(WORLD_ASYNC, 1);
    EXPECT_EQ(a->timeStopRotation - a->baseTime, (uint32_t)v[2]);
    AgentsClear(true);
  }
  Create c;
  c.Send();
  g_notes.clear();
  AgentRotateTo(1, PI_F / 2, PI_F, 9);
  // A quarter turn at pi radians a second takes 500 ms, so nothing may be reported at 499 and the
  // end must come at 500.
  AdvanceShown(499);
  EXPECT_TRUE(g_notes.empty());
  AdvanceShown(1);
  EXPECT_EQ(g_notes, (std::vector<Note>{{NOTIFY_TURN_DONE, 1, 0, 9}}));
  AgentVec2 d;
  AgentGetDirection(&d, 1);
  EXPECT_NEAR(d.x, 0, 1e-6);
  EXPECT_NEAR(d.y, 1, 1e-6);
  // A move meanwhile cancels a rotation silently.
  g_notes.clear();
  AgentRotateTo(1, 0, PI_F, 3);
  AgentMoveTo(1, PathPoint{1000, 0, 0, 0}, 1.0f, 0, 0);
  // The turn back would have ended after 500 ms, so its notification would show by now. The walk
  // of 1000 units needs 10 seconds and cannot add a note of its own.
  AdvanceShown(1000);
  EXPECT_TRUE(g_notes.empty());
  // Rates: clamped; 0 refused; +infinity turns without end.
  AgentStop(1, 0);
  // 100 is held down to 20 pi and 0.001 is raised to pi / 100. The rate 0 is refused outright, so
  // the previous rate is still there afterwards.
  AgentRotateTo(1, INFINITY, 100, 0);
  EXPECT_FLOAT_EQ(Find(WORLD_ASYNC, 1)->rotationRate, 62.831856f);
  AgentRotateTo(1, 1, 0.001f, 0);
  EXPECT_FLOAT_EQ(Find(WORLD_ASYNC, 1)->rotationRate, 0.03141593f);
  AgentRotateTo(1, 1, 0, 0);
  EXPECT_FLOAT_EQ(Find(WORLD_ASYNC, 1)->rotationRate, 0.03141593f);
}

// Columns of "cells": position, radius, first and last cell. Columns of "leave": position, radius,
// signed speed, milliseconds until the agent leaves its cells.
TEST_F(AgentTest, GridCellsAndLeavingTimes) {
  Grid g;
  GridSetDims(&g, CellRect{-10, -10, 10, 10});
  for (auto [key, v] : Cases()) {
    if (key == "cells") {
      const CellRect r = GridAgentRect(g, PathPoint{(float)v[0], 0, 0, 0}, (float)v[1]);
      EXPECT_EQ(r.x0, (int32_t)v[2]) << v[0];
      EXPECT_EQ(r.x1, (int32_t)v[3]) << v[0];
    }
  }
  for (auto [key, v] : Cases()) {
    if (key != "leave")
      continue;
    // Radius: spacing / 2 + bounding radius.
    Create c;
    // Half of the spacing of 56 is 28, which the agent adds by itself, so it is taken off the
    // listed radius here. The sign of the speed only picks the side on which the target lies.
    c.x = (float)v[0], c.bounding = (float)v[1] - 28, c.speed = (float)std::fabs(v[2]);
    c.Send();
    AgentMoveTo(1, PathPoint{v[2] > 0 ? 15000.0f : -15000.0f, 0, 0, 0}, 1.0f, 0, 0);
    const CAgent* a = Find(WORLD_ASYNC, 1);
    EXPECT_EQ(a->timeRadiusEvent - Now(WORLD_ASYNC), (uint32_t)v[3]) << v[0] << " " << v[2];
    AgentsClear(true);
  }
  // A map rectangle far beyond the byte range keeps its cells apart.
  AgentSetWorldBounds(300000, 300000, 310000, 310000);
  // (300000 - 1024) / 2048 is 145.98, so the first cell is 145, above the 127 that a signed byte
  // can hold.
  EXPECT_EQ(Ctx()->world[0].grid.dims.x0, (int32_t)std::floor((300000 - 1024) / 2048.0));
}

// Columns of "contact": position and velocity of the first agent, the same for the second, the
// combined radius, and the milliseconds until they touch.
TEST_F(AgentTest, ContactTimesAndCombinedRadii) {
  for (auto [key, v] : Cases()) {
    if (key != "contact")
      continue;
    // Two agents of different definitions: R = bA + bB.
    Create a;
    a.index = 1, a.bounding = (float)v[8] / 2, a.speed = (float)std::hypot(v[2], v[3]);
    a.x = (float)v[0], a.y = (float)v[1];
    a.Send();
    Create b;
    b.index = 2, b.def = 2, b.bounding = (float)v[8] / 2, b.x = (float)v[4], b.y = (float)v[5];
    b.speed = (float)std::hypot(v[6], v[7]);
    b.Send();
    // The second agent is set going first, so that the first one's contact time is worked out
    // against a moving neighbour. A target 100 seconds ahead along the velocity gives the listed
    // direction.
    if (v[6] || v[7])
      AgentMoveTo(2, PathPoint{(float)(v[4] + v[6] * 100), (float)(v[5] + v[7] * 100), 0, 0}, 1, 0, 0);
    AgentMoveTo(1, PathPoint{(float)(v[0] + v[2] * 100), (float)(v[1] + v[3] * 100), 0, 0}, 1, 0, 0);
    EXPECT_EQ(Find(WORLD_ASYNC, 1)->timeAgentEvent - Now(WORLD_ASYNC), (uint32_t)v[9]) << v[4];
    AgentsClear(true);
  }
  Create a, b;
  a.team = b.team = 5, a.teamRadius = b.teamRadius = 10, b.index = 2;
  a.Send(), b.Send();
  // With the same team token the two team radii count: 10 + 10 = 20. Once one token is 0 the
  // bounding radii and the spacing of 56 count instead, 112 in all.
  EXPECT_FLOAT_EQ(CombinedRadius(Find(0, 1), Find(0, 2)), 20);
  Find(0, 2)->teamToken = 0;
  EXPECT_FLOAT_EQ(CombinedRadius(Find(0, 1), Find(0, 2)), 28 + 28 + 56);
}

TEST_F(AgentTest, WalkingIntoTheTargetAgentArrives) {
  Create a, b;
  b.index = 2, b.x = 500;
  a.Send(), b.Send();
  g_notes.clear();
  Find(WORLD_ASYNC, 1)->moveCookie = 4;
  Move(1, 1000, 0, 2);  // server copy only
  // The shown copy is steered directly, with agent 2 as its target agent. Touching that agent
  // counts as arrival, although the point 1000 lies beyond it.
  MoveTo(Find(WORLD_ASYNC, 1), PathPoint{1000, 0, 0, 0}, 2, false, 0);
  AdvanceShown(5000);
  ASSERT_FALSE(g_notes.empty());
  EXPECT_EQ(g_notes[0], (Note{NOTIFY_LEG_REACHED, 1, 2, 4}));
  // The walker stops at the combined radius, 28 + 28 + 56 = 112 short of 500, so at 388. At speed
  // 100 that takes 3.88 seconds, within the 5 advanced.
  EXPECT_NEAR(ShownPos(1).x, 500 - 112, 0.2);
}

TEST_F(AgentTest, SeventhDetourIsNotTaken) {
  // An agent that has taken six detours toward its target and is touching
  // another agent ahead stops with notification 4.
  Create b;
  // The other agent stands 100 ahead, inside the combined radius of 112, so contact exists from
  // the start.
  b.index = 2, b.x = 100;
  b.Send();
  Create a;
  // Creates the agent in the middle of a walk toward 5000. The detour count comes with the
  // creation message, so the test need not walk six detours first.
  a.stopMove = 100000, a.detours = 6, a.vx = 100, a.tx = 5000, a.sx = 5000;
  a.Send();
  Find(WORLD_ASYNC, 1)->moveCookie = 11;
  AdvanceShown(1);
  EXPECT_EQ(g_notes.back(), (Note{NOTIFY_MOVE_ENDED, 1, 0, 11}));
  EXPECT_FALSE(Find(WORLD_ASYNC, 1)->IsMoving());
  // A seventh detour around an obstacle of the map is not taken either: the
  // segment goes on with no map event.
  AgentsClear(true);
  ASSERT_TRUE(pathworld::Open("post300"));  // radius 50 at (300, 0)
  // From 230 the post's centre is 70 away, less than its radius plus the agent's, 50 + 28 = 78, so
  // the agent already touches it.
  a.detours = 6, a.x = 230, a.flags = 1;
  a.Send();
  AdvanceShown(1);
  const CAgent* s = Find(WORLD_ASYNC, 1);
  EXPECT_TRUE(s->IsMoving());
  // A time of 0 stands for no event planned.
  EXPECT_EQ(s->timeMapEvent, 0u);
}

TEST_F(AgentTest, DetourAroundABarrierReachesTheTarget) {
  ASSERT_TRUE(pathworld::Open("post600"));  // radius 40 at (600, 0)
  Create a;
  a.Send();
  g_notes.clear();
  AgentMoveTo(1, PathPoint{1500, 0, 0, 0}, 1.0f, 1, 21);
  // The post lies on the straight line, so reaching the target proves a way around it. The direct
  // walk would take 15 seconds; 30 leave room for the detour.
  AdvanceShown(30000);
  ASSERT_FALSE(g_notes.empty());
  EXPECT_EQ(g_notes.back(), (Note{NOTIFY_LEG_REACHED, 1, 0, 21}));
  EXPECT_FLOAT_EQ(ShownPos(1).x, 1500);
}

TEST_F(AgentTest, NotificationPassesAndTimerRepetitions) {
  Create c;
  c.Send();
  g_notes.clear();
  // A function that posts while it runs in the second pass sees that
  // delivered in the next delivery.
  g_onNote = [](const AgentNotification& n) {
    // Only value 1 makes the hook post, and it posts value 2, so the chain ends after one further
    // note.
    if (n.code == NOTIFY_RELATION && n.value == 1)
      NotifyPost(NOTIFY_RELATION, Find(WORLD_ASYNC, 1), nullptr, 2);
  };
  NotifyPost(NOTIFY_RELATION, Find(WORLD_ASYNC, 1), nullptr, 1);
  NotifyDeliver();
  // The note posted by the hook is queued but not yet delivered: one is recorded and the queue is
  // not empty.
  EXPECT_EQ(g_notes.size(), 1u);
  EXPECT_FALSE(NotifyEmpty());
  NotifyDeliver();
  EXPECT_EQ(g_notes.size(), 2u);
  EXPECT_TRUE(NotifyEmpty());
  g_onNote = nullptr;
  // A timer that keeps rescheduling itself at now stops firing for this
  // advance and goes on at the next.
  static uint32_t s_fired;
  // The timer's functions are plain function pointers and cannot capture, so the counter is static
  // and is reset here by hand.
  s_fired = 0;
  static AgentTimerOps ops = {nullptr, [](AgentTimer* t) {
                                ++s_fired;
                                AgentTimerSet(t, AgentGetTime());
                              }};
  // The queue keeps a pointer to this local timer, so it must be removed before the test returns;
  // it never stops rescheduling itself.
  AgentTimer t = {&ops, 0, -1};
  AgentTimerSet(&t, AgentGetTime());
  AdvanceServer(0);
  // One advance fires this timer at most 4095 times; without the limit, AdvanceServer(0) would not
  // return.
  EXPECT_EQ(s_fired, 0xFFFu);
  AdvanceServer(5);
  EXPECT_GT(s_fired, 0xFFFu);
  AgentTimerRemove(&t);
  EXPECT_EQ(t.queueIndex, -1);
}

// Columns of "rates": the clock difference, then the time that each frame should advance the shown
// world by. Frames alternate between 16 and 17 ms.
TEST_F(AgentTest, RateControlAndTickMessages) {
  for (auto [key, v] : Cases()) {
    if (key != "rates")
      continue;
    // The elapsed time and the tick messages sent so far belong to the context, so each case
    // starts from a fresh one.
    TearDown();
    SetUp();
    Ctx()->clockDifference = (int32_t)v[0];
    uint32_t frame         = 0;
    for (size_t i = 1; i < v.size(); ++i, ++frame)
      EXPECT_EQ(TrackRate(frame % 2 ? 17 : 16), (uint32_t)v[i]) << "difference " << v[0] << " frame " << frame;
    // Tick message 10 goes out once, not with each frame.
    EXPECT_EQ(g_ticks, (std::vector<uint32_t>{10}));
  }
  // 20/32 at 2000 ms, a stop at 3250, then message 30 and the next frame 11.
  TearDown();
  SetUp();
  TrackRate(2000);
  EXPECT_EQ(TrackRate(32), 20u);
  // 2000 + 32 + 1218 makes 3250 ms without word from the server. There a frame of 32 ms advances
  // the shown world by nothing.
  TrackRate(1218);
  EXPECT_EQ(TrackRate(32), 0u);
  Rec(30).U(0).Send();
  AgentAdvanceTime(16);
  EXPECT_EQ(g_ticks, (std::vector<uint32_t>{10, 11}));
}

// The clock difference is the server's time less the shown time. Message 30 moves only the
// server's clock, as long as the difference stays within bounds.
TEST_F(AgentTest, ServerTimeDifferences) {
  Rec(30).U(1000).Send();
  EXPECT_EQ(Ctx()->clockDifference, 1000);
  EXPECT_EQ(Now(WORLD_ASYNC), 0u);
  Rec(30).U(1).Send();
  // A difference of exactly 1000 ms was left alone; at 1001 the shown clock jumps to the server's
  // and the difference is 0 again.
  EXPECT_EQ(Ctx()->clockDifference, 0);
  EXPECT_EQ(Now(WORLD_ASYNC), 1001u);
  // The shown world far ahead goes round.
  AdvanceShown(10001);
  Rec(30).U(0).Send();
  // A clock never runs backward: the shown one is sent forward by 0x7FFFFFFF, and the unsigned sum
  // may pass 2^31.
  EXPECT_EQ(Now(WORLD_ASYNC), 1001u + 10001u + 0x7FFFFFFFu);
  // A negative time is dropped; 31 sets both clocks.
  Rec(30).U(0x80000000).Send();
  EXPECT_EQ(Now(WORLD_SYNC), 1001u);
  Rec(31).U(5000).Send();
  EXPECT_EQ(Now(WORLD_SYNC), 5000u);
  EXPECT_EQ(Now(WORLD_ASYNC), 5000u);
}

TEST_F(AgentTest, TracksSteerWithinTwentyFiveAndSnapBeyond) {
  for (float offset : {25.0f, 26.0f}) {
    Create c;
    c.Send();
    // The server copy stands at the origin; the shown copy is put aside.
    CAgent* a = Find(WORLD_ASYNC, 1);
    Teleport(a, PathPoint{offset, 0, 0, 0});
    // Gives the shown copy back to the server's track, since a client-controlled agent would not
    // be pulled to it.
    Ctx()->tracks.states[1].clientControlled = false;
    Move(1, 0, 0);  // records the server copy standing
    AgentAdvanceTime(0);
    // 25 units is the last distance that is left to steering, so the copy stays where it was. At
    // 26 it is put on the server's position at once.
    EXPECT_FLOAT_EQ(ShownPos(1).x, offset == 25.0f ? 25.0f : 0.0f) << offset;
    AgentsClear(true);
  }
  // A server copy walking away: the shown copy follows toward its end.
  Create c;
  c.Send();
  Move(1, 3000, 0);
  AgentAdvanceTime(16);
  EXPECT_TRUE(Find(WORLD_ASYNC, 1)->IsMoving());
  EXPECT_FLOAT_EQ(Find(WORLD_ASYNC, 1)->targetPoint.x, 3000);
}

// A server move either leaves the client's own walk in place or ends its control of the agent. The
// second agent shows that a rejection reaches beyond the agent concerned.
TEST_F(AgentTest, ControlledPredictionAcceptedOrRejected) {
  Create a, b;
  b.index = 2, b.x = 5000;
  a.Send(), b.Send();
  // The player walks agent 1; the server follows with facing code 9: kept.
  AgentMoveTo(1, PathPoint{1000, 0, 0, 0}, 1.0f, 1, 0);
  Rec(43).U(1).F(1).U(9).Send();
  Move(1, 3000, 3000);
  EXPECT_TRUE(Ctx()->tracks.states[1].clientControlled);
  // The server's target of 3000, 3000 did not replace the client's own.
  EXPECT_FLOAT_EQ(Find(WORLD_ASYNC, 1)->targetPoint.x, 1000);
  // Far off the prediction: rejected, every shown copy refreshed.
  Move(2, 5000, 2000);
  Rec(43).U(1).F(1).U(1).Send();
  Rec(44).U(1).F(-9000).F(0).U(0).Send();
  AgentMoveTo(1, PathPoint{1000, 0, 0, 0}, 1.0f, 1, 0);
  Find(WORLD_SYNC, 1)->point.y = 3000;  // the server's copy is elsewhere
  Move(1, -9000, 5000);
  EXPECT_FALSE(Ctx()->tracks.states[1].clientControlled);
  EXPECT_FLOAT_EQ(Find(WORLD_ASYNC, 1)->targetPoint.y, 5000);
  EXPECT_FLOAT_EQ(Find(WORLD_ASYNC, 2)->targetPoint.y, 2000);
}

TEST_F(AgentTest, MoveToComparesTheLowFourBitsOfTheFacingCode) {
  Create c;
  c.Send();
  AgentMoveTo(1, PathPoint{500, 0, 0, 0}, 1.0f, 0x13, 0);
  // 0x13 is stored as its low four bits, 3.
  EXPECT_EQ(Find(WORLD_ASYNC, 1)->facingCode, 3u);
  CAgent* a = Find(WORLD_ASYNC, 1);
  // The stale mark is cleared by hand, here and after the next call, so that the final check can
  // tell whether the last move set it again. Its code and fraction equal the stored ones, so it
  // must not.
  a->flags &= ~INTERNAL_FLAG_MOVEMENT_STALE;
  SetSpeedFractionAndFacing(a, 1.0f, 3);
  a->flags &= ~INTERNAL_FLAG_MOVEMENT_STALE;
  AgentMoveTo(1, PathPoint{600, 0, 0, 0}, 1.0f, 3, 0);
  EXPECT_EQ(a->flags & INTERNAL_FLAG_MOVEMENT_STALE, 0u);
}

// The agent faces (1, 0) and is given the direction (0, 1). Code 1 takes the direction itself, 4
// its opposite and 8 the direction turned a quarter to the left, (-1, 0); 0 and 10 end at the
// starting facing.
TEST_F(AgentTest, FacingCodes) {
  struct Case {
    uint32_t code;
    float    x, y;
  } cases[] = {{0, 1, 0}, {10, 1, 0}, {1, 0, 1}, {4, 0, -1}, {7, 1, 0}, {8, -1, 0}};
  Create c;
  c.Send();
  for (const Case& k : cases) {
    CAgent* a = Find(WORLD_ASYNC, 1);
    // The facing is reset for each case, as some codes are expected to end where they began.
    a->fx = 1, a->fy = 0;
    SetFacing(a, 0, 1, k.code);
    EXPECT_NEAR(a->fx, k.x, 1e-6) << k.code;
    EXPECT_NEAR(a->fy, k.y, 1e-6) << k.code;
  }
}

// Server faults: each is dropped or made sound, logged, never fatal.
TEST_F(AgentTest, ServerFaultsAreRefusedOrMadeSound) {
  Create c;
  c.Send();
  // Unknown, refused and empty indices; a second creation in a taken slot.
  for (uint32_t id : {33u, 36u, 38u, 40u, 45u, 47u})
    EXPECT_EQ(Rec(id).U(99).U(0).U(0).U(0).Send(), 1u);
  // The dispatcher answers 1 for a refused message as well, so the return value does not tell
  // whether anything was changed.
  EXPECT_EQ(Rec(33).U(0xFFFFFFFF).Send(), 1u);
  Create big;
  big.index = 0x10000;
  big.Send();
  EXPECT_EQ(Find(WORLD_SYNC, 0x10000), nullptr);
  // The index is refused before the agent table grows to hold it.
  EXPECT_LT(Ctx()->world[0].agents.size(), 0x10001u);
  Create again;
  again.x = 999;
  again.Send();
  // The agent already in the slot is kept; the second creation does not move it to 999.
  EXPECT_FLOAT_EQ(Find(WORLD_SYNC, 1)->point.x, 0);
  // An unregistered definition; a team radius above the bounding radius.
  Create undefined;
  // SetUp registers definitions 1 and 2 only, so nothing can supply an owner for 5.
  undefined.index = 3, undefined.def = 5;
  undefined.Send();
  EXPECT_EQ(Find(WORLD_SYNC, 3), nullptr);
  Create team;
  team.index = 4, team.teamRadius = 500, team.x = 3000;
  team.Send();
  EXPECT_FLOAT_EQ(Find(WORLD_SYNC, 4)->teamRadius, 28);
  // Not-finite floats; target angles may be infinite.
  Create nan;
  nan.index = 5, nan.x = NAN;
  nan.Send();
  EXPECT_EQ(Find(WORLD_SYNC, 5), nullptr);
  Rec(41).U(1).F(INFINITY).F(0).U(0).U(0).Send();
  EXPECT_FALSE(Find(WORLD_SYNC, 1)->IsMoving());
  // The rate of 0 is raised to the least rate, pi / 100, when it comes by message, while
  // AgentRotateTo refuses it.
  Rec(46).U(1).F(INFINITY).F(0).Send();
  EXPECT_TRUE(Find(WORLD_SYNC, 1)->IsRotating());
  EXPECT_FLOAT_EQ(Find(WORLD_SYNC, 1)->rotationRate, 0.03141593f);
  // Ends the endless turn, so that the next check can only pass through the rotation that follows.
  Rec(45).U(1).Send();
  // An angle far out of range is reduced, not stepped without end.
  Rec(46).U(1).F(-1.3e36f).F(1).Send();
  EXPECT_TRUE(Find(WORLD_SYNC, 1)->IsRotating());
  EXPECT_LE(std::fabs(Find(WORLD_SYNC, 1)->targetAngle), PI_F);
  Rec(45).U(1).Send();
  // Points outside the world are held inside it.
  Rec(41).U(1).F(1e9f).F(-1e9f).U(0).U(0).Send();
  // The bounds of 20000 widened by 1024 units give 21024.
  EXPECT_FLOAT_EQ(Find(WORLD_SYNC, 1)->targetPoint.x, 21024);
  EXPECT_FLOAT_EQ(Find(WORLD_SYNC, 1)->targetPoint.y, -21024);
  Rec(44).U(1).F(-1e9f).F(0).U(0).Send();
  EXPECT_FLOAT_EQ(Find(WORLD_SYNC, 1)->point.x, -21024);
  // 43: fraction clamped, code masked; 39: a negative speed is 0; 37: a zero
  // direction keeps the facing.
  Rec(43).U(1).F(50).U(0xF3).Send();
  EXPECT_FLOAT_EQ(Find(WORLD_SYNC, 1)->speedFraction, 1);
  // 0xF3 keeps its low four bits, 3, and the fraction of 50 is held to 1. A fraction of 0 is
  // raised to 0.01, so a moving agent does not come to a standstill through it.
  EXPECT_EQ(Find(WORLD_SYNC, 1)->facingCode, 3u);
  Rec(43).U(1).F(0).U(1).Send();
  EXPECT_FLOAT_EQ(Find(WORLD_SYNC, 1)->speedFraction, 0.01f);
  Rec(39).U(1).F(-5).Send();
  EXPECT_FLOAT_EQ(Find(WORLD_SYNC, 1)->maxSpeed, 0);
  CAgent* s = Find(WORLD_SYNC, 1);
  // Sets a known facing first. Scaling a zero direction to unit length would divide by zero and
  // leave NaN, which the last check rules out.
  s->fx = 0, s->fy = 1;
  Rec(37).U(1).F(0).F(0).U(1).Send();
  EXPECT_FLOAT_EQ(s->fy, 1);
  EXPECT_FALSE(std::isnan(s->fx));
}

TEST_F(AgentTest, SpeedZeroStandsUntilASpeedArrives) {
  Create c;
  c.speed = 0;
  c.Send();
  Move(1, 1000, 0);
  CAgent* s = Find(WORLD_SYNC, 1);
  EXPECT_FALSE(s->IsMoving());
  // The target is kept although no walk can start, and the later speed message sets off toward it:
  // 1000 units at speed 100 are 10000 ms.
  EXPECT_FLOAT_EQ(s->targetPoint.x, 1000);
  Rec(39).U(1).F(100).Send();
  EXPECT_TRUE(s->IsMoving());
  EXPECT_EQ(s->timeStopMovement - s->baseTime, 10000u);
}

TEST_F(AgentTest, LongDurationsAreCapped) {
  Create c;
  c.speed = 0.0001f;
  c.Send();
  Move(1, 20000, 0);
  CAgent* s = Find(WORLD_SYNC, 1);
  // 20000 units at 0.0001 a second would take 2 * 10^11 ms, more than 32 bits hold, so the
  // duration is cut to EVENT_MAX_MS.
  EXPECT_EQ(s->timeStopMovement - s->baseTime, EVENT_MAX_MS);
  AdvanceServer(1000);
  EXPECT_TRUE(s->IsMoving());
}

TEST_F(AgentTest, ServerOrderFaults) {
  // 38 toggling invisibility while moving updates the grid links.
  Create c;
  c.Send();
  Move(1, 3000, 0);
  Rec(38).U(1).U(1 | AGENT_FLAG_INVISIBLE).Send();
  CAgent* s = Find(WORLD_SYNC, 1);
  EXPECT_TRUE(s->IsMoving());
  // An invisible agent leaves the collision cells but stays in the visibility cells, and its walk
  // goes on.
  EXPECT_TRUE(s->cells[LINK_COLLISION].Empty());
  EXPECT_FALSE(s->cells[LINK_VISIBILITY].Empty());
  // 43 without its 41: the stale agent moves on at the new speed.
  Rec(43).U(1).F(0.5f).U(1).Send();
  // Runs to the moment the agent leaves its cells, where the new fraction takes effect: 0.5 of
  // speed 100 gives 50.
  AdvanceServer(s->timeRadiusEvent - Now(WORLD_SYNC));
  EXPECT_FLOAT_EQ(std::hypot(s->vx, s->vy), 50);
  // A creation with both stop times and no persistent rotation, and stop
  // times already past.
  AdvanceServer(100000);
  Create m;
  // Both stop times are 10 ms, while the server's clock has already passed 100000.
  m.index = 2, m.x = 5000, m.stopMove = 10, m.stopRot = 10, m.vx = 100, m.tx = 6000, m.sx = 6000;
  m.Send();
  CAgent* b = Find(WORLD_SYNC, 2);
  EXPECT_FALSE(b->IsRotating());
  // A stop time in the past is moved up to now, so an advance by 0 ms is enough to end the walk.
  EXPECT_EQ(b->timeStopMovement, Now(WORLD_SYNC));
  AdvanceServer(0);
  EXPECT_FALSE(b->IsMoving());
  // Pending notifications are delivered before 31 sets the clocks.
  g_notes.clear();
  NotifyPost(NOTIFY_RELATION, Find(WORLD_ASYNC, 1), nullptr, 3);
  Rec(31).U(7).Send();
  // The note was delivered within the message itself; no advance was needed.
  EXPECT_EQ(g_notes.size(), 1u);
}

TEST_F(AgentTest, HistoryIsBoundedUnderAFloodOfMoves) {
  Create c;
  c.Send();
  // The shown world is not advanced between the moves, so nothing uses up the recorded history and
  // only its own limit keeps it from growing.
  for (int i = 0; i < 300000; ++i)
    Move(1, (float)(i % 5000), (float)(i % 7));
  EXPECT_LE(Ctx()->tracks.blocks.size(), HISTORY_MAX_BLOCKS);
  // The first advance afterwards must cope with a history that could not keep all the moves.
  AgentAdvanceTime(16);
  EXPECT_TRUE(AgentIsValid(1));
}

TEST_F(AgentTest, PositionCheckLogsOnlyAMismatch) {
  Create c;
  c.x = 10, c.y = 20;
  c.Send();
  uint32_t words[2];
  // The check word of message 35 is the bit pattern of x combined with that of y by exclusive or,
  // taken from the server copy.
  memcpy(&words[0], &Find(0, 1)->point.x, 4);
  memcpy(&words[1], &Find(0, 1)->point.y, 4);
  EXPECT_EQ(Rec(35).U(1).U(words[0] ^ words[1]).Send(), 1u);
  AgentSuppressSyncLog();
  // For 10 and 20 the two patterns differ, so the word 0 is a mismatch. The message still counts
  // as handled; only the log would tell, and that is now silenced.
  EXPECT_EQ(Rec(35).U(1).U(0).Send(), 1u);
  // 34: agent 0 clears; an index without an agent does nothing.
  Rec(34).U(9).U(1).Send();
  // The notification carries agent 1 both as the agent concerned and as the other agent, with the
  // server's value 1.
  Rec(34).U(1).U(1).Send();
  EXPECT_EQ(g_notes.back(), (Note{NOTIFY_CONTROL, 1, 1, 1}));
  Rec(34).U(0).U(0).Send();
  EXPECT_FALSE(AgentIsValid(1));
}
