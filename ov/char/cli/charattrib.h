#pragma once
// Professions of agents and their attributes: the server's values plus the
// player's pending raises and lowers, each sent with a sequence number and
// taken back out when the server acknowledges it.

#include <cstdint>

struct CharCliContext;

enum : uint32_t {
  CHAR_PROFESSION_UNKNOWN = 11,
  CHAR_ATTRIB_MAX_BASE    = 12,
};

// UI messages.
enum : uint32_t {
  CHAR_UI_ATTRIB_LEFT       = 0x1000002D,  // {agent, attrib}
  CHAR_UI_ATTRIB_POINTS     = 0x1000002E,  // {agent, points available}
  CHAR_UI_ATTRIB_TOTAL      = 0x1000002F,  // {agent, points total}
  CHAR_UI_ATTRIB_CHANGED    = 0x10000030,  // CharCliAttribMsg
  CHAR_UI_SECONDARY_BITS    = 0x1000004D,  // {agent, bits}
};

struct CharCliAttribRecord {
  uint32_t attrib;
  int32_t  baseValue;
  int32_t  value;
  int32_t  pointsRefund;
  int32_t  pointsCost;  // -1: cannot be raised
};
struct CharCliAttribMsg {
  uint32_t                   agent;
  const CharCliAttribRecord* record;
};
struct CharCliAttribPairMsg {
  uint32_t agent, value;
};

// Professions (11 for an agent without an entry).
uint32_t CharCliGetPrimaryProfession(uint32_t agent);
uint32_t CharCliGetSecondaryProfession(uint32_t agent);
uint32_t CharCliGetSecondaryBits(uint32_t agent);
uint32_t CharCliGetProfessionFlags(uint32_t agent);
bool     CharCliHasProfession(uint32_t agent, uint32_t profession);
// Messages 182 and 181.
void     CharCliOnProfessions(uint32_t agent, uint32_t primary, uint32_t secondary, uint32_t flag);
void     CharCliOnSecondaryBits(uint32_t agent, uint32_t bits);

// Readers of an agent's attributes (null or 0 without a state).
const CharCliAttribRecord* CharCliAttribGet(uint32_t agent, uint32_t attrib);
// The index-th listed attribute, advancing the index; null past the end.
const CharCliAttribRecord* CharCliAttribEnum(uint32_t agent, uint32_t* index);
int32_t  CharCliAttribGetPointsAvail(uint32_t agent);
uint32_t CharCliAttribGetPointsTotal(uint32_t agent);
// The attribute window's requests.
void     CharCliAttribRaise(uint32_t agent, uint32_t attrib);
void     CharCliAttribLower(uint32_t agent, uint32_t attrib);
// A skill template's attributes (at most 16 are sent).
void     CharCliAttribSendSet(uint32_t agent, uint32_t count, const uint32_t* attribs, const uint32_t* values);

// Messages 54 to 59 (58: three arrays of n words).
void CharCliOnAttribAck(uint32_t agent, uint32_t sequence);
void CharCliOnAttribCreate(uint32_t agent, uint32_t pointsAvail, uint32_t pointsTotal);
void CharCliOnAttribPointsAvail(uint32_t agent, uint32_t points);
void CharCliOnAttribPointsTotal(uint32_t agent, uint32_t total);
void CharCliOnAttribSetAll(uint32_t agent, uint32_t n, const uint32_t* attribs, const uint32_t* bases,
                           const uint32_t* values);
void CharCliOnAttribSetOne(uint32_t agent, uint32_t attrib, uint32_t base, uint32_t value);

// Context members.
void CharCliAttribRemoveAgent(CharCliContext* context, uint32_t agent);
void CharCliAttribReset(CharCliContext* context);
