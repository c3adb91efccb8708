// Fuzz target: segment soups, portals and seeds of up to three path maps
// built through the per-map build loop; a build never asserts, and what
// builds imports and locates its seeds and the input's points.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "engine/map/path/pathbuildtest.h"
#include "engine/map/path/pathint.h"

// Input bytes are decoded front to back into portals, segments and seeds, map by map, because
// PathBuildMaps expects its lists in map order. Each kept segment and each seed also leaves a
// probe point, queried after the built bytes are wrapped and imported.
uint32_t MapGetMissionId() { return 0; }
void     MapGetRect(MathRect* out) { *out = MathRect{-40000, -40000, 40000, 40000}; }

namespace {
struct Input {
  const uint8_t* p;
  size_t         n;
  // Past the end this yields 0, so short input still decodes and later counts become 0.
  uint8_t        Byte() { return n ? (--n, *p++) : 0; }
  int16_t        Coord() { return (int16_t)(Byte() | Byte() << 8); }
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input                      in{data, size};
  const uint32_t             maps = 1 + in.Byte() % 3;
  std::vector<PathSegment>   segs;
  std::vector<PathPortalDef> portals;
  std::vector<PathBuildSeed> seeds;
  std::vector<PathPoint>     probes;
  for (uint32_t m = 0; m < maps; ++m) {
    const uint32_t count = in.Byte() % 48, portalCount = in.Byte() % 4, seedCount = in.Byte() % 4;
    for (uint32_t i = 0; i < portalCount; ++i)
      portals.push_back(PathPortalDef{(uint16_t)m, (uint16_t)(in.Byte() % maps), (uint16_t)(in.Byte() % 4),
                                      (uint8_t)(in.Byte() & 3), {0, 0}});
    for (uint32_t i = 0; i < count; ++i) {
      // Integer division gives whole units from -8192 to 8191, so 4 to 7 all become 1 and ends
      // often coincide.
      const double ax = in.Coord() / 4, ay = in.Coord() / 4, bx = in.Coord() / 4, by = in.Coord() / 4;
      PathSegment  s;
      PathOrderSegment(ax, ay, bx, by, &s);
      // Skipped before the portal byte is read, so a zero-length segment takes eight bytes, not
      // nine.
      if (s.vectorX == 0 && s.vectorY == 0)
        continue;
      s.map          = (uint16_t)m;
      const uint8_t p = in.Byte();
      // The index counts within this map's own portals: with three, p = 50 gives 2, while p = 200
      // gives -1, a plain wall.
      s.portal       = portalCount && p < 64 ? (int16_t)(p % portalCount) : -1;
      segs.push_back(s);
      probes.push_back(PathPoint{(float)((ax + bx) / 2), (float)((ay + by) / 2) + 1.0f, m, 0});
    }
    for (uint32_t i = 0; i < seedCount; ++i) {
      seeds.push_back(PathBuildSeed{(double)(in.Coord() / 4), (double)(in.Coord() / 4), m});
      probes.push_back(PathPoint{(float)seeds.back().x, (float)seeds.back().y, m, 0});
    }
  }
  CArray<uint8_t> out;
  // A refused build, such as one without segments, is a valid outcome and ends the run quietly.
  if (!PathBuildMaps(2, 0, (uint32_t)segs.size(), segs.data(), (uint32_t)portals.size(), portals.data(),
                     (uint32_t)seeds.size(), seeds.data(), nullptr, &out))
    return 0;
  std::vector<uint8_t> chunk   = WrapMaps(out.Ptr(), out.Count(), 0);
  const uint32_t       guid[4] = {1, 2, 3, 4};
  PathState*           path    = PathCreateFromBloat(guid, (uint32_t)chunk.size(), chunk.data(), nullptr);
  if (!path)
    abort();  // what the builder writes, the import reads
  const MathRect rect = {-40000, -40000, 40000, 40000};
  for (const PathPoint& p : probes) {
    PathPoint located;
    // Results are ignored; the queries only have to finish.
    PathLocatePoint(path, p, &located);
    PathIsWalkable(path, rect, p);
  }
  PathDestroy(path);
  return 0;
}
