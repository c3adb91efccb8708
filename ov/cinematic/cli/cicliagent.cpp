// The cinematic agent: agent definition 5, whose id the client keeps.
#include "base/rtl/log.h"
#include "engine/agent/agent.h"
#include "ov/cinematic/cinecli.h"
#include "ov/cinematic/cli/cicliapi.h"

namespace {

// Keeps the cinematic agent's id in the client context, where 0 means none. OnCreate stores the id
// and hands back OnNotify, which clears it on destruction only when the ids match, so destroying
// an older agent leaves a newer one's id alone.
void OnNotify(const AgentNotification& n) {
  CineContext* c = CineContextGet();
  if (!c)
    return;
  if (n.code == NOTIFY_CREATE)
    c->agent = n.agent;
  else if (n.code == NOTIFY_DESTROY && c->agent == n.agent)
    c->agent = 0;
}

AgentOwner OnCreate(uint32_t agent, uint32_t) {
  if (CineContext* c = CineContextGet())
    c->agent = agent;
  return AgentOwner{nullptr, OnNotify};
}

}  // namespace

void CinematicCliRegisterAgents() { AgentSetDefinition(OV_AGENTDEF_CINEMATIC, OnCreate); }

uint32_t CinematicCliGetAgent() {
  CineContext* c = CineContextGet();
  return c ? c->agent : 0;
}
