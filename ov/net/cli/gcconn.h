#pragma once
// The game-server client's connection layer: finds the authentication
// servers by a host lookup, opens connections with a short preamble,
// retries a failed connect, and carries every socket and lookup event from
// the platform's threads to the game thread as event-35 records. No pointer
// travels: a connection is named by its serial (connect parameter, socket
// owner word, record key).

#include <cstdint>

#include "base/os/addr.h"

struct ExeSocket;
struct EventContext;
struct EventHdr;

enum : uint32_t {
  GC_PROTOCOL_GAME = 0,
  GC_PROTOCOL_AUTH = 3,
};

// Event-35 codes of the connection layer.
enum : uint32_t {
  GC_EVENT_CONNECT_FAILED = 4,  // key 0, payload: 32-bit protocol
  GC_EVENT_CONNECTED      = 5,  // key 0, payload: GcConnectedRecord
  GC_EVENT_DISCONNECTED   = 6,  // key serial
  GC_EVENT_CLOSE          = 7,  // key serial
  GC_EVENT_DATA           = 8,  // key serial, payload: received bytes
  GC_EVENT_LOOKUP_DONE    = 9,  // key 0
};

// Payload of GC_EVENT_CONNECTED, serialised field by field (52 bytes).
struct GcConnectedRecord {
  uint32_t serial;
  uint32_t protocol;
  ExeAddr  address;
  uint8_t  random[20];
};
constexpr uint32_t GC_CONNECTED_BYTES = 52;
void GcConnectedWrite(const GcConnectedRecord& record, uint8_t out[GC_CONNECTED_BYTES]);
bool GcConnectedRead(const void* data, uint32_t bytes, GcConnectedRecord* record);

constexpr uint32_t GC_AUTH_PREAMBLE_BYTES = 16;
constexpr uint32_t GC_MAX_PREAMBLE_BYTES  = 256;
constexpr unsigned GC_DEFAULT_PORT        = 6112;

// GcConnGetStatus results.
enum : int32_t {
  GC_STATUS_PENDING    = -1,
  GC_STATUS_NO_ADDRESS = 26,
  GC_STATUS_FAILED     = 58,
};

// Posts go to the active event context (the game context).
void GcConnInit(unsigned port);
void GcConnInitWithContext(unsigned port, EventContext* context);
// Selection 0 is the authentication server list; 1 keeps the current one.
// True when the selection changed.
bool GcConnSelect(uint32_t selection, const ExeAddr* preferred);
// An explicit authentication server: the only entry of the address list
// (none: the built-in name again).
void GcConnSetExplicitServer(const ExeAddr* address);
void GcConnOpen(uint32_t protocol, const ExeAddr* address, const void* preamble, uint32_t preambleBytes);
void GcConnDisconnect(uint32_t protocol);
int32_t GcConnGetStatus();
void GcConnShutdown();
// Waits (at most 10 s) until the platform has delivered its last callback of
// every connection and lookup.
void GcConnWaitIdle();
// The socket of a serial's connection, none when it has none.
ExeSocket* GcConnGetSocket(uint32_t serial);
// The authentication server host name.
void GcConnBuildAuthName(wchar_t* name, unsigned chars);

// Records are posted through this procedure: EventPost to the game context
// unless a test replaces it. Returns nonzero when queued.
typedef int (*GcPostProc)(EventContext* context, uint32_t code, uint32_t key, const void* data, uint32_t bytes);
void GcConnSetPostProc(GcPostProc proc);
