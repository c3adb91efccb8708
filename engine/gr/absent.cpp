// The font caches' purge is not built yet: glyph pages stay.
#include "engine/gr/gr.h"

#include "base/rtl/log.h"

namespace {
void NotBuilt() {
  static bool s_logged;
  if (!s_logged) {
    s_logged = true;
    LogMsg(1, "Gr: not built");
  }
}
}  // namespace

void GrFontPurgeCaches(uint32_t) { NotBuilt(); }
