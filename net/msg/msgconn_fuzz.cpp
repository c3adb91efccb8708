// Received bytes are untrusted: any stream, in any pieces, on the test
// channel, fails or unpacks without a crash. Byte 0 chooses the mode (even:
// an encrypted stream whose plain bytes follow; odd: the key exchange with
// the raw bytes), byte 1 the piece size (0: whole).
#include "net/msg/msgconn.h"

#include "base/crypt/crypt.h"
#include "net/msg/testdata/msg_test_channel.h"

#include <cstring>
#include <vector>

namespace {

using namespace msgtest;

uint32_t Accept(const void*, void*) { return 1; }
uint32_t Handshake(void*, uint32_t) { return 1; }
const uint8_t kKeyK[20] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20};

struct Channel {
  Channel() {
    static const MsgRecvRow recv[] = {{MSGTEST_ROW(kMsg1), Accept}, {MSGTEST_ROW(kMsg2), Accept},
                                      {MSGTEST_ROW(kMsg3), Accept}, {MSGTEST_ROW(kMsg4), Accept}};
    MsgRegisterProtocol(kKey, nullptr, nullptr, 0, recv, 4);
  }
} s_channel;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2)
    return 0;
  bool handshake = data[0] & 1;
  size_t piece = data[1] ? data[1] : size;
  std::vector<uint8_t> bytes(data + 2, data + size);
  MsgConn* mc;
  if (handshake) {
    uint32_t blockBytes;
    const void* block = MsgDhGetKeyBlock(&blockBytes);
    mc = MsgConnCreate(nullptr, kKey, Handshake, blockBytes, block, 20, kKeyK);
  } else {
    mc = MsgConnCreateKeyed(kKey, nullptr, kKeyK);
    uint8_t mixed[20];
    memcpy(mixed, kKeyK, 20);
    MsgRc4MixKey(mixed);
    HCryptKey key = CryptKeyCreate(CRYPT_ALGORITHM_RC4, 20, mixed);
    CryptKeyCryptBuffer(key, bytes.size(), bytes.data());
    HandleClose(key);
  }
  for (size_t at = 0; at < bytes.size(); at += piece) {
    size_t n = bytes.size() - at < piece ? bytes.size() - at : piece;
    if (!MsgConnReceive(mc, bytes.data() + at, (uint32_t)n, nullptr))
      break;
  }
  MsgConnDestroy(mc, false, 0);
  return 0;
}
