// Population against tools/worldgen/chunks/zones.py, which works the rules
// out step by step over worldgen's hills and zones terrains: every cell of
// the level windows around a camera (candidate bits, models, positions,
// orientations) and the export of the whole map (each prop once, the same
// list twice, the windows as they were). The terrain test's edges by hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <set>
#include <tuple>
#include <vector>

#include "base/rtl/testing/logcapture.h"
#include "engine/gr/grtest.h"
#include "engine/map/terrain.h"
#include "engine/map/terrain/trnimport.h"
#include "engine/map/terrain/trnterrain.h"
#include "engine/map/zones/zonechunktest.h"
#include "engine/map/zones/zonepop.h"
#include "engine/map/zones/zoneset.h"

using namespace IZones;

namespace {

// A file that cannot be opened gives an empty vector, so the tests check that their expected data
// is there before relying on it.
std::vector<uint8_t> ReadFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// Lets unique_ptr release the terrain through the engine's own destroy call; SetDeleter does the
// same for the zone set.
struct TerrainDeleter {
  void operator()(TrnTerrain* t) const { TerrainDestroy(t); }
};
struct SetDeleter {
  void operator()(ZoneSet* s) const { ZonesDestroy(s); }
};

// The name picks the generated files and the rectangle places the map in the world. The second map
// is centred on the origin, so it also covers negative cell coordinates.
struct Case {
  const char* name;
  MathRect    rect;
};
const Case kCases[] = {{"hills", {0, 0, 24576, 24576}}, {"zones", {-6144, -6144, 6144, 6144}}};

// Copied straight from the .cells file, so the field order and the size of 44 bytes (one int32 and
// ten floats) are the file format. The same holds for ExpectedPlacement with its 48 bytes.
struct ExpectedProp {
  int32_t model;
  float   pos[3], forward[3], up[3], scale;
};
struct ExpectedCell {
  uint32_t                  candidates;
  std::vector<ExpectedProp> props;
};
// name is an index into World::deps, not into a definition's models as ExpectedProp::model is.
struct ExpectedPlacement {
  int32_t name;
  float   pos[3], forward[3], up[3], radius, scale;
};

// A map of the case: its terrain, the zone set made from the generated
// stripped chunk, and the expected cells and placements.
struct World {
  // Declared before the set, and so destroyed after it: the set is given a plain pointer to this
  // terrain and must go first.
  std::unique_ptr<TrnTerrain, TerrainDeleter>      terrain;
  std::unique_ptr<ZoneSet, SetDeleter>             set;
  std::vector<std::wstring>                        deps;
  std::map<std::tuple<uint32_t, int32_t, int32_t>, ExpectedCell> cells;
  std::vector<ExpectedPlacement>                   placements;
  MathRect                                         rect;

  // With withTerrain false the terrain is still imported but not handed to the set, so a test can
  // fill cells without it and supply it later.
  explicit World(const Case& c, bool withTerrain = true) : rect(c.rect) {
    const std::string base = std::string(OV_ZONEFILL_DIR) + "/" + c.name;
    std::vector<uint8_t> t = ReadFile(std::string(OV_WORLDGEN_DIR) + "/terrain/" + c.name + ".bloat");
    CMsProgress          progress;
    MsProgressInit(&progress, nullptr, nullptr);
    terrain.reset(TerrainImport(c.rect, 0, (uint32_t)t.size(), t.data(), L"", &progress));
    std::vector<uint8_t> strip = ReadFile(base + ".strip"), expanded;
    const float          r[4]  = {c.rect.x0, c.rect.y0, c.rect.x1, c.rect.y1};
    // The stripped chunk has to be expanded against the map's rectangle before ZonesCreateFromData
    // can take it.
    EXPECT_TRUE(BloatChunk(r, (uint32_t)strip.size(), strip.data(), &expanded));
    std::wstring list;
    std::ifstream names(base + ".deps");
    for (std::string line; std::getline(names, line);) {
      // Widens byte by byte, which holds for plain ASCII names only.
      deps.emplace_back(line.begin(), line.end());
      list += deps.back() + L'\0';
    }
    // Each name already ends in a null; this extra one makes the empty string that closes the
    // list.
    list += L'\0';
    set.reset(ZonesCreateFromData(c.rect, 0, (uint32_t)expanded.size(), expanded.data(), list.c_str()));
    if (set && withTerrain)
      ZonesSetTerrain(set.get(), terrain.get());
    const std::vector<uint8_t> cellBytes = ReadFile(base + ".cells");
    for (size_t at = 0; at < cellBytes.size();) {
      // A cell record starts with five int32 values: level, x, y, candidate bits and prop count.
      // That many ExpectedProp records follow before the next header.
      int32_t head[5];
      memcpy(head, &cellBytes[at], sizeof head);
      at += sizeof head;
      ExpectedCell& cell = cells[{(uint32_t)head[0], head[1], head[2]}];
      cell.candidates    = (uint32_t)head[3];
      cell.props.resize((size_t)head[4]);
      for (ExpectedProp& p : cell.props) {
        memcpy(&p, &cellBytes[at], sizeof p);
        at += sizeof p;
      }
    }
    const std::vector<uint8_t> ex = ReadFile(base + ".export");
    placements.resize(ex.size() / sizeof(ExpectedPlacement));
    memcpy(placements.data(), ex.data(), placements.size() * sizeof(ExpectedPlacement));
  }
};

void ExpectVec(const float* want, const float* got, float tolerance, const std::string& what) {
  for (int i = 0; i < 3; ++i)
    EXPECT_NEAR(want[i], got[i], tolerance) << what << " component " << i;
}

// Fills the windows around a camera cell, coarse levels first.
void CentreWindows(ZoneSet* set, float x, float y) {
  // SpacingCollides tests a finer cell against the coarser props around it, so the top level has
  // to be in place before the next one down.
  for (uint32_t l = ZONE_LEVEL_COUNT; l-- > 0;) {
    const float s = (float)(96 << l);
    // floor rather than a cast, because a cast rounds negative coordinates towards zero: x =
    // -2334.72 at level 4 is -1.52 cells, which belongs to cell -2, not -1.
    WindowRecentre(&set->map, l, (int32_t)std::floor(x / s), (int32_t)std::floor(y / s), FillRect, set);
  }
}

TEST(ZoneFill, EveryCellOfTheWindowsEqualsTheRules) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    World w(c);
    ASSERT_TRUE(w.set && w.terrain);
    ASSERT_FALSE(w.cells.empty());
    // Cameras over the zones, and one at the map's lower left corner.
    const float span = c.rect.x1 - c.rect.x0;
    const float cameras[][2] = {{c.rect.x0 + 0.31f * span, c.rect.y0 + 0.37f * span},
                                {c.rect.x0 + 0.6f * span, c.rect.y0 + 0.55f * span},
                                {c.rect.x0 + 100, c.rect.y0 + 0.8f * span}};
    size_t seen[ZONE_LEVEL_COUNT] = {};
    for (const auto& cam : cameras) {
      // The same set moves from camera to camera, so the later rounds also check cells reached by
      // moving a filled window.
      CentreWindows(w.set.get(), cam[0], cam[1]);
      for (uint32_t l = 0; l < ZONE_LEVEL_COUNT; ++l) {
        ZoneLevel& lv = w.set->map.levels[l];
        for (int32_t y = lv.window[1]; y < lv.window[3]; ++y) {
          for (int32_t x = lv.window[0]; x < lv.window[2]; ++x) {
            const uint32_t word = *CellWord(&lv, x, y);
            const auto     it   = w.cells.find({l, x, y});
            const std::string where = "level " + std::to_string(l) + " cell " + std::to_string(x) + ", " +
                                      std::to_string(y);
            if (it == w.cells.end()) {
              // The expected file lists only cells that have something in them; any other cell
              // must hold an empty word.
              ASSERT_EQ(0u, word) << where;
              continue;
            }
            ++seen[l];
            ASSERT_EQ(it->second.candidates, CellCandidates(word)) << where;
            ASSERT_EQ(it->second.props.size(), CellCount(word)) << where;
            const ZoneProp* props = CellProps(&w.set->map, word);
            for (size_t k = 0; k < it->second.props.size(); ++k) {
              const ExpectedProp& e = it->second.props[k];
              const ZoneProp&     p = props[k];
              EXPECT_EQ(l, p.mipLevel) << where;
              EXPECT_EQ(e.model, p.modelIndex) << where;
              // x and y must match to the last bit, which holds only while FillCell keeps its
              // order of float and double steps.
              EXPECT_EQ(e.pos[0], p.position[0]) << where;
              EXPECT_EQ(e.pos[1], p.position[1]) << where;
              // The altitude under the prop: the terrain query's rounding.
              EXPECT_NEAR(e.pos[2], p.position[2], 0.02f + 1e-5f * std::fabs(e.pos[2])) << where;
              ExpectVec(e.forward, p.forward, 1e-5f, where + " forward");
              ExpectVec(e.up, p.up, 1e-5f, where + " up");
            }
          }
        }
      }
    }
    // Without this, windows that miss every populated cell at some level would pass with nothing
    // compared.
    for (uint32_t l = 0; l < ZONE_LEVEL_COUNT; ++l)
      EXPECT_GT(seen[l], 0u) << "level " << l << " has populated cells in the windows";
  }
}

// A device over the recording back end, for the atlas and the clusters.
struct Device {
  HGrDevice device;
  Device() {
    DdiRec::Reset();
    // The clocks are set before the device is created and put back after it is closed, so it lives
    // entirely on the test clocks and later tests get the defaults.
    IGrSetClocks(GrClock::Ms, GrClock::Ticks);
    device = GrDeviceCreate(0, 0, nullptr);
    GrDeviceSetMode(device, GR_MODE_WINDOWED);
    GrDeviceValidate(device);
  }
  ~Device() {
    HandleClose(device);
    DdiRec::Reset();
    IGrSetClocks(nullptr, nullptr);
  }
};

TEST(ZoneFill, ClustersOfTheLevel0Blocks) {
  // Declared before the World so that it is closed last, after the zone set has let go of its
  // atlas and models.
  Device device;
  ASSERT_TRUE(device.device);
  World w(kCases[0]);
  ASSERT_TRUE(w.set);
  ZoneMap& m = w.set->map;
  // The level-0 names in definition order (3: Grass0..2, 7: Grass0 and
  // Flower, 12: Grass2), each once; none has cluster data, so each points at
  // its own white placeholder of its model-list size (16 x 16, 32 x 16,
  // 32 x 32, 64 x 32).
  ASSERT_EQ(5u, m.clusterModels.size());
  const uint32_t sizes[4][2] = {{16, 16}, {32, 16}, {32, 32}, {64, 32}};
  std::set<std::pair<float, float>> origins;
  for (uint32_t i = 1; i < 5; ++i) {
    const ClusterModel& r = m.clusterModels[i];
    EXPECT_TRUE(r.geoset) << i;
    // u[0] and v[1] carry the texture's width and height as fractions of the atlas, while u[2] and
    // v[2] carry its place, which must differ from model to model.
    EXPECT_FLOAT_EQ((float)sizes[i - 1][0] / (float)m.atlasWidth, r.u[0]) << i;
    EXPECT_FLOAT_EQ((float)sizes[i - 1][1] / (float)m.atlasHeight, r.v[1]) << i;
    origins.insert({r.u[2], r.v[2]});
  }
  EXPECT_EQ(4u, origins.size());  // four textures, four places
  ASSERT_TRUE(m.atlas);
  ASSERT_TRUE(m.clusterMaterial);
  const float span = kCases[0].rect.x1 - kCases[0].rect.x0;
  CentreWindows(w.set.get(), kCases[0].rect.x0 + 0.31f * span, kCases[0].rect.y0 + 0.37f * span);
  const ZoneLevel& lv = m.levels[0];
  size_t built = 0;
  std::vector<const ZoneProp*> props;
  // Clusters cover blocks of 4 x 4 level-0 cells. Clearing the low two bits rounds down to the
  // block's first cell, for negative cells too: 50 becomes 48 and -1 becomes -4.
  for (int32_t by = lv.window[1] & ~3; by < lv.window[3]; by += 4) {
    for (int32_t bx = lv.window[0] & ~3; bx < lv.window[2]; bx += 4) {
      const bool any = ClusterGather(m, bx, by, &props);
      // The key holds bx in the upper half and by in the lower. The casts through uint32_t keep a
      // negative by from spreading its sign over bx.
      const auto it  = m.clusters.find((uint64_t)(uint32_t)bx << 32 | (uint32_t)by);
      // A block with no level-0 prop has no cluster model.
      ASSERT_EQ(any, it != m.clusters.end() && it->second.model != nullptr) << bx << ", " << by;
      if (any) {
        ++built;
        float z = 0;
        for (const ZoneProp* p : props)
          z += p->position[2];
        EXPECT_FLOAT_EQ(z / (float)props.size(), it->second.z);
        // A block is 4 * 96 = 384 units wide, so its centre lies 192 past its left edge. The
        // height checked above is the mean over the block's props.
        EXPECT_EQ((float)bx * 96 + 192, it->second.centre[0]);
      }
    }
  }
  EXPECT_GT(built, 0u);
  // Moving away releases them.
  CentreWindows(w.set.get(), kCases[0].rect.x1 - 10, kCases[0].rect.y1 - 10);
  // Whatever is left after the move must be a live cluster; an entry without a model would be a
  // leftover of a released block.
  for (const auto& [key, c] : m.clusters)
    EXPECT_TRUE(c.model);
}

TEST(ZoneFill, ALevel0NameMissingFromTheModelListDrawsItsPlaceholder) {
  // The sound test chunk: definition 5's level-0 layer names a.mdl and
  // b.mdl; the model list holds e.mdl, a.mdl and c.mdl, not b.mdl.
  Device     device;
  // Set up before the zone set is created, because the missing name is reported during creation.
  LogCapture log;
  const std::vector<uint8_t> bytes = zonetest::Sound().Bytes();
  ZoneSet* set = ZonesCreateFromData(MathRect{0, 0, 6144, 6144}, 0, (uint32_t)bytes.size(), bytes.data(),
                                     zonetest::kDeps);
  ASSERT_TRUE(set);
  // Entry 0 stands for no cluster, so the two level-0 names make three entries.
  ASSERT_EQ(3u, set->map.clusterModels.size());
  EXPECT_EQ(1u, ClusterIndexOf(set->map, L"a.mdl"));
  EXPECT_EQ(2u, ClusterIndexOf(set->map, L"B.MDL"));  // not the list's index of another name
  EXPECT_EQ(0u, ClusterIndexOf(set->map, L"e.mdl"));  // no level-0 layer names it
  EXPECT_TRUE(set->map.clusterModels[2].geoset);      // the placeholder quad
  EXPECT_TRUE(log.Has("b.mdl is not in the model list"));
  ZonesDestroy(set);
}

// An export runs tile by tile and the expected list has its own order, so both are sorted by x and
// y before they are compared pairwise.
bool Before(const ZonePlacement& a, const ZonePlacement& b) {
  return std::tie(a.position.x, a.position.y) < std::tie(b.position.x, b.position.y);
}

TEST(ZoneFill, ExportGivesEveryPropOnceAndLeavesTheWindows) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    World w(c);
    ASSERT_TRUE(w.set);
    const float span = c.rect.x1 - c.rect.x0;
    CentreWindows(w.set.get(), c.rect.x0 + 0.31f * span, c.rect.y0 + 0.37f * span);
    // The windows' cells before the export.
    auto snapshot = [&] {
      // Height is left out: level, cell, candidate bits and exact x and y are enough to tell
      // whether the refilled windows hold the same props.
      std::vector<std::tuple<uint32_t, int32_t, int32_t, uint32_t, float, float>> out;
      for (uint32_t l = 0; l < ZONE_LEVEL_COUNT; ++l) {
        ZoneLevel& lv = w.set->map.levels[l];
        for (int32_t y = lv.window[1]; y < lv.window[3]; ++y)
          for (int32_t x = lv.window[0]; x < lv.window[2]; ++x) {
            const uint32_t word = *CellWord(&lv, x, y);
            const ZoneProp* p   = CellProps(&w.set->map, word);
            for (uint32_t k = 0; k < CellCount(word); ++k)
              out.emplace_back(l, x, y, CellCandidates(word), p[k].position[0], p[k].position[1]);
          }
      }
      return out;
    };
    const auto before = snapshot();
    ASSERT_FALSE(before.empty());
    // Level 0 exports everything. Level 2 leaves the windows of levels 0 and 1 alone while the
    // coarser ones are emptied and refilled.
    for (uint32_t minLevel : {0u, 2u}) {
      std::vector<ExpectedPlacement> want = w.placements;
      CArray<ZonePlacement> got, again;
      // Cleared first so that the check below proves the export itself sets it.
      w.set->map.propsInvalid = false;
      ZonesGetPlacements(w.set.get(), minLevel, false, &got);
      EXPECT_TRUE(w.set->map.propsInvalid);
      // Compared without sorting, so the second export must also repeat the order. This would fail
      // if the record of exported cells outlived the first call.
      ZonesGetPlacements(w.set.get(), minLevel, false, &again);
      ASSERT_EQ(got.Count(), again.Count());
      for (uint32_t i = 0; i < got.Count(); ++i) {
        EXPECT_EQ(got[i].position.x, again[i].position.x);
        EXPECT_EQ(got[i].position.y, again[i].position.y);
        EXPECT_EQ(got[i].model, again[i].model);
      }
      EXPECT_EQ(before, snapshot()) << "the windows after exporting from level " << minLevel;
      // The oracle's placements of the levels asked for (the cells' props
      // carry their level).
      std::map<std::pair<float, float>, uint32_t> levelAt;
      // Placements carry no level, so it is looked up by exact x and y. A position missing here
      // reads as level 0, because operator[] inserts a zero.
      for (const auto& [key, cell] : w.cells)
        for (const ExpectedProp& p : cell.props)
          levelAt[{p.pos[0], p.pos[1]}] = std::get<0>(key);
      want.erase(std::remove_if(want.begin(), want.end(),
                                [&](const ExpectedPlacement& e) { return levelAt[{e.pos[0], e.pos[1]}] < minLevel; }),
                 want.end());
      std::vector<ZonePlacement> sorted(got.Ptr(), got.Ptr() + got.Count());
      std::sort(sorted.begin(), sorted.end(), Before);
      std::sort(want.begin(), want.end(), [](const ExpectedPlacement& a, const ExpectedPlacement& b) {
        return std::tie(a.pos[0], a.pos[1]) < std::tie(b.pos[0], b.pos[1]);
      });
      ASSERT_EQ(want.size(), sorted.size()) << "from level " << minLevel;
      for (size_t i = 0; i < want.size(); ++i) {
        const ExpectedPlacement& e = want[i];
        const ZonePlacement&     p = sorted[i];
        const std::string        where = "placement " + std::to_string(i);
        ASSERT_EQ(e.pos[0], p.position.x) << where;
        ASSERT_EQ(e.pos[1], p.position.y) << where;
        EXPECT_NEAR(e.pos[2], p.position.z, 0.02f + 1e-5f * std::fabs(e.pos[2])) << where;
        EXPECT_EQ(w.deps[(size_t)e.name], std::wstring(p.model)) << where;
        ExpectVec(e.forward, &p.forward.x, 1e-5f, where + " forward");
        ExpectVec(e.up, &p.up.x, 1e-5f, where + " up");
        EXPECT_EQ(e.radius, p.radius) << where;
        EXPECT_EQ(e.scale, p.scale) << where;
        if (levelAt[{e.pos[0], e.pos[1]}] == 0) {
          // FillCell draws a scale only above level 0.
          EXPECT_EQ(1.0f, p.scale) << where;
        }
      }
      // Skipping zero radii leaves none: the models have no collision data.
      CArray<ZonePlacement> none;
      ZonesGetPlacements(w.set.get(), minLevel, true, &none);
      EXPECT_EQ(0u, none.Count());
    }
  }
}

TEST(ZoneFill, PatternFourTakesTheFarCornerOfTheJitter) {
  // Bush1: spacing 40, pattern 4, level 3 (768-unit cells): every prop at
  // its candidate's corner + J + spacing, J = 0.4 x 768 - 2 x 40.
  World w(kCases[0]);
  ASSERT_TRUE(w.set);
  CArray<ZonePlacement> got;
  ZonesGetPlacements(w.set.get(), 3, false, &got);
  const double offsets[5][2] = {{0.6, 0.8}, {0.8, 0.2}, {0.4, 0.4}, {0.0, 0.6}, {0.2, 0.0}};
  // The shift is 307.2 - 80 + 40 = 267.2. For the candidate at 0.8 this gives 614.4 + 267.2 =
  // 881.6, which is past the cell's edge, so both sides are reduced modulo 768 and compared at
  // 113.6.
  const double shift         = (double)(float)(0.4 * 768) - 80 + 40;
  size_t       bushes        = 0;
  for (uint32_t i = 0; i < got.Count(); ++i) {
    if (std::wstring(got[i].model) != L"Zones\\Bush1.mdl")
      continue;
    ++bushes;
    const double fx = std::fmod(got[i].position.x, 768.0), fy = std::fmod(got[i].position.y, 768.0);
    bool         found = false;
    for (const auto& o : offsets)
      found = found || (std::fabs(fx - std::fmod(o[0] * 768 + shift, 768.0)) < 0.01 &&
                        std::fabs(fy - std::fmod(o[1] * 768 + shift, 768.0)) < 0.01);
    EXPECT_TRUE(found) << got[i].position.x << ", " << got[i].position.y;
  }
  // Guards against a pass in which no bush was exported at all.
  EXPECT_GT(bushes, 0u);
}

TEST(ZoneFill, NothingIsPlacedBeforeTheTerrain) {
  LogCapture log;
  // The terrain is withheld from the set, so FillCell finds zones and layers but stops before its
  // first random draw.
  World      w(kCases[1], false);
  ASSERT_TRUE(w.set);
  CArray<ZonePlacement> got;
  ZonesGetPlacements(w.set.get(), 0, false, &got);
  EXPECT_EQ(0u, got.Count());
  CentreWindows(w.set.get(), 0, 0);
  for (const ZoneLevel& lv : w.set->map.levels)
    for (uint32_t word : lv.cells)
      EXPECT_EQ(0u, word);
  // FillCell logs this once per process, so no earlier test in the same run may fill cells without
  // a terrain, or the capture here stays empty.
  EXPECT_TRUE(log.Has("no terrain yet"));
  // Once the terrain is set the same cells fill.
  ZonesSetTerrain(w.set.get(), w.terrain.get());
  // got is still empty from the first export, so its count can be compared directly although
  // exports append.
  ZonesGetPlacements(w.set.get(), 0, false, &got);
  EXPECT_EQ(w.placements.size(), got.Count());
}

int  g_darkCalls;
bool g_dark;
// The hook is a plain function pointer with no context argument, so the call count and the answer
// have to live in globals.
bool CountDark(TrnTerrain*, const GrPoint2&) {
  ++g_darkCalls;
  return g_dark;
}

TEST(ZoneFill, TerrainTestEdges) {
  World w(kCases[0]);
  ASSERT_TRUE(w.set);
  ZoneSet* set = w.set.get();
  SetDarkQuery(CountDark);
  float n[3];
  // Far above every height (z grows down): the default height test passes.
  const float high = 30000;
  // The dark query is asked only up to a spacing of 76.8. At 76.9 it must not be called, and the
  // result is 0 even though the ground would be dark.
  struct {
    float    sp;
    bool     dark;
    uint32_t result;
    int      calls;
  } const cases[] = {{76.8f, true, 1, 1}, {76.8f, false, 0, 1}, {76.9f, true, 0, 0}, {5, true, 1, 1}};
  for (const auto& c : cases) {
    g_darkCalls = 0;
    g_dark      = c.dark;
    EXPECT_EQ(c.result, TerrainTest(set, 5000, 5000, c.sp, high, ZONE_MODEL_ON_TILE_FLAG_2, n)) << c.sp;
    EXPECT_EQ(c.calls, g_darkCalls) << c.sp;
  }
  // The hook is shared by the whole process; left in place, it would feed g_dark into the fills of
  // later tests.
  SetDarkQuery(nullptr);
  // Off the map (the right and top edges excluded), and the height rules.
  EXPECT_EQ(2u, TerrainTest(set, -0.5f, 100, 5, high, ZONE_MODEL_ON_TILE_FLAG_2, n));
  EXPECT_EQ(2u, TerrainTest(set, 100, 24576, 5, high, ZONE_MODEL_ON_TILE_FLAG_2, n));
  // The flag for tiles with 0x2 is passed throughout, so a result of 2 comes from the rule under
  // test. Here the default rule wants ground at -30016 or less; the next calls switch that rule
  // off or turn it round.
  EXPECT_EQ(2u, TerrainTest(set, 5000, 5000, 5, -30000, ZONE_MODEL_ON_TILE_FLAG_2, n));
  EXPECT_EQ(0u, TerrainTest(set, 5000, 5000, 5, -30000, ZONE_MODEL_ON_TILE_FLAG_2 | ZONE_MODEL_NO_HEIGHT_TEST, n));
  EXPECT_EQ(0u, TerrainTest(set, 5000, 5000, 5, -30000, ZONE_MODEL_ON_TILE_FLAG_2 | ZONE_MODEL_ABOVE_ALTITUDE, n));
  EXPECT_EQ(2u, TerrainTest(set, 5000, 5000, 5, high, ZONE_MODEL_ON_TILE_FLAG_2 | ZONE_MODEL_ABOVE_ALTITUDE, n));
  EXPECT_EQ(0u, TerrainTest(set, 5000, 5000, 5, -30000, ZONE_MODEL_ON_TILE_FLAG_2 | ZONE_MODEL_HIGH_ABOVE, n));
  // Needs every sample at 5000 + 120 = 5120 or more, and the hills do not reach that low.
  EXPECT_EQ(2u, TerrainTest(set, 5000, 5000, 5, 5000, ZONE_MODEL_ON_TILE_FLAG_2 | ZONE_MODEL_HIGH_ABOVE, n));
  // No terrain tile carries 0x40.
  EXPECT_EQ(2u, TerrainTest(set, 5000, 5000, 5, high, ZONE_MODEL_ON_TILE_FLAG_2 | ZONE_MODEL_ONLY_TILE_FLAG_40, n));
}

TEST(ZoneFill, CellClassFromTheCoverageGrid) {
  // One zone whose grid is 8 x 2 cells at (4, 2): row 0 0 1 3 3 3 3 0 0,
  // row 1 all 3.
  ZoneData d;
  Zone     z;
  z.rect[0] = 4, z.rect[1] = 2, z.rect[2] = 12, z.rect[3] = 4;
  // The byte before the grid is all ones, so a lookup that forgot the offset would read 3 where
  // row 0 starts with zeros.
  z.coverageOffset = 1;
  d.coverage = {0xFF, 0x07, 0xF0, 0xFF, 0xFF};  // row 0: 0 0 1 3 | 3 3 0 0; row 1: 3 3 3 3 | 3 3 3 3
  // Level 0 (12, 4) halves to grid cell (6, 2), which holds the 1. Level 2 (2, 1) covers x 4 to 5
  // in both rows, zeros over threes, and gives 3. Level 3 (2, 0) spans rows 0 to 3 but the zone
  // starts at row 2, so clipping makes it 1.
  struct {
    uint32_t level;
    int32_t  cx, cy;
    uint32_t cls;
  } const cases[] = {
      {0, 8, 4, 0},   {0, 9, 5, 0},   {0, 12, 4, 1},  {0, 14, 4, 3},  {0, 14, 6, 3},  {0, -1, -1, 0},
      {1, 7, 2, 3},   {1, 6, 2, 1},   {1, 11, 3, 3},  {1, 12, 3, 0},  {2, 3, 1, 1},   {2, 2, 1, 3},   {3, 2, 0, 1},
      {3, 1, 0, 1},   {4, 0, 0, 1},   {4, 1, 1, 0},   {1, 5, 2, 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.cls, CellClass(d, z, c.level, c.cx, c.cy)) << c.level << " " << c.cx << " " << c.cy;
}

}  // namespace
