#pragma once
// The deck builder's rules that need no frame: the secondary profession
// list, the skills the list holds (the bar on chapter-5 maps, a sealed deck,
// the character's copies, a hero's unlocked skills) with the substitution of
// companion skills, the children shown by the view mode, the per-agent list
// memory slot and the sealed-deck settings.
#include <cstdint>

#include "base/rtl/array.h"

enum : uint32_t {
  DECK_PROFESSIONS       = 11,
  DECK_SKILL_IDS         = 3433,
  DECK_SUBSTITUTE_FLAG   = 0x40000,  // mission flag: companions listed
  DECK_SUBSTITUTE_KIND   = 4,        // mission kind: a guild hall
  DECK_SKILL_NO_COMPANION = 0x400000,
  DECK_SKILL_ELITE       = 0x4,
  DECK_SKILL_HIDDEN      = 0x2000000 | 0x80000,  // never a hero's
  DECK_TITLE_NONE        = 48,       // attribute-linked
  DECK_SEALED_LARGE      = 1001,     // decks this big keep to the agent's professions
  DECK_SEALED_COUNT      = 20,       // a new deck's size
  DECK_SEALED_OPTIONS    = 5,
  DECK_MEMORY_SLOTS      = 8,        // the controlled agent and seven heroes
  DECK_NO_SLOT           = 0xFFFFFFFF,
};

// ---- the secondary profession list ----
struct DeckAgentProfessions {
  uint32_t primary, secondary;
  uint32_t openBits;  // professions open as secondary (a hero: all)
};
struct DeckProfessionList {
  uint32_t professions[DECK_PROFESSIONS];
  uint32_t count;
  int32_t  selected;  // the item holding the secondary; -1 none
  bool     enabled;   // in an outpost with more than one item
};
enum : uint32_t {
  DECK_FAULT_NONE           = 0,
  DECK_FAULT_SAME_PROFESSIONS = 1,  // primary and secondary equal: no item for it
  DECK_FAULT_NO_SECONDARY   = 2,    // no item holds the secondary
};
// Items for professions 0 to 10: the current secondary, and every other
// non-zero one that is not the primary and is open. Equal primary and
// secondary leave the secondary out; `fault` says why nothing is selected.
DeckProfessionList DeckBuildProfessions(const DeckAgentProfessions& agent, bool outpost, uint32_t* fault);

// ---- the skills listed ----
struct DeckSkillRow {
  uint32_t profession, flags, companion, title;
};
// False for a skill the table does not have.
typedef bool (*DeckSkillLookup)(uint32_t skill, DeckSkillRow* row);

// The skill listed for a skill: its companion where companions are listed
// and it has one (not SKILLS) without flag 0x400000.
uint32_t DeckSubstitute(uint32_t skill, const DeckSkillRow& row, bool substitute);

enum : uint32_t {
  DECK_SOURCE_NONE,        // no agent: empty
  DECK_SOURCE_BAR,         // a chapter-5 map: the bar's skills, slots 7 to 0
  DECK_SOURCE_SEALED,      // the controlled agent with a sealed deck
  DECK_SOURCE_CHARACTER,   // the controlled agent: its skills, once per copy
  DECK_SOURCE_HERO,        // an active hero: the account's unlocked skills
  DECK_SOURCE_OTHER,       // any other agent: empty
};
struct DeckFillInput {
  uint32_t        source;
  bool            substitute;
  uint32_t        primary, secondary;
  const uint32_t* bar;  // eight slots (0: empty)
  const uint32_t* deck;
  uint32_t        deckCount;
  bool            allProfessions;
  const uint32_t* skills;  // the character's skills and their copies
  const uint32_t* copies;
  uint32_t        skillCount;
  const uint32_t* unlocked;  // the account's unlocked-skill bits; null: not known yet
  uint32_t        unlockedWords;
};
// The skills in the order they are added (repeats for copies).
void DeckFillSkills(const DeckFillInput& in, DeckSkillLookup lookup, CArray<uint32_t>* out);

// ---- the view ----
struct DeckView {
  bool slots, label, bar, emptyText, list;
};
// Preference flag 12 set: the list view (label, bar, the empty text when the
// list is empty, else the list); off: the slot descriptions.
DeckView DeckViewMode(bool listView, bool listEmpty, bool labelExists);

// ---- the per-agent list memory ----
// Slot 0 for the controlled agent, 1 to 7 for the active heroes in their
// order; DECK_NO_SLOT for any other agent.
uint32_t DeckMemorySlot(uint32_t agent, uint32_t controlled, const uint32_t* heroes, uint32_t heroCount);

// ---- sealed decks ----
struct DeckSealed {
  uint32_t seed, count;
  uint32_t options[DECK_SEALED_OPTIONS];
  uint32_t allProfessions;
};
// A new deck from the server: its seed, 20 skills, every option on.
void DeckSealedNew(DeckSealed* sealed, uint32_t seed);
