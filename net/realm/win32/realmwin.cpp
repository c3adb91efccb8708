// The realm's Winsock loop: one thread, select over the listener and the
// connections, each connection's bytes handed to the realm core.
#include <winsock2.h>
#include <ws2tcpip.h>

#include <atomic>
#include <thread>
#include <vector>

#include "base/rtl/log.h"
#include "net/realm/realm.h"
#include "net/realm/win32/realmwin.h"

namespace {

struct Client {
  SOCKET     fd;
  RealmConn* conn;
  bool       failed;
};

std::thread           s_thread;
std::atomic<bool>     s_stop;
std::atomic<uint32_t> s_accepted;
SOCKET                s_listener = INVALID_SOCKET;
uint32_t              s_port;

void WriteToSocket(void* param, const void* data, uint32_t bytes) {
  Client* c = static_cast<Client*>(param);
  const char* p = static_cast<const char*>(data);
  while (bytes && !c->failed) {
    int n = send(c->fd, p, (int)bytes, 0);
    if (n == SOCKET_ERROR && WSAGetLastError() == WSAEWOULDBLOCK) {
      fd_set w;
      FD_ZERO(&w);
      FD_SET(c->fd, &w);
      timeval tv{1, 0};
      select(0, nullptr, &w, nullptr, &tv);
      continue;
    }
    if (n <= 0) {
      c->failed = true;
      return;
    }
    p += n;
    bytes -= (uint32_t)n;
  }
}

void Loop() {
  std::vector<Client*> clients;
  uint32_t number = 0;
  while (!s_stop) {
    fd_set r;
    FD_ZERO(&r);
    FD_SET(s_listener, &r);
    for (Client* c : clients)
      FD_SET(c->fd, &r);
    timeval tv{0, 50000};
    if (select(0, &r, nullptr, nullptr, &tv) == SOCKET_ERROR)
      break;
    if (FD_ISSET(s_listener, &r)) {
      SOCKET fd = accept(s_listener, nullptr, nullptr);
      if (fd != INVALID_SOCKET && clients.size() < FD_SETSIZE - 1) {
        BOOL on = TRUE;
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&on), sizeof(on));
        Client* c = new Client{fd, nullptr, false};
        c->conn = RealmConnCreate(WriteToSocket, c, ++number);
        clients.push_back(c);
        ++s_accepted;
      } else if (fd != INVALID_SOCKET) {
        closesocket(fd);
      }
    }
    for (Client* c : clients) {
      if (c->failed || !FD_ISSET(c->fd, &r))
        continue;
      char buffer[4096];
      int n = recv(c->fd, buffer, sizeof(buffer), 0);
      if (n > 0 && RealmConnReceive(c->conn, buffer, (uint32_t)n))
        continue;
      c->failed = true;
    }
    for (size_t i = clients.size(); i--;) {
      Client* c = clients[i];
      if (!c->failed)
        continue;
      LogMsg(1, "Realm: connection closed (%s)", RealmKindName(RealmConnGetKind(c->conn)));
      RealmConnDestroy(c->conn);
      closesocket(c->fd);
      delete c;
      clients.erase(clients.begin() + (ptrdiff_t)i);
    }
  }
  for (Client* c : clients) {
    RealmConnDestroy(c->conn);
    closesocket(c->fd);
    delete c;
  }
}

}  // namespace

uint32_t RealmStart() {
  if (s_port)
    return s_port;
  WSADATA wsa;
  if (WSAStartup(MAKEWORD(2, 2), &wsa))
    return 0;
  s_listener = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = 0;
  int len = sizeof(addr);
  if (s_listener == INVALID_SOCKET || bind(s_listener, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) ||
      listen(s_listener, 16) || getsockname(s_listener, reinterpret_cast<sockaddr*>(&addr), &len)) {
    LogMsg(2, "Realm: cannot listen: %d", WSAGetLastError());
    if (s_listener != INVALID_SOCKET)
      closesocket(s_listener);
    s_listener = INVALID_SOCKET;
    return 0;
  }
  s_port = ntohs(addr.sin_port);
  s_stop = false;
  s_accepted = 0;
  s_thread = std::thread(Loop);
  return s_port;
}

void RealmStop() {
  if (!s_port)
    return;
  s_stop = true;
  s_thread.join();
  closesocket(s_listener);
  s_listener = INVALID_SOCKET;
  s_port = 0;
  WSACleanup();
}

uint32_t RealmAcceptedCount() { return s_accepted; }
