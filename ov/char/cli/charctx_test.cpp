/*
 * Tests the character client's context, its character records and its model of players, classes
 * and display records. The fixture gives a test its own property context with a new character
 * context in the slot. The agent double takes the place of the agent module: its Create, Notify
 * and Destroy drive the character hook and callback, while the model tests mostly call the message
 * handlers directly. Calls made to other modules are gathered as text in g_calls and log lines in
 * s_log; tests clear these after their setup, so that the comparisons see just the step under
 * test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "base/rtl/log.h"
#include "base/rtl/mem.h"
#include "base/rtl/propctx.h"
#include "base/rtl/str.h"
#include "ov/char/charcli.h"
#include "ov/char/chardata.h"
#include "ov/char/cli/charcliint.h"
#include "ov/char/testing/agentdouble.h"

namespace {
using agentdouble::g_calls;

// Kept outside the fixture because the sink is a plain function with no object to write to; SetUp
// empties it between tests.
std::vector<std::wstring> s_log;
void                      LogSink(int severity, const wchar_t* text) {
  // Lines of severity 0 and 1 are left out, so the counts of s_log in the tests are not upset by
  // lesser messages.
  if (severity >= 2)
    s_log.push_back(text);
}

// Puts the class base in the top four bits and the id below it: Player(4) is 0x30000004, the form
// seen in the view calls.
constexpr uint32_t Player(uint32_t id) { return CHAR_CLASS_PLAYER_BASE + id; }
constexpr uint32_t Monster(uint32_t index) { return CHAR_CLASS_MONSTER_BASE + index; }

class CharCtx : public testing::Test {
 protected:
  void SetUp() override {
    agentdouble::Reset();
    s_log.clear();
    LogSinkRegister(LogSink);
    m_prop = PropContextCreate(PROP_CONTEXT_NO_HOOKS);
    // PropSet and PropGet name no context and work on the current one, so this has to come before
    // the slot is filled.
    PropContextSet(m_prop);
    PropSet(PROP_SLOT_CHAR, CharCliContextCreate());
    ctx = CharCliGetContext();
  }
  void TearDown() override {
    // Agents go first, while the slot still holds the context whose list their records have to
    // leave.
    agentdouble::DestroyAll();
    DestroyContext();
    PropContextSet(nullptr);
    PropContextDestroy(m_prop);
    LogSinkUnregister(LogSink);
  }
  // Emptying the slot makes a second call harmless: a test may destroy the context early, and
  // TearDown then passes null to CharCliContextDestroy, which returns at once.
  void DestroyContext() {
    CharCliContextDestroy(PropGet(PROP_SLOT_CHAR));
    PropSet(PROP_SLOT_CHAR, nullptr);
    ctx = nullptr;
  }
  // A player record with the packed appearance word and class flags.
  void AddPlayer(uint32_t id, uint32_t appearance = 0, uint32_t flags = 0) {
    // Grows the array just far enough and zeroes the new records. With 5 records and id 6 it adds
    // 6 + 1 - 5 = 2, so index 6 is the last one and player 5 exists but is empty.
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
    // Both fields are set to something other than zero, so a test can tell a cleared display
    // record from a kept one by either of them.
    ctx->displays[agent].packedAppearance = 0x01000000;
    ctx->displays[agent].name             = StrDup(name);
  }
  bool Called(const std::string& call) const { return std::find(g_calls.begin(), g_calls.end(), call) != g_calls.end(); }
  // Follows only the next links from charHead, so the result shows the order of the list and not
  // that of the agent ids.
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
  // A new record has no path: its entries hold infinite points, like the positions of the context.
  for (const PathPoint& p : c->m_path)
    EXPECT_TRUE(std::isinf(p.x) && std::isinf(p.y) && !p.map && !p.trapezoid);
  // A facing of length 1, as 0.36 + 0.64 = 1.
  EXPECT_EQ(c->facing.x, 0.6f);
  EXPECT_EQ(c->facing.y, 0.8f);
  EXPECT_EQ(ctx->charHead, c);
}

TEST_F(CharCtx, RecordsJoinTheListInCreationOrderAndLeaveItWithTheirAgent) {
  // The ids neither rise nor fall throughout, so a list sorted by agent would not pass for one in
  // creation order.
  for (uint32_t agent : {9u, 3u, 12u, 4u})
    agentdouble::Create(agent, Monster(0));
  EXPECT_EQ(ListedAgents(), (std::vector<uint32_t>{9, 3, 12, 4}));
  // Takes a record from the middle, then the tail; below, the head goes and then the only one
  // left. These are the cases in which unlinking has to mend different pointers.
  agentdouble::Destroy(3);
  agentdouble::Destroy(4);
  EXPECT_EQ(ListedAgents(), (std::vector<uint32_t>{9, 12}));
  agentdouble::Destroy(9);
  agentdouble::Destroy(12);
  EXPECT_EQ(ctx->charHead, nullptr);
  EXPECT_EQ(ctx->charTail, nullptr);
}

TEST_F(CharCtx, StatusStartsFromThePoolRecord) {
  // Eight records cover agents 0 to 7, so agent 7 has the last one and agent 8 is the first
  // without, which must start with status 0 instead of reading past the end.
  ctx->agentPools.NewZero(8);
  ctx->agentPools[7].flags = CHAR_STATUS_DEAD;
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
  // The last argument is the agent's team token. It equals playerTeamToken, which is why nothing
  // is logged here.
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
  // Mission entries and a finite last position are put in place so that their clearing by the
  // notification can be seen.
  ctx->missionEntries.NewZero(3);
  ctx->lastReportedPosition = {1, 2, 3, 4};
  // The value 3 joins two bits used singly in the tests below: 1 gives control and 2 asks for the
  // control reset.
  agentdouble::Notify(21, NOTIFY_CONTROL, 3);
  EXPECT_EQ(ctx->playerControlledChar, Char(21));
  // The own player id is taken over from the class id of the controlled agent, 0x30000006 giving
  // 6.
  EXPECT_EQ(ctx->ownPlayerId, 6u);
  EXPECT_TRUE(Char(21)->m_flags & CHAR_FLAG_CONTROLLED);
  EXPECT_EQ(ctx->missionEntries.Count(), 0u);
  EXPECT_TRUE(std::isinf(ctx->lastReportedPosition.x));
  // Comparing the whole list also fixes the order: the reset message goes out before the one that
  // names the newly controlled player. The 1 for TextSetPlayerSex comes from the appearance word
  // given to player 6.
  EXPECT_EQ(g_calls, (std::vector<std::string>{"TextSetPlayerSex 1", "Broadcast 0x10000013 0",
                                               "Broadcast 0x10000021 6", "AvSetFocusAgent 21"}));
}

TEST_F(CharCtx, ControlResetAloneKeepsTheControlledCharacter) {
  AddPlayer(2, 0);
  agentdouble::Create(30, Player(2));
  g_calls.clear();
  // Bit 2 without bit 1: the sex, the reset message and the view's focus are handled as before,
  // but CHAR_UI_CONTROLLED is not sent and the controlled character stays as it was, here null
  // because player 2 was not the own player at creation.
  agentdouble::Notify(30, NOTIFY_CONTROL, 2);
  EXPECT_EQ(ctx->playerControlledChar, nullptr);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"TextSetPlayerSex 0", "Broadcast 0x10000013 0", "AvSetFocusAgent 30"}));
}

TEST_F(CharCtx, ATeamTokenMismatchIsLoggedAndTheAgentStillControlled) {
  ctx->playerTeamToken = 5;
  AddPlayer(3);
  // Token 6 against the client's 5. The mismatch is only logged, so control must still be taken.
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
  // A finite position, so that its return to infinity on destruction is visible.
  ctx->lastReportedPosition = {5, 6, 1, 2};
  g_calls.clear();
  agentdouble::Destroy(40);
  EXPECT_EQ(ctx->playerControlledChar, nullptr);
  EXPECT_TRUE(std::isinf(ctx->lastReportedPosition.x) && std::isinf(ctx->lastReportedPosition.y));
  EXPECT_EQ(g_calls, (std::vector<std::string>{"AvRemoveCharView 40"}));
}

TEST_F(CharCtx, ARecordGoingWithItsAgentLeavesTheTimerQueue) {
  agentdouble::Create(7, Monster(0));
  agentdouble::Create(8, Monster(0));
  AgentTimerSet(&Char(7)->timer, 1250);  // a facing report still due
  g_calls.clear();
  // The timer is a member of the record. If it stayed queued after the record was freed, the queue
  // would hold a pointer to freed memory.
  agentdouble::Destroy(7);
  EXPECT_TRUE(Called("AgentTimerRemove 1250"));
  g_calls.clear();
  agentdouble::Destroy(8);  // none queued: nothing to take out
  EXPECT_FALSE(Called("AgentTimerRemove 0"));
}

TEST_F(CharCtx, PlayerDataOfAnotherTeamIsReleased) {
  ctx->playerTeamToken = 9;
  AddPlayer(1);
  agentdouble::Create(41, Player(1), 9);
  agentdouble::Create(42, Player(1), 10);
  g_calls.clear();
  agentdouble::Destroy(41);
  agentdouble::Destroy(42);
  // Both agents belong to player 1, but only 42 carries a token other than the client's 9. It
  // alone gets the release call, and gets it before its view is removed.
  EXPECT_EQ(g_calls, (std::vector<std::string>{"AvRemoveCharView 41", "AvReleasePlayerAgent 42", "AvRemoveCharView 42"}));
}

TEST_F(CharCtx, MonsterFlagsComeFromTheClassAndTheNpcMemberSet) {
  AddMonsterClass(1, 0x10);
  AddMonsterClass(2, 0x20 | 0x1000);
  // Added straight to the array, so tests have to add members in rising agent order themselves;
  // the lookup is a binary search.
  ctx->npcMembers.Add({51, 0, Monster(2)});
  agentdouble::g_map = 1;  // a game map
  agentdouble::Create(50, Monster(1));
  agentdouble::Create(51, Monster(2));
  // The array holds classes 0 to 2 at this point. An index past its end gives no class flags and
  // no failure, and the agent is created all the same.
  agentdouble::Create(52, Monster(9));  // a class not received yet
  EXPECT_EQ(Char(50)->m_flags, (uint32_t)CHAR_FLAG_CLASS_10);
  // Class flags are mapped to record bits, not copied: 0x20 becomes bit 4, 0x1000 becomes bit 5,
  // and membership adds bit 6, so m_flags is 0x70.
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
    // The rounds share class 3 and overwrite its flags, while the agent id moves on, so a display
    // record kept by one round cannot be taken for that of the next.
    AddMonsterClass(3, c.classFlags);
    AddDisplay(agent, L"Name");
    if (c.npcMember)
      ctx->npcMembers.Add({agent, 0, Monster(3)});
    // Set before the agent is created and left until it is destroyed, so both steps see the same
    // kind of map.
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
  // A monster of the player's team (both 0) without class flags: an ally.
  EXPECT_EQ(g_calls, (std::vector<std::string>{"AvSetRelation 70 4"}));
}

// A class of neither base and control of a monster are the server's faults:
// logged, and the record gets no view and is never controlled.
TEST_F(CharCtx, ClassesOfNoCharacterBaseAndMonsterControlAreRefused) {
  ctx->ownPlayerId = 0x0000000;
  agentdouble::Create(80, 0x40000001);
  agentdouble::Create(81, Monster(0));
  // The one line comes from agent 80, whose class has 4 in its top four bits; creating monster 81
  // logs nothing.
  EXPECT_EQ(s_log.size(), 1u);
  g_calls.clear();
  agentdouble::Notify(80, NOTIFY_CONTROL, 1);
  agentdouble::Notify(81, NOTIFY_CONTROL, 1);
  EXPECT_EQ(ctx->playerControlledChar, nullptr);
  EXPECT_EQ(ctx->ownPlayerId, 0u);
  EXPECT_FALSE(Char(80)->m_flags & CHAR_FLAG_CONTROLLED);
  EXPECT_FALSE(Char(81)->m_flags & CHAR_FLAG_CONTROLLED);
  EXPECT_TRUE(g_calls.empty());
  // One line from the creation and one for each refused control notification.
  EXPECT_EQ(s_log.size(), 3u);
  agentdouble::Destroy(80);
  // No view was made for this record, so none may be removed with it.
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
  // The counts are unsigned, so one comparison of their sum with 0 covers the three arrays.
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
  // Record 100 was followed by 101 in the list, so a null link shows that destroying the context
  // took the list apart without touching the records' lifetime.
  EXPECT_EQ(Char(100)->next, nullptr);
  agentdouble::Destroy(100);  // freed without a context: no leak, no access
  agentdouble::Destroy(101);
}

// The model of players, classes and display records.
using CharModel = CharCtx;

size_t Broadcasts(uint32_t id) {
  char prefix[32];
  // The blank at the end of the prefix keeps an id from matching a longer one that begins with the
  // same digits, and %#x writes the 0x that the recorded calls carry.
  snprintf(prefix, sizeof(prefix), "Broadcast %#x ", id);
  return std::count_if(g_calls.begin(), g_calls.end(), [&](const std::string& c) { return c.rfind(prefix, 0) == 0; });
}

TEST_F(CharModel, TheControlledAgentFollowsTheLocalPlayer) {
  EXPECT_EQ(CharCliAgentGetControlled(), 0u);
  // An id above 32767, which would turn negative if it were held in a signed 16-bit value
  // somewhere on the way.
  agentdouble::g_localPlayerId = 40000;
  EXPECT_EQ(CharCliAgentGetControlled(), 0u);
  EXPECT_EQ(ctx->players.Count(), 0u);  // reading grows nothing
  const uint32_t words[8] = {1, 2, 3, 4, 0x800, 6, 7, 8};
  CharCliOnPlayer(40000, 12, words, L"Hero");
  EXPECT_EQ(CharCliAgentGetControlled(), 12u);
  // The short form of the player message carries no agent, so it sets the stored one back to 0 and
  // with it the controlled agent, which is looked up through the local player's record.
  CharCliOnPlayerInfo(40000, L"Hero");
  EXPECT_EQ(CharCliAgentGetControlled(), 0u);
}

TEST_F(CharModel, PlayersFromInfoThenFromTheFullRecord) {
  CharCliOnPlayerInfo(3, L"Ann");
  EXPECT_EQ(CharCliGetPlayerAgent(3), 0u);
  EXPECT_EQ(CharCliGetPlayerData(3)[4], 0u);
  EXPECT_STREQ(CharCliGetPlayerCharName(3), L"Ann");
  // The display name is the character name wrapped in coded text; the bare name stays available
  // beside it.
  EXPECT_STREQ(CharCliGetPlayerName(3), L"<2729:Ann>");
  const uint32_t words[8] = {1, 2, 0x00A00000, 4, 0x100, 55, 66, 8};
  g_calls.clear();
  CharCliOnPlayer(3, 9, words, L"Ann");
  EXPECT_EQ(CharCliGetPlayerAgent(3), 9u);
  // The flags word is not stored as received: 0x100 comes back as 0x108, so the handler sets bit
  // 0x8 itself.
  EXPECT_EQ(CharCliGetPlayerData(3)[4], 0x108u);
  // Words 5 and 6 of the class data, 55 and 66, are what the view is given for the agent.
  EXPECT_EQ(g_calls, (std::vector<std::string>{"AvSetPlayerData 9 55 66"}));
  CharCliOnPlayer(4, 0, words, L"Bob");  // no agent: the view is not told
  EXPECT_EQ(g_calls.size(), 1u);
  // Appearance field 3 starts at bit 20: 0x00A00000 shifted right by 20 is 0xA, or 10. Packing 10
  // has to give the same word back.
  EXPECT_EQ(CharDataAppearanceUnpack(3, CharCliGetPlayerData(3)[2]), 10u);
  EXPECT_EQ(CharCliAppearanceUnpack(3, 0x00A00000), 10u);
  EXPECT_EQ(CharDataAppearancePack(3, 10), 0x00A00000u);
}

TEST_F(CharModel, ARemovedPlayerKeepsOnlyItsNames) {
  const uint32_t words[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  CharCliOnPlayer(5, 14, words, L"Cid");
  CharCliOnPlayerValue(5, 99);
  // Clears the agent, the class data and the value, while both forms of the name can still be read
  // afterwards.
  CharCliOnPlayerRemove(5);
  EXPECT_EQ(CharCliGetPlayerAgent(5), 0u);
  EXPECT_EQ(CharCliGetPlayerData(5)[0], 0u);
  EXPECT_EQ(CharCliGetPlayerValue(5), 0u);
  EXPECT_STREQ(CharCliGetPlayerCharName(5), L"Cid");
  EXPECT_STREQ(CharCliGetPlayerName(5), L"<2729:Cid>");
}

TEST_F(CharModel, NamesOfPlayers) {
  CharCliOnPlayerInfo(0, L"Dup");  // id 0 is never found by name
  CharCliOnPlayerInfo(7, L"Dup");
  CharCliOnPlayerInfo(4, L"Dup");
  CharCliOnPlayerInfo(2, L"Dupe");
  // Players 0, 7 and 4 share the name. The lowest id other than 0 wins, although 7 was received
  // before 4.
  EXPECT_EQ(CharCliFindPlayerByName(L"Dup"), 4u);
  // Only a full match counts: "Du" begins three different entries and still finds nobody, reported
  // as 0.
  EXPECT_EQ(CharCliFindPlayerByName(L"Du"), 0u);
  EXPECT_EQ(CharCliFindPlayerByName(nullptr), 0u);
  EXPECT_EQ(CharCliGetPlayerName(100), nullptr);
  EXPECT_EQ(CharCliGetPlayerCharName(100), nullptr);
  EXPECT_STREQ(CharCliGetPlayerWhisperName(7), L"Dup");
  // The local player's name is the controlled name once it is set.
  agentdouble::g_localPlayerId = 7;
  EXPECT_STREQ(CharCliGetPlayerName(7), L"<2729:Dup>");
  CharCliOnControlledName(L"<me>");
  EXPECT_STREQ(CharCliGetPlayerName(7), L"<me>");
  EXPECT_STREQ(CharCliGetPlayerName(4), L"<2729:Dup>");
  // An empty text removes the controlled name, leaving null and not an empty string.
  CharCliOnControlledName(L"");
  EXPECT_EQ(ctx->controlledName, nullptr);
}

TEST_F(CharModel, PvpCharacterIsTheOwnPlayersFlag) {
  EXPECT_EQ(CharCliIsPvpCharacter(), 0u);
  const uint32_t words[8] = {0, 0, 0, 0, 0x800, 0, 0, 0};
  CharCliOnPlayer(6, 0, words, L"P");
  // Player 6 has the 0x800 flag, but the own player id is still 0. The answer changes only once
  // that id names player 6.
  EXPECT_EQ(CharCliIsPvpCharacter(), 0u);
  ctx->ownPlayerId = 6;
  EXPECT_EQ(CharCliIsPvpCharacter(), 1u);
}

TEST_F(CharModel, PackedAppearanceOfAgents) {
  const uint32_t words[8] = {0, 0, 0x12345678, 0, 0, 0, 0, 0};
  CharCliOnMonsterClass(2, words, L"Wolf");
  CharCliOnPlayer(3, 0, words, L"P");
  agentdouble::Create(10, Monster(2));
  agentdouble::Create(11, Player(3));
  // Without a display word of its own, the monster falls back on word 2 of its class data.
  EXPECT_EQ(CharCliGetAgentPackedAppearance(10), 0x12345678u);
  CharCliOnAgentPackedAppearance(10, 0x00FFFFFF);  // highest byte 0: ignored
  EXPECT_EQ(CharCliGetAgentPackedAppearance(10), 0x12345678u);
  // The top byte is now 1, so the word is accepted and takes precedence over the class's.
  CharCliOnAgentPackedAppearance(10, 0x01000000);
  EXPECT_EQ(CharCliGetAgentPackedAppearance(10), 0x01000000u);
  CharCliOnAgentPackedAppearance(11, 0x01000000);  // players use their own word
  EXPECT_EQ(CharCliGetAgentPackedAppearance(11), 0x12345678u);
}

// Class ids come from the server: a character of another class base, and
// an agent that is no character, have no appearance (logged), the caller
// going on with its class record's.
TEST_F(CharModel, PackedAppearanceOfNoCharacterBaseIsNone) {
  const uint32_t words[8] = {0, 0, 0x12345678, 0, 0, 0, 0, 0};
  CharCliOnMonsterClass(2, words, L"Wolf");
  struct Case {
    uint32_t agent, classId;
    bool     create;
  } cases[] = {{12, 0x40000002, true}, {13, 0x10000002, true}, {14, 0, true}, {15, Monster(2), false}};
  for (const Case& c : cases) {
    if (c.create)
      agentdouble::Create(c.agent, c.classId);
    // Creating a character of an unknown base logs a line too, so the log is emptied here to count
    // just the lookup's own.
    s_log.clear();
    EXPECT_EQ(CharCliGetAgentPackedAppearance(c.agent), 0u) << c.agent;
    EXPECT_EQ(s_log.size(), 1u) << c.agent;
  }
}

TEST_F(CharModel, MonsterClassesAndTheirComposites) {
  const uint32_t words[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  const uint32_t ids[3]   = {100, 200, 300};
  CharCliOnMonsterClass(4, words, L"Bear");
  CharCliOnMonsterClassComposites(4, 3, ids);
  ASSERT_EQ(ctx->monsterClasses.Count(), 5u);
  EXPECT_EQ(ctx->monsterClasses[4].compositeCount, 3u);
  EXPECT_EQ(ctx->monsterClasses[4].compositeIds[2], 300u);
  CharCliOnMonsterClass(4, words, L"Bear2");  // a new class empties the list
  EXPECT_EQ(ctx->monsterClasses[4].compositeCount, 0u);
  EXPECT_STREQ(ctx->monsterClasses[4].name, L"Bear2");
  // The lookup takes the full class id with its base, not the bare index; word 6 of the data is 7.
  EXPECT_EQ(CharCliClassDataFind(Monster(4))[6], 7u);
}

// The composite geometry of a monster character: the class's ids in order
// without those its mask hides; players and unknown agents have none.
TEST_F(CharModel, CompositeDataOfMonsterCharactersPassesOverHiddenIds) {
  const uint32_t words[8] = {};
  const uint32_t ids[4]   = {100, 200, 300, 400};
  CharCliOnMonsterClass(4, words, L"Bear");
  CharCliOnMonsterClassComposites(4, 4, ids);
  CharCliOnPlayer(3, 0, words, L"P");
  agentdouble::Create(10, Monster(4));
  agentdouble::Create(11, Player(3));
  // The bits of the mask are positions in the class's list: 0x5 is binary 101, which hides 100 and
  // 300 and leaves 200 and 400.
  CharCliCharFind(10)->hiddenComposites = 0x5;  // ids 0 and 2
  std::vector<uint32_t> listed;
  uint32_t              index = 0, id = 0;
  // The index is the caller's cursor. It starts at 0, moves past hidden entries as well as listed
  // ones, and ends at 4, the length of the list.
  while (CharCliCharacterEnumCompositeData(10, &index, &id))
    listed.push_back(id);
  EXPECT_EQ(listed, (std::vector<uint32_t>{200, 400}));
  EXPECT_EQ(index, 4u);
  index = 0;
  EXPECT_FALSE(CharCliCharacterEnumCompositeData(11, &index, &id));
  EXPECT_FALSE(CharCliCharacterEnumCompositeData(99, &index, &id));
  // A refused call leaves the cursor where it was.
  EXPECT_EQ(index, 0u);
}

// Class records and class values read from the class data, by class id
// and by agent (the display class first); ids the client has no class
// for give no record.
TEST_F(CharModel, ClassRecordsAndValuesFromTheClassData) {
  const uint32_t wolf[8] = {210300, 390000, 0x00A00001, 0x96000010, 0x8004, 3, 0, 12};
  const uint32_t bear[8] = {210310, 0, 0, 0, 0x10, 0, 0, 0};
  // The flags already contain bit 0x8, which the player handler adds, so 0x808 is read back
  // unchanged.
  const uint32_t aria[8] = {0, 0, 0x00200001, 0x00200001, 0x808, 2, 7, 0};
  CharCliOnMonsterClass(1, wolf, L"Wolf");
  CharCliOnMonsterClass(3, bear, L"Bear");
  CharCliOnPlayer(5, 0, aria, L"Aria");
  struct Case {
    uint32_t classId;
    bool     found;
    CharCliClassRecord record;  // flags, profession, level, model, skin, appearance, profession value
  };
  // For the wolf, flags come from word 4, profession from word 5, level from word 7, and model,
  // skin and appearance from words 0 to 2. A known player has a record too, but with model and
  // skin 0.
  const Case cases[] = {
      {Monster(1), true, {0x8004, 3, 12, 210300, 390000, 0x00A00001, 3}},
      {Monster(3), true, {0x10, 0, 0, 210310, 0, 0, 0}},
      {Monster(2), true, {}},  // inside the array, never received: no model
      {Player(5), true, {0x808, 2, 0, 0, 0, 0x00200001, 2}},
      {Monster(4), false, {}},
      {Player(6), false, {}},
      {0x10000001, false, {}},
      {0x40000000, false, {}},
      {0, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.classId);
    const CharCliClassRecord* r = CharCliGetClassRecordById(c.classId);
    ASSERT_EQ(r != nullptr, c.found);
    if (!r)
      continue;
    EXPECT_EQ(r->flags, c.record.flags);
    EXPECT_EQ(r->defaultProfession, c.record.defaultProfession);
    EXPECT_EQ(r->defaultLevel, c.record.defaultLevel);
    EXPECT_EQ(r->modelFileId, c.record.modelFileId);
    EXPECT_EQ(r->skinFileId, c.record.skinFileId);
    EXPECT_EQ(r->appearance, c.record.appearance);
    EXPECT_EQ(r->professionValue, c.record.professionValue);
  }
  // By agent: a wolf, a bear shown as a wolf, a player, no character.
  agentdouble::Create(10, Monster(1));
  agentdouble::Create(11, Monster(3));
  agentdouble::Create(12, Player(5));
  // The bear's own class stays 3; only the shown class changes. The lookups by agent must then
  // give the wolf's model 210300 and not 210310.
  CharCliCharFind(11)->displayClassId = Monster(1);
  struct AgentCase {
    uint32_t agent, modelFileId, classValue;
  };
  // The class value is word 3 of a monster class. Agent 12 gives 0 although that word of its
  // player data is not 0.
  const AgentCase agents[] = {{10, 210300, 0x96000010}, {11, 210300, 0x96000010}, {12, 0, 0}};
  for (const AgentCase& a : agents) {
    SCOPED_TRACE(a.agent);
    const CharCliClassRecord* r = CharCliGetClassRecord(a.agent);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->modelFileId, a.modelFileId);
    EXPECT_EQ(CharCliGetAgentClassValue(a.agent), a.classValue);
  }
  EXPECT_EQ(CharCliGetClassRecord(99), nullptr);
  EXPECT_EQ(CharCliGetAgentClassValue(99), 0u);
  // A class received again is read again.
  CharCliOnMonsterClass(1, bear, L"Bear");
  EXPECT_EQ(CharCliGetClassRecord(10)->modelFileId, 210310u);
  EXPECT_EQ(CharCliGetAgentClassValue(10), 0u);
}

TEST_F(CharModel, AgentNamesOfNpcMembersAreAnnounced) {
  ctx->npcMembers.Add({8, 0, Monster(1)});
  CharCliOnAgentName(8, L"Mhenlo");
  CharCliOnAgentName(8, L"Mhenlo");
  CharCliOnAgentName(8, L"Cynn");
  CharCliOnAgentName(9, L"Other");
  // Two of the four calls announce: the first name of member 8 and its change. The repeated name
  // is no change, and agent 9 is not in the set.
  EXPECT_EQ(Broadcasts(CHAR_UI_NPC_NAME), 2u);
  EXPECT_STREQ(ctx->displays[9].name, L"Other");
}

TEST_F(CharModel, AccountNameValuesAndPlayerValues) {
  const uint32_t values[6] = {1, 2, 3, 4, 5, 6};
  CharCliOnAccountName(L"Acct", values);
  ASSERT_NE(CharCliGetAccountNameData(), nullptr);
  EXPECT_STREQ(CharCliGetAccountNameData()->displayName, L"Acct");
  CharCliOnAccountNameChange(L"Renamed");
  EXPECT_STREQ(CharCliGetAccountNameData()->displayName, L"Renamed");
  const uint32_t values2[6] = {6, 5, 4, 3, 2, 1};
  CharCliOnAccountValues(values2);
  EXPECT_EQ(CharCliGetAccountNameData()->values[0], 6u);
  CharCliOnPlayerValue(3, 17);
  EXPECT_EQ(CharCliGetPlayerValue(3), 17u);
  EXPECT_EQ(CharCliGetPlayerValue(50), 0u);
  CharCliOnClientFlags(CHAR_CLIENT_FLAG_SYNTH);
  EXPECT_EQ(CharCliGetClientFlags(), (uint32_t)CHAR_CLIENT_FLAG_SYNTH);
  // One message each for the account name, its change, its values and the player value.
  EXPECT_EQ(Broadcasts(CHAR_UI_ACCOUNT_NAME) + Broadcasts(CHAR_UI_ACCOUNT_RENAMED) +
                Broadcasts(CHAR_UI_ACCOUNT_VALUES) + Broadcasts(CHAR_UI_PLAYER_VALUE),
            4u);
}

// A second account name replaced nothing but asserted, and a rename before
// it asserted: the server's order is not the client's to trust.
TEST_F(CharModel, AccountNameTwiceReplacesAndAnEarlyRenameIsIgnored) {
  const uint32_t values[6] = {};
  CharCliOnAccountNameChange(L"Early");
  CharCliOnAccountValues(values);
  EXPECT_EQ(CharCliGetAccountNameData(), nullptr);
  // The rename and the values are each logged and dropped, as there is no account record to change
  // yet; neither creates one or tells the windows.
  EXPECT_EQ(s_log.size(), 2u);
  EXPECT_EQ(Broadcasts(CHAR_UI_ACCOUNT_RENAMED) + Broadcasts(CHAR_UI_ACCOUNT_VALUES), 0u);
  CharCliOnAccountName(L"First", values);
  CharCliOnAccountName(L"Second", values);
  EXPECT_STREQ(CharCliGetAccountNameData()->displayName, L"Second");
  // The second name replaces the first and is announced again.
  EXPECT_EQ(Broadcasts(CHAR_UI_ACCOUNT_NAME), 2u);
}

// Ids the server names are bounded: one message used to grow an array to
// any 32-bit index. Ids with class bits used to assert inside the handlers.
TEST_F(CharModel, OutOfRangeIdsFromTheServerAreLoggedAndDropped) {
  const uint32_t words[8] = {};
  const uint32_t ids[1]   = {1};
  // The first id past the bound, as 65535 is the largest one kept.
  CharCliOnPlayerInfo(65536, L"Big");
  // Masking leaves 0x0FFFFFFF, the largest id without class bits, so this call tests the bound and
  // not the class check.
  CharCliOnPlayer(0x7FFFFFFF & ~CHAR_CLASS_BASE_MASK, 1, words, L"Big");
  // The player id is fine and only the agent is too large. The whole message is dropped, so no
  // record for player 1 appears in the count below.
  CharCliOnPlayer(1, 0xFFFFFFF0, words, L"Big");
  CharCliOnPlayerValue(0xFFFFFF, 1);
  CharCliOnPlayerRemove(1u << 20);
  CharCliOnPlayerInfo(Player(5), L"Classy");
  CharCliOnPlayerValue(Monster(5), 1);
  CharCliOnMonsterClass(0x0FFFFFFF, words, L"Big");
  CharCliOnMonsterClassComposites(65536, 1, ids);
  // The index is in range but the count of nine is not accepted. It has to be refused before the
  // ids are read, since the array here holds just one.
  CharCliOnMonsterClassComposites(1, 9, ids);
  CharCliOnAgentPackedAppearance(0xFFFFFFFF, 0x01000000);
  CharCliOnAgentName(65536, L"Big");
  // Twelve refused calls, one line each.
  EXPECT_EQ(s_log.size(), 12u);
  EXPECT_EQ(ctx->players.Count() + ctx->monsterClasses.Count() + ctx->displays.Count(), 0u);
  EXPECT_TRUE(g_calls.empty());
  // The largest ids in range are kept.
  CharCliOnPlayerValue(65535, 1);
  CharCliOnAgentName(65535, L"Last");
  // Index 65535 needs 65536 records, the full size the bound allows.
  EXPECT_EQ(ctx->players.Count(), 65536u);
  EXPECT_EQ(ctx->displays.Count(), 65536u);
  // Callers that pass a class id for a player id are in error.
  EXPECT_DEATH(CharCliGetPlayerAgent(Player(1)), "CHAR_CLASS_BASE_MASK");
}
}  // namespace
