// Ground-cover population: a cell's props from the zones over it, their
// layers' seeds, the terrain and the props of coarser levels, the same on
// every machine; and the export of the whole map's props as placements.
#include <algorithm>
#include <cmath>
#include <cwctype>

#include "base/rtl/err.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "base/rtl/math.h"
#include "engine/map/terrain/trnmap.h"
#include "engine/map/terrain/trnquery.h"
#include "engine/map/terrain/trnterrain.h"
#include "engine/map/zones/zonepop.h"

namespace IZones {

namespace {

// Candidate squares (side 0.4 s) at these fractions of the cell size.
const float kCandidates[SLOTS_PER_CHUNK][2] = {{0.6f, 0.8f}, {0.8f, 0.2f}, {0.4f, 0.4f}, {0.0f, 0.6f}, {0.2f, 0.0f}};

// Process-wide hooks shared by every ZoneSet: FillCell asks about the ground through
// s_terrainTest, and the default TerrainTest asks about darkness through s_darkQuery.
DarkQueryFn   s_darkQuery   = TrnQueryIsDark;
TerrainTestFn s_terrainTest = TerrainTest;

// One layer of one zone that may put props in the cell being filled. The pointers lead into the
// ZoneSet's data; cls is the zone's CellClass result, worked out once and shared by its layers.
struct LayerEntry {
  const Zone*      zone;
  const ZoneDef*   def;
  const ZoneLayer* layer;
  uint32_t         cls;
};

// The fields overlap when cx or cy is negative, but keys stay distinct while both fit in 28 signed
// bits: the low 28 bits give cy, which then gives back cx, which then gives back the level.
uint64_t CellKey(uint32_t level, int32_t cx, int32_t cy) {
  return (uint64_t)level << 56 ^ (uint64_t)(uint32_t)cx << 28 ^ (uint64_t)(uint32_t)cy;
}

std::wstring Lower(const std::wstring& s) {
  std::wstring out(s);
  for (wchar_t& c : out)
    c = (wchar_t)std::towlower((wint_t)c);
  return out;
}

// The coverage value (0, 1 or 3) of grid cell (x, y) inside the zone's rectangle.
uint32_t Coverage(const ZoneData& data, const Zone& z, int32_t x, int32_t y) {
  // Four grid cells share a byte, the leftmost in the top two bits. For x - rect[0] = 2 the byte
  // is the row's first and the shift is 6 - 4 = 2. Nothing is checked here, so the caller must
  // clip (x, y) to the rectangle.
  const uint32_t rowBytes = (uint32_t)(z.rect[2] - z.rect[0]) / 4;
  const size_t   at = z.coverageOffset + (size_t)(y - z.rect[1]) * rowBytes + (uint32_t)(x - z.rect[0]) / 4;
  const uint32_t shift = 6 - 2 * ((uint32_t)(x - z.rect[0]) & 3);
  return (data.coverage[at] >> shift) & 3;
}

// Records are cached under the lower-case name, so spellings that differ only in case share one,
// read once with the first spelling met. Each has its own allocation, because FillCell keeps the
// raw pointer in def->records while this table goes on growing.
ZoneModelInfo* ModelInfo(ZoneSet* set, const std::wstring& name) {
  std::unique_ptr<ZoneModelInfo>& info = set->modelInfos[Lower(name)];
  if (!info) {
    info = std::make_unique<ZoneModelInfo>();
    ZoneModelInfoRead(name.c_str(), info.get());
  }
  return info.get();
}

// The first opacity of a prop of level L: its distance fade.
float FirstOpacity(const ZoneMap& map, uint32_t level, float fadeStart, float x, float y) {
  ASSERTMSG(level > 0, "level > 0");
  const float dx = x - map.camera[0], dy = y - map.camera[1];
  float       d2 = dx * dx + dy * dy;
  const float rd = DrawRadius(level, map.detail);
  if (d2 >= rd * rd)
    return 0;
  // Testing rd <= fadeStart here keeps the division below from meeting a zero or negative range.
  // With rd = 1000 and fadeStart = 600, a prop 900 away gets (1000 - 900) / 400 = 0.25.
  if (d2 <= fadeStart * fadeStart || rd <= fadeStart)
    return 1;
  MathFastSqrt(&d2);
  return std::clamp((rd - d2) / (rd - fadeStart), 0.0f, 1.0f);
}

}  // namespace

// Null puts the default back, so the hook can be called without a check.
void SetDarkQuery(DarkQueryFn fn) { s_darkQuery = fn ? fn : TrnQueryIsDark; }
void SetTerrainTest(TerrainTestFn fn) { s_terrainTest = fn ? fn : TerrainTest; }

// Returns 0 when the zone has nothing in the cell, 3 when the cell needs no outline test, and 1
// when each point must be tested. A coverage cell is as wide as a level-1 cell, so two level-0
// cells share one along each axis, and a level-3 cell spans 1 << 2 = 4.
uint32_t CellClass(const ZoneData& data, const Zone& zone, uint32_t level, int32_t cx, int32_t cy) {
  int32_t r[4];
  if (level == 0) {
    r[0] = cx / 2, r[1] = cy / 2;  // toward zero
    r[2] = r[0] + 1, r[3] = r[1] + 1;
  } else {
    const int32_t k = 1 << (level - 1);
    r[0] = cx * k, r[1] = cy * k, r[2] = (cx + 1) * k, r[3] = (cy + 1) * k;
  }
  const int32_t c[4] = {std::max(r[0], zone.rect[0]), std::max(r[1], zone.rect[1]), std::min(r[2], zone.rect[2]),
                        std::min(r[3], zone.rect[3])};
  if (c[0] >= c[2] || c[1] >= c[3])
    return 0;
  bool inside = false;
  for (int32_t y = c[1]; y < c[3]; ++y) {
    for (int32_t x = c[0]; x < c[2]; ++x) {
      const uint32_t v = Coverage(data, zone, x, y);
      if (v == 1)
        return 1;
      inside = inside || v == 3;
    }
  }
  if (!inside)
    return 0;
  // A cell cut by the zone's rectangle differs from its clipped copy and drops to 1. Zeros among
  // the threes do not lower the class.
  return std::equal(r, r + 4, c) ? 3 : 1;
}

// Returns 2 to refuse the spot, 1 to accept it as dark and 0 to accept it otherwise. The normal
// stays zero unless a slope flag asks for it, and FillCell takes n[2] == 0 as the sign that it
// still has to query one.
uint32_t TerrainTest(ZoneSet* set, float px, float py, float sp, float altitude, uint32_t flags, float normal[3]) {
  const float* m = set->map.mapRect;
  normal[0] = normal[1] = normal[2] = 0;
  if (px < m[0] || py < m[1] || px >= m[2] || py >= m[3])
    return 2;
  TrnTerrain* t = set->terrain;
  // The samples under the prop and one sample beyond it to the right and below.
  const float x0 = std::max(px - sp, m[0]), y0 = std::max(py - sp - 96, m[1]);
  const float x1 = std::min(px + sp + 96, m[2]), y1 = std::min(py + sp, m[3]);
  const uint32_t dims[2] = {t->dims.x, t->dims.y};
  auto           sample  = [](float v, bool up, uint32_t limit) {
    const float s = up ? std::ceil(v / 96.0f) : std::floor(v / 96.0f);
    return (uint32_t)std::clamp(s, 0.0f, (float)limit);
  };
  // Columns count from the left edge and rows from the top, so the larger y gives the smaller row.
  // With the map's left edge at 0, px = 5000 and sp = 5, x runs from 4995 to 5101, giving floor 52
  // and ceil 54: columns 52 and 53.
  const uint32_t i0 = sample(x0 - m[0], false, dims[0] + 1), i1 = sample(x1 - m[0], true, dims[0] + 1);
  const uint32_t j0 = sample(m[3] - y1, false, dims[1] + 1), j1 = sample(m[3] - y0, true, dims[1] + 1);
  if (i0 >= i1 || j0 >= j1)
    return 0;
  TrnMapMgr&     mm    = t->mapMgr;
  const uint32_t types = mm.GetTileCount();
  for (uint32_t j = j0; j < j1; ++j) {
    for (uint32_t i = i0; i < i1; ++i) {
      const uint8_t  id        = mm.tileIds.At(i, j);
      const uint32_t tileFlags = id < types ? mm.tileTypes[id] : 0;
      if ((tileFlags & 0x2) && !(flags & ZONE_MODEL_ON_TILE_FLAG_2))
        return 2;
      if ((flags & ZONE_MODEL_ONLY_TILE_FLAG_40) && !(tileFlags & 0x40))
        return 2;
    }
  }
  if (!(flags & ZONE_MODEL_NO_HEIGHT_TEST)) {
    for (uint32_t j = j0; j < j1; ++j) {
      for (uint32_t i = i0; i < i1; ++i) {
        const float z = mm.heights.At(i, j);
        // Heights grow downwards, so a larger z is lower ground. At altitude 100,
        // ZONE_MODEL_HIGH_ABOVE needs every sample at 220 or more, the two other altitude flags
        // 100 or more, and a model with none of them 84 or less.
        if (flags & ZONE_MODEL_HIGH_ABOVE) {
          if (z < altitude + 120)
            return 2;
        } else if (flags & (ZONE_MODEL_AT_ALTITUDE | ZONE_MODEL_ABOVE_ALTITUDE)) {
          if (z < altitude)
            return 2;
        } else if (z > altitude - 16) {
          return 2;
        }
      }
    }
  }
  if (flags & (ZONE_MODEL_GENTLE_ONLY | ZONE_MODEL_STEEP_ONLY)) {
    GrPoint3 n;
    TerrainQueryPointNormal(t, {px, py}, &n);
    normal[0] = n.x, normal[1] = n.y, normal[2] = n.z;
    // Comparing squares avoids a root and ignores the normal's length. 2.9929 is 1.73 squared,
    // which keeps slopes up to about 30 degrees; 0.332929 is 0.577 squared, which keeps slopes
    // from about 60 degrees. With both flags set, only the gentle rule applies.
    const float h2 = n.x * n.x + n.y * n.y, z2 = n.z * n.z;
    if (flags & ZONE_MODEL_GENTLE_ONLY) {
      if (z2 < h2 * 2.9929001331329346f)
        return 2;
    } else if (h2 * 0.332929f < z2) {
      return 2;
    }
  }
  return sp <= 76.8f && s_darkQuery(t, {px, py}) ? 1 : 0;
}

// Fills one cell by offering its candidate squares to each matching layer in turn. The coarser
// levels around the cell must be filled already, because SpacingCollides looks for their props in
// the map.
void FillCell(ZoneSet* set, uint32_t level, int32_t cx, int32_t cy) {
  ASSERT(level < ZONE_LEVEL_COUNT);
  ZoneMap&         map = set->map;
  const ZoneLevel& lv  = map.levels[level];
  // The one partition chunk under the cell (rows counted down from the top).
  const int32_t shift = 4 - (int32_t)level;
  // A partition chunk is 16 level-0 cells wide and 2 level-3 cells wide, 1536 units either way. A
  // cell left of or above the map gives a negative index and finds no zones.
  const int32_t col = (cx - lv.mapCells[0]) >> shift, row = (lv.mapCells[3] - cy - 1) >> shift;
  std::vector<uint32_t>& zones = set->zoneScratch;
  zones.clear();
  if (!set->entries.empty() && col >= 0 && row >= 0 && (uint32_t)col < set->partition.dims[0] &&
      (uint32_t)row < set->partition.dims[1]) {
    PartitionQueryRect(&set->partition, IPartitionRange{(uint32_t)col, (uint32_t)row, (uint32_t)col + 1,
                                                        (uint32_t)row + 1});
    const uint32_t query = PartitionNextQuery(&set->partition);
    for (unsigned c = 0; c < PartitionResultCount(&set->partition); ++c) {
      IPartitionEntry* const* entries;
      const unsigned          n = PartitionResultEntries(&set->partition, c, &entries);
      for (unsigned i = 0; i < n; ++i) {
        // A zone filed under several places can come back more than once; the stamp of the current
        // query lets it through the first time only.
        if (entries[i]->stamp == query)
          continue;
        entries[i]->stamp = query;
        zones.push_back(reinterpret_cast<const ZoneEntry*>(entries[i])->zone);
      }
    }
    // Earlier zones claim candidate squares first, so this order decides which props appear and
    // must not depend on how the partition returns its entries.
    std::sort(zones.begin(), zones.end());  // the chunk's zones in the order they were filed
  }
  LayerEntry entries[64];
  uint32_t   entryCount = 0;
  std::vector<LayerEntry> more;
  for (uint32_t zi : zones) {
    const Zone& z = set->data.zones[zi];
    if (!z.def)
      continue;
    const uint32_t cls = CellClass(set->data, z, level, cx, cy);
    if (!cls)
      continue;
    for (const ZoneLayer& y : z.def->layers) {
      if (y.level != level || !y.modelCount)
        continue;
      const LayerEntry e{&z, z.def, &y, cls};
      if (entryCount < 64)
        entries[entryCount++] = e;
      else
        more.push_back(e);
    }
  }
  if (!entryCount)
    return;
  if (!set->terrain) {  // nothing to ask the ground
    static bool s_logged;
    if (!s_logged) {
      s_logged = true;
      LogMsg(1, "Zones: no terrain yet, the cells stay empty");
    }
    return;
  }

  const bool exporting = set->sink != nullptr;
  // An export visits some coarse cells for several tiles. They are filled each time, since finer
  // levels test their spacing against them, but their placements are added only on the first
  // visit.
  const bool already   = exporting && set->exported.count(CellKey(level, cx, cy));
  const float s  = (float)(96u << level);
  const float x0 = s * (float)cx, y0 = s * (float)cy;
  ZoneProp    props[SLOTS_PER_CHUNK];
  uint32_t    count = 0, candidates = 0;
  for (uint32_t e = 0; e < entryCount + more.size(); ++e) {
    const LayerEntry& en = e < entryCount ? entries[e] : more[e - entryCount];
    const Zone&       z  = *en.zone;
    const ZoneLayer&  y  = *en.layer;
    ZoneDef*          def = const_cast<ZoneDef*>(en.def);
    RandSeq           seq;
    // The sequence restarts for every layer, and each draw shifts all later ones. Adding, dropping
    // or reordering a RandSeqFloat call below changes the props of the whole map.
    RandSeqInit(&seq, CellSeed(level, cx, cy, z.seed));
    const float   sp = y.spacing;
    // The jitter range leaves one spacing free on either side of the square. At level 3 with
    // spacing 40 it is 0.4 * 768 - 80 = 227.2, so a prop stands 40 to 267.2 into its square.
    const float   j  = (float)((double)(float)(0.4 * s) - 2.0 * sp);
    const int32_t npx = cx ^ (int32_t)z.seed, npy = cy ^ (int32_t)z.seed;
    for (uint32_t k = 0; k < SLOTS_PER_CHUNK; ++k) {
      // A square taken by an earlier layer is closed to later ones and uses up no draws. Each kept
      // prop closes one square, so props cannot overflow.
      if (candidates & 1u << k)
        continue;
      const float v = PatternValue(y.pattern, npx, npy, &seq);
      if (y.pattern != 4 && v > 1)
        continue;
      if (y.density * v < RandSeqFloat(&seq))
        continue;
      float dx = j, dy = j;
      if (y.pattern != 4) {
        dx = RandSeqFloat(&seq) * j;
        dy = RandSeqFloat(&seq) * j;
      }
      // The corner, the candidate's offset and the jitter summed in double.
      const float px = (float)((double)x0 + (double)(kCandidates[k][0] * s) + (double)(float)((double)dx + sp));
      const float py = (float)((double)y0 + (double)(kCandidates[k][1] * s) + (double)(float)((double)dy + sp));
      if (en.cls != 3 && !BspPointInsideClear(set->data.nodes, z.bspRoot, px, py, sp))
        continue;
      // The coarsest level has nothing above it to collide with.
      if (level < ZONE_LEVEL_COUNT - 1 && SpacingCollides(&map, level, cx, cy, px, py, sp))
        continue;
      const float r = RandSeqFloat(&seq);
      uint32_t    m = y.modelCount - 1;
      // Thresholds rise through the layer's models and the first one to reach r wins: with 0.5,
      // 0.8 and 1.0, r = 0.6 picks model 1. If none reaches r, the last model stays chosen.
      for (uint32_t i = 0; i < y.modelCount; ++i) {
        if (def->thresholds[y.firstModel + i] >= r) {
          m = i;
          break;
        }
      }
      const uint32_t slot  = y.firstModel + m;
      const uint32_t flags = def->flags[slot];
      float          n[3];
      // The test needs the chosen model's flags, so it comes after the choice. A refusal leaves
      // the square open for later layers.
      const uint32_t t = s_terrainTest(set, px, py, sp, z.altitude, flags, n);
      if (t == 2)
        continue;
      // The model record on first use.
      if (!def->records[slot]) {
        // The level decides what a record points to: a ZoneModel at level 0, a ZoneModelInfo above
        // it. The casts further down rely on this.
        if (level == 0) {
          const ZoneModel* zm = set->data.FindModel(def->names[slot].c_str());
          if (!zm) {
            // The chunk reader refuses such chunks; a placeholder otherwise.
            static bool s_logged;
            if (!s_logged) {
              s_logged = true;
              LogMsg(1, "Zones: a level-0 model missing from the model list");
            }
          }
          def->records[slot] = const_cast<ZoneModel*>(zm);
        } else {
          ZoneModelInfo* info   = ModelInfo(set, def->names[slot]);
          def->records[slot]    = info;
          def->modelFades[slot] = std::min(info->fadeDistance, y.fadeStart);
        }
      }
      ASSERTMSG(m < 256, "modelIndex < 256");
      ZoneProp& p     = props[count];
      p               = ZoneProp{};
      p.mipLevel      = (uint8_t)level;
      p.modelIndex    = (uint8_t)m;
      p.position[0]   = px;
      p.position[1]   = py;
      p.fadeTimer     = 1.5f;
      p.opacity       = 1.0f;
      p.layer         = &y;
      p.animatedFrame = ~0u;
      if (flags & ZONE_MODEL_AT_ALTITUDE) {
        p.position[2] = z.altitude;
      } else {
        float height = 0;
        TerrainQueryAltitude(set->terrain, TrnCircle{px, py, 0}, &height, nullptr);
        p.position[2] = height;
      }
      float scale = 1.0f;
      if (level) {
        const GrPoint3 pos{p.position[0], p.position[1], p.position[2]};
        // Exporting skips only the model calls. The angle and scale draws below still run, so an
        // export gives the same props as the windows.
        if (!exporting) {
          p.model = ModelCreate(def->names[slot].c_str(), pos, t == 1 ? (uint32_t)MODEL_CREATE_IMPOSTOR_40 : 0u, nullptr);
          ModelSetRenderFlags(p.model, 8);
        }
        const float angle = (float)((double)RandSeqFloat(&seq) * 6.2831854820251465);
        if (n[2] == 0 && (flags & (ZONE_MODEL_STEEP_ONLY | ZONE_MODEL_UP_IS_NORMAL | ZONE_MODEL_LEAN_TO_NORMAL)))
          TerrainQueryPointNormal(set->terrain, {px, py}, reinterpret_cast<GrPoint3*>(n));
        PropOrient(flags, n, angle, p.forward, p.up);
        if (y.scale != 0)
          scale = PropScale(y.scale, RandSeqFloat(&seq), flags & ZONE_MODEL_SCALE_DOWN_ONLY);
        p.opacity   = FirstOpacity(map, level, y.fadeStart, px, py);
        p.modelInfo = static_cast<const ZoneModelInfo*>(def->records[slot]);
        if (!exporting) {
          ModelSetPosition(p.model, pos, GrPoint3{p.forward[0], p.forward[1], p.forward[2]},
                           GrPoint3{p.up[0], p.up[1], p.up[2]});
          ModelSetScale(p.model, scale);
          ModelSetImpostorDistance(p.model, def->modelFades[slot]);
          ModelSetOpacity(p.model, (uint32_t)std::lround(p.opacity * 255));
        }
      } else {
        const float angle = (float)((double)RandSeqFloat(&seq) * 6.2831854820251465);
        if (n[2] == 0 && (flags & (ZONE_MODEL_STEEP_ONLY | ZONE_MODEL_UP_IS_NORMAL | ZONE_MODEL_LEAN_TO_NORMAL)))
          TerrainQueryPointNormal(set->terrain, {px, py}, reinterpret_cast<GrPoint3*>(n));
        PropOrient(flags, n, angle, p.forward, p.up);
        // The name's own cluster record: the model list's order need not be
        // the atlas's, and a name missing from the list still draws.
        const ZoneModel* zm = static_cast<const ZoneModel*>(def->records[slot]);
        p.cluster           = ClusterIndexOf(map, def->names[slot]);
        if (!p.cluster && map.clusterModels.empty())
          p.cluster = zm ? zm->index : 0;
      }
      if (exporting && !already && !(flags & ZONE_MODEL_NO_EXPORT)) {
        // Level-0 props have no ZoneModelInfo and export with radius 0, so skipZeroRadius drops
        // them all.
        const ZoneModelInfo* info   = level ? static_cast<const ZoneModelInfo*>(def->records[slot]) : nullptr;
        const float          radius = info ? scale * info->radius : 0.0f;
        if (!(set->skipZeroRadius && radius == 0)) {
          ZonePlacement pl;
          pl.model    = def->names[slot].c_str();
          pl.position = {p.position[0], p.position[1], p.position[2]};
          pl.forward  = {p.forward[0], p.forward[1], p.forward[2]};
          pl.up       = {p.up[0], p.up[1], p.up[2]};
          pl.radius   = radius;
          pl.scale    = scale;
          set->sink->Add(pl);
        }
      }
      ++count;
      candidates |= 1u << k;
    }
  }
  if (exporting && !already)
    set->exported.insert(CellKey(level, cx, cy));
  if (count)
    CellFill(&map, level, cx, cy, count, candidates, props);
}

// Has the callback form that WindowRecentre expects, with the ZoneSet as context. The rectangle is
// half-open.
void FillRect(void* context, uint32_t level, const int32_t rect[4]) {
  ZoneSet* set = static_cast<ZoneSet*>(context);
  for (int32_t y = rect[1]; y < rect[3]; ++y)
    for (int32_t x = rect[0]; x < rect[2]; ++x)
      FillCell(set, level, x, y);
  // Clusters are built from the level-0 props, so they wait until the whole rectangle is filled.
  // An export draws nothing and skips them.
  if (level == 0 && !set->sink && set->map.clusterModels.size() > 1)
    ClustersForRect(&set->map, rect, true);
}

}  // namespace IZones

using namespace IZones;

// Sweeps the map in tiles as large as the cell array of minMipLevel, filling each tile with the
// coarser cells it depends on, then puts the windows back. Placements are appended; the array is
// not cleared first.
void ZonesGetPlacements(ZoneSet* zones, uint32_t minMipLevel, bool skipZeroRadius,
                        CArray<ZonePlacement>* placementArray) {
  ASSERTMSG(zones, "zones");
  ASSERTMSG(minMipLevel < ZONE_LEVEL_COUNT, "minMipLevel < ZONE_LEVEL_COUNT");
  ASSERTMSG(placementArray, "placementArray");
  ZoneMap& map = zones->map;
  zones->sink           = placementArray;
  zones->skipZeroRadius = skipZeroRadius;
  zones->exported.clear();
  int32_t saved[ZONE_LEVEL_COUNT][4];
  for (uint32_t l = minMipLevel; l < ZONE_LEVEL_COUNT; ++l) {
    std::copy(map.levels[l].window, map.levels[l].window + 4, saved[l]);
    CellsEmpty(&map, l, map.levels[l].window);
  }
  // Holds rectangle r in level l's cell array (the window emptied first).
  auto hold = [&](uint32_t l, const int32_t r[4]) {
    ZoneLevel& lv = map.levels[l];
    ASSERT((uint32_t)(r[2] - r[0]) <= lv.w && (uint32_t)(r[3] - r[1]) <= lv.h);
    std::copy(r, r + 4, lv.window);
    lv.origin[0] = r[0], lv.origin[1] = r[1];
    lv.ring[0] = lv.ring[1] = 0;
  };
  const ZoneLevel& base = map.levels[minMipLevel];
  for (int32_t ty = base.mapCells[1]; ty < base.mapCells[3]; ty += (int32_t)base.h) {
    for (int32_t tx = base.mapCells[0]; tx < base.mapCells[2]; tx += (int32_t)base.w) {
      int32_t rects[ZONE_LEVEL_COUNT][4];
      rects[minMipLevel][0] = tx;
      rects[minMipLevel][1] = ty;
      rects[minMipLevel][2] = std::min(tx + (int32_t)base.w, base.mapCells[2]);
      rects[minMipLevel][3] = std::min(ty + (int32_t)base.h, base.mapCells[3]);
      for (uint32_t l = minMipLevel; l + 1 < ZONE_LEVEL_COUNT; ++l) {
        const int32_t* f = rects[l];
        const int32_t* c = map.levels[l + 1].mapCells;
        // A candidate square can start at 0.8 of a cell and is 0.4 wide, so props may stand up to
        // 0.2 of a cell past the right or top edge. The extra cell on the low side brings in such
        // neighbours. Cells 10 to 20 need 4 to 10 one level up.
        rects[l + 1][0]  = std::max((f[0] >> 1) - 1, c[0]);
        rects[l + 1][1]  = std::max((f[1] >> 1) - 1, c[1]);
        rects[l + 1][2]  = std::min((f[2] + 1) >> 1, c[2]);
        rects[l + 1][3]  = std::min((f[3] + 1) >> 1, c[3]);
      }
      for (uint32_t l = ZONE_LEVEL_COUNT; l-- > minMipLevel;) {
        hold(l, rects[l]);
        FillRect(zones, l, rects[l]);
      }
      // The cells must be emptied while the window still describes them; the next tile maps the
      // same array to other cells.
      for (uint32_t l = ZONE_LEVEL_COUNT; l-- > minMipLevel;) {
        CellsEmpty(&map, l, rects[l]);
        const int32_t none[4] = {0, 0, 0, 0};
        hold(l, none);
      }
    }
  }
  // Clearing the sink ends export mode. It has to happen before the refill, or the windows would
  // get props without models.
  zones->sink = nullptr;
  zones->exported.clear();
  for (uint32_t l = ZONE_LEVEL_COUNT; l-- > minMipLevel;) {
    // Coarse levels come first here too, so that the spacing tests repeat and the windows get
    // their earlier props back.
    hold(l, saved[l]);
    FillRect(zones, l, saved[l]);
  }
  map.propsInvalid = true;
}
