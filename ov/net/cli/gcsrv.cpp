// Server records: the game thread's side of the connection layer.
#include "ov/net/cli/gcsrv.h"

#include <cstring>

#include "base/os/exe.h"
#include "base/rtl/err.h"
#include "base/rtl/hash.h"
#include "base/rtl/hashbytes.h"
#include "base/rtl/log.h"
#include "engine/event/event.h"
#include "ov/net/cli/gcconn.h"
#include "ov/net/cli/gcconn_internal.h"

namespace {

// Keeps one entry per open connection, hashed by serial, and passes connection events to the
// procedure registered for its protocol. GcSrvEventProc creates the entry on the connected event,
// with the procedure registered at that moment, so procedures must be set first. Later events find
// the entry by serial and hand over its slot by address, a word the procedure can use for its own
// state. A disconnect only posts a close event, and handling that one deletes the entry.
struct GcSrv {
  CHashLink         link;
  uint32_t          serial = 0;
  ExeSocket*        socket = nullptr;
  uintptr_t         slot = 0;
  GcSrvProtocolProc proc = nullptr;
};

HASH_DECLARE(GcSrv, link) s_servers;
GcSrvProtocolProc s_procs[4];
void (*s_afterEvent)();

GcSrv* Find(uint32_t serial) {
  // Different serials may share a hash, so each candidate's serial is compared.
  for (GcSrv* s = s_servers.FindFirst(HashDword(serial)); s; s = s_servers.FindNext(s))
    if (s->serial == serial)
      return s;
  return nullptr;
}

GcSrvProtocolProc ProcOf(uint32_t protocol) {
  switch (protocol) {
    case GC_PROTOCOL_GAME:
    case GC_PROTOCOL_AUTH:
      return s_procs[protocol];
    default:
      ASSERT_NO_DEFAULT(protocol);
  }
}

// A missing procedure yields 0, which the connected and data events treat as a refusal and answer
// by disconnecting.
uint32_t Call(GcSrvProtocolProc proc, uint32_t code, ExeSocket* socket, uint32_t bytes, const void* data,
              uintptr_t* slot) {
  if (proc)
    return proc(code, socket, bytes, data, slot);
  LogMsg(2, "GcSrv: no protocol procedure for event %u", code);
  return 0;
}

void Destroy(GcSrv* srv) {
  // The procedure hears of the close first, while socket and slot are still valid; the entry is
  // unlinked before it is deleted.
  Call(srv->proc, GC_SRV_CLOSED, srv->socket, 0, nullptr, &srv->slot);
  GcConnRelease(srv->serial);
  s_servers.Remove(srv);
  delete srv;
}

// Lowest byte first: 78 56 34 12 gives 0x12345678. The cast keeps a high top byte from being
// shifted into the sign bit of an int.
uint32_t Le32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | (uint32_t)p[3] << 24; }

}  // namespace

void GcSrvSetProtocolProc(uint32_t protocol, GcSrvProtocolProc proc) {
  ASSERT(protocol < 4);
  s_procs[protocol] = proc;
}

void GcSrvSetAfterEventProc(void (*proc)()) { s_afterEvent = proc; }

void GcSrvRegister() { EventSetHandler(EVENT_APP, GcSrvEventProc, 1); }
void GcSrvUnregister() { EventRemoveHandler(EVENT_APP, GcSrvEventProc); }

void GcSrvEventProc(const EventHdr* hdr, const void* data) {
  if (hdr->bytes < sizeof(EventAppHead))
    return;
  EventAppHead head;
  memcpy(&head, data, sizeof(head));
  // The test relies on the event codes being consecutive. Codes in the range without a case below
  // are still claimed through stop and still reach s_afterEvent.
  if (head.code < GC_EVENT_CONNECT_FAILED || head.code > GC_EVENT_LOOKUP_DONE)
    return;
  if (hdr->stop)
    *hdr->stop = 1;
  const uint8_t* payload = static_cast<const uint8_t*>(data) + sizeof(head);
  uint32_t bytes = head.bytes;
  switch (head.code) {
    case GC_EVENT_CONNECT_FAILED:
      // No entry exists for a failed connect, so the procedure gets a null socket and a null slot.
      if (bytes >= 4)
        Call(ProcOf(Le32(payload)), GC_SRV_CONNECT_FAILED, nullptr, 0, nullptr, nullptr);
      break;
    case GC_EVENT_CONNECTED: {
      GcConnectedRecord record;
      if (!GcConnectedRead(payload, bytes, &record))
        break;
      GcSrv* srv = new GcSrv;
      srv->serial = record.serial;
      // Playback has no live socket, so procedures must accept null, and the disconnects below are
      // skipped.
      srv->socket = EventIsPlayback() ? nullptr : GcConnGetSocket(record.serial);
      srv->proc = ProcOf(record.protocol);
      s_servers.Add(srv, HashDword(srv->serial));
      // A refused connection keeps its entry until its close event arrives.
      if (!Call(srv->proc, GC_SRV_CONNECTED, srv->socket, bytes, payload, &srv->slot) && srv->socket)
        ExeSockDisconnect(srv->socket, true);
      break;
    }
    case GC_EVENT_DISCONNECTED:
      if (GcSrv* srv = Find(head.key)) {
        Call(srv->proc, GC_SRV_DISCONNECTED, srv->socket, 0, nullptr, &srv->slot);
        GcConnPost(GC_EVENT_CLOSE, head.key, nullptr, 0);
      } else {
        LogMsg(2, "GcSrv: disconnect of unknown connection %u dropped", head.key);
      }
      break;
    case GC_EVENT_CLOSE:
      if (GcSrv* srv = Find(head.key))
        Destroy(srv);
      else
        LogMsg(2, "GcSrv: close of unknown connection %u dropped", head.key);
      break;
    case GC_EVENT_DATA:
      if (GcSrv* srv = Find(head.key)) {
        if (!Call(srv->proc, GC_SRV_DATA, srv->socket, bytes, payload, &srv->slot) && srv->socket)
          ExeSockDisconnect(srv->socket, true);
      } else {
        LogMsg(2, "GcSrv: data of unknown connection %u dropped", head.key);
      }
      break;
    default:
      break;
  }
  if (s_afterEvent)
    s_afterEvent();
}

void GcSrvDisconnectAll() {
  // Entries stay in the table; only the sockets are told to disconnect.
  for (GcSrv* srv = s_servers.Head(); srv; srv = s_servers.Next(srv))
    if (srv->socket)
      ExeSockDisconnect(srv->socket, true);
}

void GcSrvDestroyAll() {
  // Takes the head anew each time, because Destroy frees the entry that a next pointer would be
  // read from.
  while (GcSrv* srv = s_servers.Head())
    Destroy(srv);
}

uint32_t GcSrvCount() {
  uint32_t n = 0;
  for (GcSrv* srv = s_servers.Head(); srv; srv = s_servers.Next(srv))
    ++n;
  return n;
}
