// The character class records and class values are not built yet: no
// model or skin file, no shift, the scale left (0 reads as 100 percent).
#include "base/rtl/log.h"
#include "ov/char/charcli.h"

namespace {
void NotBuilt(bool* logged, const char* what) {
  if (!*logged) {
    *logged = true;
    LogMsg(1, "CharCli: %s not built", what);
  }
}
}  // namespace

const CharCliClassRecord* CharCliGetClassRecordById(uint32_t) {
  static bool                     s_logged;
  static const CharCliClassRecord s_none = {};
  NotBuilt(&s_logged, "class records");
  return &s_none;
}
const CharCliClassRecord* CharCliGetClassRecord(uint32_t agent) { return CharCliGetClassRecordById(agent); }
uint32_t CharCliGetAgentClassValue(uint32_t) {
  static bool s_logged;
  NotBuilt(&s_logged, "class values");
  return 0;
}
