#include <gtest/gtest.h>

#include <winsock2.h>
#include <windows.h>

#include <string>
#include <vector>

#include "base/os/addr.h"
#include "base/os/exe.h"

namespace {

// Everything the notify procedure saw, in order.
struct Seen {
  CRITICAL_SECTION lock;
  HANDLE changed;
  std::vector<unsigned> codes;
  std::string data;
  std::vector<uint32_t> sentValues;
  ExeSocket* socket = nullptr;
  std::vector<ExeSocket*> sockets;  // every connected one
  uint32_t keepOnConnect = 1;
  Seen() {
    InitializeCriticalSection(&lock);
    changed = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  }
  ~Seen() {
    DeleteCriticalSection(&lock);
    CloseHandle(changed);
  }
  unsigned Count(unsigned code) {
    EnterCriticalSection(&lock);
    unsigned n = 0;
    for (unsigned c : codes)
      n += c == code;
    LeaveCriticalSection(&lock);
    return n;
  }
  // Waits until the predicate holds or 5 s pass.
  template <typename F>
  bool WaitFor(F pred) {
    for (DWORD start = GetTickCount(); GetTickCount() - start < 5000;) {
      EnterCriticalSection(&lock);
      bool ok = pred();
      LeaveCriticalSection(&lock);
      if (ok)
        return true;
      WaitForSingleObject(changed, 20);
    }
    return false;
  }
};

Seen* g_seen;  // the notify procedures find their test's record here

uint32_t Notify(ExeSocket* socket, unsigned code, void* record, uintptr_t* owner) {
  Seen* seen = g_seen;
  EnterCriticalSection(&seen->lock);
  seen->codes.push_back(code);
  uint32_t keep = 1;
  switch (code) {
    case EXE_SOCK_CONNECTED:
      seen->socket = socket;
      seen->sockets.push_back(socket);
      *owner = 7;
      keep = seen->keepOnConnect;
      break;
    case EXE_SOCK_DATA: {
      auto* data = static_cast<ExeSockDataRecord*>(record);
      EXPECT_EQ(*owner, 7u);
      seen->data.append(reinterpret_cast<const char*>(data->data), data->bytes);
      data->consumed = data->bytes;
      break;
    }
    case EXE_SOCK_SENT:
      seen->sentValues.push_back(static_cast<ExeSockSentRecord*>(record)->value);
      break;
    default:
      break;
  }
  LeaveCriticalSection(&seen->lock);
  SetEvent(seen->changed);
  return keep;
}

// A blocking loopback listener on an ephemeral port.
struct Listener {
  SOCKET sock;
  ExeAddr addr{};
  Listener() {
    sock = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in in{};
    in.sin_family = AF_INET;
    in.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(bind(sock, reinterpret_cast<sockaddr*>(&in), sizeof(in)), 0);
    EXPECT_EQ(listen(sock, 4), 0);
    int size = sizeof(in);
    getsockname(sock, reinterpret_cast<sockaddr*>(&in), &size);
    memcpy(&addr, &in, sizeof(in));
  }
  ~Listener() { closesocket(sock); }
  SOCKET Accept() { return accept(sock, nullptr, nullptr); }
};

std::string RecvExactly(SOCKET s, size_t bytes) {
  std::string out;
  char buf[256];
  while (out.size() < bytes) {
    int got = recv(s, buf, (int)std::min(sizeof(buf), bytes - out.size()), 0);
    if (got <= 0)
      break;
    out.append(buf, got);
  }
  return out;
}

class W9xSock : public testing::Test {
 protected:
  Seen seen;
  void SetUp() override { g_seen = &seen; }
};

}  // namespace

// Connect with initial data (queued before the connection is up), sends with
// and without completion, data in, and one close when the peer goes.
TEST_F(W9xSock, ConnectSendReceiveClose) {
  Listener server;
  uint32_t id = 0;
  unsigned rc = ExeSockConnect(&id, &server.addr, Notify, 11, "hello", 5);
  EXPECT_TRUE(rc == 0 || rc == WSAEWOULDBLOCK) << rc;
  EXPECT_NE(id, 0u);
  SOCKET peer = server.Accept();
  ASSERT_NE(peer, INVALID_SOCKET);
  ASSERT_TRUE(seen.WaitFor([&] { return seen.socket != nullptr; }));
  EXPECT_EQ(RecvExactly(peer, 5), "hello");

  EXPECT_EQ(ExeSockSend(seen.socket, "abc", 3), 1u);
  EXPECT_EQ(ExeSockSendNotify(seen.socket, "de", 2, 99), 1u);
  ExeSockSetNagle(seen.socket, false);
  EXPECT_EQ(RecvExactly(peer, 5), "abcde");
  ASSERT_TRUE(seen.WaitFor([&] { return seen.sentValues.size() == 1; }));
  EXPECT_EQ(seen.sentValues[0], 99u);

  send(peer, "xyz", 3, 0);
  ASSERT_TRUE(seen.WaitFor([&] { return seen.data == "xyz"; }));

  closesocket(peer);
  ASSERT_TRUE(seen.WaitFor([&] { return seen.Count(EXE_SOCK_CLOSED) == 1; }));
  Sleep(200);
  EXPECT_EQ(seen.Count(EXE_SOCK_CLOSED), 1u);
  EXPECT_EQ(ExeSockSend(seen.socket, "late", 4), 0u);
  ExeSockDelete(seen.socket);
  EXPECT_EQ(seen.codes.front(), (unsigned)EXE_SOCK_CONNECTED);
}

// A notify procedure that refuses the connection gets the close at once.
TEST_F(W9xSock, RefusedOnConnectIsClosed) {
  Listener server;
  seen.keepOnConnect = 0;
  uint32_t id = 0;
  ExeSockConnect(&id, &server.addr, Notify, 0, nullptr, 0);
  SOCKET peer = server.Accept();
  ASSERT_TRUE(seen.WaitFor([&] { return seen.Count(EXE_SOCK_CLOSED) == 1; }));
  EXPECT_EQ(seen.codes, (std::vector<unsigned>{EXE_SOCK_CONNECTED, EXE_SOCK_CLOSED}));
  char c;
  EXPECT_EQ(recv(peer, &c, 1, 0), 0);  // the peer sees the end
  closesocket(peer);
  Sleep(100);
  EXPECT_EQ(seen.codes.size(), 2u);
  ExeSockDelete(seen.socket);
}

// A refused connect reports failure once; cancelling completes every pending
// connect of the procedure once.
TEST_F(W9xSock, FailedAndCancelledConnects) {
  ExeAddr closed{};
  {
    Listener gone;  // a port that nobody listens on any more
    closed = gone.addr;
  }
  uint32_t id = 0;
  ExeSockConnect(&id, &closed, Notify, 0, nullptr, 0);
  ASSERT_TRUE(seen.WaitFor([&] { return seen.codes.size() == 1; }));
  EXPECT_EQ(seen.codes[0], (unsigned)EXE_SOCK_CONNECT_FAILED);

  Listener server;
  uint32_t a = 0, b = 0;
  ExeSockConnect(&a, &server.addr, Notify, 1, nullptr, 0);
  ExeSockConnect(&b, &server.addr, Notify, 2, nullptr, 0);
  EXPECT_NE(a, b);
  ExeSockCancelConnect(Notify, 0);
  ASSERT_TRUE(seen.WaitFor([&] { return seen.codes.size() == 3; }));
  Sleep(200);
  ASSERT_EQ(seen.codes.size(), 3u);  // one completion each, connected or failed
  for (unsigned i = 1; i < 3; ++i) {
    EXPECT_TRUE(seen.codes[i] == EXE_SOCK_CONNECTED || seen.codes[i] == EXE_SOCK_CONNECT_FAILED);
  }
  // Connected ones are owned by the test: close and delete them.
  size_t connected = seen.sockets.size();
  for (ExeSocket* socket : seen.sockets)
    ExeSockDisconnect(socket, true);
  ASSERT_TRUE(seen.WaitFor([&] { return seen.Count(EXE_SOCK_CLOSED) == connected; }));
  for (ExeSocket* socket : seen.sockets)
    ExeSockDelete(socket);
}

// A hard send error closes the socket and the send fails.
TEST_F(W9xSock, HardSendErrorClosesAndFails) {
  Listener server;
  uint32_t id = 0;
  ExeSockConnect(&id, &server.addr, Notify, 0, nullptr, 0);
  SOCKET peer = server.Accept();
  ASSERT_TRUE(seen.WaitFor([&] { return seen.socket != nullptr; }));
  linger hard{1, 0};
  setsockopt(peer, SOL_SOCKET, SO_LINGER, reinterpret_cast<char*>(&hard), sizeof(hard));
  closesocket(peer);  // reset
  unsigned result = 1;
  for (int i = 0; i < 200 && result; ++i) {
    result = ExeSockSend(seen.socket, "ping", 4);
    Sleep(10);
  }
  EXPECT_EQ(result, 0u);
  ASSERT_TRUE(seen.WaitFor([&] { return seen.Count(EXE_SOCK_CLOSED) == 1; })) << testing::PrintToString(seen.codes);
  Sleep(100);
  EXPECT_EQ(seen.Count(EXE_SOCK_CLOSED), 1u);
  ExeSockDelete(seen.socket);
}

// A send larger than the system takes at once leaves in full and in order
// once the peer reads, whether the system takes it in parts or refuses it.
TEST_F(W9xSock, LargeSendLeavesInFull) {
  Listener server;
  uint32_t id = 0;
  ExeSockConnect(&id, &server.addr, Notify, 0, nullptr, 0, 65535, 65535);
  SOCKET peer = server.Accept();
  ASSERT_TRUE(seen.WaitFor([&] { return seen.socket != nullptr; }));
  std::string block(4 << 20, 0);
  for (size_t i = 0; i < block.size(); ++i)
    block[i] = (char)(i * 7 + i / 251);
  const size_t half = block.size() / 2;
  EXPECT_EQ(ExeSockSend(seen.socket, block.data(), (unsigned)half), 1u);
  EXPECT_EQ(ExeSockSend(seen.socket, block.data() + half, (unsigned)(block.size() - half)), 1u);
  std::string got;
  std::vector<char> buf(1 << 16);
  while (got.size() < block.size()) {
    timeval limit{10, 0};
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(peer, &readable);
    if (select(0, &readable, nullptr, nullptr, &limit) != 1)
      break;  // nothing more arrives
    int n = recv(peer, buf.data(), (int)buf.size(), 0);
    if (n <= 0)
      break;
    got.append(buf.data(), n);
  }
  EXPECT_EQ(got.size(), block.size());
  EXPECT_TRUE(got == block);
  ExeSockDisconnect(seen.socket, true);
  ASSERT_TRUE(seen.WaitFor([&] { return seen.Count(EXE_SOCK_CLOSED) == 1; }));
  ExeSockDelete(seen.socket);
  closesocket(peer);
}
