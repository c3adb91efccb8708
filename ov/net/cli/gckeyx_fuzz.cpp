// The server's answer to the key exchange is untrusted: any bytes, in any
// pieces, through the real authentication and game-server procedures, key
// the connection or close it, and a disconnect afterwards flushes only a
// keyed connection, without a crash or an assertion. Byte 0: bit 0 the
// channel (0 authentication, 1 game), bits 1-7 the piece size (0: whole);
// the rest is what the server writes (the handshake packets are not
// enciphered; what follows a key packet is taken as enciphered bytes).
#include "base/os/host/sock_host.h"
#include "base/rtl/exe/file.h"
#include "engine/agent/agent.h"
#include "engine/gr/gr.h"
#include "net/msg/msgconn.h"
#include "ov/net/cli/gcapi.h"
#include "ov/net/cli/gcauth.h"
#include "ov/net/cli/gcconn.h"
#include "ov/net/cli/gcgame.h"
#include "ov/net/cli/gcmap.h"
#include "ov/net/cli/gcsrv.h"
#include "ov/net/cli/gctimer.h"
#include "ov/net/cli/gctrans.h"

#include <cstring>
#include <vector>

namespace {

void NoTimer(float, EventHandler, uint32_t) {}
void NoKill(EventHandler, uint32_t) {}
void NoPost(uint32_t, const void*, uint32_t) {}

struct Setup {
  Setup() {
    HArchive archive = ArchiveFileOpen(L"gckeyx_fuzz.dat", FILE_OPEN_READ | FILE_OPEN_WRITE, nullptr, nullptr);
    FileSetDefaultArchive(archive);
    GcTimerSetProcs(NoTimer, NoKill);
    GcAuthCmdInit();
    GcGameCmdInit();
    GcApiInstallBinders();
    GcTransSetPostProc(NoPost);
  }
};

}  // namespace

// The game connection's neighbours, absent here.
void AgentSetConnection(MsgConn*) {}
unsigned GrPerfGetCounter(unsigned, unsigned) { return 0; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Setup s_setup;  // after the file layer's own statics
  if (size < 1)
    return 0;
  bool game = data[0] & 1;
  size_t piece = data[0] >> 1 ? data[0] >> 1 : size;
  GcSrvProtocolProc proc = game ? GcGameCmdNotify : GcAuthCmdNotify;
  if (game) {
    // A connect transaction awaiting the key exchange; its socket attempt
    // (no event context here) fails and goes.
    static const uint8_t kAddress[24] = {2, 0, 0x17, 0xE1, 127, 0, 0, 3};
    GcApiConnectGame(1, 2, kAddress, 3, 4, 5);
    for (const HostConnect& c : HostSockPendingConnects())
      HostSockCompleteConnect(c.id, false);
  }
  GcConnectedRecord record{1, game ? GC_PROTOCOL_GAME : GC_PROTOCOL_AUTH, {}, {}};
  for (int i = 0; i < 20; ++i)
    record.random[i] = (uint8_t)(i + 1);
  uint8_t connected[GC_CONNECTED_BYTES];
  GcConnectedWrite(record, connected);
  uintptr_t slot = 0;
  if (proc(GC_SRV_CONNECTED, nullptr, sizeof(connected), connected, &slot)) {
    bool open = true;
    for (size_t at = 1; open && at < size; at += piece) {
      size_t n = size - at < piece ? size - at : piece;
      open = proc(GC_SRV_DATA, nullptr, (uint32_t)n, data + at, &slot) != 0;
    }
    if (game)
      GcGameDisconnect();
  }
  proc(GC_SRV_DISCONNECTED, nullptr, 0, nullptr, &slot);
  proc(GC_SRV_CLOSED, nullptr, 0, nullptr, &slot);
  GcTransDeleteAll();
  HostSockReset();
  return 0;
}
