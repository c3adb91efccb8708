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

// Lives on the heap because its address is the write parameter of its RealmConn, and the client
// vector moves its elements. Setting failed only marks it; the sweep at the end of a Loop round
// frees it, so a write that fails inside a realm call never destroys the connection in use.
struct Client {
  SOCKET     fd;
  RealmConn* conn;
  bool       failed;
};

constexpr uint32_t kHosts = 3;  // 127.0.0.1 to 127.0.0.3

std::thread           s_thread;
std::atomic<bool>     s_stop;
std::atomic<uint32_t> s_accepted;
std::atomic<uint32_t> s_acceptedOn[kHosts];
// Listeners by host, owned by the loop once it runs. A change asked for is
// numbered (s_asked); the loop applies the wanted states and reports the
// latest number it has seen applied (s_applied).
SOCKET                s_listeners[kHosts] = {INVALID_SOCKET, INVALID_SOCKET, INVALID_SOCKET};
std::atomic<bool>     s_wantUp[kHosts];
std::atomic<bool>     s_isUp[kHosts];
std::atomic<uint32_t> s_asked, s_applied;
// Nonzero while the realm runs. It is set before the thread starts and cleared after the join, so
// the loop reads it without an atomic.
uint32_t              s_port;

SOCKET Listen(uint32_t host, uint32_t port) {
  SOCKET fd = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK - 1 + host);
  addr.sin_port = htons((u_short)port);
  if (fd != INVALID_SOCKET && !bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) && !listen(fd, 16))
    return fd;
  if (fd != INVALID_SOCKET)
    closesocket(fd);
  return INVALID_SOCKET;
}

void ApplyHosts() {
  for (uint32_t h = 0; h < kHosts; ++h) {
    bool up = s_listeners[h] != INVALID_SOCKET;
    // A host that is wanted but cannot be opened stays wanted, so it is tried again every round.
    if (s_wantUp[h] && !up) {
      s_listeners[h] = Listen(h + 1, s_port);
      if (s_listeners[h] == INVALID_SOCKET)
        LogMsg(2, "Realm: cannot listen on 127.0.0.%u:%u", h + 1, s_port);
    } else if (!s_wantUp[h] && up) {
      closesocket(s_listeners[h]);
      s_listeners[h] = INVALID_SOCKET;
    }
    s_isUp[h] = s_listeners[h] != INVALID_SOCKET;
  }
}

// Returns once all bytes are sent or the client has failed. A partial send just advances: of 5000
// bytes with 3000 taken, the last 2000 go out on the next pass.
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
    // Read before the hosts are applied. If request 5 arrives while ApplyHosts is running, this
    // round still reports 4, and the caller waits for the round that surely saw its change.
    uint32_t asked = s_asked.load();
    ApplyHosts();
    s_applied.store(asked);
    fd_set r;
    FD_ZERO(&r);
    for (SOCKET l : s_listeners)
      if (l != INVALID_SOCKET)
        FD_SET(l, &r);
    for (Client* c : clients)
      FD_SET(c->fd, &r);
    // The 20 ms limit lets a quiet loop still notice s_stop and host changes and poll its
    // connections.
    timeval tv{0, 20000};
    // Winsock's select fails at once when every set is empty, which would end the loop while all
    // hosts are down and no client is left.
    if (!r.fd_count) {
      Sleep(20);
      continue;
    }
    if (select(0, &r, nullptr, nullptr, &tv) == SOCKET_ERROR)
      break;
    for (uint32_t h = 0; h < kHosts; ++h) {
      if (s_listeners[h] == INVALID_SOCKET || !FD_ISSET(s_listeners[h], &r))
        continue;
      sockaddr_in peer{};
      int peerLength = sizeof(peer);
      SOCKET fd = accept(s_listeners[h], reinterpret_cast<sockaddr*>(&peer), &peerLength);
      // Keeps every socket within one fd_set: with the default FD_SETSIZE of 64 it takes up to 60
      // clients, which with 3 listeners makes 63. Further connections are accepted and closed
      // straight away.
      if (fd != INVALID_SOCKET && clients.size() < FD_SETSIZE - 1 - kHosts) {
        BOOL on = TRUE;
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&on), sizeof(on));
        // Created before its RealmConn, which needs the pointer. WriteToSocket uses only fd and
        // failed, so it works while conn is still null.
        Client* c = new Client{fd, nullptr, false};
        c->conn = RealmConnCreate(WriteToSocket, c, ++number);
        RealmConnSetPeer(c->conn, inet_ntoa(peer.sin_addr));
        clients.push_back(c);
        ++s_accepted;
        ++s_acceptedOn[h];
      } else if (fd != INVALID_SOCKET) {
        closesocket(fd);
      }
    }
    for (Client* c : clients) {
      if (c->failed || !FD_ISSET(c->fd, &r))
        continue;
      char buffer[4096];
      // One read per client and round; bytes beyond 4096 make the socket ready again in the next
      // select.
      int n = recv(c->fd, buffer, sizeof(buffer), 0);
      // An orderly close (0), a socket error and a refusal by the realm all end the connection the
      // same way.
      if (n > 0 && RealmConnReceive(c->conn, buffer, (uint32_t)n))
        continue;
      c->failed = true;
    }
    for (Client* c : clients)
      if (!c->failed)
        RealmConnPoll(c->conn);
    // Walks backwards so that erasing entry i only shifts entries already visited.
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

// Returns the port, or 0 on failure; a second call while running returns the same port.
uint32_t RealmStart() {
  if (s_port)
    return s_port;
  WSADATA wsa;
  if (WSAStartup(MAKEWORD(2, 2), &wsa))
    return 0;
  // The system picks a port on 127.0.0.1; the other hosts take the same one
  // when they can, else the three try again together.
  for (int attempt = 0; attempt < 8 && !s_port; ++attempt) {
    SOCKET first = Listen(1, 0);
    sockaddr_in addr{};
    int len = sizeof(addr);
    if (first == INVALID_SOCKET || getsockname(first, reinterpret_cast<sockaddr*>(&addr), &len)) {
      LogMsg(2, "Realm: cannot listen: %d", WSAGetLastError());
      if (first != INVALID_SOCKET)
        closesocket(first);
      break;
    }
    uint32_t port = ntohs(addr.sin_port);
    SOCKET others[kHosts - 1];
    bool all = true;
    for (uint32_t h = 2; h <= kHosts; ++h)
      all = (others[h - 2] = Listen(h, port)) != INVALID_SOCKET && all;
    // The eighth and last attempt keeps whatever could be opened.
    if (all || attempt == 7) {
      s_listeners[0] = first;
      for (uint32_t h = 2; h <= kHosts; ++h)
        s_listeners[h - 1] = others[h - 2];
      s_port = port;
      if (!all)
        LogMsg(2, "Realm: listening on 127.0.0.1:%u only", port);
      break;
    }
    closesocket(first);
    for (SOCKET o : others)
      if (o != INVALID_SOCKET)
        closesocket(o);
  }
  if (!s_port) {
    WSACleanup();
    return 0;
  }
  for (uint32_t h = 0; h < kHosts; ++h) {
    // A host that could not be opened here starts as not wanted, so the loop leaves it alone until
    // RealmSetHostUp asks for it.
    s_wantUp[h] = s_listeners[h] != INVALID_SOCKET;
    s_acceptedOn[h] = 0;
  }
  s_stop = false;
  s_accepted = 0;
  s_asked = s_applied = 0;
  s_thread = std::thread(Loop);
  return s_port;
}

void RealmStop() {
  if (!s_port)
    return;
  s_stop = true;
  // The listeners belong to the loop until it has ended, so they are closed only after the join.
  s_thread.join();
  for (SOCKET& l : s_listeners)
    if (l != INVALID_SOCKET) {
      closesocket(l);
      l = INVALID_SOCKET;
    }
  s_port = 0;
  WSACleanup();
}

uint32_t RealmAcceptedCount() { return s_accepted; }

// Host counts from 1; a number out of range gives 0.
uint32_t RealmAcceptedOn(uint32_t host) { return host >= 1 && host <= kHosts ? s_acceptedOn[host - 1].load() : 0; }

// Blocks until the loop has applied the change, then tells whether the host is in the wanted
// state; it is false when the listener could not be opened.
bool RealmSetHostUp(uint32_t host, bool up) {
  if (!s_port || host < 1 || host > kHosts)
    return false;
  // Stored before the number is raised, so a loop that reads the new number also sees the wanted
  // state.
  s_wantUp[host - 1] = up;
  uint32_t asked = s_asked.fetch_add(1) + 1;
  while (s_applied.load() < asked)
    Sleep(5);
  return s_isUp[host - 1] == up;
}
