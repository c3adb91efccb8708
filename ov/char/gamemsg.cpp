// Registration of the game modules' tables from the shared header.
#include "ov/char/gamemsg.h"

#include <cstring>
#include <iterator>

#include "base/rtl/err.h"
#include "base/rtl/log.h"
#include "ov/char/gamemsgdesc.h"

namespace {
bool s_logged[1024];
}  // namespace

// The realm's row type has no place for a handler, so each incoming row is rebuilt here as a
// receive row that carries the given one.
void GameMsgRegisterModule(uint32_t module, uint32_t (*handler)(const void* msg, void* param)) {
  ASSERT(module < gamemsgdesc::MODULE_COUNT);
  const gamemsgdesc::Module& m = gamemsgdesc::kModules[module];
  MsgRecvRow                 recv[256];
  ASSERT(m.inCount <= std::size(recv));
  for (uint32_t i = 0; i < m.inCount; ++i)
    recv[i] = MsgRecvRow{m.in[i].desc, m.in[i].count, handler};
  MsgRegisterProtocol(MSG_CHANNEL_GAME, nullptr, m.out, m.outCount, recv, m.inCount);
}

uint32_t GameMsgAcceptNotBuilt(const void* msg, void*) {
  uint32_t id;
  memcpy(&id, msg, 4);
  // Ids of 1024 and above are accepted without a log line. The bounds test must stay ahead of the
  // array read.
  if (id < std::size(s_logged) && !s_logged[id]) {
    s_logged[id] = true;
    LogMsg(1, "GameMsg: message %u: its client is not built", id);
  }
  return 1;
}
