// The agents against the realm in process: the outpost world's agents in
// both copies, ticks withheld and resumed (messages 10 and 11), and every
// agent fault script of the realm reaching the real handlers through a
// keyed game connection: no fault closes it or breaks an agent.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "base/rtl/propctx.h"
#include "engine/agent/agent.h"
#include "engine/agent/agentint.h"
#include "engine/agent/agentmsgdesc.h"
#include "engine/map/testing/pathworld.h"
#include "net/msg/msgconn.h"
#include "net/msg/testdata/msg_test_channel.h"
#include "net/realm/realm.h"
#include "net/realm/realmagent.h"
#include "net/realm/realmauth.h"
#include "net/realm/testing/realmpipe.h"
#include "ov/char/gamemsgdesc.h"

namespace {
using namespace gamemsgdesc;
using agent::Ctx;
using agent::Find;
using agent::WORLD_ASYNC;
using agent::WORLD_SYNC;

// Control notifications packed as agent times 256 plus value: agent 100 with value 3 is stored as
// 25603.
std::vector<uint32_t> s_control;
uint32_t Accept(const void*, void*) { return 1; }
void     Notify(const AgentNotification& n) {
  if (n.code == NOTIFY_CONTROL)
    s_control.push_back(n.agent << 8 | n.value);
}
AgentOwner Factory(uint32_t agent, uint32_t) { return AgentOwner{reinterpret_cast<void*>((uintptr_t)agent), Notify}; }

// The agent messages' ids in the order they arrive, each handed on to the
// agents' own handler.
std::vector<uint32_t> s_received;
// Notes the id from the first four bytes, then passes the record on unchanged, so the tests see
// the arrival order while the real handlers still do the work.
uint32_t              Receive(const void* msg, void* param) {
  uint32_t id;
  memcpy(&id, msg, 4);
  s_received.push_back(id);
  return AgentMsgDispatch(msg, param);
}

// The fixture builds the map, the message tables and the realm in SetUp but leaves connecting to
// each test, so that a fault script or another world can be chosen first. Tick then drives both
// sides in step.
class AgentRealm : public testing::Test {
 protected:
  void SetUp() override {
    m_ctx = PropContextCreate(PROP_CONTEXT_INTERACTIVE);
    PropContextSet(m_ctx);
    ASSERT_TRUE(pathworld::Open("open"));
    s_control.clear();
    realmtesting::RegisterGameChannel(Accept);
    realmtesting::RegisterGameModules(Accept);
    std::vector<MsgRecvRow> agentRows;
    // All agent messages share Receive as their handler, and the rows keep the table's descriptors
    // and field counts.
    for (uint32_t i = 0; i < agentmsgdesc::kInCount; ++i)
      agentRows.push_back(MsgRecvRow{agentmsgdesc::kInRows[i].desc, agentmsgdesc::kInRows[i].count, Receive});
    MsgRegisterProtocol(MSG_CHANNEL_GAME, nullptr, agentmsgdesc::kOutRows, agentmsgdesc::kOutCount, agentRows.data(),
                        agentmsgdesc::kInCount);
    s_received.clear();
    AgentSetDefinition(1, Factory);
    AgentSetWorldBounds(-3072, -3072, 3072, 3072);
    RealmAcctReset();
    RealmWorldReset();
    RealmGameRegister();
    RealmAgentEnable(true);
    realm = realmtesting::OpenOutpost(pipe);
    ASSERT_TRUE(realm);
  }
  void TearDown() override {
    // The agents let go of the connection before it is destroyed, since leaving the world below
    // must not send through it.
    AgentSetConnection(nullptr);
    if (client)
      MsgConnDestroy(client, false, 0);
    RealmConnDestroy(realm);
    RealmGameUnregister();
    // World, fault script and crowd size are settings of the realm and not of the fixture; they
    // are put back here so that the next test starts from the defaults.
    RealmWorldSelect("");
    RealmAgentEnable(false);
    RealmAgentSetFault("");
    RealmAgentSetCrowd(1000);
    RealmSetKeyMaterial(nullptr);
    MsgChannelsFree();
    AgentsClear(true);
    pathworld::Close();
    PropContextSet(nullptr);
    PropContextDestroy(m_ctx);
  }
  void Connect() {
    client = realmtesting::Connect(pipe);
    ASSERT_TRUE(client);
    // The exchange has to finish before the agents get the connection, because they may send on it
    // from then on.
    Pump();
    // Keyed now: messages 10 and 11 may go.
    AgentSetConnection(client);
  }
  void Pump() {
    ASSERT_TRUE(realmtesting::Pump(pipe, realm, client, true));
  }
  // One server tick, then the client's frames for 100 ms.
  void Tick() {
    // The realm's tick is pumped to the client before its clock moves, and the second pump carries
    // back whatever those five frames sent.
    RealmAgentTick(realm, 1);
    Pump();
    for (int i = 0; i < 5; ++i)
      AgentAdvanceTime(20);
    Pump();
  }
  // Counts how often the realm has seen a message id; each comparison adds 0 or 1.
  uint32_t Seen(uint32_t id) {
    uint32_t n = 0;
    for (uint32_t s : RealmWorldSeenList())
      n += s == id;
    return n;
  }

  PropContext* m_ctx  = nullptr;
  realmtesting::Pipe pipe;
  RealmConn*   realm  = nullptr;
  MsgConn*     client = nullptr;
};

}  // namespace

TEST_F(AgentRealm, OutpostAgentsInBothCopiesAndTheNpcFollowed) {
  Connect();
  for (uint32_t index : {100u, 101u}) {
    EXPECT_TRUE(Find(WORLD_SYNC, index)) << index;
    EXPECT_TRUE(AgentIsValid(index)) << index;
  }
  // The exact list also proves that no second control notification came, for this agent or
  // another.
  EXPECT_EQ(s_control, (std::vector<uint32_t>{100 << 8 | 3}));
  for (int i = 0; i < 60; ++i) {
    Tick();
    float sx, sy;
    ASSERT_TRUE(RealmAgentServerPosition(101, &sx, &sy));
    PathPoint shown;
    AgentGetPosition(&shown, 101);
    const agent::CAgent* v = Find(WORLD_SYNC, 101);
    const agent::CAgent* a = Find(WORLD_ASYNC, 101);
    // 25 units is also the path length beyond which TrackCorrect teleports the shown copy. The
    // bound is checked after every one of the 60 ticks, so drift in the middle of the walk is
    // caught too.
    EXPECT_LE(std::hypot(shown.x - sx, shown.y - sy), 25.0f)
        << "tick " << i << " realm " << sx << "," << sy << " shown " << shown.x << "," << shown.y << " server copy "
        << agent::PositionAt(v, agent::Now(0)).y << " moving " << v->IsMoving() << " target " << v->targetPoint.y
        << " shown moving " << a->IsMoving() << " target " << a->targetPoint.y << " times " << agent::Now(0) << " "
        << agent::Now(1);
  }
  // The player's walk answered by the realm: 41 reaches the server copy.
  RealmAgentMove(realm, 100, 500, 200);
  Pump();
  EXPECT_FLOAT_EQ(Find(WORLD_SYNC, 100)->targetPoint.x, 500);
}

// The character client's movement requests: the realm answers each with the
// move (41), then its speed and facing code (43).
TEST_F(AgentRealm, MovementRequestsAreAnsweredWithTheMoveThenItsSpeed) {
  Connect();
  struct Request {
    uint32_t id, bytes;
  } requests[] = {{59, 28}, {60, 16}, {69, 16}, {70, 16}};
  float x = 400;
  for (const Request& r : requests) {
    SCOPED_TRACE(r.id);
    uint8_t    record[28] = {};
    const float y         = -300;
    // Each request gets its own target, 425, 450, 475 and 500, so a point left over from the
    // request before cannot satisfy the check.
    x += 25;
    memcpy(record, &r.id, 4);
    memcpy(record + 4, &x, 4);
    memcpy(record + 8, &y, 4);
    // Cleared for each request, so the list compared below holds only the answer to this one.
    s_received.clear();
    MsgSend(client, r.bytes, record);
    Pump();
    EXPECT_EQ(s_received, (std::vector<uint32_t>{41, 43}));
    const agent::CAgent* v = Find(WORLD_SYNC, 100);
    EXPECT_FLOAT_EQ(v->targetPoint.x, x);
    EXPECT_FLOAT_EQ(v->targetPoint.y, y);
  }
}

// The thresholds come from TrackRate, which sends 10 when the time since the last server tick
// reaches 1250 ms and 11 when it falls below that again. The first Tick leaves 100 ms on the count
// and eleven withheld ones bring it to 1200, still short; the twelfth passes 1250 on its way to
// 1300.
TEST_F(AgentRealm, WithheldTicksSendTenThenEleven) {
  Connect();
  Tick();
  RealmAgentWithholdTicks(true);
  for (int i = 0; i < 11; ++i)
    Tick();
  EXPECT_EQ(Seen(10), 0u);
  Tick();  // 1.3 s without a tick
  EXPECT_EQ(Seen(10), 1u);
  EXPECT_EQ(Seen(11), 0u);
  RealmAgentWithholdTicks(false);
  Tick();
  EXPECT_EQ(Seen(11), 1u);
  // Still one: message 10 goes out on crossing the threshold and is not repeated while the silence
  // lasts.
  EXPECT_EQ(Seen(10), 1u);
}

TEST_F(AgentRealm, FaultScriptsAreSurvived) {
  // The checks are lambdas without captures, so they fit a plain function pointer and read the
  // agents through the global context.
  struct Case {
    const char* fault;
    void (*check)();
  } cases[] = {
      {"index", [] { EXPECT_LT(Ctx()->world[0].agents.size(), 65537u); }},
      {"hugeindex", [] { EXPECT_LT(Ctx()->world[0].agents.size(), 65537u); }},
      {"taken", [] { EXPECT_EQ(Find(WORLD_SYNC, 100)->classData, 0x30000001u); }},
      {"undefined", [] { EXPECT_EQ(Find(WORLD_SYNC, 4000), nullptr); }},
      {"teamradius", [] { EXPECT_FLOAT_EQ(Find(WORLD_SYNC, 4001)->teamRadius, 28); }},
      {"negtime", [] { EXPECT_EQ(agent::Now(WORLD_SYNC), 1000u); }},
      {"outside",
       [] {
         EXPECT_FLOAT_EQ(Find(WORLD_SYNC, 100)->point.x, -4096);
         EXPECT_FLOAT_EQ(Find(WORLD_SYNC, 4002)->point.x, 4096);
       }},
      {"nan",
       [] {
         EXPECT_EQ(Find(WORLD_SYNC, 4003), nullptr);
         EXPECT_FALSE(Find(WORLD_SYNC, 100)->IsMoving());
         EXPECT_FALSE(Find(WORLD_SYNC, 100)->IsRotating());
       }},
      {"values",
       [] {
         const agent::CAgent* a = Find(WORLD_SYNC, 100);
         EXPECT_FLOAT_EQ(a->speedFraction, 1);
         EXPECT_EQ(a->facingCode, 3u);
         EXPECT_FLOAT_EQ(a->rotationRate, 0.03141593f);
         EXPECT_FLOAT_EQ(a->maxSpeed, 0);
         EXPECT_FALSE(std::isnan(a->fx));
       }},
      {"slow",
       [] {
         const agent::CAgent* a = Find(WORLD_SYNC, 100);
         EXPECT_EQ(a->timeStopMovement - a->baseTime, agent::EVENT_MAX_MS);
       }},
      {"order",
       [] {
         const agent::CAgent* a = Find(WORLD_SYNC, 100);
         EXPECT_TRUE(a->IsMoving());
         EXPECT_TRUE(a->cells[agent::LINK_COLLISION].Empty());
         EXPECT_FALSE(Find(WORLD_SYNC, 4004)->IsRotating());
       }},
      {"flood", [] { EXPECT_LE(Ctx()->tracks.blocks.size(), agent::HISTORY_MAX_BLOCKS); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fault);
    // Each script gets a fresh world. The first pass tears down what the test framework set up,
    // and the last setup is left for the framework's own TearDown.
    TearDown();
    SetUp();
    // The script must be chosen after TearDown, which clears it, and before Connect, whose pump
    // brings the realm's first messages.
    ASSERT_TRUE(RealmAgentSetFault(c.fault));
    Connect();
    c.check();
    for (int i = 0; i < 5; ++i)
      Tick();
    // Whatever the script did, the two outpost agents must still be valid after half a second of
    // normal ticks.
    EXPECT_TRUE(AgentIsValid(100));
    EXPECT_TRUE(AgentIsValid(101));
  }
  // An unknown script name is refused, so a misspelt case above would fail at its assertion and
  // not pass without a fault.
  EXPECT_FALSE(RealmAgentSetFault("elsewhere"));
}

TEST_F(AgentRealm, CrowdWorldHoldsItsWalkers) {
  // Crowd size and world are set before connecting. The walkers take the ids from 1000 on, so 50
  // of them end at 1049.
  RealmAgentSetCrowd(50);
  ASSERT_TRUE(RealmWorldSelect("crowd"));
  Connect();
  uint32_t n = 0;
  for (uint32_t i = 1000; i < 1050; ++i)
    n += AgentIsValid(i);
  EXPECT_EQ(n, 50u);
  for (int i = 0; i < 20; ++i)
    Tick();
  EXPECT_TRUE(Find(WORLD_ASYNC, 1000)->IsMoving());
}
