// The party windows' shared rules (ptutil.h): values in, values out.
#include "base/rtl/log.h"
#include "ov/ui/game/party/ptutil.h"

namespace {
// Decides party questions from plain arguments and constant tables, without asking a client, so
// results depend on the inputs alone. Search types are translated between display position, type
// and name text; hero keys are packed and split; the mission, invitation and bar style tests work
// on flags that the callers have already fetched.
constexpr uint32_t kSearchOrder[PT_SEARCH_TYPES] = {1, 2, 0, 4, 3};
// Indexed by type, not by display position: position 0 holds type 1, whose name is 57784.
constexpr uint32_t kSearchNames[PT_SEARCH_TYPES] = {57782, 57784, 57785, 57786, 57833};
constexpr uint32_t kPartyUiMsgs[]                = {0x10000119, 0x1000011A, 0x1000011B, 0x1000011C,
                                                    0x1000011D, 0x10000121, 0x10000126, 0x10000130};
constexpr uint32_t kGuildHallKinds[]             = {4, 15};
constexpr uint32_t kMapOutpost                   = 0;  // the mission client's outpost map kind
}  // namespace

// The result past the end is no valid type either: PtSearchTypeGetIndex gives -1 for it and
// PtSearchTypeGetName the no-name text.
uint32_t PtSearchTypeAtIndex(uint32_t index) { return index < PT_SEARCH_TYPES ? kSearchOrder[index] : PT_SEARCH_TYPES; }

int32_t PtSearchTypeGetIndex(uint32_t type) {
  for (uint32_t i = 0; i < PT_SEARCH_TYPES; ++i)
    if (kSearchOrder[i] == type)
      return (int32_t)i;
  return -1;
}

uint32_t PtSearchTypeGetName(uint32_t type) { return type < PT_SEARCH_TYPES ? kSearchNames[type] : PT_TEXT_NO_NAME; }

bool PtMakeHeroKey(uint32_t playerId, uint32_t heroAgentId, uint32_t* key) {
  // A wider hero agent id would spill into the player half. Player 22 with hero agent 33 gives
  // 0x160021.
  if (playerId >= PT_HERO_KEY_ID_LIMIT || heroAgentId >= PT_HERO_KEY_ID_LIMIT) {
    LogMsg(1, "Party: no hero key for player %u and hero agent %u", playerId, heroAgentId);
    return false;
  }
  *key = playerId << 16 | heroAgentId;
  return true;
}

void PtSplitHeroKey(uint32_t key, uint32_t* playerId, uint32_t* heroAgentId) {
  if (playerId)
    *playerId = key >> 16;
  if (heroAgentId)
    *heroAgentId = key & 0xFFFF;
}

bool PtIsPartyUiMsg(uint32_t msgId) {
  for (uint32_t m : kPartyUiMsgs)
    if (m == msgId)
      return true;
  return false;
}

const uint32_t* PtPartyUiMsgs(uint32_t* count) {
  *count = sizeof(kPartyUiMsgs) / sizeof(kPartyUiMsgs[0]);
  // The table is static: callers may keep the pointer and must not free it.
  return kPartyUiMsgs;
}

uint32_t PtPartySizeOf(uint32_t players, uint32_t heroes, uint32_t henchmen, uint32_t extra) {
  // Widening the first operand makes the whole sum 64-bit; in 32 bits, 0xFFFFFFFF plus 1 would
  // wrap to 0.
  uint64_t n = (uint64_t)players + heroes + henchmen + extra;
  return n > 0xFFFFFFFFu ? 0xFFFFFFFFu : (uint32_t)n;
}

bool PtCanFormPartyOf(uint32_t missionFlags) { return !(missionFlags & PT_MISSION_FLAG_NO_PARTY); }

bool PtIsFormationMissionOf(uint32_t missionKind, uint32_t missionFlags) {
  // The range test comes first because shifting a 32-bit value by 32 or more is undefined. Kind 15
  // finds its mask bit set, kind 10 does not.
  return missionKind < 32 && (PT_FORMATION_KIND_MASK >> missionKind & 1) &&
         !(missionFlags & PT_MISSION_FLAG_NO_FORMATION);
}

bool PtInGuildHallOutpostOf(uint32_t missionKind, uint32_t mapKind) {
  bool guildHall = false;
  for (uint32_t k : kGuildHallKinds)
    guildHall |= k == missionKind;
  return guildHall && mapKind == kMapOutpost;
}

bool PtAgentCanInviteOf(uint32_t playerId, bool inOwnParty, bool inListedParty, bool recruitable, bool isHenchman) {
  // The player id picks the rule: players ignore the last two flags, other agents the first two.
  if (playerId)
    return !inOwnParty && !inListedParty;
  return recruitable && !isHenchman;
}

uint32_t PtTeamAgentBarStyleOf(uint32_t frameStyles) {
  // The bits combine: 0x5000 takes base 0x469000 and adds 0x200000, giving 0x669000.
  uint32_t style = frameStyles & 0x1000 ? 0x469000 : 0x468000;
  if (frameStyles & 0x2000)
    style |= 0x100000;
  if (frameStyles & 0x4000)
    style |= 0x200000;
  return style;
}
