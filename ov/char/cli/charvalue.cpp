// Agent values and status flags from the server: the per-agent pool
// records, the values the model keeps (appearance, slot values, the shown
// value or level), the character records' agent events and an active hero's
// level. The agent view's part of each value (animations, numbers, the pool
// gauges) is not built yet and logged once.
#include "ov/char/cli/charvalue.h"

#include "base/rtl/log.h"
#include "engine/frame/frame.h"
#include "ov/char/cli/charcliint.h"
#include "ov/char/cli/charhero.h"
#include "ov/char/cli/charwalk.h"

namespace {
constexpr uint32_t kLastModelKind = 66;
constexpr uint32_t kSlotValues    = 5;

void ViewNotBuilt() {
  static bool s_logged;
  if (!s_logged) {
    s_logged = true;
    LogMsg(1, "CharCli: the agent view's part of agent values not built");
  }
}

// The agent's pool record, grown to hold it (new pools full, no rate);
// null (logged) beyond the agent bound or without a context.
CharCliAgentPools* GrowPools(uint32_t agent, const char* what) {
  CharCliContext* context = CharCliGetContext();
  if (!context)
    return nullptr;
  if (agent >= CHAR_MAX_AGENTS) {
    LogMsg(2, "CharCli: %s: agent %u out of range", what, agent);
    return nullptr;
  }
  CArray<CharCliAgentPools>& pools = context->agentPools;
  const uint32_t from = pools.Count();
  if (agent >= from) {
    CharCliAgentPools* added = pools.NewZero(agent + 1 - from);
    for (uint32_t i = 0; i <= agent - from; ++i)
      for (CharPool& pool : added[i].pool)
        CharPoolInit(&pool);
  }
  return &pools[agent];
}

bool Frozen(const CharCliAgentPools* p) { return (p->flags & CHAR_STATUS_DEAD) != 0; }

void SetFlags(uint32_t agent, uint32_t flags, const char* what) {
  CharCliAgentPools* p = GrowPools(agent, what);
  if (!p)
    return;
  p->flags = flags;
  if (Frozen(p)) {
    const uint32_t now = AgentGetTime();
    for (CharPool& pool : p->pool) {
      CharPoolSetFraction(&pool, now, 0);
      CharPoolSetRate(&pool, now, 0);
    }
  }
  ViewNotBuilt();
  if (CharCliChar* c = CharCliCharFind(agent))
    CharCliCharSetStatus(c, flags);
}
}  // namespace

void CharCliOnAgentValue(uint32_t kind, uint32_t agent, uint32_t source, uint32_t value) {
  if ((kind == 41 || kind == 42) && !value) {
    LogMsg(2, "CharCli: agent value %u for agent %u with a maximum of 0 ignored", kind, agent);
    return;
  }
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
      CharPoolSetMax(&p->pool[0], now, (float)value, !Frozen(p));
      CharPoolSetMax(&p->pool[1], now, (float)value, !Frozen(p));
      break;
    case 42: CharPoolSetMax(&p->pool[2], now, (float)value, !Frozen(p)); break;
    default: break;
  }
  CharCliChar* c = CharCliCharFind(agent);
  if (c) {
    CharCliCharAgentEvent(c, kind, source, value);
    if ((kind == 4 || kind == 50 || kind == 60) && source)
      CharCliCharFaceAgent(c, source);
  }
  if ((CharCliGetContext()->clientFlags & CHAR_CLIENT_FLAG_SYNTH) || kind > kLastModelKind)
    return;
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
  ViewNotBuilt();
}

void CharCliOnAgentFlags(uint32_t agent, uint32_t flags) { SetFlags(agent, flags, "status flags"); }
void CharCliOnAgentFlags2(uint32_t agent, uint32_t flags) { SetFlags(agent, flags, "status flags 2"); }

const CharCliAgentPools* CharCliAgentPoolsFind(uint32_t agent) {
  const CharCliContext* context = CharCliGetContext();
  return context && agent < context->agentPools.Count() ? &context->agentPools[agent] : nullptr;
}

uint32_t CharCliGetAgentShownValue(uint32_t agent) {
  const CharCliContext* context = CharCliGetContext();
  if (!context)
    return 0;
  if (agent < context->displays.Count() && context->displays[agent].shownValue)
    return context->displays[agent].shownValue;
  const CharCliChar* c = CharCliCharFind(agent);
  if (!c)
    return 0;
  const uint32_t* data = CharCliClassDataFind(c->displayClassId ? c->displayClassId : c->classId);
  return data ? data[7] : 0;
}
