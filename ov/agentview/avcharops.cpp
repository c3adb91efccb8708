// The character client's operations on character views: the rows the
// character views carry out so far (equipment by view slot, the level);
// the others log once and do nothing until their views' parts come. Only
// the table is defined here, so that a program can link a table of its own.
#include "engine/agent/avcharops.h"

#include "base/rtl/log.h"
#include "ov/agentview/avchar.h"
#include "ov/agentview/avint.h"

namespace {

template <class... A>
void NotBuilt(A&&...) {
  static bool s_logged;
  if (!s_logged) {
    s_logged = true;
    LogMsg(1, "Agent view: character view operations not built");
  }
}

AvCharView* ViewOf(uint32_t agent) { return static_cast<AvCharView*>(ManagerFindKind(agent, AV_KIND_CHAR)); }

void Equip(uint32_t agent, uint32_t viewSlot, uint32_t item) {
  if (AvCharView* v = ViewOf(agent))
    v->Equip(viewSlot, item);
}
void Unequip(uint32_t agent, uint32_t viewSlot) {
  if (AvCharView* v = ViewOf(agent))
    v->Unequip(viewSlot);
}
void SetLevel(uint32_t agent, uint32_t level) { AvCharIndexSetLevel(agent, level); }

#define AV_ARGS(...) __VA_ARGS__
#define AV_ABSENT_OP(name, params, args) [] params { NotBuilt(AV_ARGS args); },
constexpr AvCharViewOps MakeOps() {
  AvCharViewOps ops = {AV_CHAR_VIEW_OPS(AV_ABSENT_OP)};
  ops.Equip         = Equip;
  ops.Unequip       = Unequip;
  ops.SetLevel      = SetLevel;
  return ops;
}
#undef AV_ABSENT_OP

constexpr AvCharViewOps s_ops = MakeOps();

}  // namespace

const AvCharViewOps* AvGetCharViewOps() { return &s_ops; }
