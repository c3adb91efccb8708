// The path chunk's conversion over doubles of the path map builder and the
// ground cover: the expanded chunks of tools/worldgen/chunks/pathconvert.py
// (its checksum and obstacle grid computed there), the sync flag, the
// arguments handed on, and refusals that leave the buffer as it was.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/rtl/testing/logcapture.h"
#include "engine/map/path/pathbuild.h"
#include "engine/map/path/pathint.h"
#include "engine/map/zones.h"
#include "convert.inc"

// The map core's answers the path library asks for (not linked here).
uint32_t MapGetMissionId() { return 0; }
void     MapGetRect(MathRect* out) { *out = MathRect{-10000, -10000, 10000, 10000}; }

namespace {
std::vector<uint8_t> ReadData(const std::string& name) {
  std::ifstream in(std::string(OV_PATH_DATA_DIR) + "/" + name, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// What the doubles are told and answer.
struct Doubles {
  bool                        collectOk = true, buildOk = true;
  std::vector<PathStartPoint> starts;
  uint32_t                    stage = 0, propCount = 0, level = 99;
  bool                        skipZero = false;
} g;
}  // namespace

bool PathCollectSegments(uint32_t, const MathRect&, uint32_t, uint32_t startCount, const PathStartPoint* startPoints,
                         TrnTerrain*, Props*, const CollisionSet*, CMsProgress*, CArray<PathSegment>* segments,
                         CArray<PathPortalDef>*, CArray<PathBuildSeed>*, CArray<uint16_t>* propList) {
  g.starts.assign(startPoints, startPoints + startCount);
  segments->NewZero();
  for (uint16_t p : kConvertProps)
    propList->Add(p);
  return g.collectOk;
}

bool PathBuildMaps(uint32_t stage, uint32_t propListCount, uint32_t, const PathSegment*, uint32_t,
                   const PathPortalDef*, uint32_t, const PathBuildSeed*, CMsProgress*, CArray<uint8_t>* buffer) {
  g.stage     = stage;
  g.propCount = propListCount;
  const std::vector<uint8_t> maps = ReadData("convert_maps.bin");
  // A failing build may have written part of its field.
  buffer->Add(g.buildOk ? (uint32_t)maps.size() : 7u, maps.data());
  return g.buildOk;
}

void ZonesGetPlacements(ZoneSet*, uint32_t minMipLevel, bool skipZeroRadius, CArray<ZonePlacement>* placements) {
  g.level    = minMipLevel;
  g.skipZero = skipZeroRadius;
  for (const auto& p : kConvertPlacements) {
    if (skipZeroRadius && p[2] == 0)
      continue;
    ZonePlacement z = {};
    z.position      = GrPoint3{p[0], p[1], 5};
    z.radius        = p[2];
    placements->Add(z);
  }
}

namespace {
ZoneSet* const kZones = reinterpret_cast<ZoneSet*>(0x10);

bool Convert(const std::vector<uint8_t>& strip, CArray<uint8_t>* out) {
  return PathCreateFromStrip(0, kConvertRect, 0x03000000, (uint32_t)strip.size(), strip.data(), nullptr, nullptr,
                             kZones, nullptr, nullptr, out);
}

class PathConvert : public testing::Test {
 protected:
  void SetUp() override { g = Doubles(); }
};

TEST_F(PathConvert, ExpandedChunkWithItsSyncFlag) {
  const uint32_t guid[4] = {1, 2, 3, 4};
  for (const char* name : {"sync", "out_of_sync"}) {
    SCOPED_TRACE(name);
    CArray<uint8_t> out;
    ASSERT_TRUE(Convert(ReadData(std::string("convert_") + name + ".strip"), &out));
    const std::vector<uint8_t> expected = ReadData(std::string("convert_") + name + ".bloat");
    EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.end()), expected);
    // The start points, the stage and the prop list's length were handed
    // on; the ground cover from level 2, zero radii skipped.
    ASSERT_EQ(g.starts.size(), std::size(kConvertStarts));
    EXPECT_EQ(g.starts[1].x, kConvertStarts[1][0]);
    EXPECT_EQ(g.starts[1].y, kConvertStarts[1][1]);
    EXPECT_EQ(g.stage, 2u);
    EXPECT_EQ(g.propCount, std::size(kConvertProps));
    EXPECT_EQ(g.level, 2u);
    EXPECT_TRUE(g.skipZero);
    // What it wrote imports, in sync or not.
    PathState* path = PathCreateFromBloat(guid, out.Count(), out.Ptr(), nullptr);
    ASSERT_TRUE(path);
    EXPECT_EQ(PathIsInSync(path), std::string(name) == "sync");
    PathDestroy(path);
  }
}

TEST_F(PathConvert, AppendsAfterWhatTheBufferHolds) {
  CArray<uint8_t> out;
  const uint8_t   before[3] = {9, 8, 7};
  out.Add(3, before);
  ASSERT_TRUE(Convert(ReadData("convert_sync.strip"), &out));
  const std::vector<uint8_t> expected = ReadData("convert_sync.bloat");
  ASSERT_EQ(out.Count(), 3 + expected.size());
  EXPECT_EQ(out[0], 9);
  EXPECT_EQ(std::vector<uint8_t>(out.begin() + 3, out.end()), expected);
}

TEST_F(PathConvert, RefusalsLeaveTheBufferAsItWas) {
  const std::vector<uint8_t> good = ReadData("convert_sync.strip");
  ASSERT_GT(good.size(), 30u);
  const size_t tag14 = good.size() - 7, tag255 = good.size() - 1;
  std::vector<std::pair<std::string, std::vector<uint8_t>>> cases;
  for (size_t n = 0; n < good.size(); ++n)
    cases.push_back({"cut to " + std::to_string(n), std::vector<uint8_t>(good.begin(), good.begin() + n)});
  auto damaged = [&](const char* what, size_t at, uint8_t value) {
    std::vector<uint8_t> d = good;
    d[at]                  = value;
    cases.push_back({what, d});
  };
  damaged("magic", 0, 0x4D);
  damaged("version", 4, 11);
  damaged("start points' tag", 9, 8);
  damaged("start count past the data", 10, 200);
  damaged("checksum's tag", tag14, 15);
  damaged("end tag", tag255, 0);
  for (const auto& c : cases) {
    CArray<uint8_t> out;
    out.Add((uint8_t)42);
    LogCapture log;
    EXPECT_FALSE(Convert(c.second, &out)) << c.first;
    EXPECT_EQ(out.Count(), 1u) << c.first;
    EXPECT_EQ(log.Count("Path: Failed to convert data"), 1) << c.first;
  }
  // The gathering or the builder failing.
  for (int which = 0; which < 2; ++which) {
    g.collectOk = which != 0;
    g.buildOk   = which != 1;
    CArray<uint8_t> out;
    LogCapture      log;
    EXPECT_FALSE(Convert(good, &out)) << which;
    EXPECT_EQ(out.Count(), 0u) << which;
    EXPECT_EQ(log.Count("Path: Failed to convert data"), 1) << which;
  }
}

}  // namespace
