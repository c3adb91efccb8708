// Account traffic from the server is untrusted: any stream through the real
// tables of the game channel and the account handler unpacks or is refused
// without a crash, an assertion or unbounded memory; committed unlocks stay
// sorted, in step with their bits and within the unlock table. Byte 0
// chooses the piece size (0: whole), byte 1 the unlock asked for between
// pieces; the plain stream follows.
#include <cstring>
#include <vector>

#include "base/crypt/crypt.h"
#include "base/rtl/err.h"
#include "base/rtl/propctx.h"
#include "net/msg/msgconn.h"
#include "ov/account/acctcli.h"
#include "ov/account/cli/acctint.h"
#include "ov/account/cli/testing/acct_doubles.h"
#include "ov/char/gamemsg.h"
#include "ov/char/gamemsgdesc.h"

namespace {
const uint8_t kKey[20] = {9, 1, 9, 2, 9, 3, 9, 4, 9, 5, 9, 6, 9, 7, 9, 8, 9, 9, 9, 10};

struct Setup {
  Setup() {
    for (uint32_t module = 0; module < gamemsgdesc::MODULE_COUNT; ++module)
      GameMsgRegisterModule(module,
                            module == gamemsgdesc::MODULE_ACCOUNT ? AccountCliHandleMessage : GameMsgAcceptNotBuilt);
  }
};

void CheckUnlocks(const CArray<AccountCliUnlockEntry>& entries, const CArray<uint32_t>& values,
                  const CArray<uint32_t>& bits, bool sorted) {
  uint64_t referenced = 0;
  for (uint32_t i = 0; i < entries.Count(); ++i) {
    const AccountCliUnlockEntry& e = entries[i];
    ASSERT(e.unlock < ITEM_PVP_UNLOCK_COUNT && e.count <= 64);
    ASSERT((uint64_t)e.first + e.count <= values.Count());
    ASSERT(AccountCliBitTest(bits, e.unlock));
    if (sorted && i)
      ASSERT(entries[i - 1].unlock < e.unlock);
    referenced += e.count;
  }
  ASSERT(values.Count() <= 2 * referenced + 64);
  ASSERT(bits.Count() * 32 <= ITEM_PVP_UNLOCK_COUNT + 31);
  uint32_t set = 0;
  for (uint32_t w : bits)
    set += __builtin_popcount(w);
  ASSERT(set == entries.Count());
}

void Check(uint8_t ask) {
  const AccountCliContext* c = AccountCliGetContext();
  CheckUnlocks(c->unlockEntries, c->unlockValues, c->unlockBits, true);
  CheckUnlocks(c->pendingEntries, c->pendingValues, c->pendingBits, false);
  for (uint32_t i = 1; i < c->features.Count(); ++i)
    ASSERT(c->features[i - 1].id < c->features[i].id);
  ASSERT(c->accountFlags.Count() <= 8 && c->unlockedSkills.Count() <= 65536 / 32);
  const wchar_t *name, *description;
  AccountCliUnlockGet(ask * 2u, 0, &name, &description);
  AccountCliPromotionGetCurrent();
  AccountCliGetFeatureUnused(ask);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Setup s_setup;
  (void)s_setup;
  if (size < 2)
    return 0;
  const size_t         piece = data[0] ? data[0] : size;
  std::vector<uint8_t> bytes(data + 2, data + size);
  acct_doubles::Reset();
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
    Check((uint8_t)(data[1] + at));
    if (!ok)
      break;
    if (acct_doubles::S().broadcasts.size() > 4096)
      acct_doubles::Reset();
  }
  MsgConnDestroy(mc, false, 0);
  PropContextSet(nullptr);
  PropContextDestroy(prop);
  return 0;
}
