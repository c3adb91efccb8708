#pragma once
// Server records of the game-server client: one per open connection, on the
// game thread, handing each connection event to its protocol's procedure.

#include <cstdint>

struct ExeSocket;
struct EventHdr;

enum : uint32_t {
  GC_SRV_CONNECT_FAILED = 0,
  GC_SRV_CONNECTED      = 1,  // data: the GcConnectedRecord bytes
  GC_SRV_DISCONNECTED   = 2,
  GC_SRV_CLOSED         = 3,  // the record goes away
  GC_SRV_DATA           = 4,
};

// A result of 0 for codes 1 and 4 disconnects the socket. slot is the
// protocol's own word of the server record.
typedef uint32_t (*GcSrvProtocolProc)(uint32_t code, ExeSocket* socket, uint32_t bytes, const void* data,
                                      uintptr_t* slot);
void GcSrvSetProtocolProc(uint32_t protocol, GcSrvProtocolProc proc);
// Runs after every connection-layer record (the transaction queue).
void GcSrvSetAfterEventProc(void (*proc)());

void GcSrvRegister();
void GcSrvUnregister();
void GcSrvEventProc(const EventHdr* hdr, const void* data);
void GcSrvDisconnectAll();
void GcSrvDestroyAll();
uint32_t GcSrvCount();
