// Host stand-ins for sockets, host lookups and address helpers.
#include <arpa/inet.h>

#include <cstring>
#include <list>
#include <mutex>

#include "base/os/host/sock_host.h"
#include "base/rtl/err.h"

// Stands in for the network with lists in memory: connects and lookups are recorded as pending
// until a test completes them, the caller cancels them or a reset drops them. Completing a connect
// creates the socket and calls its notify procedure. From then on sends collect in a buffer that
// the test reads back, and the test passes data or a peer's close to the same procedure. One mutex
// guards the pending lists and the id counter, and the completing and cancelling paths release it
// before they call back.
struct ExeSocket {
  ExeSockNotifyProc notify;
  uintptr_t owner;
  bool open;
  uint32_t disconnects;
  std::vector<uint8_t> sent;
  std::vector<uint8_t> unread;  // received bytes the owner has not consumed
};

namespace {

std::recursive_mutex s_mutex;
std::vector<HostConnect> s_connects;
std::vector<HostLookup> s_lookups;
// A list, because callers hold pointers to its elements, which must stay valid as more sockets are
// added.
std::list<ExeSocket> s_sockets;
// Shared by connects and lookups. It starts at 1 because the cancel calls take id 0 to mean all
// entries of the given procedure.
uint32_t s_nextId = 1;

}  // namespace

unsigned ExeSockConnect(uint32_t* connectId, const ExeAddr* addr, ExeSockNotifyProc notify, uint32_t param,
                        const void* data, unsigned bytes, unsigned, unsigned) {
  std::lock_guard<std::recursive_mutex> lock(s_mutex);
  HostConnect c;
  c.id = s_nextId++;
  c.addr = *addr;
  c.notify = notify;
  c.param = param;
  const uint8_t* p = static_cast<const uint8_t*>(data);
  c.firstBytes.assign(p, p + bytes);
  s_connects.push_back(c);
  if (connectId)
    *connectId = c.id;
  return 10035;
}

void ExeSockCancelConnect(ExeSockNotifyProc notify, uint32_t connectId) {
  std::vector<HostConnect> cancelled;
  {
    std::lock_guard<std::recursive_mutex> lock(s_mutex);
    // Going backwards, an erase does not shift the entries still to be looked at. Inserting at the
    // front restores the order of queueing: 3, 2, 1 are found and 1, 2, 3 are notified.
    for (size_t i = s_connects.size(); i--;)
      if (s_connects[i].notify == notify && (!connectId || s_connects[i].id == connectId)) {
        cancelled.insert(cancelled.begin(), s_connects[i]);
        s_connects.erase(s_connects.begin() + i);
      }
  }
  // The lock is released by now, so the procedures do not run under it. There is no socket to own,
  // so the owner slot is a throwaway.
  for (const HostConnect& c : cancelled) {
    ExeSockConnectRecord record{};
    record.param = c.param;
    uintptr_t owner = 0;
    c.notify(nullptr, EXE_SOCK_CONNECT_FAILED, &record, &owner);
  }
}

unsigned ExeSockSend(ExeSocket* socket, const void* data, unsigned bytes) {
  std::lock_guard<std::recursive_mutex> lock(s_mutex);
  if (!socket->open)
    return 0;
  const uint8_t* p = static_cast<const uint8_t*>(data);
  socket->sent.insert(socket->sent.end(), p, p + bytes);
  return 1;
}

unsigned ExeSockSendNotify(ExeSocket* socket, const void* data, unsigned bytes, uint32_t) {
  return ExeSockSend(socket, data, bytes);
}

void ExeSockDisconnect(ExeSocket* socket, bool) {
  std::lock_guard<std::recursive_mutex> lock(s_mutex);
  // Counts repeated calls too, and does not notify the owner.
  ++socket->disconnects;
  socket->open = false;
}

void ExeSockDelete(ExeSocket* socket) {
  std::lock_guard<std::recursive_mutex> lock(s_mutex);
  // The entry stays in the list, so a test can still read what was sent; HostSockReset frees it.
  // The null procedure keeps later deliveries and peer closes from reaching the owner.
  socket->open = false;
  socket->notify = nullptr;
}

void ExeSockSetNagle(ExeSocket*, bool) {}

void ExeAddrLookup(uint32_t* cancelId, ExeLookupProc lookupProc, const wchar_t* name, unsigned defaultPort,
                   uint32_t value) {
  std::lock_guard<std::recursive_mutex> lock(s_mutex);
  HostLookup l;
  // Lookup ids are odd and so never the 0 that cancels all: counter value 5 gives 11.
  l.id = (s_nextId++ << 1) | 1;
  l.proc = lookupProc;
  // The terminator is stored too, since the lookup procedure gets name.data() as a plain string.
  l.name.assign(name, name + wcslen(name) + 1);
  l.port = defaultPort;
  l.value = value;
  s_lookups.push_back(l);
  if (cancelId)
    *cancelId = l.id;
}

void ExeAddrCancelLookup(ExeLookupProc lookupProc, uint32_t cancelId) {
  std::vector<HostLookup> cancelled;
  {
    std::lock_guard<std::recursive_mutex> lock(s_mutex);
    for (size_t i = s_lookups.size(); i--;)
      if (s_lookups[i].proc == lookupProc && (!cancelId || s_lookups[i].id == cancelId)) {
        cancelled.insert(cancelled.begin(), s_lookups[i]);
        s_lookups.erase(s_lookups.begin() + i);
      }
  }
  // A cancelled lookup still gets its callback, with no addresses.
  for (const HostLookup& l : cancelled)
    l.proc(l.value, l.name.data(), 0, nullptr);
}

void ExeLookupShutdown(unsigned) {}

bool ExeAddrParse(ExeAddr* addr, const wchar_t* text, unsigned defaultPort) {
  ASSERTMSG(addr, "addr");
  ASSERT(text);
  // Zeroed before parsing, so a text that is refused leaves an all-zero address.
  memset(addr, 0, sizeof(*addr));
  unsigned parts[4] = {}, port = defaultPort;
  const wchar_t* p = text;
  for (int i = 0; i < 4; ++i) {
    if (*p < L'0' || *p > L'9')
      return false;
    unsigned v = 0;
    // Stopping once the value passes 255 keeps long digit runs from overflowing: "2560" stops at
    // 256 and is refused.
    while (*p >= L'0' && *p <= L'9' && v <= 255)
      v = v * 10 + (unsigned)(*p++ - L'0');
    if (v > 255)
      return false;
    parts[i] = v;
    if (i < 3 && *p++ != L'.')
      return false;
  }
  if (*p == L':') {
    ++p;
    port = 0;
    if (!*p)
      return false;
    while (*p >= L'0' && *p <= L'9' && port <= 65535)
      port = port * 10 + (unsigned)(*p++ - L'0');
  }
  // Refuses trailing text and a port of zero, including a zero default when the text names no
  // port.
  if (*p || !port || port > 65535)
    return false;
  uint32_t host = parts[0] << 24 | parts[1] << 16 | parts[2] << 8 | parts[3];
  if (!host)
    return false;
  addr->family = AF_INET;
  addr->port = htons((uint16_t)port);
  addr->addr = htonl(host);
  return true;
}

void ExeAddrToString(const ExeAddr* addr, wchar_t* dest, unsigned chars, unsigned format) {
  uint32_t host = ntohl(addr->addr);
  char text[32];
  if (format)
    snprintf(text, sizeof(text), "%u.%u.%u.%u:%u", host >> 24, (host >> 16) & 255, (host >> 8) & 255, host & 255,
             (unsigned)ntohs(addr->port));
  else
    snprintf(text, sizeof(text), "%u.%u.%u.%u", host >> 24, (host >> 16) & 255, (host >> 8) & 255, host & 255);
  unsigned i = 0;
  // Keeps room for the terminator, so a short buffer gets a cut text and chars of 0 writes
  // nothing.
  for (; text[i] && i + 1 < chars; ++i)
    dest[i] = (wchar_t)text[i];
  if (chars)
    dest[i] = 0;
}

int ExeAddrCompare(const ExeAddr* a, const ExeAddr* b) {
  if (a->addr != b->addr)
    return a->addr < b->addr ? -1 : 1;
  return (int)a->port - (int)b->port;
}

// Ignores the port, so two addresses can be equal here while ExeAddrCompare tells them apart.
bool ExeAddrEqual(const ExeAddr* a, const ExeAddr* b) { return a->addr == b->addr; }
unsigned ExeAddrGetPort(const ExeAddr* addr) { return ntohs(addr->port); }
void ExeAddrSetPort(ExeAddr* addr, unsigned port) { addr->port = htons((uint16_t)port); }

// --- test API

std::vector<HostConnect> HostSockPendingConnects() {
  std::lock_guard<std::recursive_mutex> lock(s_mutex);
  return s_connects;
}

std::vector<HostLookup> HostLookupPending() {
  std::lock_guard<std::recursive_mutex> lock(s_mutex);
  return s_lookups;
}

ExeSocket* HostSockCompleteConnect(uint32_t id, bool connected) {
  HostConnect c;
  ExeSocket* socket = nullptr;
  {
    std::lock_guard<std::recursive_mutex> lock(s_mutex);
    size_t i = 0;
    while (i < s_connects.size() && s_connects[i].id != id)
      ++i;
    if (i == s_connects.size())
      return nullptr;
    // Copied before the erase, because the callback below needs it after the lock is released.
    c = s_connects[i];
    s_connects.erase(s_connects.begin() + i);
    if (connected) {
      // The bytes given with the connect count as sent, so they come first in what HostSockSent
      // returns.
      s_sockets.push_back(ExeSocket{c.notify, 0, true, 0, c.firstBytes, {}});
      socket = &s_sockets.back();
    }
  }
  ExeSockConnectRecord record{};
  record.param = c.param;
  if (!socket) {
    uintptr_t owner = 0;
    c.notify(nullptr, EXE_SOCK_CONNECT_FAILED, &record, &owner);
    return nullptr;
  }
  memcpy(record.peer, &c.addr, sizeof(record.peer));
  record.firstByte = c.firstBytes.empty() ? 0 : c.firstBytes[0];
  // A zero answer refuses the connection; the test still gets the socket, now closed, to inspect.
  if (!c.notify(socket, EXE_SOCK_CONNECTED, &record, &socket->owner)) {
    socket->open = false;
    return socket;
  }
  return socket;
}

uint32_t HostSockDeliver(ExeSocket* socket, const void* data, uint32_t bytes) {
  if (!socket->notify || !socket->open)
    return 0;
  const uint8_t* p = static_cast<const uint8_t*>(data);
  socket->unread.insert(socket->unread.end(), p, p + bytes);
  // The procedure sees leftover and new bytes as one run: if it consumed 6 of 10, a delivery of 5
  // more shows it 9. The copy keeps record.data valid even if the socket's own buffer changes
  // during the call.
  std::vector<uint8_t> unread = socket->unread;
  ExeSockDataRecord record{};
  record.data = unread.data();
  record.bytes = (uint32_t)unread.size();
  // Preset to everything, so a procedure that leaves it alone consumes all the bytes.
  record.consumed = record.bytes;
  uint32_t result = socket->notify(socket, EXE_SOCK_DATA, &record, &socket->owner);
  if (!result) {
    socket->open = false;
    socket->unread.clear();
  } else {
    // Like the platform's, the bytes not consumed wait for the next read.
    uint32_t consumed = record.consumed < record.bytes ? record.consumed : record.bytes;
    socket->unread.erase(socket->unread.begin(), socket->unread.begin() + consumed);
  }
  return result;
}

void HostSockPeerClose(ExeSocket* socket) {
  // Closed before the callback, so a send made from inside it returns 0.
  socket->open = false;
  if (socket->notify)
    socket->notify(socket, EXE_SOCK_CLOSED, nullptr, &socket->owner);
}

std::vector<uint8_t> HostSockSent(ExeSocket* socket) {
  std::lock_guard<std::recursive_mutex> lock(s_mutex);
  return socket->sent;
}

bool HostSockIsOpen(ExeSocket* socket) { return socket->open; }
uint32_t HostSockDisconnects(ExeSocket* socket) { return socket->disconnects; }

void HostLookupComplete(uint32_t id, const std::vector<ExeAddr>& addrs) {
  HostLookup l;
  {
    std::lock_guard<std::recursive_mutex> lock(s_mutex);
    size_t i = 0;
    while (i < s_lookups.size() && s_lookups[i].id != id)
      ++i;
    if (i == s_lookups.size())
      return;
    l = s_lookups[i];
    s_lookups.erase(s_lookups.begin() + i);
  }
  std::vector<ExeAddr> withPort = addrs;
  // Every address gets the port given when the lookup was made, replacing any that the test put
  // in.
  for (ExeAddr& a : withPort)
    ExeAddrSetPort(&a, l.port);
  l.proc(l.value, l.name.data(), (unsigned)withPort.size(), withPort.data());
}

void HostSockReset() {
  std::lock_guard<std::recursive_mutex> lock(s_mutex);
  s_connects.clear();
  s_lookups.clear();
  // Destroys the sockets, so pointers to them end here. Pending entries are dropped without a
  // callback, and the id counter runs on, so ids from before are not handed out again at once.
  s_sockets.clear();
}
