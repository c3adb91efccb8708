// The conversion as the program has it today: the path map builder's absent
// forms fail, logged once, and the conversion fails with them, leaving the
// buffer as it was.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/rtl/testing/logcapture.h"
#include "engine/map/path/pathint.h"
#include "engine/map/zones.h"
#include "convert.inc"

// The zones (in the map core) are not linked here: no zone set is passed.
void ZonesGetPlacements(ZoneSet*, uint32_t, bool, CArray<ZonePlacement>*) { ADD_FAILURE() << "no zones"; }

TEST(PathConvertAbsent, FailsLoggedWithoutTheBuilder) {
  std::ifstream        in(std::string(OV_PATH_DATA_DIR) + "/convert_sync.strip", std::ios::binary);
  std::vector<uint8_t> strip((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_FALSE(strip.empty());
  LogCapture log;
  for (int i = 0; i < 2; ++i) {
    CArray<uint8_t> out;
    EXPECT_FALSE(PathCreateFromStrip(0, kConvertRect, 0x03000000, (uint32_t)strip.size(), strip.data(), nullptr,
                                     nullptr, nullptr, nullptr, nullptr, &out));
    EXPECT_EQ(out.Count(), 0u);
  }
  EXPECT_EQ(log.Count("PathCollectSegments: the path map builder is not built"), 1);
  EXPECT_EQ(log.Count("Path: Failed to convert data (segments)."), 2);
}
