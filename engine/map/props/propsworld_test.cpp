// The named worlds' props (tools/worldgen/chunks/worldprops.py): each map's
// stripped props chunk converts to the generator's expanded chunk, and the
// expanded chunk imports as the map's load does: a house with a yard
// outline, trees, a rock and a door with an id around the world's first
// start point. The models are the world pack's stored model files
// (worldprops/): stored in the archive as the download stores them, their
// outlines join the yard's (the generator's expansion); missing from the
// archive, the conversion goes on without them and the yard's points are
// the only collision points (which only the conversion's import keeps).
// Each stored model loads through the model loader with its cylinder.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "base/rtl/exe/file.h"
#include "base/rtl/testing/logcapture.h"
#include "engine/gr/grtest.h"
#include "engine/map/mapchunk.h"
#include "engine/map/maptest.h"
#include "engine/map/props.h"
#include "engine/map/testing/maparchive.h"
#include "engine/model/model.h"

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

// The world pack's prop files (worldprops/manifest): "model ID" and
// "texture ID" lines in pack order.
std::vector<std::pair<std::string, uint32_t>> PropFiles() {
  const Bytes m = WorldgenRead("worldprops/manifest");
  std::istringstream lines(std::string(m.begin(), m.end()));
  std::vector<std::pair<std::string, uint32_t>> out;
  std::string kind;
  uint32_t id = 0;
  while (lines >> kind >> id)
    out.push_back({kind, id});
  return out;
}

// Writes stream 0 of an archive file.
void Store(HArchive archive, uint32_t id, const Bytes& data) {
  HFile f = FileOpenIdStream(archive, id, 0, FILE_OPEN_WRITE, nullptr);
  ASSERT_TRUE(f);
  EXPECT_TRUE(FileWriteAll(f, data.data(), (uint32_t)data.size()));
  FileClose(f);
}

Bytes Stream(HArchive archive, uint32_t id, unsigned stream) {
  Bytes out;
  if (HFile f = FileOpenIdStream(archive, id, stream, FILE_OPEN_READ, nullptr)) {
    uint32_t    bytes = 0;
    const void* data  = FileReadAll(f, &bytes);
    if (data) {
      out.assign((const uint8_t*)data, (const uint8_t*)data + bytes);
      FileFreeBuffer(f, data);
    }
    FileClose(f);
  }
  return out;
}

class PropsWorld : public MapArchiveTest {
 protected:
  PropsWorld() : MapArchiveTest(L"propsworld_test.arc") {}
  // The pack's prop models and textures, stored as served.
  void StoreProps() {
    const auto files = PropFiles();
    ASSERT_EQ(files.size(), 2 * std::size(kWorldgenPropModels));
    for (const auto& f : files)
      Store(Archive(), f.second, WorldgenRead("worldprops/" + std::to_string(f.second) + ".s0"));
  }
};

const char* const kWorldsWithProps[] = {"outpost", "outpost_dest", "coast", "zones"};

// With the models in the archive the conversion gives the generator's
// expansion; the first conversion expands each stored model's collision
// stream, the generator's.
TEST_F(PropsWorld, EachWorldsChunkConvertsToTheGeneratorsExpansion) {
  StoreProps();
  ASSERT_FALSE(HasFatalFailure());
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
    EXPECT_EQ(log.Count(L"Prop FileExists"), 0);
    // The house's yard comes first, then the models' outlines.
    const WorldgenStart& start = StartOf(world);
    Props* props =
        PropsCreateFromData(MathRect{-24576, -24576, 24576, 24576}, out.Count(), out.Ptr(), pack.data(), true);
    ASSERT_TRUE(props);
    CArray<PropCollisionPoint> points;
    PropsGetCollisionPoints(props, &points, nullptr);
    ASSERT_GT(points.Count(), std::size(kWorldgenPropsYard));
    for (uint32_t i = 0; i < std::size(kWorldgenPropsYard); ++i) {
      EXPECT_EQ(points[i].x, (float)start.x + kWorldgenProps[0].dx + kWorldgenPropsYard[i][0]) << i;
      EXPECT_EQ(points[i].y, (float)start.y + kWorldgenProps[0].dy + kWorldgenPropsYard[i][1]) << i;
    }
    PropsDestroy(props);
  }
  for (uint32_t id : kWorldgenPropModels) {
    SCOPED_TRACE(id);
    const Bytes want = WorldgenRead("worldprops/" + std::to_string(id) + ".s11");
    ASSERT_FALSE(want.empty());
    EXPECT_TRUE(Stream(Archive(), id, 11) == want);
  }
}

// The models missing from the archive: no outlines, one note for
// each model file; the yard's points alone.
TEST_F(PropsWorld, EachWorldsChunkConvertsWithoutItsModels) {
  for (const char* world : kWorldsWithProps) {
    SCOPED_TRACE(world);
    const Bytes strip = WorldgenRead(std::string("maps/") + world + ".strip");
    const Bytes chunk = Chunk(strip, MapChunkId(MAP_CHUNK_PROPS, MAP_CHUNK_TYPE_DATA, MAP_STAGE_STRIP));
    const std::vector<wchar_t> pack =
        Pack(Chunk(strip, MapChunkId(MAP_CHUNK_PROPS, MAP_CHUNK_TYPE_DEPS, MAP_STAGE_STRIP)));
    ASSERT_FALSE(chunk.empty());
    CMsProgress progress;
    MsProgressInit(&progress, nullptr, nullptr);
    CArray<uint8_t> out;
    LogCapture      log;
    ASSERT_TRUE(PropsBloat((uint32_t)chunk.size(), chunk.data(), pack.data(), &progress, &out));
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
    for (uint32_t id : kWorldgenPropModels) {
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

// Each stored prop model, expanded from the archive, loads through the model
// loader with its own cylinder (the placeholder's is 36 wide) and no failure.
struct PropsWorldModels : GrFixture {
  HArchive archive = nullptr;
  void     SetUp() override {
    GrFixture::SetUp();
    Create();
    FileDeletePath(L"propsworld_models.arc", nullptr);
    archive = ArchiveFileOpen(L"propsworld_models.arc", FILE_OPEN_READ | FILE_OPEN_WRITE, nullptr, nullptr);
    ASSERT_TRUE(archive);
    FileSetDefaultArchive(archive);
  }
  void TearDown() override {
    ModelShutdown();
    FileSetDefaultArchive(nullptr);
    FileClose(archive);
    FileDeletePath(L"propsworld_models.arc", nullptr);
    GrFixture::TearDown();
  }
};

TEST_F(PropsWorldModels, EachStoredModelLoadsWithItsCylinder) {
  for (const auto& f : PropFiles())
    Store(archive, f.second, WorldgenRead("worldprops/" + std::to_string(f.second) + ".s0"));
  for (uint32_t i = 0; i < std::size(kWorldgenPropModels); ++i) {
    const uint32_t id = kWorldgenPropModels[i];
    SCOPED_TRACE(id);
    LogCapture log;
    HModel     model = ModelCreate(WorldgenName(id).c_str(), GrPoint3{0, 0, 0}, 0, nullptr);
    ASSERT_TRUE(model);
    EXPECT_TRUE(ModelIsValid(model));
    float radius = 0, top = 0;
    ModelGetBoundCylinder(model, 0, &radius, &top, nullptr);
    EXPECT_EQ(radius, kWorldgenPropCylinders[i][0]);
    EXPECT_EQ(top, kWorldgenPropCylinders[i][1]);
    EXPECT_EQ(log.Count(L"Model: load failed"), 0) << LogCapture::Line(0);
    EXPECT_EQ(log.Count(L"could not be"), 0);
    HandleClose(model);
  }
}

}  // namespace
