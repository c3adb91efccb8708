// What the models do not build yet: the post-processing settings do nothing.
#include "engine/model/model.h"

#include "base/rtl/log.h"

namespace {
void NotBuilt() {
  static bool s_logged;
  if (!s_logged) {
    s_logged = true;
    LogMsg(1, "Models: not built");
  }
}
}  // namespace

bool PostProcEnable() {
  NotBuilt();
  return false;
}
void PostProcShutdown() { NotBuilt(); }
bool PostProcIsInitialised() {
  NotBuilt();
  return false;
}
