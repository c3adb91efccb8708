/*
 * Checks how a map gets from disk to memory and what happens when a step fails. In the archive,
 * stream 0 holds the stripped form of a map and stream 1 the expanded form that is loaded. The
 * fixture plants bytes in these streams, calls MapLoadFile or MapRebloat, then compares stream 1,
 * the returned buffer and the captured log with the expected results. The last tests put a loaded
 * map into the current property context and read it through the map accessors.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "base/rtl/exe/file.h"
#include "base/rtl/propctx.h"
#include "engine/event/evtcontext.h"
#include "engine/map/map.h"
#include "engine/map/mapdata.h"
#include "engine/map/maptest.h"
#include "engine/map/testing/maparchive.h"

namespace {

// The outpost's files over a fresh default archive.
class MapLoadTest : public MapArchiveTest {
 protected:
  MapLoadTest() : MapArchiveTest(L"mapload_test.dat") {}
  // A failed ASSERT here leaves just this helper; the calling test is marked failed but runs on.
  void Write(uint32_t id, unsigned stream, const std::vector<uint8_t>& data) {
    HFile f = FileOpenIdStream(nullptr, id, stream, FILE_OPEN_WRITE, nullptr);
    ASSERT_TRUE(f);
    ASSERT_TRUE(FileWriteAll(f, data.data(), (uint32_t)data.size()));
    FileClose(f);
  }
  // Gives an empty vector both for a stream that cannot be opened and for one without bytes, so a
  // check with empty() cannot tell the two apart.
  std::vector<uint8_t> Read(uint32_t id, unsigned stream) {
    HFile f = FileOpenIdStream(nullptr, id, stream, FILE_OPEN_READ, nullptr);
    if (!f)
      return {};
    uint32_t    bytes = 0;
    const void* data  = FileReadAll(f, &bytes);
    // Copied out first, because the buffer is handed back through the same file handle before that
    // handle is closed.
    std::vector<uint8_t> out(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + bytes);
    if (data)
      FileFreeBuffer(f, data);
    FileClose(f);
    return out;
  }
  // Members are initialised in the order they are declared, so world must stay above name, which
  // uses its fileId.
  const WorldgenWorld& world = WorldgenGet("outpost");
  std::wstring name = WorldgenName(world.fileId);
  std::vector<uint8_t> strip = WorldgenRead("maps/bare/outpost.strip");
  std::vector<uint8_t> bloat = WorldgenRead("maps/bare/outpost.bloat");
};

// Whatever state stream 1 is in, the outcome must be the same: one logged rebuild from stream 0,
// then a stream and a buffer that both equal the reference expansion byte for byte.
TEST_F(MapLoadTest, MissingOrDamagedExpandedStreamIsRebuilt) {
  struct Case {
    const char*          what;
    bool                 write;
    std::vector<uint8_t> stream1;
  } cases[] = {
      {"absent", false, {}},
      {"empty (a write cut short)", true, {}},
      {"damaged", true, {'f', 'f', 'w', 't', 3, 1, 0, 0, 0, 9, 0, 0, 0}},
      {"stripped in its place", true, strip},
  };
  for (const Case& c : cases) {
    // The previous case left a rebuilt stream 1 behind; deleting the file makes each case start
    // from stream 0 and its own stream 1 alone.
    FileDelete(nullptr, world.fileId);
    Write(world.fileId, 0, strip);
    if (c.write)
      Write(world.fileId, 1, c.stream1);
    LogCapture   log;
    CArray<uint8_t> buffer;
    MapData*        map = MapLoadFile(name.c_str(), MAP_TYPE_CLIENT, &buffer, nullptr);
    ASSERT_TRUE(map) << c.what;
    EXPECT_EQ(map->params.guid[0], world.guid[0]);
    MapDataDestroy(map);
    EXPECT_EQ(log.Count(L"Map file '0x0927c1' failed to load.  Attempting to re-bloat."), 1) << c.what;
    EXPECT_EQ(Read(world.fileId, 1), bloat) << c.what;
    EXPECT_EQ(std::vector<uint8_t>(buffer.begin(), buffer.end()), bloat) << c.what;
    // The next open reads stream 1 directly.
    LogCapture again;
    map = MapLoadFile(name.c_str(), MAP_TYPE_CLIENT, nullptr, nullptr);
    ASSERT_TRUE(map);
    MapDataDestroy(map);
    // An empty log is the proof that the rebuilt stream was kept: another rebuild would have
    // logged its line again.
    EXPECT_TRUE(again.Lines().empty()) << c.what;
  }
}

// Here stream 0 is malformed itself, so the one rebuild cannot succeed, and it must not leave a
// stream 1 behind.
TEST_F(MapLoadTest, SecondFailureIsFinal) {
  std::vector<uint8_t> bad = WorldgenRead("malformed/params_nan.strip");
  Write(world.fileId, 0, bad);
  {
    LogCapture log;
    EXPECT_FALSE(MapLoadFile(name.c_str(), MAP_TYPE_CLIENT, nullptr, nullptr));
    EXPECT_EQ(log.Count(L"Attempting to re-bloat"), 1);
    // Matches the final error alone, since the note before the rebuild says "Map file" in front of
    // the name.
    EXPECT_EQ(log.Count(L"Map '0x0927c1' failed to load"), 1);
    EXPECT_TRUE(Read(world.fileId, 1).empty());
  }
  // Without stream 0 nothing is rebuilt either.
  LogCapture none;
  EXPECT_FALSE(MapLoadFile(WorldgenName(world.fileId + 1).c_str(), MAP_TYPE_CLIENT, nullptr, nullptr));
  EXPECT_EQ(none.Count(L"Attempting to re-bloat"), 1);
  // Two lines contain these words: the note before the rebuild and the final error.
  EXPECT_EQ(none.Count(L"failed to load"), 2);
}

// The stripped bytes that an archive file would be rebuilt from are refused in a loose file, with
// no rebuild tried; the expanded bytes under the same path load.
TEST_F(MapLoadTest, LooseFileGetsOneAttempt) {
  const char* path = "mapload_test_loose.map";
  {
    // The inner scope closes the stream, so its bytes are flushed before MapLoadFile opens the
    // path.
    std::ofstream f(path, std::ios::binary);
    f.write(reinterpret_cast<const char*>(strip.data()), (std::streamsize)strip.size());
  }
  LogCapture log;
  EXPECT_FALSE(MapLoadFile(L"mapload_test_loose.map", MAP_TYPE_CLIENT, nullptr, nullptr));
  EXPECT_EQ(log.Count(L"Attempting to re-bloat"), 0);
  EXPECT_EQ(log.Count(L"Map 'mapload_test_loose.map' failed to load"), 1);
  {
    std::ofstream f(path, std::ios::binary);
    f.write(reinterpret_cast<const char*>(bloat.data()), (std::streamsize)bloat.size());
  }
  MapData* map = MapLoadFile(L"mapload_test_loose.map", MAP_TYPE_CLIENT, nullptr, nullptr);
  EXPECT_TRUE(map);
  if (map)
    MapDataDestroy(map);
  std::remove(path);
}

// This test writes no stream, so the map can come only from the bytes already in the buffer.
TEST_F(MapLoadTest, BufferWithContentIsLoaded) {
  CArray<uint8_t> buffer;
  buffer.Add((uint32_t)bloat.size(), bloat.data());
  MapData* map = MapLoadFile(name.c_str(), MAP_TYPE_CLIENT, &buffer, nullptr);
  ASSERT_TRUE(map);
  EXPECT_EQ(map->params.guid[3], world.guid[3]);
  MapDataDestroy(map);
}

TEST_F(MapLoadTest, RebloatWritesTheExpandedStream) {
  std::vector<float> seen;
  CArray<uint8_t>    buffer;
  // A lambda passed as a plain function pointer cannot capture, so the vector that collects the
  // progress values travels through the user pointer.
  ASSERT_TRUE(MapRebloat(world.fileId, (uint32_t)strip.size(), strip.data(), &buffer,
                         [](uint32_t, void* user, float v) { static_cast<std::vector<float>*>(user)->push_back(v); },
                         &seen));
  EXPECT_EQ(Read(world.fileId, 1), bloat);
  EXPECT_EQ(std::vector<uint8_t>(buffer.begin(), buffer.end()), bloat);
  ASSERT_FALSE(seen.empty());
  EXPECT_NEAR(seen.back(), 1.0f, 1e-6);
  // The download's form: a corrupt map is refused and nothing is written.
  std::vector<uint8_t> bad = WorldgenRead("malformed/locations_tag.strip");
  // Uses the next file id, because stream 1 of world.fileId was filled above and would hide a
  // wrong write.
  EXPECT_FALSE(MapRebloat(world.fileId + 1, (uint32_t)bad.size(), bad.data()));
  EXPECT_TRUE(Read(world.fileId + 1, 1).empty());
}

TEST_F(MapLoadTest, PlaybackKeepsTheLogQuiet) {
  PropContext* previous = PropContextGet();
  PropContext* context  = PropContextCreate(PROP_CONTEXT_INTERACTIVE);
  PropContextSet(context);
  // Belongs to the context made current just above, so the playback flag set on it has to be
  // cleared before that context goes away.
  EventContext* events = EvtContextCurrent();
  ASSERT_TRUE(events);
  events->playback = true;
  std::vector<uint8_t> bad = WorldgenRead("malformed/params_nan.strip");
  Write(world.fileId, 0, bad);
  {
    LogCapture log;
    EXPECT_FALSE(MapLoadFile(name.c_str(), MAP_TYPE_CLIENT, nullptr, nullptr));
    EXPECT_EQ(log.Count(L"failed to load."), 1);  // the note before the rebuild stays
    EXPECT_EQ(log.Count(L"Map '0x0927c1' failed to load"), 0);
  }
  events->playback = false;
  PropContextSet(previous);
  PropContextDestroy(context);
}

}  // namespace

namespace {

// Three is the first value out of range. The death must come with the assertion's text, which
// gtest looks for in the dying process's error output.
TEST(MapCurrentDeathTest, StartPointTypeIsBelowThree) {
  EXPECT_DEATH(MapGetStartPointCount(3), "type < MAP_MISSION_START_TYPES");
  EXPECT_DEATH(MapGetStartPoint(3, 0), "type < MAP_MISSION_START_TYPES");
}

TEST(MapCurrent, AccessorsReadTheOpenMap) {
  PropContext* previous = PropContextGet();
  PropContext* context  = PropContextCreate(0);
  PropContextSet(context);
  MathRect rect;
  MapGetRect(&rect);
  EXPECT_EQ(rect.x1, 0.0f);  // none open
  std::vector<uint8_t> bloat = WorldgenRead("maps/bare/coast.bloat");
  MapData* map = MapDataLoad(MAP_TYPE_CLIENT, L"c", (uint32_t)bloat.size(), bloat.data(), nullptr);
  ASSERT_TRUE(map);
  // The accessors take no map argument; they find the map in this slot of the current context.
  PropSet(PROP_SLOT_MAP, map);
  MapGetRect(&rect);
  EXPECT_EQ(rect.x0, -3072.0f);
  EXPECT_EQ(rect.x1, 6144.0f);
  GrPoint3 position, facing;
  MapGetMissionStart(&position, &facing);
  EXPECT_EQ(position.x, 100.0f);
  EXPECT_EQ(facing.y, 1.0f);
  EXPECT_EQ(MapGetStartPointCount(0), 3u);
  EXPECT_EQ(MapGetStartPointCount(2), 1u);
  ASSERT_TRUE(MapGetStartPoint(2, 0));
  EXPECT_EQ(MapGetStartPoint(2, 0)->y, -2.5f);
  EXPECT_FALSE(MapGetStartPoint(1, 1));
  // Emptied before the map is destroyed, so that the slot never points to freed memory.
  PropSet(PROP_SLOT_MAP, nullptr);
  MapDataDestroy(map);
  PropContextSet(previous);
  PropContextDestroy(context);
}

}  // namespace
