// The realm's core: first-bytes dispatcher, server side of the key
// exchange, mirrored channels and the fault script.
#include "net/realm/realm.h"
#include "net/realm/realmagent.h"
#include "net/realm/realmchar.h"
#include "net/realm/realmprogress.h"
#include "net/realm/realmchest.h"
#include "net/realm/realmchat.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/crypt/bignum.h"
#include "base/os/critsect.h"
#include "base/os/exe.h"
#include "base/rtl/array.h"
#include "base/rtl/err.h"
#include "base/rtl/log.h"
#include "net/msg/entropy.h"
#include "net/msg/msgconn.h"
#include "net/realm/realmfile.h"

namespace {

#include "net/realm/realmkey.inc"

constexpr uint32_t kAuthPreambleBytes = 16;
constexpr uint32_t kGameRecordBytes = 64;
// A connection keeps its fired faults as bits of the 32-bit faultsFired, so a higher number would
// also need a wider mask.
constexpr uint32_t kMaxFaults = 32;

struct Prefix {
  uint8_t  bytes[4];
  uint32_t count;
  uint32_t kind;
};
// No entry is the beginning of another, so the first complete match settles the kind.
// Authentication and game login share the first byte and part at the second.
const Prefix kPrefixes[] = {
    {{0x01}, 1, REALM_KIND_FILE},
    {{0x00, 0x04, 0x0C, 0x00}, 4, REALM_KIND_AUTH},
    {{0x00, 0x05, 0x0C, 0x00}, 4, REALM_KIND_GAME},
    {{'P', 'R', 'T', 'L'}, 4, REALM_KIND_PORTAL},
    {{'G', 'E', 'T', ' '}, 4, REALM_KIND_WEB},
};

// The handler a module gave for one message id of one channel key. The message layer itself is
// given Dispatch, which looks the real handler up here.
struct Handler {
  uint32_t   key;
  uint32_t   id;
  MsgHandler proc;
};

// Built on first use: other modules' static initialisers may register.
CCritSect* Lock() {
  static CStaticCritSect s_lock;
  return &s_lock;
}
CArray<Handler>& Handlers() {
  static CArray<Handler> s_handlers;
  return s_handlers;
}

void          (*s_keyedProc)(RealmConn*);
// Indexed by kind; the extra slot lets unknown connections have a server too.
RealmStreamProc s_streamProcs[REALM_KIND_UNKNOWN + 1];
RealmFault      s_faults[kMaxFaults];
uint32_t        s_faultCount;
bool            s_fixedMaterial;
uint8_t         s_material[20];
// Just its address matters: it marks the realm's channels as distinct from those registered under
// another owner for the same key.
const char      s_owner = 0;

// Authentication and game connections go from dispatch through preamble and handshake to messages.
// The other kinds leave dispatch straight for the file or stream state, or are closed if nobody
// serves them.
enum ConnState : uint32_t {
  STATE_DISPATCH,
  STATE_PREAMBLE,
  STATE_HANDSHAKE,
  STATE_MESSAGES,
  STATE_FILE,  // the file protocol's server (realmfile.cpp)
  STATE_STREAM,  // a byte-stream server of its kind (RealmSetStreamProc)
  STATE_CLOSED,
};

}  // namespace

struct RealmConn {
  RealmWriteProc writeProc;
  void*          writeParam;
  uint32_t       number;
  uint32_t       kind = REALM_KIND_PENDING;
  uint32_t       state = STATE_DISPATCH;
  uint32_t       channelKey = 0;
  // Used three times in turn, with headBytes as the fill level. A handshake packet's length is one
  // byte, at most 255, so it fits.
  uint8_t        head[256];  // prefix, preamble, then handshake packet 0
  uint32_t       headBytes = 0;
  uint8_t        preamble[kGameRecordBytes];
  uint32_t       preambleBytes = 0;
  MsgConn*       msgConn = nullptr;
  uint64_t       received = 0;
  uint32_t       messages = 0;
  bool           oneByteWrites = false;
  // Output bytes still to be spoiled; the count carries over from one write to the next.
  uint32_t       garbleBytes = 0;
  uint32_t       truncateAfter = 0;  // 0: none
  // Asks for the connection to end: the receive path checks it after running faults and steps,
  // then returns false to the host.
  bool           closeNow = false;
  bool           closeAfterWrite = false;
  uint32_t       faultsFired = 0;  // bit per fault index
  // The empty value is ~0u because action numbers start at 0.
  uint32_t       keyAnswer = ~0u;  // the fault action that answers the key exchange, if any
  uint32_t       keyAnswerValue = 0;
  uint32_t       helloBytes = 0;   // 0: the file server's whole hello
  void*          user = nullptr;
  // Called with user when the connection is destroyed or user is replaced by another pointer.
  void         (*userFree)(void*) = nullptr;
  RealmFileConn* file = nullptr;
  char           peer[48] = {};
};

namespace {

// The way out for everything the connection sends, plain or enciphered, and so the place where the
// write faults act. Data goes out in chunks of at most 2048 bytes through a local copy, because
// garbling must not alter the caller's bytes.
void Write(RealmConn* conn, const void* data, uint32_t bytes) {
  if (conn->state == STATE_CLOSED || !bytes)
    return;
  uint8_t buffer[2048];
  const uint8_t* p = static_cast<const uint8_t*>(data);
  while (bytes) {
    uint32_t chunk = bytes < sizeof(buffer) ? bytes : (uint32_t)sizeof(buffer);
    // Cuts the chunk at the truncation point: with truncateAfter 3 and a write of 10 bytes, 3 go
    // out and the other 7 are dropped.
    if (conn->truncateAfter && chunk > conn->truncateAfter)
      chunk = conn->truncateAfter;
    memcpy(buffer, p, chunk);
    for (uint32_t i = 0; i < chunk && conn->garbleBytes; ++i, --conn->garbleBytes)
      buffer[i] ^= 0x5A;
    if (conn->oneByteWrites)
      for (uint32_t i = 0; i < chunk; ++i)
        conn->writeProc(conn->writeParam, buffer + i, 1);
    else
      conn->writeProc(conn->writeParam, buffer, chunk);
    p += chunk;
    bytes -= chunk;
    if (conn->truncateAfter) {
      conn->truncateAfter -= chunk;
      if (!conn->truncateAfter) {
        // The closed state silences later writes, while closeNow makes the receive path report the
        // end to the host.
        conn->closeNow = true;
        conn->state = STATE_CLOSED;
        return;
      }
    }
  }
}

// Adapts Write to the message layer's output callback, so faults strike the bytes as they appear
// on the wire.
void MsgOutput(void* param, const void* data, uint32_t bytes) { Write(static_cast<RealmConn*>(param), data, bytes); }

// A message of the connection's protocol written with its own id word and
// raw fields, enciphered like every other.
void WriteRawMessage(RealmConn* conn, const uint8_t* plain, uint32_t bytes) {
  // Before the key exchange is done there is no cipher to write through, so the message is
  // dropped.
  if (!conn->msgConn)
    return;
  // Sends what is already pending first, so the raw message comes after whole messages and leaves
  // in its own flush.
  MsgConnFlushIfPending(conn->msgConn);
  MsgConnWrite(conn->msgConn, bytes, plain);
  MsgConnFlush(conn->msgConn);
}

// Writes message id with a count its description does not allow, to test how the client refuses
// it. For {2, array of at most 16} the plain bytes are 02 00 11 00: the id, then a count of 17. An
// id without a description goes out as the bare id.
void SendCountBeyondMax(RealmConn* conn, uint32_t id) {
  MsgChannel* channel = MsgChannelAcquire(conn->channelKey, RealmOwner(), nullptr);
  if (!channel)
    return;
  const MsgSendRow* row = MsgChannelFindSendMsg(channel, id);
  uint8_t plain[16];
  uint32_t n = 0;
  plain[n++] = (uint8_t)id;
  plain[n++] = (uint8_t)(id >> 8);
  if (row) {
    // Every field before the first counted one is written as zeros.
    for (uint32_t i = 1; i < row->count && n < sizeof(plain) - 4; ++i) {
      uint32_t type = MSG_FIELD_TYPE_GET(row->desc[i]);
      uint32_t max = MSG_FIELD_COUNT_GET(row->desc[i]);
      if (type == MSG_FIELD_ARRAY_COUNT || type == MSG_FIELD_STRING) {
        // A string's maximum includes its terminator, so max units are already one too many, while
        // an array has to name max + 1.
        uint32_t beyond = type == MSG_FIELD_STRING ? max : max + 1;
        plain[n++] = (uint8_t)beyond;
        plain[n++] = (uint8_t)(beyond >> 8);
        break;
      }
      if (type == MSG_FIELD_STRUCT) {
        // A struct count is a single byte on the wire; the largest allowed maximum, 128, still
        // fits as 129.
        plain[n++] = (uint8_t)(max + 1);
        break;
      }
      // Words and byte blocks carry their size in the description's count; the types left over
      // take 4 bytes.
      uint32_t size = type == MSG_FIELD_VECTOR2 ? 8 : type == MSG_FIELD_VECTOR3 ? 12
                      : (type == MSG_FIELD_WORD || type == MSG_FIELD_WORD_B || type == MSG_FIELD_BYTES ||
                         type == MSG_FIELD_BYTES_B) ? max : 4;
      for (uint32_t k = 0; k < size && n < sizeof(plain); ++k)
        plain[n++] = 0;
    }
  }
  MsgChannelRelease(channel);
  WriteRawMessage(conn, plain, n);
}

// Some actions act at once, such as the delay and the raw messages. Others just set a field that
// Write, the key exchange or the file server reads later, so they need a trigger that comes before
// that point.
void ApplyAction(RealmConn* conn, const RealmFault& f) {
  LogMsg(1, "Realm: connection %u: fault action %u", conn->number, f.action);
  switch (f.action) {
    case REALM_ACTION_CLOSE:
      conn->closeNow = true;
      break;
    case REALM_ACTION_DELAY:
      // Blocks the calling thread, so in a host with a single loop the other connections wait as
      // well.
      ExeSleep(f.actionValue);
      break;
    case REALM_ACTION_GARBLE:
      conn->garbleBytes = f.actionValue ? f.actionValue : 1;
      break;
    case REALM_ACTION_REFUSE_HANDSHAKE:
    case REALM_ACTION_KEY_LENGTH:
    case REALM_ACTION_SHORT_REFUSAL:
    case REALM_ACTION_SPLIT_KEY:
      // The handshake state reads this when packet 0 is complete. A second such fault before then
      // replaces the first.
      conn->keyAnswer = f.action;  // read where the key exchange answers
      conn->keyAnswerValue = f.actionValue;
      break;
    case REALM_ACTION_SHORT_HELLO:
      // The file server's hello is cut to this many bytes, at least 4, as 0 already means the
      // whole hello.
      conn->helloBytes = f.actionValue < 4 ? 4 : f.actionValue;
      break;
    case REALM_ACTION_COUNT_BEYOND_MAX:
      SendCountBeyondMax(conn, f.actionValue);
      break;
    case REALM_ACTION_UNKNOWN_ID: {
      // On the wire this is id 0x7FFF, low byte first, with no fields after it.
      uint8_t plain[2] = {0xFF, 0x7F};
      WriteRawMessage(conn, plain, 2);
      break;
    }
    case REALM_ACTION_TRUNCATE:
      // Zero would mean no truncation, so a fault without a number cuts after one byte.
      conn->truncateAfter = f.actionValue ? f.actionValue : 1;
      break;
    case REALM_ACTION_ONE_BYTE_WRITES:
      conn->oneByteWrites = true;
      break;
  }
}

// Runs the faults whose trigger is met now.
void CheckFaults(RealmConn* conn, uint32_t trigger, uint32_t value) {
  // The lock covers the fault list and stays held while the action runs. Each fault fires at most
  // once per connection, as its bit in faultsFired records.
  CCritSectScope lock(Lock());
  for (uint32_t i = 0; i < s_faultCount; ++i) {
    const RealmFault& f = s_faults[i];
    if (conn->faultsFired & (1u << i))
      continue;
    // REALM_KIND_PENDING in a fault stands for any protocol.
    if (f.protocol != REALM_KIND_PENDING && f.protocol != conn->kind)
      continue;
    if (f.trigger != trigger)
      continue;
    // Byte counts grow by whole blocks and may jump over the wanted value: an offset of 100 is met
    // when the count goes from 90 to 150. Message numbers, ids and the rest have to match exactly.
    bool met = trigger == REALM_TRIGGER_CONNECT || (trigger == REALM_TRIGGER_BYTE_OFFSET ? value >= f.triggerValue
                                                                                          : value == f.triggerValue);
    if (!met)
      continue;
    conn->faultsFired |= 1u << i;
    ApplyAction(conn, f);
  }
}

// Takes the place of every handler registered through RealmRegisterProtocol, so message faults run
// before the real handler sees the message. param is the RealmConn that ReceiveSteps passes to
// MsgConnReceive.
uint32_t Dispatch(const void* msg, void* param) {
  RealmConn* conn = static_cast<RealmConn*>(param);
  uint32_t id;
  memcpy(&id, msg, 4);
  // Counted before the check, so the first message has number 1.
  ++conn->messages;
  CheckFaults(conn, REALM_TRIGGER_MESSAGE, conn->messages);
  CheckFaults(conn, REALM_TRIGGER_ID, id);
  // A fault has just ended the connection; the message must not reach its handler.
  if (conn->closeNow)
    return 0;
  MsgHandler proc = nullptr;
  {
    CCritSectScope lock(Lock());
    // Does not stop at a match, so of two handlers for the same key and id the later one wins. The
    // lock is released before the call, leaving the handler free to register or add faults.
    for (const Handler& h : Handlers())
      if (h.key == conn->channelKey && h.id == id)
        proc = h.proc;
  }
  // A registered message without a handler counts as accepted.
  return proc ? proc(msg, param) : 1;
}

// A refusal of bytes bytes (6: whole); the connection then closes.
bool Refuse(RealmConn* conn, uint32_t code, uint32_t bytes) {
  // The second byte gives the length actually sent, so a shortened refusal is consistent in
  // itself; the code follows low byte first. Returning false makes RealmConnReceive close the
  // connection.
  uint8_t packet[6] = {MSG_HANDSHAKE_REFUSED, (uint8_t)bytes, (uint8_t)code, (uint8_t)(code >> 8),
                       (uint8_t)(code >> 16), (uint8_t)(code >> 24)};
  Write(conn, packet, bytes);
  LogMsg(1, "Realm: connection %u: key exchange refused with %u in %u bytes (script)", conn->number, code, bytes);
  return false;
}

// A key packet of bytes bytes, its length byte saying so; the connection then closes.
bool WrongKeyLength(RealmConn* conn, uint32_t bytes) {
  // The bytes after the header are zeros; 255 is the most a one-byte length can state.
  uint8_t packet[255] = {MSG_HANDSHAKE_KEY, (uint8_t)bytes};
  Write(conn, packet, bytes);
  LogMsg(1, "Realm: connection %u: key packet of %u bytes (script)", conn->number, bytes);
  return false;
}

// Packet 0 is whole in conn->head: answer with packet 1 and key the channel.
bool AnswerKeyExchange(RealmConn* conn) {
  // The handshake state has already checked this length, so at least one byte of public value
  // follows the two header bytes.
  uint32_t length = conn->head[1];
  uint32_t blockBytes = 0;
  const uint8_t* block = static_cast<const uint8_t*>(MsgDhGetKeyBlock(&blockBytes));
  CBignum p(64, block + 8);
  CBignum c(length - 2, conn->head + 2);
  // Zero and values not below the modulus are not valid public values; zero would also give zero
  // as the shared secret whatever the private value.
  if (!c.Count() || BignumCompare(c, p) >= 0) {
    LogMsg(2, "Realm: connection %u: public value out of range", conn->number);
    return false;
  }
  CBignum y(sizeof(kRealmPrivateValue), kRealmPrivateValue);
  CBignum s;
  // The Diffie-Hellman step: the client's public value raised to the realm's private value, modulo
  // p.
  BignumModExp(&s, c, y, p);
  size_t sBytes = 0;
  const uint8_t* sData = static_cast<const uint8_t*>(BignumGetBytes(s, &sBytes));
  uint8_t session[20] = {};
  // Just the first 20 bytes of the shared secret are used; a shorter one leaves zeros at the end.
  memcpy(session, sData, sBytes < 20 ? sBytes : 20);
  uint8_t packet[MSG_HANDSHAKE_KEY_BYTES] = {MSG_HANDSHAKE_KEY, MSG_HANDSHAKE_KEY_BYTES};
  {
    CCritSectScope lock(Lock());
    if (s_fixedMaterial)
      memcpy(packet + 2, s_material, 20);
    else
      EntropyGet(20, packet + 2);
  }
  // The session key is the shared secret XORed with the 20 bytes sent in the packet, so a client
  // that knows the secret can rebuild it from the packet.
  for (unsigned i = 0; i < 20; ++i)
    session[i] ^= packet[2 + i];
  // Done before anything is written: if no protocol is registered for the key, the connection ends
  // without an answer.
  conn->msgConn = MsgConnCreateKeyed(conn->channelKey, RealmOwner(), session);
  if (!conn->msgConn) {
    LogMsg(2, "Realm: connection %u: no %s protocol registered", conn->number, RealmKindName(conn->kind));
    return false;
  }
  MsgConnSetOutput(conn->msgConn, MsgOutput, conn);
  uint32_t first = sizeof(packet);
  // The bounds 1 and 21 keep both parts non-empty. Without this fault the first write takes the
  // whole packet and the second, of 0 bytes, returns at once.
  if (conn->keyAnswer == REALM_ACTION_SPLIT_KEY)
    first = conn->keyAnswerValue < 1 ? 1 : conn->keyAnswerValue > 21 ? 21 : conn->keyAnswerValue;
  Write(conn, packet, first);
  Write(conn, packet + first, sizeof(packet) - first);
  return true;
}

// Consumes bytes into conn->head up to want; true when it holds want bytes.
bool Gather(RealmConn* conn, const uint8_t** data, uint32_t* bytes, uint32_t want) {
  // Takes what is missing or what is there, whichever is less. With 4 prefix bytes held, 16 wanted
  // and 30 arriving, 12 are taken and 18 stay for the next state.
  uint32_t take = want - conn->headBytes < *bytes ? want - conn->headBytes : *bytes;
  memcpy(conn->head + conn->headBytes, *data, take);
  conn->headBytes += take;
  *data += take;
  *bytes -= take;
  return conn->headBytes == want;
}

// Feeds a block of any size through the states. Each takes what it needs and leaves the rest to
// the next, so one block may span preamble, handshake and messages, and one packet may span many
// blocks. False means the connection has to close.
bool ReceiveSteps(RealmConn* conn, const uint8_t* data, uint32_t bytes) {
  while (bytes || conn->state == STATE_DISPATCH) {
    switch (conn->state) {
      case STATE_DISPATCH: {
        if (!bytes)
          return true;
        // One byte at a time, so that nothing beyond the prefix is consumed before the kind is
        // known.
        conn->head[conn->headBytes++] = *data++;
        --bytes;
        uint32_t candidates = 0;
        for (const Prefix& prefix : kPrefixes) {
          // Compares just the bytes present: a lone 0x00 fits both login kinds and waits for more,
          // while a first byte that fits none makes the kind unknown at once.
          uint32_t n = conn->headBytes < prefix.count ? conn->headBytes : prefix.count;
          if (memcmp(conn->head, prefix.bytes, n))
            continue;
          ++candidates;
          if (conn->headBytes == prefix.count)
            conn->kind = prefix.kind;
        }
        if (!candidates)
          conn->kind = REALM_KIND_UNKNOWN;
        if (conn->kind == REALM_KIND_PENDING)
          continue;
        LogMsg(1, "Realm: connection %u: %s", conn->number, RealmKindName(conn->kind));
        // Connect faults run here and not at accept, because a fault may name a protocol and the
        // kind is known just now.
        CheckFaults(conn, REALM_TRIGGER_CONNECT, 0);
        if (conn->closeNow)
          return false;
        if (conn->kind == REALM_KIND_AUTH || conn->kind == REALM_KIND_GAME) {
          conn->channelKey = conn->kind == REALM_KIND_AUTH ? MSG_CHANNEL_AUTH : MSG_CHANNEL_GAME;
          conn->state = STATE_PREAMBLE;
          continue;
        }
        if (conn->kind == REALM_KIND_FILE) {
          conn->file = RealmFileConnCreate(conn);
          conn->state = STATE_FILE;
          continue;
        }
        // The prefix is already consumed, so the stream server receives what follows it: for "GET
        // /x" that is "/x".
        if (s_streamProcs[conn->kind]) {
          conn->state = STATE_STREAM;
          continue;
        }
        // The servers of the other kinds come with their own issues.
        LogMsg(2, "Realm: connection %u: %s not served, closing", conn->number, RealmKindName(conn->kind));
        return false;
      }
      case STATE_PREAMBLE: {
        // The size includes the four prefix bytes still in head.
        uint32_t want = conn->kind == REALM_KIND_AUTH ? kAuthPreambleBytes : kGameRecordBytes;
        if (!Gather(conn, &data, &bytes, want))
          return true;
        memcpy(conn->preamble, conn->head, want);
        conn->preambleBytes = want;
        // Empties head for the handshake packet; the preamble lives on in its own copy.
        conn->headBytes = 0;
        conn->state = STATE_HANDSHAKE;
        break;
      }
      case STATE_HANDSHAKE: {
        // Gathers in two rounds: first the two header bytes, then the length given by the second
        // of them.
        if (!Gather(conn, &data, &bytes, conn->headBytes < 2 ? 2 : conn->head[1]))
          return true;
        if (conn->headBytes == 2) {
          uint32_t length = conn->head[1];
          // The minimum of 3 also keeps the two rounds apart. With a length of 2 the header check
          // would meet a packet already complete, and a smaller one would make the missing count
          // in Gather wrap.
          if (conn->head[0] != MSG_HANDSHAKE_PUBLIC || length < 3 || length > 2 + MSG_DH_MAX_PUBLIC_BYTES) {
            LogMsg(2, "Realm: connection %u: bad key exchange packet %u/%u", conn->number, conn->head[0], length);
            return false;
          }
          continue;
        }
        // Scripted answers take the place of the real one; each writes its packet and returns
        // false to close.
        if (conn->keyAnswer == REALM_ACTION_REFUSE_HANDSHAKE)
          return Refuse(conn, conn->keyAnswerValue, 6);
        if (conn->keyAnswer == REALM_ACTION_SHORT_REFUSAL)
          return Refuse(conn, 0, conn->keyAnswerValue < 2 ? 2 : conn->keyAnswerValue > 5 ? 5 : conn->keyAnswerValue);
        if (conn->keyAnswer == REALM_ACTION_KEY_LENGTH)
          return WrongKeyLength(conn, conn->keyAnswerValue < 2 ? 2 : conn->keyAnswerValue > 255 ? 255
                                                                                                 : conn->keyAnswerValue);
        if (!AnswerKeyExchange(conn))
          return false;
        conn->state = STATE_MESSAGES;
        if (s_keyedProc) {
          // Keys exist from here on, so the callback can already send messages; the flush pushes
          // out what it left pending.
          s_keyedProc(conn);
          MsgConnFlushIfPending(conn->msgConn);
        }
        break;
      }
      case STATE_MESSAGES: {
        // Hands over the whole rest of the block, with conn as the parameter that Dispatch gets
        // back.
        if (!MsgConnReceive(conn->msgConn, data, bytes, conn))
          return false;
        bytes = 0;
        // A truncation during a handler's write may have closed the connection, and then there is
        // nothing left to flush.
        if (conn->state == STATE_MESSAGES)
          MsgConnFlushIfPending(conn->msgConn);
        break;
      }
      case STATE_FILE:
        return RealmFileConnReceive(conn->file, data, bytes);
      case STATE_STREAM:
        return s_streamProcs[conn->kind](conn, data, bytes);
      default:
        return false;
    }
  }
  return true;
}

bool ParseNumber(const char* text, uint32_t* value) {
  // Base 0 accepts decimal, 0x and leading-zero octal. An empty text or trailing characters fail,
  // so "0x10" is 16 and "12x" is refused.
  char* end = nullptr;
  unsigned long v = strtoul(text, &end, 0);
  if (!*text || *end)
    return false;
  *value = (uint32_t)v;
  return true;
}

}  // namespace

const char* RealmKindName(uint32_t kind) {
  switch (kind) {
    case REALM_KIND_PENDING: return "pending";
    case REALM_KIND_FILE: return "file protocol";
    case REALM_KIND_AUTH: return "authentication";
    case REALM_KIND_GAME: return "game login";
    case REALM_KIND_PORTAL: return "portal";
    case REALM_KIND_WEB: return "diagnostics web test";
    default: return "unknown";
  }
}

void RealmAddFault(const RealmFault& fault) {
  CCritSectScope lock(Lock());
  // Holds at most 31 faults, using bits 0 to 30 of faultsFired.
  if (s_faultCount < kMaxFaults - 1)
    s_faults[s_faultCount++] = fault;
  else
    LogMsg(2, "Realm: more than %u faults: fault dropped", kMaxFaults - 1);
}

void RealmClearFaults() {
  CCritSectScope lock(Lock());
  // Live connections keep their fired bits, which go by index: a fault added later at an index
  // that has fired there will not fire on that connection.
  s_faultCount = 0;
}

// Reads protocol:trigger[=n]:action[=n]. "game:message=3:close" gives protocol 3, trigger 1 with
// value 3 and action 0. The result may be partly filled on failure, so use it just when this
// returns true.
bool RealmParseFault(const char* text, RealmFault* fault) {
  // The position in each table is stored as the enum value, so the order here has to follow the
  // enums.
  static const char* const kKinds[] = {"any", "file", "auth", "game", "portal", "web", "unknown"};
  static const char* const kTriggers[] = {"connect", "message", "id", "offset", "file"};
  static const char* const kActions[] = {"close",   "delay",     "garble",      "refuse",   "beyond",
                                         "unknownid", "truncate", "onebyte",   "keylength", "shortrefuse",
                                         "splitkey", "shorthello"};
  // Splitting writes terminators into the text, so it works on a copy; texts of 128 characters or
  // more are refused.
  char copy[128];
  if (!text || strlen(text) >= sizeof(copy))
    return false;
  strcpy(copy, text);
  char* parts[3];
  char* p = copy;
  // Exactly two colons are required: a missing one fails in the first two rounds, an extra one in
  // the last.
  for (int i = 0; i < 3; ++i) {
    parts[i] = p;
    p = strchr(p, ':');
    if (i < 2) {
      if (!p)
        return false;
      *p++ = 0;
    } else if (p) {
      return false;
    }
  }
  *fault = RealmFault{};
  bool found = false;
  for (uint32_t i = 0; i < arrsize(kKinds); ++i)
    if (!strcmp(parts[0], kKinds[i])) {
      fault->protocol = i;
      found = true;
    }
  if (!found)
    return false;
  // Cuts the part at its equals sign, reads the number behind it, then looks the name up. Without
  // a number the value is 0.
  auto parseNamed = [](char* part, const char* const* names, uint32_t count, uint32_t* which, uint32_t* value) {
    char* eq = strchr(part, '=');
    *value = 0;
    if (eq) {
      *eq = 0;
      if (!ParseNumber(eq + 1, value))
        return false;
    }
    for (uint32_t i = 0; i < count; ++i)
      if (!strcmp(part, names[i])) {
        *which = i;
        return true;
      }
    return false;
  };
  return parseNamed(parts[1], kTriggers, arrsize(kTriggers), &fault->trigger, &fault->triggerValue) &&
         parseNamed(parts[2], kActions, arrsize(kActions), &fault->action, &fault->actionValue);
}

// Fixes the 20 bytes sent in the key packet, which makes the session repeatable; null goes back to
// random bytes.
void RealmSetKeyMaterial(const uint8_t* material20) {
  CCritSectScope lock(Lock());
  s_fixedMaterial = material20 != nullptr;
  if (material20)
    memcpy(s_material, material20, 20);
}

const void* RealmOwner() { return &s_owner; }

void RealmRegisterProtocol(uint32_t key, const MsgSendRow* sendMsgs, uint32_t sendCount,
                           const MsgRecvRow* recvMsgs, uint32_t recvCount) {
  CArray<MsgRecvRow> rows;
  {
    CCritSectScope lock(Lock());
    for (uint32_t i = 0; i < recvCount; ++i) {
      // The first word of a description is its message id, which together with the key is what
      // Dispatch searches by.
      Handlers().Add(Handler{key, recvMsgs[i].desc ? recvMsgs[i].desc[0] : 0, recvMsgs[i].dispatch});
      MsgRecvRow row = recvMsgs[i];
      row.dispatch = Dispatch;
      rows.Add(row);
    }
  }
  MsgRegisterProtocol(key, RealmOwner(), sendMsgs, sendCount, rows.Ptr(), rows.Count());
}

void RealmUnregisterProtocol(uint32_t key) {
  MsgUnregisterProtocol(key, RealmOwner());
  CCritSectScope lock(Lock());
  // Goes from the end so that a removal cannot make the loop skip an entry.
  for (uint32_t i = Handlers().Count(); i--;)
    if (Handlers()[i].key == key)
      Handlers().Remove(i);
}

// Sends nothing: the connection waits in the dispatch state for the client's first bytes.
RealmConn* RealmConnCreate(RealmWriteProc writeProc, void* param, uint32_t number) {
  ASSERT(writeProc);
  RealmConn* conn = new RealmConn;
  conn->writeProc = writeProc;
  conn->writeParam = param;
  conn->number = number;
  return conn;
}

// Gives the game modules their regular turn, whether or not bytes came. Null, closed and closing
// connections are passed over.
void RealmConnPoll(RealmConn* conn) {
  if (conn && conn->state != STATE_CLOSED && !conn->closeNow) {
    RealmAgentPoll(conn);
    RealmChatPoll(conn);
    RealmCharPoll(conn);
    RealmProgressPoll(conn);
    RealmChestPoll(conn);
  }
}

void RealmConnDestroy(RealmConn* conn) {
  if (!conn)
    return;
  // The modules are told first, while the message connection and the user data still exist.
  RealmAgentConnGone(conn);
  RealmChatConnGone(conn);
  RealmCharConnGone(conn);
  RealmProgressConnGone(conn);
  RealmChestConnGone(conn);
  if (conn->msgConn)
    MsgConnDestroy(conn->msgConn, false, 0);
  if (conn->userFree)
    conn->userFree(conn->user);
  RealmFileConnDestroy(conn->file);
  delete conn;
}

bool RealmConnReceive(RealmConn* conn, const void* data, uint32_t bytes) {
  if (conn->state == STATE_CLOSED || conn->closeNow)
    return false;
  conn->received += bytes;
  // The 64-bit count is capped to fit the 32-bit trigger value. While the kind is pending just
  // faults for any protocol can match; one for a named protocol is met on a later block, as the
  // offset test is "at least".
  CheckFaults(conn, REALM_TRIGGER_BYTE_OFFSET, conn->received > 0xFFFFFFFFu ? 0xFFFFFFFFu : (uint32_t)conn->received);
  if (conn->closeNow)
    return false;
  bool ok = ReceiveSteps(conn, static_cast<const uint8_t*>(data), bytes);
  if (!ok || conn->closeNow) {
    // Final: later calls return false at once and Write drops its data.
    conn->state = STATE_CLOSED;
    return false;
  }
  return true;
}

uint32_t RealmConnGetKind(const RealmConn* conn) { return conn->kind; }

void RealmConnSetPeer(RealmConn* conn, const char* address) {
  snprintf(conn->peer, sizeof(conn->peer), "%s", address ? address : "");
}

const char* RealmConnGetPeer(const RealmConn* conn) { return conn->peer; }

void RealmConnSetUser(RealmConn* conn, void* user, void (*freeProc)(void*)) {
  // Setting the same pointer again does not free it, so the free function can be changed on its
  // own.
  if (conn->userFree && conn->user != user)
    conn->userFree(conn->user);
  conn->user = user;
  conn->userFree = freeProc;
}

void* RealmConnGetUser(const RealmConn* conn) { return conn->user; }

void RealmSetKeyedProc(void (*proc)(RealmConn*)) { s_keyedProc = proc; }
// A null proc takes a server away, and connections of that kind are then closed as not served.
// Kinds out of range are ignored.
void RealmSetStreamProc(uint32_t kind, RealmStreamProc proc) {
  if (kind <= REALM_KIND_UNKNOWN)
    s_streamProcs[kind] = proc;
}
// Sends the bytes as they are, without the cipher, for the file and stream servers; the write
// faults still apply.
void RealmConnWrite(RealmConn* conn, const void* data, uint32_t bytes) { Write(conn, data, bytes); }
uint32_t RealmConnHelloBytes(const RealmConn* conn) { return conn->helloBytes; }

const uint8_t* RealmConnGetPreamble(const RealmConn* conn, uint32_t* bytes) {
  *bytes = conn->preambleBytes;
  return conn->preamble;
}

// Does nothing before the key exchange is complete or after closing, so callers need not check.
// The flush sends the message now instead of leaving it pending.
void RealmSend(RealmConn* conn, uint32_t bytes, const void* msg) {
  if (!conn->msgConn || conn->state == STATE_CLOSED)
    return;
  MsgSend(conn->msgConn, bytes, msg);
  MsgConnFlushIfPending(conn->msgConn);
}
