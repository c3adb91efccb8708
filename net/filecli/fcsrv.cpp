// File servers: lookups, connections, selection of the current server and
// the file-server protocol.
//
// Calls into the request side happen with the server lock released: entry
// points collect them and make them after leaving the lock; a completed file
// and a cancel reply are handed over at once, between leaving and entering
// the lock again, so that they keep their order with the packets around them.
#include "net/filecli/fcsrv.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <functional>
#include <list>
#include <unordered_map>
#include <vector>

#include "base/os/addr.h"
#include "base/os/clock.h"
#include "base/os/critsect.h"
#include "base/os/exe.h"
#include "base/os/timer.h"
#include "base/rtl/err.h"
#include "base/rtl/log.h"
#include "base/rtl/mem.h"
#include "base/rtl/propctx.h"
#include "base/rtl/rand.h"
#include "base/services/profile.h"
#include "base/services/url.h"
#include "net/filecli/fcapi.h"

namespace {

enum : uint32_t {
  NAME_COUNT = 12,
  GROUP_COUNT = 3,
  // One past the last group index, so it can never index s_groups; Connect turns it into a loop
  // over every group from 0.
  GROUP_ALL = 3,
  // Limits attempts under way in all groups together; a connection that is established no longer
  // counts.
  MAX_CONNECTS = 5,
  // Limits attempts and open connections of one group together, because s_groupConnects falls only
  // when an attempt fails or a connection closes.
  MAX_GROUP_CONNECTS = 2,

  SRV_READY = 1,
  SRV_SWITCH_PORT = 4,

  HEADER_BYTES = 4,
  // The 4 header bytes plus 0x8000 bytes of content.
  MAX_PACKET = 32772,
  // Packets up to this length are handled straight from the received block; longer ones are first
  // gathered in FcSrv::reasm.
  IN_PLACE_PACKET = 1460,
  FIRST_SEQUENCE = 0xF1,
  OPENING_BYTES = 21,

  PKT_IGNORED = 1,
  PKT_HELLO = 2,
  PKT_REQUEST = 3,
  PKT_HEADER = 5,
  PKT_DATA = 6,
  PKT_ACK = 7,
  PKT_KEEPALIVE = 8,
  PKT_IGNORED_CURRENT = 9,
  PKT_CANCEL = 15,
  PKT_WINDOW = 16,

  WINDOW_MIN = 512,
  WINDOW_MAX = 0x8000,
  TIMER_MS = 300,
  KEEPALIVE_MS = 300000,
  SILENCE_MS = 360000,
  SILENCE_BUSY_MS = 30000,
  HELLO_MS = 30000,  // a connection with no hello by then is dropped
  LOOKUP_MS = 30000,
  GROUP_ATTEMPT_MS = 5000,
  SERVER_ATTEMPT_MS = 10000,
  // Counted in timer ticks: 17 * 300 ms, so a changed port is written about 5 seconds later.
  PORT_COUNTDOWN = 17,
  STOP_LIMIT_MS = 10000,
  // Failed attempts in a row (one on each port) after which a server no
  // longer counts as reachable; it is still tried again.
  GIVE_UP_FAILURES = 2,
};

// Maps a name index to its group: names 0 and 3-5 feed group 0, names 1 and 9-11 group 1, names 2
// and 6-8 group 2.
const uint32_t s_dns2dc[NAME_COUNT] = {0, 1, 2, 0, 0, 0, 2, 2, 2, 1, 1, 1};
// A server that failed is tried next on the other port of this pair: the
// configured port and 80 (6112 and 80 when 80 is configured), so that a
// configured port is not lost after one failure.
uint32_t s_ports[2] = {FCSRV_DEFAULT_PORT, 80};
// Indexed by s_windowMode, like s_turnMs: mode 0 starts with 16384 bytes and a 10 s turn, mode 1
// with 512 bytes and 500 ms.
const uint32_t s_windowInit[2] = {0x4000, 512};
const uint32_t s_turnMs[2] = {10000, 500};

// One server address. It is created by LookupDone, sits in one group list and in s_bySerial,
// survives reconnects and is deleted only by FcSrvStop. Sockets refer to it by serial rather than
// by pointer, so a late notification for a deleted server finds nothing instead of freed memory.
struct FcSrv {
  uint32_t serial;
  ExeAddr  addr;
  uint32_t group;
  uint32_t flags = 0;
  // Milliseconds from the start of the attempt to the hello, so the time to connect is included.
  uint32_t latency = 0;
  // Nonzero while an attempt is under way; FcSrvStop does not delete the server before it is zero.
  uint32_t pendingConnect = 0;
  // Also set by Close, so the waiting times in Connect run from the end of a connection as well as
  // from the start of an attempt.
  uint32_t lastAttempt;
  uint32_t failures = 0;  // attempts in a row that ended before a hello
  ExeSocket* socket = nullptr;
  bool     closing = false;  // closed by this side; the socket's close is to come
  // File data bytes received since the last acknowledgement.
  uint32_t unacked = 0;
  uint32_t lastReceive = 0, lastActivity = 0;
  uint32_t hello[3] = {};  // program file id, table file id, spare
  // BumpSequence advances sendSeq only when both are equal, so it is at most one ahead: a turn the
  // server has not answered yet.
  uint8_t  sendSeq = FIRST_SEQUENCE, recvSeq = FIRST_SEQUENCE;
  // Lengths of the current run of quick or slow replies; NewTurn lets at most one of them be
  // nonzero.
  uint32_t fast = 0, slow = 0;
  uint32_t turnStart = 0;
  // The window the server was last told, which can differ from the one wanted for the current
  // mode.
  uint32_t advertised = 0x4000;
  uint32_t windows[2] = {0x4000, 512};
  std::vector<uint8_t> reasm;  // allocated on first need
  // A nonzero reasmFill means a long packet is being gathered; reasmEnd is its full length.
  uint32_t reasmFill = 0, reasmEnd = 0;
};

// The one file being received. The data buffer belongs to this module until FinishTransfer hands
// it to the request side.
struct Transfer {
  bool     active = false;
  uint32_t fileId = 0, outputBytes = 0, compressedBytes = 0, crc = 0, received = 0;
  uint8_t* data = nullptr;
};

CCritSect* Lock() {
  static CStaticCritSect s_lock;
  return &s_lock;
}

bool s_shutting;
uint32_t s_hostFlags;
uint32_t s_windowMode;
// While set, finished files are not acknowledged at once but only when the window is full, and the
// silence limit is 30 s instead of 6 minutes.
bool s_busy;
FcSrv* s_curr;
uint32_t s_port = FCSRV_DEFAULT_PORT;
uint32_t s_portCountdown;
uint32_t s_lookupPending;  // bit per name
// A name whose bit is set is not looked up again until FcSrvStop clears the bits.
uint32_t s_resolved;       // bit per name
uint32_t s_lookupIds[NAME_COUNT];
uint32_t s_lastLookup;
bool s_lookedUp;
uint32_t s_connects;
uint32_t s_groupConnects[GROUP_COUNT];
uint32_t s_byteTotal;
Transfer s_transfer;
// Each list is kept in order of use: Connect moves the server it tries to the back, so the servers
// of a group take turns.
std::list<FcSrv*> s_groups[GROUP_COUNT];
std::unordered_map<uint32_t, FcSrv*> s_bySerial;
uint32_t s_nextSerial = 1;
ExeTimer* s_timer;
HArchive s_archive;

// Calls into the request side, made once the lock is left.
typedef std::vector<std::function<void()>> Outbox;

// Keeps the order of queuing, so when the current server is replaced, the reset to 0, 0, 0 arrives
// before the new server's ids.
void RunOutbox(Outbox* out) {
  for (auto& call : *out)
    call();
  out->clear();
}

uint32_t Now() { return ExeTimeGetMs(); }
// The signed difference survives the wrap of the millisecond clock: from 0xFFFFFFF0 to 0x10 is 32.
int32_t Since(uint32_t t) { return (int32_t)(Now() - t); }

// Writes the low byte first, byte by byte, so neither alignment nor the machine's byte order
// matters.
void PutWord(uint8_t* p, uint32_t v) {
  p[0] = (uint8_t)v;
  p[1] = (uint8_t)(v >> 8);
  p[2] = (uint8_t)(v >> 16);
  p[3] = (uint8_t)(v >> 24);
}
uint32_t GetWord(const uint8_t* p) {
  return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}
// The length includes the 4 header bytes.
void PutHeader(uint8_t* p, uint8_t seq, uint8_t type, uint16_t length) {
  p[0] = seq;
  p[1] = type;
  p[2] = (uint8_t)length;
  p[3] = (uint8_t)(length >> 8);
}

// Drops the data silently when there is no socket or the connection is already closing, so callers
// need not check.
void Send(FcSrv* srv, const void* data, uint32_t bytes) {
  if (srv->socket && !srv->closing)
    ExeSockSend(srv->socket, data, bytes);
}

void SendWindow(FcSrv* srv, uint32_t window) {
  uint8_t p[12];
  PutHeader(p, srv->sendSeq, PKT_WINDOW, 12);
  PutWord(p + 4, 4);
  PutWord(p + 8, window);
  srv->advertised = window;
  Send(srv, p, sizeof(p));
}

// Clears the count of unacknowledged bytes, so the 8 bytes written to p must really be sent.
void MakeAck(FcSrv* srv, uint8_t* p) {
  PutHeader(p, srv->sendSeq, PKT_ACK, 8);
  PutWord(p + 4, srv->unacked);
  srv->unacked = 0;
}

// Starts a new turn only if the server has answered the last one; otherwise the packet joins the
// open turn and its start time stays. With both at 0xF1, sendSeq becomes 0xF2, and the first
// packet numbered 0xF2 from the server ends the measurement in NewTurn.
void BumpSequence(FcSrv* srv) {
  if (srv->sendSeq == srv->recvSeq) {
    ++srv->sendSeq;
    srv->turnStart = Now();
  }
}

// The default port stands when there is no archive, no stored file, no such key, or a value
// outside 1 to 65535.
void ReadPort() {
  s_port = FCSRV_DEFAULT_PORT;
  if (!s_archive)
    return;
  HFile file = FileOpenIdStream(s_archive, 1, 0, FILE_OPEN_READ, nullptr);
  if (!file)
    return;
  uint32_t bytes = 0;
  const void* data = FileReadAll(file, &bytes);
  if (data) {
    HProfile profile = ProfileCreate();
    ProfileAddBytes(profile, bytes, data);
    s_port = ProfileGetUnsigned(profile, L"File", L"ClientPort", FCSRV_DEFAULT_PORT);
    HandleClose(profile);
    FileFreeBuffer(file, data);
    if (!s_port || s_port > 0xFFFF) {
      LogMsg(2, "FcSrv: stored file-server port %u is no port; using %u", s_port, FCSRV_DEFAULT_PORT);
      s_port = FCSRV_DEFAULT_PORT;
    }
  }
  FileClose(file);
}

// Stores the port in archive file 1, keeping everything else the profile holds.
void WritePort() {
  if (!s_archive)
    return;
  // The stored text is loaded first because the write below replaces the file with whatever this
  // profile holds.
  HProfile profile = ProfileCreate();
  if (HFile file = FileOpenIdStream(s_archive, 1, 0, FILE_OPEN_READ, nullptr)) {
    uint32_t bytes = 0;
    if (const void* data = FileReadAll(file, &bytes)) {
      ProfileAddBytes(profile, bytes, data);
      FileFreeBuffer(file, data);
    }
    FileClose(file);
  }
  ProfileSetUnsigned(profile, L"File", L"ClientPort", s_port);
  CArray<uint8_t> text;
  ProfileWrite(profile, &text);
  HandleClose(profile);
  HFile out = FileOpenIdStream(s_archive, 1, 0, FILE_OPEN_WRITE, nullptr);
  if (!out || !FileWriteAll(out, text.Ptr(), text.Count()))
    LogMsg(2, "FcSrv: the file-server port %u could not be stored", s_port);
  FileClose(out);
}

// Later lookups use the new port at once. A countdown already running is not restarted, so several
// changes within it lead to one write, with the last port.
void TakePort(FcSrv* srv) {
  uint32_t port = ExeAddrGetPort(&srv->addr);
  if (port == s_port)
    return;
  s_port = port;
  if (!s_portCountdown)
    s_portCountdown = PORT_COUNTDOWN;
}

// The server's address and port for log lines.
void LogServer(const char* what, const FcSrv* srv) {
  wchar_t text[64];
  ExeAddrToString(&srv->addr, text, 64, 1);
  LogMsg(1, "FcSrv: %s %ls (group %u)", what, text, srv->group);
}

// A protocol fault of a server's connection, which then closes.
void LogFault(const FcSrv* srv, const char* format, ...) {
  char what[160];
  va_list args;
  va_start(args, format);
  vsnprintf(what, sizeof(what), format, args);
  va_end(args);
  wchar_t text[64];
  ExeAddrToString(&srv->addr, text, 64, 1);
  LogMsg(2, "FcSrv: file server %ls: %s; closing", text, what);
}

// Only asks for the close: the socket pointer and the group's count stay until EXE_SOCK_CLOSED
// arrives. A second call does nothing.
void Disconnect(FcSrv* srv) {
  if (srv->socket && !srv->closing) {
    srv->closing = true;
    ExeSockDisconnect(srv->socket, true);
  }
}

void AbandonTransfer() {
  MemFree(s_transfer.data);
  s_transfer = Transfer();
}

// Does the bookkeeping only; it neither closes the socket nor picks a successor. Callers end the
// connection first and call Select afterwards. For the current server it also discards the
// unfinished file and tells the request side that there is no server.
void Close(FcSrv* srv, Outbox* out) {
  srv->flags &= ~SRV_READY;
  srv->lastAttempt = Now();
  if (srv == s_curr) {
    s_curr = nullptr;
    AbandonTransfer();
    out->push_back([] { FileCliSetServer(0, 0, 0); });
  }
}

void Select(Outbox* out);

// Starts at most one attempt per group and call, and none while there is a current server. The
// timer calls it again and again, which is what brings about retries once the waiting times are
// over.
void Connect(uint32_t group) {
  if (s_curr || s_shutting)
    return;
  for (uint32_t g = group == GROUP_ALL ? 0 : group; g < GROUP_COUNT && s_connects < MAX_CONNECTS; ++g) {
    if (s_groupConnects[g] < MAX_GROUP_CONNECTS) {
      // One attempt younger than 5 s holds back the whole group, so its servers are tried one
      // after another and not all at once.
      bool recent = false;
      for (FcSrv* srv : s_groups[g])
        if (Since(srv->lastAttempt) < (int32_t)GROUP_ATTEMPT_MS)
          recent = true;
      FcSrv* pick = nullptr;
      if (!recent)
        for (FcSrv* srv : s_groups[g])
          if (!srv->socket && !srv->pendingConnect && Since(srv->lastAttempt) >= (int32_t)SERVER_ATTEMPT_MS) {
            pick = srv;
            break;
          }
      if (pick) {
        // The list is changed only now that the loops over it have ended.
        s_groups[g].remove(pick);
        s_groups[g].push_back(pick);
        pick->lastAttempt = Now();
        // With the pair 6112 and 80, an address on 6112 moves to 80, and one on any other port
        // moves to 6112.
        if (pick->flags & SRV_SWITCH_PORT) {
          pick->flags &= ~SRV_SWITCH_PORT;
          uint32_t port = ExeAddrGetPort(&pick->addr);
          ExeAddrSetPort(&pick->addr, port == s_ports[0] ? s_ports[1] : s_ports[0]);
        }
        ++s_connects;
        ++s_groupConnects[g];
        LogServer("connecting to", pick);
        // From byte 5 on this has the layout of a packet: sequence 0xF1, type 0, length 16, which
        // with the 5 bytes before it makes 21. The program id follows the header.
        uint8_t opening[OPENING_BYTES] = {1, 0, 0, 0, 0, FIRST_SEQUENCE, 0, 16, 0};
        PutWord(opening + 9, ProgramGetId());
        uint32_t id = 0;
        pick->pendingConnect = 1;  // the id arrives below; nonzero meanwhile
        ExeSockConnect(&id, &pick->addr, FcSrvNotify, pick->serial, opening, sizeof(opening));
        // Zero here means the notification already came during the call. Setting the id then would
        // leave an attempt pending that never ends, and FcSrvStop would wait for it.
        if (pick->pendingConnect)
          pick->pendingConnect = id ? id : 1;
      }
    }
    if (group != GROUP_ALL)
      break;
  }
}

// Chooses the ready server with the lowest latency, but may hold off while slower groups still
// have a chance, and gives up a working server only for a clearly better one. Called with the lock
// held; the news for the request side goes to the outbox.
void Select(Outbox* out) {
  if (s_shutting)
    return;
  uint32_t now = Now();
  uint32_t settled = 0;
  FcSrv* best = nullptr;
  for (uint32_t g = 0; g < GROUP_COUNT; ++g) {
    uint32_t n = 0, ready = 0, tried = 0;
    for (FcSrv* srv : s_groups[g]) {
      ++n;
      uint32_t ago = now - srv->lastAttempt;
      if (srv->flags & SRV_READY) {
        ++ready;
        // One being disconnected stays ready until it has closed (so it
        // keeps its port) but is no candidate.
        if (!srv->closing && (!best || srv->latency < best->latency))
          best = srv;
      }
      // An attempt 3001 to 9999 ms old has had its chance. A younger one may still answer, and
      // from 10000 ms on the server is due for another try.
      if ((srv->flags & SRV_READY) || (ago >= 3001 && ago <= 9999))
        ++tried;
    }
    // A group is settled when it has a ready server, has no servers, or has enough tried ones: one
    // of one, otherwise two.
    if (ready || !n || tried >= (n < 2 ? n : 2))
      ++settled;
  }
  if (!best || best == s_curr)
    return;
  // A server below 200 ms is taken at once; a slower one has to wait until all groups are settled.
  if (best->latency >= 200 && settled < GROUP_COUNT)
    return;
  if (s_curr) {
    // Prevents flapping between similar servers. With the current one at 120 ms, a server at 80 ms
    // changes nothing (120 < 130), while one at 70 ms takes over.
    if (s_curr->latency < best->latency + 50)
      return;
    FcSrv* old = s_curr;
    Disconnect(old);
    Close(old, out);
  }
  // Connections that lost are closed. Attempts still pending have no socket yet and go on; their
  // hello brings them back here.
  for (uint32_t g = 0; g < GROUP_COUNT; ++g)
    for (FcSrv* srv : s_groups[g])
      if (srv != best)
        Disconnect(srv);
  s_curr = best;
  LogServer("current server", best);
  // The silence and keep-alive times start with the selection, not with the last packet before it.
  best->lastReceive = best->lastActivity = now;
  if (best->advertised != best->windows[s_windowMode])
    SendWindow(best, best->windows[s_windowMode]);
  TakePort(best);
  // Copied by value because the call runs after the lock is released, when the server's record may
  // have changed or gone.
  uint32_t a = best->hello[0], b = best->hello[1], c = best->hello[2];
  out->push_back([a, b, c] { FileCliSetServer(a, b, c); });
}

FcSrv* FindBySerial(uint32_t serial) {
  auto it = s_bySerial.find(serial);
  return it == s_bySerial.end() ? nullptr : it->second;
}

}  // namespace

namespace {

// New turn: the reply time decides whether the window grows or shrinks.
void NewTurn(FcSrv* srv, uint8_t seq) {
  // Example for mode 0, where t is 10 s: replies within 10 s are quick, from 20 s on slow, and
  // those between end any run. Four quick ones in a row double the window, 16384 to 32768; four
  // slow ones halve it, never below 512.
  srv->recvSeq = seq;
  uint32_t rtt = Now() - srv->turnStart;
  uint32_t t = s_turnMs[s_windowMode];
  uint32_t& window = srv->windows[s_windowMode];
  uint32_t old = window;
  if (rtt <= t && !srv->slow) {
    if (++srv->fast == 4)
      window = window * 2 > WINDOW_MAX ? WINDOW_MAX : window * 2;
  } else if (rtt > t && rtt < 2 * t) {
    srv->fast = srv->slow = 0;
  } else if (rtt >= 2 * t && !srv->fast) {
    if (++srv->slow == 4)
      window = window / 2 < WINDOW_MIN ? WINDOW_MIN : window / 2;
  } else {
    // A quick reply after slow ones, or the reverse, only ends the run; it does not count as the
    // first of a new one.
    srv->fast = srv->slow = 0;
  }
  // The run starts afresh even when the window is already at its limit; in that case nothing is
  // sent.
  if (srv->fast == 4 || srv->slow == 4) {
    srv->fast = srv->slow = 0;
    if (window != old && window != srv->advertised)
      SendWindow(srv, window);
  }
}

// PACKET_GONE means the connection changed while the lock was released: parsing must stop, but the
// server must not go through Close again.
enum PacketResult { PACKET_CLOSE = 0, PACKET_OK = 1, PACKET_GONE = 2 };

// Hands a finished file to the request side with the lock released.
PacketResult FinishTransfer(FcSrv* srv) {
  // The transfer is taken out before the lock is left, so a Close on another thread cannot free
  // the buffer being handed over.
  Transfer t = s_transfer;
  s_transfer = Transfer();
  ExeSocket* socket = srv->socket;
  CritSectLeave(Lock());
  uint32_t kept = FileCliFileReceived(t.fileId, t.crc, t.outputBytes, t.compressedBytes, t.data);
  CritSectEnter(Lock());
  // The pointer is compared with s_curr before srv is read, as the server may be gone by now. The
  // socket test catches the same server selected again over a new connection.
  if (srv != s_curr || srv->socket != socket || srv->closing)
    return PACKET_GONE;
  return kept ? PACKET_OK : PACKET_CLOSE;
}

// Handles one whole packet whose length Receive has checked against the header. Called with the
// lock held, but a completed file and a cancel reply release it for a while, so the callers must
// go by the result.
PacketResult Packet(FcSrv* srv, const uint8_t* p, uint32_t length, Outbox* out) {
  uint32_t type = p[1];
  bool current = srv == s_curr;
  // Packets of the current server only.
  if (!current && (type == PKT_HEADER || type == PKT_DATA || type == PKT_IGNORED_CURRENT || type == PKT_CANCEL)) {
    LogFault(srv, "packet of type %u from a server that is not the current one", type);
    return PACKET_CLOSE;
  }
  switch (type) {
    case PKT_IGNORED:
      if (length < 8) {
        LogFault(srv, "packet of type %u of %u bytes, shorter than 8", type, length);
        return PACKET_CLOSE;
      }
      return PACKET_OK;
    case PKT_HELLO: {
      if (length < 32) {
        LogFault(srv, "hello of %u bytes, shorter than 32", length);
        return PACKET_CLOSE;
      }
      uint32_t spare = GetWord(p + 4), table = GetWord(p + 8), program = GetWord(p + 12);
      // A nonzero word at offset 28 takes precedence over the program file id at offset 12.
      if (GetWord(p + 28))
        program = GetWord(p + 28);
      // Both ids must be nonzero with the top bit clear.
      if (!program || !table || ((program | table) & 0x80000000)) {
        LogFault(srv, "hello names file ids %#x and %#x", program, table);
        return PACKET_CLOSE;
      }
      srv->hello[0] = program;
      srv->hello[1] = table;
      srv->hello[2] = spare;
      srv->flags |= SRV_READY;
      srv->failures = 0;
      srv->latency = Now() - srv->lastAttempt;
      Select(out);
      return PACKET_OK;
    }
    case PKT_HEADER: {
      if (length < 20) {
        LogFault(srv, "file header of %u bytes, shorter than 20", length);
        return PACKET_CLOSE;
      }
      if (s_transfer.active) {
        LogFault(srv, "file header during the transfer of file %#x", s_transfer.fileId);
        return PACKET_CLOSE;
      }
      uint32_t fileId = GetWord(p + 4), output = GetWord(p + 8), compressed = GetWord(p + 12);
      // Checked before the allocation, which is thereby bounded. A compressed size of zero could
      // never complete, since a data packet carries at least one byte.
      if (!fileId || (fileId & 0x80000000) || !output || output > FCARCHIVE_MAX_BYTES || !compressed ||
          compressed > FCARCHIVE_MAX_BYTES) {
        LogFault(srv, "bad file header %#x (%u, %u bytes)", fileId, output, compressed);
        return PACKET_CLOSE;
      }
      s_transfer.active = true;
      s_transfer.fileId = fileId;
      s_transfer.outputBytes = output;
      s_transfer.compressedBytes = compressed;
      s_transfer.crc = GetWord(p + 16);
      s_transfer.received = 0;
      s_transfer.data = static_cast<uint8_t*>(MemAlloc(compressed, 0, __FILE__, __LINE__));
      return PACKET_OK;
    }
    case PKT_DATA: {
      if (length < 5) {
        LogFault(srv, "file data packet of %u bytes, shorter than 5", length);
        return PACKET_CLOSE;
      }
      if (!s_transfer.active) {
        LogFault(srv, "file data packet of %u bytes with no transfer under way", length);
        return PACKET_CLOSE;
      }
      uint32_t n = length - HEADER_BYTES;
      // Written as a subtraction because received never exceeds compressedBytes, so nothing can
      // wrap. With 900 of 1000 bytes received, up to 100 more are accepted.
      if (n > s_transfer.compressedBytes - s_transfer.received) {
        LogFault(srv, "data past the size of file %#x", s_transfer.fileId);
        return PACKET_CLOSE;
      }
      memcpy(s_transfer.data + s_transfer.received, p + HEADER_BYTES, n);
      s_transfer.received += n;
      srv->unacked += n;
      s_byteTotal += n;
      // Comes before the acknowledgement: if the request side does not keep the file, the
      // connection closes without one.
      if (s_transfer.received == s_transfer.compressedBytes) {
        PacketResult r = FinishTransfer(srv);
        if (r != PACKET_OK)
          return r;
      }
      if (!s_busy && !s_transfer.active) {
        uint8_t ack[8];
        MakeAck(srv, ack);
        Send(srv, ack, sizeof(ack));
      } else if (srv->unacked >= srv->windows[s_windowMode]) {
        BumpSequence(srv);
        uint8_t ack[8];
        MakeAck(srv, ack);
        Send(srv, ack, sizeof(ack));
      }
      return PACKET_OK;
    }
    case PKT_IGNORED_CURRENT:
      return PACKET_OK;
    case PKT_CANCEL: {
      if (length < 8) {
        LogFault(srv, "cancel reply of %u bytes, shorter than 8", length);
        return PACKET_CLOSE;
      }
      uint32_t fileId = GetWord(p + 4);
      // Remembered to detect a reconnect while the lock is released, as in FinishTransfer.
      ExeSocket* socket = srv->socket;
      CritSectLeave(Lock());
      FileCliOnCancelReply(fileId);
      CritSectEnter(Lock());
      return srv == s_curr && srv->socket == socket && !srv->closing ? PACKET_OK : PACKET_GONE;
    }
    default:
      LogFault(srv, "packet type %u", type);
      return PACKET_CLOSE;
  }
}

// Consumes whole packets (and a reassembly's pieces); false closes.
bool Receive(FcSrv* srv, const uint8_t* data, uint32_t bytes, uint32_t* consumed, Outbox* out) {
  srv->lastReceive = srv->lastActivity = Now();
  uint32_t pos = 0;
  PacketResult r = PACKET_OK;
  while (r == PACKET_OK) {
    // Continues a long packet begun in an earlier block. Its header and sequence were checked when
    // it began, so these bytes are plain content.
    if (srv->reasmFill) {
      uint32_t take = srv->reasmEnd - srv->reasmFill;
      if (take > bytes - pos)
        take = bytes - pos;
      memcpy(srv->reasm.data() + srv->reasmFill, data + pos, take);
      srv->reasmFill += take;
      pos += take;
      if (srv->reasmFill < srv->reasmEnd)
        break;
      srv->reasmFill = 0;
      r = Packet(srv, srv->reasm.data(), srv->reasmEnd, out);
      continue;
    }
    if (bytes - pos < HEADER_BYTES)
      break;
    const uint8_t* p = data + pos;
    // The cast makes 0 follow 0xFF. NewTurn stores the number at once, so the header of an
    // incomplete packet seen a second time does not count as another turn.
    if (p[0] != srv->recvSeq) {
      if (p[0] != (uint8_t)(srv->recvSeq + 1)) {
        LogFault(srv, "sequence %u, expected %u", p[0], srv->recvSeq);
        r = PACKET_CLOSE;
        break;
      }
      NewTurn(srv, p[0]);
    }
    uint32_t length = (uint32_t)p[2] | (uint32_t)p[3] << 8;
    if (length < HEADER_BYTES || length > MAX_PACKET) {
      LogFault(srv, "packet length %u", length);
      r = PACKET_CLOSE;
      break;
    }
    // Consumes what is there and waits for the rest. Of a 5000-byte packet with 2000 bytes at
    // hand, fill becomes 2000 and end 5000; the next block supplies 3000. The first piece holds at
    // least the header, so reasmFill cannot stay zero.
    if (length > IN_PLACE_PACKET) {
      if (srv->reasm.empty())
        srv->reasm.resize(MAX_PACKET);
      srv->reasmEnd = length;
      uint32_t take = length < bytes - pos ? length : bytes - pos;
      memcpy(srv->reasm.data(), p, take);
      srv->reasmFill = take;
      pos += take;
      if (take == length) {
        srv->reasmFill = 0;
        r = Packet(srv, srv->reasm.data(), length, out);
      }
      continue;
    }
    // A short packet is left unconsumed until all of it is there.
    if (bytes - pos < length)
      break;
    pos += length;
    r = Packet(srv, p, length, out);
  }
  *consumed = r == PACKET_OK ? pos : bytes;
  if (r == PACKET_CLOSE) {
    srv->closing = true;  // the socket layer closes it
    Close(srv, out);
    Select(out);
    return false;
  }
  return r == PACKET_OK || !srv->closing;
}

// Gives back both counts, since no connection came of the attempt. The server's next try uses the
// other port, and the group may go on with another server.
void ConnectFailed(FcSrv* srv, Outbox* out) {
  LogServer("cannot connect to", srv);
  srv->pendingConnect = 0;
  --s_connects;
  --s_groupConnects[srv->group];
  srv->flags |= SRV_SWITCH_PORT;
  ++srv->failures;
  Connect(srv->group);
  Select(out);
}

}  // namespace

// Receives every socket event. The server is found by the serial passed to ExeSockConnect, and
// later by the one stored in *owner. Returning 0 has the connection closed.
uint32_t FcSrvNotify(ExeSocket* socket, unsigned code, void* record, uintptr_t* owner) {
  Outbox out;
  uint32_t keep = 1;
  {
    CCritSectScope lock(Lock());
    switch (code) {
      case EXE_SOCK_CONNECT_FAILED: {
        FcSrv* srv = FindBySerial(static_cast<ExeSockConnectRecord*>(record)->param);
        if (srv && srv->pendingConnect)
          ConnectFailed(srv, &out);
        break;
      }
      case EXE_SOCK_CONNECTED: {
        FcSrv* srv = FindBySerial(static_cast<ExeSockConnectRecord*>(record)->param);
        if (!srv || !srv->pendingConnect) {
          keep = 0;
          break;
        }
        srv->pendingConnect = 0;
        --s_connects;  // the group's count now covers the connection
        *owner = srv->serial;
        srv->socket = socket;
        srv->closing = false;
        // The record is reused from one connection to the next, so everything tied to a connection
        // starts afresh here.
        srv->sendSeq = srv->recvSeq = FIRST_SEQUENCE;
        srv->windows[0] = s_windowInit[0];
        srv->windows[1] = s_windowInit[1];
        // Mode 0's window whatever the current mode is; in mode 1 Select then sees 16384 against
        // 512 and sends the smaller one.
        srv->advertised = s_windowInit[0];
        srv->fast = srv->slow = 0;
        srv->unacked = 0;
        srv->reasmFill = 0;
        srv->lastReceive = srv->lastActivity = srv->turnStart = Now();
        // FcSrvStop may already have gone through its Disconnect loop, so a connection that
        // arrives late is refused here.
        if (s_shutting) {
          srv->closing = true;
          keep = 0;
        }
        break;
      }
      case EXE_SOCK_CLOSED: {
        FcSrv* srv = FindBySerial((uint32_t)*owner);
        ExeSockDelete(socket);
        if (!srv || srv->socket != socket)
          break;
        LogServer("closed", srv);
        srv->socket = nullptr;
        srv->closing = false;
        // A connection that ends without being ready counts as a failed attempt. This is tested
        // before Close, which clears the flag.
        if (!(srv->flags & SRV_READY)) {
          srv->flags |= SRV_SWITCH_PORT;
          ++srv->failures;
        }
        --s_groupConnects[srv->group];
        // Swapping with an empty vector releases the memory; clear() would keep it.
        std::vector<uint8_t>().swap(srv->reasm);
        srv->reasmFill = 0;
        Close(srv, &out);
        Connect(srv->group);
        Select(&out);
        break;
      }
      case EXE_SOCK_DATA: {
        ExeSockDataRecord* data = static_cast<ExeSockDataRecord*>(record);
        FcSrv* srv = FindBySerial((uint32_t)*owner);
        if (!srv || srv->socket != socket || srv->closing) {
          // Late data is reported as consumed and thereby discarded.
          data->consumed = data->bytes;
          keep = 0;
          break;
        }
        keep = Receive(srv, data->data, data->bytes, &data->consumed, &out) ? 1 : 0;
        break;
      }
      default:
        break;
    }
  }
  RunOutbox(&out);
  return keep;
}

namespace {

void LookupDone(uint32_t index, const wchar_t*, unsigned count, const ExeAddr* addrs) {
  Outbox out;
  {
    CCritSectScope lock(Lock());
    if (index >= NAME_COUNT)
      return;
    // Cleared even during shut-down, because FcSrvStop waits until no lookup is pending.
    s_lookupPending &= ~(1u << index);
    if (s_shutting)
      return;
    uint32_t group = s_dns2dc[index];
    for (unsigned i = 0; i < count; ++i) {
      // All groups are searched, so an address returned for several names stays in the group that
      // had it first.
      bool known = false;
      for (uint32_t g = 0; g < GROUP_COUNT; ++g)
        for (FcSrv* srv : s_groups[g])
          if (ExeAddrEqual(&srv->addr, &addrs[i]))
            known = true;
      if (known)
        continue;
      FcSrv* srv = new FcSrv;
      srv->serial = s_nextSerial++;
      srv->addr = addrs[i];
      srv->group = group;
      // Just past the 10 s wait in Connect, so the new server can be tried at once, and outside
      // the range in which Select counts a server as tried.
      srv->lastAttempt = Now() - 10001;
      s_groups[group].push_back(srv);
      s_bySerial[srv->serial] = srv;
    }
    // A lookup without addresses leaves the name unresolved, so a later Lookup asks for it again.
    if (count) {
      s_resolved |= 1u << index;
      Connect(group);
    }
    Select(&out);
  }
  RunOutbox(&out);
}

// Asks for every name that is neither resolved nor pending, at most every 30 s unless forced.
void Lookup(bool force) {
  if (!force && s_lookedUp && Since(s_lastLookup) < (int32_t)LOOKUP_MS)
    return;
  s_lookedUp = true;
  s_lastLookup = Now();
  uint32_t names[NAME_COUNT];
  uint32_t count = 0;
  for (uint32_t i = 0; i < NAME_COUNT; ++i)
    if (!(s_resolved & (1u << i)))
      names[count++] = i;
  RandSeq seq;
  RandSeqInit(&seq, Now());
  // Shuffles by random swaps, seeded from the clock, so the names are not asked in a fixed order.
  for (uint32_t k = 0; count > 1 && k < 2 * count; ++k) {
    uint32_t a = RandSeqNext(&seq) % count, b = RandSeqNext(&seq) % count;
    uint32_t t = names[a];
    names[a] = names[b];
    names[b] = t;
  }
  for (uint32_t k = 0; k < count; ++k) {
    uint32_t i = names[k];
    if (s_lookupPending & (1u << i))
      continue;
    // Set before the call, so that LookupDone can clear it even if it runs before the call
    // returns.
    s_lookupPending |= 1u << i;
    wchar_t name[128];
    DnsNameBuild(DNS_BASE_GAME, L"File", i + 1, ProgramGetId(), 128, name, s_hostFlags);
    ExeAddrLookup(&s_lookupIds[i], LookupDone, name, s_port, i);
  }
}

// Runs every 300 ms, the value it returns. With a current server it watches over that connection;
// without one it keeps looking up names, connecting and selecting.
int Timer(uint32_t) {
  Outbox out;
  {
    CCritSectScope lock(Lock());
    if (s_portCountdown && !--s_portCountdown)
      WritePort();
    if (s_curr) {
      FcSrv* srv = s_curr;
      // Receiving and the keep-alive itself both renew lastActivity, so an idle connection sends
      // one every 5 minutes.
      if (Since(srv->lastActivity) >= (int32_t)KEEPALIVE_MS) {
        uint8_t p[4];
        PutHeader(p, srv->sendSeq, PKT_KEEPALIVE, 4);
        Send(srv, p, 4);
        srv->lastActivity = Now();
      }
      // An idle server thus has about a minute after the keep-alive to send something. When busy,
      // 30 s without data is enough to drop it.
      if (Since(srv->lastReceive) >= (int32_t)(s_busy ? SILENCE_BUSY_MS : SILENCE_MS)) {
        LogMsg(2, "FcSrv: the file server is silent; dropping it");
        // The order matters: Disconnect and Close take the server out of the running before Select
        // looks for a successor.
        Disconnect(srv);
        Close(srv, &out);
        Select(&out);
      }
    } else if (!s_shutting) {
      // A server that took the connection but never says hello would keep
      // the client connecting for ever.
      for (const auto& entry : s_bySerial) {
        FcSrv* srv = entry.second;
        if (srv->socket && !srv->closing && !(srv->flags & SRV_READY) &&
            Since(srv->lastAttempt) >= (int32_t)HELLO_MS) {
          LogServer("no hello from", srv);
          Disconnect(srv);
        }
      }
      Lookup(false);
      Connect(GROUP_ALL);
      Select(&out);
    }
  }
  RunOutbox(&out);
  return TIMER_MS;
}

}  // namespace

void FcSrvStart(HArchive archive, uint32_t hostFlags) {
  PropContext* context = FileCliGetContext();  // before the server lock: lock order
  CCritSectScope lock(Lock());
  s_shutting = false;
  s_archive = archive;
  s_hostFlags = hostFlags;
  // Comes before Lookup, which passes s_port on with each name.
  ReadPort();
  s_ports[0] = s_port == 80 ? FCSRV_DEFAULT_PORT : s_port;
  Lookup(true);
  ExeTimerCreate(&s_timer, Timer, TIMER_MS, 0, context);
}

// Stops in stages: no new work, then the timer, then connections, attempts and lookups, and then a
// wait for their last notifications before the state is reset.
void FcSrvStop() {
  ExeTimer* timer;
  {
    CCritSectScope lock(Lock());
    timer = s_timer;
    s_timer = nullptr;
    s_shutting = true;
  }
  // Waits for a running Timer with the lock released; Timer takes the lock, so waiting while
  // holding it would deadlock.
  if (timer)
    ExeTimerDelete(timer, EXE_TIMER_WAIT);
  {
    Outbox out;
    CCritSectScope lock(Lock());
    for (uint32_t g = 0; g < GROUP_COUNT; ++g)
      for (FcSrv* srv : s_groups[g]) {
        Disconnect(srv);
        Close(srv, &out);  // FileCliSetServer(0) is not needed at shut-down
      }
  }
  ExeSockCancelConnect(FcSrvNotify, 0);
  ExeAddrCancelLookup(LookupDone, 0);
  // Polls every 10 ms and sleeps without the lock, so the notifications that clear socket,
  // pendingConnect and s_lookupPending can get in.
  for (uint32_t waited = 0;; waited += 10) {
    {
      CCritSectScope lock(Lock());
      for (uint32_t g = 0; g < GROUP_COUNT; ++g)
        for (auto it = s_groups[g].begin(); it != s_groups[g].end();) {
          FcSrv* srv = *it;
          // Still expected in a notification, so it stays until a later pass.
          if (srv->socket || srv->pendingConnect) {
            ++it;
            continue;
          }
          it = s_groups[g].erase(it);
          s_bySerial.erase(srv->serial);
          delete srv;
        }
      bool left = !s_bySerial.empty() || s_lookupPending;
      if (!left)
        break;
      if (waited >= STOP_LIMIT_MS) {
        LogMsg(2, "FcSrv: %u file servers still connected after %u ms; left behind", (unsigned)s_bySerial.size(),
               (unsigned)STOP_LIMIT_MS);
        break;
      }
    }
    ExeSleep(10);
  }
  CCritSectScope lock(Lock());
  AbandonTransfer();
  s_curr = nullptr;
  s_archive = nullptr;
  s_busy = false;
  s_resolved = s_lookupPending = 0;
  s_lookedUp = false;
  s_connects = 0;
  for (uint32_t& c : s_groupConnects)
    c = 0;
  s_portCountdown = 0;
  s_byteTotal = 0;
}

// Connecting as long as one known server has fewer than two failures in a row; a hello sets that
// count back to zero. With no servers known, a pending lookup decides between lookup and failure.
uint32_t FcSrvGetState() {
  CCritSectScope lock(Lock());
  if (s_curr)
    return FILECLI_STATE_CONNECTED;
  // Known servers that all refused on both ports are a failure, not an
  // endless wait: callers that show the connection must be able to give up.
  bool reachable = false;
  for (const auto& entry : s_bySerial)
    if (entry.second->failures < GIVE_UP_FAILURES)
      reachable = true;
  if (reachable)
    return FILECLI_STATE_CONNECTING;
  if (!s_bySerial.empty())
    return FILECLI_STATE_CONNECT_FAILURE;
  return s_lookupPending ? FILECLI_STATE_LOOKUP : FILECLI_STATE_CONNECT_FAILURE;
}

// The first two values describe the file under way and are zero between files; the total counts
// data bytes of all files since the start.
void FcSrvGetProgress(FcSrvProgress* progress) {
  CCritSectScope lock(Lock());
  progress->receivedBytes = s_transfer.active ? s_transfer.received : 0;
  progress->compressedBytes = s_transfer.active ? s_transfer.compressedBytes : 0;
  progress->totalBytes = s_byteTotal;
}

void FcSrvSetBusy(bool busy) {
  CCritSectScope lock(Lock());
  s_busy = busy;
  // Without this, a connection idle for two minutes would at once exceed the 30 s limit that
  // applies when busy.
  if (busy && s_curr)
    s_curr->lastReceive = s_curr->lastActivity = Now();
}

// Needs 1 to FCSRV_MAX_ENTRIES entries. Without a current server the request is dropped and the
// caller is not told.
void FcSrvSendRequest(uint32_t count, const FcSrvRequestEntry* entries) {
  ASSERT(count && count <= FCSRV_MAX_ENTRIES);
  CCritSectScope lock(Lock());
  FcSrv* srv = s_curr;
  if (!srv)
    return;
  BumpSequence(srv);
  uint8_t p[8 + HEADER_BYTES + 8 * FCSRV_MAX_ENTRIES];
  uint32_t n = 0;
  // A due acknowledgement travels in front, under the same sequence number, as BumpSequence has
  // already run. Two entries then make 8 + 4 + 16 = 28 bytes.
  if (srv->unacked) {
    MakeAck(srv, p);
    n = 8;
  }
  PutHeader(p + n, srv->sendSeq, PKT_REQUEST, (uint16_t)(HEADER_BYTES + 8 * count));
  n += HEADER_BYTES;
  for (uint32_t i = 0; i < count; ++i, n += 8) {
    PutWord(p + n, entries[i].fileId);
    PutWord(p + n + 4, entries[i].deltaFileId);
  }
  srv->unacked = 0;
  Send(srv, p, n);
}

// Stays in the open turn. The server's answer arrives as PKT_CANCEL in Packet, which passes it to
// the request side.
void FcSrvSendCancel() {
  CCritSectScope lock(Lock());
  if (!s_curr)
    return;
  uint8_t p[4];
  PutHeader(p, s_curr->sendSeq, PKT_CANCEL, 4);
  Send(s_curr, p, 4);
}

// Each mode keeps its own window size, so going back to a mode restores what NewTurn had reached
// there.
void FcSrvSetWindowMode(uint32_t mode) {
  CCritSectScope lock(Lock());
  s_windowMode = mode ? 1 : 0;
  if (s_curr && s_curr->advertised != s_curr->windows[s_windowMode])
    SendWindow(s_curr, s_curr->windows[s_windowMode]);
}

// Another ready server, if there is one, may take over at once; otherwise the timer goes on
// connecting.
void FcSrvDrop() {
  Outbox out;
  {
    CCritSectScope lock(Lock());
    if (FcSrv* srv = s_curr) {
      Disconnect(srv);
      Close(srv, &out);
      Select(&out);
    }
  }
  RunOutbox(&out);
}

uint32_t FcSrvGetPort() {
  CCritSectScope lock(Lock());
  return s_port;
}
