#pragma once
// Host stand-ins for the platform's sockets and host lookups: nothing goes
// on the network. Connects and lookups wait in lists until a test completes
// them; notifications run on the calling (test) thread.

#include <cstdint>
#include <vector>

#include "base/os/addr.h"
#include "base/os/exe.h"

struct HostConnect {
  uint32_t id;
  ExeAddr  addr;
  ExeSockNotifyProc notify;
  uint32_t param;
  std::vector<uint8_t> firstBytes;
};
struct HostLookup {
  uint32_t id;
  ExeLookupProc proc;
  std::vector<wchar_t> name;
  unsigned port;
  uint32_t value;
};

// Pending connects and lookups, oldest first.
std::vector<HostConnect> HostSockPendingConnects();
std::vector<HostLookup>  HostLookupPending();
// Completes a pending connect: connected (code 1, the socket returned) or
// failed (code 0, none returned). A refused connected notification closes.
ExeSocket* HostSockCompleteConnect(uint32_t id, bool connected);
// Data arriving on the socket (code 4), after the bytes the owner left
// unconsumed before; the owner's result: 0 closes.
uint32_t   HostSockDeliver(ExeSocket* socket, const void* data, uint32_t bytes);
// The peer closes the socket (code 2).
void       HostSockPeerClose(ExeSocket* socket);
// Every byte the program sent on the socket, and whether it is still open.
std::vector<uint8_t> HostSockSent(ExeSocket* socket);
bool       HostSockIsOpen(ExeSocket* socket);
uint32_t   HostSockDisconnects(ExeSocket* socket);
// Completes a pending lookup with the addresses (port set from the lookup).
void       HostLookupComplete(uint32_t id, const std::vector<ExeAddr>& addrs);
// Forgets every socket, connect and lookup.
void       HostSockReset();
