// Ground-cover population while the camera scrolls over worldgen's hills
// with the generated zone chunk: cells filled per second at levels 0 and 2,
// beside the same loop with the terrain tests answered at once (what is
// left is the terrain's share). Cells of the coarser levels fill on the
// way, as in play, and props above level 0 make their models. No library
// does this population to compare with.
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/rtl/bench.h"
#include "engine/map/terrain.h"
#include "engine/map/terrain/trnimport.h"
#include "engine/map/zones/zoneset.h"

using namespace IZones;

namespace {

std::vector<uint8_t> ReadFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// The terrain tests' answers of a first pass, replayed at once: the same
// props are placed, without asking the terrain.
struct Answer {
  uint32_t result;
  float    normal[3];
};
std::unordered_map<uint64_t, Answer> s_answers;
uint64_t Key(float px, float py, uint32_t flags) {
  uint32_t x, y;
  memcpy(&x, &px, 4);
  memcpy(&y, &py, 4);
  return ((uint64_t)x << 32 | y) ^ (uint64_t)flags << 17;
}
uint32_t Record(ZoneSet* set, float px, float py, float sp, float altitude, uint32_t flags, float normal[3]) {
  Answer a;
  a.result = TerrainTest(set, px, py, sp, altitude, flags, a.normal);
  memcpy(normal, a.normal, sizeof a.normal);
  s_answers[Key(px, py, flags)] = a;
  return a.result;
}
uint32_t AtOnce(ZoneSet* set, float px, float py, float sp, float altitude, uint32_t flags, float normal[3]) {
  const auto it = s_answers.find(Key(px, py, flags));
  if (it == s_answers.end())
    return TerrainTest(set, px, py, sp, altitude, flags, normal);
  memcpy(normal, it->second.normal, sizeof it->second.normal);
  return it->second.result;
}

struct Counter {
  ZoneSet* set;
  size_t   cells = 0;
};
void CountingFill(void* context, uint32_t level, const int32_t rect[4]) {
  Counter* c = static_cast<Counter*>(context);
  c->cells += (size_t)(rect[2] - rect[0]) * (size_t)(rect[3] - rect[1]);
  FillRect(c->set, level, rect);
}

// Scrolls the windows of levels 4 down to `level` along the hills' diagonal
// one cell of that level a step; returns the cells of `level` filled.
size_t Scroll(ZoneSet* set, uint32_t level) {
  Counter counts[ZONE_LEVEL_COUNT];
  for (Counter& c : counts)
    c.set = set;
  ZoneMapEmpty(&set->map);
  for (uint32_t l = 0; l < ZONE_LEVEL_COUNT; ++l)
    std::fill(set->map.levels[l].window, set->map.levels[l].window + 4, 0);
  const float s = (float)(96 << level);
  for (float t = 2000; t < 22000; t += s)
    for (uint32_t l = ZONE_LEVEL_COUNT; l-- > level;) {
      const float cell = (float)(96 << l);
      WindowRecentre(&set->map, l, (int32_t)std::floor(t / cell), (int32_t)std::floor(t / cell), CountingFill,
                     &counts[l]);
    }
  return counts[level].cells;
}

}  // namespace

int main() {
  const MathRect       rect{0, 0, 24576, 24576};
  std::vector<uint8_t> t = ReadFile(std::string(OV_WORLDGEN_DIR) + "/terrain/hills.bloat");
  std::vector<uint8_t> strip = ReadFile(std::string(OV_ZONEFILL_DIR) + "/hills.strip"), expanded;
  std::wstring         deps;
  std::ifstream        names(std::string(OV_ZONEFILL_DIR) + "/hills.deps");
  for (std::string line; std::getline(names, line);)
    deps += std::wstring(line.begin(), line.end()) + L'\0';
  deps += L'\0';
  CMsProgress progress;
  MsProgressInit(&progress, nullptr, nullptr);
  TrnTerrain* terrain = TerrainImport(rect, 0, (uint32_t)t.size(), t.data(), L"", &progress);
  const float r[4]    = {rect.x0, rect.y0, rect.x1, rect.y1};
  if (!terrain || !BloatChunk(r, (uint32_t)strip.size(), strip.data(), &expanded)) {
    fprintf(stderr, "zones_bench: no hills terrain or zone chunk in %s, %s\n", OV_WORLDGEN_DIR, OV_ZONEFILL_DIR);
    return 1;
  }
  ZoneSet* set = ZonesCreateFromData(rect, 0, (uint32_t)expanded.size(), expanded.data(), deps.c_str());
  if (!set)
    return 1;
  ZonesSetTerrain(set, terrain);
  printf("hills 256 x 256 samples, %zu zones; the camera scrolls along the diagonal\n", set->data.zones.size());
  for (uint32_t level : {0u, 2u}) {
    size_t cells = 0;
    SetTerrainTest(Record);
    Scroll(set, level);
    SetTerrainTest(nullptr);
    const double full = BenchTime([&] { cells = Scroll(set, level); });
    SetTerrainTest(AtOnce);
    const double quick = BenchTime([&] { Scroll(set, level); });
    SetTerrainTest(nullptr);
    printf("level %u: %8zu cells a pass  %12.0f cells/s   terrain tests at once %12.0f cells/s   terrain share %4.1f%%\n",
           level, cells, cells / full, cells / quick, 100.0 * (full - quick) / full);
  }
  ZonesDestroy(set);
  TerrainDestroy(terrain);
  return 0;
}
