// The game-server client's character list, ping, account preferences and the
// portal's game account choice are not built yet: no characters, no ping, no
// load, no preference bytes, and a choice that goes nowhere.
#include "ov/net/cli/gcapi.h"
#include "ov/net/cli/gcsession.h"

#include "base/rtl/log.h"

namespace {
void NotBuilt() {
  static bool s_logged;
  if (!s_logged) {
    s_logged = true;
    LogMsg(1, "GcApi: not built");
  }
}
}  // namespace

void GcApiGetAccountPrefs(CArray<uint8_t>* out) {
  NotBuilt();
  out->SetCount(0);
}
void GcApiGetCharacterInfo(const wchar_t*, CharacterInfo* out) {
  NotBuilt();
  *out = {};
}
void GcApiGetPing(uint32_t* newest, uint32_t* average) {
  NotBuilt();
  *newest = 0;
  *average = 0;
}
void GcApiGetServerContextLoad(float* cpuShare, uint32_t* tickRate) {
  NotBuilt();
  *cpuShare = 0;
  *tickRate = 0;
}
void GcApiUpdateCharacterSummary(const wchar_t*, const uint32_t*, uint32_t, const uint8_t*) { NotBuilt(); }
