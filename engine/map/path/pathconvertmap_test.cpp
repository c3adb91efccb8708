// A stripped path chunk on the coast world of tools/worldgen, converted by
// the map core with its terrain, collision outlines and props: the real
// gathering and build from the map's data, the result imported and its
// walkable area checked against the oracle's flood of the terrain.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "base/rtl/exe/file.h"
#include "base/rtl/testing/logcapture.h"
#include "base/services/riff.h"
#include "engine/map/mapchunk.h"
#include "engine/map/mapdata.h"
#include "engine/map/maptest.h"
#include "engine/map/path.h"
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
  ChunkList chunks = Chunks(strip);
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
