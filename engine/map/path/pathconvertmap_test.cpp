// A stripped path chunk on the coast world of tools/worldgen, converted by
// the map core with its terrain, collision outlines and props: the real
// gathering from the map's data.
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

TEST_F(MapPathConvert, CoastPathChunkReachesTheGathering) {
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
  // The coast's terrain samples all exceed 40 within two cells of any
  // point (the height rule blocks such triangles), so the start point's
  // region is its own cell, whose outline is too small to keep: the
  // gathering finds no outline and the conversion fails, logged.
  CArray<uint8_t> out;
  LogCapture      log;
  EXPECT_FALSE(MapDataConvert(L"m", (uint32_t)file.size(), file.data(), MAP_TYPE_CLIENT, MAP_STAGE_BLOAT, nullptr,
                              &out));
  EXPECT_EQ(log.Count("Path: the terrain has no walkable outline around its start points"), 1);
  EXPECT_EQ(log.Count("Path: Failed to convert data (segments)."), 1);
}
