// The parts of the agent view not built yet (rows of the character views and
// cinematics): their services do nothing. The agent view's core is ov/agentview.
#include "engine/agent/agent.h"

#include "base/rtl/log.h"

namespace {
void NotBuilt() {
  static bool s_logged;
  if (!s_logged) {
    s_logged = true;
    LogMsg(1, "Agent view: not built");
  }
}
}  // namespace

void AvReleasePlayerAgent(uint32_t) { NotBuilt(); }
void AvSetRelation(uint32_t, uint32_t) { NotBuilt(); }
void AvSetPlayerData(uint32_t, uint32_t, uint32_t) { NotBuilt(); }
void AvSetDisplayClass(uint32_t, uint32_t) { NotBuilt(); }
bool AvIsCinematic() {
  NotBuilt();
  return false;
}
void AvRefreshAgentView(uint32_t) { NotBuilt(); }
void AvRefreshAllCharViews() { NotBuilt(); }

// Cinematics: no view moves or animates.
void  AvCinematicBegin() { NotBuilt(); }
void  AvCinematicEnd() { NotBuilt(); }
void AvAnimate(uint32_t, uint32_t, bool, uint32_t) { NotBuilt(); }
void AvAnimateEndLoop(uint32_t) { NotBuilt(); }
void AvAnimateFlagged(uint32_t, uint32_t, uint32_t) { NotBuilt(); }
void AvAnimatePlain(uint32_t, uint32_t) { NotBuilt(); }
void AvAnimateSpeed(uint32_t, uint32_t, float) { NotBuilt(); }
void AvSetFactor(uint32_t, float, uint32_t) { NotBuilt(); }
void AvSetValue(uint32_t, uint32_t) { NotBuilt(); }
