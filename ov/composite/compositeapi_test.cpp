// The layer's catalogue queries and manifests against the generator.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/rtl/exe/file.h"
#include "base/rtl/testing/logcapture.h"
#include "ov/composite/composite.h"
#include "ov/composite/compositedata.h"

namespace {

// Checks the catalogue queries and both manifests against expected tables from
// composite_expect.inc. The fixture writes the generated catalogue into a fresh archive under the
// id CompositeInit reads, so each test goes through the real load path rather than handing bytes
// to the parser. The tests then compare types, matches, id lists and file lists, and the last one
// repeats the queries after the catalogue file has been deleted.
struct ExpectList {
  uint32_t race, profession, type, count, first;
};
struct ExpectRecord {
  uint32_t id, flags, file[COMPOSITE_FILE_SLOTS];
};
struct ExpectCase {
  const char* file;
  uint32_t    parses, races, records;
};
#include "composite_expect.inc"

struct CompositeApiTest : testing::Test {
  HArchive archive = nullptr;
  void     SetUp() override {
    archive = ArchiveFileOpen(L"compositeapi_test.dat", FILE_OPEN_READ | FILE_OPEN_WRITE, nullptr, nullptr);
    ASSERT_TRUE(archive);
    FileSetDefaultArchive(archive);
    std::ifstream        f(std::string(OV_COMPOSITE_GEN_DIR) + "/catalogue.bin", std::ios::binary);
    std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(f), {}};
    HFile                file = FileOpenIdStream(nullptr, COMPOSITE_DATA_FILE_ID, 0, FILE_OPEN_WRITE, nullptr);
    ASSERT_TRUE(file);
    ASSERT_TRUE(FileWriteAll(file, bytes.data(), static_cast<uint32_t>(bytes.size())));
    // The stream is closed before CompositeInit opens the same file id for reading.
    FileClose(file);
    CompositeInit();
  }
  void TearDown() override {
    CompositeShutdown();
    // The catalogue outlives a single test, so it is freed here to keep records from reaching the
    // next one. The archive stops being the default before its handle is closed, and the file is
    // deleted last.
    CompositeDataFree();
    FileSetDefaultArchive(nullptr);
    FileClose(archive);
    FileDeletePath(L"compositeapi_test.dat", nullptr);
  }
};

TEST_F(CompositeApiTest, TypesItemsAndMatches) {
  for (size_t i = 0; i < std::size(kTypeIds); ++i) {
    uint32_t id = kTypeIds[i];
    EXPECT_EQ(kTypes[i], CompositeGetType(id)) << id;
    // The item range is worked out from the expected type, not from CompositeGetType, so the two
    // queries are checked independently; 19 is the last item type.
    EXPECT_EQ(kTypes[i] >= 14 && kTypes[i] < 20, CompositeIsItem(id)) << id;
  }
  EXPECT_TRUE(CompositeMatches(1000, 1, 14));
  EXPECT_FALSE(CompositeMatches(1000, 2, 14));
  EXPECT_FALSE(CompositeMatches(1000, 1, 15));
  EXPECT_TRUE(CompositeMatches(1032, 2, 14));
  // Both ids read as type 20 in CompositeGetType, yet neither has a record, so asking for type 20
  // must still fail.
  EXPECT_FALSE(CompositeMatches(0, 0, 20));
  EXPECT_FALSE(CompositeMatches(60000, 0, 20));
  // The face chooser's list is the catalogue's (with the fallback).
  uint32_t a = 0, b = 0;
  EXPECT_EQ(CompositeDataGetList(11, 1, 9, &b), CompositeGetIdList(11, 1, 9, &a));
  EXPECT_EQ(b, a);
  // Two failed lookups would also agree with null and 0, so the count must be non-zero for the
  // comparison to mean anything.
  EXPECT_NE(0u, a);
}

TEST_F(CompositeApiTest, ManifestsListTheFilesOfTheirComposites) {
  LogCapture            log;
  std::vector<uint32_t> files(64);
  uint32_t n = CompositeManifest(kManifestIds, std::size(kManifestIds), files.data(), 64);
  // Cut to the returned count, so the comparison covers the number of files as well as their
  // order.
  files.resize(n);
  EXPECT_EQ(std::vector<uint32_t>(std::begin(kManifestFiles), std::end(kManifestFiles)), files);
  // The non-item is listed, logged; ids outside the catalogue are skipped, logged.
  EXPECT_EQ(1, log.Count("Non-item composite 10 requested for manifest"));
  EXPECT_EQ(1, log.Count("Composite 9999 requested for manifest is not in the catalogue"));
  EXPECT_EQ(1, log.Count("Composite 0 requested for manifest is not in the catalogue"));
  // At most the capacity.
  uint32_t few[3] = {};
  EXPECT_EQ(3u, CompositeManifest(kManifestIds, std::size(kManifestIds), few, 3));
  EXPECT_EQ(kManifestFiles[2], few[2]);
  // 1042's slots 0 and 1 (1000 and 2000): 1000 and 2000 here, 1000 and 2001
  // in the all-composites manifest.
  uint32_t one[4] = {};
  const uint32_t id = 1042;
  ASSERT_EQ(2u, CompositeManifest(&id, 1, one, 4));
  EXPECT_EQ(1000u, one[0]);
  EXPECT_EQ(2000u, one[1]);
  CArray<uint32_t> all;
  CompositeManifestAll(&all);
  EXPECT_EQ(std::vector<uint32_t>(std::begin(kManifestAllFiles), std::end(kManifestAllFiles)),
            std::vector<uint32_t>(all.begin(), all.end()));
  // The two ids must be neighbours, since a record's slots are appended in order; finding each
  // somewhere in the list would not tie them to one record.
  bool pair = false;
  for (uint32_t i = 0; i + 1 < all.Count(); ++i)
    pair |= all[i] == 1000 && all[i + 1] == 2001;
  EXPECT_TRUE(pair);
}

TEST_F(CompositeApiTest, WithoutACatalogueEverythingIsEmpty) {
  // SetUp has already loaded a catalogue, so the checks below also show that a failed load leaves
  // none of the earlier records in reach.
  FileDelete(nullptr, COMPOSITE_DATA_FILE_ID);
  LogCapture log;
  CompositeInit();
  EXPECT_TRUE(log.Has("Failed to open composite data file"));
  EXPECT_EQ(20u, CompositeGetType(1000));
  EXPECT_FALSE(CompositeIsItem(1000));
  // Starts at 9 to prove that the call writes 0 rather than leaving the count alone.
  uint32_t count = 9, files[4];
  EXPECT_EQ(nullptr, CompositeGetIdList(11, 0, 1, &count));
  EXPECT_EQ(0u, count);
  const uint32_t id = 1000;
  EXPECT_EQ(0u, CompositeManifest(&id, 1, files, 4));
  CArray<uint32_t> all;
  CompositeManifestAll(&all);
  EXPECT_EQ(0u, all.Count());
}

}  // namespace
