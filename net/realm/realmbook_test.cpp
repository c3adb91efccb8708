// The realm's book answers without a connection: inserts of the right page
// item set the page's bit and take the item out of the bags; take-outs of
// present pages of an item model clear it and place a new page item in the
// first free slot; everything else is refused, every request logged.
#include <gtest/gtest.h>

#include <cstring>
#include <map>

#include "net/realm/realmbook.h"

namespace {

std::vector<uint8_t> Msg(uint32_t id, std::initializer_list<uint32_t> words) {
  std::vector<uint8_t> m(4 + 4 * words.size());
  memcpy(m.data(), &id, 4);
  uint32_t at = 4;
  for (uint32_t w : words) {
    memcpy(m.data() + at, &w, 4);
    at += 4;
  }
  return m;
}

TEST(RealmBookTest, InsertsAndTakeOuts) {
  RealmBookReset();
  RealmBookEnable(true);
  std::map<uint32_t, uint32_t> placed;
  std::vector<uint32_t>        removed;
  RealmBookBackpack            backpack;
  backpack.agent    = 1;
  backpack.size     = 20;
  backpack.place    = [&](uint32_t item, uint32_t slot) { placed[item] = slot; };
  backpack.remove   = [&](uint32_t item) { removed.push_back(item); };
  backpack.freeSlot = [] { return 12u; };
  auto send = [&](uint32_t id, std::initializer_list<uint32_t> words) {
    const std::vector<uint8_t> m = Msg(id, words);
    return RealmBookOnMessage(nullptr, backpack, id, m.data());
  };
  EXPECT_EQ(0x213u, RealmBookMask(60));
  EXPECT_TRUE(send(99, {60}));
  // Item 70 is page 3 of the two-page book: not as page 4, then as page 3.
  EXPECT_TRUE(send(100, {60, 70, 3}));
  EXPECT_EQ(0x213u, RealmBookMask(60));
  EXPECT_TRUE(send(100, {60, 70, 2}));
  EXPECT_EQ(0x217u, RealmBookMask(60));
  EXPECT_EQ(std::vector<uint32_t>{70}, removed);
  EXPECT_TRUE(send(100, {60, 70, 2}));  // taken already
  EXPECT_TRUE(send(100, {61, 71, 3}));  // a page of another book
  EXPECT_EQ(0x217u, RealmBookMask(60));
  // Page 1 is no item; page 2 comes out as a new item in the free slot; a
  // missing page does not.
  EXPECT_TRUE(send(101, {60, 0, 0, 255}));
  EXPECT_TRUE(send(101, {60, 1, 0, 255}));
  EXPECT_EQ(0x215u, RealmBookMask(60));
  EXPECT_EQ((std::map<uint32_t, uint32_t>{{900, 12}}), placed);
  EXPECT_TRUE(send(101, {60, 1, 0, 255}));
  EXPECT_EQ(0x215u, RealmBookMask(60));
  // The new item goes back in.
  EXPECT_TRUE(send(100, {60, 900, 1}));
  EXPECT_EQ(0x217u, RealmBookMask(60));
  EXPECT_EQ((std::vector<std::string>{"99 60", "100 60 70 3", "100 60 70 2", "100 60 70 2", "100 61 71 3",
                                      "101 60 0 0 255", "101 60 1 0 255", "101 60 1 0 255", "100 60 900 1"}),
            RealmBookRequests());
  // Other item messages, and the books off, are not the books'.
  EXPECT_FALSE(send(112, {60, 2, 3}));
  RealmBookEnable(false);
  EXPECT_FALSE(send(99, {60}));
  RealmBookReset();
  EXPECT_EQ(0x213u, RealmBookMask(60));
}

}  // namespace
