#pragma once
// Host lookup on the thread "ExeLookup" and IPv4 socket addresses.

#include <cstdint>

// The system's IPv4 socket address in a zero-filled 24-byte block; port and
// address are in network byte order.
struct ExeAddr {
  uint16_t family;
  uint16_t port;
  uint32_t addr;
  uint8_t  zero[16];
};
static_assert(sizeof(ExeAddr) == 24);

// Completion of a lookup, on the lookup thread with no lock held: the name as
// the caller wrote it and the addresses with the lookup's port (valid during
// the call). A failed, cancelled or abandoned lookup gives 0 and none.
typedef void (*ExeLookupProc)(uint32_t value, const wchar_t* name, unsigned count, const ExeAddr* addrs);

// Queues a lookup of "host" or "host:port"; *cancelId gets an odd id.
void ExeAddrLookup(uint32_t* cancelId, ExeLookupProc lookupProc, const wchar_t* name, unsigned defaultPort,
                   uint32_t value);
// Cancels the pending lookups of the procedure (only the one with the id when
// it is not 0); each completes once with no addresses.
void ExeAddrCancelLookup(ExeLookupProc lookupProc, uint32_t cancelId);
void ExeLookupShutdown(unsigned ms);

// Parses dotted IPv4 text with an optional ":port".
bool ExeAddrParse(ExeAddr* addr, const wchar_t* text, unsigned defaultPort);
// Format 0: the address; format 1: address and port.
void ExeAddrToString(const ExeAddr* addr, wchar_t* dest, unsigned chars, unsigned format);
int  ExeAddrCompare(const ExeAddr* a, const ExeAddr* b);
bool ExeAddrEqual(const ExeAddr* a, const ExeAddr* b);
unsigned ExeAddrGetPort(const ExeAddr* addr);
void ExeAddrSetPort(ExeAddr* addr, unsigned port);
