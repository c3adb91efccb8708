// Messages from an authentication server are untrusted: any plain stream
// after the key exchange, in any pieces, runs through the channel's real
// tables, the protocol's handlers, the notices and the reply binders of a
// request of every kind awaiting ids 1 to 12, or closes the connection,
// without a crash. Byte 0 is the piece size (0: whole); the rest is the server's plain
// stream, enciphered here as the server would.
#include "base/crypt/crypt.h"
#include "base/rtl/exe/file.h"
#include "engine/agent/agent.h"
#include "engine/gr/gr.h"
#include "net/msg/msgconn.h"
#include "ov/net/cli/gcapi.h"
#include "ov/net/cli/gcauth.h"
#include "ov/net/cli/gcchar.h"
#include "ov/net/cli/gcmap.h"
#include "ov/net/cli/gcsession.h"
#include "ov/net/cli/gcsocial.h"
#include "ov/net/cli/gcstore.h"
#include "ov/net/cli/gctrans.h"
#include "ov/net/cli/gcconn.h"
#include "ov/net/cli/gcsrv.h"
#include "ov/net/cli/gctimer.h"

#include <cstring>
#include <vector>

namespace {

void NoTimer(float, EventHandler, uint32_t) {}
void NoPost(uint32_t, const void*, uint32_t) {}

// One request of each kind that takes replies, awaiting ids 1 to 12.
void QueueRequests() {
  GcTransHoldForTest(true);
  GcTransSetNextId(1);
  static const uint8_t kId[16] = {};
  static const uint32_t kItems[1] = {1};
  static const uint32_t kValues[5] = {};
  static const GcCheckoutTexts kTexts = {L"1", L"2", L"3/27", {}};
  GcApiCreateAccount(L"a", L"b", L"c");
  GcApiGetAccountContent();
  GcApiSelectCharacter(L"a");
  GcApiFriendAdd(L"a", L"b", 0);
  GcApiFriendSetName(kId, L"a");
  GcApiEnterMap(34, 0, 0, 0, nullptr, nullptr, nullptr, 0);
  GcApiQueryDistricts(0, 0, 0);
  GcApiQueryPurchaseOffer();
  GcApiStoreGetCatalog();
  GcApiStoreSubtotal(1, kItems, kItems);
  GcApiStoreCheckout(1, kItems, kItems, kValues, &kTexts);
  GcApiStorePhonePrice(0, 0);
  for (GcTrans* t = GcTransHead(); t; t = t->m_next)
    t->m_state = GC_TRANS_STATE_SENT;
}
// Every request completes (posting to nowhere) and the session is emptied.
void FinishRequests() {
  for (GcTrans* t = GcTransHead(); t; t = t->m_next)
    if (!t->m_error)
      t->m_error = GC_RESULT_LOST;
  GcTransHoldForTest(false);
  GcRunTransactions();
  GcSessionReset();
}
void NoKill(EventHandler, uint32_t) {}
const uint8_t kMaterial[20] = {9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0};

struct Setup {
  uint8_t random[20];
  uint8_t key[20];  // the server-to-client RC4 key
  Setup() {
    for (int i = 0; i < 20; ++i)
      random[i] = (uint8_t)(i + 1);
    uint32_t blockBytes;
    const void* block = MsgDhGetKeyBlock(&blockBytes);
    uint8_t pub[MSG_DH_MAX_PUBLIC_BYTES];
    uint32_t pubBytes;
    MsgDhExchange(blockBytes, block, 20, random, key, pub, &pubBytes);
    for (int i = 0; i < 20; ++i)
      key[i] ^= kMaterial[i];
    MsgRc4MixKey(key);
    HArchive archive = ArchiveFileOpen(L"gcauth_fuzz.dat", FILE_OPEN_READ | FILE_OPEN_WRITE, nullptr, nullptr);
    FileSetDefaultArchive(archive);
    GcTimerSetProcs(NoTimer, NoKill);
    GcAuthCmdInit();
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
  size_t piece = data[0] ? data[0] : size;
  GcConnectedRecord record{1, GC_PROTOCOL_AUTH, {}, {}};
  memcpy(record.random, s_setup.random, 20);
  uint8_t connected[GC_CONNECTED_BYTES];
  GcConnectedWrite(record, connected);
  uintptr_t slot = 0;
  QueueRequests();
  if (!GcAuthCmdNotify(GC_SRV_CONNECTED, nullptr, sizeof(connected), connected, &slot)) {
    FinishRequests();
    return 0;
  }

  // The server's key packet, then its enciphered stream.
  std::vector<uint8_t> bytes = {MSG_HANDSHAKE_KEY, MSG_HANDSHAKE_KEY_BYTES};
  bytes.insert(bytes.end(), kMaterial, kMaterial + 20);
  std::vector<uint8_t> plain(data + 1, data + size);
  HCryptKey key = CryptKeyCreate(CRYPT_ALGORITHM_RC4, 20, s_setup.key);
  CryptKeyCryptBuffer(key, plain.size(), plain.data());
  HandleClose(key);
  bytes.insert(bytes.end(), plain.begin(), plain.end());

  bool open = GcAuthCmdNotify(GC_SRV_DATA, nullptr, MSG_HANDSHAKE_KEY_BYTES, bytes.data(), &slot) != 0;
  for (size_t at = MSG_HANDSHAKE_KEY_BYTES; open && at < bytes.size(); at += piece) {
    size_t n = bytes.size() - at < piece ? bytes.size() - at : piece;
    open = GcAuthCmdNotify(GC_SRV_DATA, nullptr, (uint32_t)n, bytes.data() + at, &slot) != 0;
  }
  GcAuthCmdNotify(GC_SRV_DISCONNECTED, nullptr, 0, nullptr, &slot);
  GcAuthCmdNotify(GC_SRV_CLOSED, nullptr, 0, nullptr, &slot);
  FinishRequests();
  return 0;
}
