// The host build has no login library: loading fails, logged once.
#include "base/rtl/log.h"
#include "ov/net/cli/gcportal.h"

bool GcPortalLibLoad(const wchar_t*, bool* rightsMissing, GcPortalEntries*) {
  *rightsMissing = false;
  static bool s_logged;
  if (!s_logged) {
    s_logged = true;
    LogMsg(1, "Portal: no login library in this build");
  }
  return false;
}

void GcPortalLibUnload() {}
