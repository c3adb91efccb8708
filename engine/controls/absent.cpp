// The marked-up text's inline image is not built yet: texts show no inline
// image.
#include "base/rtl/log.h"
#include "engine/controls/controls.h"

void CtlTextMlSetInlineImage(const wchar_t*, const float*) {
  static bool s_logged;
  if (!s_logged) {
    s_logged = true;
    LogMsg(1, "Marked-up text inline image: not built");
  }
}
