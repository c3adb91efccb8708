// The deck builder's rules (deck.h).
#include "ov/ui/game/deck/deck.h"

// Decides what the deck builder lists and shows from plain inputs, touching no frame. The window
// code gathers professions, skills and preferences, and these functions answer with a profession
// list, skill ids, view flags or a memory slot. DeckFillSkills does most of the work: it picks
// skills by source and, except for the bar, passes them through DeckSubstitute.
DeckProfessionList DeckBuildProfessions(const DeckAgentProfessions& agent, bool outpost, uint32_t* fault) {
  DeckProfessionList list = {};
  list.selected           = -1;
  *fault                  = DECK_FAULT_NONE;
  const bool same         = agent.primary == agent.secondary;
  for (uint32_t p = 0; p < DECK_PROFESSIONS; ++p) {
    bool add;
    // With primary 1, secondary 5 and open bits 2, 3 and 6 the items are 2, 3, 5, 6 and selected
    // is 2; the secondary needs no open bit.
    if (p == agent.secondary)
      add = !same;
    else
      add = p != 0 && p != agent.primary && (agent.openBits >> p & 1);
    if (add)
      list.professions[list.count++] = p;
  }
  // The secondary's item, searched from the last.
  for (uint32_t i = list.count; i-- > 0;)
    if (list.professions[i] == agent.secondary) {
      list.selected = (int32_t)i;
      break;
    }
  if (same)
    *fault = DECK_FAULT_SAME_PROFESSIONS;
  else if (list.selected < 0)
    *fault = DECK_FAULT_NO_SECONDARY;
  list.enabled = outpost && list.count > 1;
  return list;
}

uint32_t DeckSubstitute(uint32_t skill, const DeckSkillRow& row, bool substitute) {
  // The bound also turns away 3433, the value for no companion, so the answer is not an id past
  // the table's range.
  if (substitute && row.companion < DECK_SKILL_IDS && !(row.flags & DECK_SKILL_NO_COMPANION))
    return row.companion;
  return skill;
}

namespace {

void Add(uint32_t skill, bool substitute, DeckSkillLookup lookup, CArray<uint32_t>* out) {
  DeckSkillRow row;
  if (!lookup(skill, &row))
    return;
  out->Add(DeckSubstitute(skill, row, substitute));
}

}  // namespace

void DeckFillSkills(const DeckFillInput& in, DeckSkillLookup lookup, CArray<uint32_t>* out) {
  out->SetCount(0);
  switch (in.source) {
    case DECK_SOURCE_BAR:
      // Bar skills go in as they are, without lookup or substitution.
      for (uint32_t slot = 8; slot-- > 0;)
        if (in.bar && in.bar[slot] && in.bar[slot] < DECK_SKILL_IDS)
          out->Add(in.bar[slot]);
      break;
    case DECK_SOURCE_SEALED: {
      const bool keepToAgent = !in.allProfessions || in.deckCount >= DECK_SEALED_LARGE;
      for (uint32_t i = 0; i < in.deckCount; ++i) {
        const uint32_t skill = in.deck[i];
        DeckSkillRow   row;
        if (!skill || !lookup(skill, &row))
          continue;
        const bool elite = (row.flags & DECK_SKILL_ELITE) != 0;
        // Profession 0 passes. With primary 1 and secondary 5, a plain skill of 5 stays, an elite
        // of 5 is left out and an elite of 1 stays.
        if (keepToAgent && row.profession &&
            ((row.profession != in.primary && row.profession != in.secondary) ||
             (row.profession == in.secondary && elite)))
          continue;
        out->Add(DeckSubstitute(skill, row, in.substitute));
      }
      break;
    }
    case DECK_SOURCE_CHARACTER:
      for (uint32_t i = 0; i < in.skillCount; ++i)
        for (uint32_t c = 0; c < in.copies[i]; ++c)
          Add(in.skills[i], in.substitute, lookup, out);
      break;
    case DECK_SOURCE_HERO:
      for (uint32_t w = 0; in.unlocked && w < in.unlockedWords; ++w)
        for (uint32_t b = 0; b < 32; ++b) {
          // Bit 3 of word 2 is skill 67. The range test drops spare bits of the last word.
          const uint32_t skill = w * 32 + b;
          DeckSkillRow   row;
          if (!(in.unlocked[w] >> b & 1) || skill >= DECK_SKILL_IDS || !lookup(skill, &row))
            continue;
          if (row.profession != 0 && row.profession != in.primary && row.profession != in.secondary)
            continue;
          if (row.title != DECK_TITLE_NONE || (row.flags & DECK_SKILL_HIDDEN))
            continue;
          out->Add(DeckSubstitute(skill, row, in.substitute));
        }
      break;
    default:
      break;
  }
}

DeckView DeckViewMode(bool listView, bool listEmpty, bool labelExists) {
  DeckView v;
  v.slots     = !listView;
  v.label     = listView && labelExists;
  v.bar       = listView;
  v.emptyText = listView && listEmpty;
  v.list      = listView && !listEmpty;
  return v;
}

uint32_t DeckMemorySlot(uint32_t agent, uint32_t controlled, const uint32_t* heroes, uint32_t heroCount) {
  if (!agent)
    return DECK_NO_SLOT;
  if (agent == controlled)
    return 0;
  // The second condition stops after seven heroes, so the highest slot given is 7.
  for (uint32_t i = 0; i < heroCount && i + 1 < DECK_MEMORY_SLOTS; ++i)
    if (heroes[i] == agent)
      return i + 1;
  return DECK_NO_SLOT;
}

void DeckSealedNew(DeckSealed* sealed, uint32_t seed) {
  sealed->seed  = seed;
  sealed->count = DECK_SEALED_COUNT;
  for (uint32_t& o : sealed->options)
    o = 1;
}
