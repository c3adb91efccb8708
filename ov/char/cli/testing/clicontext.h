#pragma once
// The character client's context in a property context of its own over the
// agent double, for the client's tests, fuzz targets and benchmarks; and the
// game channel's modules with the character module's real handlers.
#include <cstdint>

#include "base/rtl/propctx.h"
#include "ov/char/charmsg.h"
#include "ov/char/cli/charcliint.h"
#include "ov/char/gamemsg.h"
#include "ov/char/gamemsgdesc.h"
#include "ov/char/testing/agentdouble.h"

namespace clicontext {
// A fresh agent double (its broadcasts to onBroadcast) and the client's
// context in a new, current property context.
inline PropContext* Open(void (*onBroadcast)(uint32_t id, const void* data) = nullptr) {
  agentdouble::Reset();
  agentdouble::g_onBroadcast = onBroadcast;
  PropContext* prop          = PropContextCreate(PROP_CONTEXT_NO_HOOKS);
  PropContextSet(prop);
  PropSet(PROP_SLOT_CHAR, CharCliContextCreate());
  return prop;
}
// Destroys the double's agents, the client's context and the property context.
inline void Close(PropContext* prop) {
  agentdouble::DestroyAll();
  CharCliContextDestroy(PropGet(PROP_SLOT_CHAR));
  PropSet(PROP_SLOT_CHAR, nullptr);
  PropContextSet(nullptr);
  PropContextDestroy(prop);
  agentdouble::g_onBroadcast = nullptr;
}
// The character module's real handlers; every other module's messages are
// accepted as not built.
inline void RegisterModules() {
  CharMsgRegister();
  for (uint32_t module = 0; module < gamemsgdesc::MODULE_COUNT; ++module)
    if (module != gamemsgdesc::MODULE_CHARACTER)
      GameMsgRegisterModule(module, GameMsgAcceptNotBuilt);
}
}  // namespace clicontext
