// Composite items on player composites, on the generated catalogue: items
// of profession 1 from id 1000 (three per type 14..19), DEV item 1030, an
// item of profession 2 (1032), one with a complete model (1033, profession
// 0, file 219000), one without geometry (1034), type words 25 (1040) and
// 0 (1041).
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/rtl/testing/logcapture.h"
#include "ov/composite/compositeassets.h"
#include "ov/composite/compositedata.h"

namespace {

std::vector<uint8_t> ReadGen(const std::string& name) {
  std::ifstream f(std::string(OV_COMPOSITE_GEN_DIR) + "/" + name, std::ios::binary);
  EXPECT_TRUE(f.good()) << name;
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
}

struct CompositePlayerItem : testing::Test {
  void SetUp() override {
    std::vector<uint8_t> cat = ReadGen("catalogue.bin");
    ASSERT_TRUE(CompositeDataParse(cat.data(), (uint32_t)cat.size()));
  }
  void TearDown() override { CompositeDataFree(); }
};

}  // namespace

// Item types 14..19 take components 6, 3, 4, 2, 5 and 1; refusals answer 8
// with their reasons.
TEST_F(CompositePlayerItem, ComponentOrRefusal) {
  const struct {
    uint32_t    id, profession, component;
    const char* log;
  } cases[] = {
      {1000, 1, 6, nullptr},
      {1004, 1, 3, nullptr},
      {1008, 1, 4, nullptr},
      {1009, 1, 2, nullptr},
      {1031, 1, 2, nullptr},  // the overlay head item
      {1012, 1, 5, nullptr},
      {1017, 1, 1, nullptr},
      {1000, 2, 8, "Composite item 1000 is not compatible with character profession 2"},
      {1032, 1, 8, "Composite item 1032 is not compatible with character profession 1"},
      {1030, 1, 8, "Composite item 1030 marked with DEV flag used in LIVE build"},
      {1040, 0, 8, "Undefined component for composite item 1040."},
      {1041, 0, 8, "Undefined component for composite item 1041."},
      {0, 0, 8, "Composite: item 0 is not in the composite catalogue"},
      {99999, 1, 8, "Composite: item 99999 is not in the composite catalogue"},
  };
  for (const auto& c : cases) {
    LogCapture log;
    EXPECT_EQ(c.component, CompositePlayerItemComponent(c.id, c.profession)) << c.id;
    if (c.log)
      EXPECT_TRUE(log.Has(c.log)) << c.id;
    else
      EXPECT_TRUE(LogCapture::Lines().empty()) << c.id;
  }
}

// The complete model before the sex's geometry (file ids 210000 + 2n for sex
// 0 and + 1 for sex 1, n the part's number); non-items and items without
// geometry answer 0, logged.
TEST_F(CompositePlayerItem, GeometryOfTheSex) {
  const uint32_t n = 17 + 1;  // item 1000's look follows the 17 looks of the base parts
  EXPECT_EQ(210000 + 2 * n, CompositeGetCompositeGeometry(1000, 0));
  EXPECT_EQ(210000 + 2 * n + 1, CompositeGetCompositeGeometry(1000, 1));
  EXPECT_EQ(219000u, CompositeGetCompositeGeometry(1033, 0));
  EXPECT_EQ(219000u, CompositeGetCompositeGeometry(1033, 1));
  LogCapture log;
  EXPECT_EQ(0u, CompositeGetCompositeGeometry(1034, 0));
  EXPECT_TRUE(log.Has("Composite id 1034 does not have a geometry file."));
  for (uint32_t id : {10u, 1040u, 0u, 99999u}) {
    EXPECT_EQ(0u, CompositeGetCompositeGeometry(id, 0));
    EXPECT_TRUE(log.Has(("Composite id " + std::to_string(id) + " is not an item.").c_str())) << id;
  }
}
