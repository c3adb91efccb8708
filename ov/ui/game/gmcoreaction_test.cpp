// The core action menu's rules: the default world action and the menu's
// list for every kind, allegiance, death, player, outpost, recruitability
// and weapon state of a target and the player's own states, against
// testdata/gen_coreaction.py; the weapon test and the entries' texts.
#include <gtest/gtest.h>

#include "ov/ui/game/gmcoreaction.h"

namespace {

// Checks the rules of the core action menu as plain functions, without frames or clients. A large
// table of included cases gives the facts of a target with the expected default and list, and each
// row is run through both functions. Smaller tables spell out typical lists, the weapon condition
// and the text of each entry. A Case is filled by position, so its field order and that of the
// facts have to match the included rows.
struct Case {
  GmCoreActionFacts facts;
  uint32_t          defaultAction;
  uint32_t          count;
  uint32_t          list[GM_CORE_ACTIONS];
};

const Case kCases[] = {
#include "coreaction_cases.inc"
};

TEST(GmCoreAction, ListsAndDefaults) {
  // Guards against an empty or shortened include, with which the loop would pass while checking
  // little.
  ASSERT_GT(sizeof(kCases) / sizeof(kCases[0]), 5000u);
  for (const Case& c : kCases) {
    const GmCoreActionFacts& f = c.facts;
    // Names the facts of the row in each failure, since thousands of rows share the same checks.
    // Booleans appear as 0 or 1.
    const std::string what = "known " + std::to_string(f.known) + " observer " + std::to_string(f.observer) +
                             " own " + std::to_string(f.isControlled) + " ownDead " +
                             std::to_string(f.controlledDead) + " kind " + std::to_string(f.kind) + " flags " +
                             std::to_string(f.charFlags) + " allegiance " + std::to_string(f.allegiance) +
                             " player " + std::to_string(f.playerId) + " outpost " + std::to_string(f.outpost) +
                             " recruitable " + std::to_string(f.recruitable) + " attack " +
                             std::to_string(f.canAttack);
    EXPECT_EQ(GmCoreActionDefaultOf(f), c.defaultAction) << what;
    uint32_t       list[GM_CORE_ACTIONS] = {};
    const uint32_t count                 = GmCoreActionBuildList(f, list);
    // Stops at a wrong count, because comparing entries of lists with different lengths would only
    // add misleading failures.
    ASSERT_EQ(count, c.count) << what;
    for (uint32_t i = 0; i < count; ++i)
      EXPECT_EQ(list[i], c.list[i]) << what << " entry " << i;
  }
}

// The rules' own examples, spelled out.
TEST(GmCoreAction, Examples) {
  // By position: known, not an observer, not the own agent, controlled agent alive, kind 219, no
  // flags, allegiance 3, no player id, no outpost, not recruitable, no attack.
  const GmCoreActionFacts enemy = {true, false, false, false, 219, 0, 3, 0, false, false, false};
  struct {
    const char*       what;
    GmCoreActionFacts f;
    // The first two entries expected. The second is compared only when the list has more than one
    // entry, so the 0 in shorter rows is a filler.
    uint32_t          count, first, second;
  } cases[] = {
      {"own agent: announce only", {true, false, true, false, 219, 0, 1, 9, true, true, true}, 1, 3, 0},
      {"own agent dead: announce only", {true, false, false, true, 219, 0, 3, 0, false, false, true}, 1, 3, 0},
      {"enemy without weapon: go, announce", enemy, 2, 25, 3},
      {"enemy with weapon: attack first", {true, false, false, false, 219, 0, 3, 0, false, false, true}, 3, 24, 25},
      {"recruitable ally in an outpost", {true, false, false, false, 219, 0, 1, 0, true, true, false}, 3, 26, 25},
      {"recruitable ally outside", {true, false, false, false, 219, 0, 1, 0, false, true, false}, 2, 25, 3},
      {"player ally trades after the default", {true, false, false, false, 219, 0, 1, 4, false, false, false}, 3, 25, 28},
      {"gadget", {true, false, false, false, 512, 0, 7, 0, false, false, false}, 3, 29, 25},
      {"item", {true, false, false, false, 1024, 0, 7, 0, false, false, false}, 3, 27, 25},
      {"other kind", {true, false, false, false, 2, 0, 7, 0, false, false, false}, 2, 25, 3},
      {"unknown agent: empty", {false, false, false, false, 219, 0, 1, 0, false, false, false}, 0, 0, 0},
      {"observer: empty", {true, true, false, false, 219, 0, 1, 0, false, false, false}, 0, 0, 0},
  };
  for (const auto& c : cases) {
    uint32_t list[GM_CORE_ACTIONS] = {};
    ASSERT_EQ(GmCoreActionBuildList(c.f, list), c.count) << c.what;
    // An empty list has no last entry, and count - 1 would wrap around to a huge index. Any other
    // list must end with announce, 3.
    if (c.count > 0) {
      EXPECT_EQ(list[0], c.first) << c.what;
      EXPECT_EQ(list[c.count - 1], 3u) << c.what;
    }
    if (c.count > 1) {
      EXPECT_EQ(list[1], c.second) << c.what;
    }
  }
}

TEST(GmCoreAction, CanAttack) {
  struct {
    bool     hasItem;
    uint32_t flags;
    // Each refusal is tested with the other conditions as favourable as possible: flags with every
    // bit set do not help without an item, a bundle blocks a fitting weapon, and every bit except
    // 25 is not enough.
    bool     bundle, expected;
  } cases[] = {
      {false, 0xFFFFFFFF, false, false}, {true, 1u << 25, false, true}, {true, 1u << 25, true, false},
      {true, ~(1u << 25), false, false}, {true, 0, false, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(GmCoreActionCanAttackOf(c.hasItem, c.flags, c.bundle), c.expected)
        << c.hasItem << " " << c.flags << " " << c.bundle;
}

TEST(GmCoreAction, Texts) {
  struct {
    uint32_t action;
    bool     living;
    // Only action 25 depends on the living argument: 38890 for a living character, 38891
    // otherwise. Actions 23, 30 and 31 lie just outside the world actions and have no text, nor
    // has 0.
    uint32_t text;
  } cases[] = {
      {3, true, 38888},  {24, true, 38887}, {25, true, 38890}, {25, false, 38891}, {26, false, 38892},
      {27, true, 38893}, {28, true, 38894}, {29, true, 38895}, {0, true, 0},       {30, true, 0},
      {23, true, 0},     {31, true, 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(GmCoreActionText(c.action, c.living), c.text) << c.action << " " << c.living;
}

}  // namespace
