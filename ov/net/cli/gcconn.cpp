// Connection layer of the game-server client: lookups, connects with their
// retries, and the socket thread's events posted to the game thread.
#include "ov/net/cli/gcconn.h"

#include <atomic>
#include <cstring>
#include <vector>

#include "base/os/critsect.h"
#include "base/os/exe.h"
#include "base/rtl/cmdline.h"
#include "base/rtl/err.h"
#include "base/rtl/hash.h"
#include "base/rtl/hashbytes.h"
#include "base/rtl/log.h"
#include "base/rtl/propctx.h"
#include "base/rtl/rand.h"
#include "base/services/url.h"
#include "engine/event/event.h"
#include "net/msg/entropy.h"
#include "ov/net/cli/gcconn_internal.h"
#include "ov/param/param.h"

namespace {

// One record stands for a connection over all its attempts: a retry reuses it, so the serial does
// not change. It stays in s_conns until its last reference is released.
struct GcConn {
  CHashLink            link;
  uint32_t             serial = 0;
  uint32_t             protocol = 0;
  uint32_t             selection = 1;
  // Nonzero while a connect is under way: GcConnGetStatus reports pending by it, and Pending
  // cancels by it.
  uint32_t             pendingConnect = 0;
  ExeSocket*           socket = nullptr;
  uint32_t             retries = 0;
  bool                 cancelled = false;  // a cancelled connect is neither retried nor reported
  bool                 closed = false;     // the socket stays named for its server record
  bool                 settled = false;    // the platform is done with it: no callback follows
  ExeAddr              address{};
  // A copy, since a retry sends the same bytes again after the caller's buffer may be gone.
  uint8_t              preamble[GC_MAX_PREAMBLE_BYTES];
  uint32_t             preambleBytes = 0;
  // The first reference belongs to the platform's callbacks and ends in ConnectFailed or Closed.
  // Connected adds one for the server record, which GcConnRelease gives back.
  std::atomic<int32_t> refs{1};
};

constexpr uint32_t kSelectionNone = 1;
constexpr uint32_t kSelectionAuth = 0;
constexpr unsigned kWaitIdleMs = 10000;

// Find, NewConn, Release, ConnectAuth and the callback handlers expect this lock to be held and do
// not take it themselves.
CStaticCritSect        s_lock;
HASH_DECLARE(GcConn, link) s_conns;
EventContext*          s_context;
unsigned               s_port = GC_DEFAULT_PORT;
uint32_t               s_selection = kSelectionNone;
// Bit n is set while the lookup for selection n is under way: selection 0 sets the value 1.
uint32_t               s_lookupMask;
std::vector<ExeAddr>   s_authAddrs;
// All zero bytes mean that no address is preferred.
ExeAddr                s_preferred;
uint32_t               s_authSerial;  // the authentication connection, connecting or open
bool                   s_explicit;
// Connections not yet settled plus lookups not yet answered. Atomic because GcConnWaitIdle polls
// it without the lock.
std::atomic<int32_t>   s_outstanding;
RandSeq                s_rand;
uint32_t               s_lastSerial;
GcPostProc             s_post = EventPost;

bool AddrIsZero(const ExeAddr& a) {
  static const ExeAddr zero{};
  return !memcmp(&a, &zero, sizeof(a));
}

GcConn* Find(uint32_t serial) {
  for (GcConn* c = s_conns.FindFirst(HashDword(serial)); c; c = s_conns.FindNext(c))
    if (c->serial == serial)
      return c;
  return nullptr;
}

// Zero is never handed out, so s_authSerial can use it for "none" and Find(0) finds nothing: after
// 0xFFFFFFFF comes 1. Serials still in the table are skipped.
uint32_t NextSerial() {
  for (;;) {
    s_lastSerial = s_lastSerial == 0xFFFFFFFFu ? 1 : s_lastSerial + 1;
    if (!Find(s_lastSerial))
      return s_lastSerial;
  }
}

// The platform's last callback for a connection: waiting for idle counts
// only what the platform still owes, not the server records' references,
// which are given back after the wait.
void Settle(GcConn* conn) {
  // Closed settles a record whose last reference may go much later in Release, which settles
  // again; the flag keeps the count from dropping twice.
  if (conn->settled)
    return;
  conn->settled = true;
  --s_outstanding;
}

// The last reference removes and frees the record, so a caller must not touch conn after this.
void Release(GcConn* conn) {
  if (--conn->refs)
    return;
  Settle(conn);
  s_conns.Remove(conn);
  delete conn;
}

uint32_t GcConnNotify(ExeSocket* socket, unsigned code, void* record, uintptr_t* owner);

GcConn* NewConn(uint32_t protocol, uint32_t selection, uint32_t retries, const ExeAddr& address,
                const void* preamble, uint32_t preambleBytes) {
  ASSERT(preambleBytes <= GC_MAX_PREAMBLE_BYTES);
  GcConn* conn = new GcConn;
  conn->serial = NextSerial();
  conn->protocol = protocol;
  conn->selection = selection;
  conn->retries = retries;
  conn->address = address;
  memcpy(conn->preamble, preamble, preambleBytes);
  conn->preambleBytes = preambleBytes;
  s_conns.Add(conn, HashDword(conn->serial));
  ++s_outstanding;
  return conn;
}

// First attempts and retries both come through here: all that is passed comes from the record, so
// nothing has to be prepared again.
void StartConnect(GcConn* conn) {
  ExeSockConnect(&conn->pendingConnect, &conn->address, GcConnNotify, conn->serial, conn->preamble,
                 conn->preambleBytes);
}

void ConnectAuth() {
  // One authentication connection at a time: another request while one is
  // connecting or open would only pile up sockets.
  if (s_authSerial || s_authAddrs.empty())
    return;
  uint8_t preamble[GC_AUTH_PREAMBLE_BYTES];
  const uint32_t words[4] = {0x000C0400, BuildGetNumber(), ProgramGetId(), 4};
  // Low byte first whatever the host's byte order: 0x000C0400 goes out as 00 04 0C 00.
  for (unsigned i = 0; i < 16; ++i)
    preamble[i] = (uint8_t)(words[i / 4] >> 8 * (i % 4));
  const ExeAddr* address = nullptr;
  // The preferred address counts only when the list contains it; otherwise a random entry is taken
  // below.
  for (const ExeAddr& a : s_authAddrs)
    if (!AddrIsZero(s_preferred) && !memcmp(&a, &s_preferred, sizeof(a)))
      address = &a;
  if (!address)
    address = &s_authAddrs[RandSeqNext(&s_rand) % s_authAddrs.size()];
  GcConn* conn = NewConn(GC_PROTOCOL_AUTH, s_selection, 1, *address, preamble, sizeof(preamble));
  s_authSerial = conn->serial;
  StartConnect(conn);
}

struct Pending {
  std::vector<ExeSocket*> sockets;
  std::vector<uint32_t> connects;
  // Runs under the lock and only notes what to end; Act does the ending after the lock is
  // released. The cancelled flag is set here, before the cancel itself, so that a failure reported
  // for it already finds the flag.
  void Gather(uint32_t protocol, bool all) {
    for (GcConn* c = s_conns.Head(); c; c = s_conns.Next(c)) {
      if (!all && c->protocol != protocol)
        continue;
      if (c->socket && !c->closed)
        sockets.push_back(c->socket);
      if (c->pendingConnect) {
        c->cancelled = true;
        connects.push_back(c->pendingConnect);
      }
    }
  }
  // Outside the lock: the platform may call back into the notify procedure.
  void Act() {
    for (ExeSocket* s : sockets)
      ExeSockDisconnect(s, true);
    for (uint32_t id : connects)
      ExeSockCancelConnect(GcConnNotify, id);
  }
};

// An answer for a selection that has since been replaced is dropped. An empty answer opens nothing
// but is still posted, so the game thread learns that the lookup has ended.
void GcConnLookupDone(uint32_t value, const wchar_t*, unsigned count, const ExeAddr* addrs) {
  {
    CCritSectScope lock(&s_lock);
    s_lookupMask &= ~(1u << value);
    if (value == s_selection && s_context) {
      s_authAddrs.assign(addrs, addrs + count);
      ConnectAuth();
      GcConnPost(GC_EVENT_LOOKUP_DONE, 0, nullptr, 0);
    }
  }
  // Comes last, after the lock is released, because GcConnWaitIdle may return as soon as the count
  // reaches zero.
  --s_outstanding;
}

uint32_t ConnectFailed(GcConn* conn) {
  // Cleared first so that no way out leaves a dead serial blocking ConnectAuth; the retry below
  // sets it again.
  if (conn->serial == s_authSerial)
    s_authSerial = 0;
  conn->pendingConnect = 0;
  if (s_context && !conn->cancelled) {
    // Counts the attempts still left: an authentication connect starts with 1 and so tries twice,
    // a game connect starts with 2 and tries three times.
    if (conn->retries) {
      --conn->retries;
      LogMsg(2, "Retrying %s server connection", conn->protocol == GC_PROTOCOL_AUTH ? "auth" : "game");
      if (conn->protocol == GC_PROTOCOL_AUTH)
        s_authSerial = conn->serial;
      StartConnect(conn);
      return 0;
    }
    uint8_t payload[4] = {(uint8_t)conn->protocol, 0, 0, 0};
    GcConnPost(GC_EVENT_CONNECT_FAILED, 0, payload, 4);
  }
  // A final failure also drops the preference, so the next authentication connect picks at random
  // unless GcConnSelect names an address again.
  memset(&s_preferred, 0, sizeof(s_preferred));
  Settle(conn);
  Release(conn);
  return 0;
}

// Returning 0 turns the socket down. The owner word is written before that can happen, so the
// later close notice still finds the record and releases it.
uint32_t Connected(GcConn* conn, ExeSocket* socket, uintptr_t* owner) {
  conn->socket = socket;
  conn->pendingConnect = 0;
  *owner = conn->serial;
  if (!s_context)
    return 0;
  GcConnectedRecord record{conn->serial, conn->protocol, conn->address, {}};
  EntropyGet(sizeof(record.random), record.random);
  uint8_t payload[GC_CONNECTED_BYTES];
  GcConnectedWrite(record, payload);
  // The server record's reference is taken before the game thread can see
  // the record, and given back when the post fails.
  ++conn->refs;
  if (GcConnPost(GC_EVENT_CONNECTED, 0, payload, sizeof(payload)))
    return 1;
  --conn->refs;
  return 0;
}

// Only the platform's reference ends here. A server record may still hold the connection and
// release it later by its serial.
uint32_t Closed(GcConn* conn) {
  if (conn->serial == s_authSerial)
    s_authSerial = 0;
  conn->closed = true;
  if (s_context)
    GcConnPost(GC_EVENT_DISCONNECTED, conn->serial, nullptr, 0);
  Settle(conn);
  Release(conn);
  return 0;
}

uint32_t Data(GcConn* conn, ExeSockDataRecord* record) {
  record->consumed = record->bytes;
  if (!s_context)
    return 0;
  const uint8_t* p = record->data;
  uint32_t bytes = record->bytes;
  // Splits what exceeds one record: EVENT_APP_MAX_BYTES + 10 bytes become a full record and one of
  // 10 bytes. Testing at the end means that zero bytes still post one empty record.
  do {
    uint32_t chunk = bytes < EVENT_APP_MAX_BYTES ? bytes : EVENT_APP_MAX_BYTES;
    if (!GcConnPost(GC_EVENT_DATA, conn->serial, p, chunk))
      return 0;
    p += chunk;
    bytes -= chunk;
  } while (bytes);
  return 1;
}

uint32_t GcConnNotify(ExeSocket* socket, unsigned code, void* record, uintptr_t* owner) {
  CCritSectScope lock(&s_lock);
  uint32_t serial = 0;
  // The owner word holds the serial only once Connected has written it, so the two connect results
  // take it from the connect parameter instead.
  if (code == EXE_SOCK_CONNECT_FAILED || code == EXE_SOCK_CONNECTED)
    serial = static_cast<ExeSockConnectRecord*>(record)->param;
  else if (owner)
    serial = (uint32_t)*owner;
  GcConn* conn = Find(serial);
  if (!conn)
    return 0;
  switch (code) {
    case EXE_SOCK_CONNECT_FAILED:
      return ConnectFailed(conn);
    case EXE_SOCK_CONNECTED:
      return Connected(conn, socket, owner);
    case EXE_SOCK_CLOSED:
      return Closed(conn);
    case EXE_SOCK_DATA:
      return Data(conn, static_cast<ExeSockDataRecord*>(record));
    default:
      return 1;
  }
}

}  // namespace

// Integers are stored low byte first at 0 and 4, the address at 8 and the random bytes at 32,
// which leaves 24 bytes of room for the address and ends at 52.
void GcConnectedWrite(const GcConnectedRecord& record, uint8_t out[GC_CONNECTED_BYTES]) {
  for (unsigned i = 0; i < 4; ++i) {
    out[i] = (uint8_t)(record.serial >> 8 * i);
    out[4 + i] = (uint8_t)(record.protocol >> 8 * i);
  }
  memcpy(out + 8, &record.address, sizeof(record.address));
  memcpy(out + 32, record.random, sizeof(record.random));
}

bool GcConnectedRead(const void* data, uint32_t bytes, GcConnectedRecord* record) {
  if (bytes != GC_CONNECTED_BYTES)
    return false;
  const uint8_t* p = static_cast<const uint8_t*>(data);
  // The top byte is widened to unsigned before the shift, as a value of 0x80 or more would
  // otherwise reach the sign bit of an int.
  record->serial = p[0] | p[1] << 8 | p[2] << 16 | (uint32_t)p[3] << 24;
  record->protocol = p[4] | p[5] << 8 | p[6] << 16 | (uint32_t)p[7] << 24;
  memcpy(&record->address, p + 8, sizeof(record->address));
  memcpy(record->random, p + 32, sizeof(record->random));
  return true;
}

void GcConnInit(unsigned port) { GcConnInitWithContext(port, EventContextGetActive()); }

// Leaves the connection table, the outstanding count and the last serial alone, so a late callback
// of an earlier connection does not match a new one.
void GcConnInitWithContext(unsigned port, EventContext* context) {
  CCritSectScope lock(&s_lock);
  s_context = context;
  s_port = port;
  s_lookupMask = 0;
  s_authAddrs.clear();
  memset(&s_preferred, 0, sizeof(s_preferred));
  s_authSerial = 0;
  s_explicit = false;
  uint32_t seed = 0;
  EntropyGet32(&seed);
  RandSeqInit(&s_rand, seed);
  s_selection = kSelectionNone;
}

void GcConnBuildAuthName(wchar_t* name, unsigned chars) {
  unsigned flags = ParamGetFlag(PARAM_FLAG_FQDN) ? (unsigned)DNS_NAME_QUALIFIED : 0u;
  DnsNameBuild(DNS_BASE_GAME, L"Auth", 1, ProgramGetId(), chars, name, flags);
}

bool GcConnSelect(uint32_t selection, const ExeAddr* preferred) {
  Pending pending;
  bool changed = false;
  {
    CCritSectScope lock(&s_lock);
    // Passing 1 never counts as a change, so it asks for a connect with the selection already in
    // force.
    if (selection != s_selection && selection != kSelectionNone) {
      s_selection = selection;
      // Frees the slot at once, so ConnectAuth below can start the new connection before the old
      // one is ended by Act.
      s_authSerial = 0;
      pending.Gather(GC_PROTOCOL_AUTH, false);
      if (!s_explicit)
        s_authAddrs.clear();
      changed = true;
    }
    if (!s_explicit) {
      if (preferred)
        s_preferred = *preferred;
      else
        memset(&s_preferred, 0, sizeof(s_preferred));
    }
    // Known addresses connect right away. Without them a lookup is started, unless one for this
    // selection is already running, and GcConnLookupDone connects later.
    if (!s_authAddrs.empty()) {
      ConnectAuth();
    } else if (!(s_lookupMask & (1u << (s_selection & 31)))) {
      uint32_t dns = s_selection;
      switch (dns) {
        case kSelectionAuth:
          break;
        default:
          ASSERT_NO_DEFAULT(dns);
      }
      s_lookupMask |= 1u << s_selection;
      wchar_t name[128];
      GcConnBuildAuthName(name, 128);
      // Counted before the lookup starts, because its callback takes the count back.
      ++s_outstanding;
      uint32_t id;
      ExeAddrLookup(&id, GcConnLookupDone, name, s_port, s_selection);
    }
  }
  pending.Act();
  return changed;
}

void GcConnSetExplicitServer(const ExeAddr* address) {
  CCritSectScope lock(&s_lock);
  s_explicit = address != nullptr;
  if (address)
    s_authAddrs.assign(1, *address);
  else
    s_authAddrs.clear();
  memset(&s_preferred, 0, sizeof(s_preferred));
}

// During event playback nothing is opened and nothing is reported.
void GcConnOpen(uint32_t protocol, const ExeAddr* address, const void* preamble, uint32_t preambleBytes) {
  if (EventIsPlayback())
    return;
  CCritSectScope lock(&s_lock);
  ExeAddr withPort = *address;
  // The caller's port is replaced by the one given at init: an address with port 1234 is connected
  // on 6112 if that was the init port.
  ExeAddrSetPort(&withPort, s_port);
  StartConnect(NewConn(protocol, kSelectionNone, 2, withPort, preamble, preambleBytes));
}

void GcConnDisconnect(uint32_t protocol) {
  Pending pending;
  {
    CCritSectScope lock(&s_lock);
    pending.Gather(protocol, false);
  }
  pending.Act();
}

// A running lookup or authentication connect comes first; after that only the address list decides
// the result.
int32_t GcConnGetStatus() {
  CCritSectScope lock(&s_lock);
  if (s_lookupMask)
    return GC_STATUS_PENDING;
  if (s_authSerial) {
    GcConn* conn = Find(s_authSerial);
    if (conn && conn->pendingConnect)
      return GC_STATUS_PENDING;
  }
  return s_authAddrs.empty() ? GC_STATUS_NO_ADDRESS : GC_STATUS_FAILED;
}

void GcConnShutdown() {
  ExeSockCancelConnect(GcConnNotify, 0);
  ExeAddrCancelLookup(GcConnLookupDone, 0);
  Pending pending;
  {
    CCritSectScope lock(&s_lock);
    // From here on callbacks still settle and release their records but post nothing, and failed
    // connects are not retried.
    s_context = nullptr;
    pending.Gather(0, true);
  }
  pending.Act();
}

// Call GcConnShutdown first, as the assertion demands: with a context still set, new connects
// could keep the count up.
void GcConnWaitIdle() {
  {
    CCritSectScope lock(&s_lock);
    ASSERT(!s_context);
  }
  // Counts the time slept, not the clock: 1000 sleeps of 10 ms reach the limit, which is logged
  // and ends the wait without an error to the caller.
  for (unsigned waited = 0; s_outstanding > 0; waited += 10) {
    if (waited >= kWaitIdleMs) {
      LogMsg(2, "GcConnWaitIdle: %d connection records or lookups left after %u ms", (int)s_outstanding,
             kWaitIdleMs);
      return;
    }
    ExeSleep(10);
  }
}

ExeSocket* GcConnGetSocket(uint32_t serial) {
  CCritSectScope lock(&s_lock);
  GcConn* conn = Find(serial);
  return conn ? conn->socket : nullptr;
}

// Null brings EventPost back.
void GcConnSetPostProc(GcPostProc proc) { s_post = proc ? proc : EventPost; }

void GcConnRelease(uint32_t serial) {
  CCritSectScope lock(&s_lock);
  if (GcConn* conn = Find(serial))
    Release(conn);
}

EventContext* GcConnGetContext() {
  CCritSectScope lock(&s_lock);
  return s_context;
}

// Takes no lock of its own; the callbacks call it with s_lock held and check the context before.
int GcConnPost(uint32_t code, uint32_t key, const void* data, uint32_t bytes) {
  return s_post(s_context, code, key, data, bytes);
}
