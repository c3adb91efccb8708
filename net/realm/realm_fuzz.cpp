// A realm connection takes any bytes, in any pieces, without a crash. Byte 0
// gives the piece size (0: whole).
#include "net/realm/realm.h"

#include "net/msg/testdata/msg_test_channel.h"

namespace {

using namespace msgtest;

uint32_t Accept(const void*, void*) { return 1; }
void Discard(void*, const void*, uint32_t) {}

// The constructor runs during static initialisation, so both protocols are registered once per
// process, before the first input arrives.
struct Channel {
  Channel() {
    static const MsgSendRow send[] = {{MSGTEST_ROW(kMsg2)}};
    static const MsgRecvRow recv[] = {{MSGTEST_ROW(kMsg1), Accept}, {MSGTEST_ROW(kMsg3), Accept}};
    RealmRegisterProtocol(MSG_CHANNEL_AUTH, send, 1, recv, 2);
    RealmRegisterProtocol(MSG_CHANNEL_GAME, send, 1, recv, 2);
  }
} s_channel;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!size)
    return 0;
  // With byte 0 equal to 4 and ten bytes in all, the nine that remain go in as 4, 4 and 1.
  size_t piece = data[0] ? data[0] : size;
  RealmConn* conn = RealmConnCreate(Discard, nullptr, 1);
  for (size_t at = 1; at < size; at += piece) {
    size_t n = size - at < piece ? size - at : piece;
    // False means the connection must be closed, so no further piece is fed and only the destroy
    // remains.
    if (!RealmConnReceive(conn, data + at, (uint32_t)n))
      break;
  }
  RealmConnDestroy(conn);
  return 0;
}
