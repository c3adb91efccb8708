#pragma once
// The help guide's rules that need no frame: the recent missions' and
// skills' histories, the kind text of a mission entry, the recent skills
// listed, a group's count of entries whose page is available, the groups'
// open bits and the fixed pages.
#include <cstdint>

#include "base/rtl/array.h"

enum : uint32_t {
  HELP_MISSIONS_KEPT   = 5,
  HELP_SKILLS_KEPT     = 18,
  HELP_SKILL_ENTRIES   = 10,  // recent skills listed at most
  HELP_GROUP_TYPES     = 6,
  HELP_GENERAL_PAGES   = 5,
  HELP_MISSION_IDS     = 877,
  HELP_SKILL_IDS       = 3433,
  HELP_MISSION_MAPS    = 2,  // 0 outpost or town, 1 game map
  HELP_TEXT_PLACEHOLDER = 3,
  // Broadcast without payload when a history changed.
  UI_MSG_HELP_MISSIONS = 0x10000194,
  UI_MSG_HELP_SKILLS   = 0x10000195,
};
// Group types.
enum : uint32_t {
  HELP_GROUP_QUESTS,
  HELP_GROUP_GUILDS,
  HELP_GROUP_MISSIONS,
  HELP_GROUP_SKILLS,
  HELP_GROUP_CHARACTER,
  HELP_GROUP_GENERAL,
};

// A history, newest first, of at most `capacity` values. Add answers
// whether the order or the contents changed: the newest value again
// changes nothing, a listed one moves to the front, a new one goes in front
// and the oldest drops out of a full history.
struct HelpHistory {
  uint32_t values[HELP_SKILLS_KEPT];
  uint32_t count;
  uint32_t capacity;
};
void HelpHistoryInit(HelpHistory* history, uint32_t capacity);
bool HelpHistoryAdd(HelpHistory* history, uint32_t value);
// A mission history's value and its parts.
inline uint32_t HelpMissionValue(uint32_t missionId, uint32_t missionMap) { return missionId * 2 + missionMap; }
inline uint32_t HelpMissionId(uint32_t value) { return value / 2; }
inline uint32_t HelpMissionMap(uint32_t value) { return value % 2; }

// The kind text of a mission entry by the mission row's kind and the map
// (0 outpost, 1 game map): `text` 0 when the kind has none there (the
// caller logs and shows text 3); kind 20 on a game map shows text 3 unlogged.
struct HelpKindText {
  uint32_t text;
};
HelpKindText HelpMissionKindText(uint32_t kind, uint32_t missionMap);

// The recent skills listed: the history's skills, newest first, that stand
// on none of the eight bar slots, at most 10; answers the count.
uint32_t HelpRecentSkills(const HelpHistory& skills, const uint32_t bar[8], uint32_t out[HELP_SKILL_ENTRIES]);

// A group's entries whose page is available. Each entry counts once at most:
// a repeated report of the same state changes nothing. The answers say
// whether the count went from 0 to 1 (+1) or from 1 to 0 (-1), else 0.
class HelpPageCount {
 public:
  int32_t  Add(int32_t code, bool available);
  int32_t  Report(int32_t code, bool available);  // an unknown entry is ignored
  int32_t  Remove(int32_t code);
  uint32_t Count() const { return m_available; }
  uint32_t Entries() const { return m_entries.Count(); }
  bool     IsAvailable(int32_t code) const;

 private:
  struct Entry {
    int32_t code;
    bool    available;
  };
  int32_t Find(int32_t code) const;
  CArray<Entry> m_entries;
  uint32_t      m_available = 0;
};

// The groups' open bits: bit n, group type n is open. Clearing trims
// trailing zero words.
void HelpOpenBitsInit(CArray<uint32_t>* bits);  // bits 0 to 5 set
void HelpOpenBitsSet(CArray<uint32_t>* bits, uint32_t type, bool open);
bool HelpOpenBitsTest(const CArray<uint32_t>& bits, uint32_t type);

// The five fixed pages of the general group, in order.
struct HelpPage {
  uint32_t text, urlId;
};
extern const HelpPage kHelpGeneralPages[HELP_GENERAL_PAGES];
// The header text of a group type (0: none); the group types of the second
// list in order.
uint32_t HelpGroupHeaderText(uint32_t type);
extern const uint32_t kHelpListedGroups[5];
