// Model preloads are not built: loading waits for the model's first use.
#include "base/rtl/log.h"
#include "engine/model/model.h"

void ModelPreload(const wchar_t*) {
  static bool s_logged;
  if (!s_logged) {
    s_logged = true;
    LogMsg(1, "Models: preloads not built");
  }
}
