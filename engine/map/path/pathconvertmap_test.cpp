// Stripped path chunks on the worlds of tools/worldgen, converted by the map
// core with their terrain, collision outlines and props: the real gathering
// and build from the map's data, the result imported, its walkable area
// checked against the oracle's flood of the terrain, its checksum against
// the recorded one, and the outpost's path map answering the map core's
// queries once the load has expanded it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "base/rtl/exe/file.h"
#include "base/rtl/propctx.h"
#include "base/rtl/testing/logcapture.h"
#include "base/services/riff.h"
#include "engine/map/mapchunk.h"
#include "engine/map/map.h"
#include "engine/map/mapdata.h"
#include "engine/map/mapquery.h"
#include "engine/map/maptest.h"
#include "engine/map/path.h"
#include "engine/map/path/pathbuildtest.h"
#include "engine/map/testing/maparchive.h"
#include "floodprobes.inc"

namespace {
using ChunkList = std::vector<std::pair<uint32_t, std::vector<uint8_t>>>;

ChunkList Chunks(const std::vector<uint8_t>& file) {
  ChunkList out;
  for (size_t at = 5; at + 8 <= file.size();) {
    const uint32_t id = MapGet32(&file[at]), size = MapGet32(&file[at + 4]);
    out.push_back({id, std::vector<uint8_t>(file.begin() + at + 8, file.begin() + at + 8 + size)});
    at += 8 + size;
  }
  return out;
}

std::vector<uint8_t> Riff(unsigned type, const ChunkList& chunks) {
  HRiff riff = RiffCreate(type);
  for (const auto& [id, data] : chunks) {
    CArray<uint8_t>* c = RiffChunkCreate(riff, id);
    c->Add((uint32_t)data.size(), data.data());
    RiffChunkCommit(riff, id);
  }
  CArray<uint8_t> out;
  RiffWrite(riff, &out);
  HandleClose(riff);
  return std::vector<uint8_t>(out.begin(), out.end());
}

// The world pack's prop files (worldprops/manifest: "model ID" and
// "texture ID" lines), stored in the test's archive as served, so that the
// props' conversion finds their collision outlines.
class MapPathConvert : public MapArchiveTest {
 protected:
  MapPathConvert() : MapArchiveTest(L"pathconvertmap_test.arc") {}
  void StoreProps() {
    const std::vector<uint8_t> m = WorldgenRead("worldprops/manifest");
    std::istringstream         lines(std::string(m.begin(), m.end()));
    std::string                kind;
    uint32_t                   id = 0;
    while (lines >> kind >> id) {
      const std::vector<uint8_t> data = WorldgenRead("worldprops/" + std::to_string(id) + ".s0");
      HFile f = FileOpenIdStream(Archive(), id, 0, FILE_OPEN_WRITE, nullptr);
      ASSERT_TRUE(f);
      EXPECT_TRUE(FileWriteAll(f, data.data(), (uint32_t)data.size()));
      FileClose(f);
    }
  }
};
}  // namespace

TEST_F(MapPathConvert, CoastPathChunkBuildsItsWalkableGround) {
  StoreProps();
  ASSERT_FALSE(HasFatalFailure());
  const WorldgenStart* origin = nullptr;
  for (const WorldgenStart& w : kWorldgenStarts)
    if (std::string(w.name) == "coast")
      origin = &w;
  ASSERT_NE(origin, nullptr);
  const float start[2] = {(float)origin->x, (float)origin->y};
  std::vector<uint8_t> path     = {0x4C, 0x70, 0xFE, 0xEE, 12, 5, 0, 0, 0, 7, 1, 0};
  const uint8_t*       s        = reinterpret_cast<const uint8_t*>(start);
  path.insert(path.end(), s, s + 8);
  for (uint8_t b : {14, 0x44, 0x33, 0x22, 0x11, 0, 255})
    path.push_back(b);
  const std::vector<uint8_t> strip = WorldgenRead("maps/coast.strip");
  ASSERT_GT(strip.size(), 8u);
  // The world's own path chunk replaced by one of the first start point
  // and a checksum of no built data.
  ChunkList chunks;
  for (auto& c : Chunks(strip))
    if (c.first != MapChunkId(MAP_CHUNK_PATH, 0, MAP_STAGE_STRIP))
      chunks.push_back(c);
  chunks.push_back({MapChunkId(MAP_CHUNK_PATH, 0, MAP_STAGE_STRIP), path});
  const std::vector<uint8_t> file = Riff(strip[4], chunks);
  // The coast is a map of kind 3 (the flags' top byte): its slope limits
  // are 40 and 45 degrees, so the ground around the start point floods.
  CArray<uint8_t> out;
  LogCapture      log;
  ASSERT_TRUE(MapDataConvert(L"m", (uint32_t)file.size(), file.data(), MAP_TYPE_CLIENT, MAP_STAGE_BLOAT, nullptr,
                             &out));
  EXPECT_EQ(log.Count("Path: Failed to convert data"), 0);
  const std::vector<uint8_t> converted(out.begin(), out.end());
  const std::vector<uint8_t>* bloat = nullptr;
  ChunkList                   outChunks = Chunks(converted);
  for (const auto& [id, data] : outChunks)
    if (id == MapChunkId(MAP_CHUNK_PATH, 0, MAP_STAGE_BLOAT))
      bloat = &data;
  ASSERT_NE(bloat, nullptr);
  const WorldgenWorld* world = nullptr;
  for (const WorldgenWorld& w : kWorldgenWorlds)
    if (std::string(w.name) == "coast")
      world = &w;
  ASSERT_NE(world, nullptr);
  PathState* p = PathCreateFromBloat(world->guid, (uint32_t)bloat->size(), bloat->data(), nullptr);
  ASSERT_NE(p, nullptr);
  // The stored checksum is not the one of these path maps.
  EXPECT_FALSE(PathIsInSync(p));
  const MathRect rect = {world->rect[0], world->rect[1], world->rect[2], world->rect[3]};
  EXPECT_TRUE(PathIsWalkable(p, rect, PathPoint{start[0], start[1], 0, 0}));
  // The oracle's flood of the same heights: cells deep inside the flooded
  // region are walkable, cells far from it are not.
  for (const auto& q : kWalkableProbes)
    EXPECT_TRUE(PathIsWalkable(p, rect, PathPoint{q[0], q[1], 0, 0})) << q[0] << ", " << q[1];
  for (const auto& q : kBlockedProbes)
    EXPECT_FALSE(PathIsWalkable(p, rect, PathPoint{q[0], q[1], 0, 0})) << q[0] << ", " << q[1];
  PathDestroy(p);
}

namespace {

const std::vector<uint8_t>* ChunkIn(const ChunkList& chunks, uint32_t id) {
  for (const auto& [cid, data] : chunks)
    if (cid == id)
      return &data;
  return nullptr;
}

// The map converted as the client converts it (null bytes when it fails).
std::vector<uint8_t> Convert(const std::vector<uint8_t>& strip) {
  CArray<uint8_t> out;
  if (!MapDataConvert(L"m", (uint32_t)strip.size(), strip.data(), MAP_TYPE_CLIENT, MAP_STAGE_BLOAT, nullptr, &out))
    return {};
  return std::vector<uint8_t>(out.begin(), out.end());
}

// The stored checksum's offset in a stripped path chunk: the 9-byte header,
// the start points' tag, count and points, the checksum's tag.
size_t StoredChecksumAt(const std::vector<uint8_t>& chunk) {
  const size_t count = chunk.size() > 11 ? (size_t)(chunk[10] | chunk[11] << 8) : 0;
  return 9 + 1 + 2 + 8 * count + 1;
}

// Whether the segment a-b runs through the inside of the rectangle.
bool CrossesInside(float ax, float ay, float bx, float by, const float r[4]) {
  double t0 = 0, t1 = 1;
  const double d[2] = {bx - ax, by - ay}, p[2] = {ax, ay};
  for (int k = 0; k < 2; ++k) {
    const double lo = r[k], hi = r[k + 2];
    if (d[k] == 0) {
      if (p[k] <= lo || p[k] >= hi)
        return false;
      continue;
    }
    double a = (lo - p[k]) / d[k], b = (hi - p[k]) / d[k];
    if (a > b)
      std::swap(a, b);
    t0 = std::max(t0, a);
    t1 = std::min(t1, b);
  }
  return t0 < t1;
}

}  // namespace

// Each world with ground carries its path chunk stripped; the client's
// conversion builds its path maps the same way twice, in sync with the
// checksum recorded on the host (so a win64 build agreeing with it writes
// the host's bytes), and every mission start point is walkable. The rest of
// the map is the generator's own expansion; another stored checksum is out
// of sync.
TEST_F(MapPathConvert, WorldsPathChunksBuildInSyncWithTheRecordedChecksum) {
  StoreProps();
  ASSERT_FALSE(HasFatalFailure());
  const uint32_t stripId = MapChunkId(MAP_CHUNK_PATH, 0, MAP_STAGE_STRIP);
  const uint32_t bloatId = MapChunkId(MAP_CHUNK_PATH, 0, MAP_STAGE_BLOAT);
  for (const char* name : {"outpost", "outpost_dest", "coast", "zones"}) {
    SCOPED_TRACE(name);
    const WorldgenWorld&       world = WorldgenGet(name);
    const std::vector<uint8_t> strip = WorldgenRead(std::string("maps/") + name + ".strip");
    ASSERT_NE(ChunkIn(Chunks(strip), stripId), nullptr);
    LogCapture                 log;
    const std::vector<uint8_t> converted = Convert(strip);
    ASSERT_FALSE(converted.empty());
    EXPECT_EQ(log.Count("Path:"), 0);
    EXPECT_EQ(Convert(strip), converted);
    // Without its path chunk, the generator's expansion.
    ChunkList rest;
    for (auto& c : Chunks(converted))
      if (c.first != bloatId)
        rest.push_back(c);
    EXPECT_TRUE(rest == Chunks(WorldgenRead(std::string("maps/") + name + ".bloat")));

    MapData* map = MapDataLoad(MAP_TYPE_CLIENT, L"m", (uint32_t)converted.size(), converted.data(), nullptr);
    ASSERT_NE(map, nullptr);
    ASSERT_NE(map->path, nullptr);
    EXPECT_TRUE(PathIsInSync(map->path));
    const MathRect rect = {world.rect[0], world.rect[1], world.rect[2], world.rect[3]};
    ASSERT_EQ(map->mission.starts[0].Count(), 3u);
    for (const MapMissionStart& s : map->mission.starts[0])
      EXPECT_TRUE(PathIsWalkable(map->path, rect, PathPoint{s.x, s.y, 0, 0})) << s.x << ", " << s.y;
    // The house beside the first start point is not, nor its yard.
    const MapMissionStart& first = map->mission.starts[0][0];
    const float            hx = first.x + kWorldgenProps[0].dx, hy = first.y + kWorldgenProps[0].dy;
    EXPECT_FALSE(PathIsWalkable(map->path, rect, PathPoint{hx, hy, 0, 0}));
    for (const auto& corner : kWorldgenPropsYard) {
      const float x = hx + corner[0] - 20.0f * (corner[0] > 0 ? 1 : -1);
      const float y = hy + corner[1] - 20.0f * (corner[1] > 0 ? 1 : -1);
      EXPECT_FALSE(PathIsWalkable(map->path, rect, PathPoint{x, y, 0, 0})) << x << ", " << y;
    }
    MapDataDestroy(map);

    ChunkList other = Chunks(strip);
    for (auto& [id, data] : other)
      if (id == stripId)
        data[StoredChecksumAt(data)] ^= 0x01;
    const ChunkList             changed = Chunks(Convert(Riff(strip[4], other)));
    const std::vector<uint8_t>* path    = ChunkIn(changed, bloatId);
    ASSERT_NE(path, nullptr);
    PathState* p = PathCreateFromBloat(world.guid, (uint32_t)path->size(), path->data(), nullptr);
    ASSERT_NE(p, nullptr);
    EXPECT_FALSE(PathIsInSync(p));
    PathDestroy(p);
  }
}

// A world as the game opens it: only the stripped map in the archive,
// expanded once by the load, then made the current map. Its path map is
// in sync and answers the map core's queries: the house's yard is not
// walkable, and a walk from the start point to beyond the yard goes around
// its corner. (The zones world: its yard lies wholly inside the walkable
// ground.)
TEST_F(MapPathConvert, WorldOpensWithItsPathMap) {
  StoreProps();
  ASSERT_FALSE(HasFatalFailure());
  const WorldgenWorld&       world = WorldgenGet("zones");
  const std::vector<uint8_t> strip = WorldgenRead("maps/zones.strip");
  HFile                      f     = FileOpenIdStream(Archive(), world.fileId, 0, FILE_OPEN_WRITE, nullptr);
  ASSERT_TRUE(f);
  ASSERT_TRUE(FileWriteAll(f, strip.data(), (uint32_t)strip.size()));
  FileClose(f);
  // The map current in a context of its own, until the test ends.
  struct Current {
    PropContext* context = PropContextCreate(PROP_CONTEXT_INTERACTIVE | PROP_CONTEXT_NO_HOOKS);
    MapData*     map     = nullptr;
    Current() { PropContextSet(context); }
    ~Current() {
      PropSet(PROP_SLOT_MAP, nullptr);
      PropContextSet(nullptr);
      PropContextDestroy(context);
      if (map)
        MapDataDestroy(map);
    }
  } current;
  current.map = MapLoadFile(WorldgenName(world.fileId).c_str(), MAP_TYPE_CLIENT, nullptr, nullptr);
  ASSERT_NE(current.map, nullptr);
  ASSERT_NE(current.map->path, nullptr);
  PropSet(PROP_SLOT_MAP, current.map);

  EXPECT_TRUE(MapPathIsInSync());
  const WorldgenStart* start = nullptr;
  for (const WorldgenStart& s : kWorldgenStarts)
    if (std::string(s.name) == "zones")
      start = &s;
  ASSERT_NE(start, nullptr);
  const float sx = (float)start->x, sy = (float)start->y;
  EXPECT_TRUE(MapPathIsWalkable(PathPoint{sx, sy, 0, 0}));
  // The house and its yard (the first prop's outline around it).
  const float hx = sx + kWorldgenProps[0].dx, hy = sy + kWorldgenProps[0].dy;
  const float yard[4] = {hx + kWorldgenPropsYard[0][0], hy + kWorldgenPropsYard[0][1], hx + kWorldgenPropsYard[2][0],
                         hy + kWorldgenPropsYard[2][1]};
  EXPECT_FALSE(MapPathIsWalkable(PathPoint{hx, hy, 0, 0}));
  EXPECT_FALSE(MapPathIsWalkable(PathPoint{yard[0] + 20, yard[3] - 20, 0, 0}));
  // 200 units north of the yard: the straight line from the start crosses
  // the yard, the walk turns at its north-west corner.
  const PathPoint target = {hx, yard[3] + 200, 0, 0};
  ASSERT_TRUE(MapPathIsWalkable(target));
  ASSERT_TRUE(CrossesInside(sx, sy, target.x, target.y, yard));
  PathPoint points[64];
  uint32_t  count = 0;
  MapPathMoveTo(PathPoint{sx, sy, 0, 0}, target, 20000, 64, &count, points);
  ASSERT_GE(count, 2u);
  EXPECT_EQ(points[count - 1].x, target.x);
  EXPECT_EQ(points[count - 1].y, target.y);
  float x = sx, y = sy, length = 0;
  bool  nearCorner = false;
  for (uint32_t i = 0; i < count; ++i) {
    EXPECT_FALSE(CrossesInside(x, y, points[i].x, points[i].y, yard)) << i;
    length += std::hypot(points[i].x - x, points[i].y - y);
    nearCorner |= std::hypot(points[i].x - yard[0], points[i].y - yard[3]) < 100;
    x = points[i].x, y = points[i].y;
  }
  EXPECT_TRUE(nearCorner);
  EXPECT_GT(length, std::hypot(target.x - sx, target.y - sy));
}

// A wall ending on the inside of an earlier horizontal wall (the yard's side
// on the terrain outline's step in the outpost): the zero-height part beyond
// its end stops at the end, so nothing links across the horizontal wall and
// the rectangle's inside, holding no seed, is not walkable.
TEST(MapPathBuild, WallEndingOnAHorizontalWallLinksNothingAcrossIt) {
  std::vector<PathSegment> segs;
  AddOutline(&segs, {0, 0, 80, 0, 80, 50, 120, 50, 120, 100, 0, 100});
  AddOutline(&segs, {20, 20, 100, 20, 100, 80, 20, 80});
  const PathBuildSeed seed = {10, 10, 0};
  CArray<uint8_t>     out;
  ASSERT_TRUE(
      PathBuildMaps(MAP_STAGE_BLOAT, 0, (uint32_t)segs.size(), segs.data(), 0, nullptr, 1, &seed, nullptr, &out));
  std::vector<DecodedMap> maps;
  ASSERT_TRUE(DecodeMaps(out.Ptr(), out.Count(), &maps));
  // No trapezoid above the wall's line (50) east of the step (80) has one
  // below it.
  for (const PathStoredTrapezoid& t : maps[0].trapezoids)
    if (t.bottomY == 50 && t.topY > 50 && t.bottomLeftX >= 80)
      EXPECT_EQ(t.below[0], 0xFFFFFFFFu) << t.bottomLeftX << ".." << t.bottomRightX;
  const std::vector<uint8_t> chunk   = WrapMaps(out.Ptr(), out.Count(), 0);
  const uint32_t             guid[4] = {1, 2, 3, 4};
  PathState*                 path    = PathCreateFromBloat(guid, (uint32_t)chunk.size(), chunk.data(), nullptr);
  ASSERT_NE(path, nullptr);
  const MathRect rect = {-1000, -1000, 1000, 1000};
  EXPECT_TRUE(PathIsWalkable(path, rect, PathPoint{10, 10, 0, 0}));
  EXPECT_TRUE(PathIsWalkable(path, rect, PathPoint{110, 90, 0, 0}));
  for (float x = 25; x < 100; x += 10)
    for (float y = 25; y < 80; y += 10)
      EXPECT_FALSE(PathIsWalkable(path, rect, PathPoint{x, y, 0, 0})) << x << ", " << y;
  PathDestroy(path);
}
