// The character senders, decoded back through the tables as the server
// registers them; and the pools.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "base/rtl/log.h"
#include "net/msg/msgconn.h"
#include "ov/char/charpool.h"
#include "ov/char/charsend.h"
#include "ov/char/gamemsgdesc.h"
#include "ov/char/testing/agentdouble.h"

namespace {
// The client end of the pair, set by the fixture and returned by GcGetGameConnection below, which
// is how the senders reach it without a real game connection.
MsgConn* s_client;
}  // namespace

// The game connection of the senders.
MsgConn* GcGetGameConnection() { return s_client; }

namespace {
using namespace gamemsgdesc;

// Only its address matters: it is the owner under which the server's tables are registered, apart
// from the client's, which use a null owner.
const int                         kServerOwner = 0;
// The records the server end has unpacked since the last clear, in order of arrival.
std::vector<std::vector<uint8_t>> s_decoded;

// The receive handler shared by all messages. It gets only a pointer, so it takes the id from the
// first word, looks up the row with that id and computes the unpacked size from its description.
// An id without a row would be stored as an empty record, which then fails the checks on its
// fields.
uint32_t Decoded(const void* msg, void*) {
  uint32_t id;
  memcpy(&id, msg, 4);
  uint32_t bytes = 0;
  for (const MsgSendRow& row : kCharOutRows)
    if (row.desc[0] == id)
      bytes = MsgDescSize(row.desc, row.count, MSG_FIELD_LIMIT_LARGE);
  const uint8_t* p = static_cast<const uint8_t*>(msg);
  // Copies the record, so the test can read it after the handler has returned.
  s_decoded.emplace_back(p, p + bytes);
  return 1;
}

// Stands for the network: the client connection writes its output here, and Through passes it to
// the server. Proc appends, so output that comes in several calls stays in order.
struct Pipe {
  std::vector<uint8_t> bytes;
  static void Proc(void* param, const void* data, uint32_t n) {
    Pipe* pipe = static_cast<Pipe*>(param);
    pipe->bytes.insert(pipe->bytes.end(), static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + n);
  }
};

// Joins a client and a server connection over the same message table. A sender under test writes
// through s_client, the bytes collect in m_pipe, and the server unpacks them into s_decoded, so
// the offsets tested are those of the unpacked record. Both ends are made anew for each test.
class CharSend : public testing::Test {
 protected:
  void SetUp() override {
    s_decoded.clear();
    // The client only sends, so it has no receive rows.
    MsgRegisterProtocol(MSG_CHANNEL_GAME, nullptr, kCharOutRows, (uint32_t)std::size(kCharOutRows), nullptr, 0);
    // Static, so the table outlives SetUp in case the registration keeps the pointer. Each test
    // fills it again with the same rows.
    static MsgRecvRow recv[std::size(kCharOutRows)];
    // Turns each send row into a receive row with the same description. The server therefore
    // unpacks by the very fields the client packed by.
    for (uint32_t i = 0; i < std::size(kCharOutRows); ++i)
      recv[i] = MsgRecvRow{kCharOutRows[i].desc, kCharOutRows[i].count, Decoded};
    MsgRegisterProtocol(MSG_CHANNEL_GAME, &kServerOwner, nullptr, 0, recv, (uint32_t)std::size(recv));
    static const uint8_t kKey[20] = {3, 1, 4, 1, 5, 9, 2, 6, 5, 3, 5, 8, 9, 7, 9, 3, 2, 3, 8, 4};
    // Both connections take the same key. The cipher is a stream, so the server has to receive all
    // the bytes of the client, in order, or later messages would not decode.
    s_client = MsgConnCreateKeyed(MSG_CHANNEL_GAME, nullptr, kKey);
    MsgConnSetOutput(s_client, Pipe::Proc, &m_pipe);
    m_server = MsgConnCreateKeyed(MSG_CHANNEL_GAME, &kServerOwner, kKey);
  }
  // The connections go before the channel tables they were made from. Clearing s_client makes a
  // later send log and return, where it would otherwise use a destroyed connection.
  void TearDown() override {
    MsgConnDestroy(s_client, false, 0);
    MsgConnDestroy(m_server, false, 0);
    s_client = nullptr;
    MsgChannelsFree();
  }
  // Sends, flushes and decodes: the one unpacked record that arrived.
  std::vector<uint8_t> Through(const std::function<void()>& send) {
    s_decoded.clear();
    m_pipe.bytes.clear();
    send();
    // The send may still be buffered in the connection; the flush brings its bytes to the pipe
    // before the server reads them.
    MsgConnFlush(s_client);
    EXPECT_TRUE(MsgConnReceive(m_server, m_pipe.bytes.data(), (uint32_t)m_pipe.bytes.size(), nullptr));
    // The ASSERT forms of gtest return void and cannot be used in a function with a result. After
    // a failure here the empty record returned below lets the test go on, with reads that yield 0.
    EXPECT_EQ(s_decoded.size(), 1u);
    return s_decoded.empty() ? std::vector<uint8_t>() : s_decoded[0];
  }
  // An offset past the end gives 0 and no read outside the record. A check that expects 0 would
  // therefore also pass on a record that is too short.
  static uint32_t At(const std::vector<uint8_t>& rec, uint32_t offset) {
    uint32_t v = 0;
    if (offset + 4 <= rec.size())
      memcpy(&v, rec.data() + offset, 4);
    return v;
  }
  static float AtF(const std::vector<uint8_t>& rec, uint32_t offset) {
    float v = 0;
    if (offset + 4 <= rec.size())
      memcpy(&v, rec.data() + offset, 4);
    return v;
  }
  // Joins low and high byte to a character, and stops at the first zero, after `units` characters
  // or at the end of the record, whichever comes first.
  static std::wstring AtText(const std::vector<uint8_t>& rec, uint32_t offset, uint32_t units) {
    std::wstring s;
    for (uint32_t i = 0; i < units && offset + 2 * i + 1 < rec.size(); ++i) {
      const wchar_t c = (wchar_t)(rec[offset + 2 * i] | rec[offset + 2 * i + 1] << 8);
      if (!c)
        break;
      s += c;
    }
    return s;
  }

  // Declared in the fixture, so it stays valid for as long as the client connection writes to it.
  Pipe     m_pipe;
  MsgConn* m_server = nullptr;
};

// A value that differs by message and by field in each of its low bytes: V(12, 1) is 0xA50C1D1D
// and V(12, 2) is 0xA50C2E2E. Swapped arguments thus show even in a field of one byte.
uint32_t V(uint32_t id, uint32_t field) { return 0xA5000000u + id * 0x10101u + field * 0x1111u; }

// Senders of plain fields: each field arrives cut to its width.
TEST_F(CharSend, PlainSendersCarryTheirArguments) {
  struct Case {
    uint32_t              id, fields;
    std::function<void()> send;
  };
  const Case cases[] = {
      {12, 3, [] { CharMsgSend12(V(12, 1), V(12, 2), V(12, 3)); }},
      {13, 3, [] { CharMsgSend13(V(13, 1), V(13, 2), V(13, 3)); }},
      {15, 1, [] { CharMsgSend15(V(15, 1)); }},
      {16, 1, [] { CharMsgSend16(V(16, 1)); }},
      {17, 0, [] { CharMsgSend17(); }},
      {18, 2, [] { CharMsgSend18(V(18, 1), V(18, 2)); }},
      {19, 2, [] { CharMsgSend19(V(19, 1), V(19, 2)); }},
      {20, 2, [] { CharMsgSend20(V(20, 1), V(20, 2)); }},
      {21, 1, [] { CharMsgSend21(V(21, 1)); }},
      {23, 2, [] { CharMsgSend23(V(23, 1), V(23, 2)); }},
      {26, 4, [] { CharMsgSend26(V(26, 1), V(26, 2), V(26, 3), V(26, 4)); }},
      {27, 3, [] { CharMsgSend27(V(27, 1), V(27, 2), V(27, 3)); }},
      {28, 1, [] { CharMsgSend28(V(28, 1)); }},
      {29, 1, [] { CharMsgSend29(V(29, 1)); }},
      {30, 1, [] { CharMsgSend30(V(30, 1)); }},
      {31, 2, [] { CharMsgSend31(V(31, 1), V(31, 2)); }},
      {32, 2, [] { CharMsgSend32(V(32, 1), V(32, 2)); }},
      {33, 2, [] { CharMsgSend33(V(33, 1), V(33, 2)); }},
      {34, 2, [] { CharMsgSend34(V(34, 1), V(34, 2)); }},
      {35, 3, [] { CharMsgSend35(V(35, 1), V(35, 2), V(35, 3)); }},
      {36, 2, [] { CharMsgSend36(V(36, 1), V(36, 2)); }},
      {37, 4, [] { CharMsgSend37(V(37, 1), V(37, 2), V(37, 3), V(37, 4)); }},
      {38, 0, [] { CharMsgSend38(); }},
      {39, 1, [] { CharMsgSend39(V(39, 1)); }},
      {42, 2, [] { CharMsgSend42(V(42, 1), V(42, 2)); }},
      {44, 0, [] { CharMsgSend44(); }},
      {45, 1, [] { CharMsgSend45(V(45, 1)); }},
      {46, 1, [] { CharMsgSend46(V(46, 1)); }},
      {47, 2, [] { CharMsgSend47(V(47, 1), V(47, 2)); }},
      {48, 1, [] { CharMsgSend48(V(48, 1)); }},
      {49, 1, [] { CharMsgSend49(V(49, 1)); }},
      {51, 3, [] { CharMsgSend51(V(51, 1), V(51, 2), V(51, 3)); }},
      {55, 2, [] { CharMsgSend55(V(55, 1), V(55, 2)); }},
      {57, 1, [] { CharMsgSend57(V(57, 1)); }},
      {58, 1, [] { CharMsgSend58(V(58, 1)); }},
      {61, 2, [] { CharMsgSend61(V(61, 1), V(61, 2)); }},
      {62, 2, [] { CharMsgSend62(V(62, 1), V(62, 2)); }},
      {63, 2, [] { CharMsgSend63(V(63, 1), V(63, 2)); }},
      {64, 1, [] { CharMsgSend64(V(64, 1)); }},
      {65, 1, [] { CharMsgSend65(V(65, 1)); }},
      {66, 1, [] { CharMsgSend66(V(66, 1)); }},
      {68, 4, [] { CharMsgSend68(V(68, 1), V(68, 2), V(68, 3), V(68, 4)); }},
      {71, 1, [] { CharMsgSend71(V(71, 1)); }},
      {77, 3, [] { CharMsgSend77(V(77, 1), V(77, 2), V(77, 3)); }},
      {78, 4, [] { CharMsgSend78(V(78, 1), V(78, 2), V(78, 3), V(78, 4)); }},
      {79, 2, [] { CharMsgSend79(V(79, 1), V(79, 2)); }},
      {80, 2, [] { CharMsgSend80(V(80, 1), V(80, 2)); }},
      {81, 1, [] { CharMsgSend81(V(81, 1)); }},
      {83, 1, [] { CharMsgSend83(V(83, 1)); }},
      {84, 2, [] { CharMsgSend84(V(84, 1), V(84, 2)); }},
      {85, 2, [] { CharMsgSend85(V(85, 1), V(85, 2)); }},
      {86, 1, [] { CharMsgSend86(V(86, 1)); }},
      {87, 0, [] { CharMsgSend87(); }},
      {88, 0, [] { CharMsgSend88(); }},
      {89, 1, [] { CharMsgSend89(V(89, 1)); }},
      {90, 4, [] { CharMsgSend90(V(90, 1), V(90, 2), V(90, 3), V(90, 4)); }},
      {92, 5, [] { CharMsgSend92(V(92, 1), V(92, 2), V(92, 3), V(92, 4), V(92, 5)); }},
      {93, 4, [] { CharMsgSend93(V(93, 1), V(93, 2), V(93, 3), V(93, 4)); }},
      {94, 2, [] { CharMsgSend94(V(94, 1), V(94, 2)); }},
      {191, 2, [] { CharMsgSend191(V(191, 1), V(191, 2)); }},
  };
  // Makes a change to the list deliberate: a case added or lost has to be matched here.
  EXPECT_EQ(std::size(cases), 60u);
  for (const Case& c : cases) {
    const std::vector<uint8_t> rec = Through(c.send);
    EXPECT_EQ(At(rec, 0), c.id);
    const MsgSendRow* row = nullptr;
    for (const MsgSendRow& r : kCharOutRows)
      if (r.desc[0] == c.id)
        row = &r;
    ASSERT_NE(row, nullptr);
    // A description counts the id as its first field, hence the one more. A sender with too few or
    // too many arguments for its table row stops the test here.
    ASSERT_EQ(row->count, c.fields + 1) << c.id;
    for (uint32_t f = 1; f <= c.fields; ++f) {
      const MsgDesc  d     = row->desc[f];
      // A word field has its width in bytes in the count part of its description; the other types
      // are taken as 4 bytes.
      const uint32_t width = MSG_FIELD_TYPE_GET(d) == MSG_FIELD_WORD ? MSG_FIELD_COUNT_GET(d) : 4;
      // Four bytes are handled apart because shifting a 32-bit value by 32 is undefined. For a
      // width of 2 the mask is 0xFFFF, and V(12, 1) is expected as 0x1D1D.
      const uint32_t mask  = width == 4 ? 0xFFFFFFFFu : (1u << (8 * width)) - 1;
      // Narrow fields still fill a whole word once unpacked, so field f is at 4 * f whatever its
      // width.
      EXPECT_EQ(At(rec, 4 * f), V(c.id, f) & mask) << c.id << " field " << f;
    }
  }
}

TEST_F(CharSend, PositionsFillTheVectorAndThePlane) {
  // The numbers are exact in binary, so they can be compared with EXPECT_EQ. The 99 is in the
  // member that is not sent and should not turn up in place of the 4.
  const PathPoint p = {12.5f, -3.25f, 4, 99};
  std::vector<uint8_t> rec = Through([&] { CharMsgSend24(7, p); });
  // The agent takes offset 4 and moves the position to 8; the messages in the loop below have it
  // at 4.
  EXPECT_EQ(At(rec, 4), 7u);
  EXPECT_EQ(AtF(rec, 8), 12.5f);
  EXPECT_EQ(AtF(rec, 12), -3.25f);
  EXPECT_EQ(At(rec, 16), 4u);
  for (uint32_t id : {25u, 60u, 69u, 70u}) {
    rec = Through([&] {
      if (id == 25)
        CharMsgSend25(p);
      else if (id == 60)
        CharMsgSend60(p);
      else if (id == 69)
        CharMsgSend69(p);
      else
        CharMsgSend70(p);
    });
    EXPECT_EQ(At(rec, 0), id);
    EXPECT_EQ(AtF(rec, 4), 12.5f);
    EXPECT_EQ(AtF(rec, 8), -3.25f);
    EXPECT_EQ(At(rec, 12), 4u);
  }
  rec = Through([&] { CharMsgSend59(p, 0.5f, -0.75f, 33); });
  EXPECT_EQ(AtF(rec, 4), 12.5f);
  EXPECT_EQ(At(rec, 12), 4u);
  // The direction follows the 12 bytes of the position, at 16 and 20.
  EXPECT_EQ(AtF(rec, 16), 0.5f);
  EXPECT_EQ(AtF(rec, 20), -0.75f);
  EXPECT_EQ(At(rec, 24), 33u);
}

TEST_F(CharSend, ArraysAndTexts) {
  // Longer than any of the bounds tested, so the cuts have something to drop.
  uint32_t a[20], b[20];
  for (uint32_t i = 0; i < 20; ++i) {
    a[i] = 100 + i;
    b[i] = 200 + i;
  }
  // 14: one count for both arrays, cut to 16.
  std::vector<uint8_t> rec = Through([&] { CharMsgSend14(5, 20, a, b); });
  EXPECT_EQ(At(rec, 8), 16u);
  // The last of the 16 elements kept: index 15 at 12 + 60 = 72. The second array repeats the count
  // at 76, and its last element is at 140.
  EXPECT_EQ(At(rec, 8 + 4 + 15 * 4), 115u);
  EXPECT_EQ(At(rec, 76), 16u);
  EXPECT_EQ(At(rec, 80 + 15 * 4), 215u);
  // 41: knots {x, y} packed as y << 16 | x.
  const int32_t knots[4] = {3, -2, -1, 7};
  rec = Through([&] { CharMsgSend41(9, 2, knots); });
  EXPECT_EQ(At(rec, 8), 2u);
  EXPECT_EQ(At(rec, 12), 0xFFFE0003u);
  // The pair {-1, 7}: a negative x fills only the low half and leaves y at 7.
  EXPECT_EQ(At(rec, 16), 0x0007FFFFu);
  // 91: twelve skills send 8.
  rec = Through([&] { CharMsgSend91(4, 12, a); });
  EXPECT_EQ(At(rec, 8), 8u);
  // Index 7 is the last skill kept, at 12 + 28 = 40.
  EXPECT_EQ(At(rec, 12 + 7 * 4), 107u);
  // 52 and 190: names cut to their bounds.
  rec = Through([&] { CharMsgSend52(1, L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghij", L"TAGTAGTAG"); });
  // Of the 36 letters 31 are left, since the last of the 32 units is the zero.
  EXPECT_EQ(AtText(rec, 8, 32), L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcde");
  EXPECT_EQ(AtText(rec, 8 + 64, 6), L"TAGTA");
  rec = Through([&] { CharMsgSend190(L"Voter", 1); });
  EXPECT_EQ(AtText(rec, 4, 32), L"Voter");
  // The vote is found behind the full 64 bytes of the name, although "Voter" uses only five
  // characters.
  EXPECT_EQ(At(rec, 68), 1u);
  // 76: at most 121 characters.
  rec = Through([&] { CharMsgTransactNamed(2, std::wstring(130, L'q').c_str()); });
  EXPECT_EQ(AtText(rec, 8, 122), std::wstring(121, L'q'));
  // 67: the bytes as given.
  const uint8_t prefs[5] = {9, 8, 7, 6, 5};
  rec = Through([&] { CharMsgSend67(5, prefs); });
  EXPECT_EQ(At(rec, 4), 5u);
  EXPECT_EQ(rec[8], 9);
  // The fifth byte directly follows the others: elements of one byte are not widened to words.
  EXPECT_EQ(rec[12], 5);
}

TEST_F(CharSend, TransactionsWithAndWithoutQuantities) {
  const uint32_t give[2] = {11, 12}, recv[3] = {21, 22, 23};
  const uint8_t  giveQ[2] = {4, 5};
  // No quantities: message 72.
  std::vector<uint8_t> rec = Through([&] { CharMsgTransact(1, 500, 2, give, nullptr, 600, 3, recv, nullptr); });
  EXPECT_EQ(At(rec, 0), 72u);
  // Five words of 4 bytes, id and counts included, would be 24 with the sixth; the two item arrays
  // add 64 each, which makes 152.
  EXPECT_EQ(rec.size(), 152u);
  EXPECT_EQ(At(rec, 4), 1u);
  EXPECT_EQ(At(rec, 8), 500u);
  EXPECT_EQ(At(rec, 12), 2u);
  // The second item given, at 16 + 4. The received side starts at 80, after the full room of 16
  // items.
  EXPECT_EQ(At(rec, 20), 12u);
  EXPECT_EQ(At(rec, 80), 600u);
  EXPECT_EQ(At(rec, 84), 3u);
  EXPECT_EQ(At(rec, 96), 23u);
  // Give quantities only: message 75, each received item with quantity 1.
  rec = Through([&] { CharMsgTransact(1, 500, 2, give, giveQ, 600, 3, recv, nullptr); });
  EXPECT_EQ(At(rec, 0), 75u);
  // Message 72's 152 bytes and, for each side, a count of 4 and 16 quantities: 152 + 40.
  EXPECT_EQ(rec.size(), 192u);
  EXPECT_EQ(At(rec, 80), 2u);  // the give quantities' count
  EXPECT_EQ(rec[84], 4);
  EXPECT_EQ(rec[85], 5);
  EXPECT_EQ(At(rec, 100), 600u);
  EXPECT_EQ(At(rec, 104), 3u);
  EXPECT_EQ(At(rec, 172), 3u);  // the receive quantities' count
  // The filled-in quantities, one for each of the three items received.
  EXPECT_EQ(rec[176], 1);
  EXPECT_EQ(rec[177], 1);
  EXPECT_EQ(rec[178], 1);
  // 74: any flag is 1.
  rec = Through([&] { CharMsgTransactQuote(3, 77, 1, 2, give, 2, 1, recv); });
  EXPECT_EQ(At(rec, 0), 74u);
  // The flag 77 arrives as 1, and the value given follows it at 12.
  EXPECT_EQ(At(rec, 8), 1u);
  EXPECT_EQ(At(rec, 12), 1u);
  EXPECT_EQ(At(rec, 16), 2u);
  rec = Through([&] { CharMsgTransactCancel(6); });
  EXPECT_EQ(At(rec, 4), 6u);
}

// Pools.
CharPool Pool(float value, float max, float rate, uint32_t time) { return CharPool{value, max, rate, time}; }

TEST(CharPoolTest, RegeneratesAndClamps) {
  struct Case {
    float    value, max, rate;
    uint32_t from, now;
    float    expect;
  };
  // In the first two rows 4,000 ms are 4 s, so the raw results are 1.5 and -0.5 before the clamp.
  // In the fourth the raw result is -1.5, below the value it started from, so it keeps -0.5.
  const Case cases[] = {
      {0.5f, 1.0f, 0.25f, 1000, 5000, 1.0f},     // clamped at the maximum
      {0.5f, 1.0f, -0.25f, 1000, 5000, 0.0f},    // a draining pool stops at zero
      {0.5f, 1.0f, 0.25f, 1000, 2000, 0.75f},
      {-0.5f, 1.0f, -0.25f, 0, 4000, -0.5f},     // already negative: stays
      {0.25f, 1.0f, 0.25f, 5000, 1000, 0.25f},   // a clock that went back: no time passed
      {0.25f, 1.0f, 0.25f, 0xFFFFF000u, 0x00000BB8u, 1.0f},  // the clock wrapped: 7,096 ms
  };
  for (const Case& c : cases) {
    CharPool p = Pool(c.value, c.max, c.rate, c.from);
    // Peek comes first and takes a const pool, so Advance starts from the same state and has to
    // give the same result.
    EXPECT_FLOAT_EQ(CharPoolPeek(&p, c.now), c.expect) << c.value << " " << c.rate << " " << c.now;
    EXPECT_FLOAT_EQ(CharPoolAdvance(&p, c.now), c.expect);
    // The time is taken over even when the clock went back: the fifth case ends with 1000, not
    // 5000, and regeneration goes on from there.
    EXPECT_EQ(p.time, c.now);
  }
  CharPool init;
  CharPoolInit(&init);
  EXPECT_EQ(init.value, 1.0f);
  EXPECT_EQ(init.max, 1.0f);
  EXPECT_EQ(init.rate, 0.0f);
  EXPECT_EQ(init.time, 0u);
}

TEST(CharPoolTest, SetMaxKeepsTheGap) {
  // The rate is 0, so the advance inside SetMax leaves the value alone and only the change of the
  // maximum shows.
  CharPool p = Pool(80, 100, 0, 0);
  EXPECT_TRUE(CharPoolSetMax(&p, 10, 150, true));
  // 80 of 100 lacks 20, and 130 of 150 lacks 20 as well.
  EXPECT_FLOAT_EQ(p.value, 130);
  p = Pool(80, 100, 0, 0);
  EXPECT_TRUE(CharPoolSetMax(&p, 10, 50, true));
  // A fall of 50 takes the value down by the same 50.
  EXPECT_FLOAT_EQ(p.value, 30);
  p = Pool(80, 100, 0, 0);
  EXPECT_TRUE(CharPoolSetMax(&p, 10, 150, false));
  // Without keepGap a higher maximum leaves the value where it was.
  EXPECT_FLOAT_EQ(p.value, 80);
  // The maximum is already 150 from the call before, so this is the unchanged case.
  EXPECT_FALSE(CharPoolSetMax(&p, 10, 150, true));
  // A range that is not positive comes from the server: ignored, logged.
  EXPECT_FALSE(CharPoolSetMax(&p, 10, 0, true));
  EXPECT_FALSE(CharPoolSetMax(&p, 10, -5, true));
  // NaN is refused because the test is written as !(range > 0), which is true for it.
  EXPECT_FALSE(CharPoolSetMax(&p, 10, NAN, true));
  EXPECT_EQ(p.max, 150);
}

TEST(CharPoolTest, ServerFractionsAreClamped) {
  struct Case {
    float fraction, expect;
  };
  // NaN fails both comparisons of the range check and then also fraction > 1, so it ends as 0.
  const Case cases[] = {{0.5f, 50}, {1.5f, 100}, {-0.25f, 0}, {NAN, 0}, {1.0f, 100}, {0.0f, 0}};
  for (const Case& c : cases) {
    CharPool p = Pool(10, 100, 0, 0);
    CharPoolSetFraction(&p, 77, c.fraction);
    EXPECT_FLOAT_EQ(p.value, c.expect) << c.fraction;
    // An out-of-range fraction is corrected, not refused, so the time is written in those cases
    // too.
    EXPECT_EQ(p.time, 77u);
  }
}

TEST(CharPoolTest, ValueDeltaAndRate) {
  CharPool p = Pool(10, 100, 0, 0);
  CharPoolSetValue(&p, 5, 150);
  EXPECT_EQ(p.value, 100);
  // The result is built from the base passed in; the 100 stored just before plays no part.
  CharPoolAddDelta(&p, 6, 20, -30, true);  // below min(0, 20) with a positive base: 0
  EXPECT_EQ(p.value, 0);
  CharPoolAddDelta(&p, 7, -5, -30, true);  // a negative base stays
  EXPECT_EQ(p.value, -5);
  CharPoolAddDelta(&p, 8, 20, -30, false);
  // The same sum without the floor goes below zero: 20 - 30 = -10.
  EXPECT_EQ(p.value, -10);
  CharPoolAddDelta(&p, 9, 90, 30, false);
  EXPECT_EQ(p.value, 100);
  p = Pool(10, 100, 1, 0);
  // The same rate returns early, with value and time untouched.
  EXPECT_FALSE(CharPoolSetRate(&p, 2000, 1));
  EXPECT_TRUE(CharPoolSetRate(&p, 2000, 3));
  // The two seconds are settled at the old rate before the new one is stored: 10 + 1 x 2 = 12. At
  // the new rate it would be 16.
  EXPECT_FLOAT_EQ(p.value, 12);
  EXPECT_EQ(p.time, 2000u);
}

TEST(CharPoolTest, TimerTakesTheEarliestSetTime) {
  // The last check compares the whole list of recorded calls, so the test starts from a reset
  // double.
  agentdouble::Reset();
  AgentTimer timer = {nullptr, 0, -1};
  const uint32_t times[4] = {500, 0xFFFFFF00u, 300, 100};
  // Bit 1 holds a time just before the wrap: earlier than 300 and 500.
  CharCliTimerSetEarliest(&timer, 0x7, 4, times);
  EXPECT_EQ(timer.due, 0xFFFFFF00u);
  // Indexes 0 and 2 only. The 100 at index 3 is earlier but its bit is not set.
  CharCliTimerSetEarliest(&timer, 0x5, 4, times);
  EXPECT_EQ(timer.due, 300u);
  CharCliTimerSetEarliest(&timer, 0x10, 4, times);  // beyond the count: nothing set
  EXPECT_EQ(timer.due, 300u);
  // The timer is in a queue from the calls before, which is the condition for the removal.
  CharCliTimerSetEarliest(&timer, 0, 4, times);
  EXPECT_EQ(timer.queueIndex, -1);
  // Four calls leave three entries: the mask beyond the count neither set nor removed the timer.
  // 4294967040 is 0xFFFFFF00.
  EXPECT_EQ(agentdouble::g_calls,
            (std::vector<std::string>{"AgentTimerSet 4294967040", "AgentTimerSet 300", "AgentTimerRemove 300"}));
}

}  // namespace
