// Senders of the character protocol: the record in the unpacked layout,
// handed to the message layer on the game connection.
#include "ov/char/charsend.h"

#include <cstring>

#include "base/rtl/err.h"
#include "base/rtl/log.h"
#include "net/msg/msgconn.h"
#include "ov/net/cli/gcgame.h"

namespace {
// Room in each item array of a transaction. The transaction senders assert their counts against it
// and it sizes the default quantities, so it has to agree with the 16 they pass to Array.
constexpr uint32_t kMaxTransactItems = 16;

// Builds one outgoing message as a run of bytes. The constructor writes the id, each adder appends
// at m_size and returns the record so that calls can be chained, and Send hands over what was
// written. Fields carry no names or tags, so the order of the calls is the layout. A chain on a
// temporary works because the temporary lives until the end of the full statement.
class Record {
 public:
  // The id is the first word, at offset 0, so the first field of a message starts at offset 4.
  explicit Record(uint32_t id) : m_id(id) { U(id); }
  Record& U(uint32_t v) { return Raw(&v, 4); }
  // The float goes in as its own four bytes; there is no conversion to an integer.
  Record& F(float v) { return Raw(&v, 4); }
  // Takes 12 bytes: x, y and map. The remaining member of the point is left out.
  Record& Pos(const PathPoint& p) { return F(p.x).F(p.y).U(p.map); }
  // A text inline at `units` UTF-16 units: at most units - 1 of them, the
  // rest zero.
  Record& Text(const wchar_t* text, uint32_t units) {
    // Checks the whole fixed width, not the length of the text, because the full width is filled
    // below.
    ASSERT(m_size + 2 * units <= sizeof(m_bytes));
    uint32_t i = 0;
    // A null text is read as an empty one. Stopping at i + 1 == units keeps one unit for the
    // terminating zero: with 6 units, "TAGTAGTAG" gives "TAGTA" and a zero.
    for (; text && text[i] && i + 1 < units; ++i) {
      // Each character is stored low byte first as 16 bits, whatever the width of wchar_t; higher
      // bits are dropped.
      m_bytes[m_size + 2 * i]     = (uint8_t)text[i];
      m_bytes[m_size + 2 * i + 1] = (uint8_t)((uint32_t)text[i] >> 8);
    }
    // Writes the terminator and clears the tail, so no uninitialised stack bytes of m_bytes go out
    // with a short text.
    memset(m_bytes + m_size + 2 * i, 0, 2 * (units - i));
    m_size += 2 * units;
    return *this;
  }
  // A counted array with room for `max` elements of `size` bytes.
  Record& Array(uint32_t count, const void* data, uint32_t size, uint32_t max) {
    // The count has to be within max before anything is written: the size of the cleared tail
    // below is max - count in unsigned arithmetic.
    ASSERT(count <= max);
    U(count);
    ASSERT(m_size + size * max <= sizeof(m_bytes));
    // An empty array may come with a null pointer, which memcpy must not be given even for zero
    // bytes.
    if (count)
      memcpy(m_bytes + m_size, data, count * size);
    memset(m_bytes + m_size + count * size, 0, (max - count) * size);
    // Advances by the full room, not by the elements used, so that the fields after the array keep
    // their offsets. Two items of 4 bytes in a room of 16 still take 4 + 64 bytes with the count.
    m_size += size * max;
    return *this;
  }
  // Without a connection the message is logged and dropped; the caller gets no result and nothing
  // is queued for later.
  void Send() {
    MsgConn* connection = GcGetGameConnection();
    if (!connection) {
      LogMsg(2, "CharMsg: message %u without a game connection", m_id);
      return;
    }
    // Passes the unpacked size. The message layer finds the id in the first word and packs the
    // fields to their widths.
    MsgSend(connection, m_size, m_bytes);
  }

 private:
  // Copies in the machine's byte order. All adders of single values end here, so this is their one
  // bounds check.
  Record& Raw(const void* v, uint32_t bytes) {
    ASSERT(m_size + bytes <= sizeof(m_bytes));
    memcpy(m_bytes + m_size, v, bytes);
    m_size += bytes;
    return *this;
  }
  // Kept apart from the bytes only for the log line in Send.
  uint32_t m_id;
  // Bytes written so far, and the offset of the next field.
  uint32_t m_size = 0;
  // Not cleared on construction: only the first m_size bytes are sent, and the adders write each
  // of those. The largest record here is message 67 with 4 + 4 + 256 = 264 bytes.
  uint8_t  m_bytes[512];
};
}  // namespace

// The pattern of the plain senders: the id at 0, then v1 at 4, v2 at 8 and v3 at 12, a record of
// 16 bytes. Arguments go in as full words even where the message table gives a field fewer bytes;
// nothing is checked or cut here.
void CharMsgSend12(uint32_t v1, uint32_t v2, uint32_t v3) {
  Record r(12);
  r.U(v1);
  r.U(v2);
  r.U(v3);
  r.Send();
}

void CharMsgSend13(uint32_t v1, uint32_t v2, uint32_t v3) {
  Record r(13);
  r.U(v1);
  r.U(v2);
  r.U(v3);
  r.Send();
}

void CharMsgSend15(uint32_t v1) {
  Record r(15);
  r.U(v1);
  r.Send();
}

void CharMsgSend16(uint32_t v1) {
  Record r(16);
  r.U(v1);
  r.Send();
}

// A message without fields is still a record of 4 bytes, the id alone.
void CharMsgSend17() {
  Record r(17);
  r.Send();
}

void CharMsgSend18(uint32_t v1, uint32_t v2) {
  Record r(18);
  r.U(v1);
  r.U(v2);
  r.Send();
}

void CharMsgSend19(uint32_t v1, uint32_t v2) {
  Record r(19);
  r.U(v1);
  r.U(v2);
  r.Send();
}

void CharMsgSend20(uint32_t v1, uint32_t v2) {
  Record r(20);
  r.U(v1);
  r.U(v2);
  r.Send();
}

void CharMsgSend21(uint32_t v1) {
  Record r(21);
  r.U(v1);
  r.Send();
}

void CharMsgSend23(uint32_t v1, uint32_t v2) {
  Record r(23);
  r.U(v1);
  r.U(v2);
  r.Send();
}

void CharMsgSend26(uint32_t v1, uint32_t v2, uint32_t v3, uint32_t v4) {
  Record r(26);
  r.U(v1);
  r.U(v2);
  r.U(v3);
  r.U(v4);
  r.Send();
}

void CharMsgSend27(uint32_t v1, uint32_t v2, uint32_t v3) {
  Record r(27);
  r.U(v1);
  r.U(v2);
  r.U(v3);
  r.Send();
}

void CharMsgSend28(uint32_t v1) {
  Record r(28);
  r.U(v1);
  r.Send();
}

void CharMsgSend29(uint32_t v1) {
  Record r(29);
  r.U(v1);
  r.Send();
}

void CharMsgSend30(uint32_t v1) {
  Record r(30);
  r.U(v1);
  r.Send();
}

void CharMsgSend31(uint32_t v1, uint32_t v2) {
  Record r(31);
  r.U(v1);
  r.U(v2);
  r.Send();
}

void CharMsgSend32(uint32_t v1, uint32_t v2) {
  Record r(32);
  r.U(v1);
  r.U(v2);
  r.Send();
}

void CharMsgSend33(uint32_t v1, uint32_t v2) {
  Record r(33);
  r.U(v1);
  r.U(v2);
  r.Send();
}

void CharMsgSend34(uint32_t v1, uint32_t v2) {
  Record r(34);
  r.U(v1);
  r.U(v2);
  r.Send();
}

void CharMsgSend35(uint32_t v1, uint32_t v2, uint32_t v3) {
  Record r(35);
  r.U(v1);
  r.U(v2);
  r.U(v3);
  r.Send();
}

void CharMsgSend36(uint32_t v1, uint32_t v2) {
  Record r(36);
  r.U(v1);
  r.U(v2);
  r.Send();
}

void CharMsgSend37(uint32_t v1, uint32_t v2, uint32_t v3, uint32_t v4) {
  Record r(37);
  r.U(v1);
  r.U(v2);
  r.U(v3);
  r.U(v4);
  r.Send();
}

void CharMsgSend38() {
  Record r(38);
  r.Send();
}

void CharMsgSend39(uint32_t v1) {
  Record r(39);
  r.U(v1);
  r.Send();
}

void CharMsgSend42(uint32_t v1, uint32_t v2) {
  Record r(42);
  r.U(v1);
  r.U(v2);
  r.Send();
}

void CharMsgSend44() {
  Record r(44);
  r.Send();
}

void CharMsgSend45(uint32_t v1) {
  Record r(45);
  r.U(v1);
  r.Send();
}

void CharMsgSend46(uint32_t v1) {
  Record r(46);
  r.U(v1);
  r.Send();
}

void CharMsgSend47(uint32_t v1, uint32_t v2) {
  Record r(47);
  r.U(v1);
  r.U(v2);
  r.Send();
}

void CharMsgSend48(uint32_t v1) {
  Record r(48);
  r.U(v1);
  r.Send();
}

void CharMsgSend49(uint32_t v1) {
  Record r(49);
  r.U(v1);
  r.Send();
}

void CharMsgSend51(uint32_t v1, uint32_t v2, uint32_t v3) {
  Record r(51);
  r.U(v1);
  r.U(v2);
  r.U(v3);
  r.Send();
}

void CharMsgSend55(uint32_t v1, uint32_t v2) {
  Record r(55);
  r.U(v1);
  r.U(v2);
  r.Send();
}

void CharMsgSend57(uint32_t v1) {
  Record r(57);
  r.U(v1);
  r.Send();
}

void CharMsgSend58(uint32_t v1) {
  Record r(58);
  r.U(v1);
  r.Send();
}

void CharMsgSend61(uint32_t v1, uint32_t v2) {
  Record r(61);
  r.U(v1);
  r.U(v2);
  r.Send();
}

void CharMsgSend62(uint32_t v1, uint32_t v2) {
  Record r(62);
  r.U(v1);
  r.U(v2);
  r.Send();
}

void CharMsgSend63(uint32_t v1, uint32_t v2) {
  Record r(63);
  r.U(v1);
  r.U(v2);
  r.Send();
}

void CharMsgSend64(uint32_t v1) {
  Record r(64);
  r.U(v1);
  r.Send();
}

void CharMsgSend65(uint32_t v1) {
  Record r(65);
  r.U(v1);
  r.Send();
}

void CharMsgSend66(uint32_t v1) {
  Record r(66);
  r.U(v1);
  r.Send();
}

void CharMsgSend68(uint32_t v1, uint32_t v2, uint32_t v3, uint32_t v4) {
  Record r(68);
  r.U(v1);
  r.U(v2);
  r.U(v3);
  r.U(v4);
  r.Send();
}

void CharMsgSend71(uint32_t v1) {
  Record r(71);
  r.U(v1);
  r.Send();
}

void CharMsgSend77(uint32_t v1, uint32_t v2, uint32_t v3) {
  Record r(77);
  r.U(v1);
  r.U(v2);
  r.U(v3);
  r.Send();
}

void CharMsgSend78(uint32_t v1, uint32_t v2, uint32_t v3, uint32_t v4) {
  Record r(78);
  r.U(v1);
  r.U(v2);
  r.U(v3);
  r.U(v4);
  r.Send();
}

void CharMsgSend79(uint32_t v1, uint32_t v2) {
  Record r(79);
  r.U(v1);
  r.U(v2);
  r.Send();
}

void CharMsgSend80(uint32_t v1, uint32_t v2) {
  Record r(80);
  r.U(v1);
  r.U(v2);
  r.Send();
}

void CharMsgSend81(uint32_t v1) {
  Record r(81);
  r.U(v1);
  r.Send();
}

void CharMsgSend83(uint32_t v1) {
  Record r(83);
  r.U(v1);
  r.Send();
}

void CharMsgSend84(uint32_t v1, uint32_t v2) {
  Record r(84);
  r.U(v1);
  r.U(v2);
  r.Send();
}

void CharMsgSend85(uint32_t v1, uint32_t v2) {
  Record r(85);
  r.U(v1);
  r.U(v2);
  r.Send();
}

void CharMsgSend86(uint32_t v1) {
  Record r(86);
  r.U(v1);
  r.Send();
}

void CharMsgSend87() {
  Record r(87);
  r.Send();
}

void CharMsgSend88() {
  Record r(88);
  r.Send();
}

void CharMsgSend89(uint32_t v1) {
  Record r(89);
  r.U(v1);
  r.Send();
}

void CharMsgSend90(uint32_t v1, uint32_t v2, uint32_t v3, uint32_t v4) {
  Record r(90);
  r.U(v1);
  r.U(v2);
  r.U(v3);
  r.U(v4);
  r.Send();
}

// The longest of the plain word senders, 24 bytes; v5 is at offset 20.
void CharMsgSend92(uint32_t v1, uint32_t v2, uint32_t v3, uint32_t v4, uint32_t v5) {
  Record r(92);
  r.U(v1);
  r.U(v2);
  r.U(v3);
  r.U(v4);
  r.U(v5);
  r.Send();
}

void CharMsgSend93(uint32_t v1, uint32_t v2, uint32_t v3, uint32_t v4) {
  Record r(93);
  r.U(v1);
  r.U(v2);
  r.U(v3);
  r.U(v4);
  r.Send();
}

void CharMsgSend94(uint32_t v1, uint32_t v2) {
  Record r(94);
  r.U(v1);
  r.U(v2);
  r.Send();
}

void CharMsgSend191(uint32_t v1, uint32_t v2) {
  Record r(191);
  r.U(v1);
  r.U(v2);
  r.Send();
}

void CharMsgSend14(uint32_t agent, uint32_t count, const uint32_t* first, const uint32_t* second) {
  // Cut before the record is built, so a longer list sends its first 16 elements and does not
  // reach the assertion in Array.
  if (count > 16)
    count = 16;
  // The count is written twice, once ahead of each array: at 8 with elements from 12, and at 76
  // with elements from 80.
  Record(14).U(agent).Array(count, first, 4, 16).Array(count, second, 4, 16).Send();
}

// The agent comes first here, which puts the position at 8; in the four senders below it starts at
// 4.
void CharMsgSend24(uint32_t agent, const PathPoint& position) { Record(24).U(agent).Pos(position).Send(); }
void CharMsgSend25(const PathPoint& position) { Record(25).Pos(position).Send(); }
void CharMsgSend60(const PathPoint& position) { Record(60).Pos(position).Send(); }
void CharMsgSend69(const PathPoint& position) { Record(69).Pos(position).Send(); }
void CharMsgSend70(const PathPoint& position) { Record(70).Pos(position).Send(); }

void CharMsgSend41(uint32_t value, uint32_t knotCount, const int32_t* knots) {
  // Has to hold before the loop, which writes to an array of 16 words on the stack. Unlike message
  // 14, a longer list is not cut.
  ASSERTMSG(knotCount <= 16, "knotCount <= arrsize(message.knotData)");
  // Left unset beyond knotCount; Array copies only the used words and clears the rest in the
  // record.
  uint32_t words[16];
  for (uint32_t i = 0; i < knotCount; ++i)
    words[i] = (uint32_t)(knots[2 * i + 1] & 0xFFFF) << 16 | (uint32_t)(knots[2 * i] & 0xFFFF);
  // Each knot is one word with y in the high half and x in the low half. The masks stop a negative
  // x from spreading its sign bits into y: {3, -2} gives 0xFFFE0003. A coordinate outside 16 bits
  // keeps only its low 16.
  Record(41).U(value).Array(knotCount, words, 4, 16).Send();
}

void CharMsgSend50(uint32_t guild, uint32_t kind, uint32_t count, const uint32_t* words) {
  ASSERT(count <= 4);
  Record(50).U(guild).U(kind).Array(count, words, 4, 4).Send();
}

void CharMsgSend52(uint32_t value, const wchar_t* name, const wchar_t* tag) {
  // The name takes 64 bytes from offset 8, so the tag is at 72 however short the name is.
  Record(52).U(value).Text(name, 32).Text(tag, 6).Send();
}

void CharMsgSend54(uint32_t value, const uint32_t tabard[7]) {
  Record r(54);
  r.U(value);
  for (uint32_t i = 0; i < 7; ++i)
    r.U(tabard[i]);
  r.Send();
}

void CharMsgSend59(const PathPoint& position, float directionX, float directionY, uint32_t value) {
  Record(59).Pos(position).F(directionX).F(directionY).U(value).Send();
}

void CharMsgSend67(uint32_t bytes, const void* data) {
  ASSERTMSG(bytes <= 256, "bytes <= sizeof(message.data)");
  // The elements are single bytes, so the count is also the length of the data; the record is 264
  // bytes for any length.
  Record(67).Array(bytes, data, 1, 256).Send();
}

void CharMsgTransact(uint32_t kind, uint32_t giveValue, uint32_t giveCount, const uint32_t* giveItems,
                     const uint8_t* giveQuantities, uint32_t recvValue, uint32_t recvCount, const uint32_t* recvItems,
                     const uint8_t* recvQuantities) {
  ASSERTMSG(giveCount <= kMaxTransactItems, "giveItemCount <= CHAR_MAX_TRANSACT_ITEM_COUNT");
  ASSERTMSG(recvCount <= kMaxTransactItems, "recvItemCount <= CHAR_MAX_TRANSACT_ITEM_COUNT");
  // One quantity list is enough to choose message 75, since its layout has quantities for both
  // sides and 72 has none for either.
  if (!giveQuantities && !recvQuantities) {
    Record(72)
        .U(kind)
        .U(giveValue)
        .Array(giveCount, giveItems, 4, 16)
        .U(recvValue)
        .Array(recvCount, recvItems, 4, 16)
        .Send();
    return;
  }
  // Stands in for the list of the side that gave none. All 16 are set, but Array copies just the
  // count of that side.
  uint8_t ones[kMaxTransactItems];
  memset(ones, 1, sizeof(ones));
  // Each quantity array repeats the count of its items. With this layout the record is 192 bytes,
  // against 152 for message 72.
  Record(75)
      .U(kind)
      .U(giveValue)
      .Array(giveCount, giveItems, 4, 16)
      .Array(giveCount, giveQuantities ? giveQuantities : ones, 1, 16)
      .U(recvValue)
      .Array(recvCount, recvItems, 4, 16)
      .Array(recvCount, recvQuantities ? recvQuantities : ones, 1, 16)
      .Send();
}

void CharMsgTransactCancel(uint32_t kind) { Record(73).U(kind).Send(); }

void CharMsgTransactQuote(uint32_t kind, uint32_t flag, uint32_t giveValue, uint32_t giveCount,
                          const uint32_t* giveItems, uint32_t askValue, uint32_t askCount, const uint32_t* askItems) {
  ASSERTMSG(giveCount <= kMaxTransactItems, "giveItemCount <= CHAR_MAX_TRANSACT_ITEM_COUNT");
  ASSERTMSG(askCount <= kMaxTransactItems, "recvItemCount <= CHAR_MAX_TRANSACT_ITEM_COUNT");
  // The flag is a full word at offset 8, ahead of the values, so what follows lies 4 bytes further
  // on than in message 72.
  Record(74)
      .U(kind)
      .U(flag ? 1 : 0)
      .U(giveValue)
      .Array(giveCount, giveItems, 4, 16)
      .U(askValue)
      .Array(askCount, askItems, 4, 16)
      .Send();
}

// 122 units leave room for 121 characters and the zero.
void CharMsgTransactNamed(uint32_t kind, const wchar_t* text) { Record(76).U(kind).Text(text, 122).Send(); }

void CharMsgSend91(uint32_t agent, uint32_t count, const uint32_t* skills) {
  // Cut like message 14: twelve skills send the first eight, and the count sent is 8.
  if (count > 8)
    count = 8;
  Record(91).U(agent).Array(count, skills, 4, 8).Send();
}

// The vote follows the fixed 64 bytes of the name, at offset 68.
void CharMsgSend190(const wchar_t* name, uint32_t vote) { Record(190).Text(name, 32).U(vote).Send(); }
