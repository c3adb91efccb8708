#pragma once
// The test channel of the message-layer and realm tests: one message of
// every field type and a few small ones.

#include <cstdint>
#include <cstring>
#include <vector>

#include "net/msg/msgtable.h"

namespace msgtest {

constexpr uint32_t kKey = 0x7E;
constexpr MsgDesc F(uint32_t type, uint32_t index, uint32_t count) { return MsgFieldDesc(type, index, count); }

// 1: {dword, text of at most 19 characters}, client to server.
inline const MsgDesc kMsg1[] = {1, F(MSG_FIELD_DWORD, 0, 0), F(MSG_FIELD_STRING, 1, 20)};
// 2: {byte array of at most 16}, server to client.
inline const MsgDesc kMsg2[] = {2, F(MSG_FIELD_ARRAY_COUNT, 0, 16), F(MSG_FIELD_ARRAY, 0, 0)};
// 3: every field type.
inline const MsgDesc kMsg3[] = {3,
                                F(MSG_FIELD_DWORD, 0, 0),
                                F(MSG_FIELD_FLOAT, 0, 0),
                                F(MSG_FIELD_VECTOR2, 0, 0),
                                F(MSG_FIELD_VECTOR3, 0, 0),
                                F(MSG_FIELD_WORD, 0, 2),
                                F(MSG_FIELD_BYTES, 0, 3),
                                F(MSG_FIELD_ARRAY_COUNT, 2, 4),
                                F(MSG_FIELD_ARRAY, 0, 0),
                                F(MSG_FIELD_STRING, 1, 8),
                                F(MSG_FIELD_WORD_B, 0, 1),
                                F(MSG_FIELD_BYTES_B, 0, 2),
                                F(MSG_FIELD_ARRAY_COUNT, 0, 5),
                                F(MSG_FIELD_ARRAY_B, 0, 0),
                                F(MSG_FIELD_STRUCT, 0, 3),
                                F(MSG_FIELD_DWORD, 0, 0),
                                F(MSG_FIELD_STRING, 1, 4)};
constexpr uint32_t kMsg3Bytes = 130;  // MsgSend size: room for 3 elements
// 4: {struct of at most 2 one-byte words}.
inline const MsgDesc kMsg4[] = {4, F(MSG_FIELD_STRUCT, 0, 2), F(MSG_FIELD_WORD, 0, 1)};
constexpr uint32_t kMsg4Bytes = 4 + 4 + 2 * 4;

#define MSGTEST_ROW(d) d, (uint32_t)(sizeof(d) / sizeof(d[0]))

// Builds MsgSend blocks and expected wire bytes.
struct Bytes {
  std::vector<uint8_t> b;
  Bytes& U8(uint32_t v) { b.push_back((uint8_t)v); return *this; }
  Bytes& U16(uint32_t v) { return U8(v).U8(v >> 8); }
  Bytes& U32(uint32_t v) { return U16(v).U16(v >> 16); }
  Bytes& Raw(const void* p, size_t n) {
    const uint8_t* q = static_cast<const uint8_t*>(p);
    b.insert(b.end(), q, q + n);
    return *this;
  }
  Bytes& Zero(size_t n) { b.insert(b.end(), n, 0); return *this; }
  // A text of n UTF-16 units of room.
  Bytes& Text(const char* s, size_t room) {
    size_t len = strlen(s);
    for (size_t i = 0; i < room; ++i)
      U16(i < len ? (uint8_t)s[i] : 0);
    return *this;
  }
  // Wire form of a text: 16-bit length, then the units.
  Bytes& WireText(const char* s) {
    size_t len = strlen(s);
    U16((uint32_t)len);
    for (size_t i = 0; i < len; ++i)
      U16((uint8_t)s[i]);
    return *this;
  }
};

}  // namespace msgtest
