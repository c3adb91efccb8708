// The message layer's slot of the property context: connections by player id.
#include "base/rtl/array.h"
#include "base/rtl/err.h"
#include "base/rtl/propctx.h"
#include "net/msg/msgtable.h"

namespace {

struct MsgProp {
  CArray<MsgConn*> msgConns{64};
};

void* MsgPropCreate() { return new MsgProp; }
void  MsgPropDestroy(void* value) { delete static_cast<MsgProp*>(value); }

struct MsgPropHooks {
  MsgPropHooks() {
    PropRegisterCreateHook(PROP_SLOT_MSG, MsgPropCreate);
    PropRegisterDestroyHook(PROP_SLOT_MSG, MsgPropDestroy);
  }
} s_hooks;

// Threads without a context of their own share one record.
MsgProp s_defaultProp;

MsgProp* Prop() {
  MsgProp* prop = static_cast<MsgProp*>(PropGet(PROP_SLOT_MSG));
  return prop ? prop : &s_defaultProp;
}

}  // namespace

void MsgPropAddConn(uint32_t playerId, MsgConn* msgConn) {
  MsgProp* prop = Prop();
  if (playerId >= prop->msgConns.Count())
    prop->msgConns.NewZero(playerId + 1 - prop->msgConns.Count());
  prop->msgConns[playerId] = msgConn;
}

void MsgPropRemoveConn(uint32_t playerId, MsgConn* msgConn) {
  MsgProp* prop = Prop();
  ASSERT(playerId < prop->msgConns.Count());
  ASSERT(prop->msgConns[playerId] == msgConn);
  prop->msgConns[playerId] = nullptr;
}
