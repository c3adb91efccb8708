// The named worlds' props (tools/worldgen/chunks/worldprops.py): each map's
// stripped props chunk converts to the generator's expanded chunk, and the
// expanded chunk imports as the map's load does: a house with a yard
// outline, trees, a rock and a door with an id around the world's first
// start point. The models are archive files the archive lacks: the
// conversion goes on without their outlines, so the yard's points are the
// only collision points (which only the conversion's import keeps).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "base/rtl/exe/file.h"
#include "engine/map/mapchunk.h"
#include "engine/map/maptest.h"
#include "engine/map/props.h"
#include "engine/map/testing/maparchive.h"

namespace {

using Bytes = std::vector<uint8_t>;

uint32_t Get32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | (uint32_t)p[3] << 24; }

// A chunk of a map file (empty when it has none).
Bytes Chunk(const Bytes& file, uint32_t id) {
  for (size_t at = 5; at + 8 <= file.size();) {
    const uint32_t cid = Get32(&file[at]), size = Get32(&file[at + 4]);
    if (at + 8 + size > file.size())
      break;
    if (cid == id)
      return Bytes(file.begin() + at + 8, file.begin() + at + 8 + size);
    at += 8 + size;
  }
  return {};
}

// The string pack of a dependency chunk (a signature and a version, then
// UTF-16 names each ended by a zero), ended by an empty name.
std::vector<wchar_t> Pack(const Bytes& deps) {
  std::vector<wchar_t> pack;
  for (size_t at = 5; at + 2 <= deps.size(); at += 2)
    pack.push_back((wchar_t)(deps[at] | deps[at + 1] << 8));
  pack.push_back(0);
  return pack;
}

const WorldgenStart& StartOf(const char* world) {
  for (const WorldgenStart& s : kWorldgenStarts)
    if (!strcmp(s.name, world))
      return s;
  return kWorldgenStarts[0];
}

class PropsWorld : public MapArchiveTest {
 protected:
  PropsWorld() : MapArchiveTest(L"propsworld_test.arc") {}
};

const char* const kWorldsWithProps[] = {"outpost", "outpost_dest", "coast", "zones"};

TEST_F(PropsWorld, EachWorldsChunkConvertsToTheGeneratorsExpansion) {
  for (const char* world : kWorldsWithProps) {
    SCOPED_TRACE(world);
    const Bytes strip = WorldgenRead(std::string("maps/") + world + ".strip");
    const Bytes bloat = WorldgenRead(std::string("maps/") + world + ".bloat");
    const Bytes chunk = Chunk(strip, MapChunkId(MAP_CHUNK_PROPS, MAP_CHUNK_TYPE_DATA, MAP_STAGE_STRIP));
    const Bytes deps  = Chunk(strip, MapChunkId(MAP_CHUNK_PROPS, MAP_CHUNK_TYPE_DEPS, MAP_STAGE_STRIP));
    ASSERT_FALSE(chunk.empty());
    ASSERT_FALSE(deps.empty());
    EXPECT_EQ(Chunk(bloat, MapChunkId(MAP_CHUNK_PROPS, MAP_CHUNK_TYPE_DEPS, MAP_STAGE_BLOAT)), deps);
    const std::vector<wchar_t> pack = Pack(deps);
    CMsProgress                progress;
    MsProgressInit(&progress, nullptr, nullptr);
    CArray<uint8_t> out;
    LogCapture      log;
    ASSERT_TRUE(PropsBloat((uint32_t)chunk.size(), chunk.data(), pack.data(), &progress, &out));
    EXPECT_EQ(Bytes(out.begin(), out.end()),
              Chunk(bloat, MapChunkId(MAP_CHUNK_PROPS, MAP_CHUNK_TYPE_DATA, MAP_STAGE_BLOAT)));
    // The conversion's import keeps the collision points: the yard's.
    const WorldgenStart& start = StartOf(world);
    Props* props =
        PropsCreateFromData(MathRect{-24576, -24576, 24576, 24576}, out.Count(), out.Ptr(), pack.data(), true);
    ASSERT_TRUE(props);
    CArray<PropCollisionPoint> points;
    CArray<GrPoint2>           portals;
    PropsGetCollisionPoints(props, &points, &portals);
    ASSERT_EQ(points.Count(), std::size(kWorldgenPropsYard));
    for (uint32_t i = 0; i < points.Count(); ++i) {
      EXPECT_EQ(points[i].x, (float)start.x + kWorldgenProps[0].dx + kWorldgenPropsYard[i][0]) << i;
      EXPECT_EQ(points[i].y, (float)start.y + kWorldgenProps[0].dy + kWorldgenPropsYard[i][1]) << i;
      EXPECT_EQ(points[i].plane, 0u) << i;
      EXPECT_EQ(points[i].flags, i + 1 == points.Count() ? 0x02u : 0u) << i;
    }
    EXPECT_TRUE(portals.IsEmpty());
    PropsDestroy(props);
    // One note for each model file the archive lacks.
    for (uint32_t id : std::set<uint32_t>{kWorldgenProps[0].fileId, kWorldgenProps[1].fileId, kWorldgenProps[4].fileId,
                                          kWorldgenProps[5].fileId}) {
      char line[64];
      snprintf(line, sizeof line, "Prop FileExists: %08x", id);
      EXPECT_EQ(log.Count(std::wstring(line, line + strlen(line)).c_str()), 1) << id;
    }
  }
}

// The map's load hands the expanded chunk and its string pack to the import,
// without the collision points.
TEST_F(PropsWorld, EachWorldsExpandedChunkImports) {
  for (const char* world : kWorldsWithProps) {
    SCOPED_TRACE(world);
    const WorldgenStart& start = StartOf(world);
    const WorldgenWorld& w     = WorldgenGet(world);
    const Bytes          bloat = WorldgenRead(std::string("maps/") + world + ".bloat");
    const Bytes chunk = Chunk(bloat, MapChunkId(MAP_CHUNK_PROPS, MAP_CHUNK_TYPE_DATA, MAP_STAGE_BLOAT));
    const std::vector<wchar_t> pack =
        Pack(Chunk(bloat, MapChunkId(MAP_CHUNK_PROPS, MAP_CHUNK_TYPE_DEPS, MAP_STAGE_BLOAT)));
    Props* props = PropsCreateFromData(MathRect{w.rect[0], w.rect[1], w.rect[2], w.rect[3]}, (uint32_t)chunk.size(),
                                       chunk.data(), pack.data(), false);
    ASSERT_TRUE(props);
    ASSERT_EQ(PropsGetCount(props), std::size(kWorldgenProps));
    CArray<PropPlacement> placements;
    PropsGetPlacements(props, &placements);
    ASSERT_EQ(placements.Count(), std::size(kWorldgenProps));
    for (uint32_t i = 0; i < placements.Count(); ++i) {
      const WorldgenProp&  p = kWorldgenProps[i];
      const PropPlacement& q = placements[i];
      EXPECT_EQ(std::wstring(q.fileName), WorldgenName(p.fileId)) << i;
      EXPECT_EQ(q.id, i == kWorldgenPropsDoor[1] ? kWorldgenPropsDoor[0] : 0xFFFFFFFFu) << i;
      EXPECT_EQ(q.position.x, (float)start.x + p.dx) << i;
      EXPECT_EQ(q.position.y, (float)start.y + p.dy) << i;
      // Scale code c gives c * 1.9921875 / 256 + 1 / 128; the yaw byte turns
      // the forward vector about the vertical.
      EXPECT_FLOAT_EQ(q.scale, p.scale * 1.9921875f / 256 + 1.0f / 128) << i;
      const double yaw = p.yaw * 2 * 3.14159265358979 / 256;
      EXPECT_NEAR(q.forward.x, std::sin(yaw), 1e-6) << i;
      EXPECT_NEAR(q.forward.y, std::cos(yaw), 1e-6) << i;
      EXPECT_NEAR(q.up.z, -1.0, 1e-6) << i;
    }
    EXPECT_EQ(PropsFindById(props, kWorldgenPropsDoor[0]), (int32_t)kWorldgenPropsDoor[1]);
    CArray<PropCollisionPoint> points;
    PropsGetCollisionPoints(props, &points, nullptr);
    EXPECT_TRUE(points.IsEmpty());
    PropsDestroy(props);
  }
}

}  // namespace
