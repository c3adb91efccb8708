#pragma once
// Message descriptors, tables and channels. A descriptor is an array of
// 32-bit words: word 0 the message id, then one word per field (bits 0-3 the
// field type, bits 4-7 the element-size index, bits 8-31 the count). Modules
// register one outgoing and one incoming table per channel; connections pack
// and unpack by them, so no module writes wire bytes itself.

#include <cstddef>
#include <cstdint>
#include <cstring>

typedef uint32_t MsgDesc;

// Field types. Wire integers are little-endian.
enum MsgField : uint32_t {
  MSG_FIELD_DWORD       = 0,   // 4 bytes
  MSG_FIELD_FLOAT       = 1,   // 4 bytes
  MSG_FIELD_VECTOR2     = 2,   // 8 bytes
  MSG_FIELD_VECTOR3     = 3,   // 12 bytes
  MSG_FIELD_WORD        = 4,   // the N low bytes of a 32-bit value
  MSG_FIELD_BYTES       = 5,   // N bytes
  MSG_FIELD_ARRAY       = 6,   // the elements counted by the type-11 field before it
  MSG_FIELD_STRING      = 7,   // 16-bit length L < N, then L UTF-16 units
  MSG_FIELD_WORD_B      = 8,   // as 4
  MSG_FIELD_BYTES_B     = 9,   // as 5
  MSG_FIELD_ARRAY_B     = 10,  // as 6
  MSG_FIELD_ARRAY_COUNT = 11,  // 16-bit element count n <= N
  MSG_FIELD_STRUCT      = 12,  // 8-bit count n <= N, then n repetitions of the fields after it
  MSG_FIELD_TYPES       = 13,
};

#define MSG_FIELD_TYPE_GET(cmd)  ((cmd) & 0xF)
#define MSG_FIELD_INDEX_GET(cmd) (((cmd) >> 4) & 0xF)
#define MSG_FIELD_COUNT_GET(cmd) ((cmd) >> 8)
constexpr MsgDesc MsgFieldDesc(uint32_t type, uint32_t index, uint32_t count) {
  return type | index << 4 | count << 8;
}

constexpr uint32_t MSG_MAX_BUFFER_SIZE        = 8192;
constexpr uint32_t MSG_FIELD_MAX_STRUCT_COUNT = 128;
constexpr uint32_t MSG_FIELD_LIMIT_SMALL      = 512;
constexpr uint32_t MSG_FIELD_LIMIT_LARGE      = 4096;

enum : uint32_t {
  MSG_CHANNEL_GAME = 0,
  MSG_CHANNEL_AUTH = 3,
};

// The unpacked message starts with its id as a 32-bit value, followed by the
// fields at their fixed places (packed without gaps: read them with memcpy).
// A result of 0 closes the connection.
typedef uint32_t (*MsgHandler)(const void* msg, void* param);

struct MsgSendRow {
  const MsgDesc* desc;
  uint32_t       count;  // words, the id word included
};
struct MsgRecvRow {
  const MsgDesc* desc;
  uint32_t       count;
  MsgHandler     dispatch;
};

struct MsgChannel;

// Checks a descriptor (a malformed one is fatal) and gives its unpacked size.
uint32_t MsgDescSize(const MsgDesc* cmds, uint32_t count, uint32_t maxFieldBytes);
// Field limits of a channel's outgoing and incoming tables.
uint32_t MsgSendFieldLimit(uint32_t key, const void* owner);
uint32_t MsgRecvFieldLimit(uint32_t key, const void* owner);

void MsgRegisterProtocol(uint32_t key, const void* owner, const MsgSendRow* sendMsgs, uint32_t sendCount,
                         const MsgRecvRow* recvMsgs, uint32_t recvCount);
void MsgUnregisterProtocol(uint32_t key, const void* owner);

MsgChannel*       MsgChannelAcquire(uint32_t key, const void* owner, uint32_t* largestMsg);
void              MsgChannelRelease(MsgChannel* channel);
uint32_t          MsgChannelGetKey(const MsgChannel* channel);
const void*       MsgChannelGetOwner(const MsgChannel* channel);
const MsgSendRow* MsgChannelGetSendMsg(const MsgChannel* channel, uint32_t messageId);
// The outgoing row of the id, or none.
const MsgSendRow* MsgChannelFindSendMsg(const MsgChannel* channel, uint32_t messageId);
const MsgRecvRow* MsgChannelGetRecvMsg(const MsgChannel* channel, uint32_t messageId);
// Drops every registered channel (process exit; tests).
void              MsgChannelsFree();

// Traffic counters: 0 received, 1 sent.
enum : unsigned { MSG_PERF_RECV = 0, MSG_PERF_SEND = 1 };
void     MsgPerfAdd(unsigned counter, uint32_t bytes);
// Bytes per second over the last 4 s or so.
uint64_t MsgPerfGetRate(unsigned counter);
void     MsgPerfResetForTest();

// The message layer's per-context record: connections by player id.
struct MsgConn;
void MsgPropAddConn(uint32_t playerId, MsgConn* msgConn);
void MsgPropRemoveConn(uint32_t playerId, MsgConn* msgConn);

// A 32-bit field of an unpacked message at its byte offset.
inline uint32_t MsgReadU32(const void* msg, uint32_t offset) {
  uint32_t v;
  memcpy(&v, static_cast<const uint8_t*>(msg) + offset, 4);
  return v;
}
// A text field of an unpacked message (units UTF-16 units at its byte
// offset) into a buffer of outUnits, ended at its first zero; always
// terminated.
inline void MsgReadText(const void* msg, uint32_t offset, uint32_t units, wchar_t* out, uint32_t outUnits) {
  const uint8_t* p = static_cast<const uint8_t*>(msg) + offset;
  uint32_t       i = 0;
  for (; i + 1 < units && i + 1 < outUnits; ++i) {
    const wchar_t c = (wchar_t)(p[2 * i] | p[2 * i + 1] << 8);
    if (!c)
      break;
    out[i] = c;
  }
  out[i] = 0;
}
