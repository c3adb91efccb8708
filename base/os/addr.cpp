// The operations on IPv4 socket addresses that need no system call, shared
// by the platform layer and its host stand-in. Port and address are kept in
// network byte order, so they are read and written byte by byte.
#include "base/os/addr.h"

#include <cstdio>

#include "base/rtl/err.h"

namespace {

uint32_t HostAddr(const ExeAddr* addr) {
  const uint8_t* b = reinterpret_cast<const uint8_t*>(&addr->addr);
  return (uint32_t)b[0] << 24 | (uint32_t)b[1] << 16 | (uint32_t)b[2] << 8 | b[3];
}

}  // namespace

void ExeAddrToString(const ExeAddr* addr, wchar_t* dest, unsigned chars, unsigned format) {
  static const char* const s_fmts[] = {"%s", "%s:%u"};
  ASSERT(addr && dest && chars);
  ASSERTMSG(format < arrsize(s_fmts), "format < arrsize(s_fmts)");
  uint32_t host = HostAddr(addr);
  char dotted[16];
  snprintf(dotted, sizeof(dotted), "%u.%u.%u.%u", host >> 24, (host >> 16) & 255, (host >> 8) & 255, host & 255);
  char text[32];
  snprintf(text, sizeof(text), s_fmts[format], dotted, ExeAddrGetPort(addr));
  unsigned i = 0;
  for (; text[i] && i + 1 < chars; ++i)
    dest[i] = (wchar_t)text[i];
  dest[i] = 0;
}

int ExeAddrCompare(const ExeAddr* a, const ExeAddr* b) {
  if (a->addr != b->addr)
    return a->addr < b->addr ? -1 : 1;
  return (int)a->port - (int)b->port;
}

bool ExeAddrEqual(const ExeAddr* a, const ExeAddr* b) { return a->addr == b->addr; }

unsigned ExeAddrGetPort(const ExeAddr* addr) {
  const uint8_t* b = reinterpret_cast<const uint8_t*>(&addr->port);
  return (unsigned)b[0] << 8 | b[1];
}

void ExeAddrSetPort(ExeAddr* addr, unsigned port) {
  uint8_t* b = reinterpret_cast<uint8_t*>(&addr->port);
  b[0] = (uint8_t)(port >> 8);
  b[1] = (uint8_t)port;
}
