// The realm's agents: a server copy per agent (position, target, speed and
// the time its walk started), a clock per connection that ticks every 100 ms
// after it is set, walking agents moved anew as they arrive, and fault
// scripts that send each kind of broken agent message.
#include "net/realm/realmagent.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "base/rtl/log.h"
#include "net/realm/realm.h"
#include "net/realm/realmpath.h"

namespace {

// The tick length in ms is both what the server clock gains per tick and what message 30 carries,
// so the server copy moves on by exactly the time the client is told.
constexpr uint32_t kTickMs    = 100;
// A new world's clock begins here, and message 31 carries this value.
constexpr uint32_t kStartTime = 1000;

using Clock = std::chrono::steady_clock;

// An agent's place is not updated while it walks: x and y stay at the walk's start and Position
// works out the rest. Whoever changes the target, speed or start time in mid-walk must first put
// the current place into x and y, as MoveLocked does.
struct Agent {
  float    x = 0, y = 0;        // where the walk started (or where it stands)
  float    tx = 0, ty = 0;      // the walk's target
  float    speed = 0;
  uint32_t start = 0;           // server time of the walk's start
  // Stays true after the last arrival; Position then keeps returning the target.
  // RealmAgentTeleport and a new creation clear it.
  bool     moving = false;
  bool     patrol = false;
  float    ax = 0, ay = 0, bx = 0, by = 0;  // patrol ends
  std::vector<RealmPoint> legs;             // a way's legs after the current one
};

// One per connection. Looking a connection up with operator[] makes an entry that does not tick
// until RealmAgentStart sets it going.
struct World {
  bool                      ticking = false;
  uint32_t                  time    = kStartTime;
  // The real time up to which ticks were given, not the time of the last poll.
  Clock::time_point         lastTick;
  std::map<uint32_t, Agent> agents;
};

// Guards the statics below. It is not recursive: MoveLocked, TickLocked and InjectFault expect it
// held, while the public functions take it themselves and so must not be called under it.
std::mutex                    s_mutex;
std::map<RealmConn*, World>   s_worlds;
// The connection started last, whose agents RealmAgentServerPosition reports.
RealmConn*                    s_latest;
uint32_t                      s_crowd = 1000;
// Holds for every connection at once. Ticks that fall due meanwhile are dropped, not made up
// later, since the poll still moves lastTick on.
bool                          s_withhold;
// Kept after use, so each later world run injects it again until another name is set.
std::string                   s_fault;
bool                          s_enabled;

// An unpacked agent message.
struct Out {
  // Room for 32 fields of four bytes, which the appenders rely on without a check. The longest
  // message, SendCreate's, has 29 with its id, or 116 bytes.
  uint8_t  b[128];
  uint32_t n = 0;
  explicit Out(uint32_t id) { U(id); }
  Out& U(uint32_t v) {
    memcpy(b + n, &v, 4);
    n += 4;
    return *this;
  }
  // The bits are copied as they are, so the NaN and infinity of the fault scripts go into the
  // message unchanged.
  Out& F(float v) {
    memcpy(b + n, &v, 4);
    n += 4;
    return *this;
  }
  void Send(RealmConn* conn) { RealmSend(conn, n, b); }
};

// Goes along the straight line by time walked. From (0, 0) to (300, 400) at speed 100, 2,000 ms
// after the start: the length is 500, 200 of it is walked, so the place is (120, 160).
void Position(const Agent& a, uint32_t now, float* x, float* y) {
  if (!a.moving) {
    *x = a.x, *y = a.y;
    return;
  }
  const float dx = a.tx - a.x, dy = a.ty - a.y, l = std::sqrt(dx * dx + dy * dy);
  // The signed difference stays right when the 32-bit clock wraps round between start and now.
  const float walked = a.speed * (float)(int32_t)(now - a.start) / 1000.0f;
  // The negated test catches a NaN length as well as zero, so the division below is never by zero.
  // A walk past its end stays on the target.
  if (!(l > 0) || walked >= l) {
    *x = a.tx, *y = a.ty;
    return;
  }
  *x = a.x + dx * walked / l;
  *y = a.y + dy * walked / l;
}

// The server time at which the walk ends: 500 units at speed 100 from 1000 give 6000. Without a
// positive speed nothing is added, which avoids the division.
uint32_t Arrival(const Agent& a) {
  const float l = std::hypot(a.tx - a.x, a.ty - a.y);
  return a.start + (uint32_t)(a.speed > 0 ? l * 1000.0f / a.speed : 0);
}

// Only sends message 32; the server copy is the caller's work. The fault scripts use this to
// announce agents that the server copy does not hold. The point tx, ty goes out in two places.
void SendCreate(RealmConn* conn, uint32_t agent, uint32_t classData, uint32_t def, uint32_t flags, float x, float y,
                float speed, float bounding, float teamRadius, uint32_t stopMove, uint32_t stopRot, float vx,
                float tx, float ty) {
  Out(32)
      .U(agent)
      .U(classData)
      .U(def)
      .U(flags)
      .F(x)
      .F(y)
      .U(0)
      .F(1)
      .F(0)
      .U(1)
      .F(speed)
      .F(1)
      .F(bounding)
      .U(0)
      .F(teamRadius)
      .U(stopMove)
      .U(stopRot)
      .U(0)
      .U(0)
      .F(vx)
      .F(0)
      .F(tx)
      .F(ty)
      .U(0)
      .U(0)
      .F(tx)
      .F(ty)
      .U(0)
      .Send(conn);
}

// Starts a walk from wherever the agent is now; the caller holds the mutex. An unknown agent gets
// no message. Legs and patrol are left alone, so a caller that breaks off a way clears the legs
// itself.
void MoveLocked(RealmConn* conn, World& w, uint32_t agent, float x, float y) {
  auto it = w.agents.find(agent);
  if (it == w.agents.end())
    return;
  Agent& a = it->second;
  float  cx, cy;
  // Worked out before the fields are overwritten, as Position reads the same ones. Without this
  // step an agent turned in mid-walk would jump back to where its last walk began.
  Position(a, w.time, &cx, &cy);
  a.x = cx, a.y = cy, a.tx = x, a.ty = y;
  a.start  = w.time;
  a.moving = true;
  // The move, then its speed and facing code, as the server answers a walk.
  Out(41).U(agent).F(x).F(y).U(0).U(0).Send(conn);
  Out(43).U(agent).F(1.0f).U(1).Send(conn);
}

// The fault scripts: each sends one kind of broken agent message.
void InjectFault(RealmConn* conn, World& w, const std::string& fault) {
  // The map is ordered, so this is the lowest index: 1000 in a crowd, 100 in the other worlds.
  const uint32_t a = w.agents.empty() ? 1 : w.agents.begin()->first;
  const float    nan = NAN;
  LogMsg(1, "Realm: agent fault %s", fault.c_str());
  // The scripts send directly and do not go through MoveLocked, so the server copy keeps its own
  // positions whatever the client is told.
  if (fault == "index") {
    Out(33).U(0xFFFFFFFF).Send(conn);
    Out(40).U(12345).Send(conn);
    Out(41).U(0x10000).F(0).F(0).U(0).U(0).Send(conn);
  } else if (fault == "hugeindex") {
    SendCreate(conn, 0xFFFFFFF0, 0x20000001, 1, 1, 0, 0, 100, 28, 0, 0, 0, 0, 0, 0);
  } else if (fault == "taken") {
    SendCreate(conn, a, 0x20000001, 1, 1, 0, 0, 100, 28, 0, 0, 0, 0, 0, 0);
  } else if (fault == "undefined") {
    // Definition 7, where the world scripts here create their agents with definition 1.
    SendCreate(conn, 4000, 0x20000001, 7, 1, 0, 0, 100, 28, 0, 0, 0, 0, 0, 0);
  } else if (fault == "teamradius") {
    SendCreate(conn, 4001, 0x20000001, 1, 1, 0, 0, 100, 28, 500, 0, 0, 0, 0, 0);
  } else if (fault == "negtime") {
    // As a signed number this is -2147483648. The server's own clock does not change.
    Out(30).U(0x80000000).Send(conn);
  } else if (fault == "outside") {
    Out(41).U(a).F(1e9f).F(-1e9f).U(0).U(0).Send(conn);
    Out(44).U(a).F(-1e9f).F(1e9f).U(0).Send(conn);
    SendCreate(conn, 4002, 0x20000001, 1, 1, 3e9f, 0, 100, 28, 0, 0, 0, 0, 0, 0);
  } else if (fault == "nan") {
    Out(41).U(a).F(nan).F(0).U(0).U(0).Send(conn);
    Out(39).U(a).F(INFINITY).Send(conn);
    SendCreate(conn, 4003, 0x20000001, 1, 1, nan, 0, 100, 28, 0, 0, 0, 0, 0, 0);
    Out(46).U(a).F(INFINITY).F(1).Send(conn);  // a turn without end is fine
    Out(45).U(a).Send(conn);
  } else if (fault == "values") {
    Out(43).U(a).F(50).U(0xF3).Send(conn);
    Out(46).U(a).F(1).F(0).Send(conn);
    Out(37).U(a).F(0).F(0).U(1).Send(conn);
    Out(39).U(a).F(-5).Send(conn);
  } else if (fault == "slow") {
    Out(39).U(a).F(0.0001f).Send(conn);
    Out(41).U(a).F(5000).F(0).U(0).U(0).Send(conn);
  } else if (fault == "order") {
    Out(41).U(a).F(500).F(0).U(0).U(0).Send(conn);
    Out(38).U(a).U(3).Send(conn);          // invisible while moving
    Out(43).U(a).F(0.5f).U(1).Send(conn);  // no move follows
    SendCreate(conn, 4004, 0x20000001, 1, 1, 100, 100, 100, 28, 0, 5, 5, 100, 900, 100);  // both, past
  } else if (fault == "flood") {
    // 4,000 moves for one agent in a single call, with x running through 0 to 299 and y through 0
    // to 6.
    for (int i = 0; i < 4000; ++i)
      Out(41).U(a).F((float)(i % 300)).F((float)(i % 7)).U(0).U(0).Send(conn);
  } else if (fault == "notick") {
    // Ticks stop only after the world's agents are out, and stay stopped until
    // RealmAgentWithholdTicks(false) or an empty fault name.
    s_withhold = true;
  }
}

}  // namespace

// Must come before the agents are created: it replaces the connection's world, and agents already
// in it are dropped without a message.
void RealmAgentStart(RealmConn* conn) {
  std::lock_guard<std::mutex> lock(s_mutex);
  World& w   = s_worlds[conn];
  w          = World{};
  w.ticking  = true;
  w.lastTick = Clock::now();
  s_latest   = conn;
  Out(31).U(w.time).Send(conn);
}

// An index already in use is overwritten with a fresh standing agent, its patrol and legs gone,
// and message 32 is sent again. Class data, definition and flags are sent but not kept.
void RealmAgentCreate(RealmConn* conn, uint32_t agent, uint32_t classData, uint32_t def, float x, float y,
                      float speed, uint32_t flags) {
  std::lock_guard<std::mutex> lock(s_mutex);
  Agent& a = s_worlds[conn].agents[agent];
  a        = Agent{};
  a.x = a.tx = x;
  a.y = a.ty = y;
  a.speed    = speed;
  SendCreate(conn, agent, classData, def, flags, x, y, speed, 28, 0, 0, 0, 0, 0, 0);
}

// The remaining legs go first, or the next tick after arrival would take up the old way again. The
// patrol mark stays: a patrolling agent goes on to its first end after it arrives.
void RealmAgentMove(RealmConn* conn, uint32_t agent, float x, float y) {
  std::lock_guard<std::mutex> lock(s_mutex);
  World& w  = s_worlds[conn];
  auto   it = w.agents.find(agent);
  if (it != w.agents.end())
    it->second.legs.clear();
  MoveLocked(conn, w, agent, x, y);
}

void RealmAgentWalkTo(RealmConn* conn, uint32_t agent, float x, float y) {
  std::lock_guard<std::mutex> lock(s_mutex);
  World& w  = s_worlds[conn];
  auto   it = w.agents.find(agent);
  if (it == w.agents.end())
    return;
  Agent& a = it->second;
  float  cx, cy;
  // The way is sought from where the agent is now, not from where its current walk began.
  Position(a, w.time, &cx, &cy);
  std::vector<RealmPoint> way;
  // Cleared before the search, so that the straight-line walk below leaves no old legs behind
  // either.
  a.legs.clear();
  if (!RealmPathFind(cx, cy, x, y, &way)) {
    MoveLocked(conn, w, agent, x, y);
    return;
  }
  {
    std::string text;
    char        point[48];
    for (const RealmPoint& p : way) {
      snprintf(point, sizeof point, " (%.1f, %.1f)", p.x, p.y);
      text += point;
    }
    LogMsg(1, "Realm: agent %u walks from (%.1f, %.1f) a path of %zu legs:%s", agent, cx, cy, way.size(),
           text.c_str());
  }
  // The first leg is sent at once and the others wait for TickLocked: a way of three points leaves
  // two here. This relies on a found way having at least one point.
  a.legs.assign(way.begin() + 1, way.end());
  MoveLocked(conn, w, agent, way[0].x, way[0].y);
}

// The server copy has no facing, so nothing is stored; the index is only looked up to skip unknown
// agents.
void RealmAgentRotate(RealmConn* conn, uint32_t agent, float angle) {
  std::lock_guard<std::mutex> lock(s_mutex);
  if (s_worlds[conn].agents.count(agent))
    Out(46).U(agent).F(angle).F(6.2831853f).Send(conn);
}

void RealmAgentTeleport(RealmConn* conn, uint32_t agent, float x, float y) {
  std::lock_guard<std::mutex> lock(s_mutex);
  World& w  = s_worlds[conn];
  auto   it = w.agents.find(agent);
  if (it == w.agents.end())
    return;
  it->second.x = it->second.tx = x;
  it->second.y = it->second.ty = y;
  // Ends the walk for Position and the tick. A patrolling agent stands still from here, since the
  // tick passes over agents that do not move, until another move sets it going.
  it->second.moving = false;
  it->second.legs.clear();
  Out(44).U(agent).F(x).F(y).U(0).Send(conn);
}

// The message goes out even when the server copy has no such agent.
void RealmAgentRemove(RealmConn* conn, uint32_t agent) {
  std::lock_guard<std::mutex> lock(s_mutex);
  s_worlds[conn].agents.erase(agent);
  Out(33).U(agent).Send(conn);
}

void RealmAgentControl(RealmConn* conn, uint32_t agent, uint32_t value) {
  Out(34).U(agent).U(value).Send(conn);
}

void RealmAgentPatrol(RealmConn* conn, uint32_t agent, float x, float y) {
  std::lock_guard<std::mutex> lock(s_mutex);
  World& w  = s_worlds[conn];
  auto   it = w.agents.find(agent);
  if (it == w.agents.end())
    return;
  Agent& a = it->second;
  a.patrol = true;
  a.legs.clear();
  // The first end is the stored x, y: the agent's place if it stands, but the start of its walk if
  // it is walking.
  a.ax = a.x, a.ay = a.y, a.bx = x, a.by = y;
  MoveLocked(conn, w, agent, x, y);
}

namespace {
// One tick of one world, with the mutex held: the clock and its message first, then the walks that
// have ended by the new time.
void TickLocked(RealmConn* conn, World& w) {
  // Returns before the clock moves, so the server's walks stand still together with the client's
  // ticks.
  if (s_withhold)
    return;
  w.time += kTickMs;
  Out(30).U(kTickMs).Send(conn);
  for (auto& [index, a] : w.agents) {
    // An arrival is noticed at the first tick at or after it. A walk of 150 units at speed 120
    // begun at 1000 ends at 2250 and is followed up at 2300; between the two the agent stands on
    // its target.
    if (!a.moving || (int32_t)(w.time - Arrival(a)) < 0)
      continue;
    // A way's next leg once the agent stands at the end of the last.
    if (!a.legs.empty()) {
      // Copied, because the erase below would leave a reference to the front dangling.
      const RealmPoint next = a.legs.front();
      a.legs.erase(a.legs.begin());
      MoveLocked(conn, w, index, next.x, next.y);
      continue;
    }
    if (!a.patrol)
      continue;
    // The exact comparison holds because a target at the first end was copied from ax and ay. Any
    // other target, the second end included, sends the agent to the first end.
    const bool toB = a.tx == a.ax && a.ty == a.ay;
    MoveLocked(conn, w, index, toB ? a.bx : a.ax, toB ? a.by : a.ay);
  }
}
}  // namespace

void RealmAgentPoll(RealmConn* conn) {
  std::lock_guard<std::mutex> lock(s_mutex);
  auto it = s_worlds.find(conn);
  if (it == s_worlds.end() || !it->second.ticking)
    return;
  World&                  w   = it->second;
  const Clock::time_point now = Clock::now();
  // At most a few ticks at once after a stall.
  for (int n = 0; n < 5 && now - w.lastTick >= std::chrono::milliseconds(kTickMs); ++n) {
    // Adding a whole tick keeps the remainder: 250 ms give two ticks and leave 50 ms for the next
    // poll.
    w.lastTick += std::chrono::milliseconds(kTickMs);
    TickLocked(conn, w);
  }
  // After 1.2 s, five ticks leave 0.7 s, which later polls catch up. After 3 s, 2.5 s would be
  // left, and that is dropped.
  if (now - w.lastTick > std::chrono::seconds(1))
    w.lastTick = now;
}

// Leaves lastTick alone, so these ticks come on top of those the poll gives. Withheld ticks stay
// withheld here too.
void RealmAgentTick(RealmConn* conn, uint32_t count) {
  std::lock_guard<std::mutex> lock(s_mutex);
  auto it = s_worlds.find(conn);
  if (it == s_worlds.end() || !it->second.ticking)
    return;
  for (uint32_t i = 0; i < count; ++i)
    TickLocked(conn, it->second);
}

// The worlds are keyed by the bare pointer, so the entry has to go with its connection.
void RealmAgentConnGone(RealmConn* conn) {
  std::lock_guard<std::mutex> lock(s_mutex);
  s_worlds.erase(conn);
  if (s_latest == conn)
    s_latest = nullptr;
}

void RealmAgentEnable(bool on) {
  std::lock_guard<std::mutex> lock(s_mutex);
  s_enabled = on;
}

bool RealmAgentEnabled() {
  std::lock_guard<std::mutex> lock(s_mutex);
  return s_enabled;
}

void RealmAgentSetCrowd(uint32_t count) {
  std::lock_guard<std::mutex> lock(s_mutex);
  s_crowd = count;
}

void RealmAgentWithholdTicks(bool withhold) {
  std::lock_guard<std::mutex> lock(s_mutex);
  s_withhold = withhold;
}

// The table must name each script of InjectFault, or it cannot be chosen. An unknown name leaves
// the present fault in force.
bool RealmAgentSetFault(const char* name) {
  static const char* const kFaults[] = {"",     "index", "hugeindex", "taken", "undefined", "teamradius", "negtime",
                                        "outside", "nan", "values",   "slow",  "order",     "flood",      "notick"};
  for (const char* f : kFaults) {
    if (!strcmp(f, name)) {
      std::lock_guard<std::mutex> lock(s_mutex);
      s_fault = name;
      // Undoes what the notick script left behind.
      if (!*name)
        s_withhold = false;
      return true;
    }
  }
  return false;
}

// On false nothing is written to the outputs. Only time may be null.
bool RealmAgentServerPosition(uint32_t agent, float* x, float* y, uint32_t* time) {
  std::lock_guard<std::mutex> lock(s_mutex);
  auto w = s_worlds.find(s_latest);
  if (w == s_worlds.end())
    return false;
  auto a = w->second.agents.find(agent);
  if (a == w->second.agents.end())
    return false;
  Position(a->second, w->second.time, x, y);
  if (time)
    *time = w->second.time;
  return true;
}

void RealmAgentRunWorld(RealmConn* conn, const char* world, float startX, float startY, uint32_t playerClass) {
  RealmAgentStart(conn);
  // A name not tested for below gets the player's agent and the patrolling NPC.
  const std::string name = world;
  if (name == "crowd") {
    uint32_t count;
    {
      std::lock_guard<std::mutex> lock(s_mutex);
      // Copied under a short lock, because the calls in the loop take the mutex themselves.
      count = s_crowd;
    }
    // The cap keeps the indices at 60,999 or less, below 0x10000.
    for (uint32_t i = 0; i < count && i < 60000; ++i) {
      // Rows of 40, 60 units apart: agent 85 is in column 5 of row 2, at 900 less than startX and
      // 630 less than startY.
      const float x = startX + (float)(i % 40) * 60.0f - 1200.0f, y = startY + (float)(i / 40) * 60.0f - 750.0f;
      RealmAgentCreate(conn, 1000 + i, 0x20000001, 1, x, y, 120.0f, 1);
      RealmAgentPatrol(conn, 1000 + i, x + 200.0f, y + (float)(i % 3) * 40.0f);
    }
  } else {
    // The player's agent, made controlled with its control state reset (as on
    // entering a map: the client then makes its game view), and a walking
    // NPC beside it.
    RealmAgentCreate(conn, 100, playerClass, 1, startX, startY, 288.0f, 1);
    RealmAgentControl(conn, 100, 3);
    if (name == "fight") {
      // The NPC that fights the player stands before it, turned to it.
      RealmAgentCreate(conn, 101, 0x20000001, 1, startX + 200.0f, startY - 60.0f, 150.0f, 1);
      RealmAgentRotate(conn, 101, 3.1415927f);
    } else if (name == "texts") {
      // Two NPCs stand before the player's agent, apart, turned to it.
      RealmAgentCreate(conn, 101, 0x20000001, 1, startX + 260.0f, startY - 110.0f, 150.0f, 1);
      RealmAgentCreate(conn, 102, 0x20000001, 1, startX + 260.0f, startY + 110.0f, 150.0f, 1);
      RealmAgentRotate(conn, 101, 3.1415927f);
      RealmAgentRotate(conn, 102, 3.1415927f);
    } else if (name == "chest") {
      // The NPC stands beside the chest (250 units before the player).
      RealmAgentCreate(conn, 101, 0x20000001, 1, startX + 320.0f, startY + 90.0f, 150.0f, 1);
      RealmAgentRotate(conn, 101, 3.1415927f);
    } else {
      // The walking NPC keeps behind the player's start, out of the camera's
      // first view (the camera looks along +x): pictures of the outpost do
      // not catch it part way.
      RealmAgentCreate(conn, 101, 0x20000001, 1, startX - 700.0f, startY, 150.0f, 1);
      RealmAgentPatrol(conn, 101, startX - 700.0f, startY + 600.0f);
    }
  }
  // Read once the agents exist, so that InjectFault finds one to aim at.
  std::string fault;
  {
    std::lock_guard<std::mutex> lock(s_mutex);
    fault = s_fault;
  }
  if (!fault.empty()) {
    std::lock_guard<std::mutex> lock(s_mutex);
    InjectFault(conn, s_worlds[conn], fault);
  }
}
