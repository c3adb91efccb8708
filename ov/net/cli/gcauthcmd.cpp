// The authentication protocol's client side.
#include <cstring>

#include "base/compress/cmp.h"
#include "base/os/exe.h"
#include "base/os/ostime.h"
#include "base/os/sysinfo.h"
#include "base/rtl/array.h"
#include "base/rtl/crc32.h"
#include "base/rtl/err.h"
#include "base/rtl/exe/file.h"
#include "base/rtl/log.h"
#include "base/rtl/str.h"
#include "base/rtl/time.h"
#include "net/msg/entropy.h"
#include "net/msg/msgconn.h"
#include "ov/net/cli/gcauth.h"
#include "ov/net/cli/gcauthdesc.h"
#include "ov/net/cli/gcconn.h"
#include "ov/net/cli/gcsrv.h"
#include "ov/net/cli/gctimer.h"

namespace {

// Bits of one connection. CONNECTING is mirrored in s_connecting, so the bit and the count must
// change together; PLAYED decides whether a loss is reported.
enum : uint32_t {
  FLAG_CONNECTING = 1,
  FLAG_SYSINFO_SENT = 2,
  FLAG_PLAYED = 4,
};

// One per accepted connection, made at GC_SRV_CONNECTED and freed at GC_SRV_CLOSED. The connection
// layer's slot holds its address in between.
struct GcAuthConn {
  uint32_t         serial = 0;
  ExeSocket*       socket = nullptr;
  MsgConn*         msgConn = nullptr;
  uint32_t         session = 0;
  uint32_t         flags = 0;
  CArray<uint8_t>  filePieces;
  bool             fileOverflow = false;
};

// All live connections. s_current points at one of them and owns nothing; it is set by the hello,
// not by the connect, so a connection in its key exchange is listed but not current.
CArray<GcAuthConn*> s_conns;
GcAuthConn*         s_current;
uint32_t            s_connecting;
// Open from GcAuthCmdInit to the first hello that makes a connection current, then closed, so that
// a finished transfer can replace the record.
HFile               s_cacheFile;
uint32_t            s_cacheCrc;
uint32_t            s_helloThird;  // kept as the server sends it; nothing reads it
uint32_t            s_language;
MsgQueue*           s_queue;
GcAuthHooks         s_hooks;
bool                s_registered;

bool     s_machineIdMade;
uint8_t  s_machineId[16];
bool     s_lastServerRead;
ExeAddr  s_lastServer;
bool     s_sysInfoFilled;
OsSystemInfo s_sysInfo;

uint32_t Le32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | (uint32_t)p[3] << 24; }
void StoreLe32(uint8_t* p, uint32_t v) {
  p[0] = (uint8_t)v;
  p[1] = (uint8_t)(v >> 8);
  p[2] = (uint8_t)(v >> 16);
  p[3] = (uint8_t)(v >> 24);
}
// Copied rather than cast, so the offset need not be aligned for a 32-bit read.
uint32_t Field32(const void* msg, uint32_t offset) {
  uint32_t v;
  memcpy(&v, static_cast<const uint8_t*>(msg) + offset, 4);
  return v;
}

void KeepAliveTimer(const EventHdr*, const void* data);

void SendKeepAlive() {
  // The low bit is forced on, so the time sent is never 0: 1000 goes out as 1001.
  uintptr_t words[] = {0, (uintptr_t)(TimeGetMs() | 1)};
  MsgConnSendChecked(s_current->msgConn, words, 2);
}

void KeepAliveTimer(const EventHdr*, const void* data) {
  EventTimer timer;
  memcpy(&timer, data, sizeof(timer));
  // A timer set for an earlier connection may still arrive. Its tag does not match the current
  // serial, so it neither sends nor re-arms itself and the chain ends.
  if (!s_current || s_current->serial != timer.tag)
    return;
  SendKeepAlive();
  GcTimerSet((float)GC_AUTH_KEEPALIVE_SECONDS, KeepAliveTimer, timer.tag);
}

void ForgetCurrent() {
  if (!s_current)
    return;
  // The serial identifies the timer to kill, so this must come before the pointer is cleared.
  GcTimerKill(KeepAliveTimer, s_current->serial);
  s_current = nullptr;
}

// Bookkeeping of a connection that stops; the lost-connection report only
// for a drop (not for the final close).
void Stopped(GcAuthConn* conn, bool report) {
  // Each flag is cleared as it is handled, so running this again for the same connection (failed
  // data, then the disconnect, then the close) neither lowers the count twice nor reports twice.
  if (conn->flags & FLAG_CONNECTING) {
    conn->flags &= ~FLAG_CONNECTING;
    --s_connecting;
  }
  // Done before the hook runs, so a hook that asks for the status or sends finds no current
  // connection instead of the dead one.
  if (conn == s_current)
    ForgetCurrent();
  if (conn->flags & FLAG_PLAYED) {
    conn->flags &= ~FLAG_PLAYED;
    if (report) {
      LogMsg(0, "Login server connection lost");
      if (s_hooks.connectionLost)
        s_hooks.connectionLost();
    }
  }
}

void WriteRecord(uint32_t id, unsigned stream, const void* data, uint32_t bytes) {
  unsigned error = 0;
  HFile f = FileOpenIdStream(nullptr, id, stream, FILE_OPEN_WRITE, &error);
  if (!f || !FileWriteAll(f, data, bytes))
    LogMsg(2, "GcAuth: cannot write archive record %u/%u (%u)", id, stream, error);
  FileClose(f);
}

// Reads a whole archive record; false when absent.
bool ReadRecord(uint32_t id, unsigned stream, CArray<uint8_t>* out) {
  unsigned error = 0;
  HFile f = FileOpenIdStream(nullptr, id, stream, FILE_OPEN_READ, &error);
  if (!f)
    return false;
  uint32_t bytes = 0;
  const void* data = FileReadAll(f, &bytes);
  // The old contents of the array are replaced only when the read succeeded; a failed read counts
  // as an absent record.
  if (data)
    { out->Clear(); out->Add(bytes, static_cast<const uint8_t*>(data)); }
  FileFreeBuffer(f, data);
  FileClose(f);
  return data != nullptr;
}

// 24 bytes: family 2, port 2, address 4, zero bytes 16. ReadAddr must keep the same layout, as
// these bytes are stored on disk.
void WriteAddr(uint8_t out[24], const ExeAddr& a) {
  out[0] = (uint8_t)a.family;
  out[1] = (uint8_t)(a.family >> 8);
  memcpy(out + 2, &a.port, 2);  // network order as it stands
  memcpy(out + 4, &a.addr, 4);
  memcpy(out + 8, a.zero, 16);
}
ExeAddr ReadAddr(const uint8_t in[24]) {
  ExeAddr a;
  a.family = (uint16_t)(in[0] | in[1] << 8);
  memcpy(&a.port, in + 2, 2);
  memcpy(&a.addr, in + 4, 4);
  memcpy(a.zero, in + 8, 16);
  return a;
}

void SendSystemInfo(GcAuthConn* conn) {
  // Gathered once per process and reused by later connections.
  if (!s_sysInfoFilled) {
    OsGetSystemInfo(&s_sysInfo);
    s_sysInfoFilled = true;
  }
  // The record is a wire layout already; copied field by field.
  uint8_t info[92] = {};
  info[0] = s_sysInfo.version;
  info[1] = s_sysInfo.reserved1;
  info[2] = (uint8_t)s_sysInfo.size;
  info[3] = (uint8_t)(s_sysInfo.size >> 8);
  info[4] = s_sysInfo.processorCount;
  info[5] = s_sysInfo.reserved5;
  info[6] = (uint8_t)s_sysInfo.processorFeatures;
  info[7] = (uint8_t)(s_sysInfo.processorFeatures >> 8);
  info[8] = (uint8_t)s_sysInfo.processorMhz;
  info[9] = (uint8_t)(s_sysInfo.processorMhz >> 8);
  info[10] = (uint8_t)s_sysInfo.processorSignature;
  info[11] = (uint8_t)(s_sysInfo.processorSignature >> 8);
  memcpy(info + 12, s_sysInfo.processorVendor, 12);
  info[24] = s_sysInfo.osMajor;
  info[25] = s_sysInfo.osMinor;
  info[26] = (uint8_t)s_sysInfo.memoryMb;
  info[27] = (uint8_t)(s_sysInfo.memoryMb >> 8);
  StoreLe32(info + 28, s_sysInfo.flags);
  StoreLe32(info + 32, s_sysInfo.displayDeviceId);
  StoreLe32(info + 36, s_sysInfo.displayDriverBuild);
  StoreLe32(info + 40, s_sysInfo.displayVendorId);
  info[44] = (uint8_t)s_sysInfo.videoMemoryMb;
  info[45] = (uint8_t)(s_sysInfo.videoMemoryMb >> 8);
  info[46] = (uint8_t)s_sysInfo.directXLevel;
  info[47] = (uint8_t)(s_sysInfo.directXLevel >> 8);
  memcpy(info + 48, s_sysInfo.soundDeviceName, 24);
  memcpy(info + 72, s_sysInfo.soundDeviceVendor, 16);
  StoreLe32(info + 88, s_sysInfo.soundDeviceNumbers);
  // The two pointers refer to the local buffer and the process-wide identity.
  uintptr_t words[] = {15, sizeof(info), (uintptr_t)info, (uintptr_t)GcAuthGetMachineId()};
  MsgConnSendChecked(conn->msgConn, words, 4);
}

uint32_t OnHello(GcAuthConn* conn, const void* msg) {
  conn->session = Field32(msg, 4);
  s_helloThird = Field32(msg, 12);
  // The first connection to get its hello becomes the current one, and with that the senders start
  // working. A later hello while one is current refreshes the session value and the notice but
  // starts no second keep-alive.
  if (!s_current) {
    s_current = conn;
    SendKeepAlive();
    GcTimerSet((float)GC_AUTH_KEEPALIVE_SECONDS, KeepAliveTimer, conn->serial);
    // Read on the first such hello only; afterwards s_cacheCrc is reused, and FinishFile keeps it
    // up to date. With no readable record the value sent is 0.
    if (s_cacheFile) {
      uint32_t bytes = 0;
      const void* data = FileReadAll(s_cacheFile, &bytes);
      s_cacheCrc = data ? CrcCompute(0, data, bytes) : 0;
      FileFreeBuffer(s_cacheFile, data);
      FileClose(s_cacheFile);
      s_cacheFile = nullptr;
    }
    uintptr_t words[] = {35, s_cacheCrc};
    MsgConnSendChecked(conn->msgConn, words, 2);
    // The connection is now counted as current, so GcAuthGetStatus must stop seeing it as one that
    // is still connecting.
    if (conn->flags & FLAG_CONNECTING) {
      conn->flags &= ~FLAG_CONNECTING;
      --s_connecting;
    }
  }
  if (s_hooks.notice)
    s_hooks.notice(Field32(msg, 8));
  return 1;
}

// The end of a cached-file transfer: {expanded size, CRC, stored bytes}.
bool FinishFile(GcAuthConn* conn) {
  const CArray<uint8_t>& b = conn->filePieces;
  if (conn->fileOverflow) {
    LogMsg(2, "GcAuth: cached server file over %u bytes dropped", GC_AUTH_FILE_MAX_PIECES);
    return false;
  }
  // Eight bytes hold the expanded size and the CRC; without them there is no header to read.
  if (b.Count() < 8) {
    LogMsg(2, "GcAuth: cached server file of %u bytes dropped", b.Count());
    return false;
  }
  uint32_t size = Le32(b.Ptr()), crc = Le32(b.Ptr() + 4);
  // The size comes from the server, so it is bounded before any memory is reserved for it.
  if (size > GC_AUTH_FILE_MAX_EXPANDED) {
    LogMsg(2, "GcAuth: cached server file of %u bytes refused", size);
    return false;
  }
  CArray<uint8_t> content;
  content.SetCount(size);
  if (size && !CmpDecompress(content.Ptr(), size, b.Ptr() + 8, b.Count() - 8, nullptr, 0)) {
    LogMsg(2, "GcAuth: cached server file does not expand");
    return false;
  }
  // Checked before anything is written: every refusal in this function leaves the stored record
  // and s_cacheCrc as they were.
  if (CrcCompute(0, content.Ptr(), size) != crc) {
    LogMsg(2, "GcAuth: cached server file fails its CRC");
    return false;
  }
  // An expanded size of 0 with a matching CRC means no file, so the record is removed instead of
  // being written empty.
  if (size)
    WriteRecord(GC_AUTH_FILE_CACHED, 0, content.Ptr(), size);
  else
    FileDelete(nullptr, GC_AUTH_FILE_CACHED);
  s_cacheCrc = crc;
  return true;
}

// A piece with bytes is collected; a piece with none ends the transfer and has it checked. Both
// keep the connection open, even when the file is refused.
uint32_t OnFilePiece(GcAuthConn* conn, const void* msg) {
  uint32_t count = Field32(msg, 4);
  const uint8_t* bytes = static_cast<const uint8_t*>(msg) + 8;
  if (count) {
    // Once the total would pass 65536 the rest of this transfer is dropped too. The flag outlives
    // the clearing, or later pieces would be collected as if they were a new file.
    if (conn->fileOverflow || conn->filePieces.Count() + count > GC_AUTH_FILE_MAX_PIECES) {
      conn->fileOverflow = true;
      conn->filePieces.Clear();
    } else {
      conn->filePieces.Add(count, bytes);
    }
    return 1;
  }
  bool written = FinishFile(conn);
  // Reset after success and failure alike, so the next transfer starts empty.
  conn->filePieces.Clear();
  conn->fileOverflow = false;
  if (s_hooks.fileDone)
    s_hooks.fileDone(written);
  return 1;
}

// Every row of the incoming table leads here, with the connection as the parameter. Messages 0, 1
// and 23 end here; the others go to the reply hook, whose result is passed back.
uint32_t Dispatch(const void* msg, void* param) {
  GcAuthConn* conn = static_cast<GcAuthConn*>(param);
  uint32_t id = Field32(msg, 0);
  switch (id) {
    case 0:
      return 1;
    case 1:
      return OnHello(conn, msg);
    case 23:
      return OnFilePiece(conn, msg);
    case 31: {
      // {trans, count, 16 words, count, 16 words}: both lists pair up.
      if (Field32(msg, 8) != Field32(msg, 8 + 4 + 64)) {
        LogMsg(2, "GcAuth: subtotal lists of %u and %u lines", Field32(msg, 8), Field32(msg, 8 + 4 + 64));
        return 0;
      }
      break;
    }
    default:
      break;
  }
  // Without a hook the message counts as handled and the connection stays open.
  uint32_t result = s_hooks.reply ? s_hooks.reply(id, msg) : 1;
  // This follows the hook, so during the first message 17 the connection does not yet count as
  // playing. The flag is set even if the hook's result closes the connection, which makes that
  // closing a reported loss.
  if (id == 17) {
    if (!(conn->flags & FLAG_SYSINFO_SENT)) {
      conn->flags |= FLAG_SYSINFO_SENT;
      SendSystemInfo(conn);
    }
    conn->flags |= FLAG_PLAYED;
  }
  return result;
}

// Runs when the key exchange ends. It sends through the connection itself, since GcAuthSend needs
// a current one and that waits for the hello.
uint32_t HandshakeDone(void* param, uint32_t code) {
  GcAuthConn* conn = static_cast<GcAuthConn*>(param);
  // A refusal (whatever its code, 0 included) leaves the connection unkeyed;
  // the message connection has logged it and closes.
  if (code || MsgConnGetMode(conn->msgConn) != MSGCONN_MODE_ENCRYPTED)
    return 0;
  wchar_t user[32], computer[32];
  OsGetUserName(32, user);
  OsGetComputerName(32, computer);
  uintptr_t m1[] = {1, (uintptr_t)user, (uintptr_t)computer};
  MsgConnSendChecked(conn->msgConn, m1, 3);
  uintptr_t m2[] = {2, GC_BUILD_NUMBER, (uintptr_t)GcAuthGetMachineId()};
  MsgConnSendChecked(conn->msgConn, m2, 3);
  // Covers a language chosen before there was a connection: GcAuthSetLanguage keeps the value
  // although its own message is dropped.
  if (s_language) {
    uintptr_t m22[] = {22, s_language};
    MsgConnSendChecked(conn->msgConn, m22, 2);
  }
  // The identification is pushed out at once, before the shared queue is attached.
  MsgConnFlush(conn->msgConn);
  MsgConnSetNagle(conn->msgConn, false);
  if (s_queue)
    MsgConnSetQueue(conn->msgConn, s_queue);
  return 1;
}

// Stopped must have run first; otherwise s_current could point at freed memory and s_connecting
// would still count this connection.
void Destroy(GcAuthConn* conn) {
  if (conn->msgConn)
    MsgConnDestroy(conn->msgConn, false, 0);
  for (uint32_t i = 0; i < s_conns.Count(); ++i)
    if (s_conns[i] == conn) {
      s_conns.Remove(i);
      break;
    }
  delete conn;
}

}  // namespace

void GcAuthSetHooks(const GcAuthHooks* hooks) { s_hooks = hooks ? *hooks : GcAuthHooks{}; }
void GcAuthSetQueue(MsgQueue* queue) { s_queue = queue; }

void GcAuthCmdInit() {
  // Each Init needs a Shutdown before the next one.
  ASSERT(!s_registered);
  MsgRecvRow recv[gcauthdesc::kInCount];
  for (uint32_t i = 0; i < gcauthdesc::kInCount; ++i)
    recv[i] = MsgRecvRow{gcauthdesc::kInRows[i].desc, gcauthdesc::kInRows[i].count, Dispatch};
  MsgRegisterProtocol(MSG_CHANNEL_AUTH, nullptr, gcauthdesc::kOutRows, gcauthdesc::kOutCount, recv,
                      gcauthdesc::kInCount);
  s_registered = true;
  unsigned error = 0;
  s_cacheFile = FileOpenIdStream(nullptr, GC_AUTH_FILE_CACHED, 0, FILE_OPEN_READ, &error);
  // Stays 0 until the first hello computes it from the file opened above.
  s_cacheCrc = 0;
  GcSrvSetProtocolProc(GC_PROTOCOL_AUTH, GcAuthCmdNotify);
}

void GcAuthCmdShutdown() {
  // Harmless when the protocol is not registered, so it may be called twice.
  if (!s_registered)
    return;
  MsgUnregisterProtocol(MSG_CHANNEL_AUTH, nullptr);
  s_registered = false;
  FileClose(s_cacheFile);
  s_cacheFile = nullptr;
}

// The connection layer's entry point. The slot carries the GcAuthConn between calls; a result of 0
// for connect or data refuses or ends the connection. GC_SRV_CONNECTED needs a slot to store into.
uint32_t GcAuthCmdNotify(uint32_t code, ExeSocket* socket, uint32_t bytes, const void* data, uintptr_t* slot) {
  GcAuthConn* conn = slot ? reinterpret_cast<GcAuthConn*>(*slot) : nullptr;
  switch (code) {
    case GC_SRV_CONNECT_FAILED: {
      // A failed connect overwrites the remembered address with zeros, so the next selection is
      // not given the old one.
      ExeAddr zero = {};
      GcAuthStoreLastServer(&zero);
      return 0;
    }
    case GC_SRV_CONNECTED: {
      // One current connection at a time; a newcomer is refused before anything is allocated for
      // it.
      if (s_current)
        return 0;
      GcConnectedRecord record;
      if (!GcConnectedRead(data, bytes, &record))
        return 0;
      uint32_t blockBytes = 0;
      const void* block = MsgDhGetKeyBlock(&blockBytes);
      MsgConn* msgConn =
          MsgConnCreate(socket, MSG_CHANNEL_AUTH, HandshakeDone, blockBytes, block, sizeof(record.random),
                        record.random);
      if (!msgConn)
        return 0;
      conn = new GcAuthConn;
      conn->serial = record.serial;
      conn->socket = socket;
      conn->msgConn = msgConn;
      conn->flags = FLAG_CONNECTING;
      ++s_connecting;
      // From here the list, the count and the slot all know the connection, and the matching undo
      // is split between Stopped and Destroy.
      s_conns.Add(conn);
      *slot = reinterpret_cast<uintptr_t>(conn);
      GcAuthStoreLastServer(&record.address);
      return 1;
    }
    // The structure is kept: the closing notice still needs the slot and is the one that frees it.
    case GC_SRV_DISCONNECTED:
      if (conn)
        Stopped(conn, true);
      return 0;
    case GC_SRV_CLOSED:
      if (conn) {
        Stopped(conn, false);
        Destroy(conn);
        *slot = 0;
      }
      return 0;
    case GC_SRV_DATA:
      if (!conn)
        return 0;
      // The connection is passed as the parameter that Dispatch and HandshakeDone receive. On
      // failure it stops counting at once but is freed only at GC_SRV_CLOSED.
      if (!MsgConnReceive(conn->msgConn, data, bytes, conn)) {
        Stopped(conn, true);
        return 0;
      }
      return 1;
    default:
      ASSERT_NO_DEFAULT(code);
  }
}

// The serial is written only for result 0. With no connection, current or pending, the connection
// layer's status must not be 0, or callers would take it for a live connection.
int32_t GcAuthGetStatus(uint32_t* serial) {
  if (s_current) {
    if (serial)
      *serial = s_current->serial;
    return 0;
  }
  if (s_connecting)
    return GC_STATUS_PENDING;
  int32_t status = GcConnGetStatus();
  ASSERTMSG(status, "error");
  return status;
}

bool GcAuthIsPlaying() { return s_current && (s_current->flags & FLAG_PLAYED); }

void GcAuthClearPlayed() {
  if (s_current)
    s_current->flags &= ~FLAG_PLAYED;
}

void GcAuthReselect(uint32_t selection) {
  // The remembered server is offered to the selection. If that reports a change, the current
  // connection is forgotten here but stays listed until its own closing notice, with its played
  // flag intact.
  ExeAddr last = GcAuthLoadLastServer();
  if (GcConnSelect(selection, &last) && s_current)
    ForgetCurrent();
}

ExeAddr GcAuthLoadLastServer() {
  if (!s_lastServerRead) {
    // Set before reading, so a missing or refused record is not tried again: the zero address
    // stands until a new one is stored.
    s_lastServerRead = true;
    memset(&s_lastServer, 0, sizeof(s_lastServer));
    CArray<uint8_t> record;
    if (ReadRecord(GC_AUTH_FILE_MACHINE, 2, &record)) {
      uint32_t now = TimeGetSeconds();
      uint32_t when = record.Count() == 28 ? Le32(record.Ptr() + 24) : 0;
      if (record.Count() != 28)
        LogMsg(2, "GcAuth: last server record of %u bytes ignored", record.Count());
      else if (when > now)
        LogMsg(2, "GcAuth: last server record dated in the future ignored");
      else if (now - when <= GC_AUTH_LAST_SERVER_MAX_AGE)
        s_lastServer = ReadAddr(record.Ptr());
    }
  }
  return s_lastServer;
}

void GcAuthStoreLastServer(const ExeAddr* address) {
  ExeAddr last = GcAuthLoadLastServer();
  // An unchanged address is not written again, and its record keeps the time it already had.
  if (!memcmp(&last, address, sizeof(last)))
    return;
  s_lastServer = *address;
  uint8_t record[28];
  WriteAddr(record, *address);
  StoreLe32(record + 24, TimeGetSeconds());
  WriteRecord(GC_AUTH_FILE_MACHINE, 2, record, sizeof(record));
}

// The identity is kept while the computer name's hash matches the stored one. A new name makes a
// new identity and raises the count, until three have been made; after that the stored one stays
// whatever the name.
const uint8_t* GcAuthGetMachineId() {
  if (s_machineIdMade)
    return s_machineId;
  s_machineIdMade = true;
  wchar_t name[257];
  OsGetComputerName(257, name);
  uint32_t hash = StrHash(name);
  CArray<uint8_t> record;
  // Remains 0 without a valid 24-byte record, so the first identity made is stored with count 1.
  uint32_t count = 0;
  if (ReadRecord(GC_AUTH_FILE_MACHINE, 1, &record) && record.Count() == 24) {
    count = Le32(record.Ptr() + 16);
    if (Le32(record.Ptr() + 20) == hash || count > 2) {
      memcpy(s_machineId, record.Ptr(), 16);
      return s_machineId;
    }
  }
  uint8_t id[16];
  // Without a GUID the identity is zeros for this run and nothing is stored, so the next run tries
  // again.
  if (!OsCreateGuid(id)) {
    memset(s_machineId, 0, sizeof(s_machineId));
    return s_machineId;
  }
  memcpy(s_machineId, id, 16);
  uint8_t out[24];
  memcpy(out, id, 16);
  StoreLe32(out + 16, count + 1);
  StoreLe32(out + 20, hash);
  WriteRecord(GC_AUTH_FILE_MACHINE, 1, out, sizeof(out));
  return s_machineId;
}

void GcAuthSetLanguage(uint32_t language) {
  s_language = language;
  uintptr_t words[] = {22, language};
  GcAuthSend(words, 2);
}

uint32_t GcAuthGetLanguage() { return s_language; }
uint32_t GcAuthGetSessionValue() { return s_current ? s_current->session : 0; }
MsgConn* GcAuthGetMsgConn() { return s_current ? s_current->msgConn : nullptr; }
uint32_t GcAuthGetCachedCrc() { return s_cacheCrc; }

// With no current connection the message is logged and dropped, not kept for later; a caller that
// must get through has to check the status first.
void GcAuthSend(const uintptr_t* words, uint32_t count) {
  if (!s_current) {
    LogMsg(2, "GcAuth: message %u without a connection dropped", count ? (uint32_t)words[0] : 0);
    return;
  }
  MsgConnSendChecked(s_current->msgConn, words, count);
}

void GcAuthSendChangeEmail(uint32_t trans, const uint8_t credentialHash[20], const uint8_t newHash[20],
                           const wchar_t* newEmail, const wchar_t* oldEmail) {
  uint32_t nonce;
  EntropyGet32(&nonce);
  uint8_t proof[20];
  CredentialProof(nonce, GcAuthGetSessionValue(), credentialHash, proof);
  // An address that differs only in case counts as unchanged and goes out as an empty text.
  const wchar_t* email = (oldEmail && !StrCmpI(newEmail, oldEmail)) ? L"" : newEmail;
  uintptr_t words[] = {5, trans, nonce, (uintptr_t)proof, (uintptr_t)newHash, (uintptr_t)email};
  GcAuthSend(words, 6);
}

void GcAuthSendChangePassword(uint32_t trans, const uint8_t credentialHash[20], const uint8_t newHash[20]) {
  uint32_t nonce;
  EntropyGet32(&nonce);
  uint8_t proof[20];
  CredentialProof(nonce, GcAuthGetSessionValue(), credentialHash, proof);
  uintptr_t words[] = {25, trans, nonce, (uintptr_t)proof, (uintptr_t)newHash};
  GcAuthSend(words, 5);
}

void GcAuthSendEnterMap(uint32_t trans, const int32_t values[5], const uint8_t identity[16]) {
  // 34 has the low five bits 2 and takes message 37, which carries the identity but not values[4];
  // 33 takes message 41, which carries values[4] but not the identity. The sign is tested because
  // -30 also has the low bits 2.
  if (values[0] >= 0 && (values[0] & 0x1F) == 2) {
    uintptr_t words[] = {37, trans, (uint32_t)values[0], (uint32_t)values[1], (uint32_t)values[2],
                         (uint32_t)values[3], (uintptr_t)identity};
    GcAuthSend(words, 7);
  } else {
    uintptr_t words[] = {41, trans, (uint32_t)values[0], (uint32_t)values[1], (uint32_t)values[2],
                         (uint32_t)values[3], (uint32_t)values[4]};
    GcAuthSend(words, 7);
  }
}

void GcAuthSendServerData(uint32_t trans, const void* data, uint32_t bytes) {
  uintptr_t head[] = {33, trans, bytes};
  GcAuthSend(head, 3);
  const uint8_t* p = static_cast<const uint8_t*>(data);
  // The body runs at least once, which gives the empty piece for no data. 1025 bytes go as 512,
  // 512 and 1.
  do {
    uint32_t n = bytes < GC_AUTH_SERVER_DATA_PIECE ? bytes : GC_AUTH_SERVER_DATA_PIECE;
    uintptr_t piece[] = {32, trans, n, (uintptr_t)p};
    GcAuthSend(piece, 4);
    p += n;
    bytes -= n;
  } while (bytes);
}

void GcAuthSendLogout(uint32_t value) {
  uintptr_t words[] = {13, value};
  GcAuthSend(words, 2);
  // After a log-out the server closing the connection is expected, so it must not be reported as a
  // loss.
  GcAuthClearPlayed();
}

void GcAuthSendChatReport(const wchar_t* text) {
  // 255 characters and the terminator; a null text is sent as an empty one.
  wchar_t cut[256];
  StrCopy(cut, text ? text : L"", 256);
  uintptr_t words[] = {17, (uintptr_t)cut};
  GcAuthSend(words, 2);
}

// Clearing the "done" flags is enough, as each value is rebuilt on its next use. Connections,
// hooks and the cached CRC are left alone.
void GcAuthResetForTest() {
  s_machineIdMade = false;
  s_lastServerRead = false;
  s_sysInfoFilled = false;
  s_language = 0;
}
