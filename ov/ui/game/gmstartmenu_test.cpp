// The start menu's item rules against testdata/gen_startmenu.py (every
// item listed, enabled and available for every combination of the facts;
// the list order; preference and placement; the items of an action by
// occurrence; the screen icon's anchors) and the hero commander slots on
// doubles of the party, mission and character clients: heroes joining and
// leaving, enumeration in slot order, reopened windows, and the server's
// lists past seven heroes or lacking a hero.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <vector>

#include "engine/frame/frame.h"
#include "ov/char/cli/charentry.h"
#include "ov/char/cli/charscore.h"
#include "ov/mission/missioncli.h"
#include "ov/party/partycli.h"
#include "ov/pref/pref.h"
#include "ov/ui/game/gmherocommander.h"
#include "ov/ui/game/gmstartmenu.h"
#include "ov/ui/game/gmwindows.h"

namespace {

// Runs the start menu's rules and the hero commander functions against tables of cases and
// hand-written sequences. The client, preference and frame functions they call are defined here as
// doubles that read s_world, so a test fills the world, calls the code and compares the result or
// the broadcasts that were recorded. s_world and s_context outlive each test: the start menu tests
// put back what they change, and HeroCommanderTest clears its part in SetUp.
struct Facts {
  uint32_t map, kind, flags, observer, privileged, gm, chapter5, score, party;
};
// The three results are bit masks with bit n for item n, so item 14 is 0x4000.
struct StartMenuRuleCase {
  Facts    facts;
  uint32_t listed, enabled, available;
};
// The answers expected from three calls in a row for one action, START_MENU_NONE once the matching
// items run out.
struct FindCase {
  uint32_t action;
  uint32_t items[3];
};
// Flags only: the stored ones, those of the placement made from them, and those that come back
// from the placement.
struct PrefCase {
  uint32_t pref, placement, back;
};
struct AnchorCase {
  float    pos, size, extent;
  uint32_t anchor;
};
// The position asked for, the position expected, and whether the function should report a move,
// for an icon of 24 x 24 on a screen of 1000 x 800.
struct KeepCase {
  float x0, y0, x, y;
  int   moved;
};
struct TipCase {
  float    x, y;
  uint32_t anchor, tip;
};
struct CommanderRecord {
  uint32_t hero, slot, roster;
};
// One operation and the full state expected after it. op 0 replaces the party, 1 adds the hero and
// anything else removes it. Each array is valid up to its count; slotOrder has as many entries as
// there are records.
struct CommanderStep {
  uint32_t        op, hero;
  uint32_t        party[8];
  uint32_t        partyCount;
  CommanderRecord records[7];
  uint32_t        recordCount;
  uint32_t        announced[7];
  uint32_t        announcedCount;
  uint32_t        slotOrder[7];
};
#include "startmenu_cases.inc"

// ---- doubles ----
struct World {
  uint32_t                          playerId = 1;
  std::vector<PartyHero>            heroes;
  std::map<uint32_t, uint32_t>      heroAgents;  // hero -> agent (data present)
  std::map<uint32_t, bool>          shown;       // window preference -> shown
  std::map<uint32_t, PrefWindow>    windows;
  // Each broadcast as the message id and the first word of its data.
  std::vector<std::pair<uint32_t, uint32_t>> broadcasts;
  // The OS keys mapped to each action, indexed by the action number.
  std::vector<uint32_t>             keyMappings[400];
  StartMenuFacts                    facts = {};
};
World      s_world;
GmContext  s_context;
// The one buffer behind CharCliGetHeroData: each successful call overwrites it, so a pointer from
// an earlier call then shows the later hero.
CharCliHeroData s_heroData;

}  // namespace

GmContext* GmContextGet() { return &s_context; }
uint32_t MissionCliGetPlayerId() { return s_world.playerId; }
uint32_t MissionCliGetMap() { return s_world.facts.map; }
uint32_t MissionCliGetMissionKind() { return s_world.facts.missionKind; }
uint32_t MissionCliGetMissionFlags() { return s_world.facts.missionFlags; }
bool     MissionCliIsObserver() { return s_world.facts.observer; }
bool     MissionCliIsPrivileged() { return s_world.facts.privileged; }
bool     MissionCliIsGameMaster() { return s_world.facts.gameMaster; }
bool     MissionCliIsChapter5Map() { return s_world.facts.chapter5; }
// Yields one team, 3, when the index is 0, and 0 from then on. Without a score the index is not
// advanced.
uint32_t CharCliNextScoreTeam(uint32_t* index) { return s_world.facts.hasScore && (*index)++ == 0 ? 3 : 0; }
uint32_t PartyCliGetOwnPartyId() { return s_world.facts.ownParty; }
// The heroes are found under party 0 only; any other party is empty.
uint32_t PartyCliGetHeroCount(uint32_t party) { return party == 0 ? (uint32_t)s_world.heroes.size() : 0; }
const PartyHero* PartyCliGetHeroEntry(uint32_t party, uint32_t index) {
  return party == 0 && index < s_world.heroes.size() ? &s_world.heroes[index] : nullptr;
}
// A hero missing from heroAgents gives null, which is how a test stands for a hero whose data has
// not arrived.
const CharCliHeroData* CharCliGetHeroData(uint32_t hero) {
  auto it = s_world.heroAgents.find(hero);
  if (it == s_world.heroAgents.end())
    return nullptr;
  s_heroData       = {};
  s_heroData.hero  = hero;
  s_heroData.agent = it->second;
  return &s_heroData;
}
// The map's index operator adds a missing preference as false, so an unset window counts as
// closed.
bool PrefGetWindowShown(uint32_t pref) { return s_world.shown[pref]; }
void PrefGetWindow(uint32_t pref, PrefWindow* out) {
  auto it = s_world.windows.find(pref);
  *out    = it == s_world.windows.end() ? PrefWindow{} : it->second;
}
void FrameBroadcastMessage(uint32_t msgId, void* data, void*) {
  s_world.broadcasts.emplace_back(msgId, *static_cast<uint32_t*>(data));
}
// Advances the index only when it yields a key. At the end it returns false and leaves osKey as it
// was.
bool FrameEnumKeyMappings(uint32_t key, uint32_t* enumIndex, uint32_t* osKey) {
  if (key >= 400 || *enumIndex >= s_world.keyMappings[key].size())
    return false;
  *osKey = s_world.keyMappings[key][(*enumIndex)++];
  return true;
}

namespace {

// Filled by position, so the order here has to follow the fields of StartMenuFacts.
StartMenuFacts ToFacts(const Facts& f) {
  return {f.map, f.kind, f.flags, f.observer != 0, f.privileged != 0, f.gm != 0, f.chapter5 != 0, f.score != 0, f.party};
}

TEST(StartMenu, ItemTableAndListOrder) {
  for (uint32_t item = 0; item < START_MENU_ITEMS; ++item) {
    EXPECT_EQ(StartMenuItemGetAction(item), kStartMenuItems[item][0]) << item;
    EXPECT_EQ(StartMenuItemGetTextFor(item, false), kStartMenuItems[item][2]) << item;
    EXPECT_EQ(StartMenuItemGetIcon(item), kStartMenuItems[item][3]) << item;
    EXPECT_EQ(StartMenuItemGetPref(item), kStartMenuItems[item][4]) << item;
  }
  // Items 2 and 3 are checked for their chapter 5 text as well, which the table does not hold.
  EXPECT_EQ(StartMenuItemGetTextFor(2, true), 78943u);
  EXPECT_EQ(StartMenuItemGetTextFor(3, true), 846u);
  for (uint32_t slot = 0; slot < START_MENU_LIST_SLOTS; ++slot)
    EXPECT_EQ(kStartMenuListOrder[slot], kExpectedListOrder[slot]) << slot;
}

TEST(StartMenu, ListedEnabledAndAvailableForEveryFact) {
  for (const StartMenuRuleCase& c : kStartMenuRules) {
    const StartMenuFacts facts = ToFacts(c.facts);
    uint32_t             listed = 0, enabled = 0, available = 0;
    for (uint32_t item = 0; item < START_MENU_ITEMS; ++item) {
      // Each answer becomes one bit, so a single comparison covers the 17 items and a failure
      // shows which bits differ.
      listed |= StartMenuItemIsListedFor(item, facts) << item;
      enabled |= StartMenuItemIsEnabledFor(item, facts) << item;
      available |= StartMenuItemIsAvailableFor(item, facts) << item;
    }
    // The position in the table, printed to find the failing case.
    const int line = int(&c - kStartMenuRules);
    EXPECT_EQ(listed, c.listed) << line;
    EXPECT_EQ(enabled, c.enabled) << line;
    EXPECT_EQ(available, c.available) << line;
  }
}

// The client-facing forms read the same facts from the clients.
TEST(StartMenu, AvailabilityFromTheClients) {
  for (const StartMenuRuleCase& c : kStartMenuRules) {
    // The facts are not passed in this time but reach the rule through the doubles above, and the
    // result must be the same mask.
    s_world.facts = ToFacts(c.facts);
    uint32_t available = 0;
    for (uint32_t item = 0; item < START_MENU_ITEMS; ++item)
      available |= StartMenuItemIsAvailable(item) << item;
    EXPECT_EQ(available, c.available) << int(&c - kStartMenuRules);
  }
  // The game view's key commands may ask past the table: refused.
  EXPECT_FALSE(StartMenuItemIsAvailable(START_MENU_ITEMS));
  EXPECT_FALSE(StartMenuItemIsAvailable(0xFFFFFFFF));
  s_world.facts = {};
}

TEST(StartMenu, ItemsOfAnActionByOccurrence) {
  for (const FindCase& c : kStartMenuFinds) {
    uint32_t occurrence = 0;
    for (uint32_t expected : c.items) {
      const uint32_t before = occurrence;
      EXPECT_EQ(StartMenuFindItemByKey(c.action, &occurrence), expected) << c.action << " " << before;
      // The count moves on by one for each item found and stays put when there is none, so a
      // caller can loop until START_MENU_NONE.
      EXPECT_EQ(occurrence, before + (expected != START_MENU_NONE)) << c.action;
    }
  }
}

TEST(StartMenu, KeysOfItems) {
  // Item 13 has action 191. With two keys mapped to it the first one, 40, must be returned; item
  // 0's action 184 has no mapping and gives 117.
  s_world.keyMappings[191] = {40, 41};
  uint32_t action = 0, key = 0;
  StartMenuItemGetKey(13, &action, &key);
  EXPECT_EQ(action, 191u);
  EXPECT_EQ(key, 40u);
  StartMenuItemGetKey(0, &action, &key);
  EXPECT_EQ(action, 184u);
  EXPECT_EQ(key, (uint32_t)START_MENU_KEY_NONE);
  s_world.keyMappings[191].clear();
}

TEST(StartMenu, PreferenceToPlacementAndBack) {
  for (const PrefCase& c : kStartMenuPrefs) {
    // Four different edges show where each one goes: e1 to x0, e2 to y1, e3 to x1 and e4 to y0.
    // The two vertical edges trade places, and the way back must undo that.
    const PrefWindow pref = {c.pref, 1, 2, 3, 4};
    FramePlacement   placement;
    StartMenuPrefToPlacement(pref, &placement);
    EXPECT_EQ(placement.flags, c.placement) << c.pref;
    EXPECT_EQ(placement.x0, 1);
    EXPECT_EQ(placement.y0, 4);
    EXPECT_EQ(placement.x1, 3);
    EXPECT_EQ(placement.y1, 2);
    PrefWindow back;
    StartMenuPlacementToPref(placement, &back);
    EXPECT_EQ(back.flags, c.back) << c.pref;
    EXPECT_EQ(back.e1, 1);
    EXPECT_EQ(back.e2, 2);
    EXPECT_EQ(back.e3, 3);
    EXPECT_EQ(back.e4, 4);
  }
  // An icon removed is stored as flags 3: no icon at the next start.
  s_world.windows[38] = {3, 0, 0, 0, 0};
  EXPECT_FALSE(StartMenuItemHasIcon(3));
  // Stored, but without START_MENU_PREF_NO_ICON, so the icon is shown. Preference 38 belongs to
  // item 3.
  s_world.windows[38] = {0x1 | 0x4, 10, 0, 34, 24};
  EXPECT_TRUE(StartMenuItemHasIcon(3));
  s_world.windows.clear();
}

// The preference records come from the server: an icon is kept on the
// screen whatever its edges say.
TEST(StartMenu, StoredIconsKeptOnTheScreen) {
  for (const KeepCase& c : kStartMenuKeeps) {
    FramePoint pos;
    EXPECT_EQ(StartMenuIconKeepOnScreen(c.x0, c.y0, 24, 24, 1000, 800, &pos), (bool)c.moved)
        << int(&c - kStartMenuKeeps);
    // The position is compared for icons that were not moved too, so the function has to fill it
    // in both cases.
    EXPECT_FLOAT_EQ(pos.x, c.x) << int(&c - kStartMenuKeeps);
    EXPECT_FLOAT_EQ(pos.y, c.y) << int(&c - kStartMenuKeeps);
  }
}

TEST(StartMenu, IconTipsOpenTowardTheCentre) {
  for (const TipCase& c : kStartMenuTips) {
    uint32_t anchor = 0, tip = 0;
    StartMenuIconTipFlags(c.x, c.y, 24, 24, 1000, 800, &anchor, &tip);
    EXPECT_EQ(anchor, c.anchor) << c.x << "," << c.y;
    EXPECT_EQ(tip, c.tip) << c.x << "," << c.y;
  }
}

// The flags passed are 2 for the near edge and 8 for the far one; 0 in the table means the centre
// was nearest.
TEST(StartMenu, IconAnchors) {
  for (const AnchorCase& c : kStartMenuAnchors)
    EXPECT_EQ(StartMenuIconAnchor(c.pos, c.size, c.extent, 2, 8), c.anchor) << c.pos;
}

// ---- hero commander slots ----

class HeroCommanderTest : public ::testing::Test {
 protected:
  // Clears just what the commander tests use. It is also called in the middle of a test to start
  // over.
  void SetUp() override {
    s_context.heroCommanders.SetCount(0);
    for (uint32_t& slot : s_context.heroCommanderSlot)
      slot = 0;
    s_world.heroes.clear();
    s_world.heroAgents.clear();
    s_world.shown.clear();
    s_world.broadcasts.clear();
  }
  // Gives each hero the agent number 1000 + hero, which is the number the broadcasts are checked
  // for. Agents of earlier heroes stay, so a hero that left the list still has data.
  void Party(const uint32_t* heroes, uint32_t count) {
    s_world.heroes.clear();
    for (uint32_t i = 0; i < count; ++i) {
      s_world.heroes.push_back(PartyHero{1000 + heroes[i], s_world.playerId, heroes[i], {0, 0}, 0});
      s_world.heroAgents[heroes[i]] = 1000 + heroes[i];
    }
  }
  // Strictly ascending hero numbers, which rules out duplicates as well.
  void ExpectSorted() {
    for (uint32_t i = 1; i < s_context.heroCommanders.Count(); ++i)
      EXPECT_LT(s_context.heroCommanders[i - 1].hero, s_context.heroCommanders[i].hero);
  }
};

TEST_F(HeroCommanderTest, JoinLeaveAndEnumerateInSlotOrder) {
  for (const CommanderStep& step : kCommanderSteps) {
    const int line = int(&step - kCommanderSteps);
    // The steps build on each other's state, but the broadcasts are counted for one step at a
    // time.
    s_world.broadcasts.clear();
    if (step.op == 0)
      Party(step.party, step.partyCount);
    else if (step.op == 1)
      ASSERT_NE(GmHeroCommanderAdd(step.hero), nullptr) << line;
    else
      GmHeroCommanderRemove(step.hero);
    ASSERT_EQ(s_context.heroCommanders.Count(), step.recordCount) << line;
    ExpectSorted();
    for (uint32_t i = 0; i < step.recordCount; ++i) {
      const GmHeroCommander* record = GmHeroCommanderFind(step.records[i].hero);
      ASSERT_NE(record, nullptr) << line;
      EXPECT_EQ(record->slotIndex, step.records[i].slot) << line;
      EXPECT_EQ(record->rosterIndex, step.records[i].roster) << line;
      // The lookups by hero and by slot must lead to the same record, not to an equal copy.
      EXPECT_EQ(GmHeroCommanderGetBySlot(record->slotIndex), record) << line;
    }
    ASSERT_EQ(s_world.broadcasts.size(), step.announcedCount) << line;
    for (uint32_t i = 0; i < step.announcedCount; ++i)
      EXPECT_EQ(s_world.broadcasts[i], std::make_pair((uint32_t)UI_MSG_HERO_ROSTER_INDEX, 1000 + step.announced[i]));
    // The cursor starts at 0 and the enumeration ends with null. n must then match the number of
    // records, so none was left out.
    uint32_t cursor = 0, n = 0;
    while (const GmHeroCommander* record = GmHeroCommanderEnum(&cursor))
      EXPECT_EQ(record->hero, step.slotOrder[n++]) << line;
    EXPECT_EQ(n, step.recordCount) << line;
  }
  // Slot 7 is past the last one, and slot 3 is empty after the final step; both give null.
  EXPECT_EQ(GmHeroCommanderGetBySlot(7), nullptr);
  EXPECT_EQ(GmHeroCommanderGetBySlot(3), nullptr);
}

TEST_F(HeroCommanderTest, SyncReopensShownSlotsAndDropsLostHeroesQuietly) {
  const uint32_t heroes[] = {7, 8, 9};
  Party(heroes, 3);
  s_world.shown[52] = true;  // slot 1's window
  GmHeroCommanderSync();
  // Only slot 1's window was open, and hero 8, the second to join, holds that slot.
  EXPECT_EQ(s_world.broadcasts, (std::vector<std::pair<uint32_t, uint32_t>>{{UI_MSG_HERO_COMMANDER_OPEN, 8}}));
  s_world.broadcasts.clear();
  GmHeroCommanderSync();  // on each synchronisation
  // The open window is announced on the second synchronisation again, not just on the first.
  EXPECT_EQ(s_world.broadcasts.size(), 1u);
  s_world.broadcasts.clear();
  s_world.shown.clear();
  // Hero 8 is gone and the order is reversed. The roster indices follow the new list, 9 at 0 and 7
  // at 1, while hero 9 keeps slot 2 and slot 1 falls empty.
  const uint32_t fewer[] = {9, 7};
  Party(fewer, 2);
  GmHeroCommanderSync();
  EXPECT_TRUE(s_world.broadcasts.empty());
  EXPECT_EQ(GmHeroCommanderFind(8), nullptr);
  EXPECT_EQ(s_context.heroCommanderSlot[1], 0u);
  EXPECT_EQ(GmHeroCommanderFind(9)->rosterIndex, 0u);
  EXPECT_EQ(GmHeroCommanderFind(9)->slotIndex, 2u);
  EXPECT_EQ(GmHeroCommanderFind(7)->rosterIndex, 1u);
  EXPECT_EQ(GmHeroCommanderSlotPref(0), 51u);
  EXPECT_EQ(GmHeroCommanderSlotPref(2), 53u);
  // The preferences are not one run: slots 0 to 2 use 51 to 53, slots 3 to 6 use 94 to 97.
  EXPECT_EQ(GmHeroCommanderSlotPref(3), 94u);
  EXPECT_EQ(GmHeroCommanderSlotPref(6), 97u);
}

// The server's list may hold more than seven of the player's heroes, or
// lack one the view adds: no slot past seven, no roster index, logged.
TEST_F(HeroCommanderTest, MoreThanSevenHeroesAndHeroesTheListLacks) {
  const uint32_t heroes[] = {11, 12, 13, 14, 15, 16, 17, 18, 19};
  Party(heroes, 9);
  s_world.heroes.insert(s_world.heroes.begin() + 2, PartyHero{555, 2, 50, {0, 0}, 0});  // another player's
  GmHeroCommanderSync();
  EXPECT_EQ(s_context.heroCommanders.Count(), 7u);
  EXPECT_EQ(GmHeroCommanderFind(18), nullptr);
  // Hero 19 is the ninth of the player's own, so adding it by hand is refused like it was in the
  // synchronisation.
  EXPECT_EQ(GmHeroCommanderAdd(19), nullptr);
  EXPECT_EQ(GmHeroCommanderFind(17)->rosterIndex, 6u);
  // The other player's hero sits at index 2 of the server's list but is not counted, so hero 13 is
  // still number 2.
  EXPECT_EQ(GmHeroCommanderFind(13)->rosterIndex, 2u);
  // All slots taken: a new hero gets none.
  EXPECT_EQ(GmHeroCommanderGetSlot(40), nullptr);

  SetUp();
  const uint32_t two[] = {21, 22};
  Party(two, 2);
  // Hero 30 is not in the party list. It gets a record and the first free slot but no roster
  // index.
  GmHeroCommander* lacking = GmHeroCommanderAdd(30);
  ASSERT_NE(lacking, nullptr);
  EXPECT_EQ(lacking->rosterIndex, (uint32_t)GM_ROSTER_INDEX_NONE);
  EXPECT_EQ(lacking->slotIndex, 0u);
  GmHeroCommanderAdd(21);
  GmHeroCommanderAdd(22);
  // Removing a hero at index 0: the unset record is neither lowered nor
  // announced.
  GmHeroCommanderRemove(21);
  EXPECT_EQ(GmHeroCommanderFind(30)->rosterIndex, (uint32_t)GM_ROSTER_INDEX_NONE);
  EXPECT_EQ(GmHeroCommanderFind(22)->rosterIndex, 0u);
  // Only hero 22 moved, from 1 to 0, and it is announced by its agent 1022.
  EXPECT_EQ(s_world.broadcasts, (std::vector<std::pair<uint32_t, uint32_t>>{{UI_MSG_HERO_ROSTER_INDEX, 1022}}));
  // Removing the unset one lowers nothing.
  s_world.broadcasts.clear();
  GmHeroCommanderRemove(30);
  EXPECT_EQ(GmHeroCommanderFind(22)->rosterIndex, 0u);
  EXPECT_TRUE(s_world.broadcasts.empty());
  GmHeroCommanderRemove(99);  // none: nothing
}

TEST_F(HeroCommanderTest, AHeroWithoutDataIsLoweredButNotAnnounced) {
  const uint32_t heroes[] = {1, 2, 3};
  Party(heroes, 3);
  GmHeroCommanderSync();
  // Hero 2 stays in the party but its data is missing, so there is no agent to announce.
  s_world.heroAgents.erase(2);
  GmHeroCommanderRemove(1);
  // Both remaining heroes move down by one, 2 from 1 to 0 and 3 from 2 to 1, but the only
  // broadcast is the one for agent 1003.
  EXPECT_EQ(GmHeroCommanderFind(2)->rosterIndex, 0u);
  EXPECT_EQ(GmHeroCommanderFind(3)->rosterIndex, 1u);
  EXPECT_EQ(s_world.broadcasts, (std::vector<std::pair<uint32_t, uint32_t>>{{UI_MSG_HERO_ROSTER_INDEX, 1003}}));
}

}  // namespace
