// Trade traffic from the server is untrusted: any stream through the real
// tables of the game channel and the trade handler unpacks or is refused
// without a crash, an assertion or unbounded memory; the partner's offer
// stays within its limit. Byte 0 chooses the piece size (0: whole), byte 1
// the requests made between pieces; the plain stream follows.
#include <cstring>
#include <vector>

#include "base/crypt/crypt.h"
#include "base/rtl/err.h"
#include "base/rtl/propctx.h"
#include "net/msg/msgconn.h"
#include "ov/char/gamemsg.h"
#include "ov/char/gamemsgdesc.h"
#include "ov/trade/cli/testing/trade_doubles.h"
#include "ov/trade/tradecli.h"

namespace {
const uint8_t kKey[20] = {7, 1, 7, 2, 7, 3, 7, 4, 7, 5, 7, 6, 7, 7, 7, 8, 7, 9, 7, 10};

struct Setup {
  Setup() {
    for (uint32_t module = 0; module < gamemsgdesc::MODULE_COUNT; ++module)
      GameMsgRegisterModule(module,
                            module == gamemsgdesc::MODULE_TRADE ? TradeCliHandleMessage : GameMsgAcceptNotBuilt);
  }
};

void Request(uint8_t r) {
  switch (r % 8) {
    case 0: TradeCliCancel(); break;
    case 1: TradeCliAccept(); break;
    case 2: TradeCliOfferItem(r >> 4, r); break;
    case 3: TradeCliUnaccept(); break;
    case 4: TradeCliRevokeItem(r >> 4); break;
    case 5: TradeCliRetractOffer(); break;
    case 6: TradeCliSubmitOffer(r); break;
    default: TradeCliClear(); break;
  }
}

void Check() {
  uint32_t         gold, count;
  const TradeItem* items;
  TradeCliGetPartnerOffer(&gold, &count, &items);
  ASSERT(count <= TRADE_PARTNER_ITEMS_MAX);
  TradeCliGetPlayerOffer(&gold, &count, &items);
  for (uint32_t i = 0; i < count; ++i)
    ASSERT(items[i].quantity && items[i].quantity <= 255);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Setup s_setup;
  (void)s_setup;
  if (size < 2)
    return 0;
  const size_t         piece = data[0] ? data[0] : size;
  std::vector<uint8_t> bytes(data + 2, data + size);
  trade_doubles::Reset();
  PropContext* prop = PropContextCreate(0);
  PropContextSet(prop);
  MsgConn* mc = MsgConnCreateKeyed(MSG_CHANNEL_GAME, nullptr, kKey);
  uint8_t  mixed[20];
  memcpy(mixed, kKey, 20);
  MsgRc4MixKey(mixed);
  HCryptKey key = CryptKeyCreate(CRYPT_ALGORITHM_RC4, 20, mixed);
  CryptKeyCryptBuffer(key, bytes.size(), bytes.data());
  HandleClose(key);
  for (size_t at = 0; at < bytes.size(); at += piece) {
    const size_t count = bytes.size() - at < piece ? bytes.size() - at : piece;
    const bool   ok    = MsgConnReceive(mc, bytes.data() + at, (uint32_t)count, nullptr);
    Check();
    Request((uint8_t)(data[1] + at));
    Check();
    if (!ok)
      break;
    if (trade_doubles::S().broadcasts.size() > 4096)
      trade_doubles::S().broadcasts.clear();
    if (trade_doubles::S().sent.size() > 4096)
      trade_doubles::S().sent.clear();
  }
  MsgConnDestroy(mc, false, 0);
  PropContextSet(nullptr);
  PropContextDestroy(prop);
  return 0;
}
