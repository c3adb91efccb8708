// The realm's authentication server.
#include "net/realm/realmauth.h"
#include "net/realm/realmchat.h"

#include <cstring>
#include <mutex>

#include "base/compress/cmp.h"
#include "base/rtl/crc32.h"
#include "base/rtl/log.h"
#include "net/msg/entropy.h"
#include "net/realm/realm.h"
#include "ov/net/cli/gcauthdesc.h"

namespace {

// Guards the statics below. It is let go before anything is sent or another part of the realm is
// called.
std::mutex               s_mutex;
// Empty means that no file is offered, whatever CRC the client names.
std::vector<uint8_t>     s_fileBody;
uint32_t                 s_fileCrc;
std::vector<RealmAuthSeen> s_seen;
std::vector<RealmAuthSeen> s_gameSeen;
bool                     s_holdReplies;
uint32_t                 s_helloValue;

struct Session {
  uint32_t sessionValue = 0;
};

// Made at first use and handed to the connection together with its deleter, so callers must not
// free it.
Session* SessionOf(RealmConn* conn) {
  Session* s = static_cast<Session*>(RealmConnGetUser(conn));
  if (!s) {
    s = new Session;
    RealmConnSetUser(conn, s, [](void* p) { delete static_cast<Session*>(p); });
  }
  return s;
}

// Copies instead of casting, so the offset need not be aligned. The caller must know that the
// message reaches four bytes past it.
uint32_t Field32(const void* msg, uint32_t offset) {
  uint32_t v;
  memcpy(&v, static_cast<const uint8_t*>(msg) + offset, 4);
  return v;
}

// Builds MsgSend blocks: fields at their unpacked places.
struct Out {
  // The largest block is a file piece of 4,104 bytes; the appenders do not check the room.
  uint8_t  b[8192];
  uint32_t n = 0;
  Out& U32(uint32_t v) {
    memcpy(b + n, &v, 4);
    n += 4;
    return *this;
  }
  Out& Raw(const void* p, uint32_t bytes) {
    memcpy(b + n, p, bytes);
    n += bytes;
    return *this;
  }
  void Send(RealmConn* conn) { RealmSend(conn, n, b); }
};

// Works on a copy, so the file may be replaced while it is being sent. A body of 10,000 bytes goes
// out as 4,096, 4,096 and 1,808, then the empty piece.
void SendFile(RealmConn* conn) {
  std::vector<uint8_t> body;
  {
    std::lock_guard<std::mutex> lock(s_mutex);
    body = s_fileBody;
  }
  for (size_t at = 0; at < body.size(); at += 4096) {
    uint32_t n = body.size() - at < 4096 ? (uint32_t)(body.size() - at) : 4096;
    Out out;
    out.U32(23).U32(n).Raw(body.data() + at, n);
    // Each piece is handed over at full length, and its second word says how many of the bytes
    // count.
    out.n = 4 + 4 + 4096;
    out.Send(conn);
  }
  Out end;
  end.U32(23).U32(0);
  end.n = 4 + 4 + 4096;
  end.Send(conn);
}

// Records each message before it is answered, so a test sees requests whose replies are held.
uint32_t OnMessage(const void* msg, void* param) {
  RealmConn* conn = static_cast<RealmConn*>(param);
  uint32_t id = Field32(msg, 0);
  {
    std::lock_guard<std::mutex> lock(s_mutex);
    // Message 46 is listed with 0 in place of a first field, and b stays 0 for ids not named
    // below.
    s_seen.push_back({id, id == 46 ? 0 : Field32(msg, 4), 0});
    // The second field where the message has one at a fixed place.
    if (id == 32 || id == 33 || id == 2 || id == 22 || id == 35 || id == 0)
      s_seen.back().b = Field32(msg, 8);
  }
  Session* session = SessionOf(conn);
  switch (id) {
    case 0: {
      Out out;
      out.U32(0).U32(Field32(msg, 4)).Send(conn);
      break;
    }
    case 2: {
      // Drawn anew for each message 2, kept in the session and sent back in message 1.
      EntropyGet32(&session->sessionValue);
      uint32_t hello;
      {
        std::lock_guard<std::mutex> lock(s_mutex);
        hello = s_helloValue;
      }
      Out out;
      out.U32(1).U32(session->sessionValue).U32(hello).U32(0).U32(0).Send(conn);
      break;
    }
    case 35: {
      bool send;
      {
        std::lock_guard<std::mutex> lock(s_mutex);
        // Decided under the lock, but sent after it: SendFile takes the same mutex.
        send = !s_fileBody.empty() && Field32(msg, 4) != s_fileCrc;
      }
      if (send)
        SendFile(conn);
      break;
    }
    case 17:  // a chat text the game server asked for
      RealmChatOnReport(msg);
      break;
    case 7:    // character deletion
    case 9:    // creation
    case 42:   // rename
    case 55: {  // paid rename: done
      bool hold;
      {
        std::lock_guard<std::mutex> lock(s_mutex);
        hold = s_holdReplies;
      }
      if (!hold) {
        // The change is made before the answer, so the account is up to date once the client hears
        // of it. While replies are held, neither happens.
        RealmAcctOnCharacterChange(id, msg);
        Out out;
        out.U32(3).U32(Field32(msg, 4)).U32(0).Send(conn);
      }
      break;
    }
    default: {
      bool hold;
      {
        std::lock_guard<std::mutex> lock(s_mutex);
        hold = s_holdReplies;
      }
      // A held request is dropped, not queued: letting replies go later does not answer it.
      if (!hold)
        RealmAcctOnMessage(conn, id, msg);
      break;
    }
  }
  return 1;
}

constexpr MsgDesc kW4 = MsgFieldDesc(MSG_FIELD_WORD, 0, 4);
constexpr MsgDesc kT256 = MsgFieldDesc(MSG_FIELD_STRING, 1, 256);
// Each table begins with its message id, which counts toward the length given in
// RealmGameRegister: kGameOut14 has 5 entries, the id, two words and two texts.
const MsgDesc kGameIn8[] = {8};
const MsgDesc kGameIn9[] = {9, kW4};
const MsgDesc kGameOut10[] = {10, kW4, kW4};
const MsgDesc kGameOut11[] = {11, kW4};
const MsgDesc kGameOut12[] = {12};
const MsgDesc kGameOut13[] = {13, kW4};
const MsgDesc kGameOut14[] = {14, kW4, kW4, kT256, kT256};

uint32_t OnGameMessage(const void* msg, void*) {
  std::lock_guard<std::mutex> lock(s_mutex);
  uint32_t id = Field32(msg, 0);
  s_gameSeen.push_back({id, id == 9 ? Field32(msg, 4) : 0, 0});
  return 1;
}

// Set for the realm's connections in general, so other kinds are turned away first.
void OnKeyed(RealmConn* conn) {
  if (RealmConnGetKind(conn) != REALM_KIND_GAME)
    return;
  uint32_t bytes = 0;
  const uint8_t* record = RealmConnGetPreamble(conn, &bytes);
  // The length is tested first, so the record's fields are read only when all 64 bytes are there.
  uint32_t result = bytes == 64 && Field32(record, 0) == 0x000C0500 && Field32(record, 4) == 37259 ? 0 : 3;
  // The order matters to the world scripts: one step before the answer, then message 10, then the
  // world itself. A refused login gets the answer alone.
  if (result == 0)
    RealmWorldBeforeLoginAnswer(conn);
  Out out;
  out.U32(10).U32(0).U32(result).Send(conn);
  if (result == 0)
    RealmWorldOnLogin(conn);
}

}  // namespace

void RealmGameRegister() {
  static const MsgSendRow send[] = {{kGameOut10, 3}, {kGameOut11, 2}, {kGameOut12, 1}, {kGameOut13, 2},
                                    {kGameOut14, 5}};
  static const MsgRecvRow recv[] = {{kGameIn8, 1, OnGameMessage}, {kGameIn9, 2, OnGameMessage}};
  RealmRegisterProtocol(MSG_CHANNEL_GAME, send, 5, recv, 2);
  RealmWorldRegister();
  RealmSetKeyedProc(OnKeyed);
}

void RealmGameUnregister() {
  RealmSetKeyedProc(nullptr);
  RealmUnregisterProtocol(MSG_CHANNEL_GAME);
}

std::vector<RealmAuthSeen> RealmGameSeenList() {
  std::lock_guard<std::mutex> lock(s_mutex);
  return s_gameSeen;
}

void RealmAuthRegister() {
  // The client's tables are turned round: what it sends becomes what the server receives, each row
  // with OnMessage as its handler, and what it receives becomes what the server sends.
  MsgRecvRow recv[gcauthdesc::kOutCount];
  for (uint32_t i = 0; i < gcauthdesc::kOutCount; ++i)
    recv[i] = MsgRecvRow{gcauthdesc::kOutRows[i].desc, gcauthdesc::kOutRows[i].count, OnMessage};
  RealmRegisterProtocol(MSG_CHANNEL_AUTH, gcauthdesc::kInRows, gcauthdesc::kInCount, recv, gcauthdesc::kOutCount);
}

void RealmAuthUnregister() { RealmUnregisterProtocol(MSG_CHANNEL_AUTH); }

// The CRC is taken as given and not checked against the body, so a test can pair any two.
void RealmAuthSetCachedFile(const void* body, uint32_t bytes, uint32_t crc) {
  std::lock_guard<std::mutex> lock(s_mutex);
  const uint8_t* p = static_cast<const uint8_t*>(body);
  s_fileBody.assign(p, p + bytes);
  s_fileCrc = crc;
}

std::vector<uint8_t> RealmAuthCachedFileBody(const void* content, uint32_t bytes, uint32_t crc) {
  // Sized 8 bytes over the content; only the storedBytes that the compressor reports go into the
  // body, after the 8-byte head.
  std::vector<uint8_t> stored(bytes + 8);
  uint32_t storedBytes = 0;
  CmpCompress(stored.data(), &storedBytes, content, bytes, nullptr, 0, 0);
  std::vector<uint8_t> body(8);
  memcpy(body.data(), &bytes, 4);
  memcpy(body.data() + 4, &crc, 4);
  body.insert(body.end(), stored.begin(), stored.begin() + storedBytes);
  return body;
}

void RealmAuthSetCachedContent(const void* content, uint32_t bytes) {
  // The CRC is that of the plain content, not of the stored form or of the body with its head.
  const uint32_t crc = CrcCompute(0, content, bytes);
  const std::vector<uint8_t> body = RealmAuthCachedFileBody(content, bytes, crc);
  RealmAuthSetCachedFile(body.data(), (uint32_t)body.size(), crc);
}

void RealmAuthSetHelloValue(uint32_t value) {
  std::lock_guard<std::mutex> lock(s_mutex);
  s_helloValue = value;
}

std::vector<RealmAuthSeen> RealmAuthSeenList() {
  std::lock_guard<std::mutex> lock(s_mutex);
  return s_seen;
}

void RealmAuthHoldReplies(bool hold) {
  std::lock_guard<std::mutex> lock(s_mutex);
  s_holdReplies = hold;
}

// Puts the recorded and configured state back to its start; the protocol registrations and the
// connections' sessions stay. The other two resets run before the mutex is taken.
void RealmAuthReset() {
  RealmAcctReset();
  RealmPortalReset();
  std::lock_guard<std::mutex> lock(s_mutex);
  s_holdReplies = false;
  s_helloValue = 0;
  s_seen.clear();
  s_gameSeen.clear();
  s_fileBody.clear();
  s_fileCrc = 0;
}
