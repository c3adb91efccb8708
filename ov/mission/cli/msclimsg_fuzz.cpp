// Game channel traffic from the server is untrusted: any stream of messages
// through the real tables of the nine game modules and the mission client's
// handler unpacks or is refused without a crash, an assertion or unbounded
// memory. Byte 0 chooses the piece size (0: whole), byte 1 the state the
// client starts in (bit 0: connected, bit 1: a transfer under way); the
// plain stream follows (seeds: the realm's outpost world and a stream of
// the core's messages, from testdata/gen_mission_vectors.py --seeds).
#include <cstring>
#include <vector>

#include "base/crypt/crypt.h"
#include "base/rtl/propctx.h"
#include "base/rtl/time.h"
#include "net/msg/msgconn.h"
#include "ov/char/gamemsg.h"
#include "ov/char/gamemsgdesc.h"
#include "ov/mission/cli/mscliint.h"
#include "ov/mission/cli/testing/mscli_doubles.h"
#include "ov/mission/missioncli.h"

// No game connection: what the client sends is dropped, logged.
MsgConn* GcGetGameConnection() { return nullptr; }

namespace {
const uint8_t kKey[20] = {7, 1, 7, 2, 7, 3, 7, 4, 7, 5, 7, 6, 7, 7, 7, 8, 7, 9, 7, 10};

struct Setup {
  Setup() {
    for (uint32_t module = 0; module < gamemsgdesc::MODULE_COUNT; ++module)
      GameMsgRegisterModule(module,
                            module == gamemsgdesc::MODULE_MISSION ? MissionCliHandleMessage : GameMsgAcceptNotBuilt);
    TimeSourceSetContext();
  }
};

void Reply(uint32_t code, uint32_t result) {
  uint8_t r[84] = {};
  memcpy(r, &result, 4);
  r[4] = 4;
  MissionCliOnRecord(code, sizeof(r), r);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Setup s_setup;
  (void)s_setup;
  if (size < 2)
    return 0;
  const size_t         piece = data[0] ? data[0] : size;
  const uint8_t        state = data[1];
  std::vector<uint8_t> bytes(data + 2, data + size);

  mscli_doubles::Reset();
  PropContext* prop = PropContextCreate(0);
  PropContextSet(prop);
  TimeContextStart(130000000000000000ull, 1000);
  if (state & 1) {
    MissionCliRequestRedirect(4, 6, -3, 0, 0xFFFFFFFF);
    Reply(29, 0);
    Reply(30, 0);
  }
  if (state & 2)
    MissionCliRequestRedirect(4, 6, -3, 0, 0xFFFFFFFF);

  MsgConn* mc = MsgConnCreateKeyed(MSG_CHANNEL_GAME, nullptr, kKey);
  uint8_t  mixed[20];
  memcpy(mixed, kKey, 20);
  MsgRc4MixKey(mixed);
  HCryptKey key = CryptKeyCreate(CRYPT_ALGORITHM_RC4, 20, mixed);
  CryptKeyCryptBuffer(key, bytes.size(), bytes.data());
  HandleClose(key);
  for (size_t at = 0; at < bytes.size(); at += piece) {
    const size_t n = bytes.size() - at < piece ? bytes.size() - at : piece;
    if (!MsgConnReceive(mc, bytes.data() + at, (uint32_t)n, nullptr))
      break;
  }
  MsgConnDestroy(mc, false, 0);
  // The connection's end cleans everything up.
  uint8_t reason[4] = {7};
  MissionCliOnRecord(31, 4, reason);
  PropContextSet(nullptr);
  PropContextDestroy(prop);
  return 0;
}
