/*
 * Runs a realm connection against the client's message connection in memory, with no socket
 * between them. The fixture registers mirrored message tables for both sides under the
 * authentication key, a pipe collects what each side writes, and a pump carries those bytes across
 * until both directions are quiet or closed. Fixed key material on both sides makes the exchange
 * repeatable, so handshake and enciphered bytes can be compared with stored vectors. Handlers
 * leave what they saw in file-level variables for the tests to check. Other tests feed raw bytes
 * straight to a connection, or only parse fault texts.
 */
#include "net/realm/realm.h"

#include "net/msg/msgconn.h"
#include "net/msg/testdata/msg_test_channel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

#include "net/msg/testdata/msg_vectors.inc"

using namespace msgtest;

std::vector<uint8_t> s_clientGot;  // bytes of message 2 seen by the client
// Codes given to the client's handshake procedure, in order: a completed exchange leaves a single
// 0, a refusal leaves the code of the refusal.
std::vector<uint32_t> s_codes;
uint32_t s_realmSawDword;
std::u16string s_realmSawText;

// The message is laid out as id at offset 0, count at 4 and the array from 8. Only count bytes are
// kept, so padding behind them never shows up in a comparison.
uint32_t ClientOnMsg2(const void* msg, void*) {
  const uint8_t* p = static_cast<const uint8_t*>(msg);
  uint32_t count;
  memcpy(&count, p + 4, 4);
  s_clientGot.assign(p + 8, p + 8 + count);
  return 1;
}
uint32_t ClientIgnore(const void*, void*) { return 1; }

// The realm answers message 1 with message 2 {DE AD BE}.
uint32_t RealmOnMsg1(const void* msg, void* param) {
  const uint8_t* p = static_cast<const uint8_t*>(msg);
  memcpy(&s_realmSawDword, p + 4, 4);
  s_realmSawText.clear();
  // Each character is two bytes, low byte first, and the text ends at a pair that is zero in both.
  // Joining the bytes by hand keeps this independent of the width of wchar_t: 68 00 becomes 'h'.
  for (const uint8_t* t = p + 8; t[0] | t[1]; t += 2)
    s_realmSawText.push_back((char16_t)(t[0] | t[1] << 8));
  Bytes reply;
  // Id 2, count 3, the three bytes, then 13 zeros that fill the array up to 16 bytes. The whole
  // struct is passed even though only three bytes count.
  reply.U32(2).U32(3).U8(0xDE).U8(0xAD).U8(0xBE).Zero(13);
  RealmSend(static_cast<RealmConn*>(param), (uint32_t)reply.b.size(), reply.b.data());
  return 1;
}

uint32_t Handshake(void*, uint32_t code) {
  s_codes.push_back(code);
  return 1;
}

// The two directions of one connection, each holding bytes written but not yet delivered. Write
// sizes are kept for the realm only, because the one-byte and split-key faults change how the
// bytes are cut and not what they are.
struct Pipe {
  std::vector<uint8_t> toClient, toRealm;
  std::vector<uint32_t> realmWriteSizes;
  static void RealmWrite(void* param, const void* data, uint32_t n) {
    Pipe* p = static_cast<Pipe*>(param);
    const uint8_t* b = static_cast<const uint8_t*>(data);
    p->toClient.insert(p->toClient.end(), b, b + n);
    p->realmWriteSizes.push_back(n);
  }
  static void ClientWrite(void* param, const void* data, uint32_t n) {
    Pipe* p = static_cast<Pipe*>(param);
    const uint8_t* b = static_cast<const uint8_t*>(data);
    p->toRealm.insert(p->toRealm.end(), b, b + n);
  }
};

// The first bytes select the kind: 00 04 alone is still undecided, and the game record has 05 in
// second place. These 16 bytes go out ahead of the key exchange.
const uint8_t kAuthPreamble[16] = {0x00, 0x04, 0x0C, 0x00, 0x8B, 0x91, 0, 0, 1, 0, 0, 0, 4, 0, 0, 0};

struct RealmTest : testing::Test {
  Pipe pipe;
  RealmConn* realm = nullptr;
  MsgConn* client = nullptr;
  // The last result of each side's receive call. Once one is false, Pump delivers nothing more to
  // that side.
  bool realmOpen = true, clientOpen = true;

  void SetUp() override {
    s_clientGot.clear();
    s_codes.clear();
    s_realmSawText.clear();
    // What one side sends the other receives: message 1 goes to the realm, messages 2 and 4 to the
    // client. The tables are static, so they outlive this call and stay valid while registered.
    static const MsgSendRow clientSend[] = {{MSGTEST_ROW(kMsg1)}};
    static const MsgRecvRow clientRecv[] = {{MSGTEST_ROW(kMsg2), ClientOnMsg2}, {MSGTEST_ROW(kMsg4), ClientIgnore}};
    static const MsgSendRow realmSend[] = {{MSGTEST_ROW(kMsg2)}, {MSGTEST_ROW(kMsg4)}};
    static const MsgRecvRow realmRecv[] = {{MSGTEST_ROW(kMsg1), RealmOnMsg1}};
    // The test channel stands in for the authentication channel here.
    MsgRegisterProtocol(MSG_CHANNEL_AUTH, nullptr, clientSend, 1, clientRecv, 2);
    RealmRegisterProtocol(MSG_CHANNEL_AUTH, realmSend, 2, realmRecv, 1);
    // Set before the connection exists, so that packet 1 carries known bytes instead of random
    // ones.
    RealmSetKeyMaterial(kDhServerMaterial);
    realm = RealmConnCreate(Pipe::RealmWrite, &pipe, 1);
  }
  void TearDown() override {
    // Tests that never call Connect leave the client null, while the realm connection is made for
    // every test. Both go before the protocol tables they were using.
    if (client)
      MsgConnDestroy(client, false, 0);
    RealmConnDestroy(realm);
    RealmUnregisterProtocol(MSG_CHANNEL_AUTH);
    RealmClearFaults();
    RealmSetKeyMaterial(nullptr);
    MsgChannelsFree();
  }

  // Client side of a connect: the preamble, then packet 0.
  void Connect() {
    uint32_t blockBytes;
    const void* block = MsgDhGetKeyBlock(&blockBytes);
    client = MsgConnCreate(nullptr, MSG_CHANNEL_AUTH, Handshake, blockBytes, block, 20, kDhPrivate);
    ASSERT_TRUE(client);
    MsgConnSetOutput(client, Pipe::ClientWrite, &pipe);
    pipe.toRealm.insert(pipe.toRealm.end(), kAuthPreamble, kAuthPreamble + 16);
    // Packet 0 is taken from the vectors. It has to belong to the private value given to the
    // client above, otherwise the two sides would derive different keys and the ciphers would not
    // match.
    pipe.toRealm.insert(pipe.toRealm.end(), kDhPacket0, kDhPacket0 + sizeof(kDhPacket0));
  }
  // Moves bytes both ways until quiet, in pieces of at most chunk bytes.
  void Pump(size_t chunk = 1 << 20) {
    // Each turn moves at most one piece per direction, and a direction counts as quiet when it is
    // empty or its receiver has closed. The chunk must be at least 1, since 0 would move nothing
    // and loop forever.
    while ((realmOpen && !pipe.toRealm.empty()) || (clientOpen && !pipe.toClient.empty())) {
      if (realmOpen && !pipe.toRealm.empty()) {
        size_t n = std::min(chunk, pipe.toRealm.size());
        std::vector<uint8_t> b(pipe.toRealm.begin(), pipe.toRealm.begin() + n);
        pipe.toRealm.erase(pipe.toRealm.begin(), pipe.toRealm.begin() + n);
        realmOpen = RealmConnReceive(realm, b.data(), (uint32_t)b.size());
      } else if (!realmOpen) {
        // Bytes addressed to a closed realm are dropped while the other direction is still being
        // drained.
        pipe.toRealm.clear();
      }
      if (clientOpen && !pipe.toClient.empty()) {
        size_t n = std::min(chunk, pipe.toClient.size());
        std::vector<uint8_t> b(pipe.toClient.begin(), pipe.toClient.begin() + n);
        pipe.toClient.erase(pipe.toClient.begin(), pipe.toClient.begin() + n);
        clientOpen = MsgConnReceive(client, b.data(), (uint32_t)b.size(), nullptr);
      } else if (!clientOpen) {
        pipe.toClient.clear();
      }
    }
  }
  void SendHello() {
    // The checked send takes one word per field, three here: the id, the dword and a pointer to
    // the text. The flush puts the message in the pipe at once, where a test can inspect it before
    // any delivery.
    uintptr_t m1[] = {1, 0x11223344, (uintptr_t)L"hello"};
    MsgConnSendChecked(client, m1, 3);
    MsgConnFlush(client);
  }
};

TEST_F(RealmTest, KeyExchangeAndMessagesMatchTheScript) {
  Connect();
  // Packet 1 as the script expects it, then the enciphered exchange.
  std::vector<uint8_t> received;
  // Delivers to the realm only. Pump would also hand the answer to the client and empty the pipe
  // before packet 1 could be compared.
  while (!pipe.toRealm.empty() && realmOpen) {
    std::vector<uint8_t> b;
    b.swap(pipe.toRealm);
    realmOpen = RealmConnReceive(realm, b.data(), (uint32_t)b.size());
  }
  ASSERT_TRUE(realmOpen);
  EXPECT_EQ(RealmConnGetKind(realm), (uint32_t)REALM_KIND_AUTH);
  uint32_t preambleBytes;
  const uint8_t* preamble = RealmConnGetPreamble(realm, &preambleBytes);
  EXPECT_EQ(std::vector<uint8_t>(preamble, preamble + preambleBytes),
            std::vector<uint8_t>(kAuthPreamble, kAuthPreamble + 16));
  // Type 1, then a length that counts its own two header bytes: 2 + 20 bytes of material = 22.
  std::vector<uint8_t> packet1 = {1, 22};
  packet1.insert(packet1.end(), kDhServerMaterial, kDhServerMaterial + 20);
  EXPECT_EQ(pipe.toClient, packet1);
  Pump();
  EXPECT_EQ(s_codes, std::vector<uint32_t>{0});
  SendHello();
  EXPECT_EQ(pipe.toRealm, std::vector<uint8_t>(kDhClientCipher, kDhClientCipher + sizeof(kDhClientCipher)));
  std::vector<uint8_t> b;
  b.swap(pipe.toRealm);
  // Fed directly, again without Pump, so that the enciphered reply is still in the pipe for the
  // comparison below.
  ASSERT_TRUE(RealmConnReceive(realm, b.data(), (uint32_t)b.size()));
  EXPECT_EQ(s_realmSawDword, 0x11223344u);
  EXPECT_EQ(s_realmSawText, u"hello");
  EXPECT_EQ(pipe.toClient, std::vector<uint8_t>(kDhServerCipher, kDhServerCipher + sizeof(kDhServerCipher)));
  Pump();
  EXPECT_EQ(s_clientGot, (std::vector<uint8_t>{0xDE, 0xAD, 0xBE}));
}

TEST_F(RealmTest, OneByteWritesAndOneBytePieces) {
  RealmFault f;
  ASSERT_TRUE(RealmParseFault("auth:connect:onebyte", &f));
  // A connect trigger is met as soon as the kind is known, so the fault has to be in place before
  // the preamble is delivered.
  RealmAddFault(f);
  Connect();
  Pump(1);
  SendHello();
  Pump(1);
  EXPECT_EQ(s_clientGot, (std::vector<uint8_t>{0xDE, 0xAD, 0xBE}));
  for (uint32_t n : pipe.realmWriteSizes)
    EXPECT_EQ(n, 1u);
  // The key packet alone takes 22 single-byte writes; more than that shows the message reply was
  // split as well.
  EXPECT_GT(pipe.realmWriteSizes.size(), 22u);
}

TEST_F(RealmTest, RefusalCodeReachesTheHandshakeProcedure) {
  RealmFault f;
  ASSERT_TRUE(RealmParseFault("auth:connect:refuse=21", &f));
  RealmAddFault(f);
  Connect();
  Pump();
  // The realm closes after sending its refusal and the client closes on reading it, so both flags
  // end up false.
  EXPECT_FALSE(realmOpen);
  EXPECT_FALSE(clientOpen);
  EXPECT_EQ(s_codes, std::vector<uint32_t>{21});
}

// The script's answers to the key exchange, as bytes and writes.
TEST_F(RealmTest, KeyExchangeAnswersOfTheScript) {
  std::vector<uint8_t> key = {1, 22};
  key.insert(key.end(), kDhServerMaterial, kDhServerMaterial + 20);
  // A full refusal is type 2, length 6 and a four-byte code. The short one says 5 and carries one
  // code byte less. The oversized key packet is checked only by its first four bytes and its
  // single write of 23, and the split key keeps its content but goes out as 9 + 13 = 22.
  struct Case {
    const char* text;
    std::vector<uint8_t> answer;  // what the client is sent first (a prefix for the wrong length)
    std::vector<uint32_t> writes;
    bool realmOpen;
  } cases[] = {
      {"auth:connect:refuse=0", {2, 6, 0, 0, 0, 0}, {6}, false},
      {"auth:connect:shortrefuse=5", {2, 5, 0, 0, 0}, {5}, false},
      {"auth:connect:keylength=23", {1, 23, 0, 0}, {23}, false},
      {"auth:connect:splitkey=9", key, {9, 13}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    RealmClearFaults();
    RealmConnDestroy(realm);
    realm = RealmConnCreate(Pipe::RealmWrite, &pipe, 2);
    // Assigning a new Pipe empties it in place, so the pointer already given to the realm
    // connection stays valid.
    pipe = Pipe();
    RealmFault f;
    ASSERT_TRUE(RealmParseFault(c.text, &f));
    RealmAddFault(f);
    std::vector<uint8_t> in(kAuthPreamble, kAuthPreamble + 16);
    in.insert(in.end(), kDhPacket0, kDhPacket0 + sizeof(kDhPacket0));
    EXPECT_EQ(RealmConnReceive(realm, in.data(), (uint32_t)in.size()), c.realmOpen);
    ASSERT_GE(pipe.toClient.size(), c.answer.size());
    EXPECT_EQ(std::vector<uint8_t>(pipe.toClient.begin(), pipe.toClient.begin() + c.answer.size()), c.answer);
    EXPECT_EQ(pipe.realmWriteSizes, c.writes);
  }
}

TEST_F(RealmTest, MessageFaultsCloseTheClient) {
  // All three triggers wait for the client's first message, so the key exchange completes normally
  // and the client is still open before SendHello. The bad reply must then close it without
  // reaching the message 2 handler.
  for (const char* text : {"auth:message=1:unknownid", "auth:id=1:beyond=2", "auth:message=1:garble=4"}) {
    RealmClearFaults();
    RealmConnDestroy(realm);
    if (client)
      MsgConnDestroy(client, false, 0);
    // Cleared at once, so that an assertion failing before Connect does not make TearDown destroy
    // the same client twice.
    client = nullptr;
    realm = RealmConnCreate(Pipe::RealmWrite, &pipe, 2);
    realmOpen = clientOpen = true;
    pipe = Pipe();
    s_clientGot.clear();
    RealmFault f;
    ASSERT_TRUE(RealmParseFault(text, &f)) << text;
    RealmAddFault(f);
    Connect();
    Pump();
    ASSERT_TRUE(clientOpen) << text;
    SendHello();
    Pump();
    EXPECT_FALSE(clientOpen) << text;
    EXPECT_TRUE(s_clientGot.empty()) << text;
  }
}

TEST_F(RealmTest, CloseAndTruncate) {
  RealmFault f;
  // Key exchange packets do not count as messages, so the exchange completes and the close comes
  // with SendHello, before any reply.
  ASSERT_TRUE(RealmParseFault("auth:message=1:close", &f));
  RealmAddFault(f);
  Connect();
  Pump();
  SendHello();
  Pump();
  EXPECT_FALSE(realmOpen);
  EXPECT_TRUE(s_clientGot.empty());
}

TEST_F(RealmTest, FirstBytesChooseTheKind) {
  // A kind is settled at the first byte that decides it: GEX fails on its third, while 00 04 stays
  // pending and open. Portal and web are recognised but closed, as the fixture registers no server
  // for either.
  struct Case {
    std::vector<uint8_t> bytes;
    uint32_t kind;
    bool open;
  } cases[] = {
      {{0x01, 0x00}, REALM_KIND_FILE, true},
      {{0x00, 0x04, 0x0C, 0x00, 0x8B}, REALM_KIND_AUTH, true},
      {{0x00, 0x05, 0x0C, 0x00}, REALM_KIND_GAME, true},
      {{'P', 'R', 'T', 'L'}, REALM_KIND_PORTAL, false},
      {{'G', 'E', 'T', ' ', '/'}, REALM_KIND_WEB, false},
      {{'G', 'E', 'X'}, REALM_KIND_UNKNOWN, false},
      {{0x00, 0x04, 0x0D}, REALM_KIND_UNKNOWN, false},
      {{0x00, 0x04}, REALM_KIND_PENDING, true},
  };
  for (const Case& c : cases) {
    // Whole and one byte at a time.
    for (int split = 0; split < 2; ++split) {
      Pipe p;
      RealmConn* r = RealmConnCreate(Pipe::RealmWrite, &p, 3);
      bool open = true;
      // Split feeding checks that a partial prefix is remembered between calls, and it stops once
      // the connection asks to be closed.
      if (split)
        for (size_t i = 0; i < c.bytes.size() && open; ++i)
          open = RealmConnReceive(r, &c.bytes[i], 1);
      else
        open = RealmConnReceive(r, c.bytes.data(), (uint32_t)c.bytes.size());
      EXPECT_EQ(RealmConnGetKind(r), c.kind) << c.bytes.size() << " split " << split;
      EXPECT_EQ(open, c.open) << c.bytes.size() << " split " << split;
      RealmConnDestroy(r);
    }
  }
}

// The diagnostics' web page: the caller's address in the body, an answer
// that asks the client to close, and the connection closed after it; a
// request may arrive in pieces and is bounded.
TEST_F(RealmTest, WebPageShowsTheCallersAddressAndCloses) {
  RealmWebRegister();
  struct Case {
    std::string request;
    bool split;
    std::string answer;  // empty: closed without one
  } cases[] = {
      {"GET /index.html HTTP/1.1\r\nHost: Diag.orvanta.example\r\nConnection: close\r\n\r\n", false,
       "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: 35\r\nConnection: close\r\n\r\n"
       "<html><body>127.0.0.9</body></html>"},
      {"GET /index.html HTTP/1.0\r\n\r\n", true,
       "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: 35\r\nConnection: close\r\n\r\n"
       "<html><body>127.0.0.9</body></html>"},
      {"GET /other.html HTTP/1.1\r\n\r\n", false,
       "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n"},
      {"GET /index.html" + std::string(5000, 'x'), false, ""},
  };
  for (const Case& c : cases) {
    Pipe p;
    RealmConn* r = RealmConnCreate(Pipe::RealmWrite, &p, 4);
    // Set before any request byte. The nine characters explain the expected length: 12 for the
    // opening tags + 9 + 14 for the closing tags = 35.
    RealmConnSetPeer(r, "127.0.0.9");
    bool open = true;
    if (c.split)
      for (size_t i = 0; i < c.request.size() && open; ++i)
        open = RealmConnReceive(r, &c.request[i], 1);
    else
      open = RealmConnReceive(r, c.request.data(), (uint32_t)c.request.size());
    EXPECT_FALSE(open) << c.request.substr(0, 20);
    EXPECT_EQ(std::string(p.toClient.begin(), p.toClient.end()), c.answer) << c.request.substr(0, 20);
    RealmConnDestroy(r);
  }
  // Before its blank line a request stays open.
  Pipe p;
  RealmConn* r = RealmConnCreate(Pipe::RealmWrite, &p, 5);
  // 26 is the length of the request line with its line break, without the terminating zero.
  EXPECT_TRUE(RealmConnReceive(r, "GET /index.html HTTP/1.1\r\n", 26));
  EXPECT_TRUE(p.toClient.empty());
  RealmConnDestroy(r);
  // The registration is shared by all connections, so it is undone here to keep other tests, such
  // as the one on first bytes, independent of test order.
  RealmWebUnregister();
}

TEST_F(RealmTest, BadKeyExchangePacketsClose) {
  // In turn: a packet of the server's type, a length with no key bytes, a length claiming 65 key
  // bytes that is refused on the header alone, and a single key byte of zero.
  for (std::vector<uint8_t> packet : std::vector<std::vector<uint8_t>>{{1, 22}, {0, 2}, {0, 67}, {0, 3, 0}}) {
    Pipe p;
    RealmConn* r = RealmConnCreate(Pipe::RealmWrite, &p, 4);
    // The preamble by itself must be accepted, so the failure that follows can only come from the
    // packet.
    ASSERT_TRUE(RealmConnReceive(r, kAuthPreamble, 16));
    EXPECT_FALSE(RealmConnReceive(r, packet.data(), (uint32_t)packet.size())) << (int)packet[1];
    RealmConnDestroy(r);
  }
}

TEST(RealmFaultText, Parse) {
  // "any" is stored as the pending kind, numbers may be hexadecimal (0x10 gives 16), and a value
  // left out reads as 0. Rejected texts lack an action, have a fourth part, name an unknown
  // protocol or trigger, give a value that is not a number, or are empty.
  struct Case {
    const char* text;
    bool ok;
    RealmFault f;
  } cases[] = {
      {"auth:connect:refuse=21", true, {REALM_KIND_AUTH, REALM_TRIGGER_CONNECT, 0, REALM_ACTION_REFUSE_HANDSHAKE, 21}},
      {"game:message=2:close", true, {REALM_KIND_GAME, REALM_TRIGGER_MESSAGE, 2, REALM_ACTION_CLOSE, 0}},
      {"any:offset=0x10:truncate=3", true, {REALM_KIND_PENDING, REALM_TRIGGER_BYTE_OFFSET, 16, REALM_ACTION_TRUNCATE, 3}},
      {"file:file=7:delay=100", true, {REALM_KIND_FILE, REALM_TRIGGER_FILE_ID, 7, REALM_ACTION_DELAY, 100}},
      {"game:connect:keylength=23", true, {REALM_KIND_GAME, REALM_TRIGGER_CONNECT, 0, REALM_ACTION_KEY_LENGTH, 23}},
      {"auth:connect:shortrefuse=5", true,
       {REALM_KIND_AUTH, REALM_TRIGGER_CONNECT, 0, REALM_ACTION_SHORT_REFUSAL, 5}},
      {"auth:connect:splitkey=9", true, {REALM_KIND_AUTH, REALM_TRIGGER_CONNECT, 0, REALM_ACTION_SPLIT_KEY, 9}},
      {"file:connect:shorthello=28", true,
       {REALM_KIND_FILE, REALM_TRIGGER_CONNECT, 0, REALM_ACTION_SHORT_HELLO, 28}},
      {"auth:connect", false, {}},
      {"auth:connect:close:x", false, {}},
      {"mail:connect:close", false, {}},
      {"auth:soon:close", false, {}},
      {"auth:id=x:close", false, {}},
      {"", false, {}},
  };
  for (const Case& c : cases) {
    RealmFault f{};
    EXPECT_EQ(RealmParseFault(c.text, &f), c.ok) << c.text;
    // After a failed parse only the result is checked; the contents of the fault are not part of
    // the contract tested here.
    if (c.ok) {
      EXPECT_EQ(f.protocol, c.f.protocol) << c.text;
      EXPECT_EQ(f.trigger, c.f.trigger) << c.text;
      EXPECT_EQ(f.triggerValue, c.f.triggerValue) << c.text;
      EXPECT_EQ(f.action, c.f.action) << c.text;
      EXPECT_EQ(f.actionValue, c.f.actionValue) << c.text;
    }
  }
}

}  // namespace
