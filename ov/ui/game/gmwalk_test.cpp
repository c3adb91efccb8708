// Walking on doubles of its neighbours: scenarios of input, clock and
// updates, and the requests walking makes, against the model of
// testdata/gen_walk_cases.py.
#include "ov/ui/game/gmwalk.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "base/rtl/time.h"
#include "engine/gr/gr.h"
#include "engine/map/mapdata.h"
#include "engine/map/mapquery.h"
#include "engine/map/path.h"
#include "ov/agentview/avapi.h"
#include "ov/char/charcli.h"
#include "ov/char/cli/charrequest.h"
#include "ov/ui/game/gmcam.h"

namespace {

// Player 7 plus the 100 that CharCliGetPlayerAgent adds; the double of AvValidate refuses other
// agents.
constexpr uint32_t kAgent = 107;

// What the doubles answer and what they heard. Tests set the fields, drive the walking functions
// and compare the log, which holds one line per call in call order.
struct Doubles {
  uint32_t                 now = 1000;
  AgentVec2                pos{0, 0};
  AgentVec2                facing{0, 1};
  GrPoint3                 look{0, 1, -0.5f};
  bool                     hold = false, busy = false;
  // The character client's stop broadcasts the walk's end, which the game
  // view answers with a suspend (inside walking's own update).
  bool                     stopSuspends = false;
  // Holds action ids; the key doubles translate to and from OS keys.
  std::set<uint32_t>       keysDown;
  std::vector<std::string> log;
};
Doubles g;

void Log(const char* fmt, ...) {
  char    buf[256];
  va_list ap;
  va_start(ap, fmt);
  vsnprintf(buf, sizeof buf, fmt, ap);
  va_end(ap);
  g.log.emplace_back(buf);
}

}  // namespace

// ---- the neighbours ----
uint32_t TimeGetMs() { return g.now; }
uint32_t CharCliGetPlayerAgent(uint32_t player) { return player ? player + 100 : 0; }
bool     AvValidate(uint32_t agent) { return agent == kAgent; }
void     AgentGetPosition(PathPoint* out, uint32_t) { *out = PathPoint{g.pos.x, g.pos.y, 0, 0}; }
void     CharCliGetControlledFacing(AgentVec2* dir) { *dir = g.facing; }
// Stores the facing as well as logging it, so the next update reads back what walking set.
void     CharCliSetControlledFacing(AgentVec2 dir) {
  g.facing = dir;
  Log("face %.6f %.6f", (double)dir.x, (double)dir.y);
}
void CharCliWalkDirection(AgentVec2 dir, float scale, float forward, float strafe, uint32_t send) {
  Log("dir %.6f %.6f %g %g %g %u", (double)dir.x, (double)dir.y, (double)scale, (double)forward, (double)strafe,
      send);
}
void CharCliWalkToPoint(const PathPoint& p) { Log("point %g %g %u", (double)p.x, (double)p.y, p.map); }
void CharCliMoveToPoint(const PathPoint& p) { Log("place %g %g", (double)p.x, (double)p.y); }
void CharCliSetTurnRate(float rate) { Log("turn %.6f", (double)rate); }
void CharCliStop() {
  // Logged before the suspend, so lines from the nested update come after the stop that caused
  // them.
  Log("stop");
  if (g.stopSuspends)
    WalkSuspend();
}
bool CharCliControlledIsBusy() { return g.busy; }
bool GmCamGetHold() { return g.hold; }
void GmCamResetTurnFollow() { Log("turnfollow"); }
void GmCamGetLookVector(GrPoint3* v, bool) { *v = g.look; }
void GmCamSetMode(uint32_t mode, bool on) { Log("cam %u %d", mode, on ? 1 : 0); }
// A zero offset leaves g.busy as the one thing that can block a turn on the spot.
void AvGetAgentOffset(float offset[3], uint32_t) { offset[0] = offset[1] = offset[2] = 0; }
void AvSetTargetCursor(const GrPoint3& p) { Log("marker %g %g", (double)p.x, (double)p.y); }
// A vertical eye ray over (1000 x, 1000 y); the ground is everywhere below
// x = 5000.
void GrTransformUnprojectPoint(GrPoint3* out, float x, float y, bool atFar) {
  *out = GrPoint3{1000 * x, 1000 * y, atFar ? -500.0f : 500.0f};
}
bool MapIntersectSegment(const GrPoint3& start, const GrPoint3&, GrPoint3* hit, uint32_t* portal) {
  // The unprojection multiplies by 1000, so a screen x of 5 or more misses the ground.
  if (start.x >= 5000)
    return false;
  *hit    = GrPoint3{start.x, start.y, 0};
  *portal = 0;
  return true;
}
const MapMissionStart* MapGetStartPoint(uint32_t type, uint32_t index) {
  static const MapMissionStart kStarts[] = {{10, 20, 0, 0}, {-30, 40, 0, 0}};
  return type == 1 && index < 2 ? &kStarts[index] : nullptr;
}
void FrameRegisterKey(FrameId, uint32_t key, uint32_t flags) { Log("key %u %u", key, flags); }
// The OS key of an action is the action plus 1000.
bool FrameEnumKeyMappings(uint32_t key, uint32_t* index, uint32_t* osKey) {
  // Each action has one mapping: the first call moves the index to 1 and the second ends the
  // enumeration.
  if (*index)
    return false;
  *index = 1;
  *osKey = key + 1000;
  return true;
}
bool FrameIsKeyDown(uint32_t osKey) { return g.keysDown.count(osKey - 1000) != 0; }

namespace {

// One scripted input: the operation's name as Play knows it, and its arguments as plain numbers.
struct Step {
  const char*         op;
  std::vector<double> a;
};
// A scenario's inputs and the log the model expects from them.
struct Case {
  const char*              name;
  std::vector<Step>        steps;
  std::vector<std::string> log;
};
const Case kCases[] = {
#include "gmwalk_cases.inc"
};

// A scenario starts as the model's: walking disabled, the doubles as new,
// the clock 10 s on (the walk state kept past a disable carries over).
void Begin() {
  // Runs before the doubles are replaced, so the camera calls it may make land in the old log and
  // are dropped with it.
  WalkDisable();
  // Kept aside because fresh doubles would set the clock back to 1000, behind the times walking
  // has stored.
  const uint32_t now = g.now;
  g                  = Doubles{};
  g.now              = now + 10000;
}

// Applies one step either to walking or to the doubles. An unknown name fails the test but returns
// from here only, so the scenario runs on.
void Play(const Step& s) {
  const std::string op = s.op;
  // Uses at, so a step with too few arguments throws instead of reading past the end.
  auto              f  = [&](size_t i) { return (float)s.a.at(i); };
  if (op == "enable") WalkEnable((uint32_t)s.a[0]);
  else if (op == "tap") WalkSetDoubleTap(s.a[0] != 0);
  else if (op == "tick") g.now += (uint32_t)s.a[0];
  else if (op == "press") WalkOnAction((uint32_t)s.a[0]);
  else if (op == "release") WalkOnActionUp((uint32_t)s.a[0]);
  else if (op == "down") s.a[1] != 0 ? (void)g.keysDown.insert((uint32_t)s.a[0]) : (void)g.keysDown.erase((uint32_t)s.a[0]);
  else if (op == "update") WalkUpdate(f(0));
  else if (op == "look") g.look = GrPoint3{f(0), f(1), f(2)};
  else if (op == "face") g.facing = AgentVec2{f(0), f(1)};
  else if (op == "shift") g.pos = AgentVec2{g.pos.x + f(0), g.pos.y + f(1)};
  else if (op == "hold") g.hold = s.a[0] != 0;
  else if (op == "busy") g.busy = s.a[0] != 0;
  else if (op == "click") WalkOnGroundClick(f(0), f(1));
  else if (op == "move") WalkSetMoveTarget(f(0), f(1));
  else if (op == "leftup") WalkOnLeftButtonUp();
  else if (op == "chord") WalkOnLeftButtonChord();
  else if (op == "buttons") WalkSetButtons((uint32_t)s.a[0], s.a[1] != 0);
  else if (op == "steer") WalkSetSteer(f(0), f(1));
  else if (op == "suspend") WalkSuspend();
  else if (op == "movepoint") WalkMoveToPoint(WalkPoint{f(0), f(1), (int32_t)s.a[2], 0});
  else if (op == "place") WalkMoveToScreenPoint(f(0), f(1));
  else FAIL() << "unknown step " << op;
}

std::vector<std::string> Words(const std::string& line) {
  std::istringstream       in(line);
  std::vector<std::string> w;
  for (std::string s; in >> s;)
    w.push_back(s);
  return w;
}

// Same call, numbers within 0.006 (the fast reciprocal square root is good to 0.4 %).
bool SameLine(const std::string& got, const std::string& want) {
  const auto a = Words(got), b = Words(want);
  // A missing or extra argument makes the lines differ before any number is compared.
  if (a.size() != b.size())
    return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i] == b[i])
      continue;
    char*        endA;
    char*        endB;
    const double x = strtod(a[i].c_str(), &endA), y = strtod(b[i].c_str(), &endB);
    // A word that is not a number through to its end has to match exactly, so call names get no
    // tolerance; 0.998 against 1 passes.
    if (*endA || *endB || std::fabs(x - y) > 0.006)
      return false;
  }
  return true;
}

std::string Join(const std::vector<std::string>& v) {
  std::string s;
  for (const auto& line : v)
    s += "  " + line + "\n";
  return s;
}

// The scenarios run in order on one walk state, as the model plays them.
TEST(GmWalk, ScenariosMatchTheModel) {
  // Wraps around as unsigned; the 10000 that Begin adds brings the first scenario to exactly 1000.
  g.now = 1000 - 10000;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Begin();
    for (const Step& s : c.steps)
      Play(s);
    // The length is compared first, which also keeps the loop from reading past the shorter log.
    bool same = g.log.size() == c.log.size();
    for (size_t i = 0; same && i < c.log.size(); ++i)
      same = SameLine(g.log[i], c.log[i]);
    EXPECT_TRUE(same) << "got:\n" << Join(g.log) << "want:\n" << Join(c.log);
  }
}

// Every request's numbers are finite, whatever the scenario.
TEST(GmWalk, RequestsCarryFiniteNumbers) {
  // Replays the scenarios for their numbers alone, so the walk state left by an earlier test does
  // not matter.
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Begin();
    for (const Step& s : c.steps)
      Play(s);
    for (const std::string& line : g.log)
      for (const std::string& w : Words(line)) {
        EXPECT_EQ(w.find("nan"), std::string::npos) << line;
        EXPECT_EQ(w.find("inf"), std::string::npos) << line;
      }
  }
}

// The stop's broadcast suspends walking from inside its update: one stop,
// the walk mode off once, nothing more until a key is pressed again.
TEST(GmWalk, StopAnsweredBySuspendInsideTheUpdate) {
  Begin();
  // Set after Begin, which replaces the doubles and would clear it.
  g.stopSuspends = true;
  WalkEnable(7);
  WalkOnAction(173);
  WalkUpdate(0.016f);
  g.now += 16;
  WalkOnActionUp(173);
  // Drops the lines of the walk's start, leaving those of the release.
  g.log.clear();
  WalkUpdate(0.016f);
  g.now += 16;
  WalkUpdate(0.016f);
  // The stop triggers the suspend, whose nested update switches the mode off. The outer update
  // then finds it off already, and the second update is idle.
  EXPECT_EQ(g.log, (std::vector<std::string>{"stop", "cam 4 0"}));
  g.log.clear();
  g.now += 16;
  // The press lifts the suspension that the stop left behind.
  WalkOnAction(173);
  WalkUpdate(0.016f);
  // The facing, the direction request and the camera mode. Position and heading match the first
  // walk, so the request gets out only because the stop forgot the old target.
  ASSERT_EQ(g.log.size(), 3u);
  EXPECT_EQ(g.log[1].rfind("dir ", 0), 0u) << g.log[1];
}

TEST(GmWalk, RegistersItsEightActionsInOrder) {
  Begin();
  WalkRegisterKeys(FrameId{});
  // Follows the table in WalkRegisterKeys, where 177 comes before 173.
  const std::vector<std::string> want = {"key 145 4", "key 146 4", "key 162 4", "key 163 4",
                                         "key 172 4", "key 177 4", "key 173 4", "key 183 4"};
  EXPECT_EQ(g.log, want);
  EXPECT_FALSE(WalkOnAction(176));
  // Taken although no player is enabled: the press is recorded, and WalkUpdate is what checks the
  // player.
  EXPECT_TRUE(WalkOnAction(183));
}

TEST(GmWalk, StartPointsByIndex) {
  Begin();
  // Asked before walking is enabled, so it must leave no line.
  WalkMoveToMapPoint(1);
  WalkEnable(7);
  WalkMoveToMapPoint(1);
  // Past the double's two start points; the null result must add no line either.
  WalkMoveToMapPoint(2);
  EXPECT_EQ(g.log, std::vector<std::string>{"place -30 40"});
}

TEST(GmWalk, NormalizeFast) {
  // 1e-3 squares to 1e-6, above the 1e-12 floor, while 1e-7 squares to 1e-14 and has to give zero,
  // as infinity and NaN do.
  struct {
    AgentVec2 in;
    AgentVec2 want;
  } const kCases2[] = {
      {{3, 4}, {0.6f, 0.8f}},
      {{0, -2}, {0, -1}},
      {{1e-3f, 0}, {1, 0}},
      {{0, 0}, {0, 0}},
      {{1e-7f, 0}, {0, 0}},
      {{INFINITY, 1}, {0, 0}},
      {{NAN, 1}, {0, 0}},
  };
  for (const auto& k : kCases2) {
    const AgentVec2 v = Vec2NormalizeFast(k.in);
    EXPECT_NEAR(v.x, k.want.x, 0.006) << k.in.x << "," << k.in.y;
    EXPECT_NEAR(v.y, k.want.y, 0.006) << k.in.x << "," << k.in.y;
  }
}

}  // namespace
