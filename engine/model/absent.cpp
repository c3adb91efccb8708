// What the models do not build yet: received model files are refused as not
// expandable, and the impostor and post-processing settings do nothing.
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

bool MdlBloatFile(uint32_t, uint32_t, const void*, void** state) {
  NotBuilt();
  if (state)
    *state = nullptr;
  return false;
}
void MdlBloatAbort(void** state) {
  if (state)
    *state = nullptr;
}
void ModelImpostorStart() { NotBuilt(); }
void ModelImpostorStop() { NotBuilt(); }
bool PostProcEnable() {
  NotBuilt();
  return false;
}
void PostProcShutdown() { NotBuilt(); }
bool PostProcIsInitialised() {
  NotBuilt();
  return false;
}
