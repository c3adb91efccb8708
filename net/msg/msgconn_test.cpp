/*
 * Drives message connections without a socket: enciphered output is caught in a Capture, and
 * received bytes are handed in directly, in pieces of the test's choosing. The packing tests
 * compare the output with plain wire bytes enciphered under the same key, then feed it to a second
 * connection and compare what its handler sees. The key exchange tests play the server from
 * constants, which works because the client's private value is fixed too. Handlers and the
 * handshake procedure record into two globals that SetUp empties, so a test running several cases
 * clears them between cases where it matters.
 */
#include "net/msg/msgconn.h"

#include "base/crypt/crypt.h"
#include "base/os/clock.h"
#include "net/msg/testdata/msg_test_channel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace {

#include "net/msg/testdata/msg_vectors.inc"

using namespace msgtest;

std::vector<std::vector<uint8_t>> s_received;  // unpack areas seen by handlers
std::vector<uint32_t> s_handshakeCodes;

// A handler gets no size, so the id decides how much to copy: message 1 takes 4 + 4 + 40 = 48
// bytes (room for 20 UTF-16 units), message 2 takes 4 + 4 + 16 = 24. The result 1 keeps the
// connection open.
uint32_t Record(const void* msg, void*) {
  uint32_t id;
  memcpy(&id, msg, 4);
  uint32_t size = id == 3 ? kMsg3Bytes : id == 4 ? kMsg4Bytes : id == 1 ? 4 + 4 + 40 : 4 + 4 + 16;
  const uint8_t* p = static_cast<const uint8_t*>(msg);
  s_received.emplace_back(p, p + size);
  return 1;
}

uint32_t Handshake(void*, uint32_t code) {
  s_handshakeCodes.push_back(code);
  return 1;
}

// The connection keeps a pointer to this object, so it must outlive the connection's last write.
// The call count shows how the bytes were grouped into flushes, which the bytes alone cannot.
struct Capture {
  std::vector<uint8_t> bytes;
  unsigned calls = 0;
  static void Proc(void* param, const void* data, uint32_t n) {
    Capture* c = static_cast<Capture*>(param);
    const uint8_t* p = static_cast<const uint8_t*>(data);
    c->bytes.insert(c->bytes.end(), p, p + n);
    ++c->calls;
  }
};

const uint8_t kKeyK[20] = {9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19};

struct MsgConnTest : testing::Test {
  void SetUp() override {
    s_received.clear();
    s_handshakeCodes.clear();
    static const MsgSendRow send[] = {{MSGTEST_ROW(kMsg1)}, {MSGTEST_ROW(kMsg2)}, {MSGTEST_ROW(kMsg3)},
                                      {MSGTEST_ROW(kMsg4)}};
    static const MsgRecvRow recv[] = {{MSGTEST_ROW(kMsg1), Record}, {MSGTEST_ROW(kMsg2), Record},
                                      {MSGTEST_ROW(kMsg3), Record}, {MSGTEST_ROW(kMsg4), Record}};
    MsgRegisterProtocol(kKey, nullptr, send, 4, recv, 4);
  }
  // Dropping the channels lets the next test's SetUp register the same key afresh.
  void TearDown() override { MsgChannelsFree(); }

  // Connections made here share one session key for both directions and start at the beginning of
  // its stream, so the output of one can be fed straight into another.
  MsgConn* Keyed(Capture* capture) {
    MsgConn* mc = MsgConnCreateKeyed(kKey, nullptr, kKeyK);
    if (capture)
      MsgConnSetOutput(mc, Capture::Proc, capture);
    return mc;
  }
  // The plain bytes enciphered as a sender with the key's stream would.
  std::vector<uint8_t> Encipher(const std::vector<uint8_t>& plain) {
    // The mixing step changes the key in place, so it works on a copy.
    uint8_t mixed[20];
    memcpy(mixed, kKeyK, 20);
    MsgRc4MixKey(mixed);
    // A new key starts the RC4 stream from its first byte. The result therefore matches only what
    // a connection sends first; a longer stream has to be enciphered in one call.
    HCryptKey key = CryptKeyCreate(CRYPT_ALGORITHM_RC4, 20, mixed);
    std::vector<uint8_t> out = plain;
    CryptKeyCryptBuffer(key, out.size(), out.data());
    HandleClose(key);
    return out;
  }
};

// Message 3 with the given struct count, in both input forms, and its wire bytes.
struct Msg3 {
  Bytes block, wire;
  // Holds addresses of this object's own arrays, so a copy of a Msg3 would still point into the
  // original.
  std::vector<uintptr_t> words;
  uint8_t bytes3[3] = {0xB1, 0xB2, 0xB3}, bytes2[2] = {0xC1, 0xC2};
  uint8_t array[16], arrayB[5] = {0xE1, 0xE2, 0xE3, 0xE4, 0xE5};
  wchar_t text[8] = L"seven!!", elemText[3][4] = {L"abc", L"", L"z"};
  // At most 3, since the element tables have three entries.
  explicit Msg3(uint32_t structCount) {
    for (int i = 0; i < 16; ++i)
      array[i] = (uint8_t)(0xD0 + i);
    block.U32(3).U32(0x01020304).U32(0x3F800000).U32(5).U32(6).U32(7).U32(8).U32(9).U32(0xAABBCCDD);
    block.Raw(bytes3, 3).U32(3).Raw(array, 16).Text("seven!!", 8).U32(0x77).Raw(bytes2, 2).U32(5).Raw(arrayB, 5);
    block.U32(structCount);
    const char* elems[3] = {"abc", "", "z"};
    // The block has room for three elements whatever the count, and unused ones are zero. The wire
    // form below carries only the counted ones: with a count of 1 the block still ends with 36
    // bytes of elements, the wire with 12.
    for (uint32_t e = 0; e < 3; ++e)
      block.U32(e < structCount ? 100 + e : 0).Text(e < structCount ? elems[e] : "", 4);
    // The wire form narrows what the block holds as 32 bits: the id and array counts to 16 bits,
    // the struct count to 8, and 0xAABBCCDD to its two low bytes, 0xCCDD. The array sends 3
    // elements of 4 bytes, 12 of its 16.
    wire.U16(3).U32(0x01020304).U32(0x3F800000).U32(5).U32(6).U32(7).U32(8).U32(9).U16(0xCCDD);
    wire.Raw(bytes3, 3).U16(3).Raw(array, 12).WireText("seven!!").U8(0x77).Raw(bytes2, 2).U16(5).Raw(arrayB, 5);
    wire.U8(structCount);
    for (uint32_t e = 0; e < structCount; ++e)
      wire.U32(100 + e).WireText(elems[e]);
    // Vectors take one word per component, so the fixed part is 18 words; each struct element adds
    // two, giving 24 for a count of 3.
    uintptr_t w[] = {3, 0x01020304, 0x3F800000, 5, 6, 7, 8, 9, 0xAABBCCDD, (uintptr_t)bytes3, 3, (uintptr_t)array,
                     (uintptr_t)text, 0x77, (uintptr_t)bytes2, 5, (uintptr_t)arrayB, structCount};
    words.assign(w, w + sizeof(w) / sizeof(w[0]));
    for (uint32_t e = 0; e < structCount; ++e) {
      words.push_back(100 + e);
      words.push_back((uintptr_t)elemText[e]);
    }
  }
};

TEST_F(MsgConnTest, EveryFieldTypePacksAlikeInBothForms) {
  for (uint32_t count : {0u, 1u, 3u}) {
    Msg3 m(count);
    Capture a, b;
    MsgConn* sa = Keyed(&a);
    MsgConn* sb = Keyed(&b);
    MsgSend(sa, (uint32_t)m.block.b.size(), m.block.b.data());
    MsgConnSendChecked(sb, m.words.data(), (uint32_t)m.words.size());
    MsgConnFlush(sa);
    MsgConnFlush(sb);
    EXPECT_EQ(a.bytes, Encipher(m.wire.b)) << count;
    EXPECT_EQ(b.bytes, a.bytes) << count;
    // The receiver rebuilds the block: the texts and arrays within their room.
    MsgConn* r = Keyed(nullptr);
    s_received.clear();
    ASSERT_TRUE(MsgConnReceive(r, a.bytes.data(), (uint32_t)a.bytes.size(), nullptr));
    ASSERT_EQ(s_received.size(), 1u);
    std::vector<uint8_t> expect = m.block.b;
    // The value starts at byte 32 as DD CC BB AA; only DD CC travels, so bytes 34 and 35 come back
    // as zero.
    expect[34] = expect[35] = 0;  // the 2-byte word arrives zero-extended
    // The array starts at byte 43, after 36 bytes of fields, 3 of bytes3 and the 4-byte count.
    for (size_t i = 43 + 12; i < 43 + 16; ++i)  // array room beyond the 3 elements of 4 bytes
      expect[i] = 0;
    EXPECT_EQ(s_received[0], expect) << count;
    MsgConnDestroy(sa, false, 0);
    MsgConnDestroy(sb, false, 0);
    MsgConnDestroy(r, false, 0);
  }
}

TEST_F(MsgConnTest, StreamSplitAnywhereUnpacksAsWhole) {
  Capture out;
  MsgConn* s = Keyed(&out);
  Msg3 m3(3), m3b(2);
  MsgSend(s, (uint32_t)m3.block.b.size(), m3.block.b.data());
  // Nineteen characters are the longest text message 1 takes, as its limit of 20 has to exceed the
  // length.
  uintptr_t m1[] = {1, 0x11223344, (uintptr_t)L"nineteen characters"};
  MsgConnSendChecked(s, m1, 3);
  uintptr_t m4[] = {4, 0};
  MsgConnSendChecked(s, m4, 2);
  uint8_t arr[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  uintptr_t m2[] = {2, 16, (uintptr_t)arr};
  MsgConnSendChecked(s, m2, 3);
  MsgConnSendChecked(s, m3b.words.data(), (uint32_t)m3b.words.size());
  MsgConnFlush(s);
  MsgConnDestroy(s, false, 0);
  const std::vector<uint8_t>& stream = out.bytes;

  // Each run needs a new receiver, because the cipher position and any half-unpacked message
  // belong to the connection. The checks inside are EXPECT, since ASSERT cannot be used in a
  // function that returns a value.
  auto feed = [&](const std::vector<size_t>& cuts) {
    s_received.clear();
    MsgConn* r = Keyed(nullptr);
    size_t from = 0;
    for (size_t cut : cuts) {
      EXPECT_TRUE(MsgConnReceive(r, stream.data() + from, (uint32_t)(cut - from), nullptr));
      from = cut;
    }
    EXPECT_TRUE(MsgConnReceive(r, stream.data() + from, (uint32_t)(stream.size() - from), nullptr));
    MsgConnDestroy(r, false, 0);
    return s_received;
  };
  std::vector<std::vector<uint8_t>> whole = feed({});
  ASSERT_EQ(whole.size(), 5u);
  // The first and last cuts leave one piece empty, so receiving zero bytes has to succeed without
  // disturbing the stream.
  for (size_t cut = 0; cut <= stream.size(); ++cut)
    ASSERT_EQ(feed({cut}), whole) << "cut at " << cut;
  // The fixed seed makes a failing run repeatable. Steps of 1 to 9 bytes cut most fields and often
  // split one message over many pieces.
  std::mt19937 rng(12345);
  for (int run = 0; run < 200; ++run) {
    std::vector<size_t> cuts;
    size_t at = 0;
    while ((at += 1 + rng() % 9) < stream.size())
      cuts.push_back(at);
    ASSERT_EQ(feed(cuts), whole) << "run " << run;
  }
}

TEST_F(MsgConnTest, CountsBeyondTheirMaximumClose) {
  // Each limit is tried at its maximum and one above it. The last case carries a well-formed body
  // of message 1, so that only the high bit of its id can be the cause of the refusal.
  struct Case {
    const char* what;
    Bytes plain;
    bool ok;
  } cases[] = {
      {"19 characters", Bytes().U16(1).U32(0).WireText("1234567890123456789"), true},
      {"20 characters", Bytes().U16(1).U32(0).WireText("12345678901234567890"), false},
      {"16 elements", Bytes().U16(2).U16(16).Zero(16), true},
      {"17 elements", Bytes().U16(2).U16(17).Zero(17), false},
      {"struct of 2", Bytes().U16(4).U8(2).U8(1).U8(2), true},
      {"struct of 3", Bytes().U16(4).U8(3).U8(1).U8(2).U8(3), false},
      {"struct of 0", Bytes().U16(4).U8(0), true},
      {"unknown id", Bytes().U16(0x55), false},
      {"id with bit 15", Bytes().U16(0x8001).U32(0).U16(0), false},
  };
  for (Case& c : cases) {
    s_received.clear();
    MsgConn* r = Keyed(nullptr);
    std::vector<uint8_t> cipher = Encipher(c.plain.b);
    EXPECT_EQ(MsgConnReceive(r, cipher.data(), (uint32_t)cipher.size(), nullptr), c.ok) << c.what;
    EXPECT_EQ(s_received.size(), c.ok ? 1u : 0u) << c.what;
    if (!c.ok) {
      // Receiving stays off.
      EXPECT_FALSE(MsgConnReceive(r, cipher.data(), 1, nullptr)) << c.what;
    }
    MsgConnDestroy(r, false, 0);
  }
}

TEST_F(MsgConnTest, StructCountZeroWritesOneByte) {
  Capture out;
  MsgConn* s = Keyed(&out);
  uintptr_t m4[] = {4, 0};
  MsgConnSendChecked(s, m4, 2);
  // Two bytes of id and one of count; no element follows.
  EXPECT_EQ(MsgConnPendingBytes(s), 3u);
  MsgConnDestroy(s, false, 0);
}

TEST_F(MsgConnTest, SendBufferFlushesWhenFull) {
  // The buffer goes out as soon as it is full, without waiting for the next byte: 1460 bytes give
  // one call and nothing pending, 1461 one call and 1 byte pending, 2920 two calls.
  for (uint32_t n : {1459u, 1460u, 1461u, 2920u}) {
    Capture out;
    MsgConn* s = Keyed(&out);
    std::vector<uint8_t> data(n, 0x42);
    MsgConnWrite(s, n, data.data());
    EXPECT_EQ(out.calls, n / 1460) << n;
    EXPECT_EQ(MsgConnPendingBytes(s), n % 1460) << n;
    MsgConnDestroy(s, false, 0);
  }
}

uint32_t s_now = 1000;
uint32_t TestClock() { return s_now; }

TEST_F(MsgConnTest, QueueFlushTiming) {
  ExeTimeSetTestClock(TestClock);
  MsgQueue* q = MsgQueueCreate(16);
  EXPECT_TRUE(std::isinf(MsgQueueTimeToFlush(q)));
  Capture out;
  MsgConn* s = Keyed(&out);
  MsgConnSetQueue(s, q);
  uintptr_t m4[] = {4, 0};
  MsgConnSendChecked(s, m4, 2);
  // The first message on a new queue is due at once.
  EXPECT_LE(MsgQueueTimeToFlush(q), 0.0f);
  MsgQueueFlush(q);
  EXPECT_EQ(out.calls, 1u);
  EXPECT_TRUE(std::isinf(MsgQueueTimeToFlush(q)));
  MsgConnSendChecked(s, m4, 2);
  s_now += 4;
  // The interval counts from the last flush, at 1000 ms: 4 of the 16 ms have passed, which leaves
  // 0.012 s.
  EXPECT_FLOAT_EQ(MsgQueueTimeToFlush(q), 0.012f);
  // The second message is still waiting here, so the queue has to accept being destroyed before a
  // connection that uses it.
  MsgQueueDestroy(q);
  MsgConnDestroy(s, false, 0);
  ExeTimeSetTestClock(nullptr);
}

TEST_F(MsgConnTest, PackingErrorsAreFatal) {
  Capture out;
  // EXPECT_DEATH runs its statement in a child process, so this connection is unchanged by the
  // failures and serves every case.
  MsgConn* s = Keyed(&out);
  Msg3 m(1);
  // The size must match exactly: one byte short and one byte long are both fatal, and so is a
  // missing word in the word form.
  EXPECT_DEATH(MsgSend(s, (uint32_t)m.block.b.size() - 1, m.block.b.data()), "MsgDefErr: 3");
  Bytes longer = m.block;
  longer.U8(0);
  EXPECT_DEATH(MsgSend(s, (uint32_t)longer.b.size(), longer.b.data()), "MsgDefErr: 3");
  EXPECT_DEATH(MsgConnSendChecked(s, m.words.data(), (uint32_t)m.words.size() - 1), "MsgDefErr: 3");
  uintptr_t unknown[] = {9};
  EXPECT_DEATH(MsgConnSendChecked(s, unknown, 1), "messageId < channel->m_sendMsgs.Count\\(\\)");
  uintptr_t tooLong[] = {1, 0, (uintptr_t)L"twenty characters!!!"};
  EXPECT_DEATH(MsgConnSendChecked(s, tooLong, 3), "strLen < MSG_FIELD_COUNT_GET\\(\\*cmd\\)");
  uint8_t arr[17] = {};
  uintptr_t tooMany[] = {2, 17, (uintptr_t)arr};
  EXPECT_DEATH(MsgConnSendChecked(s, tooMany, 3), "\\*msg <= MSG_FIELD_COUNT_GET\\(\\*cmd\\)");
  // The block has the right size for message 2, so only the count of 17 can fail.
  Bytes m2 = Bytes().U32(2).U32(17).Zero(16);
  EXPECT_DEATH(MsgSend(s, (uint32_t)m2.b.size(), m2.b.data()), "varBytes <= maxVarBytes");
  uintptr_t struct3[] = {4, 3, 1, 2, 3};
  EXPECT_DEATH(MsgConnSendChecked(s, struct3, 5), "structCount <= MSG_FIELD_COUNT_GET\\(\\*cmd\\)");
  MsgConnDestroy(s, false, 0);
}

// --- key exchange against the committed script's values

struct Client {
  MsgConn* mc;
  Capture out;
  Client() {
    uint32_t blockBytes;
    const void* block = MsgDhGetKeyBlock(&blockBytes);
    mc = MsgConnCreate(nullptr, kKey, Handshake, blockBytes, block, 20, kDhPrivate);
    // The output is set after creation, so nothing written while the connection is being created
    // can reach it.
    MsgConnSetOutput(mc, Capture::Proc, &out);
  }
  // Runs before the members are destroyed, so the capture still exists while the connection goes.
  // A copied Client would destroy the same connection twice.
  ~Client() { MsgConnDestroy(mc, false, 0); }
  bool Receive(const std::vector<uint8_t>& b) { return MsgConnReceive(mc, b.data(), (uint32_t)b.size(), nullptr); }
};

// The body follows the stated length: 21 loses the last byte of key material, 23 gains a zero. The
// packet is thus complete by its own header, and a refusal is due to the length itself.
std::vector<uint8_t> Packet1(uint32_t length) {
  std::vector<uint8_t> p = {1, (uint8_t)length};
  p.insert(p.end(), kDhServerMaterial, kDhServerMaterial + 20);
  p.resize(length < 2 ? 2 : length, 0);
  return p;
}

TEST_F(MsgConnTest, KeyExchangeMatchesTheScript) {
  uint32_t blockBytes;
  const void* block = MsgDhGetKeyBlock(&blockBytes);
  uint8_t secret[20], pub[64];
  uint32_t pubBytes;
  ASSERT_TRUE(MsgDhExchange(blockBytes, block, 20, kDhPrivate, secret, pub, &pubBytes));
  ASSERT_EQ(pubBytes + 2, sizeof(kDhPacket0));
  EXPECT_EQ(memcmp(pub, kDhPacket0 + 2, pubBytes), 0);
  uint8_t session[20];
  // The session key is the shared secret XORed with the server's 20 bytes.
  for (int i = 0; i < 20; ++i)
    session[i] = secret[i] ^ kDhServerMaterial[i];
  EXPECT_EQ(memcmp(session, kDhSessionKey, 20), 0);

  // Packet 1 and the server's first message arrive in one piece.
  Client c;
  std::vector<uint8_t> piece = Packet1(22);
  // The bytes after the first 22 are already enciphered, so the connection has to change mode in
  // the middle of a piece.
  piece.insert(piece.end(), kDhServerCipher, kDhServerCipher + sizeof(kDhServerCipher));
  ASSERT_TRUE(c.Receive(piece));
  EXPECT_EQ(s_handshakeCodes, std::vector<uint32_t>{0});
  ASSERT_EQ(s_received.size(), 1u);
  EXPECT_EQ(s_received[0][8], 0xDE);
  uintptr_t m1[] = {1, 0x11223344, (uintptr_t)L"hello"};
  MsgConnSendChecked(c.mc, m1, 3);
  MsgConnFlush(c.mc);
  EXPECT_EQ(c.out.bytes, std::vector<uint8_t>(kDhClientCipher, kDhClientCipher + sizeof(kDhClientCipher)));
}

TEST_F(MsgConnTest, HandshakePackets) {
  {
    Client c;
    EXPECT_FALSE(c.Receive(Packet1(21)));
  }
  {
    Client c;
    EXPECT_FALSE(c.Receive(Packet1(23)));
  }
  {
    Client c;
    EXPECT_FALSE(c.Receive({0, 4, 1, 2}));  // type 0 comes from clients only
  }
  // A key packet is 22 bytes exactly, and a refusal needs at least 6: two of header and four of
  // code.
  for (std::vector<uint8_t> header : std::vector<std::vector<uint8_t>>{{1, 200}, {1, 3}, {2, 5}, {2, 2}}) {
    // A length that cannot be right fails with the header, before any body.
    Client c;
    EXPECT_FALSE(c.Receive(header)) << (int)header[0] << " " << (int)header[1];
    EXPECT_TRUE(s_handshakeCodes.empty());
  }
  {
    Client c;
    EXPECT_FALSE(c.Receive({3, 2}));
  }
  {
    Client c;
    EXPECT_FALSE(c.Receive({1, 0}));
  }
  {
    // A refusal reaches the handshake procedure, then ends the connection.
    Client c;
    // A refusal may be longer than its code: the code is 21, least significant byte first, and the
    // trailing 0xFF is ignored.
    EXPECT_FALSE(c.Receive({2, 7, 21, 0, 0, 0, 0xFF}));
    EXPECT_EQ(s_handshakeCodes, std::vector<uint32_t>{21});
    EXPECT_FALSE(c.Receive(Packet1(22)));
    // The next case expects a list holding only its own code.
    s_handshakeCodes.clear();
  }
  {
    // A refusal with code 0 is a refusal too: the procedure sees 0 with the
    // connection still unkeyed, so that it cannot take it for the key, and a
    // refusal shorter than its code ends the connection without the procedure.
    Client c;
    EXPECT_FALSE(c.Receive({2, 6, 0, 0, 0, 0}));
    EXPECT_EQ(s_handshakeCodes, std::vector<uint32_t>{0});
    EXPECT_EQ(MsgConnGetMode(c.mc), MSGCONN_MODE_KEY_EXCHANGE);
    Client d;
    EXPECT_FALSE(d.Receive({2, 5, 21, 0, 0}));
    // Still the single code from the first client: the short refusal added none.
    EXPECT_EQ(s_handshakeCodes, std::vector<uint32_t>{0});
    EXPECT_EQ(MsgConnGetMode(d.mc), MSGCONN_MODE_KEY_EXCHANGE);
  }
  {
    // Packet 1 split in three pieces is gathered.
    Client c;
    std::vector<uint8_t> p = Packet1(22);
    // The pieces are 1, 8 and 13 bytes, so the first cut separates the type from the length.
    EXPECT_TRUE(c.Receive({p[0]}));
    EXPECT_TRUE(c.Receive(std::vector<uint8_t>(p.begin() + 1, p.begin() + 9)));
    EXPECT_EQ(MsgConnGetMode(c.mc), MSGCONN_MODE_KEY_EXCHANGE);
    EXPECT_TRUE(c.Receive(std::vector<uint8_t>(p.begin() + 9, p.end())));
    EXPECT_EQ(MsgConnGetMode(c.mc), MSGCONN_MODE_ENCRYPTED);
    EXPECT_TRUE(c.Receive(std::vector<uint8_t>(kDhServerCipher, kDhServerCipher + sizeof(kDhServerCipher))));
    EXPECT_EQ(s_received.size(), 1u);
  }
  {
    // Sending before the key exchange is dropped; flushing then is fatal.
    Client c;
    uintptr_t m4[] = {4, 0};
    MsgConnSendChecked(c.mc, m4, 2);
    EXPECT_EQ(MsgConnPendingBytes(c.mc), 0u);
    EXPECT_DEATH(MsgConnFlush(c.mc), "mc->mode == MSGCONN_MODE_ENCRYPTED");
  }
}

TEST_F(MsgConnTest, MalformedKeyBlockRefusesTheConnection) {
  uint32_t blockBytes;
  const uint8_t* block = static_cast<const uint8_t*>(MsgDhGetKeyBlock(&blockBytes));
  EXPECT_EQ(MsgConnCreate(nullptr, kKey, Handshake, blockBytes - 1, block, 0, nullptr), nullptr);
  std::vector<uint8_t> v2(block, block + blockBytes);
  v2[0] = 2;
  EXPECT_EQ(MsgConnCreate(nullptr, kKey, Handshake, blockBytes, v2.data(), 0, nullptr), nullptr);
  EXPECT_EQ(MsgConnCreate(nullptr, 0x55, Handshake, blockBytes, block, 0, nullptr), nullptr);
  // The same call with nothing altered succeeds even without a private value, which shows that the
  // refusals above come from the one argument each of them changes.
  MsgConn* mc = MsgConnCreate(nullptr, kKey, Handshake, blockBytes, block, 0, nullptr);
  ASSERT_TRUE(mc);
  MsgConnDestroy(mc, false, 0);
}

}  // namespace
