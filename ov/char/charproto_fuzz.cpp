// Game channel traffic from the server is untrusted: any stream of messages
// through the real tables of the nine game modules and the character
// handlers unpacks or is refused without a crash, an assertion or unbounded
// memory. Byte 0 chooses the piece size (0: whole); the plain stream follows
// (seeds: every handler's case, the realm's outpost world).
#include <cstring>
#include <vector>

#include "base/crypt/crypt.h"
#include "base/rtl/propctx.h"
#include "net/msg/msgconn.h"
#include "ov/char/charcli.h"
#include "ov/char/charmsg.h"
#include "ov/char/cli/charcliint.h"
#include "ov/char/cli/testing/clicontext.h"
#include "ov/char/gamemsgdesc.h"
#include "ov/char/testing/agentdouble.h"

namespace {
const uint8_t kKey[20] = {7, 1, 7, 2, 7, 3, 7, 4, 7, 5, 7, 6, 7, 7, 7, 8, 7, 9, 7, 10};

struct Setup {
  Setup() { clicontext::RegisterModules(); }
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Setup s_setup;
  (void)s_setup;
  if (size < 1)
    return 0;
  const size_t         piece = data[0] ? data[0] : size;
  std::vector<uint8_t> bytes(data + 1, data + size);

  // A fresh model with a few character agents, among them the outpost's.
  PropContext* prop = clicontext::Open();
  agentdouble::g_localPlayerId = 1;
  for (uint32_t agent : {1u, 2u, 3u, 100u})
    agentdouble::Create(agent, agent == 100 ? CHAR_CLASS_PLAYER_BASE + 1 : CHAR_CLASS_MONSTER_BASE + agent);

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
  // Reading the model back touches what the messages built.
  for (uint32_t id = 0; id < 8; ++id) {
    (void)CharCliGetPlayerName(id);
    (void)CharCliGetPlayerObserverCount(id);
  }
  (void)CharCliAgentGetControlled();
  clicontext::Close(prop);
  return 0;
}
