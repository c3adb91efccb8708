#pragma once
// The loopback realm: the project's own peer for every network test. Its
// core turns the bytes of one connection into reply bytes: a dispatcher on
// the first bytes (file protocol, authentication preamble, game login
// record, portal stand-in, diagnostics web test), the server side of the key
// exchange, message channels that mirror the client's (registered with the
// realm as owner) and a fault script. The loops that carry the bytes live in
// net/realm/host (POSIX) and net/realm/win32 (Winsock).

#include <cstdint>

#include "net/msg/msgtable.h"

enum RealmKind : uint32_t {
  REALM_KIND_PENDING = 0,  // first bytes not seen yet
  REALM_KIND_FILE,
  REALM_KIND_AUTH,
  REALM_KIND_GAME,
  REALM_KIND_PORTAL,
  REALM_KIND_WEB,
  REALM_KIND_UNKNOWN,
};
const char* RealmKindName(uint32_t kind);

// Fault script. A fault applies to connections of its protocol (its kind,
// or REALM_KIND_PENDING for every kind) once its trigger is met.
enum RealmTrigger : uint32_t {
  REALM_TRIGGER_CONNECT = 0,   // when the connection's kind is known
  REALM_TRIGGER_MESSAGE,       // at the value-th received message (1 the first)
  REALM_TRIGGER_ID,            // at a received message of id value
  REALM_TRIGGER_BYTE_OFFSET,   // when value bytes have been received
  REALM_TRIGGER_FILE_ID,       // at a request for file id value
};
enum RealmAction : uint32_t {
  REALM_ACTION_CLOSE = 0,
  REALM_ACTION_DELAY,             // wait value ms before answering
  REALM_ACTION_GARBLE,            // flip bits of the next bytes written
  REALM_ACTION_REFUSE_HANDSHAKE,  // answer the key exchange with refusal code value
  REALM_ACTION_COUNT_BEYOND_MAX,  // send message value with its first count one beyond its maximum
  REALM_ACTION_UNKNOWN_ID,        // send a message id without a row
  REALM_ACTION_TRUNCATE,          // send value bytes of the next message, then close
  REALM_ACTION_ONE_BYTE_WRITES,   // write every byte on its own
  // The answer to the key exchange (read where the key exchange answers):
  REALM_ACTION_KEY_LENGTH,        // a key packet of value bytes (its length byte too), then close
  REALM_ACTION_SHORT_REFUSAL,     // a refusal packet of value bytes (2 to 5), then close
  REALM_ACTION_SPLIT_KEY,         // the key packet in two writes, the first of value bytes
  // The file server's hello of value bytes (4 to 31), read where it is sent.
  REALM_ACTION_SHORT_HELLO,
};
struct RealmFault {
  uint32_t protocol;
  uint32_t trigger;
  uint32_t triggerValue;
  uint32_t action;
  uint32_t actionValue;
};
void RealmAddFault(const RealmFault& fault);
void RealmClearFaults();
// "protocol:trigger[=n]:action[=n]", e.g. "auth:connect:refuse=21",
// "game:message=2:close", "any:connect:onebyte", "game:connect:keylength=23",
// "auth:connect:shortrefuse=5", "auth:connect:splitkey=9",
// "file:connect:shorthello=28". False on a malformed text.
bool RealmParseFault(const char* text, RealmFault* fault);

// Tests: fixed key material of handshake packet 1 (none: random).
void RealmSetKeyMaterial(const uint8_t* material20);

// The realm's owner value of its channels, and registration of a protocol
// mirrored from the client's tables (the realm sends what the client
// receives). Handlers receive the connection (RealmConn*) as their argument.
const void* RealmOwner();
void RealmRegisterProtocol(uint32_t key, const MsgSendRow* sendMsgs, uint32_t sendCount,
                           const MsgRecvRow* recvMsgs, uint32_t recvCount);
void RealmUnregisterProtocol(uint32_t key);

struct RealmConn;
typedef void (*RealmWriteProc)(void* param, const void* data, uint32_t bytes);

RealmConn* RealmConnCreate(RealmWriteProc writeProc, void* param, uint32_t number);
// The caller's address as text ("127.0.0.1"), set by the loop that accepted
// the connection; empty when unknown.
void        RealmConnSetPeer(RealmConn* conn, const char* address);
const char* RealmConnGetPeer(const RealmConn* conn);
void       RealmConnDestroy(RealmConn* conn);
// The loops call this for every connection on each turn (timed work: the
// game world's ticks).
void       RealmConnPoll(RealmConn* conn);
// Feeds received bytes; false when the connection must be closed.
bool       RealmConnReceive(RealmConn* conn, const void* data, uint32_t bytes);
uint32_t   RealmConnGetKind(const RealmConn* conn);
// The preamble or login record the client sent first.
const uint8_t* RealmConnGetPreamble(const RealmConn* conn, uint32_t* bytes);
// Called once a connection's key exchange is answered (game and
// authentication kinds), so a server can speak first.
void       RealmSetKeyedProc(void (*proc)(RealmConn* conn));
// A server of a byte-stream kind (the portal): takes every byte after the
// prefix; false closes the connection.
typedef bool (*RealmStreamProc)(RealmConn* conn, const void* data, uint32_t bytes);
void       RealmSetStreamProc(uint32_t kind, RealmStreamProc proc);
// Per-connection state of a server module, freed with the connection.
void       RealmConnSetUser(RealmConn* conn, void* user, void (*freeProc)(void* user));
void*      RealmConnGetUser(const RealmConn* conn);
// The diagnostics' web page (realmweb.cpp): "GET /index.html" answered with
// the caller's address in the body and "Connection: close".
void       RealmWebRegister();
void       RealmWebUnregister();
// Sends a message of the connection's protocol (MsgSend form) at once.
void       RealmSend(RealmConn* conn, uint32_t bytes, const void* msg);
