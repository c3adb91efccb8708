#pragma once
// Message connections: one TCP socket turned into a stream of typed messages
// of one channel. The connection makes the key exchange, enciphers both
// directions with RC4, packs outgoing messages into a 1,460-byte send buffer
// and unpacks incoming ones from whatever pieces the socket delivers.
// Messages carry no length: each is delimited by its descriptor. Used on one
// thread only.

#include <cstddef>
#include <cstdint>

#include "net/msg/msgtable.h"

struct ExeSocket;
struct MsgConn;
struct MsgQueue;

enum : uint32_t {
  MSGCONN_MODE_KEY_EXCHANGE = 1,
  MSGCONN_MODE_ENCRYPTED    = 2,
};

constexpr uint32_t MSGCONN_SEND_BUFFER_BYTES = 1460;
constexpr uint32_t MSG_DH_KEY_BLOCK_BYTES    = 136;
constexpr uint32_t MSG_DH_PRIVATE_BYTES      = 20;
constexpr uint32_t MSG_DH_SESSION_KEY_BYTES  = 20;
constexpr uint32_t MSG_DH_MAX_PUBLIC_BYTES   = 64;

// Handshake packets: [type][length counting the two header bytes][body].
enum : uint8_t {
  MSG_HANDSHAKE_PUBLIC  = 0,  // client to server: the client's public value
  MSG_HANDSHAKE_KEY     = 1,  // server to client: 20 bytes of key material
  MSG_HANDSHAKE_REFUSED = 2,  // server to client: 32-bit refusal code
};
constexpr uint32_t MSG_HANDSHAKE_KEY_BYTES = 22;

// Called when the key exchange ends (code 0, the connection is encrypted) or
// the server refuses it (its code, which may be 0 too: the connection then
// stays in key exchange and closes whatever the result). For the end of the
// key exchange the result is the handshake's.
typedef uint32_t (*MsgHandshakeProc)(void* param, uint32_t code);
// Where a connection without a socket writes its enciphered bytes.
typedef void (*MsgOutputProc)(void* param, const void* data, uint32_t bytes);

// The key block the program keeps: version 1, generator, 512-bit prime and
// the server's public value, numbers least significant byte first.
const void* MsgDhGetKeyBlock(uint32_t* bytes);
// Both outputs stay zero when the key block is malformed (false).
bool MsgDhExchange(uint32_t keyBlockBytes, const void* keyBlock, uint32_t privateBytes, const void* privateValue,
                   uint8_t sharedSecret[MSG_DH_SESSION_KEY_BYTES], uint8_t publicValue[MSG_DH_MAX_PUBLIC_BYTES],
                   uint32_t* publicBytes);
// The fixed key-mixing step before the RC4 key schedule, shared with servers.
void MsgRc4MixKey(uint8_t key[MSG_DH_SESSION_KEY_BYTES]);

// None when no channel has the key, or when the key block is malformed.
MsgConn* MsgConnCreate(ExeSocket* socket, uint32_t channelKey, MsgHandshakeProc handshakeProc,
                       uint32_t keyBlockBytes, const void* keyBlock, uint32_t privateBytes,
                       const void* privateValue);
// A connection already keyed with a session key (the server side of a key
// exchange): it uses the channel registered under (key, owner).
MsgConn* MsgConnCreateKeyed(uint32_t channelKey, const void* owner, const uint8_t sessionKey[20]);
void     MsgConnDestroy(MsgConn* msgConn, bool closeSocket, uint32_t playerId);
// Without a socket, enciphered bytes (and handshake packet 0) go here.
void     MsgConnSetOutput(MsgConn* msgConn, MsgOutputProc proc, void* param);
ExeSocket* MsgConnGetSocket(const MsgConn* msgConn);
uint32_t MsgConnGetMode(const MsgConn* msgConn);

// Feeds one received piece; false: the connection must be closed.
bool MsgConnReceive(MsgConn* msgConn, const void* data, uint32_t bytes, void* param);

// The message as laid out in the unpack area (32-bit id first), bytes its
// whole size with room for every struct element.
void MsgSend(MsgConn* msgConn, uint32_t bytes, const void* msg);
// Word form: the id, then one word per value; byte fields, arrays and texts
// as pointers (texts terminated), a struct as its count and the words of
// that many elements.
void MsgConnSendChecked(MsgConn* msgConn, const uintptr_t* msg, uint32_t count);
void MsgConnWrite(MsgConn* msgConn, uint32_t bytes, const void* data);
void MsgConnFlush(MsgConn* msgConn);
void MsgConnFlushIfPending(MsgConn* msgConn);
uint32_t MsgConnPendingBytes(const MsgConn* msgConn);
void MsgConnSetNagle(MsgConn* msgConn, bool on);
void MsgConnSetQueue(MsgConn* msgConn, MsgQueue* queue);

MsgQueue* MsgQueueCreate(uint32_t intervalMs);
void      MsgQueueDestroy(MsgQueue* queue);
void      MsgQueueFlush(MsgQueue* queue);
// Seconds until the next flush is due: +infinity when nothing is queued.
float     MsgQueueTimeToFlush(const MsgQueue* queue);
void      MsgQueueSetInterval(MsgQueue* queue, uint32_t intervalMs);
