// The character views' operations before the character views exist: each
// logs once and does nothing.
#include "engine/agent/avcharops.h"

#include "base/rtl/log.h"

namespace {
template <class... A>
void NotBuilt(A&&...) {
  static bool s_logged;
  if (!s_logged) {
    s_logged = true;
    LogMsg(1, "Agent view: character view operations not built");
  }
}
#define AV_ARGS(...) __VA_ARGS__
#define AV_ABSENT_OP(name, params, args) [] params { NotBuilt(AV_ARGS args); },
const AvCharViewOps s_absent = {AV_CHAR_VIEW_OPS(AV_ABSENT_OP)};
#undef AV_ABSENT_OP
AvCharViewOps s_ops = s_absent;
}  // namespace

const AvCharViewOps* AvGetCharViewOps() { return &s_ops; }
AvCharViewOps*       AvCharViewOpsFill() { return &s_ops; }
const AvCharViewOps* AvCharViewOpsAbsent() { return &s_absent; }
