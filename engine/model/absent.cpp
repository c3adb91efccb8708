// The models are not built yet: no model is made and none animates, and
// received model files are refused as not expandable.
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

HModel ModelCreate(const wchar_t*, const GrPoint3&, uint32_t, uint32_t) {
  NotBuilt();
  return nullptr;
}
void ModelAnimate(HModel, float, CArray<HGrModel>*, uint32_t) { NotBuilt(); }
void ModelStopAction(HModel, uint32_t, uint32_t) { NotBuilt(); }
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
