// The deck builder's rules against the model of testdata/gen_deck.py.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "ov/ui/game/deck/deck.h"

namespace {

#include "deck_cases.inc"

// Checks the deck rules by replaying generated case tables through them and by a few hand-written
// cases. The generated skill rows go into a map built on first use, and Lookup serves it as the
// DeckSkillLookup callback, answering false for an absent id, so DeckFillSkills runs without the
// game's own table.
std::map<uint32_t, DeckSkillRow>& Table() {
  static std::map<uint32_t, DeckSkillRow> table = [] {
    std::map<uint32_t, DeckSkillRow> t;
    for (const Row& r : kTable)
      t[r.skill] = {r.profession, r.flags, r.companion, r.title};
    return t;
  }();
  return table;
}
bool Lookup(uint32_t skill, DeckSkillRow* row) {
  auto it = Table().find(skill);
  if (it == Table().end())
    return false;
  *row = it->second;
  return true;
}

TEST(DeckRules, ProfessionLists) {
  for (const ProfCase& c : kProfCases) {
    // Starts at 9, which is no fault code, so a rule that leaves fault unwritten fails the
    // comparison.
    uint32_t                 fault = 9;
    const DeckProfessionList list  = DeckBuildProfessions({c.primary, c.secondary, c.bits}, c.outpost, &fault);
    EXPECT_EQ(std::vector<uint32_t>(list.professions, list.professions + list.count), c.items)
        << c.primary << "/" << c.secondary << " bits " << c.bits;
    EXPECT_EQ(list.selected, c.selected);
    EXPECT_EQ(list.enabled, c.enabled);
    EXPECT_EQ(fault, c.fault);
  }
}

TEST(DeckRules, SkillsListedFromEachSource) {
  for (const FillCase& c : kFillCases) {
    DeckFillInput in = {};
    in.source         = c.source;
    in.substitute     = c.substitute;
    in.primary        = c.primary;
    in.secondary      = c.secondary;
    in.bar            = c.bar.data();
    in.deck           = c.deck.data();
    in.deckCount      = (uint32_t)c.deck.size();
    in.allProfessions = c.all;
    in.skills         = c.skills.data();
    in.copies         = c.copies.data();
    in.skillCount     = (uint32_t)c.skills.size();
    // Null tells the rule the bits are not known yet; the word count is passed all the same, so
    // the rule has to test the pointer.
    in.unlocked       = c.unlockedKnown ? c.unlocked.data() : nullptr;
    in.unlockedWords  = (uint32_t)c.unlocked.size();
    CArray<uint32_t> out;
    DeckFillSkills(in, Lookup, &out);
    EXPECT_EQ(std::vector<uint32_t>(out.begin(), out.end()), c.expected) << "source " << c.source;
  }
}

TEST(DeckRules, CompanionsOnlyWhereListed) {
  // 77 is the companion's id; 3433 equals DECK_SKILL_IDS, one past the last valid id, and so means
  // no companion.
  const DeckSkillRow plain = {1, 0, 77, 48}, linked = {1, DECK_SKILL_NO_COMPANION, 77, 48}, none = {1, 0, 3433, 48};
  EXPECT_EQ(DeckSubstitute(5, plain, true), 77u);
  EXPECT_EQ(DeckSubstitute(5, plain, false), 5u);
  EXPECT_EQ(DeckSubstitute(5, linked, true), 5u);
  EXPECT_EQ(DeckSubstitute(5, none, true), 5u);
}

TEST(DeckRules, ViewModes) {
  struct Case {
    bool listView, empty, label;
    DeckView v;
  };
  // The view's fields run slots, label, bar, emptyText, list. The last case has no label child, so
  // label stays false although the list view is on.
  const Case cases[] = {
      {false, false, true, {true, false, false, false, false}},
      {false, true, true, {true, false, false, false, false}},
      {true, false, true, {false, true, true, false, true}},
      {true, true, true, {false, true, true, true, false}},
      {true, true, false, {false, false, true, true, false}},
  };
  for (const Case& c : cases) {
    const DeckView v = DeckViewMode(c.listView, c.empty, c.label);
    EXPECT_EQ(v.slots, c.v.slots);
    EXPECT_EQ(v.label, c.v.label);
    EXPECT_EQ(v.bar, c.v.bar);
    EXPECT_EQ(v.emptyText, c.v.emptyText);
    EXPECT_EQ(v.list, c.v.list);
  }
}

TEST(DeckRules, MemorySlots) {
  const uint32_t heroes[] = {20, 21, 22, 23, 24, 25, 26, 27};
  EXPECT_EQ(DeckMemorySlot(10, 10, heroes, 8), 0u);
  EXPECT_EQ(DeckMemorySlot(20, 10, heroes, 8), 1u);
  EXPECT_EQ(DeckMemorySlot(26, 10, heroes, 8), 7u);
  EXPECT_EQ(DeckMemorySlot(27, 10, heroes, 8), (uint32_t)DECK_NO_SLOT);  // an eighth hero has none
  EXPECT_EQ(DeckMemorySlot(99, 10, heroes, 8), (uint32_t)DECK_NO_SLOT);
  // Agent 0 equals the controlled agent here and still gets no slot, because the test for 0 comes
  // first.
  EXPECT_EQ(DeckMemorySlot(0, 0, heroes, 8), (uint32_t)DECK_NO_SLOT);
}

TEST(DeckRules, ANewSealedDeckHasTwentySkillsAndEveryOption) {
  // The old seed and count differ from the expected ones, so a field left unwritten shows up.
  DeckSealed s = {1, 7, {0, 0, 1, 0, 0}, 1};
  DeckSealedNew(&s, 4242);
  EXPECT_EQ(s.seed, 4242u);
  EXPECT_EQ(s.count, 20u);
  for (uint32_t o : s.options)
    EXPECT_EQ(o, 1u);
  EXPECT_EQ(s.allProfessions, 1u);  // kept
}

}  // namespace
