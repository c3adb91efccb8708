// Zone definitions: levels from spacings, the level windows by detail
// factor (the table of the ground-cover rules), fade starts, id reuse, the
// zero-model log, the refused file data, and the model facts from
// collision records.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "base/rtl/testing/logcapture.h"
#include "engine/gr/testing/ddirec.h"
#include "engine/map/zones/zonesint.h"

using namespace IZones;

namespace {

TEST(ZoneLevels, FromSpacings) {
  const struct {
    float    spacing;
    uint32_t level;
  } cases[] = {{0.0f, 0},   {9.5f, 0},   {9.6f, 1},   {19.1f, 1}, {19.2f, 2}, {38.3f, 2},
               {38.4f, 3},  {76.7f, 3},  {76.8f, 4},  {100.0f, 4}, {1e9f, 4}};
  for (const auto& c : cases)
    EXPECT_EQ(c.level, LevelOfSpacing(c.spacing)) << c.spacing;
}

// n, window and draw radius per level for detail 1 and 2.
TEST(ZoneLevels, WindowsByDetail) {
  const struct {
    uint32_t n1, n2;
    float    r1, r2;
  } table[ZONE_LEVEL_COUNT] = {{24, 84, 2208, 7968},
                               {24, 47, 4416, 8832},
                               {20, 39, 7296, 14592},
                               {17, 33, 12288, 24576},
                               {11, 21, 15360, 30720}};
  for (uint32_t l = 0; l < ZONE_LEVEL_COUNT; ++l) {
    EXPECT_EQ(table[l].n1, HalfWindow(l, 1)) << l;
    EXPECT_EQ(table[l].n2, HalfWindow(l, 2)) << l;
    EXPECT_EQ(table[l].r1, DrawRadius(l, 1)) << l;
    EXPECT_EQ(table[l].r2, DrawRadius(l, 2)) << l;
  }
  EXPECT_EQ(168u, 2 * HalfWindow(0, 2));
  // The factor clamps to 1..2: 0 behaves as 1, 3 (windows past the
  // visibility maps) as 2.
  for (const uint32_t f : {0u, 1u, 2u, 3u, 100u}) {
    ZonesSetDetail(f);
    EXPECT_EQ(f == 0 ? 1u : std::min(f, 2u), Detail()) << f;
  }
  ZonesSetDetail(1);
}

// One definition's arrays, layer by layer.
struct Def {
  std::vector<uint32_t>     fadeRanges;
  std::vector<float>        spacings, clearances, densities, scales;
  std::vector<uint8_t>      patterns;
  std::vector<uint32_t>     modelCounts;
  std::vector<float>        thresholds;
  std::vector<uint32_t>     flags;
  std::vector<std::wstring> names;
  uint32_t                  models = ~0u;  // the record's model count; ~0: the layers' sum

  void Layer(uint32_t fade, float spacing, uint32_t models, float scale = 0.25f, uint8_t pattern = 0) {
    fadeRanges.push_back(fade);
    spacings.push_back(spacing);
    clearances.push_back(spacing / 2);
    densities.push_back(0.5f);
    scales.push_back(scale);
    patterns.push_back(pattern);
    modelCounts.push_back(models);
    for (uint32_t i = 0; i < models; ++i) {
      thresholds.push_back((float)(i + 1) / (float)models);
      flags.push_back(i);
      names.push_back(L"m" + std::to_wstring(names.size()) + L".mdl");
    }
  }
  DefArrays Arrays() const {
    DefArrays a;
    a.layerCount  = (uint32_t)spacings.size();
    a.modelCount  = models == ~0u ? (uint32_t)names.size() : models;
    a.fadeRanges  = fadeRanges.data();
    a.spacings    = spacings.data();
    a.clearances  = clearances.data();
    a.densities   = densities.data();
    a.scales      = scales.data();
    a.patterns    = patterns.data();
    a.modelCounts = modelCounts.data();
    a.thresholds  = thresholds.data();
    a.flags       = flags.data();
    a.names       = names.data();
    return a;
  }
};

TEST(ZoneDefs, LayersTakeTheirRunsAndFadeStarts) {
  ZonesSetDetail(1);
  DefTable t;
  Def      def;
  def.Layer(0, 5.0f, 2);    // level 0, R 1,920: max(1,420, 960)
  def.Layer(2, 30.0f, 1);   // level 2, R 7,296: max(5,296, 3,648)
  def.Layer(7, 200.0f, 3);  // level 4, R 15,360, any other range as 1,000
  ZoneDef* d = t.Make(3, nullptr, def.Arrays());
  ASSERT_TRUE(d);
  EXPECT_EQ(3u, d->id);
  EXPECT_EQ(d, t.Find(3));
  ASSERT_EQ(3u, d->layers.size());
  const uint32_t levels[] = {0, 2, 4}, firsts[] = {0, 2, 3};
  const float    fades[]  = {1420, 5296, 14360};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(levels[i], d->layers[i].level) << i;
    EXPECT_EQ(firsts[i], d->layers[i].firstModel) << i;
    EXPECT_EQ(fades[i], d->layers[i].fadeStart) << i;
  }
  EXPECT_EQ(def.names, d->names);
  EXPECT_EQ(std::vector<void*>(6, nullptr), d->records);
  // Detail 2: level 0 sees 7,680 units; fade range 2 gives max(5,680, 3,840).
  ZonesSetDetail(2);
  Def near;
  near.Layer(2, 1.0f, 1);
  ZoneDef* n = t.Make(0, L"Meadow", near.Arrays());
  ASSERT_TRUE(n);
  EXPECT_EQ(5680.0f, n->layers[0].fadeStart);
  EXPECT_EQ(n, t.FindByName(L"MEADOW"));
  ZonesSetDetail(1);
}

TEST(ZoneDefs, FreedIdsAreReusedLastFirst) {
  DefTable t;
  Def      def;
  def.Layer(1, 10.0f, 1);
  ASSERT_TRUE(t.Make(1, nullptr, def.Arrays()));
  ASSERT_TRUE(t.Make(2, nullptr, def.Arrays()));
  ZoneDef* kept = t.Make(4, nullptr, def.Arrays());
  ASSERT_TRUE(kept);
  kept->refCount = 1;
  t.ReleaseUnused();  // 1 then 2 freed
  EXPECT_FALSE(t.Find(1));
  EXPECT_FALSE(t.Find(2));
  EXPECT_EQ(kept, t.Find(4));
  ZoneDef* a = t.Make(0, nullptr, def.Arrays());
  ZoneDef* b = t.Make(0, nullptr, def.Arrays());
  ZoneDef* c = t.Make(0, nullptr, def.Arrays());
  ASSERT_TRUE(a && b && c);
  EXPECT_EQ(2u, a->id);
  EXPECT_EQ(1u, b->id);
  EXPECT_EQ(5u, c->id);  // none freed: the table's length
}

TEST(ZoneDefs, ZeroModelsAreLoggedAndKept) {
  LogCapture log;
  DefTable   t;
  Def        empty;
  empty.Layer(1, 10.0f, 0);
  EXPECT_TRUE(t.Make(9, nullptr, empty.Arrays()));
  EXPECT_TRUE(t.Make(0, L"Bare", empty.Arrays()));
  EXPECT_EQ(1, log.Count(L"Zones: Zone id #9 has zero models"));
  EXPECT_EQ(1, log.Count(L"Zones: Zone definition Bare has zero models"));
}

// File data the definitions once asserted on or misindexed by: refused,
// logged, the table as it was.
TEST(ZoneDefs, FileDataThatCannotBeADefinitionIsRefused) {
  LogCapture log;
  DefTable   t;
  Def        good;
  good.Layer(1, 10.0f, 2);
  ASSERT_TRUE(t.Make(7, nullptr, good.Arrays()));
  Def scaleHigh, scaleLow, scaleNan, pattern, wide, counts;
  scaleHigh.Layer(1, 10.0f, 1, 0.51f);
  scaleLow.Layer(1, 10.0f, 1, -0.01f);
  scaleNan.Layer(1, 10.0f, 1, std::nanf(""));
  pattern.Layer(1, 10.0f, 1, 0.25f, 5);
  wide.Layer(1, 10.0f, 256);
  counts.Layer(1, 10.0f, 2);
  counts.models = 3;  // the layers name 2
  const struct {
    uint32_t    id;
    const Def*  def;
    const char* log;
  } cases[] = {{7, &good, "given twice"},
               {65536, &good, "above 65,535"},
               {0xFFFFFFFF, &good, "above 65,535"},
               {8, &scaleHigh, "scale variation"},
               {8, &scaleLow, "scale variation"},
               {8, &scaleNan, "scale variation"},
               {8, &pattern, "pattern above 4"},
               {8, &wide, "more than 255 models"},
               {8, &counts, "are not its 3"}};
  for (const auto& c : cases) {
    LogCapture::Clear();
    EXPECT_FALSE(t.Make(c.id, nullptr, c.def->Arrays())) << c.log;
    EXPECT_EQ(1, log.Count(c.log)) << c.log;
  }
  EXPECT_EQ(8u, t.Slots());  // 0..7: nothing grew
  EXPECT_FALSE(t.Find(8));
  Def edge;
  edge.Layer(1, 10.0f, 255, 0.5f, 4);
  EXPECT_TRUE(t.Make(65535, nullptr, edge.Arrays()));
}

// Kind 1 gives radius and height; kind 0 the height while it is 0 and the
// fade distance max(height, 2 radius) x 5.2083335 / 0.767327 within
// 3,000..16,000; flag word bit 6 the no-occlusion fact.
TEST(ZoneModelInfo, FromCollisionRecords) {
  const double k = 5.2083335 / 0.767327;
  const struct {
    std::vector<ModelCollisionRecord> records;
    uint32_t                          flagWord;
    float                             radius, height, fade;
    bool                              noOcclusion;
  } cases[] = {
      {{}, 0, 0, 0, 3000, false},
      {{{1, 30, 40, 0}}, 0x40, 30, 40, 3000, true},
      {{{0, 250, 300, 7}, {1, 30, 40, 0}}, 0x21, 30, 40, (float)(500 * k), false},
      {{{1, 30, 40, 0}, {0, 1000, 900, 0}}, 0, 30, 40, (float)(2000 * k), false},
      {{{0, 5000, 10, 0}}, 0, 0, 10, 16000, false},
      {{{0, 10, 20, 0}, {0, 10, 50, 0}}, 0, 0, 20, 3000, false},
      {{{2, 999, 999, 0}}, 0, 0, 0, 3000, false},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    const auto&   c = cases[i];
    ZoneModelInfo info;
    ZoneModelInfoFromRecords(c.flagWord, c.records.data(), (uint32_t)c.records.size(), &info);
    EXPECT_EQ(c.radius, info.radius) << i;
    EXPECT_EQ(c.height, info.height) << i;
    EXPECT_NEAR(c.fade, info.fadeDistance, 0.01f) << i;
    EXPECT_EQ(c.noOcclusion, info.noOcclusion) << i;
  }
}

// A model without collision data keeps the defaults.
TEST(ZoneModelInfo, MissingFileKeepsTheDefaults) {
  DdiRec::Reset();  // no device: the model files' graphics stay unused
  ZoneModelInfo info;
  ZoneModelInfoRead(L"no_such_dir\\no_such.mdl", &info);
  EXPECT_EQ(L"no_such_dir\\no_such.mdl", info.name);
  EXPECT_EQ(0.0f, info.radius);
  EXPECT_EQ(3000.0f, info.fadeDistance);
}

}  // namespace
