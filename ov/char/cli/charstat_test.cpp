// Stats and their deferred notices, titles and tiers, relations and target
// tests, NPC members, henchmen, the pair list, the server's lists, values
// and notices.
#include <cmath>
#include <string>
#include <vector>

#include "ov/char/charcli.h"
#include "ov/char/cli/charhero.h"
#include "ov/char/cli/charskill.h"
#include "ov/char/cli/charmap.h"
#include "ov/char/cli/charstat.h"
#include "ov/char/cli/testing/progressfix.h"

using progressfix::Calls;
using progressfix::Ui;
using progressfix::WordsOf;

namespace {
// These tests feed server messages straight into the CharCliOn... handlers and compare the
// getters, the broadcast notices, the recorded outside calls and the logged warnings with exact
// expected lists. TakeUi, TakeCalls and TakeWarnings hand over what has gathered since they were
// last called, so many tests call one merely to discard setup noise. Notices of changed stats wait
// in the view queue of agentdouble until RunViewQueue. Where a notice's payload matters, a decoder
// for its id is registered before the message is sent.
constexpr uint32_t Player(uint32_t id) { return CHAR_CLASS_PLAYER_BASE + id; }
constexpr uint32_t Monster(uint32_t index) { return CHAR_CLASS_MONSTER_BASE + index; }
constexpr uint32_t kToken = 77;

// Adds shortcuts to the shared fixture for the setups several tests repeat: a monster class with
// given flags, a controlled player, and a full list of stats.
class CharStat : public progressfix::Fixture {
 protected:
  CharCliContext* Ctx() { return CharCliGetContext(); }
  // Word 4 of the eight class words carries the flags. The rest stay 0, so a relation or target
  // result can depend on nothing else in the class.
  void MonsterClass(uint32_t index, uint32_t flags) {
    uint32_t words[8] = {};
    words[4]          = flags;
    CharCliOnMonsterClass(index, words, L"m");
  }
  // The player 1 controlled on agent 10 of team kToken.
  void Controlled() {
    // The steps build on one another: the local player id and the player record come first, then
    // the team token, then the agent. CharCliCharFind can return the character only after Create
    // has made it.
    const uint32_t words[8] = {};
    agentdouble::g_localPlayerId = 1;
    CharCliOnPlayer(1, 10, words, L"Aria");
    CharCliOnTeamToken(kToken);
    agentdouble::Create(10, Player(1), kToken);
    Ctx()->playerControlledChar = CharCliCharFind(10);
  }
  void Stats(std::vector<uint32_t> v) {
    // The handler gets a bare pointer and no length, so the list is padded with zeros to
    // CHAR_STATS. A stat left out of the braces is therefore sent as 0, not left unchanged.
    v.resize(CHAR_STATS);
    CharCliOnStats(v.data());
  }
};

TEST_F(CharStat, StatsAndTheirNotices) {
  Stats({1, 2, 3});  // after start every shown value is 0: nothing noticed
  EXPECT_TRUE(TakeUi().empty());
  // Stat 0 stays 1 and gives no notice. Stat 1 goes from 2 to 5 and stat 2 from 3 to 0, which
  // gives two; stat 3 goes from 0 to 4 and stays silent.
  Stats({1, 5, 0, 4});  // stat 1 changed, stat 2 became 0, stat 3 was 0
  EXPECT_EQ(TakeUi(), (std::vector<Ui>{{CHAR_UI_STAT, {1}}, {CHAR_UI_STAT, {2}}}));
  EXPECT_EQ(CharCliGetStat(1), 5);
  EXPECT_EQ(CharCliCompareStats1And3(), 0u);  // 5 above 4
  Stats({0, 4, 0, 4});
  TakeUi();
  // The result is a code, not a difference: 4 for equal values, 1 when stat 1 is below stat 3, and
  // 0 when it is above.
  EXPECT_EQ(CharCliCompareStats1And3(), 4u);
  Stats({0, 3, 0, 4});
  EXPECT_EQ(CharCliCompareStats1And3(), 1u);
}

TEST_F(CharStat, DeferredStatNoticesAndTheViewsGain) {
  Controlled();
  agentdouble::g_calls.clear();
  agentdouble::g_viewCalls.clear();
  TakeUi();
  // Two changes in a row: one callback, both deltas in its notice.
  CharCliOnStatDelta(9, 7);
  // Both deltas add up before anything is shown: 7 + 5 = 12. The change to stat 1 below joins the
  // callback already queued, which is why the queue length stays 1.
  CharCliOnStatDelta(9, 5);
  CharCliOnStatDelta(1, 2);
  EXPECT_EQ(agentdouble::ViewQueueLength(), 1u);
  EXPECT_EQ(CharCliGetStat(9), 0);  // shown when the callback runs
  agentdouble::RunViewQueue();
  EXPECT_EQ(CharCliGetStat(9), 12);
  // One callback announces the changed stats in index order, so stat 1 comes before stat 9
  // although stat 9 changed first. Stat 1 rises from 0 and is still noticed here, unlike in a full
  // stat list.
  EXPECT_EQ(TakeUi(), (std::vector<Ui>{{CHAR_UI_STAT, {1}}, {CHAR_UI_STAT, {9}}}));
  // Only stat 9 posts to chat, once for both deltas, with the new value 12 and the second
  // parameter 10.
  EXPECT_EQ(TakeCalls(), (Calls{"CommCliPostCoded 10 <84410:12:10>"}));
  // The chat notice's second parameter by stat 9's value.
  struct {
    // A loss is passed as an unsigned word and wraps: adding the unsigned form of -13 to 16 leaves
    // 3.
    int32_t  delta;
    uint32_t t;
  } const tiers[] = {{4, 15} /* 16 */, {-13, 5} /* 3 */, {8, 10} /* 11 */, {-1, 5} /* 10 */};
  // The rows build on each other, starting from 12: 16, 3, 11, 10. Reordering them would change
  // the values reached. The pair 11 and 10 checks a boundary, as 11 gives 10 and 10 gives 5.
  for (const auto& c : tiers) {
    CharCliOnStatDelta(9, (uint32_t)c.delta);
    agentdouble::RunViewQueue();
    const Calls calls = TakeCalls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0], "CommCliPostCoded 10 <84410:" + std::to_string(CharCliGetStat(9)) + ":" +
                            std::to_string(c.t) + ">");
  }
  // The gain shown on the controlled agent: stat 0 alone, 1, 3, 5 and 11
  // with their index; no gain for a loss or another stat.
  agentdouble::g_viewCalls.clear();
  // Indices do not follow stat order: stats 1, 3, 5 and 11 give 0, 1, 3 and 2.
  for (uint32_t stat : {0u, 1u, 3u, 5u, 11u, 2u})
    CharCliOnStatDelta(stat, 3);
  CharCliOnStatDelta(1, (uint32_t)-3);
  // This is checked before the queue runs, so the gain reaches the view at once while the stat
  // value itself still waits.
  EXPECT_EQ(agentdouble::g_viewCalls,
            (Calls{"StatGain 10 3", "StatGainIndexed 10 0 3", "StatGainIndexed 10 1 3", "StatGainIndexed 10 3 3",
                   "StatGainIndexed 10 2 3"}));
  agentdouble::RunViewQueue();
  EXPECT_EQ(CharCliGetStat(1), 12 - 12 + 2);  // 2 + 3 - 3
  // A stat of 15 or more: logged, nothing changes, nothing queued.
  TakeWarnings();
  CharCliOnStatDelta(15, 1);
  // The largest word is tried besides 15, the first index out of range, so that a negative index
  // passed as unsigned is refused as well.
  CharCliOnStatDelta(0xFFFFFFFF, 1);
  EXPECT_EQ(TakeWarnings(), 2u);
  EXPECT_EQ(agentdouble::ViewQueueLength(), 0u);
}

// The notice queued before a reset, or for a context since destroyed, does
// nothing when it runs.
TEST_F(CharStat, StaleStatNoticesDoNothing) {
  CharCliOnStatDelta(2, 4);
  // The callback stays in the queue across the reset, but the pending delta of 4 is gone. The
  // TakeUi that follows discards notices made by the reset itself.
  CharCliReset();
  TakeUi();
  agentdouble::RunViewQueue();
  EXPECT_TRUE(TakeUi().empty());
  EXPECT_EQ(CharCliGetStat(2), 0);
  // After the reset a new change queues its own notice.
  CharCliOnStatDelta(2, 4);
  EXPECT_EQ(agentdouble::ViewQueueLength(), 1u);
  agentdouble::RunViewQueue();
  EXPECT_EQ(TakeUi(), (std::vector<Ui>{{CHAR_UI_STAT, {2}}}));
  // Another context in the slot when the notice runs.
  CharCliOnStatDelta(3, 1);
  void* old = PropGet(PROP_SLOT_CHAR);
  // The old context is still alive here, so two callbacks are queued for stat 3, one for each
  // context. The old one is destroyed before either of them runs.
  PropSet(PROP_SLOT_CHAR, CharCliContextCreate());
  CharCliOnStatDelta(3, 1);  // the new context's own notice
  CharCliContextDestroy(old);
  agentdouble::RunViewQueue();
  EXPECT_EQ(TakeUi(), (std::vector<Ui>{{CHAR_UI_STAT, {3}}}));  // the new one's only
  // The value is 1, not 2: the delta given to the old context must not leak into the one now in
  // the slot.
  EXPECT_EQ(CharCliGetStat(3), 1);
}

TEST_F(CharStat, FactionsDisplayFlagsAndValues) {
  for (uint32_t n = 0; n < CHAR_FACTIONS; ++n)
    CharCliOnFactionValue(n, 100 + n);
  EXPECT_EQ(CharCliGetFactionValue(2), 102u);
  // 0x8 is bit 3 alone, so stat 3 tests visible and stat 2 does not, even though 0xFF has both
  // bits.
  CharCliOnDisplayFlags(0x8, 0xFF);
  EXPECT_TRUE(CharCliTestStatVisible(3));
  EXPECT_FALSE(CharCliTestStatVisible(2));
  CharCliOnValue111(5);
  CharCliOnValue123(6);
  CharCliOnValue124(7);
  CharCliOnValues251(8, 9);
  // Three different values are stored and summed, 5 + 6 + 7 = 18, so one lost value would change
  // the total.
  EXPECT_EQ(CharCliGetValue111() + CharCliGetValue123() + CharCliGetValue124(), 18u);
  EXPECT_EQ(CharCliGetValue251b(), 9u);
  progressfix::Decoders()[CHAR_UI_VALUE111] = WordsOf(1);
  progressfix::Decoders()[CHAR_UI_VALUES251] = WordsOf(2);
  // The values are sent again now that their decoders are registered, so the payloads can be
  // compared at the end.
  CharCliOnValue111(5);
  CharCliOnValues251(8, 9);
  CharCliReset();
  // Factions 0 to 3 were set to 100 and up; the reset clears number 2 and leaves number 3 at 103.
  EXPECT_EQ(CharCliGetFactionValue(2), 0u);
  EXPECT_EQ(CharCliGetFactionValue(3), 103u);  // kept
  EXPECT_EQ(CharCliGetValue251a(), 0u);
  std::vector<Ui> ui = TakeUi();
  // A faction's notice id is CHAR_UI_FACTION0 plus its number, so the four ids must be
  // consecutive.
  EXPECT_EQ(std::vector<Ui>(ui.begin(), ui.begin() + 4),
            (std::vector<Ui>{{CHAR_UI_FACTION0, {0}}, {CHAR_UI_FACTION0 + 1, {0}}, {CHAR_UI_FACTION0 + 2, {0}},
                             {CHAR_UI_FACTION0 + 3, {0}}}));
  // These two notices are the last in the record although CharCliReset ran after them, so the
  // reset adds none behind them.
  EXPECT_EQ(ui[ui.size() - 2], (Ui{CHAR_UI_VALUE111, {5}}));
  EXPECT_EQ(ui.back(), (Ui{CHAR_UI_VALUES251, {8, 9}}));
}

TEST_F(CharStat, TitlesAndTiers) {
  // Word 1 is the title's value. Title 2 gets 0 there and is passed over by the enumeration, while
  // title 6 starts with the value 2.
  const uint32_t words[8] = {1, 2, 3, 4, 5, 6, 7, 8}, zeroValue[8] = {1, 0, 3};
  CharCliOnTitle(4, words, L"T1", L"T2");
  CharCliOnTitle(2, zeroValue, L"A", L"");
  CharCliOnTitle(6, words, L"B", L"");
  // The caller keeps the position: each call moves index past the title it returns. Unused ids are
  // skipped, and 0xFFFFFFFF marks the end.
  uint32_t index = 0;
  EXPECT_EQ(CharCliEnumTitles(&index), 4u);
  EXPECT_EQ(CharCliEnumTitles(&index), 6u);
  EXPECT_EQ(CharCliEnumTitles(&index), 0xFFFFFFFFu);
  EXPECT_EQ(std::wstring(CharCliGetTitleText2(4)), L"T2");
  EXPECT_EQ(CharCliGetTitleValue(99), 0u);
  TakeUi();
  CharCliOnTitleValue(4, 50);
  // Title 6 exists but has an empty second text, so its value stays 2 and no notice goes out.
  // Title 9 was never added and is ignored too.
  CharCliOnTitleValue(6, 50);  // no second text: nothing
  CharCliOnTitleValue(9, 50);
  EXPECT_EQ(CharCliGetTitleValue(4), 50u);
  EXPECT_EQ(CharCliGetTitleValue(6), 2u);
  EXPECT_EQ(TakeUi(), (std::vector<Ui>{{CHAR_UI_TITLE, {4}}}));
  // Ids and indices of 65,536 and more: logged, nothing grows.
  CharCliOnTitle(CHAR_MAX_TITLES, words, L"x", L"y");
  const uint32_t fv[2] = {1, 125};
  // Growing a table to hold this index would need index + 1 entries, which wraps to 0 in 32 bits,
  // so the limit has to be tested on the index itself.
  CharCliOnTitleTier(0xFFFFFFFF, fv, L"x");
  EXPECT_EQ(TakeWarnings(), 2u);
  EXPECT_TRUE(TakeUi().empty());
  CharCliOnTitleTier(3, fv, L"Rank");
  CharCliTitleTier tier;
  ASSERT_TRUE(CharCliGetTitleTier(3, &tier));
  EXPECT_EQ(tier.value, 125u);
  EXPECT_FALSE(CharCliGetTitleTier(4, &tier));
  // Tier texts: in tenths 0x8179 with 12 and 5, else text 4 with the value.
  EXPECT_EQ(std::wstring(CharCliFormatTierValue(1, 125)), L"<33145:12:5>");
  EXPECT_EQ(std::wstring(CharCliFormatTierValue(0, 125)), L"<4:125>");
  EXPECT_EQ(std::wstring(CharCliFormatTier(3, false, false)), L"Rank");
  // The third argument adds the lead text and wraps the name with its value; the second then
  // chooses lead text 10 or 11. With both false the bare name comes back.
  EXPECT_EQ(std::wstring(CharCliFormatTier(3, true, true)), L"<10><33146:Rank:<33145:12:5>>");
  EXPECT_EQ(std::wstring(CharCliFormatTier(3, false, true)), L"<11><33146:Rank:<33145:12:5>>");
  // The reset frees the titles and keeps the tiers.
  CharCliReset();
  EXPECT_EQ(CharCliGetTitleValue(4), 0u);
  EXPECT_TRUE(CharCliGetTitleTier(3, &tier));
}

TEST_F(CharStat, RelationsAndTargets) {
  Controlled();
  MonsterClass(1, 0x300);
  MonsterClass(2, 0x100);
  MonsterClass(3, 0x10);
  MonsterClass(4, 0);
  MonsterClass(5, 0x4000 | 0x200 | 0x08);
  // On the controlled player's own team the class flags decide: 0x300 gives 6, 0x100 gives 5, 0x10
  // gives 1 and none gives 4. With another token the token decides, so agent 27 is 3 in spite of
  // its flag 0x200, just like the flagless agent 26.
  const struct {
    uint32_t agent, classId, token, relation;
  } agents[] = {
      {20, Monster(1), kToken, 6}, {21, Monster(2), kToken, 5}, {22, Monster(3), kToken, 1},
      {23, Monster(4), kToken, 4}, {24, Monster(4), CHAR_TEAM_AMBIENT, 2}, {25, Monster(4), 0x6E6F6E63, 6},
      {26, Monster(4), 1234, 3},   {27, Monster(5), 1234, 3},
  };
  for (const auto& a : agents) {
    agentdouble::Create(a.agent, a.classId, a.token);
    EXPECT_EQ(CharCliGetAgentRelation(a.agent), a.relation) << a.agent;
  }
  // The controlled agent gets the same relation as agent 22, a teammate whose class has flag 0x10.
  EXPECT_EQ(CharCliGetAgentRelation(10), 1u);
  // Not a character: none, logged.
  agentdouble::Create(30, 0, 0, OV_AGENTDEF_CHAR + 1);
  TakeWarnings();
  EXPECT_EQ(CharCliGetAgentRelation(30), 0u);
  EXPECT_EQ(TakeWarnings(), 1u);
  EXPECT_FALSE(CharCliTestTarget(1, 30));
  // The target table over a living ally (23), the controlled agent (10), an
  // enemy (26) and the 0x4000 | 0x200 | 0x08 enemy (27).
  const struct {
    // Each row is a target type, an agent and the expected answer. Paired rows isolate one
    // condition: type 2 accepts the ally but not the player itself, type 9 accepts enemy 27 but
    // not the flagless 26, and type 14 accepts agent 21 with relation 5 but not agent 23 with
    // relation 4. Types 6, 7, 11 and 15 fail here because their targets are alive.
    uint32_t type, agent;
    bool     expect;
  } cases[] = {
      {0, 10, true},   {0, 23, false}, {1, 23, true},   {2, 10, false}, {2, 23, true},  {3, 23, true},
      {3, 26, false},  {4, 10, false}, {4, 23, true},   {5, 26, true},  {16, 23, false}, {16, 26, true},
      {8, 23, false},  {10, 10, false}, {9, 27, true},  {9, 26, false}, {11, 27, false}, {12, 10, true},
      {12, 23, false}, {13, 10, false}, {14, 21, true}, {14, 23, false}, {15, 23, false}, {18, 27, false},
      {19, 27, true},  {6, 23, false},  {7, 23, false},
  };
  // The type and agent are streamed into the failure message, since the line number is the same
  // for every row.
  for (const auto& c : cases)
    EXPECT_EQ(CharCliTestTarget(c.type, c.agent), c.expect) << c.type << " " << c.agent;
  // Dead targets: 11 wants a dead one with class flag 0x08 and status 0x04
  // clear; 6 a dead party member; 7 a dead pet of the controlled agent; 15
  // a dead friend.
  CharCliCharFind(27)->m_status |= CHAR_STATUS_DEAD;
  // The dead bit is set directly on the character, so the table above has to run first, while both
  // agents still live.
  CharCliCharFind(23)->m_status |= CHAR_STATUS_DEAD;
  EXPECT_TRUE(CharCliTestTarget(11, 27));
  // Only this bit changes between the two checks of type 11, so it alone turns the answer from
  // true to false.
  CharCliCharFind(27)->m_status |= 0x04;
  EXPECT_FALSE(CharCliTestTarget(11, 27));
  EXPECT_TRUE(CharCliTestTarget(15, 23));
  // Type 1 accepted agent 23 in the table; death is the only change since then.
  EXPECT_FALSE(CharCliTestTarget(1, 23));
  EXPECT_FALSE(CharCliTestTarget(6, 23));
  // Being dead is not enough for type 6: the same agent fails before it joins the party and passes
  // afterwards.
  agentdouble::g_partyAgents = {23};
  EXPECT_TRUE(CharCliTestTarget(6, 23));
  EXPECT_FALSE(CharCliTestTarget(7, 23));
  // The second argument is the owner. Agent 10 is the controlled agent, so agent 23 now counts as
  // its pet and type 7 accepts it.
  CharCliOnPetAdd(23, 10, L"Pet", 0, 0, 1);
  EXPECT_TRUE(CharCliTestTarget(7, 23));
  // Agent 0, or no controlled agent: false, logged.
  TakeWarnings();
  EXPECT_FALSE(CharCliTestTarget(1, 0));
  EXPECT_EQ(TakeWarnings(), 1u);
  agentdouble::g_localPlayerId = 0;
  EXPECT_FALSE(CharCliTestTarget(1, 23));
}

TEST_F(CharStat, NpcMembersHenchmenAndPairs) {
  progressfix::Decoders()[CHAR_UI_AGENT_PAIR] = WordsOf(2);
  agentdouble::g_map = 1;
  // Team 5 has two parties, so an NPC member of that team is added to both. Team 6 has none, and
  // member 3 causes no party call.
  agentdouble::g_teamParties[5] = {40, 41};
  CharCliOnNpcMember(9, 5, Monster(1));
  CharCliOnNpcMember(9, 5, Monster(1));  // known: nothing
  CharCliOnNpcMember(3, 6, Monster(1));
  EXPECT_TRUE(CharCliIsNpcMember(9));
  EXPECT_EQ(TakeCalls(), (Calls{"PartyCliAddMinion 40 9", "PartyCliAddMinion 41 9"}));
  CharCliOnHenchman(8);
  CharCliOnHenchman(4);
  // Adding henchman 8 twice leaves one entry and one notice. The enumeration below goes by
  // ascending id, not by arrival, and ends with 0.
  CharCliOnHenchman(8);
  uint32_t index = 0;
  EXPECT_EQ(CharCliEnumHenchmen(&index), 4u);
  EXPECT_EQ(CharCliEnumHenchmen(&index), 8u);
  EXPECT_EQ(CharCliEnumHenchmen(&index), 0u);
  CharCliOnAgentPair(9, 1);
  // The second message adds an entry and also rewrites the first one, so the list holds the value
  // 2 twice for agent 9.
  CharCliOnAgentPair(9, 2);  // both entries take the latest value
  EXPECT_EQ(CharCliGetAgentPairValue(9), 2u);
  CharCliGetContext();
  CharCliRemoveAgent(9);  // the agent's first entry goes
  // One removal takes one entry, and the remaining one still answers 2. Only the second removal
  // brings the value back to 0.
  EXPECT_EQ(CharCliGetAgentPairValue(9), 2u);
  CharCliRemoveAgent(9);
  EXPECT_EQ(CharCliGetAgentPairValue(9), 0u);
  EXPECT_EQ(TakeUi(), (std::vector<Ui>{{CHAR_UI_HENCHMAN_ADDED, {8}}, {CHAR_UI_HENCHMAN_ADDED, {4}},
                                       {CHAR_UI_AGENT_PAIR, {9, 1}}, {CHAR_UI_AGENT_PAIR, {9, 2}}}));
  // Dropping: the NPC member leaves its team's parties, the player data and
  // display record go, the henchman is announced.
  CharCliOnAgentName(9, L"Nine");
  CharCliOnHenchman(9);
  TakeUi();
  CharCliOnAgentDropped(9);
  EXPECT_FALSE(CharCliIsNpcMember(9));
  // No party call was recorded for the two CharCliRemoveAgent calls above; the minion leaves its
  // parties only when the agent is dropped.
  EXPECT_EQ(TakeCalls(), (Calls{"PartyCliRemoveMinion 40 9", "PartyCliRemoveMinion 41 9", "AvReleasePlayerAgent 9"}));
  EXPECT_EQ(Ctx()->displays[9].name, nullptr);
  EXPECT_EQ(TakeUi(), (std::vector<Ui>{{CHAR_UI_HENCHMAN_REMOVED, {9}}}));
  // The pair list keeps 4,096 entries, dropping the oldest.
  TakeWarnings();
  // The list is empty at this point and gets 4,096 + 2 entries, so agents 100 and 101 are pushed
  // out and 102 is the oldest left. Each push logs one warning.
  for (uint32_t agent = 100; agent < 100 + CHAR_MAX_LIST_ENTRIES + 2; ++agent)
    CharCliOnAgentPair(agent, agent);
  EXPECT_EQ(CharCliGetAgentPairValue(100), 0u);
  EXPECT_EQ(CharCliGetAgentPairValue(101), 0u);
  EXPECT_EQ(CharCliGetAgentPairValue(102), 102u);
  EXPECT_EQ(TakeWarnings(), 2u);
  // Henchmen likewise bounded (the new one dropped).
  for (uint32_t agent = 1000; agent < 1000 + CHAR_MAX_LIST_ENTRIES; ++agent)
    CharCliOnHenchman(agent);
  // Henchmen 4 and 8 are still listed, so of the 4,096 new ones the last two find no room.
  EXPECT_EQ(TakeWarnings(), 2u);
}

TEST_F(CharStat, MissionEntriesMessagesAndItems) {
  progressfix::Decoders()[CHAR_UI_MISSION_ENTRY] = [](const void* d) {
    auto m = static_cast<const CharCliMissionEntryMsg*>(d);
    // The decoder builds a string from the text, so the notice must carry an empty text, never
    // null, when the entry came without one.
    return std::vector<uint32_t>{m->entryId, m->flags, (uint32_t)std::wstring(m->text).size()};
  };
  progressfix::Decoders()[CHAR_UI_MISSION_ENTRY_DONE] = WordsOf(1);
  progressfix::Decoders()[CHAR_UI_MISSION_ENTRY_TEXT] = WordsOf(1);
  progressfix::Decoders()[CHAR_UI_ITEM_ACCUM] = [](const void* d) {
    auto                  m = static_cast<const CharCliItemAccumMsg*>(d);
    std::vector<uint32_t> w = {m->count, m->a, (uint32_t)std::wstring(m->text).size()};
    for (uint32_t i = 0; i < m->count; ++i)
      w.insert(w.end(), m->entries[i].words, m->entries[i].words + 8);
    return w;
  };
  CharCliOnMissionEntry(7, 1, L"Seven");
  CharCliOnMissionEntry(3, 0, nullptr);
  CharCliOnMissionEntry(7, 9, L"Again");  // known: nothing
  // Finishing an entry sets flag 0x2 beside what it had: entry 7 goes from 1 to 3. The unknown
  // entry 8 is ignored.
  CharCliOnMissionEntryDone(7);
  CharCliOnMissionEntryDone(8);
  CharCliOnMissionEntryText(3, L"Three");
  uint32_t index = 0;
  // Entries come in ascending id although 7 arrived first. The end mark is 0xFFFFFFFF because 0 is
  // a usable entry id, as the loop further down shows.
  EXPECT_EQ(CharCliEnumMissionEntries(&index), 3u);
  EXPECT_EQ(CharCliEnumMissionEntries(&index), 7u);
  EXPECT_EQ(CharCliEnumMissionEntries(&index), 0xFFFFFFFFu);
  const wchar_t* text;
  uint32_t       flags;
  ASSERT_TRUE(CharCliGetMissionEntry(7, &text, &flags));
  EXPECT_EQ(flags, 3u);
  EXPECT_EQ(std::wstring(text), L"Seven");
  EXPECT_FALSE(CharCliGetMissionEntry(8, &text, &flags));
  // A finite position is planted so the check below can tell that the clear set it to infinity.
  Ctx()->lastReportedPosition = PathPoint{1, 2, 0, 0};
  CharCliOnMissionEntriesClear();
  EXPECT_TRUE(std::isinf(Ctx()->lastReportedPosition.x));
  EXPECT_EQ(TakeUi(), (std::vector<Ui>{{CHAR_UI_MISSION_ENTRY, {7, 1, 5}},
                                       {CHAR_UI_MISSION_ENTRY, {3, 0, 0}},
                                       {CHAR_UI_MISSION_ENTRY_DONE, {7}},
                                       {CHAR_UI_MISSION_ENTRY_TEXT, {3}},
                                       {CHAR_UI_CONTROL_RESET, {0}}}));
  // Messages.
  CharCliOnMessageAdd(L"Hello", 4);
  CharCliOnMessageAdd(nullptr, 5);
  index = 0;
  uint32_t value;
  ASSERT_TRUE(CharCliEnumMessages(&index, &text, &value));
  EXPECT_EQ(std::wstring(text), L"Hello");
  ASSERT_TRUE(CharCliEnumMessages(&index, &text, &value));
  EXPECT_EQ(value, 5u);
  EXPECT_FALSE(CharCliEnumMessages(&index, &text, &value));
  // The failing call also sets text to null, so the caller is not left with the previous message's
  // pointer.
  EXPECT_EQ(text, nullptr);
  CharCliOnMessagesClear();
  index = 0;
  EXPECT_FALSE(CharCliEnumMessages(&index, &text, &value));
  // Accumulated items: four words each, the rest 0; the list goes with its
  // closing message.
  TakeUi();
  CharCliOnItemAccum(1, 2, 3, 4);
  CharCliOnItemAccumDone(9, L"List");
  CharCliOnItemAccumDone(9, nullptr);
  // The payload reads count 1, the value 9, text length 4, then the item's eight words. The second
  // closing message finds an empty list and its null text arrives as an empty one.
  EXPECT_EQ(TakeUi(), (std::vector<Ui>{{CHAR_UI_ITEM_ACCUM, {1, 9, 4, 1, 2, 3, 4, 0, 0, 0, 0}},
                                       {CHAR_UI_ITEM_ACCUM, {0, 9, 0}}}));
  // Each list holds at most 4,096 entries until its closing message.
  TakeWarnings();
  // Each of the three lists is offered one entry too many, so each logs exactly one warning.
  for (uint32_t i = 0; i < CHAR_MAX_LIST_ENTRIES + 1; ++i) {
    CharCliOnMissionEntry(i, 0, L"e");
    CharCliOnMessageAdd(L"m", i);
    CharCliOnItemAccum(i, 0, 0, 0);
  }
  EXPECT_EQ(TakeWarnings(), 3u);
  EXPECT_EQ(Ctx()->missionEntries.Count(), (uint32_t)CHAR_MAX_LIST_ENTRIES);
  TakeUi();
  CharCliOnItemAccumDone(0, L"");
  EXPECT_EQ(TakeUi()[0].words[0], (uint32_t)CHAR_MAX_LIST_ENTRIES);
  // The reset frees the entries and their texts.
  CharCliReset();
  EXPECT_EQ(Ctx()->missionEntries.Count(), 0u);
}

TEST_F(CharStat, NoticesHandedOn) {
  progressfix::Decoders()[CHAR_UI_NOTICE60] = [](const void* d) {
    auto m = static_cast<const CharCliNotice60Msg*>(d);
    // The two texts are reduced to whether their pointers are set: the empty text is expected as
    // null, the other as a pointer.
    return std::vector<uint32_t>{m->a != nullptr, m->b != nullptr, m->c, progressfix::FloatBits(m->minusOne), m->d};
  };
  progressfix::Decoders()[CHAR_UI_RATING] = WordsOf(2);
  for (uint32_t id : {CHAR_UI_NOTICE68, CHAR_UI_NOTICE246, CHAR_UI_PREFS_RESET})
    progressfix::Decoders()[id] = WordsOf(id == CHAR_UI_PREFS_RESET ? 1 : 2);
  progressfix::Decoders()[CHAR_UI_NOTICE69]       = WordsOf(3);
  progressfix::Decoders()[CHAR_UI_NOTICE70]       = WordsOf(6);
  progressfix::Decoders()[CHAR_UI_MESSAGE_NOTICE] = WordsOf(3);
  auto items = [](const void* d) {
    auto                  m = static_cast<const CharCliItemsMsg*>(d);
    std::vector<uint32_t> w = {m->zero, m->count};
    w.insert(w.end(), m->items, m->items + 4 * m->count);
    return w;
  };
  progressfix::Decoders()[CHAR_UI_NOTICE107] = items;
  progressfix::Decoders()[CHAR_UI_NOTICE149] = [](const void* d) {
    auto                  m = static_cast<const CharCliNotice149Msg*>(d);
    std::vector<uint32_t> w = {m->zero, m->count, m->f2, m->f1};
    w.insert(w.end(), m->items, m->items + 4 * m->count);
    return w;
  };
  progressfix::Decoders()[CHAR_UI_NOTICE252] = [](const void* d) {
    auto m = static_cast<const CharCliNotice252Msg*>(d);
    return std::vector<uint32_t>{m->v, (uint32_t)std::wstring(m->name).size()};
  };
  progressfix::Decoders()[CHAR_UI_RECORD_LIST] = [](const void* d) {
    auto m = static_cast<const CharCliRecordListMsg*>(d);
    return std::vector<uint32_t>{m->a, m->count, m->records[1].words[29]};
  };
  CharCliOnNotice60(L"", L"b", 3, 4);
  CharCliOnNotice68(1, 2);
  CharCliOnNotice69(1, 2, 3);
  CharCliOnNotice70(1.5f, -2.0f, PathPoint{3, 4, 5, 0});
  // The arguments arrive in reverse order and the first one scaled: 12 becomes 2.4, with 7 in
  // front of it.
  CharCliOnRating(12, 7);
  // The item goes out as 4, 1, 3, 2, so the second and third arguments change places. Three zeros
  // give a message without items.
  CharCliOnNotice107(1, 2, 3);
  CharCliOnNotice107(0, 0, 0);
  CharCliOnNotice149(7, 6, 1, 2, 3);
  // The 2 and 3 behind the count are the same in both calls although the last argument differs, so
  // they do not come from the item arguments.
  CharCliOnNotice149(7, 6, 0, 2, 0);
  CharCliOnMessageNotice();
  CharCliOnNotice246(8, 9);
  CharCliOnNotice252(L"Bram", 2);
  std::vector<uint32_t> records(2 * CHAR_RECORD119_WORDS);
  // Only the very last word is marked. It is read back as word 29 of the second record, which
  // checks the record size and the order in one go.
  records[2 * CHAR_RECORD119_WORDS - 1] = 42;
  CharCliOnRecordList(1, 2, records.data());
  CharCliOnPrefsReset(5, 6);
  const uint32_t f = progressfix::FloatBits(-1.0f);
  EXPECT_EQ(TakeUi(), (std::vector<Ui>{
                          {CHAR_UI_NOTICE60, {0, 1, 3, f, 4}},
                          {CHAR_UI_NOTICE68, {1, 2}},
                          {CHAR_UI_NOTICE69, {1, 2, 3}},
                          {CHAR_UI_NOTICE70, {progressfix::FloatBits(1.5f), progressfix::FloatBits(-2.0f),
                                              progressfix::FloatBits(3), progressfix::FloatBits(4), 5, 0}},
                          {CHAR_UI_RATING, {7, progressfix::FloatBits(2.4f)}},
                          {CHAR_UI_NOTICE107, {0, 1, 4, 1, 3, 2}},
                          {CHAR_UI_NOTICE107, {0, 0}},
                          {CHAR_UI_NOTICE149, {0, 1, 2, 3, 4, 1, 3, 2}},
                          {CHAR_UI_NOTICE149, {0, 0, 2, 3}},
                          {CHAR_UI_MESSAGE_NOTICE, {0, 0, 1}},
                          {CHAR_UI_NOTICE246, {8, 9}},
                          {CHAR_UI_NOTICE252, {2, 4}},
                          {CHAR_UI_RECORD_LIST, {1, 2, 42}},
                          {CHAR_UI_PREFS_RESET_VALUE, {6}},
                          {CHAR_UI_PREFS_RESET, {5}},
                      }));
  // The preference writes are the only outside calls recorded in the whole run. The second
  // argument, 6, lands in value 34, and its own notice goes out before the reset notice.
  EXPECT_EQ(TakeCalls(), (Calls{"PrefSetValue 34 6", "PrefSetValue 35 20", "PrefSetFlag 73 1", "PrefSetFlag 74 1",
                                "PrefSetFlag 75 1", "PrefSetFlag 76 1", "PrefSetFlag 77 1"}));
  // Message 91 reaches the view for the controlled agent only.
  Controlled();
  agentdouble::g_viewCalls.clear();
  CharCliOnControlledNotice(10, 1, 2);
  // Agent 11 is not the controlled one, so this message must leave no view call.
  CharCliOnControlledNotice(11, 1, 2);
  EXPECT_EQ(agentdouble::g_viewCalls, (Calls{"ControlledNotice 10 1 2"}));
}
}  // namespace
