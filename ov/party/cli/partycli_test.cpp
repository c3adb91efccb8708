// The party client on the doubles of its neighbours: messages as the
// message layer unpacks them, requests as records in the unpacked layout.
// Expected orders and payloads are written from the protocol's rules.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/rtl/propctx.h"
#include "ov/party/cli/partyint.h"
#include "ov/party/cli/testing/partycli_doubles.h"
#include "ov/party/partycli.h"

using namespace partycli_doubles;

namespace {

// An incoming message in the unpacked layout.
class In {
 public:
  explicit In(uint32_t id) { U(id); }
  In& U(uint32_t v) {
    const size_t at = b.size();
    b.resize(at + 4);
    memcpy(b.data() + at, &v, 4);
    return *this;
  }
  In& T(uint32_t units, const std::string& text) {
    for (uint32_t i = 0; i < units; ++i) {
      const uint16_t unit = i + 1 < units && i < text.size() ? (uint8_t)text[i] : 0;
      b.push_back((uint8_t)unit);
      b.push_back((uint8_t)(unit >> 8));
    }
    return *this;
  }
  void Go() {
    b.resize(b.size() + 512);  // room as the message layer leaves it
    EXPECT_EQ(PartyCliHandleMessage(b.data(), nullptr), 1u);
  }
  std::vector<uint8_t> b;
};

void Msg(std::initializer_list<uint32_t> words) {
  In m(*words.begin());
  for (auto w = words.begin() + 1; w != words.end(); ++w)
    m.U(*w);
  m.Go();
}
void Henchman(uint32_t party, uint32_t agent, const std::string& name = "Hench") {
  In(446).U(party).U(agent).T(20, name).U(3).U(4).Go();
}
void Battle(uint32_t msg, uint32_t index, uint32_t type, uint32_t tournament = 0) {
  In(msg).U(index).U(type).T(32, "Battle").U(100).U(2).U(tournament).Go();
}
void SearchEntry(uint32_t id, uint32_t v1 = 1, uint32_t v2 = 2) {
  In(476).U(id).U(7).U(1).U(3).U(4).U(v1).U(v2).T(32, "Looking").T(20, "Lead").U(1).U(2).U(3).U(99).Go();
}

std::vector<uint32_t> Words(uint32_t id) {
  for (auto it = S().broadcasts.rbegin(); it != S().broadcasts.rend(); ++it)
    if (it->id == id)
      return it->words;
  return {0xDEAD};
}
size_t Count(uint32_t id) {
  size_t n = 0;
  for (const auto& b : S().broadcasts)
    n += b.id == id;
  return n;
}

class PartyCli : public ::testing::Test {
 protected:
  void SetUp() override {
    Reset();
    m_prop = PropContextCreate(0);
    PropContextSet(m_prop);
  }
  void TearDown() override {
    PropContextSet(nullptr);
    PropContextDestroy(m_prop);
  }
  // Party `id` built by 465/466 with players, then named own (433).
  void OwnParty(uint32_t id, std::initializer_list<uint32_t> players, bool leader = true) {
    Msg({465, id});
    for (uint32_t p : players)
      Msg({458, id, p, 0});
    Msg({466, id});
    Msg({433, id, leader ? 1u : 0u});
    S().broadcasts.clear();
    S().calls.clear();
  }
  PropContext* m_prop = nullptr;
};

std::vector<std::vector<uint32_t>> Members(uint32_t party) {
  std::vector<std::vector<uint32_t>> out;
  for (uint32_t i = 0;; ++i) {
    const PartyMember* m = PartyCliGetMemberEntry(party, i);
    if (!m)
      return out;
    out.push_back({m->index, m->kind, m->id});
  }
}

TEST_F(PartyCli, MemberListOrderAndHeroWithoutOwner) {
  OwnParty(5, {30, 10});
  Msg({449, 5, 10, 201, 1, 0});  // hero of player 10
  Msg({449, 5, 99, 202, 2, 0});  // owner not in the party
  Msg({449, 5, 30, 203, 3, 0});  // hero of player 30
  Msg({449, 5, 10, 204, 4, 0});  // second hero of player 10
  Henchman(5, 300);
  PartyCliAddMinion(5, 400);
  // Players in order, each followed by its heroes in hero order; then
  // henchmen, then minions. The hero of an absent owner is counted only.
  EXPECT_EQ(Members(0), (std::vector<std::vector<uint32_t>>{
                            {0, 0, 30}, {1, 1, 203}, {2, 0, 10}, {3, 1, 201}, {4, 1, 204}, {5, 1, 300}, {6, 1, 400}}));
  EXPECT_EQ(PartyCliGetHeroCount(0), 4u);
  EXPECT_EQ(PartyCliFindMemberByAgent(0, 202), nullptr);
  uint32_t owner = 0;
  EXPECT_TRUE(PartyCliFindHero(0, 202, &owner));
  EXPECT_EQ(owner, 99u);
  // A change rebuilds the list.
  Msg({463, 5, 30});
  EXPECT_EQ(Members(0), (std::vector<std::vector<uint32_t>>{{0, 0, 10}, {1, 1, 201}, {2, 1, 204}, {3, 1, 300},
                                                            {4, 1, 400}}));
}

TEST_F(PartyCli, IndexesFindEveryMemberByBinarySearch) {
  // Ids added in an order far from sorted; every one is found at its
  // member and the ids between them are not.
  const uint32_t players[] = {900, 3, 4000, 17, 65535, 1};
  OwnParty(9, {900, 3, 4000, 17, 65535, 1});
  const uint32_t agents[] = {50000, 2, 777, 31, 60000, 1000};
  for (uint32_t i = 0; i < 6; ++i)
    Henchman(9, agents[i]);
  for (uint32_t i = 0; i < 6; ++i) {
    const PartyMember* p = PartyCliFindMemberByPlayer(0, players[i]);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->index, i);
    EXPECT_EQ(p->kind, 0u);
    const PartyMember* a = PartyCliFindMemberByAgent(0, agents[i]);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->index, 6 + i);
    EXPECT_EQ(a->id, agents[i]);
    EXPECT_EQ(PartyCliFindMemberByPlayer(0, players[i] + 1), nullptr);
  }
  EXPECT_EQ(PartyCliFindMemberByAgent(0, 0), nullptr);
  EXPECT_EQ(PartyCliFindMemberByAgent(0, 70000), nullptr);
  EXPECT_EQ(PartyCliFindMemberByAgent(0, 778), nullptr);
  // Players are no agents and agents no players.
  EXPECT_EQ(PartyCliFindMemberByAgent(0, 900), nullptr);
  EXPECT_EQ(PartyCliFindMemberByPlayer(0, 777), nullptr);
}

TEST_F(PartyCli, AgentOrderPayloads) {
  OwnParty(2, {11, 12, 13});
  PartyCliSetPlayerAgent(11, 101);
  EXPECT_EQ(Words(UI_MSG_PARTY_AGENT_ORDER), (std::vector<uint32_t>{11, 101, 0}));
  PartyCliSetPlayerAgent(12, 102);
  PartyCliSetPlayerAgent(13, 103);
  // Releasing the last to get one reports the one before it.
  PartyCliSetPlayerAgent(13, 0);
  EXPECT_EQ(Words(UI_MSG_PARTY_AGENT_ORDER), (std::vector<uint32_t>{12, 102, 13}));
  // Releasing any other reports only the released player.
  PartyCliSetPlayerAgent(11, 0);
  EXPECT_EQ(Words(UI_MSG_PARTY_AGENT_ORDER), (std::vector<uint32_t>{0, 0, 11}));
  // The last one released: the order is empty.
  PartyCliSetPlayerAgent(12, 0);
  EXPECT_EQ(Words(UI_MSG_PARTY_AGENT_ORDER), (std::vector<uint32_t>{0, 0, 12}));
  // A player outside the own party changes nothing.
  const size_t before = S().broadcasts.size();
  PartyCliSetPlayerAgent(77, 5);
  EXPECT_EQ(S().broadcasts.size(), before);
}

TEST_F(PartyCli, AgentOrderKeepsPlayersAcrossRemovalAndRebuild) {
  // The order names players, not places in the player list: a removal
  // before them or a rebuilt list leaves later payloads right.
  OwnParty(2, {11, 12, 13});
  PartyCliSetPlayerAgent(12, 102);
  PartyCliSetPlayerAgent(13, 103);
  Msg({463, 2, 11});
  PartyCliSetPlayerAgent(13, 0);
  EXPECT_EQ(Words(UI_MSG_PARTY_AGENT_ORDER), (std::vector<uint32_t>{12, 102, 13}));
  PartyCliSetPlayerAgent(13, 103);
  Msg({465, 2});
  Msg({458, 2, 13, 0});
  Msg({458, 2, 40, 0});
  Msg({458, 2, 12, 0});
  Msg({466, 2});
  PartyCliSetPlayerAgent(13, 0);
  EXPECT_EQ(Words(UI_MSG_PARTY_AGENT_ORDER), (std::vector<uint32_t>{12, 102, 13}));
}

TEST_F(PartyCli, ReferenceZeroWithoutOwnParty) {
  EXPECT_EQ(PartyCliGetOwnPartyId(), 0u);
  EXPECT_EQ(PartyCliGetPlayerCount(0), 0u);
  EXPECT_EQ(PartyCliGetPlayerEntry(0, 0), nullptr);
  EXPECT_EQ(PartyCliGetHenchmanCount(0), 0u);
  EXPECT_EQ(PartyCliGetHeroEntry(0, 0), nullptr);
  EXPECT_EQ(PartyCliGetMinionCount(0), 0u);
  EXPECT_EQ(PartyCliGetMemberEntry(0, 0), nullptr);
  EXPECT_EQ(PartyCliFindMemberByPlayer(0, 1), nullptr);
  EXPECT_EQ(PartyCliGetBattleValue(0), 0u);
  EXPECT_TRUE(PartyCliIsPlayerReady(0, 1));
  // Requests that need an own party send nothing.
  PartyCliEnterMission();
  PartyCliLeaveParty();
  PartyCliSetReady(1);
  PartyCliInvitePlayer(3);
  EXPECT_TRUE(S().sent.empty());
}

TEST_F(PartyCli, ForeignAndOwnPartyPayloads) {
  OwnParty(4, {1});
  Msg({465, 8});
  Msg({466, 8});
  Msg({458, 8, 21, 3});
  EXPECT_EQ(Words(UI_MSG_PARTY_PLAYER_ADD), (std::vector<uint32_t>{8, 21, 0, 3}));
  Msg({458, 4, 21, 7});  // bits 0 and 1 kept
  EXPECT_EQ(Words(UI_MSG_PARTY_PLAYER_ADD), (std::vector<uint32_t>{0, 21, 0, 3}));
  Msg({460, 8, 21});
  EXPECT_EQ(Words(UI_MSG_PARTY_PLAYER_BIT2_SET), (std::vector<uint32_t>{8, 21, 0, 7}));
  Msg({464, 4, 21, 0});
  EXPECT_EQ(Words(UI_MSG_PARTY_PLAYER_READY), (std::vector<uint32_t>{0, 21, 0, 1}));
  Msg({473, 8, 6});
  EXPECT_EQ(Words(UI_MSG_PARTY_BATTLE_VALUE), (std::vector<uint32_t>{8, 6}));
  Msg({452, 8});
  EXPECT_EQ(Words(UI_MSG_PARTY_LINKED1), (std::vector<uint32_t>{8}));
  Msg({455, 8});
  EXPECT_EQ(Words(UI_MSG_PARTY_UNLINKED), (std::vector<uint32_t>{8, 2}));
}

TEST_F(PartyCli, HenchmanTwiceChangesNothing) {
  OwnParty(3, {1});
  Henchman(3, 50, "A name longer than nineteen");
  EXPECT_EQ(Words(UI_MSG_PARTY_HENCHMAN_ADD), (std::vector<uint32_t>{0, 50, 3, 4}));
  EXPECT_EQ(S().broadcasts.back().text, L"A name longer than ");
  EXPECT_EQ(S().calls, (std::vector<std::string>{"refresh 50"}));
  const size_t before = S().broadcasts.size();
  Henchman(3, 50, "Other");
  EXPECT_EQ(S().broadcasts.size(), before);
  EXPECT_EQ(PartyCliGetHenchmanCount(0), 1u);
  EXPECT_EQ(std::wstring(PartyCliGetHenchmanEntry(0, 0)->name), L"A name longer than ");
}

TEST_F(PartyCli, RebuildOfAnExistingPartyKeepsMinionsAndLink) {
  OwnParty(6, {1, 2});
  PartyCliAddMinion(6, 700);
  Msg({452, 6});
  Msg({473, 6, 9});
  // Built anew: the lists are replaced; minions, link and battle value stay;
  // nothing is announced while it is built.
  S().broadcasts.clear();
  Msg({465, 6});
  Msg({458, 6, 3, 0});
  Henchman(6, 500);
  Msg({449, 6, 3, 501, 1, 0});
  EXPECT_TRUE(S().broadcasts.empty());
  Msg({466, 6});
  EXPECT_EQ(PartyCliGetOwnPartyId(), 6u);
  EXPECT_EQ(PartyCliGetPlayerCount(0), 1u);
  EXPECT_EQ(PartyCliGetMinionCount(0), 1u);
  EXPECT_EQ(PartyCliGetBattleValue(0), 9u);
  CArray<uint32_t> linked;
  PartyCliGetLinkedParties1(&linked);
  ASSERT_EQ(linked.Count(), 1u);
  EXPECT_EQ(linked[0], 6u);
  // The member list follows the new lists (the party became dirty).
  EXPECT_EQ(Members(0), (std::vector<std::vector<uint32_t>>{{0, 0, 3}, {1, 1, 501}, {2, 1, 500}, {3, 1, 700}}));
  EXPECT_EQ(S().calls.back(), "refresh all");
}

TEST_F(PartyCli, EnterMissionTwiceGivesCode2) {
  OwnParty(1, {1});
  PartyCliEnterMission();
  PartyCliEnterMission();
  EXPECT_EQ(SentIds(), (std::vector<uint32_t>{150}));
  EXPECT_EQ(Words(UI_MSG_PARTY_NOTICE), (std::vector<uint32_t>{2}));
  // Code 2 has no text of its own: code 42's is shown.
  EXPECT_EQ(S().broadcasts.back().text, L"T2582");
  // 440 answers: the lock is taken, entering starts.
  Msg({440});
  EXPECT_TRUE(PartyCliIsEnteringMission());
  EXPECT_EQ(Words(UI_MSG_PARTY_LOCK), (std::vector<uint32_t>{1}));
  PartyCliEnterMission();  // entering already: 42
  EXPECT_EQ(Words(UI_MSG_PARTY_NOTICE), (std::vector<uint32_t>{42}));
  PartyCliCancelEnterMission();
  EXPECT_EQ(SentIds(), (std::vector<uint32_t>{150, 151}));
}

TEST_F(PartyCli, NonLeaderBattleJoinGives55WithWord8) {
  OwnParty(1, {1}, false);
  Battle(434, 3, 0);
  PartyCliJoinBattle(3, L"go");
  // Not entering yet: 42 before the leader check.
  EXPECT_EQ(Words(UI_MSG_PARTY_JOIN_NOTICE), (std::vector<uint32_t>{42, 8}));
  Msg({440});
  PartyCliJoinBattle(3, L"go");
  EXPECT_EQ(Words(UI_MSG_PARTY_JOIN_NOTICE), (std::vector<uint32_t>{55, 8}));
  EXPECT_EQ(S().broadcasts.back().text, L"T2595");
  EXPECT_TRUE(S().sent.empty());
  // The leader sends it, with the index and the text.
  Msg({457, 1});
  PartyCliJoinBattle(3, L"go");
  ASSERT_EQ(SentIds(), (std::vector<uint32_t>{162}));
  EXPECT_EQ(S().sent[0][1], 3u);
  EXPECT_EQ(S().sent[0][2], (uint32_t)('g' | 'o' << 16));
  // In flight now: 2.
  PartyCliJoinBattle(3, L"go");
  EXPECT_EQ(Words(UI_MSG_PARTY_JOIN_NOTICE), (std::vector<uint32_t>{2, 8}));
}

TEST_F(PartyCli, JoinByTournamentTakesTheFirstPassingBattle) {
  OwnParty(1, {1});
  Msg({440});
  S().tournaments[77] = 0;
  Battle(434, 2, 7, 77);  // type 7 needs a party value: fails
  Battle(434, 4, 6, 77);  // type 6 with party value 0: passes
  Battle(434, 5, 0, 77);
  PartyCliJoinBattleByTournament(77);
  ASSERT_EQ(SentIds(), (std::vector<uint32_t>{162}));
  EXPECT_EQ(S().sent[0][1], 4u);
  uint32_t index = 0;
  EXPECT_EQ(PartyCliEnumBattles(&index)->index, 4u);
  EXPECT_EQ(index, 5u);
}

TEST_F(PartyCli, WaitStateRepeatChangesFlagsOnly) {
  OwnParty(1, {1});
  In(472).U(2).U(1).T(122, "Waiting").Go();
  EXPECT_EQ(Words(UI_MSG_PARTY_WAIT), (std::vector<uint32_t>{1}));
  EXPECT_EQ(Words(UI_MSG_PARTY_WAIT_TEXT), (std::vector<uint32_t>{1, 0}));
  EXPECT_EQ(Words(UI_MSG_PARTY_LOCK), (std::vector<uint32_t>{1}));
  EXPECT_EQ(S().noticeUpdates, 1u);
  PartyCliStatusPaneRequest();
  S().broadcasts.clear();
  In(472).U(2).U(0).T(122, "Other text").Go();
  EXPECT_TRUE(S().broadcasts.empty());
  EXPECT_EQ(S().noticeUpdates, 1u);
  EXPECT_EQ(PartyCliContextGet()->clientFlags & 0x0F, 0u);
  In(472).U(0).U(0).T(122, "").Go();
  EXPECT_EQ(BroadcastIds(), (std::vector<uint32_t>{UI_MSG_PARTY_WAIT, UI_MSG_PARTY_LOCK}));
  EXPECT_EQ(Words(UI_MSG_PARTY_LOCK), (std::vector<uint32_t>{0}));
}

TEST_F(PartyCli, BattlesStoredAnnouncedAndEmptiedBy441) {
  OwnParty(1, {1});
  Battle(434, 1, 6);  // type 6 stored without an announcement
  EXPECT_EQ(Count(UI_MSG_PARTY_BATTLES), 0u);
  ASSERT_NE(PartyCliGetBattle(1), nullptr);
  Battle(436, 2, 0);  // stored silently
  Battle(434, 3, 0);
  EXPECT_EQ(Count(UI_MSG_PARTY_BATTLES), 1u);
  Battle(434, 3, 5);  // an occupied index is replaced
  EXPECT_EQ(PartyCliGetBattle(3)->type, 5u);
  Msg({440});
  Msg({441});
  EXPECT_EQ(PartyCliGetBattle(1), nullptr);
  EXPECT_EQ(PartyCliGetBattle(3), nullptr);
  EXPECT_FALSE(PartyCliIsEnteringMission());
  EXPECT_EQ(BroadcastIds().back(), (uint32_t)UI_MSG_PARTY_LOCK);
  EXPECT_EQ(Words(UI_MSG_PARTY_ENTERING), (std::vector<uint32_t>{0}));
  EXPECT_FALSE(PartyCliIsEnterLocked());
}

TEST_F(PartyCli, FormationRequestedOnce) {
  PartyCliRequestFormation();
  EXPECT_EQ(SentIds(), (std::vector<uint32_t>{152}));
  In m(470);
  m.U(3);
  m.b.resize(m.b.size() + 32);
  const uint16_t ids[3] = {5, 600, 65535};
  memcpy(m.b.data() + 8, ids, sizeof(ids));
  m.U(2).U(1).U(2).U(3).U(4).U(5).U(6);
  m.Go();
  EXPECT_EQ(Words(UI_MSG_PARTY_FORMATION), (std::vector<uint32_t>{5, 600, 65535}));
  EXPECT_EQ(PartyCliContextGet()->formationTriples.Count(), 2u);
  EXPECT_EQ(PartyCliContextGet()->formationTriples[1].v[2], 6u);
  S().broadcasts.clear();
  PartyCliRequestFormation();
  PartyCliRequestFormation();
  EXPECT_EQ(SentIds(), (std::vector<uint32_t>{152}));
  EXPECT_EQ(Count(UI_MSG_PARTY_FORMATION), 2u);
  // A reset forgets them: asked again.
  PartyCliReset();
  PartyCliRequestFormation();
  EXPECT_EQ(SentIds(), (std::vector<uint32_t>{152, 152}));
}

TEST_F(PartyCli, SearchPairingUpdatesAndRemoval) {
  SearchEntry(4);
  SearchEntry(9);
  Msg({477, 4});
  EXPECT_EQ(PartyCliSearchGetOwnId(), 4u);
  // Both ids own: pair set 1 only.
  Msg({474, 4, 4});
  EXPECT_TRUE(PartyCliSearchInSet1(4));
  EXPECT_FALSE(PartyCliSearchInSet2(4));
  EXPECT_EQ(Words(UI_MSG_PARTY_SEARCH_PAIRED1), (std::vector<uint32_t>{4, 4}));
  Msg({474, 9, 4});
  EXPECT_TRUE(PartyCliSearchInSet2(9));
  EXPECT_EQ(Words(UI_MSG_PARTY_SEARCH_PAIRED2), (std::vector<uint32_t>{9, 4}));
  Msg({474, 9, 12});  // an unknown entry: nothing
  EXPECT_FALSE(PartyCliSearchInSet2(12));
  // 480 with the same values is silent; 479 always announces.
  S().broadcasts.clear();
  Msg({480, 9, 1, 2});
  EXPECT_TRUE(S().broadcasts.empty());
  Msg({480, 9, 1, 5});
  EXPECT_EQ(Words(UI_MSG_PARTY_SEARCH_CHANGE), (std::vector<uint32_t>{9, 2}));
  Msg({480, 9, 6, 7});
  EXPECT_EQ(Words(UI_MSG_PARTY_SEARCH_CHANGE), (std::vector<uint32_t>{9, 6}));
  Msg({479, 9, 3, 4});
  Msg({479, 9, 3, 4});
  EXPECT_EQ(Count(UI_MSG_PARTY_SEARCH_CHANGE), 4u);
  // A replacement keeps the entry.
  const PartySearchEntry* e = PartyCliSearchGetEntry(9);
  SearchEntry(9);
  EXPECT_EQ(PartyCliSearchGetEntry(9), e);
  EXPECT_EQ(Words(UI_MSG_PARTY_SEARCH_CHANGE), (std::vector<uint32_t>{9, 0}));
  EXPECT_EQ(std::wstring(e->leaderName), L"Lead");
  // Removal of a paired entry leaves the set, then the list.
  S().broadcasts.clear();
  Msg({478, 9});
  EXPECT_EQ(BroadcastIds(), (std::vector<uint32_t>{UI_MSG_PARTY_SEARCH_UNPAIRED, UI_MSG_PARTY_SEARCH_REMOVE}));
  EXPECT_FALSE(PartyCliSearchInSet2(9));
  EXPECT_EQ(PartyCliSearchGetEntry(9), nullptr);
  // Sent only for listed entries.
  PartyCliSearchAction1(9);
  PartyCliSearchAction2(4);
  PartyCliSearchSetValue(3);
  EXPECT_EQ(SentIds(), (std::vector<uint32_t>{171, 172}));
}

TEST_F(PartyCli, TextsOfTheNotices) {
  // 46 and 47 take the mission's levels, 68 its party limit; without a
  // mission no parameters; 80 and more carry no text.
  EXPECT_EQ(std::wstring(PartyCliNoticeText(46)), L"T2586");
  EXPECT_EQ(PartyCliNoticeText(80), nullptr);
  EXPECT_EQ(std::wstring(PartyCliNoticeText(70)), L"T2610(T82779)");
  Msg({483, 1});
  EXPECT_EQ(Words(UI_MSG_PARTY_JOIN_NOTICE), (std::vector<uint32_t>{80, 1}));
  EXPECT_EQ(S().broadcasts.back().text, L"T2620");
  Msg({484, 8});
  EXPECT_EQ(Words(UI_MSG_PARTY_INDEX_NOTICE), (std::vector<uint32_t>{8}));
  EXPECT_EQ(S().broadcasts.back().text, L"(none)");
  In(482).T(122, "Full").Go();
  EXPECT_EQ(Words(UI_MSG_PARTY_JOIN_NOTICE), (std::vector<uint32_t>{80, 8}));
  EXPECT_EQ(S().broadcasts.back().text, L"Full");
}

TEST_F(PartyCli, TravelRequests) {
  PartyCliJoinByLocation(549, 2, 3, -1, 1);
  PartyCliJoinOther(1);
  ASSERT_EQ(S().sent.size(), 2u);
  EXPECT_EQ(S().sent[0], (std::vector<uint32_t>{175, 549, 2, 3, 0xFF, 1}));
  EXPECT_EQ(S().sent[1], (std::vector<uint32_t>{176, 1}));
}

// Server messages out of order are logged and ignored.
TEST_F(PartyCli, FaultyServerOrderIsIgnored) {
  Msg({433, 12, 1});  // no record of party 12
  EXPECT_EQ(PartyCliGetOwnPartyId(), 0u);
  EXPECT_TRUE(S().broadcasts.empty());
  OwnParty(2, {1});
  for (uint32_t id : {459u, 460u, 461u, 462u, 463u})
    Msg({id, 2, 99});
  Msg({464, 2, 99, 1});
  EXPECT_TRUE(S().broadcasts.empty());
  Msg({466, 2});  // nothing being built
  Msg({465, 3});
  Msg({465, 4});  // a second start is ignored
  Msg({466, 4});  // another id
  Msg({458, 3, 7, 0});
  Msg({466, 3});
  EXPECT_EQ(PartyCliGetPlayerCount(3), 1u);
  EXPECT_EQ(PartyCliGetPlayerCount(4), 0u);
  Msg({438, 200});  // past the battle list
  Msg({478, 40});   // no such search entry
  Msg({441});       // no lock taken
  In(472).U(0).U(0).T(122, "").Go();
  EXPECT_FALSE(PartyCliIsEnterLocked());
  EXPECT_EQ(Count(UI_MSG_PARTY_LOCK), 0u);
  // 440 twice takes one lock; one 441 releases it.
  Msg({440});
  Msg({440});
  Msg({441});
  EXPECT_FALSE(PartyCliIsEnterLocked());
  EXPECT_EQ(Count(UI_MSG_PARTY_LOCK), 2u);
  // Linking twice or unlinking from the other list.
  Msg({451, 3});
  Msg({452, 3});
  Msg({454, 3});
  CArray<uint32_t> one, two;
  PartyCliGetLinkedParties1(&one);
  PartyCliGetLinkedParties2(&two);
  EXPECT_EQ(one.Count(), 0u);
  EXPECT_EQ(two.Count(), 1u);
}

TEST_F(PartyCli, MembersBoundedAt64Each) {
  OwnParty(2, {});
  for (uint32_t i = 1; i <= 70; ++i) {
    Msg({458, 2, i, 0});
    Henchman(2, 1000 + i);
    Msg({449, 2, i, 2000 + i, 1, 0});
    PartyCliAddMinion(2, 3000 + i);
  }
  EXPECT_EQ(PartyCliGetPlayerCount(0), 64u);
  EXPECT_EQ(PartyCliGetHenchmanCount(0), 64u);
  EXPECT_EQ(PartyCliGetHeroCount(0), 64u);
  EXPECT_EQ(PartyCliGetMinionCount(0), 64u);
  EXPECT_EQ(Count(UI_MSG_PARTY_PLAYER_ADD), 64u);
  EXPECT_EQ(PartyCliGetMemberEntry(0, 255)->id, 3064u);
  EXPECT_EQ(PartyCliGetMemberEntry(0, 256), nullptr);
}

TEST_F(PartyCli, MissionStartAndRedirect) {
  OwnParty(1, {1});
  PartyCliStartMission(877, 5, 2);
  PartyCliStartMission(30, 5, 2);  // in flight
  Msg({481, 10});
  PartyCliStartMission(30, 0xABCDEF, 2);
  ASSERT_EQ(SentIds(), (std::vector<uint32_t>{163, 164}));
  EXPECT_EQ(S().sent[1], (std::vector<uint32_t>{164, 30, 0xABCDEF, 2}));
  PartyCliAcceptRedirect();  // no redirect offered, a request in flight
  Msg({481, 10});
  PartyCliAcceptRedirect();
  Msg({471});
  PartyCliAcceptRedirect();
  EXPECT_EQ(SentIds(), (std::vector<uint32_t>{163, 164, 165}));
}

}  // namespace
