// Stripped zone chunks expanded and read back: the definitions without
// their names, altitudes from their codes rounded, the zones field's length
// 4, the coverage grids of gen_zonepoly.py's polygons, zones the reader
// skips kept with empty grids; damaged stripped data refused safely.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/rtl/testing/logcapture.h"
#include "engine/map/zones/zonesint.h"

using namespace IZones;

namespace {

#include "zonepoly.inc"

struct W {
  std::vector<uint8_t> b;
  void U8(uint32_t v) { b.push_back((uint8_t)v); }
  void U16(uint32_t v) { Put(&v, 2); }
  void U32(uint32_t v) { Put(&v, 4); }
  void F32(float v) { Put(&v, 4); }
  void Put(const void* p, size_t n) { b.insert(b.end(), (const uint8_t*)p, (const uint8_t*)p + n); }
};

const float kMap[4] = {-1.0e6f, -1.0e6f, 1.0e6f, 1.0e6f};
const wchar_t kDeps[] = L"a.mdl\0b.mdl\0";

// One definition (id 3, named, one layer of two models); zones: each
// polygon of kPolyCases but the clipped one (codes 0, 32768, 65535, 1234),
// then one of 2 vertices and one of 101.
std::vector<uint8_t> Stripped(uint32_t zones = ~0u) {
  W w;
  w.U32(ZONE_CHUNK_MAGIC);
  w.U8(10);
  w.U8(1);
  w.U32(0xDEADBEEF);
  w.U32(1);
  w.U32(3);
  for (wchar_t c : std::wstring(L"Meadow"))
    w.U16(c);
  w.U16(0);
  w.U32(1);
  w.U32(2);
  w.U32(1);          // fade range
  w.F32(30.0f);      // spacing
  w.F32(10.0f);      // clearance
  w.F32(0.5f);       // density
  w.F32(0.25f);      // scale
  w.U8(2);           // pattern
  w.U32(2);          // models
  w.F32(0.5f), w.F32(1.0f);
  w.U32(0), w.U32(0x4);
  w.U8(2);  // the model list: one entry, name 1, code 3
  w.U32(6);
  w.U8(1), w.U32(1), w.U8(3);
  const uint32_t codes[] = {0, 32768, 65535, 1234};
  const uint32_t polys[] = {0, 1, 2, 4};
  w.U8(3);
  w.U32(0);
  w.U32(zones == ~0u ? 6 : zones);
  for (int k = 0; k < 4 && (zones == ~0u || (uint32_t)k < zones); ++k) {
    const PolyCase& c = kPolyCases[polys[k]];
    w.U32(3), w.U8(10 + k), w.U16(codes[k]), w.U32(c.count);
    w.Put(kPolyVertices + 2 * c.first, 8 * (size_t)c.count);
  }
  if (zones == ~0u) {
    w.U32(3), w.U8(0), w.U16(100), w.U32(2);
    for (float v : {0.0f, 0.0f, 500.0f, 500.0f})
      w.F32(v);
    w.U32(3), w.U8(0), w.U16(100), w.U32(101);
    for (int i = 0; i < 101; ++i)
      w.F32((float)i), w.F32((float)(i * i % 97));
  }
  w.U8(255), w.U32(0);
  return w.b;
}

TEST(ZoneBloat, ExpandedChunkReadsBack) {
  LogCapture           log;
  std::vector<uint8_t> in = Stripped(), out;
  ASSERT_TRUE(BloatChunk(kMap, (uint32_t)in.size(), in.data(), &out));
  // The zones field: tag 3, length 4.
  const uint8_t* z = nullptr;
  for (size_t i = 0; i + 9 <= out.size() && !z; ++i)
    if (out[i] == 3 && !memcmp(&out[i + 1], "\x04\0\0\0\x06\0\0\0", 8))
      z = &out[i];
  EXPECT_TRUE(z) << "no zones field of length 4 and count 6";
  ZoneData d;
  ASSERT_TRUE(ReadExpandedChunk(&d, (uint32_t)out.size(), out.data(), kDeps));
  ZoneDef* def = d.defs.Find(3);
  ASSERT_TRUE(def);
  EXPECT_TRUE(def->name.empty());
  EXPECT_EQ(L"b.mdl", def->names[1]);
  ASSERT_EQ(1u, d.models.size());
  EXPECT_EQ(L"b.mdl", d.models[0].name);
  EXPECT_EQ(32u, d.models[0].width);
  // The 2- and 101-vertex zones are skipped by the reader.
  ASSERT_EQ(4u, d.zones.size());
  EXPECT_EQ(1, log.Count(L"Zone vertex count exceeded 100"));
  const float altitudes[] = {-25000.0f, 0.0f, 24999.0f, -24059.0f};  // code x 50,000 / 65,536 - 25,000, rounded
  const uint32_t polys[] = {0, 1, 2, 4};
  for (int k = 0; k < 4; ++k) {
    const Zone&     zone = d.zones[k];
    const PolyCase& c    = kPolyCases[polys[k]];
    EXPECT_EQ(altitudes[k], zone.altitude) << k;
    EXPECT_EQ(10u + k, zone.seed) << k;
    for (int i = 0; i < 4; ++i)
      EXPECT_EQ(c.rect[i], zone.rect[i]) << k;
    ASSERT_LE(zone.coverageOffset + c.bytes, d.coverage.size()) << k;
    EXPECT_EQ(0, memcmp(kPolyCoverage + c.cover, d.coverage.data() + zone.coverageOffset, c.bytes)) << k;
  }
}

TEST(ZoneBloat, DamagedStrippedDataIsRefused) {
  const std::vector<uint8_t> in = Stripped(2);
  std::vector<uint8_t>       out;
  ASSERT_TRUE(BloatChunk(kMap, (uint32_t)in.size(), in.data(), &out));
  for (size_t n = 0; n < in.size(); ++n) {
    std::vector<uint8_t> cut(in.begin(), in.begin() + n);
    out.clear();
    EXPECT_FALSE(BloatChunk(kMap, (uint32_t)n, n ? cut.data() : nullptr, &out)) << n;
  }
  // A version word instead of the byte, a vertex count past the data.
  std::vector<uint8_t> v = in;
  v[4]                   = 11;
  EXPECT_FALSE(BloatChunk(kMap, (uint32_t)v.size(), v.data(), &out));
  std::vector<uint8_t> huge = Stripped(1);
  const size_t         at   = huge.size() - 5 - 8 * kPolyCases[0].count - 4;
  const uint32_t       big  = 0x40000000;
  memcpy(&huge[at], &big, 4);
  EXPECT_FALSE(BloatChunk(kMap, (uint32_t)huge.size(), huge.data(), &out));
}

}  // namespace

namespace {

std::vector<uint8_t> ReadZoneFile(const std::string& name) {
  std::ifstream f(std::string(OV_ZONEFILL_DIR) + "/" + name, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// worldgen's expander (tools/worldgen/chunks/zones.py, which works the
// grids out from the convex polygons' edge lines) gives the same bytes as
// the client's expansion: the population test chunks (a 101-vertex zone
// kept with an empty grid, one over the map's edge) and the zones world's
// chunk, which the world's map file carries.
TEST(ZoneBloat, WorldgenExpandsAsTheClient) {
  struct Case {
    const char* name;
    float       rect[4];
  } const cases[] = {{"hills", {0, 0, 24576, 24576}},
                     {"zones", {-6144, -6144, 6144, 6144}},
                     {"world", {-6144, -6144, 6144, 6144}}};
  for (const Case& c : cases) {
    const std::vector<uint8_t> strip = ReadZoneFile(std::string(c.name) + ".strip");
    const std::vector<uint8_t> want  = ReadZoneFile(std::string(c.name) + ".bloat");
    ASSERT_FALSE(strip.empty()) << c.name;
    ASSERT_FALSE(want.empty()) << c.name;
    std::vector<uint8_t> got;
    ASSERT_TRUE(BloatChunk(c.rect, (uint32_t)strip.size(), strip.data(), &got)) << c.name;
    EXPECT_EQ(got, want) << c.name;
  }
}

}  // namespace
