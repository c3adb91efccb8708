// The realm's ways: around the outpost's yard (as worldgen places it), and a
// point asked for by the client (60) is walked to along them, never through
// the yard.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "base/rtl/testing/logcapture.h"
#include "engine/agent/agentmsgdesc.h"
#include "net/msg/msgconn.h"
#include "net/realm/realm.h"
#include "net/realm/realmagent.h"
#include "net/realm/realmauth.h"
#include "net/realm/realmpath.h"
#include "net/realm/testing/realmpipe.h"
#include "worldgen.inc"

namespace {

// The outpost's start point, and the house's yard about it (the first
// prop's outline), as worldgen placed them.
struct Outpost {
  float sx = (float)kWorldgenStarts[0].x, sy = (float)kWorldgenStarts[0].y;
  float hx = sx + kWorldgenProps[0].dx, hy = sy + kWorldgenProps[0].dy;
  float left = hx + kWorldgenPropsYard[0][0], bottom = hy + kWorldgenPropsYard[0][1];
  float right = hx + kWorldgenPropsYard[2][0], top = hy + kWorldgenPropsYard[2][1];
  // Whether a point lies inside the yard, more than a unit from its edge.
  bool Inside(float x, float y) const { return x > left + 1 && x < right - 1 && y > bottom + 1 && y < top - 1; }
  // Whether the segment passes inside the yard (sampled every half unit).
  bool Crosses(float ax, float ay, float bx, float by) const {
    const int steps = (int)(std::hypot(bx - ax, by - ay) * 2) + 1;
    for (int i = 0; i <= steps; ++i) {
      const float t = (float)i / (float)steps;
      if (Inside(ax + (bx - ax) * t, ay + (by - ay) * t))
        return true;
    }
    return false;
  }
};

uint32_t Ignore(const void*, void*) { return 1; }

// The moves (41) the client receives for the player's agent: their targets.
std::vector<RealmPoint> s_moves;
uint32_t RecordAgent(const void* msg, void*) {
  uint32_t id, agent;
  memcpy(&id, msg, 4);
  memcpy(&agent, static_cast<const uint8_t*>(msg) + 4, 4);
  if (id == 41 && agent == 100) {
    RealmPoint p;
    memcpy(&p, static_cast<const uint8_t*>(msg) + 8, 8);
    s_moves.push_back(p);
  }
  return 1;
}

struct RealmPath : testing::Test {
  void SetUp() override {
    ASSERT_STREQ(kWorldgenStarts[0].name, "outpost");
    RealmPathSetOutpostWalls();
  }
  void TearDown() override { RealmPathSetWalls({}); }
  Outpost o;
};

// 200 units north of the yard: the straight line from the start crosses it;
// the way turns at its north-west corner and ends at the target.
TEST_F(RealmPath, WayGoesAroundTheYard) {
  const float tx = o.hx, ty = o.top + 200;
  ASSERT_TRUE(o.Crosses(o.sx, o.sy, tx, ty));
  std::vector<RealmPoint> legs;
  ASSERT_TRUE(RealmPathFind(o.sx, o.sy, tx, ty, &legs));
  ASSERT_GE(legs.size(), 2u);
  EXPECT_EQ(legs.back().x, tx);
  EXPECT_EQ(legs.back().y, ty);
  float x = o.sx, y = o.sy;
  bool  nearCorner = false;
  for (const RealmPoint& p : legs) {
    EXPECT_FALSE(o.Crosses(x, y, p.x, p.y)) << p.x << ", " << p.y;
    nearCorner |= std::hypot(p.x - o.left, p.y - o.top) < 100;
    x = p.x, y = p.y;
  }
  EXPECT_TRUE(nearCorner);
  // A target in plain sight is one leg.
  ASSERT_TRUE(RealmPathFind(o.sx, o.sy, o.sx - 300, o.sy - 100, &legs));
  EXPECT_EQ(legs.size(), 1u);
}

// A start for a walk of a given offset across the yard's middle: the
// straight walk crosses the yard, neither end lies in it, and the way goes
// around it; an offset too short to clear the yard gives none.
TEST_F(RealmPath, StartsAcrossTheYard) {
  const float offsets[][2] = {{0, 900}, {-1100, 0}, {700, -700}, {150, 1000}, {300, 300}, {-250, 330}};
  for (const auto& d : offsets) {
    RealmPoint s;
    ASSERT_TRUE(RealmPathStartAcrossWall(d[0], d[1], &s)) << d[0] << ", " << d[1];
    const float tx = s.x + d[0], ty = s.y + d[1];
    EXPECT_TRUE(o.Crosses(s.x, s.y, tx, ty)) << d[0] << ", " << d[1];
    EXPECT_FALSE(o.Inside(s.x, s.y));
    EXPECT_FALSE(o.Inside(tx, ty));
    std::vector<RealmPoint> legs;
    ASSERT_TRUE(RealmPathFind(s.x, s.y, tx, ty, &legs));
    EXPECT_GE(legs.size(), 2u) << d[0] << ", " << d[1];
  }
  // Beside the yard: a walk east from there passes it by.
  RealmPoint beside;
  ASSERT_TRUE(RealmPathBesideWall(&beside));
  EXPECT_FALSE(o.Crosses(beside.x, beside.y, beside.x + 2000, beside.y));
  EXPECT_FALSE(o.Inside(beside.x, beside.y));
  RealmPoint s;
  EXPECT_FALSE(RealmPathStartAcrossWall(0, 500, &s));
  EXPECT_FALSE(RealmPathStartAcrossWall(0, 0, &s));
  EXPECT_FALSE(RealmPathStartAcrossWall(NAN, 900, &s));
  RealmPathSetWalls({});
  EXPECT_FALSE(RealmPathStartAcrossWall(0, 900, &s));
}

// No way from or to a point inside the yard, or with a value that is not a
// number; without walls every way is the straight line.
TEST_F(RealmPath, NoWayFromInsideAndStraightWithoutWalls) {
  std::vector<RealmPoint> legs;
  EXPECT_FALSE(RealmPathFind(o.hx, o.hy, o.sx, o.sy, &legs));
  EXPECT_FALSE(RealmPathFind(o.sx, o.sy, o.hx, o.hy, &legs));
  EXPECT_FALSE(RealmPathFind(NAN, o.sy, o.hx, o.top + 200, &legs));
  EXPECT_FALSE(RealmPathFind(o.sx, o.sy, INFINITY, 0, &legs));
  EXPECT_TRUE(legs.empty());
  RealmPathSetWalls({});
  ASSERT_TRUE(RealmPathFind(o.sx, o.sy, o.hx, o.top + 200, &legs));
  ASSERT_EQ(legs.size(), 1u);
  EXPECT_EQ(legs[0].x, o.hx);
}

// A U-shaped wall (open to the south) with the start inside its bowl and the
// target north of it: the way leaves the bowl, goes around one arm's outer
// corners, and is the shorter of the two sides.
TEST_F(RealmPath, WayLeavesABowlByTheShorterSide) {
  RealmPathSetWalls({{{0, 0}, {100, 0}, {100, 900}, {900, 900}, {900, 0}, {1000, 0}, {1000, 1000}, {0, 1000}}});
  std::vector<RealmPoint> legs;
  ASSERT_TRUE(RealmPathFind(300, 500, 300, 1300, &legs));
  ASSERT_GE(legs.size(), 3u);
  EXPECT_EQ(legs.back().y, 1300.0f);
  float x = 300, y = 500, length = 0, west = 0;
  for (const RealmPoint& p : legs)
    length += std::hypot(p.x - x, p.y - y), x = p.x, y = p.y, west = std::min(west, p.x);
  EXPECT_LT(west, 0.0f);  // around the west arm
  // Out of the bowl's mouth by the arm's inner corner, round its outer ones
  // (each pushed out by the clearance c on both axes), then to the target.
  const float c = kRealmPathClearance;
  const float expected =
      std::hypot(300 - (100 + c), 500 + c) + (100 + 2 * c) + (1000 + 2 * c) + std::hypot(300 + c, 300 - c);
  EXPECT_NEAR(length, expected, 0.5f);
}

// The client asks for the point north of the yard (60): the realm logs the
// way's legs and its copy of the player's agent walks them, tick by tick,
// around the yard to the point.
TEST_F(RealmPath, AgentWalksTheWayAroundTheYard) {
  realmtesting::Pipe pipe;
  realmtesting::RegisterGameChannel(Ignore);
  realmtesting::RegisterGameModules(Ignore);
  std::vector<MsgRecvRow> rows;
  for (const MsgSendRow& r : agentmsgdesc::kInRows)
    rows.push_back(MsgRecvRow{r.desc, r.count, RecordAgent});
  MsgRegisterProtocol(MSG_CHANNEL_GAME, nullptr, agentmsgdesc::kOutRows, agentmsgdesc::kOutCount, rows.data(),
                      (uint32_t)rows.size());
  s_moves.clear();
  RealmAcctReset();
  RealmWorldReset();
  RealmGameRegister();
  RealmAgentEnable(true);
  RealmConn* realm = realmtesting::OpenOutpost(pipe);
  ASSERT_TRUE(realm);
  MsgConn* client = realmtesting::Connect(pipe);
  ASSERT_TRUE(client);
  ASSERT_TRUE(realmtesting::Pump(pipe, realm, client));
  constexpr uint32_t kPlayerAgent = 100;
  float x, y;
  ASSERT_TRUE(RealmAgentServerPosition(kPlayerAgent, &x, &y));
  EXPECT_EQ(x, o.sx);
  EXPECT_EQ(y, o.sy);

  const float tx = o.hx, ty = o.top + 200;
  uint32_t    bits[2];
  memcpy(&bits[0], &tx, 4);
  memcpy(&bits[1], &ty, 4);
  LogCapture log;
  uintptr_t  request[] = {60, bits[0], bits[1], 0};
  MsgConnSendChecked(client, request, 4);
  MsgConnFlush(client);
  ASSERT_TRUE(realmtesting::Pump(pipe, realm, client));
  EXPECT_TRUE(log.Has(std::string(") a path of 2 legs")));
  std::vector<RealmPoint> legs;
  ASSERT_TRUE(RealmPathFind(o.sx, o.sy, tx, ty, &legs));
  float px = o.sx, py = o.sy;
  for (int tick = 0; tick < 600 && !(x == tx && y == ty); ++tick) {
    RealmAgentTick(realm, 1);
    ASSERT_TRUE(realmtesting::Pump(pipe, realm, client));
    ASSERT_TRUE(RealmAgentServerPosition(kPlayerAgent, &x, &y));
    EXPECT_FALSE(o.Crosses(px, py, x, y)) << "tick " << tick << ": " << x << ", " << y;
    px = x, py = y;
  }
  EXPECT_EQ(x, tx);
  EXPECT_EQ(y, ty);
  // The client was sent one move a leg, in order.
  ASSERT_EQ(s_moves.size(), legs.size());
  for (size_t i = 0; i < legs.size(); ++i) {
    EXPECT_EQ(s_moves[i].x, legs[i].x) << i;
    EXPECT_EQ(s_moves[i].y, legs[i].y) << i;
  }
  RealmAgentEnable(false);
  realmtesting::Close(client, realm);
}

}  // namespace
