// File packs: read whole or refused, and served as a group that one request
// brings in full.
#include <gtest/gtest.h>

#include <vector>

#include "net/realm/realmfile.h"

namespace {

void Put(std::vector<uint8_t>* b, uint32_t v) {
  for (int i = 0; i < 4; ++i)
    b->push_back((uint8_t)(v >> (8 * i)));
}

std::vector<uint8_t> Pack(const std::vector<std::pair<uint32_t, std::vector<uint8_t>>>& files) {
  std::vector<uint8_t> p = {'O', 'V', 'U', 'P'};
  Put(&p, (uint32_t)files.size());
  for (const auto& f : files) {
    Put(&p, f.first);
    Put(&p, (uint32_t)f.second.size());
    p.insert(p.end(), f.second.begin(), f.second.end());
  }
  return p;
}

std::vector<uint32_t> Words(const std::vector<uint8_t>& b) {
  std::vector<uint32_t> w;
  for (size_t i = 0; i + 4 <= b.size(); i += 4)
    w.push_back((uint32_t)b[i] | (uint32_t)b[i + 1] << 8 | (uint32_t)b[i + 2] << 16 | (uint32_t)b[i + 3] << 24);
  return w;
}

TEST(RealmPack, FilesAndTheirGroupReachTheTable) {
  const std::vector<uint8_t> pack = Pack({{96337, {'[', 'A', ']'}}, {8957, {1, 2, 3, 4, 5}}});
  std::vector<RealmPackFile> files;
  ASSERT_TRUE(RealmFileReadPack(pack.data(), pack.size(), &files));
  ASSERT_EQ(files.size(), 2u);
  EXPECT_EQ(files[0].baseId, 96337u);
  EXPECT_EQ(files[0].data, (std::vector<uint8_t>{'[', 'A', ']'}));
  EXPECT_EQ(files[1].baseId, 8957u);
  EXPECT_EQ(files[1].data.size(), 5u);

  RealmFileReset();
  ASSERT_TRUE(RealmFileAddPack(pack.data(), pack.size(), REALM_FILE_STARTUP_BASE));
  // Version 0, each file under its base id, then the group needing both.
  EXPECT_EQ(Words(RealmFileBuildTable(0x1F000)),
            (std::vector<uint32_t>{0, 96337, 96337, 0, 8957, 8957, 0, REALM_FILE_STARTUP_BASE,
                                   REALM_FILE_STARTUP_BASE, 96337, 8957, 0}));
  RealmFileReset();
}

// A second pack (the realm's --pack given twice) joins the first one's group:
// the group needs the files of both, each once.
TEST(RealmPack, PacksAddedOneAfterAnotherShareTheirGroup) {
  const std::vector<uint8_t> ui = Pack({{96337, {'[', 'A', ']'}}, {8957, {1, 2, 3}}});
  const std::vector<uint8_t> world = Pack({{600001, {'m', '1'}}, {8957, {4, 5}}, {600002, {'m', '2'}}});
  RealmFileReset();
  ASSERT_TRUE(RealmFileAddPack(ui.data(), ui.size(), REALM_FILE_STARTUP_BASE));
  ASSERT_TRUE(RealmFileAddPack(world.data(), world.size(), REALM_FILE_STARTUP_BASE));
  // A file in both packs is the later pack's, in its first place.
  EXPECT_EQ(Words(RealmFileBuildTable(0x1F000)),
            (std::vector<uint32_t>{0, 96337, 96337, 0, 8957, 8957, 0, REALM_FILE_STARTUP_BASE,
                                   REALM_FILE_STARTUP_BASE, 96337, 8957, 600001, 600002, 0, 600001, 600001, 0,
                                   600002, 600002, 0}));
  // A malformed pack leaves the group as it was.
  const std::vector<uint8_t> bad = {'O', 'V', 'U', 'P', 1, 0, 0, 0};
  EXPECT_FALSE(RealmFileAddPack(bad.data(), bad.size(), REALM_FILE_STARTUP_BASE));
  EXPECT_EQ(Words(RealmFileBuildTable(0x1F000)).size(), 20u);
  RealmFileReset();
}

TEST(RealmPack, MalformedPacksGiveNoFiles) {
  std::vector<uint8_t> good = Pack({{5, {7, 7}}, {6, {8}}});
  std::vector<uint8_t> longer = good, shorter = good, badMagic = good, zeroId = good, hugeSize = good,
                       moreCount = good;
  longer.push_back(0);
  shorter.pop_back();
  badMagic[0] = 'X';
  zeroId[8] = 0;
  hugeSize[12 + 3] = 0xFF;
  moreCount[4] = 3;
  for (const std::vector<uint8_t>* bad : {&longer, &shorter, &badMagic, &zeroId, &hugeSize, &moreCount}) {
    std::vector<RealmPackFile> files(1);
    EXPECT_FALSE(RealmFileReadPack(bad->data(), bad->size(), &files));
    EXPECT_TRUE(files.empty());
  }
  std::vector<RealmPackFile> files;
  EXPECT_FALSE(RealmFileReadPack(good.data(), 7, &files));
  EXPECT_TRUE(RealmFileReadPack(good.data(), good.size(), &files));
}

}  // namespace
