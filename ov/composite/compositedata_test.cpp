// The catalogue against tools/worldgen/models/composite.py: every list after
// the home-race fallback, every record, and each damaged or edge-case file.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/rtl/exe/file.h"
#include "base/rtl/testing/logcapture.h"
#include "ov/composite/compositedata.h"

namespace {

// Checks the catalogue loader against expected tables from the include below and against files
// read from OV_COMPOSITE_GEN_DIR. The loading tests store a file's bytes under
// COMPOSITE_DATA_FILE_ID in a temporary default archive, call CompositeDataLoad, then query the
// lookups. The loaded catalogue is state that the lookups share, so a test has to load before it
// asks, and the fixture frees it on teardown. The death test runs without the fixture and loads
// nothing.
struct ExpectList {
  // first is an index into kExpectIds: a list with first 10 and count 3 is compared with entries
  // 10 to 12.
  uint32_t race, profession, type, count, first;
};
// Records that the table leaves out are still checked: the test expects them to be all zero.
struct ExpectRecord {
  uint32_t id, flags, file[COMPOSITE_FILE_SLOTS];
};
struct ExpectCase {
  const char* file;
  // parses is a flag, 0 when the load must fail; races and records are compared after the load in
  // both outcomes.
  uint32_t    parses, races, records;
};
#include "composite_expect.inc"

// A file that does not open is only a non-fatal failure: the result is then empty and the test
// goes on with zero bytes.
std::vector<uint8_t> ReadGen(const std::string& name) {
  std::ifstream f(std::string(OV_COMPOSITE_GEN_DIR) + "/" + name, std::ios::binary);
  EXPECT_TRUE(f.good()) << name;
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
}

struct CompositeDataTest : testing::Test {
  HArchive archive = nullptr;
  void     SetUp() override {
    archive = ArchiveFileOpen(L"compositedata_test.dat", FILE_OPEN_READ | FILE_OPEN_WRITE, nullptr, nullptr);
    ASSERT_TRUE(archive);
    // Store passes a null archive when it opens its stream, so the default has to be set before a
    // test stores anything.
    FileSetDefaultArchive(archive);
  }
  void TearDown() override {
    CompositeDataFree();
    // The default is cleared before the archive closes so that it does not refer to a closed
    // handle, and the file is deleted only after the close.
    FileSetDefaultArchive(nullptr);
    FileClose(archive);
    FileDeletePath(L"compositedata_test.dat", nullptr);
  }
  // Storing again under the same id replaces the earlier bytes, which the variant test relies on.
  // A failed ASSERT here leaves only this helper; the calling test continues.
  void Store(const std::vector<uint8_t>& bytes) {
    HFile f = FileOpenIdStream(nullptr, COMPOSITE_DATA_FILE_ID, 0, FILE_OPEN_WRITE, nullptr);
    ASSERT_TRUE(f);
    ASSERT_TRUE(FileWriteAll(f, bytes.data(), static_cast<uint32_t>(bytes.size())));
    FileClose(f);
  }
};

TEST_F(CompositeDataTest, ListsAndRecordsMatchTheGenerator) {
  Store(ReadGen("catalogue.bin"));
  ASSERT_TRUE(CompositeDataLoad(COMPOSITE_DATA_FILE_ID));
  EXPECT_EQ(3u, CompositeDataGetRaceCount());
  // Race 3 is past the catalogue: no list even where the home race has one.
  for (const ExpectList& e : kExpectLists) {
    // 99 is a value no lookup should leave behind: an empty list must still write its count of 0.
    uint32_t        count = 99;
    const uint16_t* ids   = CompositeDataGetList(e.type, e.race, e.profession, &count);
    // Fatal on purpose, because the loop below indexes ids up to count.
    ASSERT_EQ(e.count, count) << e.race << " " << e.profession << " " << e.type;
    EXPECT_EQ(e.count == 0, ids == nullptr);
    for (uint32_t i = 0; i < count; ++i)
      ASSERT_EQ(kExpectIds[e.first + i], ids[i]) << e.race << " " << e.profession << " " << e.type << " #" << i;
  }
  uint32_t               n    = 0;
  const CompositeRecord* recs = CompositeDataGetRecords(&n);
  ASSERT_EQ(kExpectRecordCount, n);
  std::vector<bool> listed(n);
  for (const ExpectRecord& e : kExpectRecords) {
    // The id is used as an index without a check, so ids in the expected table must stay below the
    // record count.
    listed[e.id] = true;
    EXPECT_EQ(e.flags, recs[e.id].flags) << e.id;
    for (uint32_t s = 0; s < COMPOSITE_FILE_SLOTS; ++s)
      EXPECT_EQ(e.file[s], recs[e.id].file[s]) << e.id << " slot " << s;
    // A record's id is its index in the array, and the lookup returns that very element rather
    // than a copy.
    EXPECT_EQ(&recs[e.id], CompositeDataGetRecord(e.id));
  }
  // Every other record carries flag word 0 and no file ids (4 bytes each).
  for (uint32_t id = 0; id < n; ++id)
    if (!listed[id]) {
      EXPECT_EQ(0u, recs[id].flags) << id;
      for (uint32_t s = 0; s < COMPOSITE_FILE_SLOTS; ++s)
        EXPECT_EQ(0u, recs[id].file[s]);
    }
  // 0 and n are the ids just outside the valid range 1 to n - 1. The Find variant answers null
  // there, while CompositeDataGetRecord asserts on 0.
  EXPECT_EQ(nullptr, CompositeDataFindRecord(0));
  EXPECT_EQ(nullptr, CompositeDataFindRecord(n));
  EXPECT_EQ(&recs[n - 1], CompositeDataFindRecord(n - 1));
  // Types: 25 stored reads as none, 0 stays 0, items keep theirs.
  EXPECT_EQ(COMPOSITE_TYPE_NONE, CompositeRecordType(CompositeDataGetRecord(1040)->flags));
  EXPECT_EQ(0u, CompositeRecordType(CompositeDataGetRecord(1041)->flags));
  EXPECT_EQ(17u, CompositeRecordType(CompositeDataGetRecord(2784)->flags));
  EXPECT_EQ(1u, CompositeRecordProfession(CompositeDataGetRecord(2801)->flags));
}

TEST_F(CompositeDataTest, EachVariantLoadsOrIsDeletedAndLeavesTheCatalogueEmpty) {
  for (const ExpectCase& c : kExpectCases) {
    SCOPED_TRACE(c.file);
    // A catalogue loaded before is discarded by every load.
    Store(ReadGen("catalogue.bin"));
    ASSERT_TRUE(CompositeDataLoad(COMPOSITE_DATA_FILE_ID));
    Store(ReadGen(c.file));
    // Created after the good load, so only messages from the variant's load are counted.
    LogCapture log;
    EXPECT_EQ(c.parses != 0, CompositeDataLoad(COMPOSITE_DATA_FILE_ID));
    EXPECT_EQ(c.races, CompositeDataGetRaceCount());
    uint32_t n = 99;
    CompositeDataGetRecords(&n);
    EXPECT_EQ(c.records, n);
    // A corrupt file goes from the archive so that it comes again.
    EXPECT_EQ(c.parses != 0, FileExists(nullptr, COMPOSITE_DATA_FILE_ID, 0));
    // Exactly one message per damaged file; a second report of the same failure would also fail
    // here.
    EXPECT_EQ(c.parses ? 0 : 1, log.Count("Failed to parse composite data file"));
    if (!c.parses)
      for (uint32_t t = 0; t < COMPOSITE_TYPES; ++t) {
        uint32_t count = 99;
        EXPECT_EQ(nullptr, CompositeDataGetList(t, 0, 1, &count));
        EXPECT_EQ(0u, count);
      }
  }
}

TEST_F(CompositeDataTest, EdgeCaseFilesReadAsTheLayoutSays) {
  // Two file ids after a mask of bits 0 and 3, in those slots.
  Store(ReadGen("case_mask_0_3.bin"));
  ASSERT_TRUE(CompositeDataLoad(COMPOSITE_DATA_FILE_ID));
  const CompositeRecord* r = CompositeDataGetRecord(1);
  // The mask is 0x9, so the second stored id belongs in slot 3; a reader that packed ids together
  // would put it in slot 1.
  const uint32_t expect[COMPOSITE_FILE_SLOTS] = {4242, 0, 0, 4343};
  for (uint32_t s = 0; s < COMPOSITE_FILE_SLOTS; ++s)
    EXPECT_EQ(expect[s], r->file[s]);
  EXPECT_EQ(15u, CompositeRecordType(r->flags));
  // Lists that start past 65,536 ids.
  Store(ReadGen("case_wide_starts.bin"));
  ASSERT_TRUE(CompositeDataLoad(COMPOSITE_DATA_FILE_ID));
  uint32_t        count = 0;
  // A start kept in 16 bits would wrap: 66,000 would become 464 and the lookup would return ids of
  // another list.
  const uint16_t* ids   = CompositeDataGetList(2, 0, 0, &count);
  ASSERT_EQ(1u, count);
  EXPECT_EQ(1u, ids[0]);
  ids = CompositeDataGetList(7, 0, 3, &count);
  ASSERT_EQ(2u, count);
  EXPECT_EQ(1u, ids[0]);
  EXPECT_EQ(2u, ids[1]);
  ids = CompositeDataGetList(1, 0, 0, &count);
  ASSERT_EQ(33000u, count);
  // The last entry is read to show that the whole length is reachable, not just the beginning.
  EXPECT_EQ(2u, ids[32999]);
  // Zero races: every lookup answers no list.
  Store(ReadGen("case_zero_races.bin"));
  ASSERT_TRUE(CompositeDataLoad(COMPOSITE_DATA_FILE_ID));
  // count still holds 33000 from the lookup above, so the 0 below proves that this call wrote it.
  EXPECT_EQ(nullptr, CompositeDataGetList(1, 0, 0, &count));
  EXPECT_EQ(0u, count);
}

TEST_F(CompositeDataTest, AMissingCatalogueIsLoggedAndLeavesItEmpty) {
  Store(ReadGen("catalogue.bin"));
  ASSERT_TRUE(CompositeDataLoad(COMPOSITE_DATA_FILE_ID));
  LogCapture log;
  // Nothing was stored under this id, so the open fails; the earlier catalogue must be dropped
  // even so.
  EXPECT_FALSE(CompositeDataLoad(COMPOSITE_DATA_FILE_ID + 7));
  EXPECT_TRUE(log.Has("Failed to open composite data file"));
  EXPECT_EQ(0u, CompositeDataGetRaceCount());
  uint32_t n = 99;
  CompositeDataGetRecords(&n);
  EXPECT_EQ(0u, n);
  // The catalogue that was there stays in the archive.
  EXPECT_TRUE(FileExists(nullptr, COMPOSITE_DATA_FILE_ID, 0));
}

TEST_F(CompositeDataTest, TextureSlotsAndFileNames) {
  const bool texture[COMPOSITE_FILE_SLOTS] = {false, true, true, true, true, false, true, true, true, true, false};
  for (uint32_t s = 0; s < COMPOSITE_FILE_SLOTS; ++s)
    EXPECT_EQ(texture[s], CompositeDataIsTextureSlot(s)) << s;
  // A file name takes three wide characters with its terminator, so expect is exactly full; the
  // 260 passed below is the capacity of name.
  wchar_t name[260], expect[3];
  CompositeDataGetFileName(300001, name, 260);
  FileIdToName(300001, expect);
  EXPECT_EQ(std::wstring(expect), std::wstring(name));
}

TEST(CompositeDataDeathTest, LookupsOutsideTheTablesAreFatal) {
  uint32_t count;
  // In each list lookup only the argument named by the pattern is out of range. The pattern is
  // matched against the assertion's output, so rewording an asserted expression can break this
  // test.
  EXPECT_DEATH(CompositeDataGetList(0, 0, 11, &count), "profession");
  EXPECT_DEATH(CompositeDataGetList(20, 0, 0, &count), "type");
  EXPECT_DEATH(CompositeDataGetRecord(0), "id != 0");
  EXPECT_DEATH(CompositeDataIsTextureSlot(11), "file");
}

}  // namespace
