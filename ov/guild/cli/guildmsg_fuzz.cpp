// Game channel traffic from the server is untrusted: any stream of messages
// through the real tables of the nine game modules and the guild client's
// handler unpacks or is refused without a crash, an assertion or unbounded
// memory, and leaves every guild record, member and alliance entry found
// through its hash. Byte 0 chooses the piece size (0: whole), byte 1 the
// map changes (bit 0: one after the first half, bit 1: a full reset at the
// end) and the form of the rest (bit 2 clear: the plain stream of packed
// messages; set: unpacked records laid out by the guild module's incoming
// table, byte by byte from the input, as the message layer hands them over).
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <vector>

#include "base/crypt/crypt.h"
#include "base/rtl/propctx.h"
#include "base/rtl/time.h"
#include "net/msg/msgconn.h"
#include "ov/char/gamemsg.h"
#include "ov/char/gamemsgdesc.h"
#include "ov/guild/cli/guildmsgint.h"
#include "ov/guild/cli/testing/guild_doubles.h"

namespace {
const uint8_t kKey[20] = {9, 1, 9, 2, 9, 3, 9, 4, 9, 5, 9, 6, 9, 7, 9, 8, 9, 9, 9, 10};

struct Setup {
  Setup() {
    for (uint32_t module = 0; module < gamemsgdesc::MODULE_COUNT; ++module)
      GameMsgRegisterModule(module,
                            module == gamemsgdesc::MODULE_GUILD ? GuildCliHandleMessage : GameMsgAcceptNotBuilt);
    TimeSourceSetContext();
  }
};

void Check() {
  if (!GuildCliCheckHashes())
    abort();
}

// Records from the input: a row byte, then each field's bytes (a text's
// length byte below its size and its units; the rest of its area zero).
void Unpacked(const uint8_t* p, size_t n) {
  size_t at = 0;
  auto   next = [&]() -> uint8_t { return at < n ? p[at++] : 0; };
  while (at < n) {
    const MsgSendRow& row = gamemsgdesc::kGuildInRows[next() % std::size(gamemsgdesc::kGuildInRows)];
    std::vector<uint8_t> m(4);
    memcpy(m.data(), &row.desc[0], 4);
    for (uint32_t i = 1; i < row.count; ++i) {
      const MsgDesc d     = row.desc[i];
      const size_t  start = m.size();
      m.resize(start + GameMsgFieldBytes(d, 0));
      if (MSG_FIELD_TYPE_GET(d) == MSG_FIELD_STRING) {
        const uint32_t units = MSG_FIELD_COUNT_GET(d);
        const uint32_t len   = next() % units;
        for (uint32_t u = 0; u < 2 * len; ++u)
          m[start + u] = next();
      } else if (MSG_FIELD_TYPE_GET(d) == MSG_FIELD_BYTES) {
        for (size_t u = start; u < m.size(); ++u)
          m[u] = next() & 3;  // few keys, so that they meet
      } else {
        const uint32_t bytes = MSG_FIELD_COUNT_GET(d);
        uint32_t       v     = 0;
        for (uint32_t b = 0; b < bytes && b < 4; ++b)
          v |= (uint32_t)next() << (8 * b);
        memcpy(m.data() + start, &v, 4);
      }
    }
    GuildCliHandleMessage(m.data(), nullptr);
    guild_doubles::S().broadcasts.clear();
    Check();
  }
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

  guild_doubles::Reset();
  PropContext* prop = PropContextCreate(0);
  PropContextSet(prop);
  TimeContextStart(130000000000000000ull, 1000);

  if (state & 4) {
    Unpacked(bytes.data(), bytes.size() / 2);
    if (state & 1)
      GuildCliClearMapGuilds();
    Unpacked(bytes.data() + bytes.size() / 2, bytes.size() - bytes.size() / 2);
    bytes.clear();
  }
  MsgConn* mc = MsgConnCreateKeyed(MSG_CHANNEL_GAME, nullptr, kKey);
  uint8_t  mixed[20];
  memcpy(mixed, kKey, 20);
  MsgRc4MixKey(mixed);
  HCryptKey key = CryptKeyCreate(CRYPT_ALGORITHM_RC4, 20, mixed);
  CryptKeyCryptBuffer(key, bytes.size(), bytes.data());
  HandleClose(key);
  bool changed = false;
  for (size_t at = 0; at < bytes.size(); at += piece) {
    const size_t n = bytes.size() - at < piece ? bytes.size() - at : piece;
    if (!MsgConnReceive(mc, bytes.data() + at, (uint32_t)n, nullptr))
      break;
    guild_doubles::S().broadcasts.clear();
    Check();
    if ((state & 1) && !changed && at >= bytes.size() / 2) {
      changed = true;
      GuildCliClearMapGuilds();
      Check();
    }
  }
  MsgConnDestroy(mc, false, 0);
  // The requests on whatever state the stream left.
  GuildCliRequest179(1, L"x", 0);
  GuildCliAcceptInvite(1, 2);
  GuildCliLeaveAlliance(3);
  if (state & 2) {
    GuildCliReset();
    Check();
  }
  PropContextSet(nullptr);
  PropContextDestroy(prop);
  return 0;
}
