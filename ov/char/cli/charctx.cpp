// The character client's context: one per property context (slot 11).
#include <cmath>

#include "base/rtl/mem.h"
#include "base/rtl/propctx.h"
#include "ov/char/cli/charcliint.h"
#include "ov/char/cli/charattrib.h"
#include "ov/char/cli/charbuff.h"
#include "ov/char/cli/charequip.h"
#include "ov/char/cli/charhero.h"
#include "ov/char/cli/charmap.h"
#include "ov/char/cli/charquest.h"
#include "ov/char/cli/charscore.h"
#include "ov/char/cli/charstat.h"
#include "ov/char/cli/chartrade.h"
#include "ov/char/cli/charskill.h"

namespace {
// Infinite x and y stand for a position not known yet. Zeros would not do, since they could be a
// real point.
constexpr PathPoint kNoPoint = {INFINITY, INFINITY, 0, 0};
}  // namespace

CharCliContext* CharCliGetContext() { return static_cast<CharCliContext*>(PropGet(PROP_SLOT_CHAR)); }

// Stores nothing in the slot itself: CharCliGetContext finds the new context only once the caller
// has put it there.
void* CharCliContextCreate() {
  CharCliContext* context       = new CharCliContext;
  context->serverPosition       = kNoPoint;
  context->lastReportedPosition = kNoPoint;
  AgentSetDefinition(OV_AGENTDEF_CHAR, CharCliCharCreateHook);
  return context;
}

// Works on the context passed in, not on the one in the slot. Null is accepted, so a call after
// the slot was emptied does nothing.
void CharCliContextDestroy(void* value) {
  CharCliContext* context = static_cast<CharCliContext*>(value);
  if (!context)
    return;
  CharCliModelReset(context);
  CharCliSkillReset(context);
  CharCliAttribReset(context);
  CharCliHeroReset(context);
  BuffStateClear(context);
  CharCliEquipReset(context);
  CharCliMapDestroy(context);
  CharCliStatDestroy(context);
  CharCliScoreDestroy(context);
  CharCliQuestDestroy(context);
  CharCliTradeDestroy(context);
  // The records stay with their agents; they only leave the list.
  for (CharCliChar* c = context->charHead; c;) {
    CharCliChar* next = c->next;
    // With the context gone nothing keeps these links up to date, so one left standing could later
    // lead to a neighbour freed with its own agent.
    c->prev = c->next = nullptr;
    c = next;
  }
  delete context;
}

// Needs a context in the slot and keeps that same object there, emptied for further use.
void CharCliReset() {
  CharCliContext* context = CharCliGetContext();
  CharCliModelReset(context);
  context->agentPools.Clear();
  context->npcMembers.Clear();
  context->serverPosition = kNoPoint;
  context->clientFlags    = 0;
  context->displayFlags   = 0;
  CharCliStatReset(context);
  context->lastReportedPosition = kNoPoint;
  context->ownPlayerId          = 0;
  // The record itself stays in the list; a later control notification sets this pointer again.
  context->playerControlledChar = nullptr;
  context->playerTeamToken      = 0;
  CharCliSkillReset(context);
  CharCliAttribReset(context);
  CharCliHeroReset(context);
  BuffStateClear(context);
  context->pendingChat.Clear();
  context->pendingDialog.Clear();
  CharCliEquipReset(context);
  context->pendingFloatArg = 0;
  context->valueAgent      = 0;
  for (uint32_t& p : context->animParams)
    p = 0;
  CharCliMapReset(context);
  CharCliScoreReset(context);
  CharCliQuestReset(context);
  CharCliTradeReset(context);
  // Kept: the character list (its records belong to the agents).
}

const CharCliNpcMember* CharCliNpcMemberFind(uint32_t agent) {
  const CharCliContext* context = CharCliGetContext();
  uint32_t              lo = 0, hi = context->npcMembers.Count();
  // Lower bound search, so npcMembers has to stay sorted by agent. Among agents 8, 51 and 53,
  // looking for 51 tries mid 1, then mid 0, and ends with lo at 1. An agent above the last leaves
  // lo at Count(), which the return tests before indexing.
  while (lo < hi) {
    const uint32_t mid = (lo + hi) / 2;
    if (context->npcMembers[mid].agent < agent)
      lo = mid + 1;
    else
      hi = mid;
  }
  return lo < context->npcMembers.Count() && context->npcMembers[lo].agent == agent ? &context->npcMembers[lo] : nullptr;
}

void CharCliRemoveAgent(uint32_t agent) {
  CharCliSkillRemoveAgent(CharCliGetContext(), agent);
  CharCliAttribRemoveAgent(CharCliGetContext(), agent);
  CharCliHeroRemoveAgent(CharCliGetContext(), agent);
  BuffStateRemoveAgent(CharCliGetContext(), agent);
  CharCliStatRemoveAgent(CharCliGetContext(), agent);
}
