/*
 * Plays a Winsock client against the loopback realm and checks the start of its answer to a key
 * exchange. A receive table for the auth channel is registered before the loop starts and removed
 * after it stops, so the table is in place for the loop's whole run. The client's message is put
 * together by hand: a fixed preamble, then a public key made by the shared exchange code.
 */
#include "net/realm/win32/realmwin.h"

#include <winsock2.h>

#include "net/msg/msgconn.h"
#include "net/realm/realm.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

SOCKET Connect(uint32_t port) {
  SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons((u_short)port);
  EXPECT_EQ(connect(s, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)), 0);
  return s;
}

// TCP may hand over one reply in several pieces, so this reads on until enough bytes are there. A
// close or an error ends it early with what has come so far.
std::vector<uint8_t> ReceiveAtLeast(SOCKET s, size_t want) {
  std::vector<uint8_t> got;
  char buffer[256];
  while (got.size() < want) {
    int n = recv(s, buffer, sizeof(buffer), 0);
    if (n <= 0)
      break;
    got.insert(got.end(), buffer, buffer + n);
  }
  return got;
}

uint32_t Ignore(const void*, void*) { return 1; }

TEST(RealmWin, AnswersTheKeyExchangeOnItsPort) {
  static const MsgDesc desc[] = {1, MsgFieldDesc(MSG_FIELD_DWORD, 0, 0)};
  static const MsgRecvRow recv[] = {{desc, 2, Ignore}};
  RealmRegisterProtocol(MSG_CHANNEL_AUTH, nullptr, 0, recv, 1);
  uint32_t port = RealmStart();
  ASSERT_NE(port, 0u);
  SOCKET s = Connect(port);
  const uint8_t preamble[16] = {0x00, 0x04, 0x0C, 0x00, 0x8B, 0x91, 0, 0, 1, 0, 0, 0, 4, 0, 0, 0};
  uint32_t blockBytes;
  const void* block = MsgDhGetKeyBlock(&blockBytes);
  uint8_t secret[20], pub[64];
  uint32_t pubBytes;
  const uint8_t priv[20] = {7};
  ASSERT_TRUE(MsgDhExchange(blockBytes, block, 20, priv, secret, pub, &pubBytes));
  std::vector<uint8_t> out(preamble, preamble + 16);
  out.push_back(0);
  // The length byte counts itself and the zero before it, so a 64-byte public key gives 66.
  out.push_back((uint8_t)(2 + pubBytes));
  out.insert(out.end(), pub, pub + pubBytes);
  ASSERT_EQ(send(s, reinterpret_cast<const char*>(out.data()), (int)out.size(), 0), (int)out.size());
  std::vector<uint8_t> packet1 = ReceiveAtLeast(s, 22);
  ASSERT_EQ(packet1.size(), 22u);
  EXPECT_EQ(packet1[0], 1);
  EXPECT_EQ(packet1[1], 22);
  closesocket(s);
  EXPECT_EQ(RealmAcceptedCount(), 1u);
  RealmStop();
  RealmUnregisterProtocol(MSG_CHANNEL_AUTH);
}

}  // namespace
