// The character client's modules that are not built yet.
#include "base/rtl/log.h"
#include "ov/char/cli/charabsent.h"

namespace {
void NotBuilt(bool* logged, const char* what) {
  if (!*logged) {
    *logged = true;
    LogMsg(1, "CharCli: %s not built", what);
  }
}
}  // namespace

uint32_t CharCliGetAgentRelation(uint32_t) {
  static bool s_logged;
  NotBuilt(&s_logged, "relations");
  return 0;
}
void CharCliCharOnMoveEnded(CharCliChar*) {
  static bool s_logged;
  NotBuilt(&s_logged, "walking");
}
void CharCliCharOnLegReached(CharCliChar*, uint32_t) {
  static bool s_logged;
  NotBuilt(&s_logged, "walking");
}
void CharCliCharOnTimer(CharCliChar*) {
  static bool s_logged;
  NotBuilt(&s_logged, "walking");
}
void CharCliDropAgent(uint32_t) {
  static bool s_logged;
  NotBuilt(&s_logged, "agent drop");
}
