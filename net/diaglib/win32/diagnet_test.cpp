// The diagnostics' web request and connect probes against loopback peers of
// the test: the reply's body, a peer that never closes, a cancel, and one
// probe line per connect.
#include "net/diaglib/win32/diagnet.h"
#include "net/diaglib/win32/diagtest.h"
#include "net/realm/realm.h"
#include "net/realm/win32/realmwin.h"

#include <winsock2.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <thread>

namespace {

using DiagTest::Text;

// A loopback listener on an ephemeral port that answers one connection.
struct Peer {
  SOCKET listener;
  unsigned port = 0;
  // Written by the peer's thread before it sends its reply. A test that has received the reply can
  // read it.
  std::string request;
  std::thread thread;
  // Holds the connection open when close is false, until the destructor sets it or 60 s have
  // passed.
  HANDLE release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  explicit Peer(std::string reply, bool close) {
    WSADATA wsa;
    WSAStartup(MAKEWORD(2, 2), &wsa);
    listener = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in in{};
    in.sin_family = AF_INET;
    // Port 0 in the zeroed address lets the system choose a free port, which getsockname then
    // reads back.
    in.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(listener, reinterpret_cast<sockaddr*>(&in), sizeof(in));
    listen(listener, 4);
    int size = sizeof(in);
    getsockname(listener, reinterpret_cast<sockaddr*>(&in), &size);
    port = ntohs(in.sin_port);
    thread = std::thread([this, reply, close] {
      SOCKET s = accept(listener, nullptr, nullptr);
      char buf[512];
      // One recv may bring just a part of the request, so the peer collects until the empty line
      // that ends the headers. A closed or failed connection also ends the loop.
      while (request.find("\r\n\r\n") == std::string::npos) {
        int got = recv(s, buf, sizeof(buf), 0);
        if (got <= 0)
          break;
        request.append(buf, got);
      }
      send(s, reply.data(), (int)reply.size(), 0);
      if (!close)
        WaitForSingleObject(release, 60000);
      closesocket(s);
    });
  }
  ~Peer() {
    // Set before the join, which would otherwise wait up to 60 s for a peer that keeps its
    // connection open.
    SetEvent(release);
    closesocket(listener);
    thread.join();
    CloseHandle(release);
    WSACleanup();
  }
};

struct NetDiag : testing::Test {
  // Each test gets new events, so the cancel set by one test does not reach the next.
  void SetUp() override { NetDiagEventsCreate(); }
  void TearDown() override { NetDiagEventsClose(); }
};

TEST_F(NetDiag, WebReplyBody) {
  Peer peer("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n<html><BODY>127.0.0.1</body></html>", true);
  DiagReport report;
  NetDiagWebTest(&report, "127.0.0.1", peer.port);
  // The mixed case of the BODY tags is on purpose: the text between them must be found all the
  // same.
  EXPECT_EQ(Text(report), "127.0.0.1\n\n");
  // Compares the whole request, so a change to its headers or line ends shows here.
  EXPECT_EQ(peer.request, "GET /index.html HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
}

// The realm's page under the diagnostics' own host name (tools/hosts): the
// body holds the address the realm saw.
TEST_F(NetDiag, RealmPageByHostName) {
  // The page is registered before the realm starts and unregistered after it has stopped.
  RealmWebRegister();
  const uint32_t port = RealmStart();
  ASSERT_NE(0u, port);
  DiagReport report;
  NetDiagWebTest(&report, "Diag.orvanta.example", port);
  RealmStop();
  RealmWebUnregister();
  EXPECT_EQ(Text(report), "127.0.0.1\n\n");
}

TEST_F(NetDiag, PeerThatNeverClosesIsClosedByTheTest) {
  // This reply has no closing body tag and the peer keeps the connection open. The request
  // therefore uses its full wait of 10 s before the test side disconnects, and the part received
  // is reported as invalid.
  Peer peer("HTTP/1.1 200 OK\r\n\r\n<body>127.0.0.1", false);
  DiagReport report;
  NetDiagWebTest(&report, "127.0.0.1", peer.port);
  EXPECT_EQ(Text(report), "Invalid http response\n");
}

TEST_F(NetDiag, ACancelledRunCancelsItsLookups) {
  Peer peer("HTTP/1.1 200 OK\r\n\r\n", true);
  // Set before the request starts, so the lookup is already cancelled when its wait begins, and no
  // connect reaches the peer.
  NetDiagSetCancel();
  EXPECT_TRUE(NetDiagIsCancelled());
  DiagReport report;
  NetDiagWebTest(&report, "127.0.0.1", peer.port);
  EXPECT_EQ(Text(report), "127.0.0.1 - address lookup failed\n");
  // The peer's accept is answered by the test itself.
  SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  sockaddr_in in{};
  in.sin_family = AF_INET;
  in.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  in.sin_port = htons((u_short)peer.port);
  connect(s, reinterpret_cast<sockaddr*>(&in), sizeof(in));
  // The empty line ends the peer's read loop, so its thread can finish and be joined.
  send(s, "\r\n\r\n", 4, 0);
  closesocket(s);
}

TEST_F(NetDiag, OneProbeLinePerConnect) {
  Peer open("", true);
  unsigned closedPort;
  {
    // Taking a port from a real listener and then closing it gives a port number that was free a
    // moment ago.
    Peer gone("", true);  // nobody listens there afterwards
    closedPort = gone.port;
    SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);  // let its accept return
    sockaddr_in in{};
    in.sin_family = AF_INET;
    in.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    in.sin_port = htons((u_short)gone.port);
    connect(s, reinterpret_cast<sockaddr*>(&in), sizeof(in));
    // Closing without sending makes the peer's recv return 0, which ends its thread before the
    // block's end joins it.
    closesocket(s);
  }
  unsigned ports[2] = {open.port, closedPort};
  DiagReport report;
  NetDiagPortTest(&report, "127.0.0.1", 2, ports);
  std::string text = Text(report);
  char succeeded[64], failed[64];
  // Built with the same width of 20 as the probe lines, since the port numbers differ from run to
  // run.
  snprintf(succeeded, sizeof(succeeded), "%20s - connect succeeded\n", ("127.0.0.1:" + std::to_string(open.port)).c_str());
  snprintf(failed, sizeof(failed), "%20s - connect failed\n", ("127.0.0.1:" + std::to_string(closedPort)).c_str());
  EXPECT_EQ(text.find("127.0.0.1\n"), 0u);
  // The two lines are searched for separately because the connects may complete in either order.
  EXPECT_NE(text.find(succeeded), std::string::npos) << text;
  EXPECT_NE(text.find(failed), std::string::npos) << text;
  EXPECT_EQ(text.size(), 10 + strlen(succeeded) + strlen(failed) + 1);
  EXPECT_EQ(text.back(), '\n');
}

}  // namespace
