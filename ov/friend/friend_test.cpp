// The friend list on its doubles: notices built field by field at the
// game-server client's record layouts (gcsocial.h), the tables checked
// after every step.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/rtl/propctx.h"
#include "engine/text/text.h"
#include "ov/friend/friendcli.h"
#include "ov/friend/testing/friend_doubles.h"
#include "ov/net/cli/gcsocial.h"

using namespace friend_doubles;

namespace {

struct Block {
  std::vector<uint8_t> b;
  Block& U32(uint32_t v) {
    for (int i = 0; i < 4; ++i)
      b.push_back((uint8_t)(v >> 8 * i));
    return *this;
  }
  Block& Key(uint8_t k) {
    for (int i = 0; i < 16; ++i)
      b.push_back(i == 0 ? k : 0);
    return *this;
  }
  Block& Text(const wchar_t* t) {  // 20 units
    for (size_t i = 0; i < 20; ++i) {
      const uint32_t u = i < wcslen(t) ? (uint32_t)t[i] : 0;
      b.push_back((uint8_t)u);
      b.push_back((uint8_t)(u >> 8));
    }
    return *this;
  }
};

void Record(uint32_t code, const Block& block) {
  FriendOnRecord(code, (uint32_t)block.b.size(), block.b.data());
  EXPECT_TRUE(FriendCheckTables()) << "after notice " << code;
}
// 38 {error, category, key, character name, friend name}
void Answer(uint32_t error, uint32_t category, uint8_t key, const wchar_t* character, const wchar_t* name) {
  Record(GC_RECORD_FRIEND, Block().U32(error).U32(category).Key(key).Text(character).Text(name));
}
// 39 {result, key, name}
void Renamed(uint32_t result, uint8_t key, const wchar_t* name) {
  Record(GC_RECORD_FRIEND_NAME, Block().U32(result).Key(key).Text(name));
}
// 40 {name, four values; the second is the map}
void Location(const wchar_t* name, uint32_t map) {
  Record(GC_RECORD_FRIEND_STATUS, Block().Text(name).U32(9).U32(map).U32(1).U32(2));
}
// 44 {key, friend name, character name, status}
void Status(uint8_t key, const wchar_t* name, const wchar_t* character, uint32_t status) {
  Record(GC_RECORD_NOTICE_NAMES, Block().Key(key).Text(name).Text(character).U32(status));
}

std::vector<uint32_t> Messages() {
  std::vector<uint32_t> out;
  for (const Broadcast& b : S().broadcasts)
    out.push_back(b.msg);
  return out;
}

class FriendTest : public testing::Test {
 protected:
  void SetUp() override {
    m_prop = PropContextCreate(0);  // the text module's context
    PropContextSet(m_prop);
    Reset();
    FriendCliStart();
  }
  void TearDown() override {
    FriendCliStop();
    PropContextSet(nullptr);
    PropContextDestroy(m_prop);
  }
  PropContext* m_prop = nullptr;
};

TEST_F(FriendTest, LocalFriendsAreKeptOnceByName) {
  const FriendEntry* a = FriendAdd(L"Char A", L"Alice", 3);
  ASSERT_TRUE(a);
  EXPECT_EQ(FriendAdd(L"Other", L"alice", 3), a);
  EXPECT_EQ(Messages(), std::vector<uint32_t>{UI_MSG_FRIEND_ADDED});
  EXPECT_EQ(a->status, 1u);
  EXPECT_EQ(FriendGetCategoryCount(3), 1u);
  EXPECT_EQ(FriendFindByCharacter(L"char a"), a);
  EXPECT_TRUE(S().calls.empty());
  // Server categories only ask; other categories go as 3.
  EXPECT_EQ(FriendAdd(L"C", L"Bob", 1), nullptr);
  EXPECT_EQ(FriendAdd(L"C", L"Carl", 9), nullptr);
  EXPECT_EQ(S().calls, (std::vector<std::wstring>{L"add C Bob 1", L"add C Carl 3"}));
}

TEST_F(FriendTest, LocalFriendMovedToTheServerAndIdsReused) {
  const uint32_t id = FriendAdd(L"Char A", L"Alice", 3)->friendId;
  FriendAdd(L"Char B", L"Bea", 4);
  S().broadcasts.clear();
  FriendMove(id, 1);
  EXPECT_EQ(S().calls.back(), L"add Char A Alice 1");
  ASSERT_EQ(Messages(), std::vector<uint32_t>{UI_MSG_FRIEND_REMOVED});
  EXPECT_EQ(S().broadcasts[0].id, id);
  EXPECT_EQ(FriendFindByName(L"Alice"), nullptr);
  // The answer makes the server entry, with the freed id.
  Answer(0, 1, 7, L"Char A", L"Alice");
  const FriendEntry* f = FriendFindByName(L"Alice");
  ASSERT_TRUE(f);
  EXPECT_EQ(f->friendId, id);
  EXPECT_EQ(f->status, 4u);
  EXPECT_EQ(f->category, 1u);
  EXPECT_EQ(FriendFindByKey(f->key), f);
  // Server entries are moved, removed and renamed by the server.
  FriendMove(id, 2);
  FriendRemove(id);
  FriendRename(id, L"Ally");
  EXPECT_EQ(S().calls, (std::vector<std::wstring>{L"add Char A Alice 1",
                                                   L"update 7.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0 Alice 2",
                                                   L"update 7.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0 Alice 0",
                                                   L"rename 7.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0 Ally"}));
}

TEST_F(FriendTest, FriendAnswers) {
  Answer(0, 1, 1, L"", L"Alice");
  const FriendEntry* f = FriendFindByName(L"Alice");
  ASSERT_TRUE(f);
  EXPECT_STREQ(f->characterName, L"Alice");  // the friend name when none is given
  S().broadcasts.clear();
  // No change of category, a new character name and key.
  Answer(0, 5, 2, L"Char A", L"Alice");
  EXPECT_EQ(f->category, 1u);
  EXPECT_STREQ(f->characterName, L"Char A");
  EXPECT_EQ(f->key[0], 2);
  EXPECT_EQ(FriendFindByCharacter(L"Alice"), nullptr);
  Answer(0, 2, 0, L"", L"Alice");
  EXPECT_TRUE(FriendIsCategory2(L"Char A"));
  EXPECT_FALSE(FriendIsCategory2(L"Alice"));
  EXPECT_EQ(FriendGetCategoryCount(1), 0u);
  EXPECT_EQ(FriendGetCategoryCount(2), 1u);
  ASSERT_EQ(S().broadcasts.size(), 2u);
  EXPECT_EQ(S().broadcasts[1].words[0], 1u);  // the old category
  // An error changes nothing; removal and no change of unknown names too.
  Answer(13, 1, 3, L"X", L"Xavier");
  Answer(0, 0, 3, L"X", L"Xavier");
  Answer(0, 7, 3, L"X", L"Xavier");
  EXPECT_EQ(FriendFindByName(L"Xavier"), nullptr);
  // Removal.
  Answer(0, 0, 0, L"", L"Alice");
  EXPECT_EQ(FriendFindByName(L"Alice"), nullptr);
  EXPECT_EQ(Messages(), (std::vector<uint32_t>{UI_MSG_FRIEND_CHANGED, UI_MSG_FRIEND_CHANGED, UI_MSG_FRIEND_ERROR,
                                               UI_MSG_FRIEND_REMOVED}));
}

TEST_F(FriendTest, ErrorsShowTheirTextWithTheFriendName) {
  // Code 36 shows text 499 (one value word 0x100 + 499) with the name as a
  // literal parameter of kind 7; code 13 has no text: only the broadcast.
  Answer(36, 1, 3, L"X", L"Xavier");
  Answer(13, 1, 3, L"X", L"Xavier");
  const std::wstring expected = {0x2F3, 0x107, L'X', L'a', L'v', L'i', L'e', L'r', 1, 0};
  ASSERT_EQ(S().posts.size(), 1u);
  EXPECT_EQ(S().posts[0].first, 10u);
  EXPECT_EQ(S().posts[0].second, expected);
  EXPECT_EQ(Messages(), (std::vector<uint32_t>{UI_MSG_FRIEND_ERROR, UI_MSG_FRIEND_ERROR}));
  // A name with a control character goes as a literal the check accepts.
  Answer(2, 1, 3, L"X", L"Xa\x01v");
  ASSERT_EQ(S().posts.size(), 2u);
  EXPECT_TRUE(TextValidateCoded(S().posts[1].second.c_str()));
  // Text ids past the string count (set once per context) fail the check:
  // nothing is posted.
  TextSetStringCount(400, nullptr);
  Answer(36, 1, 3, L"X", L"Xavier");
  EXPECT_EQ(S().posts.size(), 2u);
  EXPECT_EQ(Messages().size(), 4u);
}

TEST_F(FriendTest, StatusAndLocationNotices) {
  Answer(0, 1, 1, L"Char A", L"Alice");
  const FriendEntry* f = FriendFindByName(L"Alice");
  const uint32_t     statuses[][2] = {{0, 0}, {3, 3}, {4, 4}, {7, 4}, {0xFFFFFFFF, 4}, {2, 2}};
  for (const auto& s : statuses) {
    Status(1, L"Alice", L"Char B", s[0]);
    EXPECT_EQ(f->status, s[1]) << s[0];
  }
  EXPECT_STREQ(f->characterName, L"Char B");
  Status(5, L"Alice", L"Char B", 1);
  EXPECT_EQ(FriendFindByKey(f->key), f);
  EXPECT_EQ(f->key[0], 5);
  Location(L"Alice", 123);
  EXPECT_EQ(f->location, 123u);
  // Unknown names are ignored; a move to category 2 clears the location.
  S().broadcasts.clear();
  Status(1, L"Nobody", L"X", 1);
  Location(L"Nobody", 5);
  EXPECT_TRUE(S().broadcasts.empty());
  FriendMove(f->friendId, 2);
  EXPECT_EQ(f->location, 0u);
}

TEST_F(FriendTest, RenamesKeepNamesUnique) {
  Answer(0, 1, 1, L"", L"Alice");
  Answer(0, 1, 2, L"", L"Bob");
  const uint32_t bob = FriendFindByName(L"Bob")->friendId;
  S().broadcasts.clear();
  // A rename of a key no entry has: only the answer is announced.
  Renamed(0, 9, L"Carl");
  EXPECT_EQ(Messages(), std::vector<uint32_t>{UI_MSG_FRIEND_RENAMED});
  // A rename to the name another entry holds removes that entry.
  S().broadcasts.clear();
  Renamed(0, 1, L"Bob");
  EXPECT_EQ(Messages(), (std::vector<uint32_t>{UI_MSG_FRIEND_REMOVED, UI_MSG_FRIEND_CHANGED, UI_MSG_FRIEND_RENAMED}));
  EXPECT_EQ(S().broadcasts[0].id, bob);
  EXPECT_EQ(FriendFindByName(L"Bob")->key[0], 1);
  EXPECT_EQ(FriendFindByName(L"Alice"), nullptr);
  // A refused rename changes nothing.
  S().broadcasts.clear();
  Renamed(5, 1, L"Zed");
  EXPECT_EQ(Messages(), std::vector<uint32_t>{UI_MSG_FRIEND_RENAMED});
  EXPECT_EQ(S().broadcasts[0].words[0], 5u);
  EXPECT_EQ(FriendFindByName(L"Zed"), nullptr);
}

TEST_F(FriendTest, ShortNoticesAndTheCapAreRefused) {
  Block b = Block().U32(0).U32(1).Key(1).Text(L"C").Text(L"Alice");
  b.b.pop_back();
  Record(GC_RECORD_FRIEND, b);
  for (uint32_t code : {GC_RECORD_FRIEND_NAME, GC_RECORD_FRIEND_STATUS, GC_RECORD_NOTICE_NAMES})
    Record(code, Block().U32(0).U32(0));
  EXPECT_TRUE(S().broadcasts.empty());
  for (uint32_t i = 0; i < FRIEND_ENTRIES_MAX + 6; ++i)
    FriendAdd(L"c", (L"n" + std::to_wstring(i)).c_str(), 4);
  EXPECT_EQ(FriendGetCategoryCount(4), (uint32_t)FRIEND_ENTRIES_MAX);
  EXPECT_TRUE(FriendCheckTables());
  uint32_t index = 0, n = 0;
  while (FriendEnum(&index))
    ++n;
  EXPECT_EQ(n, (uint32_t)FRIEND_ENTRIES_MAX);
}

TEST_F(FriendTest, StatusStartStopAndClear) {
  EXPECT_EQ(FriendGetStatus(), 4u);
  EXPECT_EQ(S().handlers, 1u);
  FriendSetStatus(2);
  EXPECT_EQ(FriendGetStatus(), 2u);
  FriendAdd(L"c", L"n", 3);
  FriendClear();
  EXPECT_EQ(FriendGetStatus(), 4u);
  EXPECT_EQ(FriendFindByName(L"n"), nullptr);
  FriendCliStop();
  EXPECT_EQ(S().handlers, 0u);
  EXPECT_EQ(FriendGetStatus(), 0u);
  EXPECT_EQ(S().calls, (std::vector<std::wstring>{L"status 2", L"status 0"}));
  FriendCliStart();
}

}  // namespace
