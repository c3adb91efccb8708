#pragma once
// The agents' inner records: the context in property slot 2 with its two
// worlds (the server's copy and the shown copy of every agent), the agent
// record, the grid, the notification queue, the world clocks and the
// movement tracks. Everything runs on the game thread.

#include <cmath>
#include <cstdint>
#include <vector>

#include "base/rtl/math.h"
#include "engine/agent/agent.h"
#include "engine/map/mapquery.h"

struct MsgConn;

namespace agent {

enum : uint32_t { WORLD_SYNC = 0, WORLD_ASYNC = 1, WORLD_COUNT = 2 };

// Every per-agent table is indexed by agent index below this bound; a
// message naming a larger index is refused.
constexpr uint32_t AGENT_INDEX_LIMIT   = 65536;
constexpr uint32_t AGENT_MAX_DEF_COUNT = 9;
constexpr float    CELL_SIZE           = 2048.0f;
constexpr float    WORLD_MARGIN        = 1024.0f;
constexpr float    DEF_SPACING         = 56.0f;
constexpr float    AGENT_MIN_MOVE_SPEED = 0.01f;
constexpr float    AGENT_MAX_MOVE_SPEED = 1.0f;
constexpr uint32_t AGENT_FACING_MASK   = 15;
// Event times lie at most this far ahead (ms); durations are capped to it.
constexpr uint32_t EVENT_MAX_MS        = 0x1FFFFFFF;
constexpr float    EVENT_MAX_SECONDS   = 536870.9375f;
constexpr uint32_t CONTACT_MAX_MS      = 60000;
constexpr uint32_t MAX_DETOURS         = 6;
constexpr float    TWO_PI              = 6.2831855f;
constexpr float    PI_F                = 3.14159265f;
// The grid is kept within this many cells a side (a larger map rectangle
// shares its edge cells).
constexpr int32_t  GRID_MAX_CELLS      = 256;
// Bounding radii are held to this (a larger one would fill every cell).
constexpr float    MAX_BOUNDING_RADIUS = 4096.0f;

enum : uint32_t {
  AGENT_FLAG_COLLIDE             = 1,
  AGENT_FLAG_INVISIBLE           = 2,
  AGENT_FLAG_PERSISTENT_ROTATION = 4,
  AGENT_FLAG_NEAR_TARGET_GOES_ON = 8,
  INTERNAL_FLAG_DESTROYING       = 0x10000,
  INTERNAL_FLAG_IN_WORLD         = 0x20000,
  INTERNAL_FLAG_DETOUR           = 0x40000,
  INTERNAL_FLAG_MOVEMENT_STALE   = 0x80000,
  INTERNAL_FLAGS_KEPT            = 0x3F0000,
};

enum : uint32_t { LINK_COLLISION = 0, LINK_VISIBILITY = 1, LINKS = 2 };

inline bool TimeBefore(uint32_t a, uint32_t b) { return (int32_t)(a - b) < 0; }
inline bool TimeReached(uint32_t t, uint32_t now) { return t && (int32_t)(now - t) >= 0; }
inline uint32_t NonZero(uint32_t t) { return t ? t : 1; }

inline PathPoint InvalidPoint() { return PathPoint{INFINITY, INFINITY, 0, 0}; }
inline bool      IsValid(const PathPoint& p) { return !(std::isinf(p.x) && std::isinf(p.y)); }
inline float     Dist2(const PathPoint& a, const PathPoint& b) {
  const float dx = a.x - b.x, dy = a.y - b.y;
  return dx * dx + dy * dy;
}
float WrapAngle(float a);

struct CellRect {
  int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool Empty() const { return x0 >= x1 || y0 >= y1; }
  bool operator==(const CellRect& o) const { return x0 == o.x0 && y0 == o.y0 && x1 == o.x1 && y1 == o.y1; }
};

// A set of agent indices, one bit each.
struct BitSet {
  std::vector<uint32_t> words;
  void Set(uint32_t i) {
    if (i / 32 >= words.size())
      words.resize(i / 32 + 1, 0);
    words[i / 32] |= 1u << (i % 32);
  }
  void Clear(uint32_t i) {
    if (i / 32 < words.size())
      words[i / 32] &= ~(1u << (i % 32));
    while (!words.empty() && !words.back())
      words.pop_back();
  }
  void OrWith(const BitSet& o) {
    if (o.words.size() > words.size())
      words.resize(o.words.size(), 0);
    for (size_t i = 0; i < o.words.size(); ++i)
      words[i] |= o.words[i];
  }
};

struct CAgent;

// An element of a world's timer queue: an agent copy or an outside timer.
struct QEntry {
  uint32_t    due;
  uint64_t    seq;
  CAgent*     agent;
  AgentTimer* timer;
};

class TimerQueue {
 public:
  uint32_t Time() const { return m_time; }
  // Inserts or moves an agent or timer.
  void     Schedule(CAgent* agent, uint32_t due);
  void     ScheduleTimer(AgentTimer* timer, uint32_t due);
  void     Remove(CAgent* agent);
  void     RemoveTimer(AgentTimer* timer);
  // Advances by ms, firing due elements; the delay to the next one or -1.
  int32_t  Advance(uint32_t elapsedMs);
  void     SetTime(uint32_t t);
  bool     Empty() const { return m_heap.empty(); }
  void     Clear();

  uint32_t m_world = 0;

 private:
  bool     Before(const QEntry& a, const QEntry& b) const {
    return a.due != b.due ? TimeBefore(a.due, b.due) : a.seq < b.seq;
  }
  void     Place(uint32_t i, const QEntry& e);
  void     Up(uint32_t i);
  void     Down(uint32_t i);
  void     Insert(QEntry e);
  void     RemoveAt(uint32_t i);
  int32_t* IndexOf(const QEntry& e);

  std::vector<QEntry> m_heap;
  uint64_t            m_seq       = 0;
  uint32_t            m_time      = 0;
  bool                m_advancing = false;
};

struct alignas(64) CAgent {
  // What the contact tests read of every neighbour comes first: one cache
  // line holds a copy's place and motion.
  uint32_t  index      = 0;
  uint32_t  flags      = 0;
  uint32_t  def        = 0;
  uint32_t  timeStopMovement = 0;
  uint32_t  baseTime     = 0;
  float     vx = 0, vy = 0;
  float     boundingRadius = 0;
  PathPoint point;
  PathPoint segmentPoint;
  uint32_t  teamToken    = 0;
  float     teamRadius   = 0;
  uint32_t  targetAgent = 0;
  uint32_t  world      = 0;

  // Timer queue part.
  int32_t   heapIndex = -1;
  uint32_t  due       = 0;

  uint32_t  classData  = 0;
  uint32_t  timeRadiusEvent  = 0;
  uint32_t  timeMapEvent     = 0;
  uint32_t  timeAgentEvent   = 0;
  uint32_t  timeStopRotation = 0;
  uint32_t  moveCookie   = 0;
  uint32_t  rotateCookie = 0;
  float     maxSpeed      = 0;
  float     speedFraction = 1;
  uint32_t  detourCount   = 0;
  PathPoint lastWalkable;
  PathPoint targetPoint;
  float     facingAngle = INFINITY;
  float     fx = 1, fy = 0;
  uint32_t  facingCode   = 0;
  float     rotationRate = 0;
  float     targetAngle  = 0;
  CellRect  cells[LINKS];

  bool IsMoving() const { return timeStopMovement != 0; }
  bool IsRotating() const { return timeStopRotation != 0; }
  bool InWorld() const { return (flags & INTERNAL_FLAG_IN_WORLD) != 0; }
  bool Shown() const { return world == WORLD_ASYNC; }
};

struct Grid {
  CellRect            dims;
  std::vector<BitSet> cells[LINKS];
};

struct World {
  std::vector<CAgent*> agents;
  Grid                 grid;
  TimerQueue           queue;
};

struct Registration {
  AgentNotifyProc notify = nullptr;
  void*           owner  = nullptr;
};

struct Notification {
  uint32_t kind, agent, def;
  void*    owner;
  uint32_t other, otherDef;
  void*    otherOwner;
  uint32_t value;
  AgentNotifyProc notify;
};

struct NotifyQueue {
  uint32_t                  current = 0;
  std::vector<Registration> registrations;
  std::vector<Notification> buffers[2];
};

struct HistoryRecord {
  uint32_t       time;
  HistoryRecord* next;
  PathPoint      point;
  float          vx, vy, maxSpeed, speedFraction;
  uint32_t       facingCode;
};

constexpr uint32_t HISTORY_BLOCK_RECORDS = 256;
constexpr uint32_t HISTORY_MAX_BLOCKS    = 1024;
struct HistoryBlock {
  uint32_t      count = 0;
  HistoryRecord records[HISTORY_BLOCK_RECORDS];
};

struct TrackState {
  bool           clientControlled = false;
  HistoryRecord* history          = nullptr;
  PathPoint      lastPoint        = {INFINITY, INFINITY, 0, 0};
  uint32_t       lastTime         = 0;
};

struct Tracks {
  uint32_t                   agentCount = 0;
  uint32_t                   rateRemainder = 0;
  std::vector<HistoryBlock*> blocks;  // oldest first
  uint32_t                   lastControlled = 0;
  uint32_t                   previousSinceTick = 0;
  std::vector<TrackState>    states;
};

struct Definition {
  AgentCreateHook factory = nullptr;
  uint32_t        reserved = 0;
  float           spacing  = 0;
};

struct Context {
  BitSet      querySet1;
  uint32_t    apiClearing = 0;
  Definition  def[AGENT_MAX_DEF_COUNT];
  BitSet      querySet2;
  NotifyQueue notifyQueue;
  World       world[WORLD_COUNT];
  float       worldDims[4] = {-1e6f, -1e6f, 1e6f, 1e6f};
  int32_t     clockDifference = 0;
  uint32_t    sinceServerTick = 0;
  bool        syncLogSuppressed = false;
  Tracks      tracks;
};

Context* Ctx();
void*    ContextCreate();
void     ContextDestroy(void* context);

// Creation record (message 32 on one world's clock).
struct CreateRecord {
  uint32_t  index, classData, def, flags;
  PathPoint position;
  float     fx, fy;
  uint32_t  facingCode;
  float     maxSpeed, speedFraction, boundingRadius;
  uint32_t  teamToken;
  float     teamRadius;
  uint32_t  timeStopMovement, timeStopRotation, baseTime, detourCount;
  float     vx, vy;
  PathPoint targetPoint;
  uint32_t  targetAgent;
  PathPoint segmentPoint;
};

// agent.cpp
CAgent* Find(uint32_t world, uint32_t index);
CAgent* AgentCreate(uint32_t world, const CreateRecord& r);
void    AgentRemoveFromWorld(CAgent* a);
void    AgentDelete(CAgent* a);
void    RefreshShownFromServer(uint32_t index, bool takeRotation);
uint32_t Now(uint32_t world);
void    ClampToWorld(PathPoint* p);
bool    InsideWorld(const PathPoint& p);

// A point held inside the world's rectangle (x0, y0, x1, y1); an invalid
// point stays as it is.
inline void ClampToDims(PathPoint* p, const float* d) {
  if (!IsValid(*p))
    return;
  if (!(p->x >= d[0]))
    p->x = d[0];
  if (p->x > d[2])
    p->x = d[2];
  if (!(p->y >= d[1]))
    p->y = d[1];
  if (p->y > d[3])
    p->y = d[3];
}

// Where a copy is at time t on its segment, held inside the world (`dims`
// is the context's `worldDims`; the inner loops pass it, PositionAt reads
// it).
inline PathPoint PositionAtIn(const CAgent* a, uint32_t t, const float* dims) {
  if (a->IsMoving() && (int32_t)(t - a->timeStopMovement) >= 0)
    return a->segmentPoint;
  if (!IsValid(a->point))
    return a->point;
  PathPoint p = a->point;
  if (a->vx != 0 || a->vy != 0) {
    const float dt = (float)(int32_t)(t - a->baseTime) / 1000.0f;
    p.x += a->vx * dt;
    p.y += a->vy * dt;
  }
  ClampToDims(&p, dims);
  return p;
}

// The distance at which two copies touch (`spacing`: the definitions'
// spacings, the context's `def[].spacing`).
inline float CombinedRadiusIn(const CAgent* a, const CAgent* b, const Definition* defs) {
  if (a->def == b->def) {
    if (a->teamToken && a->teamToken == b->teamToken && a->targetAgent != b->index && b->targetAgent != a->index)
      return 2 * (b->teamRadius < a->teamRadius ? b->teamRadius : a->teamRadius);
    return a->boundingRadius + b->boundingRadius + defs[a->def].spacing;
  }
  return a->boundingRadius + b->boundingRadius;
}

// agentmove.cpp
PathPoint PositionAt(const CAgent* a, uint32_t t);
float     AngleAt(const CAgent* a, uint32_t t);
void      FacingAt(const CAgent* a, uint32_t t, float* x, float* y);
void      Refresh(CAgent* a);
void      SetFacing(CAgent* a, float x, float y, uint32_t code);
void      MoveTo(CAgent* a, const PathPoint& p, uint32_t targetAgent, bool setPlane, uint32_t plane);
void      Teleport(CAgent* a, const PathPoint& p);
void      StopAtPoint(CAgent* a, const PathPoint& p);
void      StopMoving(CAgent* a);
void      StopRotation(CAgent* a);
void      Rotate(CAgent* a, float angle, float rate);
void      SetFlags(CAgent* a, uint32_t flags);
void      SetMaxSpeed(CAgent* a, float speed);
void      SetSpeedFractionAndFacing(CAgent* a, float fraction, uint32_t code);
void      SetTeamToken(CAgent* a, uint32_t token);
void      OnTimer(CAgent* a, uint32_t t);
void      UpdateGridAndEvents(CAgent* a, bool afterTeleport);
void      ScheduleNext(CAgent* a);
bool      UpdateGridCells(CAgent* a, const PathPoint& p, uint32_t t);
void      ComputeAgentEvents(CAgent* a, uint32_t t, bool allAgain, bool afterTeleport);
bool      ComputeMapEvents(CAgent* a, uint32_t t);
float     CombinedRadius(const CAgent* a, const CAgent* b);
bool      CanWalkStraight(CAgent* a, const PathPoint& from, const PathPoint& to);

// agentgrid.cpp
void     GridSetDims(Grid* g, const CellRect& dims);
CellRect GridAgentRect(const Grid& g, const PathPoint& p, float r);
CellRect GridClamp(const Grid& g, CellRect r);
bool     GridUpdate(Grid* g, uint32_t link, uint32_t agent, CellRect* stored, CellRect next);
void     GridQuery(const Grid& g, BitSet* out, uint32_t link, CellRect r);

// agentnotify.cpp
void NotifyRegister(uint32_t agent, AgentNotifyProc notify, void* owner);
void NotifyUnregister(uint32_t agent);
void NotifyPost(uint32_t kind, const CAgent* a, const CAgent* other, uint32_t value);
void NotifyDeliver();
bool NotifyEmpty();

// agenttrack.cpp
void TrackAdd(uint32_t index);
void TrackRemove(uint32_t index);
void TrackObserve(CAgent* a);
void TrackMarkControlled(uint32_t index);
void TrackReleaseControl(uint32_t index);
bool TrackIsControlled(uint32_t index);
// Rate control: shown-world milliseconds for elapsed client milliseconds.
uint32_t TrackRate(uint32_t elapsedMs);
void TrackCorrect();
void TrackFreeAll();

// agentmsg.cpp
void MsgSendTick(uint32_t id);
// agentconn.cpp: the game connection (kept apart so that the game-server
// client links without the agents).
extern MsgConn* g_connection;
}  // namespace agent

// The handler of the agent messages (tests, fuzz target): an unpacked record.
uint32_t AgentMsgDispatch(const void* msg, void* param);

namespace agent {
// Tests: called with the id of every message 10 or 11 sent (or that would be
// sent without a connection).
extern void (*g_tickHook)(uint32_t id);
}  // namespace agent
