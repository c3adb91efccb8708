#ifndef _WIN32  // host socket doubles carry the bytes to the realm in-process
#include "ov/net/cli/gctrans.h"

#include "ov/net/cli/gcapi.h"
#include "ov/net/cli/gcauth.h"
#include "ov/net/cli/gcchar.h"
#include "ov/net/cli/gcgame.h"
#include "ov/net/cli/gctest_realm.h"
#include "ov/param/param.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace gctest;

struct Done {
  uint32_t code, result, id;
};
std::vector<Done> s_done;
// A request of the character-deletion form: message 7 {id, name}, done by
// message 3; record 33 {result, id} in place of the family's block.
struct DeleteTrans : GcTrans {
  explicit DeleteTrans(uint32_t kind = 0x0C) : GcTrans(kind, 3) {}
  void Send() override {
    uintptr_t words[] = {7, m_id, (uintptr_t)L"Name"};
    GcAuthSend(words, 3);
  }
  void Complete() override { s_done.push_back({33, m_error, m_id}); }
};

struct GcTransTest : RealmFixture {
  GcTransTest() : RealmFixture(L"gctrans_test.dat") {}
  void SetUp() override {
    RealmFixture::SetUp();
    s_done.clear();
  }
};

TEST_F(GcTransTest, SecondRequestWaitsForTheFirst) {
  Select();
  GcTransQueue(new DeleteTrans);  // opens the connection
  GcTransQueue(new DeleteTrans);
  EXPECT_EQ(GcTransCount(), 2u);
  Accept();  // connection, hello, then the head's request and its reply
  ASSERT_EQ(s_done.size(), 2u);
  EXPECT_EQ(s_done[0].id, 1u);
  EXPECT_EQ(s_done[1].id, 2u);
  EXPECT_EQ(s_done[0].result, 0u);
  EXPECT_EQ(s_done[1].result, 0u);
  // The second request went out only after the first reply.
  std::vector<uint32_t> order;
  for (const RealmAuthSeen& s : RealmAuthSeenList())
    if (s.id == 7)
      order.push_back(s.a);
  EXPECT_EQ(order, (std::vector<uint32_t>{1, 2}));
  EXPECT_EQ(GcTransCount(), 0u);
}

TEST_F(GcTransTest, CancelledRequestBehindTheHeadCompletesWithoutTraffic) {
  Select();
  RealmAuthHoldReplies(true);
  GcTransQueue(new DeleteTrans(0x0C));
  GcTransQueue(new DeleteTrans(0x13));
  Accept();
  GcCancelTransactions(0x13);
  EXPECT_TRUE(s_done.empty());  // it waits behind the head
  // The head's reply arrives: both complete in the same run.
  GcTransReplyDone(1, 0);
  GcRunTransactions();
  ASSERT_EQ(s_done.size(), 2u);
  EXPECT_EQ(s_done[1].result, (uint32_t)GC_RESULT_CANCELLED);
  EXPECT_EQ(Seen(7), 1u);
}

TEST_F(GcTransTest, KindMasksDoNotCancelKindZero) {
  Select();
  RealmAuthHoldReplies(true);
  struct Case {
    uint32_t mask;
    bool cancels;
  } cases[] = {{0x40000000, false}, {0x60000000, false}, {0x00000000, true}, {0xDFFFFFFF, true}};
  for (const Case& c : cases) {
    GcTransQueue(new DeleteTrans(0x0C));   // the head, left waiting
    GcTransQueue(new DeleteTrans(0x00));   // an account creation behind it
    GcCancelTransactions(c.mask);
    GcTrans* second = GcTransHead()->m_next;
    ASSERT_TRUE(second);
    EXPECT_EQ(second->Error() == GC_RESULT_CANCELLED, c.cancels) << std::hex << c.mask;
    GcTransDeleteAll();
  }
}

TEST_F(GcTransTest, DroppedConnectionCompletesTheAwaitedRequest) {
  Select();
  RealmAuthHoldReplies(true);
  GcTransQueue(new DeleteTrans);
  Link& first = Accept();
  EXPECT_EQ(Seen(7), 1u);
  EXPECT_TRUE(s_done.empty());
  // The connection drops before any reply: with the address known but no
  // connection, the request takes the connection status.
  Close(first);
  Drain();
  ASSERT_EQ(s_done.size(), 1u);
  EXPECT_EQ(s_done[0].result, (uint32_t)GC_RESULT_UNREACHABLE);
}

TEST_F(GcTransTest, NewCurrentConnectionReplacesTheAwaitedOne) {
  Select();
  RealmAuthHoldReplies(true);
  GcTransQueue(new DeleteTrans);
  Accept();
  GcTrans* head = GcTransHead();
  ASSERT_TRUE(head);
  EXPECT_EQ(head->State(), (uint32_t)GC_TRANS_STATE_SENT);
  // The stored serial no longer names the current connection.
  head->m_serial += 1000;
  GcRunTransactions();
  ASSERT_EQ(s_done.size(), 1u);
  EXPECT_EQ(s_done[0].result, (uint32_t)GC_RESULT_LOST);
}

TEST_F(GcTransTest, IdsWrapToOne) {
  Select();
  RealmAuthHoldReplies(true);
  GcTransSetNextId(0xFFFFFFFF);
  GcTransQueue(new DeleteTrans);
  GcTransQueue(new DeleteTrans);
  GcTrans* head = GcTransHead();
  EXPECT_EQ(head->Id(), 0xFFFFFFFFu);
  EXPECT_EQ(head->m_next->Id(), 1u);
}

TEST_F(GcTransTest, ReplyToARequestStillOpeningIsIgnored) {
  Select();
  GcTransQueue(new DeleteTrans);
  GcTrans* head = GcTransHead();
  EXPECT_EQ(head->State(), (uint32_t)GC_TRANS_STATE_OPEN);  // waits for the connection
  EXPECT_FALSE(GcTransReplyDone(head->Id(), 0));
  EXPECT_EQ(head->State(), (uint32_t)GC_TRANS_STATE_OPEN);
  EXPECT_EQ(head->Error(), 0u);
}

TEST_F(GcTransTest, NoServerAddressCompletesWith26) {
  Select(false);
  GcTransQueue(new DeleteTrans);
  auto lookups = HostLookupPending();
  ASSERT_EQ(lookups.size(), 1u);
  HostLookupComplete(lookups[0].id, {});
  Drain();
  ASSERT_EQ(s_done.size(), 1u);
  EXPECT_EQ(s_done[0].result, (uint32_t)GC_RESULT_NO_ADDRESS);
}

TEST_F(GcTransTest, CharactersAreCreatedRenamedAndDeleted) {
  Select();
  const uint8_t identity[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  const uint8_t summary[3] = {0xA, 0xB, 0xC};
  GcApiCreateCharacter(L"Aria", identity, sizeof(summary), summary);
  Accept();
  ASSERT_EQ(s_txRecords.size(), 1u);
  EXPECT_EQ(s_txRecords[0].first, (uint32_t)GC_RECORD_CHAR_CREATE);
  std::vector<uint8_t> expect = {0, 0, 0, 0, 3, 0, 0, 0};
  std::vector<uint8_t> name = Name16("Aria");
  expect.insert(expect.end(), name.begin(), name.end());
  expect.insert(expect.end(), {0xA, 0xB, 0xC});
  expect.resize(112, 0);
  EXPECT_EQ(s_txRecords[0].second, expect);
  GcCharEntry e;
  GcApiFindCharacter(L"Aria", &e);
  EXPECT_EQ(memcmp(e.identity, identity, 16), 0);
  EXPECT_EQ(e.summaryBytes, 3u);

  GcApiRenameCharacter(L"Aria", L"Bryn");
  Pump();
  ASSERT_EQ(s_txRecords.size(), 2u);
  EXPECT_EQ(s_txRecords[1].first, (uint32_t)GC_RECORD_CHAR_RENAME);
  ASSERT_EQ(s_txRecords[1].second.size(), 84u);
  EXPECT_EQ(std::vector<uint8_t>(s_txRecords[1].second.begin() + 4, s_txRecords[1].second.begin() + 44), Name16("Bryn"));
  EXPECT_EQ(std::vector<uint8_t>(s_txRecords[1].second.begin() + 44, s_txRecords[1].second.end()), Name16("Aria"));
  EXPECT_EQ(GcCharCount(), 1u);
  GcApiFindCharacter(L"Bryn", &e);
  EXPECT_EQ(memcmp(e.identity, identity, 16), 0);

  // Deleting the current character empties the current name as it is sent.
  GcSessionSetCharacter(L"Bryn", identity);
  GcApiDeleteCharacter(L"Bryn");
  EXPECT_EQ(GcSessionGetCharacterName()[0], 0);
  Pump();
  ASSERT_EQ(s_txRecords.size(), 4u);
  EXPECT_EQ(s_txRecords[2].first, (uint32_t)GC_RECORD_CHAR_DELETE);
  EXPECT_EQ(s_txRecords[2].second.size(), 44u);
  EXPECT_EQ(s_txRecords[3].first, (uint32_t)GC_RECORD_SESSION_STATE);  // the session changed
  EXPECT_EQ(s_txRecords[3].second, (std::vector<uint8_t>{0, 0, 0, 0}));
  GcApiFindCharacter(L"Bryn", &e);
  EXPECT_EQ(e.status, GC_CHARACTER_STATUS_DELETED);
}

TEST_F(GcTransTest, CharacterListStopsAt256) {
  const uint8_t identity[16] = {};
  for (int i = 0; i < 10000; ++i) {
    std::wstring name = L"C" + std::to_wstring(i);
    GcCharListUpdate(identity, (uint32_t)i, name.c_str(), 200, std::vector<uint8_t>(200, 1).data());
  }
  EXPECT_EQ(GcCharCount(), GC_CHARACTER_LIST_MAX);
  EXPECT_EQ(LogCount(L"GcChar: more than 256 characters: further entries dropped"), 1);
  GcCharEntry e;
  EXPECT_TRUE(GcApiGetCharacterSummary(255, &e));
  EXPECT_EQ(e.summaryBytes, 64u);  // bounded to the summary's room
  EXPECT_FALSE(GcApiGetCharacterSummary(256, &e));
  EXPECT_EQ(e.name[0], 0);
  // A name of more than 19 characters is cut, terminated.
  GcCharListClear();
  GcCharListUpdate(identity, 0, L"ABCDEFGHIJKLMNOPQRSTUVWXYZ", 0, nullptr);
  GcApiGetCharacterSummary(0, &e);
  EXPECT_EQ(std::wstring(e.name), L"ABCDEFGHIJKLMNOPQRS");
}

}  // namespace
#endif
