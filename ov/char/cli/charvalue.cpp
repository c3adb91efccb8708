// Agent values and status flags from the server: the per-agent pool
// records, the values the model keeps (appearance, slot values, the shown
// value or level), the character records' agent events, an active hero's
// level, and the agent view's part of each value.
#include "ov/char/cli/charvalue.h"

#include <cmath>

#include "base/rtl/log.h"
#include "engine/agent/avcharops.h"
#include "engine/frame/frame.h"
#include "ov/char/cli/charcliint.h"
#include "ov/char/cli/charhero.h"
#include "ov/char/cli/charwalk.h"

namespace {
// Values of higher kinds still reach the pools and the character record, but not the display
// records or the view.
constexpr uint32_t kLastModelKind = 66;
// Slots 0 to 4 are valid; for kinds 14 and 15 the source argument is the slot index.
constexpr uint32_t kSlotValues    = 5;

const AvCharViewOps& View() { return *AvGetCharViewOps(); }

// The agent's pool record, grown to hold it (new pools full, no rate);
// null (logged) beyond the agent bound or without a context.
CharCliAgentPools* GrowPools(uint32_t agent, const char* what) {
  CharCliContext* context = CharCliGetContext();
  if (!context)
    return nullptr;
  // Checked before the array grows, so a bad agent number from the server cannot force a huge
  // allocation.
  if (agent >= CHAR_MAX_AGENTS) {
    LogMsg(2, "CharCli: %s: agent %u out of range", what, agent);
    return nullptr;
  }
  CArray<CharCliAgentPools>& pools = context->agentPools;
  const uint32_t from = pools.Count();
  if (agent >= from) {
    CharCliAgentPools* added = pools.NewZero(agent + 1 - from);
    // Fills the gap as well as the wanted record: with 3 records and agent 5, records 3, 4 and 5
    // are added. Each needs CharPoolInit, because a zeroed pool is not yet a full one.
    for (uint32_t i = 0; i <= agent - from; ++i)
      for (CharPool& pool : added[i].pool)
        CharPoolInit(&pool);
  }
  return &pools[agent];
}

bool Frozen(const CharCliAgentPools* p) { return (p->flags & CHAR_STATUS_DEAD) != 0; }

// Replaces the whole flags word, then empties the pools if the new flags include the dead bit. The
// flags must be stored first, since Frozen() reads them from the record. Clearing the bit later
// does not refill the pools; that takes new values from the server. An agent without a character
// record still gets its pools and view updated.
void SetFlags(uint32_t agent, uint32_t flags, const char* what, bool flags2) {
  CharCliAgentPools* p = GrowPools(agent, what);
  if (!p)
    return;
  p->flags = flags;
  if (Frozen(p)) {
    const uint32_t now = AgentGetTime();
    for (CharPool& pool : p->pool) {
      // The rate is cleared along with the value, so a dead agent's pool does not start to refill.
      CharPoolSetFraction(&pool, now, 0);
      CharPoolSetRate(&pool, now, 0);
    }
  }
  if (flags2)
    View().StatusFlags2(agent, flags);
  else
    View().StatusFlags(agent, flags);
  if (CharCliChar* c = CharCliCharFind(agent))
    CharCliCharSetStatus(c, flags);
}

// The view's part of an integer value (kinds up to 66).
void ValueView(CharCliContext* context, uint32_t kind, uint32_t agent, uint32_t source, uint32_t value) {
  const AvCharViewOps& v  = View();
  uint32_t*            pa = context->animParams;
  switch (kind) {
    case 0:
    case 14:
    case 15: v.RebuildAppearance(agent); break;
    case 1: v.AgentValue1(agent); break;
    case 2: v.AgentValue2(agent); break;
    case 3: v.AgentValue3(agent); break;
    case 4: v.AgentValue4(agent, source, 0); break;
    case 6:
    case 7: v.Aura(agent, value, kind == 6 ? 1 : 0); break;
    case 9: v.AgentValue9(agent); break;
    case 11: v.AgentValue11(agent, value); break;
    case 12: v.AgentValue12(agent); break;
    case 13: v.AgentValue13(agent); break;
    case 19: v.AgentValue19(agent); break;
    case 20: v.AgentValue20(agent, source, value); break;
    case 21: v.AgentValue21(agent, agent, value); break;
    // The parameters come from earlier messages of kinds 23 to 27 and sit in the context, not per
    // agent, so they must arrive before the emote they belong to. Parameter 3 wins over 4, and 4
    // over 2: after kind 26 with value 6, pa[3] is 6 and the counted ghost is chosen whatever the
    // others hold.
    case 22: {
      // The first parameter set picks the emote: the counted ghost's
      // count, the level ghost's level, the profession emote's ghost.
      if (pa[3])
        v.KeyEmoteCountedGhost(agent, value, pa[3]);
      else if (pa[4])
        v.KeyEmoteLevelGhost(agent, value, pa[4]);
      else if (pa[2])
        v.ProfessionEmote(agent, value, pa[2]);
      else
        v.Emote(agent, value, pa[1], pa[0]);
      // Cleared after use, so the next emote does not inherit these parameters.
      for (uint32_t i = 0; i < CHAR_ANIM_PARAMS; ++i)
        pa[i] = 0;
      break;
    }
    case 23:
    case 24:
    case 25:
    case 26:
    // Kind 23 fills pa[0] and kind 27 pa[4], the last of the CHAR_ANIM_PARAMS entries.
    case 27: pa[kind - 23] = value; break;
    case 28:
      // Uses only the first two parameters, with bit 0x10 added to the flags word, but clears all
      // five like kind 22.
      v.Emote(agent, value, pa[1], pa[0] | 0x10);
      for (uint32_t i = 0; i < CHAR_ANIM_PARAMS; ++i)
        pa[i] = 0;
      break;
    case 29: v.AgentValue29(agent, value); break;
    case 30: v.AgentValue30(agent, value); break;
    case 31: v.AgentValue31(agent, value); break;
    case 32:
      // The view's stat 1 is pool 2 here and its stat 0 is pool 0; this repeats for the view what
      // CharCliOnAgentValue does to pool 2 for kind 32.
      v.StatChangeRate(agent, 1, 0.0f);
      v.StatFraction(agent, 1, 1.0f);
      break;
    case 35: v.AgentValue35(agent, 0.4f); break;
    case 36: v.SetLevel(agent, value); break;
    case 37: v.Level(agent, value); break;
    case 38: v.AgentValue38(agent, source, value); break;
    case 39: v.AgentValue39(agent, value); break;
    case 41:
    case 42: v.StatMaximum(agent, kind - 41, value); break;
    case 45: v.AgentValue45(agent); break;
    case 46: v.AgentValue46(agent); break;
    case 47: v.AgentValue47(agent); break;
    case 49: v.AgentValue49(agent); break;
    case 50: v.AgentValue50(agent, source, value); break;
    case 54: v.AgentValue54(agent, 0, value); break;
    case 57: v.AgentValue57(agent); break;
    case 58: v.AgentValue58(agent); break;
    case 59: v.AgentValue59(agent); break;
    case 60: v.AgentValue60(agent, source, value); break;
    case 65: v.AgentValue65(agent, value); break;
    case 66: v.AgentValue66(agent, value); break;
    default: break;
  }
}
}  // namespace

// Works from the model outwards: pools, character record, context values, display records, then
// the view. The refusals come first, so a rejected message changes nothing.
void CharCliOnAgentValue(uint32_t kind, uint32_t agent, uint32_t source, uint32_t value) {
  if ((kind == 41 || kind == 42) && !value) {
    LogMsg(2, "CharCli: agent value %u for agent %u with a maximum of 0 ignored", kind, agent);
    return;
  }
  // The source indexes the slot arrays further down without another check, so 5 and above must
  // stop here.
  if ((kind == 14 || kind == 15) && source >= kSlotValues) {
    LogMsg(2, "CharCli: agent value %u for agent %u names slot %u, ignored", kind, agent, source);
    return;
  }
  CharCliAgentPools* p = GrowPools(agent, "agent value");
  if (!p)
    return;
  const uint32_t now = AgentGetTime();
  switch (kind) {
    case 32:
      CharPoolSetFraction(&p->pool[2], now, 1.0f);
      CharPoolSetRate(&p->pool[2], now, 0);
      break;
    case 41:
      // Pools 0 and 1 share one maximum, which lets kinds 52 and 62 compare their values directly.
      CharPoolSetMax(&p->pool[0], now, (float)value, !Frozen(p));
      CharPoolSetMax(&p->pool[1], now, (float)value, !Frozen(p));
      break;
    case 42: CharPoolSetMax(&p->pool[2], now, (float)value, !Frozen(p)); break;
    default: break;
  }
  CharCliChar* c = CharCliCharFind(agent);
  if (c) {
    CharCliCharAgentEvent(c, kind, source, value);
    // A source of 0 means there is no agent to turn to, as with message 158.
    if ((kind == 4 || kind == 50 || kind == 60) && source)
      CharCliCharFaceAgent(c, source);
  }
  CharCliContext* context = CharCliGetContext();
  // Held for the next float value of kind 16, 17, 18, 55 or 56, which hands it to the view and
  // sets it back to 0. It is not tied to an agent, so the order of the messages matters.
  if (kind == 10)
    context->pendingFloatArg = value;
  if (kind == 64)
    context->valueAgent = agent;
  // With the synth flag set, the work ends here: pools and character record are current, while
  // displays, hero level and view stay untouched.
  if ((context->clientFlags & CHAR_CLIENT_FLAG_SYNTH) || kind > kLastModelKind)
    return;
  // The display records are written before ValueView runs: for kinds 0, 14 and 15 the view is
  // given only the agent number, so the new value must already be stored.
  switch (kind) {
    case 0:
      if (CharCliAgentDisplay* d = CharCliDisplayGrow(agent, "appearance"))
        d->appearance = value;
      break;
    case 14:
    case 15:
      if (CharCliAgentDisplay* d = CharCliDisplayGrow(agent, "slot value"))
        (kind == 14 ? d->slotValueA : d->slotValueB)[source] = value;
      break;
    case 36:
    case 37:
      if (CharCliAgentDisplay* d = CharCliDisplayGrow(agent, "shown value"))
        d->shownValue = value;
      // Kinds 36 and 37 both set the shown value, but only 37 also updates a hero's level.
      if (kind == 37)
        CharCliHeroSetLevel(agent, value);
      break;
    case 48: {
      uint32_t payload[2] = {agent, value};
      FrameBroadcastMessage(CHAR_UI_AGENT_VALUE48, payload, nullptr);
      return;
    }
    default: break;
  }
  ValueView(context, kind, agent, source, value);
}

void CharCliOnAgentValueF(uint32_t kind, uint32_t agent, uint32_t source, float value) {
  // Written as a negated comparison so that NaN is refused too: 1.0 passes, 1.5 and NaN do not.
  // The check after it stops infinities and NaN for the remaining kinds.
  if ((kind == 33 || kind == 34) && !(value <= 1.0f)) {
    LogMsg(2, "CharCli: agent value %u for agent %u with fraction %g ignored", kind, agent, (double)value);
    return;
  }
  if (!std::isfinite(value)) {
    LogMsg(2, "CharCli: agent value %u for agent %u is not finite, ignored", kind, agent);
    return;
  }
  CharCliAgentPools* p = GrowPools(agent, "agent value");
  if (!p)
    return;
  const uint32_t now = AgentGetTime();
  CharPool*      pool = p->pool;
  switch (kind) {
    case 16:
    case 55:
      // The value is a fraction of the maximum: with a maximum of 40, -0.25 takes 10 from pool 2.
      // The maximum in force at this moment counts, so a new one must arrive first.
      CharPoolAddDelta(&pool[2], now, CharPoolPeek(&pool[2], now), value * pool[2].max, true);
      break;
    case 33: CharPoolSetFraction(&pool[0], now, value); break;
    case 34: CharPoolSetFraction(&pool[2], now, value); break;
    case 43: CharPoolSetRate(&pool[0], now, value * pool[0].max); break;
    case 44: CharPoolSetRate(&pool[2], now, value * pool[2].max); break;
    case 52:
    case 62: {
      // The change starts from the lower of pools 0 and 1. With 30 and 20 in them, a maximum of 40
      // and a value of 0.25, pool 0 is changed by 10 starting from 20.
      const float a = CharPoolPeek(&pool[0], now), b = CharPoolPeek(&pool[1], now);
      CharPoolAddDelta(&pool[0], now, a < b ? a : b, value * pool[0].max, true);
      break;
    }
    default: break;
  }
  if (CharCliChar* c = CharCliCharFind(agent))
    if (kind == 5 || kind == 51 || kind == 61)
      c->eventValue = value;
  CharCliContext* context = CharCliGetContext();
  if (context->clientFlags & CHAR_CLIENT_FLAG_SYNTH)
    return;
  const AvCharViewOps& v = View();
  switch (kind) {
    case 16:
    case 17:
    case 18:
      // kind - 16 tells the view which of the three variants it is, 0 to 2. Only kind 16 also
      // changed a pool above; 17 and 18 are for the view alone.
      v.HealthChange(agent, source, value, context->pendingFloatArg, kind - 16);
      context->pendingFloatArg = 0;
      break;
    case 33:
    case 34: v.StatFraction(agent, kind - 33, value); break;
    case 43:
    case 44: v.StatChangeRate(agent, kind - 43, value); break;
    case 52:
    case 53: v.StatChange(agent, source, 0, value, 0, kind - 52); break;
    case 55:
    case 56:
      v.StatChange(agent, source, 1, value, context->pendingFloatArg, kind - 55);
      context->pendingFloatArg = 0;
      break;
    case 61: v.AgentValueF61(agent, value); break;
    case 62: v.Energy(agent, 0, value); break;
    case 63: v.AgentValueF63(agent, value); break;
    default: break;
  }
}

void CharCliOnAgentPoolRates(uint32_t agent, float a, float b) {
  // Both numbers are checked before either is used, so the pool never gets a new value with a bad
  // rate.
  if (!std::isfinite(a) || !std::isfinite(b)) {
    LogMsg(2, "CharCli: pool rates for agent %u are not finite, ignored", agent);
    return;
  }
  CharCliAgentPools* p = GrowPools(agent, "pool rates");
  if (!p)
    return;
  const uint32_t now = AgentGetTime();
  // The pool stores absolute amounts, hence the scaling by its maximum, while the view receives
  // the plain fractions.
  CharPoolSetValue(&p->pool[1], now, a * p->pool[1].max);
  CharPoolSetRate(&p->pool[1], now, b * p->pool[1].max);
  View().StatRate(agent, 0, a, b);
}

void CharCliOnAgentEvent(uint32_t agent, const PathPoint& point, float a, uint32_t b, uint32_t c, uint32_t d) {
  uint32_t kind  = 0;
  void*    owner = nullptr;
  if (!AgentGetInfo(agent, &kind, &owner)) {
    LogMsg(2, "CharCli: event for unknown agent %u ignored", agent);
    return;
  }
  // A character's view acts on the event directly, a gadget's gets it through the queueing call,
  // and other agent kinds are ignored without a log line.
  if (kind == OV_AGENTDEF_CHAR)
    View().Projectile(agent, point, a, b, c, d);
  else if (kind == OV_AGENTDEF_GADGET)
    View().QueueProjectile(agent, point, a, b, c, d);
}

void CharCliOnAgentEvent2(uint32_t agent, uint32_t a, uint32_t b) {
  uint32_t kind  = 0;
  void*    owner = nullptr;
  if (!AgentGetInfo(agent, &kind, &owner))
    return;
  if (kind == OV_AGENTDEF_CHAR)
    View().WaitForArrival(agent, a, b);
  else if (kind == OV_AGENTDEF_GADGET)
    View().QueueArrival(agent, a, b);
}

// Both flag messages overwrite the same word in the record, so the later one counts; they differ
// only in the view call.
void CharCliOnAgentFlags(uint32_t agent, uint32_t flags) { SetFlags(agent, flags, "status flags", false); }
void CharCliOnAgentFlags2(uint32_t agent, uint32_t flags) { SetFlags(agent, flags, "status flags 2", true); }

const CharCliAgentPools* CharCliAgentPoolsFind(uint32_t agent) {
  const CharCliContext* context = CharCliGetContext();
  // A lookup never grows the array, so an agent beyond its end gives null instead of a new record.
  return context && agent < context->agentPools.Count() ? &context->agentPools[agent] : nullptr;
}

uint32_t CharCliGetAgentShownValue(uint32_t agent) {
  const CharCliContext* context = CharCliGetContext();
  if (!context)
    return 0;
  // A stored 0 counts as not set and falls through to the class data.
  if (agent < context->displays.Count() && context->displays[agent].shownValue)
    return context->displays[agent].shownValue;
  const CharCliChar* c = CharCliCharFind(agent);
  if (!c)
    return 0;
  // A display class other than 0 takes precedence over the character's own class.
  const uint32_t* data = CharCliClassDataFind(c->displayClassId ? c->displayClassId : c->classId);
  return data ? data[7] : 0;
}
