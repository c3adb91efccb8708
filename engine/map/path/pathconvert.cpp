// The path chunk's conversion from the stripped to the expanded form: the
// header and start points copied, the path maps built from the map's
// outlines, the prop list, the obstacle grid from the ground cover, and the
// sync flag from the stored checksum against the built data's.
#include <cstring>

#include "base/rtl/crc32.h"
#include "base/rtl/err.h"
#include "base/rtl/log.h"
#include "engine/map/path/pathbuild.h"
#include "engine/map/path/pathint.h"
#include "engine/map/zones.h"

namespace {

constexpr uint32_t kMagic   = 0xEEFE704C;
constexpr uint32_t kVersion = 12;
// Ground cover from this level up makes obstacles.
constexpr uint32_t kObstacleLevel = 2;

// A cursor over the stripped data: every read checks what is left.
struct Cursor {
  const uint8_t* p;
  size_t         left;
  bool Read(void* out, size_t n) {
    if (left < n)
      return false;
    memcpy(out, p, n);
    p += n;
    left -= n;
    return true;
  }
  bool Tag(uint8_t expected) {
    uint8_t t;
    return Read(&t, 1) && t == expected;
  }
};

void Put(CArray<uint8_t>* out, const void* data, uint32_t n) {
  if (n)
    out->Add(n, static_cast<const uint8_t*>(data));
}
void Put32(CArray<uint8_t>* out, uint32_t v) {
  const uint8_t b[4] = {(uint8_t)v, (uint8_t)(v >> 8), (uint8_t)(v >> 16), (uint8_t)(v >> 24)};
  Put(out, b, 4);
}
void Put16(CArray<uint8_t>* out, uint16_t v) {
  const uint8_t b[2] = {(uint8_t)v, (uint8_t)(v >> 8)};
  Put(out, b, 2);
}
void Patch32(CArray<uint8_t>* out, uint32_t at, uint32_t v) {
  for (uint32_t i = 0; i < 4; ++i)
    (*out)[at + i] = (uint8_t)(v >> (8 * i));
}
uint32_t Get32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | (uint32_t)p[3] << 24; }

// Logs the failed step and takes back what the conversion appended.
bool Fail(const char* what, CArray<uint8_t>* buffer, uint32_t start) {
  LogMsg(2, "Path: Failed to convert data (%s).", what);
  buffer->SetCount(start);
  return false;
}

}  // namespace

bool PathCreateFromStrip(uint32_t mapKind, const MathRect& mapRect, uint32_t mapFlags, uint32_t stripDataLength,
                         const void* stripData, TrnTerrain* terrain, Props* props, ZoneSet* zones,
                         const CollisionSet* collision, CMsProgress* progress, CArray<uint8_t>* buffer) {
  ASSERTMSG(stripData || !stripDataLength, "stripData || !stripDataLength");
  ASSERTMSG(buffer, "buffer");
  Cursor   in{static_cast<const uint8_t*>(stripData), stripDataLength};
  uint32_t checksum = 0;
  const uint32_t start = buffer->Count();

  // 1. Header.
  uint8_t header[9];
  if (!in.Read(header, sizeof(header)) || Get32(header) != kMagic || header[4] != kVersion)
    return Fail("header", buffer, start);
  Put32(buffer, kMagic);
  Put32(buffer, kVersion);
  Put(buffer, header + 5, 4);

  // 2. Start points, copied.
  uint16_t count = 0;
  uint8_t  countBytes[2];
  if (!in.Tag(7) || !in.Read(countBytes, 2))
    return Fail("start points", buffer, start);
  count = (uint16_t)(countBytes[0] | countBytes[1] << 8);
  if (in.left < (size_t)count * 8)
    return Fail("start points", buffer, start);
  CArray<PathStartPoint> starts;
  starts.SetCount(count);
  for (uint32_t i = 0; i < count; ++i) {
    uint8_t xy[8];
    in.Read(xy, 8);
    memcpy(&starts[i].x, xy, 4);
    memcpy(&starts[i].y, xy + 4, 4);
  }
  buffer->Add((uint8_t)7);
  Put32(buffer, 8u * count + 2);
  Put(buffer, countBytes, 2);
  Put(buffer, in.p - (size_t)count * 8, 8u * count);

  // 3. The path maps from the map's outlines.
  CArray<PathSegment>   segments;
  CArray<PathPortalDef> portals;
  CArray<PathBuildSeed> seeds;
  CArray<uint16_t>      propList;
  if (progress)
    MsProgressPushTask(progress, 0.2f);
  bool ok = PathCollectSegments(mapKind, mapRect, mapFlags, count, starts.Ptr(),
                                terrain, props, collision, progress, &segments, &portals, &seeds, &propList);
  if (progress)
    MsProgressPopTask(progress);
  if (!ok)
    return Fail("segments", buffer, start);
  buffer->Add((uint8_t)8);
  const uint32_t lengthAt = buffer->Count();
  Put32(buffer, 0);
  if (progress)
    MsProgressPushTask(progress, 0.8f);
  ok = PathBuildMaps(MAP_STAGE_BLOAT, propList.Count(), segments.Count(), segments.Ptr(), portals.Count(),
                     portals.Ptr(), seeds.Count(), seeds.Ptr(), progress, buffer);
  if (progress)
    MsProgressPopTask(progress);
  if (!ok)
    return Fail("path maps", buffer, start);
  const uint32_t mapsLength = buffer->Count() - lengthAt - 4;
  Patch32(buffer, lengthAt, mapsLength);
  checksum ^= CrcCompute(0, buffer->Ptr() + lengthAt + 4, mapsLength);

  // 4. The prop list (outside the checksum).
  if (propList.Count() > 0xFFFF)
    return Fail("prop list", buffer, start);
  buffer->Add((uint8_t)12);
  Put32(buffer, 2 * propList.Count() + 2);
  Put16(buffer, (uint16_t)propList.Count());
  for (uint16_t p : propList)
    Put16(buffer, p);

  // 5. The obstacle grid from the ground cover.
  CArray<ZonePlacement> placements;
  placements.Reserve(64, 0);
  if (zones)
    ZonesGetPlacements(zones, kObstacleLevel, true, &placements);
  CArray<PathObstacle> obstacles;
  obstacles.SetCount(placements.Count());
  for (uint32_t i = 0; i < placements.Count(); ++i)
    obstacles[i] = {placements[i].position.x, placements[i].position.y, placements[i].radius};
  PathObstacleGrid grid;
  if (!PathObstacleGridBuild(mapRect, obstacles.Count(), obstacles.Ptr(), &grid))
    return Fail("obstacle grid", buffer, start);
  buffer->Add((uint8_t)13);
  const uint32_t gridAt = buffer->Count();
  Put32(buffer, 0);
  PathObstacleGridWrite(grid, buffer);
  const uint32_t gridLength = buffer->Count() - gridAt - 4;
  Patch32(buffer, gridAt, gridLength);
  checksum ^= CrcCompute(0, buffer->Ptr() + gridAt + 4, gridLength);

  // 6. The stored checksum against the built data's.
  uint8_t sync[5];
  if (!in.Tag(14) || !in.Read(sync, 5))
    return Fail("checksum", buffer, start);
  const uint32_t stored = Get32(sync);
  buffer->Add((uint8_t)14);
  Put32(buffer, 5);
  Put32(buffer, stored);
  buffer->Add((uint8_t)(stored != checksum ? 1 : 0));

  // 7. End.
  if (!in.Tag(255))
    return Fail("end", buffer, start);
  buffer->Add((uint8_t)255);
  Put32(buffer, 0);
  return true;
}
