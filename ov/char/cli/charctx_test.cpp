#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "base/rtl/log.h"
#include "base/rtl/mem.h"
#include "base/rtl/propctx.h"
#include "base/rtl/str.h"
#include "ov/char/cli/charcliint.h"
#include "ov/char/testing/agentdouble.h"

namespace {
using agentdouble::g_calls;

std::vector<std::wstring> s_log;
void                      LogSink(int severity, const wchar_t* text) {
  if (severity >= 2)
    s_log.push_back(text);
}

constexpr uint32_t Player(uint32_t id) { return CHAR_CLASS_PLAYER_BASE + id; }
constexpr uint32_t Monster(uint32_t index) { return CHAR_CLASS_MONSTER_BASE + index; }

class CharCtx : public testing::Test {
 protected:
  void SetUp() override {
    agentdouble::Reset();
    s_log.clear();
    LogSinkRegister(LogSink);
    m_prop = PropContextCreate(PROP_CONTEXT_NO_HOOKS);
    PropContextSet(m_prop);
    PropSet(PROP_SLOT_CHAR, CharCliContextCreate());
    ctx = CharCliGetContext();
  }
  void TearDown() override {
    agentdouble::DestroyAll();
    DestroyContext();
    PropContextSet(nullptr);
    PropContextDestroy(m_prop);
    LogSinkUnregister(LogSink);
  }
  void DestroyContext() {
    CharCliContextDestroy(PropGet(PROP_SLOT_CHAR));
    PropSet(PROP_SLOT_CHAR, nullptr);
    ctx = nullptr;
  }
  // A player record with the packed appearance word and class flags.
  void AddPlayer(uint32_t id, uint32_t appearance = 0, uint32_t flags = 0) {
    if (ctx->players.Count() <= id)
      ctx->players.NewZero(id + 1 - ctx->players.Count());
    ctx->players[id].classData[2] = appearance;
    ctx->players[id].classData[4] = flags;
  }
  void AddMonsterClass(uint32_t index, uint32_t flags) {
    if (ctx->monsterClasses.Count() <= index)
      ctx->monsterClasses.NewZero(index + 1 - ctx->monsterClasses.Count());
    ctx->monsterClasses[index].classData[4] = flags;
  }
  void AddDisplay(uint32_t agent, const wchar_t* name) {
    if (ctx->displays.Count() <= agent)
      ctx->displays.NewZero(agent + 1 - ctx->displays.Count());
    ctx->displays[agent].packedAppearance = 0x01000000;
    ctx->displays[agent].name             = StrDup(name);
  }
  bool Called(const std::string& call) const { return std::find(g_calls.begin(), g_calls.end(), call) != g_calls.end(); }
  std::vector<uint32_t> ListedAgents() const {
    std::vector<uint32_t> agents;
    for (const CharCliChar* c = ctx->charHead; c; c = c->next)
      agents.push_back(c->m_agent);
    return agents;
  }
  CharCliChar* Char(uint32_t agent) { return CharCliCharFind(agent); }

  PropContext*    m_prop = nullptr;
  CharCliContext* ctx    = nullptr;
};

TEST_F(CharCtx, CreatedEmptyWithTheHookRegistered) {
  EXPECT_TRUE(std::isinf(ctx->serverPosition.x) && std::isinf(ctx->serverPosition.y));
  EXPECT_TRUE(std::isinf(ctx->lastReportedPosition.x) && std::isinf(ctx->lastReportedPosition.y));
  EXPECT_EQ(ctx->playerControlledChar, nullptr);
  ASSERT_TRUE(agentdouble::Create(5, Monster(0)));
  const CharCliChar* c = Char(5);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->weaponType, 46u);
  EXPECT_EQ(c->directionCode, 1u);
  EXPECT_EQ(c->walkToPoint, 1u);
  EXPECT_EQ(c->speedFactor, 1.0f);
  for (const PathPoint& p : c->m_path)
    EXPECT_TRUE(std::isinf(p.x) && std::isinf(p.y) && !p.plane && !p.trapezoid);
  EXPECT_EQ(c->facing.x, 0.6f);
  EXPECT_EQ(c->facing.y, 0.8f);
  EXPECT_EQ(ctx->charHead, c);
}

TEST_F(CharCtx, RecordsJoinTheListInCreationOrderAndLeaveItWithTheirAgent) {
  for (uint32_t agent : {9u, 3u, 12u, 4u})
    agentdouble::Create(agent, Monster(0));
  EXPECT_EQ(ListedAgents(), (std::vector<uint32_t>{9, 3, 12, 4}));
  agentdouble::Destroy(3);
  agentdouble::Destroy(4);
  EXPECT_EQ(ListedAgents(), (std::vector<uint32_t>{9, 12}));
  agentdouble::Destroy(9);
  agentdouble::Destroy(12);
  EXPECT_EQ(ctx->charHead, nullptr);
  EXPECT_EQ(ctx->charTail, nullptr);
}

TEST_F(CharCtx, StatusStartsFromThePoolRecord) {
  ctx->agentPools.NewZero(8);
  ctx->agentPools[7].status = CHAR_STATUS_DEAD;
  agentdouble::Create(7, Monster(0));
  agentdouble::Create(8, Monster(0));  // beyond the pool records
  EXPECT_EQ(Char(7)->m_status, (uint32_t)CHAR_STATUS_DEAD);
  EXPECT_EQ(Char(8)->m_status, 0u);
}

TEST_F(CharCtx, ControlledOnCreationOnlyWhenThePlayerIdIsAlreadyOwn) {
  ctx->ownPlayerId     = 4;
  ctx->playerTeamToken = 77;
  AddPlayer(4);
  AddPlayer(6, 1u /* appearance slot 6 */);
  agentdouble::Create(20, Player(4), 77);
  EXPECT_EQ(ctx->playerControlledChar, Char(20));
  EXPECT_TRUE(Char(20)->m_flags & CHAR_FLAG_CONTROLLED);
  EXPECT_TRUE(Called("AvCreatePlayerView 20 0x30000004 4"));
  EXPECT_TRUE(s_log.empty());

  // Another player's agent is not controlled until notification 2 says so.
  agentdouble::Create(21, Player(6), 77);
  EXPECT_EQ(ctx->playerControlledChar, Char(20));
  EXPECT_FALSE(Char(21)->m_flags & CHAR_FLAG_CONTROLLED);
  g_calls.clear();
  ctx->missionEntries.NewZero(3);
  ctx->lastReportedPosition = {1, 2, 3, 4};
  agentdouble::Notify(21, NOTIFY_CONTROL, 3);
  EXPECT_EQ(ctx->playerControlledChar, Char(21));
  EXPECT_EQ(ctx->ownPlayerId, 6u);
  EXPECT_TRUE(Char(21)->m_flags & CHAR_FLAG_CONTROLLED);
  EXPECT_EQ(ctx->missionEntries.Count(), 0u);
  EXPECT_TRUE(std::isinf(ctx->lastReportedPosition.x));
  EXPECT_EQ(g_calls, (std::vector<std::string>{"TextSetPlayerSex 1", "Broadcast 0x10000013 0",
                                               "Broadcast 0x10000021 6", "AvSetFocusAgent 21"}));
}

TEST_F(CharCtx, ControlResetAloneKeepsTheControlledCharacter) {
  AddPlayer(2, 0);
  agentdouble::Create(30, Player(2));
  g_calls.clear();
  agentdouble::Notify(30, NOTIFY_CONTROL, 2);
  EXPECT_EQ(ctx->playerControlledChar, nullptr);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"TextSetPlayerSex 0", "Broadcast 0x10000013 0", "AvSetFocusAgent 30"}));
}

TEST_F(CharCtx, ATeamTokenMismatchIsLoggedAndTheAgentStillControlled) {
  ctx->playerTeamToken = 5;
  AddPlayer(3);
  agentdouble::Create(31, Player(3), 6);
  agentdouble::Notify(31, NOTIFY_CONTROL, 1);
  EXPECT_EQ(ctx->playerControlledChar, Char(31));
  ASSERT_EQ(s_log.size(), 1u);
  EXPECT_NE(s_log[0].find(L"team token"), std::wstring::npos);
}

TEST_F(CharCtx, DestroyingTheControlledCharacterForcesTheNextReport) {
  ctx->ownPlayerId = 1;
  AddPlayer(1);
  agentdouble::Create(40, Player(1));
  ctx->lastReportedPosition = {5, 6, 1, 2};
  g_calls.clear();
  agentdouble::Destroy(40);
  EXPECT_EQ(ctx->playerControlledChar, nullptr);
  EXPECT_TRUE(std::isinf(ctx->lastReportedPosition.x) && std::isinf(ctx->lastReportedPosition.y));
  EXPECT_EQ(g_calls, (std::vector<std::string>{"AvRemoveCharView 40"}));
}

TEST_F(CharCtx, PlayerDataOfAnotherTeamIsReleased) {
  ctx->playerTeamToken = 9;
  AddPlayer(1);
  agentdouble::Create(41, Player(1), 9);
  agentdouble::Create(42, Player(1), 10);
  g_calls.clear();
  agentdouble::Destroy(41);
  agentdouble::Destroy(42);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"AvRemoveCharView 41", "AvReleasePlayerAgent 42", "AvRemoveCharView 42"}));
}

TEST_F(CharCtx, MonsterFlagsComeFromTheClassAndTheNpcMemberSet) {
  AddMonsterClass(1, 0x10);
  AddMonsterClass(2, 0x20 | 0x1000);
  ctx->npcMembers.Add({51, 0, Monster(2)});
  agentdouble::g_map = 1;  // a game map
  agentdouble::Create(50, Monster(1));
  agentdouble::Create(51, Monster(2));
  agentdouble::Create(52, Monster(9));  // a class not received yet
  EXPECT_EQ(Char(50)->m_flags, (uint32_t)CHAR_FLAG_CLASS_10);
  EXPECT_EQ(Char(51)->m_flags, (uint32_t)(CHAR_FLAG_CLASS_20 | CHAR_FLAG_CLASS_1000 | CHAR_FLAG_NPC_MEMBER));
  EXPECT_EQ(Char(52)->m_flags, 0u);
  EXPECT_TRUE(Called("AvCreateMonsterView 50 0x20000001"));
  // NPC membership counts on game maps only.
  agentdouble::g_map = 0;
  agentdouble::Create(53, Monster(2));
  ctx->npcMembers.Add({53, 0, Monster(2)});
  EXPECT_FALSE(Char(53)->m_flags & CHAR_FLAG_NPC_MEMBER);
}

TEST_F(CharCtx, DisplayRecordsOfDestroyedNonPlayers) {
  struct Case {
    uint32_t classFlags;
    uint32_t map;
    bool     npcMember;
    bool     kept;
  } cases[] = {
      {0x00, 0, false, false},  // outpost, ordinary monster
      {0x10, 0, false, true},   // outpost keeps flag 0x10 monsters
      {0x10, 1, false, false},  // a game map does not
      {0x00, 1, true, true},    // NPC members keep theirs
  };
  uint32_t agent = 60;
  for (const Case& c : cases) {
    SCOPED_TRACE(agent);
    AddMonsterClass(3, c.classFlags);
    AddDisplay(agent, L"Name");
    if (c.npcMember)
      ctx->npcMembers.Add({agent, 0, Monster(3)});
    agentdouble::g_map = c.map;
    agentdouble::Create(agent, Monster(3));
    agentdouble::Destroy(agent);
    EXPECT_EQ(ctx->displays[agent].name != nullptr, c.kept);
    EXPECT_EQ(ctx->displays[agent].packedAppearance != 0, c.kept);
    ctx->npcMembers.Clear();
    ++agent;
  }
}

TEST_F(CharCtx, RelationChangesReachTheView) {
  agentdouble::Create(70, Monster(0));
  g_calls.clear();
  agentdouble::Notify(70, NOTIFY_RELATION);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"AvSetRelation 70 0"}));
}

// A class of neither base and control of a monster are the server's faults:
// logged, and the record gets no view and is never controlled.
TEST_F(CharCtx, ClassesOfNoCharacterBaseAndMonsterControlAreRefused) {
  ctx->ownPlayerId = 0x0000000;
  agentdouble::Create(80, 0x40000001);
  agentdouble::Create(81, Monster(0));
  EXPECT_EQ(s_log.size(), 1u);
  g_calls.clear();
  agentdouble::Notify(80, NOTIFY_CONTROL, 1);
  agentdouble::Notify(81, NOTIFY_CONTROL, 1);
  EXPECT_EQ(ctx->playerControlledChar, nullptr);
  EXPECT_EQ(ctx->ownPlayerId, 0u);
  EXPECT_FALSE(Char(80)->m_flags & CHAR_FLAG_CONTROLLED);
  EXPECT_FALSE(Char(81)->m_flags & CHAR_FLAG_CONTROLLED);
  EXPECT_TRUE(g_calls.empty());
  EXPECT_EQ(s_log.size(), 3u);
  agentdouble::Destroy(80);
  EXPECT_FALSE(Called("AvRemoveCharView 80"));
}

TEST_F(CharCtx, ResetKeepsTheCharacterListAndForgetsTheControlledOne) {
  ctx->ownPlayerId     = 2;
  ctx->playerTeamToken = 3;
  ctx->clientFlags     = CHAR_CLIENT_FLAG_SYNTH;
  AddPlayer(2);
  AddMonsterClass(1, 0);
  AddDisplay(4, L"Kept?");
  ctx->acctNameData       = static_cast<CharCliAccountName*>(ALLOCZERO(sizeof(CharCliAccountName)));
  ctx->acctNameData->name = StrDup(L"Acct");
  ctx->controlledName     = StrDup(L"Me");
  agentdouble::Create(90, Player(2), 3);
  agentdouble::Create(91, Monster(1));
  ASSERT_EQ(ctx->playerControlledChar, Char(90));
  CharCliReset();
  EXPECT_EQ(ctx->playerControlledChar, nullptr);
  EXPECT_EQ(ctx->ownPlayerId, 0u);
  EXPECT_EQ(ctx->playerTeamToken, 0u);
  EXPECT_EQ(ctx->clientFlags, 0u);
  EXPECT_EQ(ctx->acctNameData, nullptr);
  EXPECT_EQ(ctx->controlledName, nullptr);
  EXPECT_EQ(ctx->players.Count() + ctx->monsterClasses.Count() + ctx->displays.Count(), 0u);
  EXPECT_EQ(ListedAgents(), (std::vector<uint32_t>{90, 91}));
  // The agent module reports the controlled character again.
  AddPlayer(2);
  agentdouble::Notify(90, NOTIFY_CONTROL, 1);
  EXPECT_EQ(ctx->playerControlledChar, Char(90));
  agentdouble::Destroy(90);
  agentdouble::Destroy(91);
}

TEST_F(CharCtx, RecordsOutliveTheContextAndGoWithTheirAgents) {
  agentdouble::Create(100, Monster(0));
  agentdouble::Create(101, Monster(0));
  DestroyContext();
  EXPECT_EQ(Char(100)->next, nullptr);
  agentdouble::Destroy(100);  // freed without a context: no leak, no access
  agentdouble::Destroy(101);
}
}  // namespace
