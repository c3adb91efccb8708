// Combining part geometries is not built yet: a combined model keeps its
// empty geometry and shows the placeholder.
#include "base/rtl/log.h"
#include "engine/model/mdlint.h"

void MdlCombine(MdlGeometry*, uint32_t, MdlGeometry* const*, MdlSkeleton*, const HGrTexture*, uint32_t* output) {
  static bool s_logged;
  if (!s_logged) {
    s_logged = true;
    LogMsg(1, "Model: combining part geometries is not built");
  }
  (void)output;
}
