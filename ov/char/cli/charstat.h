#pragma once
// The rest of what the server keeps for the player and the windows read:
// the fifteen stats and their deferred change notices, the faction values,
// titles and their tiers, the relation of an agent to the player and the
// target tests, NPC members, henchmen, the agent pair list, the mission
// entries, the message list, the accumulated items, single values and the
// notices handed on to the UI.

#include <cstdint>

#include "engine/agent/agent.h"
#include "ov/const/const.h"  // CHAR_FACTIONS

struct CharCliContext;

enum : uint32_t {
  CHAR_STATS     = 15,
  CHAR_STATS_VIS = 8,
  CHAR_TITLE_WORDS = 8,
  // Title ids and tier indices below this; larger ones are logged and
  // ignored.
  CHAR_MAX_TITLES = 65536,
  // Entries of each server list at most; beyond, logged (the pair list
  // drops its oldest entry, the others the new one).
  CHAR_MAX_LIST_ENTRIES = 4096,
  // The team token of the ambient creatures ("mina").
  CHAR_TEAM_AMBIENT = 0x616E696D,
  CHAR_STAT_NOTICE_TEXT = 0x149BA,
  CHAR_TIER_TENTHS_TEXT = 0x8179,
  CHAR_TIER_VALUE_TEXT  = 0x817A,
  CHAR_COMM_STAT_NOTICE = 10,
  CHAR_RECORD119_WORDS  = 30,
};

// UI messages.
enum : uint32_t {
  CHAR_UI_NOTICE60          = 0x10000029,  // CharCliNotice60Msg
  CHAR_UI_RATING            = 0x10000034,  // {b, a / 5 as float}
  CHAR_UI_VALUE111          = 0x10000035,  // {v}
  CHAR_UI_HENCHMAN_ADDED    = 0x10000036,  // {agent}
  CHAR_UI_HENCHMAN_REMOVED  = 0x10000037,  // {agent}
  CHAR_UI_AGENT_PAIR        = 0x10000046,  // {agent, value}
  CHAR_UI_PREFS_RESET_VALUE = 0x10000061,  // data word: b
  CHAR_UI_PREFS_RESET       = 0x1000005E,  // {a}
  CHAR_UI_TITLE             = 0x10000065,  // data word: the title id
  CHAR_UI_STAT              = 0x10000066,  // data word: the stat
  CHAR_UI_FACTION0          = 0x10000067,  // .. 0x1000006A, one a faction value
  CHAR_UI_VALUES251         = 0x1000006C,  // {a, b}
  CHAR_UI_NOTICE252         = 0x1000006D,  // CharCliNotice252Msg
  CHAR_UI_NOTICE68          = 0x10000070,  // {a, b}
  CHAR_UI_NOTICE69          = 0x10000072,  // {a, b, agent}
  CHAR_UI_NOTICE70          = 0x10000073,  // CharCliNotice70Msg
  CHAR_UI_RECORD_LIST       = 0x100000B5,  // CharCliRecordListMsg
  CHAR_UI_NOTICE246         = 0x100000BB,  // {a, b}
  CHAR_UI_MESSAGE_NOTICE    = 0x10000146,  // {0, 0, 1}
  CHAR_UI_MESSAGE_ADDED     = 0x10000147,  // CharCliMessageMsg
  CHAR_UI_MESSAGES_CLEARED  = 0x10000148,
  CHAR_UI_NOTICE107         = 0x10000151,  // CharCliItemsMsg
  CHAR_UI_ITEM_ACCUM        = 0x10000152,  // CharCliItemAccumMsg
  CHAR_UI_NOTICE149         = 0x10000153,  // CharCliNotice149Msg
  CHAR_UI_MISSION_ENTRY     = 0x10000155,  // CharCliMissionEntryMsg
  CHAR_UI_MISSION_ENTRY_DONE = 0x10000156, // {entryId}
  CHAR_UI_MISSION_ENTRY_TEXT = 0x10000157, // {entryId}
};

struct CharCliNotice60Msg {
  const wchar_t* a;  // null when empty
  const wchar_t* b;
  uint32_t       c;
  float          minusOne;
  uint32_t       d;
};
struct CharCliNotice70Msg {
  float     a, b;
  PathPoint point;
};
struct CharCliRatingMsg {
  uint32_t b;
  float    a;
};
// A record of message 119 as the handler builds it.
struct CharCliRecord119 {
  uint32_t words[CHAR_RECORD119_WORDS];
};
static_assert(sizeof(CharCliRecord119) == 120, "a record of message 119 is 120 bytes");
struct CharCliRecordListMsg {
  uint32_t                a, count;
  const CharCliRecord119* records;
};
struct CharCliMessageMsg {
  const wchar_t* text;
  uint32_t       value;
};
struct CharCliItemAccumEntry {
  uint32_t words[8];
};
struct CharCliItemAccumMsg {
  const wchar_t*               text;
  uint32_t                     count;
  const CharCliItemAccumEntry* entries;
  uint32_t                     a;
};
struct CharCliNotice149Msg {
  uint32_t        zero, count;
  const uint32_t* items;
  uint32_t        f2, f1;
};
struct CharCliMissionEntryMsg {
  uint32_t       entryId;
  const wchar_t* text;
  uint32_t       flags;
};
struct CharCliNotice252Msg {
  uint32_t       v;
  const wchar_t* name;
};
struct CharCliTitleTier {
  uint32_t       flags;  // bit 0: the value is in tenths
  uint32_t       value;
  const wchar_t* name;
};

// Stats and display flags.
int32_t  CharCliGetStat(uint32_t stat);
bool     CharCliTestStatVisible(uint32_t vis);
uint32_t CharCliCompareStats1And3();
uint32_t CharCliGetFactionValue(uint32_t n);
// Titles: the next title id from *index whose value is set (-1 at the end);
// the eight words, the texts (empty when none) and the value (0 beyond the
// titles); a tier (null when unknown).
uint32_t                CharCliEnumTitles(uint32_t* index);
const uint32_t*         CharCliGetTitle(uint32_t id);
const wchar_t*          CharCliGetTitleText1(uint32_t id);
const wchar_t*          CharCliGetTitleText2(uint32_t id);
uint32_t                CharCliGetTitleValue(uint32_t id);
bool                    CharCliGetTitleTier(uint32_t index, CharCliTitleTier* out);
const wchar_t*          CharCliFormatTierValue(uint32_t flags, uint32_t value);
const wchar_t*          CharCliFormatTier(uint32_t index, bool useStyle, bool withValue);
// Relations (1 own, 2 ambient, 3 enemy, 4 ally, 5 and 6 neutral kinds) and
// the windows' target tests.
uint32_t CharCliGetAgentRelation(uint32_t agent);
bool     CharCliIsFriendlyRelation(uint32_t relation);
bool     CharCliTestTarget(uint32_t targetType, uint32_t agent);
bool     CharCliIsNpcMember(uint32_t agent);
uint32_t CharCliEnumHenchmen(uint32_t* index);
uint32_t CharCliGetAgentPairValue(uint32_t agent);
uint32_t CharCliEnumMissionEntries(uint32_t* index);
// False for an unknown entry (the text then empty, the flags 0).
bool     CharCliGetMissionEntry(uint32_t entryId, const wchar_t** text, uint32_t* flags);
bool     CharCliEnumMessages(uint32_t* index, const wchar_t** text, uint32_t* value);
uint32_t CharCliGetValue111();
uint32_t CharCliGetValue123();
uint32_t CharCliGetValue124();
uint32_t CharCliGetValue251a();
uint32_t CharCliGetValue251b();
uint32_t CharCliGetValueAgent();
uint32_t CharCliGetTeamToken();

// Messages.
void CharCliOnNotice60(const wchar_t* a, const wchar_t* b, uint32_t c, uint32_t d);
void CharCliOnAgentDropped(uint32_t agent);
void CharCliOnNotice68(uint32_t a, uint32_t b);
void CharCliOnNotice69(uint32_t a, uint32_t b, uint32_t agent);
void CharCliOnNotice70(float a, float b, const PathPoint& position);
void CharCliOnControlledNotice(uint32_t agent, uint32_t a, uint32_t b);
void CharCliOnRating(uint32_t a, uint32_t b);
void CharCliOnNotice107(uint32_t a, uint32_t b, uint32_t c);
void CharCliOnValue111(uint32_t v);
void CharCliOnHenchman(uint32_t agent);
void CharCliOnRecordList(uint32_t a, uint32_t count, const uint32_t* records);
void CharCliOnValue123(uint32_t v);
void CharCliOnValue124(uint32_t v);
void CharCliOnAgentPair(uint32_t agent, uint32_t value);
void CharCliOnNotice149(uint32_t f1, uint32_t f2, uint32_t v, uint32_t w, uint32_t a);
void CharCliOnItemAccumDone(uint32_t a, const wchar_t* text);
void CharCliOnItemAccum(uint32_t a, uint32_t b, uint32_t c, uint32_t d);
void CharCliOnNpcMember(uint32_t agent, uint32_t teamId, uint32_t classId);
void CharCliOnMissionEntriesClear();
void CharCliOnMessageNotice();
void CharCliOnMessageAdd(const wchar_t* text, uint32_t value);
void CharCliOnMessagesClear();
void CharCliOnMissionEntry(uint32_t entryId, uint32_t flags, const wchar_t* text);
void CharCliOnMissionEntryDone(uint32_t entryId);
void CharCliOnMissionEntryText(uint32_t entryId, const wchar_t* text);
void CharCliOnPrefsReset(uint32_t a, uint32_t b);
void CharCliOnStats(const uint32_t* stats);
void CharCliOnFactionValue(uint32_t n, uint32_t v);
void CharCliOnStatDelta(uint32_t stat, uint32_t delta);
void CharCliOnTeamToken(uint32_t token);
void CharCliOnTitleTier(uint32_t index, const uint32_t* flagsValue, const wchar_t* name);
void CharCliOnTitleValue(uint32_t id, uint32_t value);
void CharCliOnTitle(uint32_t id, const uint32_t* words, const wchar_t* text1, const wchar_t* text2);
void CharCliOnNotice246(uint32_t a, uint32_t b);
void CharCliOnValues251(uint32_t a, uint32_t b);
void CharCliOnNotice252(const wchar_t* name, uint32_t v);
// An agent that left the game: its NPC membership, player data, display
// record and henchman entry go (message 61 and a player's removal).
void CharCliDropAgent(uint32_t agent);

// Context members: removal of an agent (its first pair entry), the reset
// (the tiers and the fourth faction value stay) and destroy.
void CharCliStatRemoveAgent(CharCliContext* context, uint32_t agent);
void CharCliStatReset(CharCliContext* context);
void CharCliStatDestroy(CharCliContext* context);
