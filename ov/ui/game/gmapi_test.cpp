// The game UI context and the game UI's small services, over the doubles of
// their neighbours (testing/gm_doubles.cpp). Expected values are the
// tables the services are specified by, written out case by case.
#include <gtest/gtest.h>

#include "base/rtl/log.h"
#include "ov/ui/game/gmapi.h"
#include "ov/ui/game/gmskill.h"
#include "ov/ui/game/testing/gm_doubles.h"

namespace {
using GmDoubles::S;

// Every test starts from freshly reset doubles, so recorded calls, missions and flags set by one
// test cannot change the result of the next.
class GmApiTest : public testing::Test {
 protected:
  void SetUp() override { GmDoubles::Reset(); }
};

// Walks one context through create, dirtying, reset, destroy, a second destroy and a new create.
// The doubles log each neighbour's call by name, so comparing the log checks the order of the
// calls as well as their presence.
TEST_F(GmApiTest, ContextLifecycleTellsTheWindowsInOrder) {
  GmContextCreate();
  GmContext* c = GmContextGet();
  EXPECT_EQ(S().calls, (std::vector<std::string>{"AtnContextCreate", "GuildContextCreate",
                                                 "HelpGuideContextCreate", "ObContextCreate",
                                                 "GmPersonContextCreate"}));
  // Room for seven commanders is reserved up front, one for each of the
  // GM_CONTEXT_COMMANDER_SLOTS.
  EXPECT_GE(c->heroCommanders.Alloc(), 7u);
  EXPECT_EQ(c->worldMapZoom, 1.0f);
  EXPECT_EQ(c->partyBattleKind, 11u);
  // A fresh battle list is not empty: it holds a single 0, and reset has to bring back that same
  // state.
  ASSERT_EQ(c->battleListA.Count(), 1u);
  EXPECT_EQ(c->battleListA[0], 0);
  ASSERT_EQ(c->battleListB.Count(), 1u);

  // Everything the windows put in goes back on reset; the storage stays.
  for (uint32_t i = 0; i < 5; ++i)
    *c->heroCommanders.New() = {i + 1, 2, i};
  // Taken after the five additions, so the comparison after the reset shows that the array was
  // emptied without its storage being freed or moved.
  const GmHeroCommander* storage = c->heroCommanders.Ptr();
  const uint32_t         alloc   = c->heroCommanders.Alloc();
  // Each field gets a value other than its default, as the checks after the reset would otherwise
  // pass without any work done. Index 6 is the last reserved word, which catches a clear that
  // stops short.
  c->firstWord = 9;
  c->reserved[6] = 4;
  c->heroCommanderSlot[3] = 77;
  c->worldMapZoom = 3.5f;
  c->partyBattleKind = 2;
  *c->battleListA.New() = 8;
  *c->battleListA.New() = 9;
  c->battleListB[0] = 3;
  c->partySearchTab = 2;
  S().calls.clear();
  GmContextReset();
  // Reset goes through the same five windows in the same order as create, then also clears the
  // skill list.
  EXPECT_EQ(S().calls, (std::vector<std::string>{"AtnContextReset", "GuildContextReset", "HelpGuideContextReset",
                                                 "ObContextReset", "GmPersonContextReset",
                                                 "SkillListContextClear"}));
  EXPECT_EQ(c->heroCommanders.Count(), 0u);
  EXPECT_EQ(c->heroCommanders.Ptr(), storage);
  EXPECT_EQ(c->heroCommanders.Alloc(), alloc);
  EXPECT_EQ(c->firstWord, 0u);
  EXPECT_EQ(c->reserved[6], 0u);
  EXPECT_EQ(c->heroCommanderSlot[3], 0u);
  EXPECT_EQ(c->worldMapZoom, 1.0f);
  EXPECT_EQ(c->partyBattleKind, 11u);
  ASSERT_EQ(c->battleListA.Count(), 1u);
  EXPECT_EQ(c->battleListA[0], 0);
  ASSERT_EQ(c->battleListB.Count(), 1u);
  EXPECT_EQ(c->battleListB[0], 0);
  EXPECT_EQ(c->partySearchTab, 0u);

  S().calls.clear();
  GmContextDestroy();
  // Only the number of calls is checked here, so the order of destruction is left open.
  EXPECT_EQ(S().calls.size(), 5u);
  // A second destroy still tells the windows and does nothing else.
  S().calls.clear();
  GmContextDestroy();
  EXPECT_EQ(S().calls.size(), 5u);
  // And a new context can be made.
  GmContextCreate();
  EXPECT_EQ(GmContextGet()->battleListB.Count(), 1u);
  GmContextDestroy();
}

// The flags decide first: 0x4000000 gives 39906 for type 27 and for type 99 alike. For type 27 the
// flag 0x10000 wins over 0x100000, so 0x110000 gives 8628 and not 8640. Type 0 has a text even
// without flags, while types 27 and 15 without flags give the no-text value 100298.
TEST_F(GmApiTest, ItemTypeTexts) {
  struct Case {
    uint32_t type, flags, text;
  } cases[] = {
      {27, 0x10000, 8628},     {27, 0x100000, 8640},   {27, 0, 100298},        {27, 0x110000, 8628},
      {27, 0x4000000, 39906},  {99, 0x4000000, 39906}, {0, 0, 8629},           {19, 0x10000, 53717},
      {13, 0x100000, 8629},    {2, 0x100000, 8636},    {5, 0x10000, 8625},     {15, 0, 100298},
      {12, 0x10000, 100298},   {12, 0x100000, 39659},  {22, 0x110000, 39660},  {24, 0x10000, 100298},
      {26, 0x100000, 8639},    {32, 0x10000, 21694},   {35, 0x100000, 39539},  {36, 0x10000, 39536},
      {1, 0x10000, 100298},    {37, 0x100000, 100298},
  };
  for (const Case& c : cases)
    EXPECT_EQ(GmItemTypeTextId(c.type, c.flags), c.text) << c.type << " " << std::hex << c.flags;
}

TEST_F(GmApiTest, DisplaySeconds) {
  EXPECT_FLOAT_EQ(GmTextDisplaySeconds(L""), 1.0f);
  // Forty characters: 1 + 40 * 0.075 = 4 seconds.
  EXPECT_FLOAT_EQ(GmTextDisplaySeconds(L"0123456789012345678901234567890123456789"), 4.0f);
}

// Checks three rules in turn: id 0 is refused whether observing or not, an observer may select the
// others tried, and a player's rights depend on whether the own character is dead.
TEST_F(GmApiTest, SelectionRights) {
  constexpr uint32_t kOwnAgent = 10, kOtherPlayer = 2, kOtherAgent = 20, kHench = 30, kHero = 31, kFoe = 40;
  S().controlled = kOwnAgent;
  // Ties agents to players: the own agent 10 belongs to player 1 and agent 20 to player 2, which
  // is the party member below.
  S().playerOf   = {{kOwnAgent, 1}, {kOtherAgent, kOtherPlayer}};
  S().partyPlayers = {kOtherPlayer};
  S().partyHenchmen = {kHench};
  S().partyHeroes = {kHero};
  for (bool observer : {false, true}) {
    S().observer = observer;
    EXPECT_FALSE(GmCanSelectPlayer(0));
    EXPECT_FALSE(GmCanSelectAgent(0));
  }
  S().observer = true;
  EXPECT_TRUE(GmCanSelectPlayer(9));
  EXPECT_TRUE(GmCanSelectAgent(kFoe));
  S().observer = false;
  // Alive, only the own agent may be selected. Dead, the party's players, henchmen and heroes may
  // be too, but the foe still may not.
  struct Case {
    bool dead;
    uint32_t agent;
    bool expected;
  } cases[] = {
      {false, kOwnAgent, true},  {false, kOtherAgent, false}, {false, kHench, false}, {false, kHero, false},
      {false, kFoe, false},      {true, kOwnAgent, true},     {true, kOtherAgent, true}, {true, kHench, true},
      {true, kHero, true},       {true, kFoe, false},
  };
  for (const Case& c : cases) {
    // Bit 0x10 in the own character's flags is what marks it as dead for these checks.
    S().charFlags[kOwnAgent] = c.dead ? 0x10 : 0;
    EXPECT_EQ(GmCanSelectAgent(c.agent), c.expected) << c.dead << " " << c.agent;
  }
  // The same rule asked by player id: party member 2 becomes selectable only on death, and player
  // 3, who is not in the party, stays refused even then.
  S().charFlags[kOwnAgent] = 0;
  EXPECT_TRUE(GmCanSelectPlayer(1));
  EXPECT_FALSE(GmCanSelectPlayer(kOtherPlayer));
  S().charFlags[kOwnAgent] = 0x10;
  EXPECT_TRUE(GmCanSelectPlayer(kOtherPlayer));
  EXPECT_FALSE(GmCanSelectPlayer(3));
}

// Builds a mission row with all other fields zero. The parameter names differ from the fields they
// fill: missionType goes into region and kind into type, and type is the value a visible mission's
// label kind comes from.
ConstMission Row(uint32_t world, uint32_t missionType, uint32_t kind, uint32_t flags, uint32_t unlockBit) {
  ConstMission row = {};
  row.world     = world;
  row.region    = missionType;
  row.type      = kind;
  row.flags     = flags;
  row.unlockBit = unlockBit;
  return row;
}

// Mission 38 is kind 5 when one completed list has all three bits, otherwise 10. Bit 116 is 3 * 32
// + 20, hence word 3, bit 20.
TEST_F(GmApiTest, LabelKindOfMission38ByTheCompletedLists) {
  // Bits 116..118 sit in word 3 (bits 20, 21, 22).
  const uint32_t all = 7u << 20, two = 3u << 20;
  // a and b are the two completed lists. A list must hold at least four words to count, as three
  // words end at bit 95, and the bits of the two lists are not combined.
  struct Case {
    std::vector<uint32_t> a, b;
    uint32_t              kind;
  } cases[] = {
      {{0, 0, 0, all}, {}, 5},
      {{0, 0, 0}, {}, 10},  // too short to hold the bits
      {{0, 0, 0, all, 0}, {}, 5},
      {{}, {0, 0, 0, all, 0}, 5},
      {{0, 0, 0, two, 0}, {0, 0, 0, 1u << 22, 0}, 10},  // split over both lists
      {{0, 0, 0, two, 0}, {}, 10},
      {{}, {}, 10},
  };
  for (const Case& c : cases) {
    S().completed    = c.a;
    S().completedAlt = c.b;
    EXPECT_EQ(GmMissionGetLabelKind(38), c.kind);
  }
}

// Mission 200 shows 10 instead of its own kind 3 until it is either in mask 1 or has its unlock
// 12. Mission 202 in world 3 and mission 203 without flag 0x100 show their own kinds straight
// away, with the same unlock still missing.
TEST_F(GmApiTest, LabelKindOfOtherMissions) {
  S().missions[200] = Row(4, 1, 3, 0x100, 12);
  S().missions[201] = Row(5, 1, 4, 0x100, 1440);
  S().missions[202] = Row(3, 1, 6, 0x100, 12);
  S().missions[203] = Row(4, 1, 7, 0, 12);
  EXPECT_EQ(GmMissionGetLabelKind(200), 10u);
  EXPECT_EQ(GmMissionGetLabelKind(201), 4u);  // unlock 1440 never hides
  EXPECT_EQ(GmMissionGetLabelKind(202), 6u);
  EXPECT_EQ(GmMissionGetLabelKind(203), 7u);
  S().missionMask[1] = {200};
  EXPECT_EQ(GmMissionGetLabelKind(200), 3u);
  // The mask is emptied again so that the unlock alone has to bring the kind back to 3.
  S().missionMask[1].clear();
  S().unlocks = {12};
  EXPECT_EQ(GmMissionGetLabelKind(200), 3u);
}

// Ids come from the server: an unknown mission is kind 0 and logged, not a
// read past the table.
TEST_F(GmApiTest, UnknownMissionHasKindZero) {
  // Two neighbouring ids past the known missions and the largest 32-bit value, which would
  // overflow careless index arithmetic.
  for (uint32_t id : {877u, 878u, 0xFFFFFFFFu})
    EXPECT_EQ(GmMissionGetLabelKind(id), 0u) << id;
}

// The double returns the same text for every skill, so the logged arguments tell the cases apart.
// The third number is 12 without a title and 15 with one; the last is the flag passed in, and it
// stays 1 for skill 11 although that has no concise description.
TEST_F(GmApiTest, SkillDescriptions) {
  ConstSkill withConcise = {};
  withConcise.conciseDescription = 5000;
  withConcise.title = TITLE_NONE;
  S().skills[10] = withConcise;
  ConstSkill titled = {};
  titled.title = 7;
  S().skills[11] = titled;
  EXPECT_STREQ(GmSkillGetDescription(10, true), L"description");
  EXPECT_STREQ(GmSkillGetDescription(10, false), L"description");
  EXPECT_STREQ(GmSkillGetDescription(11, true), L"description");
  EXPECT_EQ(S().calls, (std::vector<std::string>{"GmSkDescribeRange 10 0 12 1", "GmSkDescribeRange 10 0 12 0",
                                                 "GmSkDescribeRange 11 0 15 1"}));
  // An unknown skill (3,433 and above) is an empty text, logged.
  S().calls.clear();
  for (uint32_t id : {3433u, 0xFFFFFFFFu})
    EXPECT_STREQ(GmSkillGetDescription(id, true), L"");
  // No logged call means that the id was turned down before any describing began.
  EXPECT_TRUE(S().calls.empty());
}

TEST_F(GmApiTest, SmallTables) {
  // Pairs are compared in table order, so a reordered table fails too. In table 17 the value 3 is
  // stored as 7, and 4 to 7 each move down by one.
  struct Case {
    uint32_t                             code;
    std::vector<std::pair<uint32_t, uint32_t>> pairs;
  } cases[] = {
      {0, {{1, 0}, {0, 1}}},
      {16, {{2, 2}, {0, 0}, {1, 1}}},
      {17, {{0, 0}, {1, 1}, {2, 2}, {3, 7}, {4, 3}, {5, 4}, {6, 5}, {7, 6}}},
      {18, {{2, 2}, {0, 0}, {1, 1}}},
      {1, {}},
      {15, {}},
      {19, {}},
  };
  for (const Case& c : cases) {
    // Starts from a bogus pointer and count, so a code without a table passes only if the lookup
    // really writes null and 0.
    const UiPrefMappingPair* table = reinterpret_cast<const UiPrefMappingPair*>(1);
    uint32_t                 count = 99;
    GmSmallTableLookup(c.code, &table, &count);
    // Stops the test on a wrong count, because the loop below indexes pairs by that count.
    ASSERT_EQ(count, c.pairs.size()) << c.code;
    if (!count) {
      EXPECT_EQ(table, nullptr);
    }
    for (uint32_t i = 0; i < count; ++i)
      EXPECT_EQ(std::make_pair(table[i].value, table[i].stored), c.pairs[i]) << c.code << " " << i;
  }
}

TEST_F(GmApiTest, CameraForwards) {
  GmApiSetCameraFov(60);
  GmApiSetCameraSensitivity(0.5f);
  GrPoint3 eye, target;
  GmApiGetCameraForPoint({10, 20}, 1.5f, &eye, &target);
  EXPECT_EQ(S().calls, (std::vector<std::string>{"cam fov 60", "cam sensitivity 0.5", "cam view for 10 20 1.5"}));
  // The eye is filled in by the camera double, so this shows that the output pointers were handed
  // through.
  EXPECT_EQ(eye.z, -80.0f);
}
}  // namespace
