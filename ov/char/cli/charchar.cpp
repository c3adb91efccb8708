// Records of character agents: created by the agent module's hook, driven
// by its notifications.
#include <cmath>

#include "base/rtl/log.h"
#include "base/rtl/mem.h"
#include "engine/frame/frame.h"
#include "engine/text/text.h"
#include "ov/char/chardata.h"
#include "ov/char/cli/charcliint.h"
#include "ov/char/cli/charstat.h"
#include "ov/char/cli/charwalk.h"
#include "ov/mission/missioncli.h"

namespace {
// Infinite coordinates mean that no point is set. It fills the path of a new record and resets the
// last reported position.
constexpr PathPoint kNoPoint       = {INFINITY, INFINITY, 0, 0};
constexpr uint32_t  kMapGame       = 1;
constexpr uint32_t  kMapOutpost    = 0;

// Takes the record out of the context's list. With a null context the neighbours are still joined,
// and only the head and tail stay untouched.
void Unlink(CharCliContext* context, CharCliChar* c) {
  if (c->prev)
    c->prev->next = c->next;
  else if (context && context->charHead == c)
    context->charHead = c->next;
  if (c->next)
    c->next->prev = c->prev;
  else if (context && context->charTail == c)
    context->charTail = c->prev;
  // With both links cleared, a second Unlink changes nothing.
  c->prev = c->next = nullptr;
}

// Releases what refers to the record before freeing it. It works without a context, and with
// freeMemory false the caller keeps the memory.
void Destroy(CharCliChar* c, bool freeMemory) {
  CharCliContext* context = CharCliGetContext();
  // Otherwise the context would keep a pointer to a freed record.
  if (context && context->playerControlledChar == c)
    context->playerControlledChar = nullptr;
  Unlink(context, c);
  // A facing timer still queued would fire into the freed record.
  if (c->timer.queueIndex >= 0)
    AgentTimerRemove(&c->timer);
  if (freeMemory)
    FREE(c);
}

// The casts from timer to record hold only while timer is the first member of CharCliChar.
void TimerDestroy(AgentTimer* timer, bool freeMemory) { Destroy(reinterpret_cast<CharCliChar*>(timer), freeMemory); }
void TimerFired(AgentTimer* timer) { CharCliCharOnTimer(reinterpret_cast<CharCliChar*>(timer)); }
const AgentTimerOps kTimerOps = {TimerDestroy, TimerFired};

bool IsPlayerClass(uint32_t classId) { return (classId & CHAR_CLASS_BASE_MASK) == CHAR_CLASS_PLAYER_BASE; }
bool IsMonsterClass(uint32_t classId) { return (classId & CHAR_CLASS_BASE_MASK) == CHAR_CLASS_MONSTER_BASE; }
// The class id of a player holds the player's id in the bits outside the base mask.
uint32_t PlayerIdOf(uint32_t classId) { return classId & ~CHAR_CLASS_BASE_MASK; }

// A mismatch is only logged; control goes ahead regardless.
void CheckTeamToken(const CharCliContext* context, uint32_t agent) {
  const uint32_t token = AgentGetTeamToken(agent);
  if (token != context->playerTeamToken)
    LogMsg(2, "CharCli: controlled agent %u has team token %u, expected %u", agent, token,
           context->playerTeamToken);
}

void MakeControlled(CharCliContext* context, CharCliChar* c) {
  c->m_flags |= CHAR_FLAG_CONTROLLED;
  context->playerControlledChar = c;
  CheckTeamToken(context, c->m_agent);
}

void OnCreate(CharCliContext* context, CharCliChar* c) {
  AgentGetDirection(&c->facing, c->m_agent);
  if (IsPlayerClass(c->classId)) {
    const uint32_t playerId = PlayerIdOf(c->classId);
    // The id 0 never matches, so a context without an own player controls nobody here. OnControl
    // sets ownPlayerId, so a later record of the same player is controlled from its creation.
    if (playerId && playerId == context->ownPlayerId)
      MakeControlled(context, c);
    AvCreatePlayerView(c->m_agent, c->classId, playerId);
  } else if (IsMonsterClass(c->classId)) {
    AvCreateMonsterView(c->m_agent, c->classId);
    const uint32_t* data  = CharCliClassDataFind(c->classId);
    // A class without data counts as having no flags.
    const uint32_t  flags = data ? data[4] : 0;
    // Moves bits 0x10 and 0x20 of the class flags to 0x08 and 0x10 of the record: 0x30 becomes
    // 0x18.
    c->m_flags |= (flags & 0x30) >> 1;
    if (flags & 0x1000)
      c->m_flags |= CHAR_FLAG_CLASS_1000;
    if (MissionCliGetMap() == kMapGame && CharCliNpcMemberFind(c->m_agent))
      c->m_flags |= CHAR_FLAG_NPC_MEMBER;
  } else {
    // No view: the record stays inert until its agent goes.
    LogMsg(2, "CharCli: agent %u has class %#x of no character base", c->m_agent, c->classId);
  }
}

void OnDestroy(CharCliContext* context, CharCliChar* c) {
  const uint32_t agent = c->m_agent;
  if (context->playerControlledChar == c) {
    // The position belonged to the controlled character, so it is forgotten with it.
    context->lastReportedPosition = kNoPoint;
    context->playerControlledChar = nullptr;
  }
  if (!IsPlayerClass(c->classId)) {
    // The display is kept for an NPC member, and on the outpost map for a record with
    // CHAR_FLAG_CLASS_10. The bound test comes first because displays may be shorter than the
    // agent id.
    if (agent < context->displays.Count() &&
        !((c->m_flags & CHAR_FLAG_CLASS_10) && MissionCliGetMap() == kMapOutpost) && !CharCliNpcMemberFind(agent))
      CharCliDisplayClear(agent);
  } else if (AgentGetTeamToken(agent) != context->playerTeamToken) {
    AvReleasePlayerAgent(agent);
  }
  // The same two class bases got a view in OnCreate; other records have none to remove.
  if (IsPlayerClass(c->classId) || IsMonsterClass(c->classId))
    AvRemoveCharView(agent);
  // Must stay last, as c is freed here.
  Destroy(c, true);
}

// Bit 1 takes control and bit 2 resets the control state; both may come together.
void OnControl(CharCliContext* context, CharCliChar* c, uint32_t bits) {
  const bool player   = IsPlayerClass(c->classId);
  const uint32_t playerId = PlayerIdOf(c->classId);
  if ((bits & 1) && !player) {
    LogMsg(2, "CharCli: control of agent %u of class %#x refused: not a player", c->m_agent, c->classId);
    // Only the control bit is refused: bits 3 from a non-player go on as 2, while bits 1 become 0
    // and end here.
    bits &= ~1u;
    if (!bits)
      return;
  }
  if (bits & 2) {
    CharCliMissionEntriesFree(context);
    context->lastReportedPosition = kNoPoint;
    const uint32_t* data = CharCliClassDataFind(c->classId);
    TextSetPlayerSex(CharDataAppearanceUnpack(CHAR_DATA_APPEARANCE_DECODE_PARAM, data ? data[2] : 0));
  }
  if (bits & 1) {
    // Record and player id are set before either broadcast below, so listeners already find the
    // new character in the context.
    MakeControlled(context, c);
    context->ownPlayerId = playerId;
  }
  if (bits & 2)
    FrameBroadcastMessage(CHAR_UI_CONTROL_RESET, nullptr, nullptr);
  // The player id is sent in place of a pointer.
  if (bits & 1)
    FrameBroadcastMessage(CHAR_UI_CONTROLLED, reinterpret_cast<void*>((uintptr_t)playerId), nullptr);
  AvSetFocusAgent(c->m_agent);
}
}  // namespace

// Called for a new agent, with a context required. The record returned as owner comes back in each
// notification, and NOTIFY_DESTROY frees it.
AgentOwner CharCliCharCreateHook(uint32_t agent, uint32_t classId) {
  CharCliContext* context = CharCliGetContext();
  CharCliChar*    c       = static_cast<CharCliChar*>(ALLOCZERO(sizeof(CharCliChar)));
  c->timer.ops            = &kTimerOps;
  // Means not queued. The zero left by the allocation would count as a queue position, and Destroy
  // would remove a timer that was never added.
  c->timer.queueIndex     = -1;
  c->m_agent              = agent;
  c->classId              = classId;
  c->weaponType           = CHAR_WEAPON_TYPE_NONE;
  c->directionCode        = 1;
  c->walkToPoint          = 1;
  c->speedFactor          = 1.0f;
  for (PathPoint& p : c->m_path)
    p = kNoPoint;
  // Flags already held for this agent are taken over; an agent beyond the pool array starts with
  // 0.
  if (agent < context->agentPools.Count())
    c->m_status = context->agentPools[agent].flags;
  // Appended at the tail, so the list keeps the order of creation.
  c->prev = context->charTail;
  if (context->charTail)
    context->charTail->next = c;
  else
    context->charHead = c;
  context->charTail = c;
  return {c, CharCliCharNotify};
}

void CharCliCharNotify(const AgentNotification& n) {
  CharCliContext* context = CharCliGetContext();
  CharCliChar*    c       = static_cast<CharCliChar*>(n.owner);
  if (!context) {
    // The context went first: the record only goes with its agent.
    if (n.code == NOTIFY_DESTROY)
      Destroy(c, true);
    return;
  }
  switch (n.code) {
    case NOTIFY_CREATE: OnCreate(context, c); break;
    case NOTIFY_DESTROY: OnDestroy(context, c); break;
    case NOTIFY_CONTROL: OnControl(context, c, n.value); break;
    case NOTIFY_RELATION: AvSetRelation(c->m_agent, CharCliGetAgentRelation(c->m_agent)); break;
    case NOTIFY_MOVE_ENDED: CharCliCharOnMoveEnded(c); break;
    case NOTIFY_LEG_REACHED: CharCliCharOnLegReached(c, n.value); break;
    default: break;
  }
}

void CharCliCharAgentEvent(CharCliChar* c, uint32_t type, uint32_t source, uint32_t value) {
  switch (type) {
    case 4:
    case 50:
      if (source && AgentIsValid(source)) {
        AgentGetPosition(&c->sourceSnapshot, source);
        const uint32_t now = AgentGetTime();
        // A time of 0 is stored as 1, so a taken snapshot differs from the 0 of a new record.
        c->snapshotTime    = now ? now : 1;
      }
      // Cleared even if the source is 0 or no longer valid and no snapshot was taken.
      c->eventValue = 0;
      break;
    case 8: CharCliCharSetFrozen(c, value != 0); break;
    case 13: c->event13Value = value; break;
    case 60: c->eventValue = 0; break;
    default: break;
  }
}

CharCliChar* CharCliCharFind(uint32_t agent) {
  uint32_t kind  = 0;
  void*    owner = nullptr;
  // The kind is checked before the cast, because the owner of another kind of agent is not a
  // CharCliChar.
  if (!agent || !AgentGetInfo(agent, &kind, &owner) || kind != OV_AGENTDEF_CHAR)
    return nullptr;
  return static_cast<CharCliChar*>(owner);
}
