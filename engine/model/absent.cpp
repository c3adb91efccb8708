// What the models do not build yet: no model animates, received model files
// are refused as not expandable, and the texture, view, impostor and
// post-processing settings do nothing.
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
void ModelPushRenderMode(int) { NotBuilt(); }
void ModelPushMaxDetail(int) { NotBuilt(); }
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
void ModelGetActionSequences(HModel, uint32_t, uint32_t* count, uint32_t* first) {
  NotBuilt();
  *count = 0;
  *first = 0;
}
bool ModelQuerySequence(HModel, uint32_t, ModelSequenceData* out) {
  NotBuilt();
  *out = {};
  return false;
}
void     ModelSetSequenceFlags(HModel, uint32_t, uint32_t) { NotBuilt(); }

void ModelSetView(const GrPoint3&, const GrPoint3&) { NotBuilt(); }
