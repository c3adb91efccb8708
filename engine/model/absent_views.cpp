// Impostors and the debug views of effect kinds are not built yet: no model
// gets an impostor or an effect model.
#include "base/rtl/log.h"
#include "engine/model/mdlint.h"

namespace {
void NotBuilt() {
  static bool s_logged;
  if (!s_logged) {
    s_logged = true;
    LogMsg(1, "Model: impostors and effect views are not built");
  }
}
}  // namespace

uint32_t ModelImpostorCreate(MdlGeometry*, MdlSkeleton*, const GrPoint3&, GrPoint3, const GrPoint3&, uint32_t,
                             uint32_t) {
  NotBuilt();
  return 0;
}
uint32_t ModelImpostorDestroy(uint32_t) { return 0; }
bool     MdlEffectModelBuild(CModel*, uint32_t) {
  NotBuilt();
  return false;
}
void MdlEffectModelRebuild(CModel*) { NotBuilt(); }
