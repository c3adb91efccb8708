// The help guide's rules (helpguide.h).
#include "base/rtl/err.h"
#include "ov/ui/game/helpguide/helpguide.h"

// The capacity must be from 1 to HELP_SKILLS_KEPT, the bound used for missions too. Zero would
// make HelpHistoryAdd compute count - 1 from a count of 0.
void HelpHistoryInit(HelpHistory* history, uint32_t capacity) {
  ASSERT(capacity && capacity <= HELP_SKILLS_KEPT);
  history->count    = 0;
  history->capacity = capacity;
}

// Moves a known value to the front or inserts a new one there, and returns whether the order
// changed. With capacity 3, adding B to [C, B, A] gives [B, C, A]; adding D to [C, B, A] gives [D,
// C, B].
bool HelpHistoryAdd(HelpHistory* history, uint32_t value) {
  if (history->count && history->values[0] == value)
    return false;
  uint32_t at = 0;
  while (at < history->count && history->values[at] != value)
    ++at;
  if (at == history->count) {
    // Not listed: the oldest goes when full.
    if (history->count < history->capacity)
      ++history->count;
    at = history->count - 1;
  }
  // Shifts from the back so no value is overwritten before it is copied. Slot at is given up: it
  // is the value's old place, a fresh slot or the oldest value.
  for (uint32_t i = at; i > 0; --i)
    history->values[i] = history->values[i - 1];
  history->values[0] = value;
  return true;
}

HelpKindText HelpMissionKindText(uint32_t kind, uint32_t missionMap) {
  struct Row {
    uint32_t game, outpost;
  };
  // By mission kind: the text on a game map and in an outpost (0: none).
  static const Row kRows[] = {
      {70143, 70144},                  // 0
      {70150, 70151},                  // 1
      {70145, 0},                      // 2
      {70146, 0},                      // 3
      {0, 70147},                      // 4
      {70148, 70149}, {70148, 70149},  // 5, 6
      {70148, 70149}, {70148, 70149},  // 7, 8
      {70148, 70149},                  // 9
      {0, 70152},                      // 10
      {70153, 70154},                  // 11
      {70150, 70151},                  // 12
      {0, 70155},                      // 13
      {0, 0},                          // 14
      {0, 70142},                      // 15
      {70140, 70141},                  // 16
      {0, 0},                          // 17
      {71286, 0},                      // 18
      {0, 77604},                      // 19
      {HELP_TEXT_PLACEHOLDER, 0},      // 20
  };
  // An out-of-range kind or map answers 0, the same as an empty table cell, so callers have one
  // case to handle.
  if (kind >= sizeof kRows / sizeof kRows[0] || missionMap >= HELP_MISSION_MAPS)
    return {0};
  return {missionMap ? kRows[kind].game : kRows[kind].outpost};
}

// Keeps the history's newest-first order. The limit counts listed skills, not examined ones, so a
// skill on the bar doesn't use up a place.
uint32_t HelpRecentSkills(const HelpHistory& skills, const uint32_t bar[8], uint32_t out[HELP_SKILL_ENTRIES]) {
  uint32_t n = 0;
  for (uint32_t i = 0; i < skills.count && n < HELP_SKILL_ENTRIES; ++i) {
    bool onBar = false;
    for (uint32_t s = 0; s < 8; ++s)
      onBar = onBar || bar[s] == skills.values[i];
    if (!onBar)
      out[n++] = skills.values[i];
  }
  return n;
}

int32_t HelpPageCount::Find(int32_t code) const {
  for (uint32_t i = 0; i < m_entries.Count(); ++i)
    if (m_entries[i].code == code)
      return (int32_t)i;
  return -1;
}

bool HelpPageCount::IsAvailable(int32_t code) const {
  int32_t at = Find(code);
  return at >= 0 && m_entries[(uint32_t)at].available;
}

// A new entry starts as unavailable so that Report alone adjusts the count. Adding a known code
// acts as a report and makes no second entry.
int32_t HelpPageCount::Add(int32_t code, bool available) {
  if (Find(code) >= 0)
    return Report(code, available);
  m_entries.Add(Entry{code, false});
  return Report(code, available);
}

// Returns 1 when the count goes from 0 to 1, -1 when it goes from 1 to 0, and 0 otherwise,
// including for unknown codes and unchanged states.
int32_t HelpPageCount::Report(int32_t code, bool available) {
  int32_t at = Find(code);
  if (at < 0 || m_entries[(uint32_t)at].available == available)
    return 0;
  m_entries[(uint32_t)at].available = available;
  if (available)
    return ++m_available == 1 ? 1 : 0;
  ASSERT(m_available > 0);
  return --m_available == 0 ? -1 : 0;
}

// Reports the entry unavailable before dropping it; otherwise an available entry would stay
// counted after it had gone.
int32_t HelpPageCount::Remove(int32_t code) {
  int32_t change = Report(code, false);
  int32_t at     = Find(code);
  if (at >= 0)
    m_entries.Remove((uint32_t)at);
  return change;
}

void HelpOpenBitsInit(CArray<uint32_t>* bits) {
  // One bit per group type: with 6 types the word is (1 << 6) - 1 = 0x3F, every group open.
  bits->SetCount(1);
  (*bits)[0] = (1u << HELP_GROUP_TYPES) - 1;
}

void HelpOpenBitsSet(CArray<uint32_t>* bits, uint32_t type, bool open) {
  const uint32_t word = type / 32, bit = 1u << (type % 32);
  if (open) {
    while (bits->Count() <= word)
      *bits->New() = 0;
    (*bits)[word] |= bit;
    return;
  }
  if (word < bits->Count())
    (*bits)[word] &= ~bit;
  // Drops zero words from the end only, so a zero word below a used one stays. HelpOpenBitsTest
  // reads a missing word as closed, so trimming loses nothing.
  while (bits->Count() && !*bits->Top())
    bits->SetCount(bits->Count() - 1);
}

bool HelpOpenBitsTest(const CArray<uint32_t>& bits, uint32_t type) {
  const uint32_t word = type / 32;
  return word < bits.Count() && (bits[word] >> (type % 32) & 1);
}

const HelpPage kHelpGeneralPages[HELP_GENERAL_PAGES] = {
    {69093, 4}, {69091, 5}, {70158, 19}, {69090, 3}, {91435, 39},
};

uint32_t HelpGroupHeaderText(uint32_t type) {
  static const uint32_t kHeaders[HELP_GROUP_TYPES] = {69095, 70159, 70160, 70161, 70162, 0};
  return type < HELP_GROUP_TYPES ? kHeaders[type] : 0;
}

const uint32_t kHelpListedGroups[5] = {HELP_GROUP_QUESTS, HELP_GROUP_CHARACTER, HELP_GROUP_SKILLS,
                                       HELP_GROUP_MISSIONS, HELP_GROUP_GUILDS};
