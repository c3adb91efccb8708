// The agents and composite models are not built yet: their services do
// nothing.
#include "engine/agent/agent.h"

#include "base/rtl/log.h"

namespace {
void NotBuilt() {
  static bool s_logged;
  if (!s_logged) {
    s_logged = true;
    LogMsg(1, "Agents: not built");
  }
}
}  // namespace

void AgentsClear(bool) { NotBuilt(); }
void AgentSetConnection(MsgConn*) { NotBuilt(); }
void CompositeStartup() { NotBuilt(); }
void CompositeShutdown() { NotBuilt(); }

// No composite data: every id is of the out-of-range kind and needs no files.
uint32_t CompositeGetKind(uint32_t) {
  NotBuilt();
  return 20;
}
bool CompositeIsItem(uint32_t) {
  NotBuilt();
  return false;
}
uint32_t CompositeManifest(const uint32_t*, uint32_t, uint32_t*, uint32_t) {
  NotBuilt();
  return 0;
}
void CompositeUpdate(float) { NotBuilt(); }
