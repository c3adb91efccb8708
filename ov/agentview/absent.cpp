// The agent view's modules not built yet (the footprints' grid): each
// logs once that it is not built and does nothing. Only the program links
// this; the tests link their recording doubles.
#include "ov/agentview/avchar.h"
#include "ov/agentview/avapi.h"

#include "base/rtl/log.h"

namespace {
void NotBuilt(const char* module) {
  static const char* s_logged[16];
  for (const char*& m : s_logged) {
    if (m == module)
      return;
    if (!m) {
      m = module;
      LogMsg(1, "Agent view: %s not built", module);
      return;
    }
  }
}
}  // namespace

const uint16_t* AvGetFootprintGrid(uint32_t* width, uint32_t* height) {
  NotBuilt("footprint grid");
  *width = *height = 0;
  return nullptr;
}
