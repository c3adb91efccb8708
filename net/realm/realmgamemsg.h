// A message the client receives, built field by field in descriptor order
// in the unpacked layout: 32-bit words, texts of UTF-16 units, arrays and
// struct arrays with room for their largest count. Used by the realm's
// game world, parties, items and guild.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "net/msg/msgtable.h"

struct RealmConn;

// The game channel's row of a message the client receives, or null.
const MsgSendRow* FindClientIn(uint32_t id);
// A coded text of one text id: base-0x7F00 digits, most significant first.
std::vector<uint16_t> RealmCodedTextId(uint32_t id);
// A name field of a request (at most `units` UTF-16 units, up to the first
// 0) as narrow text, '?' for units beyond ASCII.
std::string RealmNameAt(const void* msg, uint32_t offset, uint32_t units);

class GameMsg {
 public:
  // A message of the game channel's incoming tables.
  explicit GameMsg(uint32_t id);
  // A message of the given incoming rows.
  GameMsg(const MsgSendRow* rows, uint32_t count, uint32_t id);

  // A 16- or 32-bit value.
  GameMsg& U(uint32_t v);
  // A float, also as the bits of a 32-bit field.
  GameMsg& F(float v);
  GameMsg& F2(float x, float y);
  // A text of narrow characters, then of UTF-16 units (cut to its room).
  GameMsg& Text(const std::string& text);
  GameMsg& Units(const std::vector<uint16_t>& units);
  GameMsg& Block(const void* data, uint32_t bytes);
  // Counted arrays of bytes, of 16-bit and of 32-bit values.
  GameMsg& Bytes(const std::vector<uint8_t>& bytes);
  GameMsg& Ids16(std::initializer_list<uint16_t> ids);
  GameMsg& Words(const std::vector<uint32_t>& words);
  // A struct array: its count, then each element's fields after Element(),
  // then EndStruct() leaves room for the elements not sent.
  GameMsg& Struct(uint32_t count);
  GameMsg& Element();
  GameMsg& EndStruct();
  // A struct array of 32-bit fields ending the message: its count, then the
  // elements' words, with room for every element the descriptor allows.
  GameMsg& StructWords(uint32_t count, const std::vector<uint32_t>& words);
  // Fields written by the caller's own function (f(*this)).
  template <class F>
  GameMsg& With(F f) {
    f(*this);
    return *this;
  }
  // The fields as laid out (the descriptor's size leaves room for one
  // element more of a struct array).
  void Send(RealmConn* conn);
  // The message at the descriptor's full size.
  void SendFull(RealmConn* conn);

 private:
  MsgDesc  Next();
  GameMsg& Put(const void* data, uint32_t bytes);

  const MsgSendRow* m_row   = nullptr;
  uint32_t          m_size  = 0;
  uint32_t          m_at    = 0;
  uint32_t          m_field = 1;
  uint32_t          m_structField = 0, m_structMax = 0, m_structAt = 0;
  uint8_t           m_b[8192] = {};
};
