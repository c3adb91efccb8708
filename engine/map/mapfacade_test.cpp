// The map facade over the recording graphics back end and doubles of its
// neighbours (mapfacadetest.h): opening, replacing and closing, the update's
// order, the render passes, preferences, and the queries.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "base/rtl/exe/file.h"
#include "base/rtl/propctx.h"
#include "engine/gr/grtest.h"
#include "engine/map/map.h"
#include "engine/map/mapdata.h"
#include "engine/map/mapdoubles.h"
#include "engine/map/mapfacadetest.h"
#include "engine/map/mapquery.h"
#include "engine/map/maptables.h"
#include "engine/map/maptest.h"
#include "engine/map/pathengine.h"

namespace {

using Strings = std::vector<std::string>;

// Stand-ins for the map members of modules not built yet: the facade only
// hands them to the doubles.
int s_fake[6];
// Turns slot i, 0 to 5, into a distinct non-null address of any type. Such a pointer may be
// compared or handed to a double, but reading through it would treat an int as that object.
template <typename T>
T* Fake(int i) {
  return reinterpret_cast<T*>(&s_fake[i]);
}

// Each test runs with its own archive file, property context and freshly reset doubles. Tests that
// need the later modules call Furnish after opening a map; TearDown then swaps the real members
// back before the map is closed.
class MapFacadeTest : public GrFixture {
 protected:
  // The order matters: the archive must be the default before the worlds are written, and the
  // context must be current before a test opens a map, because the map is stored in the current
  // context.
  void SetUp() override {
    GrFixture::SetUp();
    Create();
    // Removes a file left behind by a run that ended before its TearDown; normally there is none,
    // so the result is not checked.
    FileDeletePath(kPath, nullptr);
    archive = ArchiveFileOpen(kPath, FILE_OPEN_READ | FILE_OPEN_WRITE, nullptr, nullptr);
    ASSERT_TRUE(archive);
    // From here on opens with a null archive, such as those in Write, go to this file.
    FileSetDefaultArchive(archive);
    for (const char* w : {"outpost", "coast"}) {
      // Each world has two streams under one file id: the strip data in stream 0 and the bloat
      // data in stream 1.
      Write(WorldgenGet(w).fileId, 0, WorldgenRead(std::string("maps/bare/") + w + ".strip"));
      Write(WorldgenGet(w).fileId, 1, WorldgenRead(std::string("maps/bare/") + w + ".bloat"));
    }
    // Remembered so that TearDown can make it current again before the test's own context is
    // destroyed.
    previous = PropContextGet();
    context  = PropContextCreate(PROP_CONTEXT_INTERACTIVE);
    PropContextSet(context);
    FacadeDoubles::Reset();
    MapDoublesGet() = MapDoubles{};
    // With this on, the map gets its terrain, path, props and sight objects; a test that wants a
    // bare map switches it off before opening one.
    MapDoublesGet().on = true;
    // Preferences outlive both the map and the doubles' state, so an earlier test's values are
    // overwritten here.
    for (uint32_t p = 0; p < 3; ++p)
      MapSetPref(p, 0);
  }
  void TearDown() override {
    // The facade remembers this setting, and raising it again is ignored. Left on, it would make
    // the next test's first raise do nothing.
    MapSetPref(MAP_PREF_NO_LOD, 0);
    // The map's own environment goes back in place of the stand-in.
    if (MapData* m = Map(); m && m->environment == Fake<Environment>(0))
      m->environment = s_environment;
    // Each member is put back just when the fake is still in place. A map that was never
    // furnished, or one that replaced a furnished one, keeps what it has. MapClose must not meet a
    // fake, since it would be treated as a real object.
    if (MapData* m = Map(); m && m->shore == Fake<Shore>(2))
      m->shore = s_shore;
    if (MapData* m = Map(); m && m->water == Fake<MapWater>(1))
      m->water = s_water;
    if (MapData* m = Map(); m && m->occluders == Fake<Occluders>(5))
      m->occluders = s_occluders;
    if (MapData* m = Map(); m && m->sound == Fake<MapSound>(3))
      m->sound = s_sound;
    // Furnish does not save this member, so it is cleared instead of restored.
    if (MapData* m = Map(); m && m->overlays == Fake<MapOverlayList>(4))
      m->overlays = nullptr;
    // The map goes while its context is still current; afterwards the old context is made current
    // before the test's own is destroyed.
    MapClose();
    PropContextSet(previous);
    PropContextDestroy(context);
    // The default is cleared before the handle is closed, so that no lookup can reach a closed
    // archive.
    FileSetDefaultArchive(nullptr);
    FileClose(archive);
    FileDeletePath(kPath, nullptr);
    MapDoublesGet() = MapDoubles{};
    GrFixture::TearDown();
  }
  // Writes a whole stream into the default archive. The fatal assertions leave this helper but not
  // the calling test, so after a failed write the test goes on and fails later as well.
  void Write(uint32_t id, unsigned stream, const std::vector<uint8_t>& data) {
    HFile f = FileOpenIdStream(nullptr, id, stream, FILE_OPEN_WRITE, nullptr);
    ASSERT_TRUE(f);
    ASSERT_TRUE(FileWriteAll(f, data.data(), (uint32_t)data.size()));
    FileClose(f);
  }
  // Takes the short name of a generated world and opens it by the name made from its file id.
  // Opening while a map is open replaces that map.
  bool Open(const char* world) { return MapOpen(WorldgenName(WorldgenGet(world).fileId).c_str(), nullptr, nullptr); }
  // Looks in the current context, so it gives null both when nothing is open and when the open map
  // belongs to another context.
  static MapData* Map() { return static_cast<MapData*>(PropGet(PROP_SLOT_MAP)); }
  // Gives the open map every later module's member.
  static void Furnish() {
    // Needs an open map, as the pointer is not checked. Call it once per map: a second call would
    // save the fakes over the real members, and TearDown could not restore them.
    MapData* m     = Map();
    s_environment  = m->environment;
    m->environment = Fake<Environment>(0);
    s_water        = m->water;
    m->water       = Fake<MapWater>(1);
    s_shore        = m->shore;
    m->shore       = Fake<Shore>(2);
    s_sound        = m->sound;
    m->sound       = Fake<MapSound>(3);
    // The fakes make the facade call every module's double, so the recorded lists show complete
    // sequences.
    m->overlays    = Fake<MapOverlayList>(4);
    s_occluders    = m->occluders;
    m->occluders   = Fake<Occluders>(5);
  }
  // Runs one update with a fixed time step and up along -z, for tests that do not care about the
  // returned direction. Heights above ground are therefore negative z.
  static void Update(const GrPoint3& eye, const GrPoint3& target) {
    GrPoint3 direction;
    MapUpdate(0.1f, eye, target, GrPoint3{0, 0, -1}, &direction);
  }

  static constexpr const wchar_t* kPath = L"mapfacade_test.dat";
  // Static because Furnish is. They hold the real members between Furnish and TearDown and are
  // overwritten by the next Furnish.
  static inline Environment*      s_environment = nullptr;
  static inline Shore*            s_shore       = nullptr;
  static inline Occluders*        s_occluders   = nullptr;
  static inline MapSound*         s_sound       = nullptr;
  static inline MapWater*         s_water       = nullptr;
  PropContext* previous = nullptr;
  PropContext* context  = nullptr;
  HArchive     archive  = nullptr;
};

// The two worlds differ in size, 6144 against 3072 at the right edge, so the rectangle shows which
// of them is open.
TEST_F(MapFacadeTest, OpenReplaceClose) {
  EXPECT_FALSE(MapIsCreated());
  ASSERT_TRUE(Open("coast"));
  ASSERT_TRUE(MapIsCreated());
  MathRect rect;
  MapGetRect(&rect);
  EXPECT_EQ(rect.x1, 6144.0f);
  EXPECT_EQ(FacadeDoubles::Calls("MapVis"), Strings{"MapVisReset"});
  // The replacement exists before the old map goes.
  MapDoublesGet().calls.clear();
  ASSERT_TRUE(Open("outpost"));
  MapGetRect(&rect);
  EXPECT_EQ(rect.x1, 3072.0f);
  const std::vector<std::string>& calls = MapDoublesGet().calls;
  // Gives the position of the first matching call, or the size of the list if there is none.
  auto firstOf = [&](const std::string& what) { return std::find(calls.begin(), calls.end(), what) - calls.begin(); };
  // Without this check a missing destroy would get the list's size as its position, and the order
  // test below would pass for the wrong reason.
  ASSERT_LT(firstOf("TerrainDestroy"), (long)calls.size());
  EXPECT_LT(firstOf("TerrainCreate"), firstOf("TerrainDestroy"));
  FacadeDoubles::Reset();
  MapClose();
  EXPECT_FALSE(MapIsCreated());
  // Closing shuts visibility down first and then fades the sound out over the 500 passed to
  // SndStopAll.
  EXPECT_EQ(FacadeDoubles::Get().calls, (Strings{"MapVisShutdown", "SndStopAll 500"}));
  size_t destroyed = MapDoublesGet().calls.size();
  MapClose();  // nothing open: nothing more destroyed
  EXPECT_EQ(MapDoublesGet().calls.size(), destroyed);
}

TEST_F(MapFacadeTest, MapDiesWithItsContext) {
  PropContext* other = PropContextCreate(PROP_CONTEXT_INTERACTIVE);
  PropContextSet(other);
  ASSERT_TRUE(Open("outpost"));
  // Cleared after opening, so that the count at the end covers just what destroying the context
  // causes.
  MapDoublesGet().calls.clear();
  // The context that owns the map must not be current while it is destroyed; this also lets the
  // next line show that maps are looked up per context.
  PropContextSet(context);
  EXPECT_FALSE(MapIsCreated());  // the map belongs to the other context
  PropContextDestroy(other);
  // Exactly one: none would mean a leaked map, two a map destroyed twice.
  EXPECT_EQ(std::count(MapDoublesGet().calls.begin(), MapDoublesGet().calls.end(), "TerrainDestroy"), 1);
}

TEST_F(MapFacadeTest, DamagedFileGivesTheDefaultMap) {
  Write(600010, 0, WorldgenRead("malformed/params_nan.strip"));
  std::vector<float> progress;
  LogCapture      log;
  // The callback captures nothing, so it converts to a plain function pointer; the vector travels
  // through the user argument instead.
  ASSERT_TRUE(MapOpen(WorldgenName(600010).c_str(),
                      [](uint32_t, void* user, float v) { static_cast<std::vector<float>*>(user)->push_back(v); },
                      &progress));
  ASSERT_TRUE(MapIsCreated());
  MathRect rect;
  MapGetRect(&rect);
  // The fallback map is a square around the origin, 3072 to each side, whatever the damaged file
  // said about its size.
  EXPECT_EQ((std::vector<float>{rect.x0, rect.y0, rect.x1, rect.y1}),
            (std::vector<float>{-3072, -3072, 3072, 3072}));
  // The log names the file by its id in six hex digits: 600010 is 0x0927ca.
  EXPECT_EQ(log.Count(L"Map '0x0927ca' failed to load"), 1);
  EXPECT_EQ(log.Count(L"Creating default map"), 1);
  EXPECT_FALSE(progress.empty());
}

TEST_F(MapFacadeTest, NoOpenMapAnswersNeutralValues) {
  LogCapture log;
  // The second round asks everything again, so an accessor that logged on each call would exceed
  // the limits checked after the loop.
  for (int round = 0; round < 2; ++round) {
    // The outputs start with non-zero values here and below, so a zero afterwards proves that the
    // call wrote it.
    MathRect rect{1, 2, 3, 4};
    MapGetRect(&rect);
    EXPECT_EQ(rect.x0, 0.0f);
    EXPECT_EQ(rect.x1, 0.0f);
    GrPoint3 position{1, 1, 1}, facing{1, 1, 1};
    MapGetMissionStart(&position, &facing);
    EXPECT_EQ(position.z, 0.0f);
    EXPECT_EQ(facing.y, 0.0f);
    EXPECT_EQ(MapGetWaterLevel(), 0.0f);
    EXPECT_EQ(MapEnvGetValue(), 0u);
    EXPECT_EQ(MapGetStartPointCount(0), 0u);
    EXPECT_FALSE(MapGetStartPoint(0, 0));
    EXPECT_EQ(MapGetMissionId(), 0u);
    GrPoint3 direction;
    MapUpdate(0, GrPoint3{0, 0, 0}, GrPoint3{1, 0, 0}, GrPoint3{0, 0, -1}, &direction);
    CArray<HGrModel> models;
    uint32_t         clear = 7, colour = 0;
    MapRender(0, &models, nullptr, &clear, &colour);
    EXPECT_EQ(clear, 0u);
    // These calls have no result to check; the test asks that they return without a map and with
    // null arguments.
    MapRenderReflection(0, 0, nullptr);
    MapRenderToTarget(GrPoint3{0, 0, 0}, GrPoint3{1, 0, 0}, GrPoint3{0, 0, -1}, nullptr);
  }
  // Each accessor logs once a process (earlier tests may have had their
  // line), however often it was asked.
  EXPECT_LE(log.Count(L"MapGetRect without an open map"), 1);
  EXPECT_LE(log.Count(L"MapGetMissionStart without an open map"), 1);
  EXPECT_LE(log.Count(L"start points without an open map"), 1);
  // This shorter text also matches the lines counted above, so six is the limit for all accessors
  // together.
  EXPECT_LE(log.Count(L"without an open map"), 6);
}

TEST_F(MapFacadeTest, UpdateRunsItsStepsInOrder) {
  ASSERT_TRUE(Open("outpost"));
  Furnish();
  FacadeDoubles::Get().waterLevel = 25;
  FacadeDoubles::Get().visChanged = 1;
  FacadeDoubles::Get().waterKind  = 3;
  EXPECT_EQ(MapEnvGetValue(), 3u);  // the environment's water kind
  // The device's reset count may be above 0 already, so the test compares with this starting
  // value.
  uint32_t resets                 = GrDeviceGetResetCount(nullptr);
  FacadeDoubles::Get().calls.clear();
  GrPoint3 direction;
  // From eye to target is (300, 400, 0) with length 500, hence the direction (0.6, 0.8, 0).
  MapUpdate(0.1f, GrPoint3{0, 0, -300}, GrPoint3{300, 400, -300}, GrPoint3{0, 0, -1}, &direction);
  // Normalised with the fast square root.
  EXPECT_NEAR(direction.x, 0.6f, 2e-3f);
  EXPECT_NEAR(direction.y, 0.8f, 2e-3f);
  // The water level of 25 reaches the visibility grid as height -25, because up is -z.
  // MapVisSetAllVisible appears on this first update alone, and the overlays are marked dirty at
  // the end because the camera is new.
  EXPECT_EQ(FacadeDoubles::Get().calls,
            (Strings{"MapSoundUpdate", "EnvUpdate", "ShoreUpdate", "MapVisUpdate -25", "MapVisSetAllVisible",
                     "TerrainSetLighting", "ShoreSetLighting", "TerrainUpdate 1", "PropsUpdate", "ZonesUpdate",
                     "SndSetListener", "SndUpdate", "MapOverlayMarkAllDirty"}));
  EXPECT_EQ(GrDeviceGetResetCount(nullptr), resets + 1);
  // The same camera again: the overlays stay clean, everything else runs;
  // the stored camera and a visibility change give the terrain flag 0.
  FacadeDoubles::Get().calls.clear();
  MapUpdate(0.1f, GrPoint3{0, 0, -300}, GrPoint3{300, 400, -300}, GrPoint3{0, 0, -1}, &direction);
  // visChanged is still 1 here, so the missing MapVisSetAllVisible and MapOverlayMarkAllDirty come
  // from the camera already being stored and unmoved.
  EXPECT_EQ(FacadeDoubles::Get().calls,
            (Strings{"MapSoundUpdate", "EnvUpdate", "ShoreUpdate", "MapVisUpdate -25", "TerrainSetLighting",
                     "ShoreSetLighting", "TerrainUpdate 0", "PropsUpdate", "ZonesUpdate", "SndSetListener",
                     "SndUpdate"}));
  EXPECT_EQ(GrDeviceGetResetCount(nullptr), resets + 1);  // once per map
  // The developer view draws its debug image at the end of the update.
  MapSetPref(MAP_PREF_VIS_DEBUG, 1);
  // The call list was not cleared, which is fine because just its last entry is checked.
  Update(GrPoint3{0, 0, -300}, GrPoint3{300, 400, -300});
  EXPECT_EQ(FacadeDoubles::Get().calls.back(), "MapVisRenderDebug");
  MapSetPref(MAP_PREF_VIS_DEBUG, 0);
}

TEST_F(MapFacadeTest, ListenerStandsAtMost360UnitsFromTheTarget) {
  ASSERT_TRUE(Open("outpost"));
  // Traced with the limit of 360: an eye 1000 away puts the listener 360 from the target on the
  // line to the eye; at 200 it stays at the eye, and 360 is the boundary. In cinematic mode the
  // limit does not apply and the listener stays at 1000.
  struct Case {
    float    distance;
    bool     cinematic;
    GrPoint3 listener;  // the target is the origin, the eye on +x
  } cases[] = {{1000, false, {360, 0, 0}}, {200, false, {200, 0, 0}}, {360, false, {360, 0, 0}},
               {1000, true, {1000, 0, 0}}};
  for (const Case& c : cases) {
    if (c.cinematic)
      MapBeginCinematic();
    Update(GrPoint3{c.distance, 0, 0}, GrPoint3{0, 0, 0});
    GrPoint3 l = FacadeDoubles::Get().listener;
    // The tolerance is wider here than for y, because x comes out of a normalised direction
    // multiplied by the distance.
    EXPECT_NEAR(l.x, c.listener.x, 0.05f) << c.distance << " " << c.cinematic;
    EXPECT_NEAR(l.y, 0, 1e-3f);
    // Runs for the other cases too, so ending a cinematic that was never begun must do no harm.
    MapEndCinematic();
  }
}

TEST_F(MapFacadeTest, CinematicModeSwitchesTheModules) {
  ASSERT_TRUE(Open("outpost"));
  Furnish();
  FacadeDoubles::Get().calls.clear();
  MapBeginCinematic();
  // Layer 0 of the map sound goes quiet while layer 1 stays on. The streaming of props and zones
  // is switched off along with the occlusion fade.
  EXPECT_EQ(FacadeDoubles::Get().calls, (Strings{"TerrainSetBudget 1", "PropsSetStreaming 0", "PropsEnableOcclusionFade 0",
                                                 "ZonesSetStreaming 0",
                                                 "MapSoundSetEnabled 0 0", "MapSoundSetEnabled 1 1"}));
  FacadeDoubles::Get().calls.clear();
  MapEndCinematic();
  // Ending is not a plain mirror of beginning: it also sends TerrainEnableUpdate 1, which has no
  // counterpart in the list above.
  EXPECT_EQ(FacadeDoubles::Get().calls,
            (Strings{"TerrainSetBudget 0", "TerrainEnableUpdate 1", "PropsSetStreaming 1",
                     "PropsEnableOcclusionFade 1", "ZonesSetStreaming 1",
                     "MapSoundSetEnabled 0 1", "MapSoundSetEnabled 1 1"}));
}

TEST_F(MapFacadeTest, MainPassCollectsInOrder) {
  ASSERT_TRUE(Open("outpost"));
  Furnish();
  // The facade learns about the reflection from MapVisUpdate, so this must be set before the
  // update, not just before the render.
  FacadeDoubles::Get().visReflection = 1;
  MapSetPref(MAP_PREF_VIS_DEBUG, 1);
  Update(GrPoint3{0, 0, -300}, GrPoint3{300, 400, -300});
  FacadeDoubles::Get().calls.clear();
  CArray<HGrModel> models, extra;
  uint32_t         clear = 0, colour = 0;
  MapRender(0.1f, &models, &extra, &clear, &colour);
  // The order is part of the contract. The shore and water entries depend on the visible
  // reflection, and the two MapVisAdd entries on the debug preference. Light zone 2 is selected
  // near the end and zone 0 put back after it.
  EXPECT_EQ(FacadeDoubles::Get().calls,
            (Strings{"PropsRender 0 1", "ZonesRender 0", "MapOverlayRenderAll", "TerrainRender 0", "ShoreRender",
                     "MapVisAddDebugBoxes", "PathDebugCollectModel", "OccludersAddDebugModels", "OccludersGather",
                     "EnvRender", "MapWaterAddToRenderList", "EnvSelectLightZone 2", "EnvSelectLightZone 0",
                     "MapVisAddDebugQuad"}));
  EXPECT_EQ(clear, 1u);
  // The haze colour 0x00123456 comes back with its alpha byte filled in.
  EXPECT_EQ(colour, 0xFF123456u);
  // No reflection visible: no shore, no water, no clear.
  MapSetPref(MAP_PREF_VIS_DEBUG, 0);
  FacadeDoubles::Get().visReflection = 0;
  // A new update is needed for the facade to notice that the reflection is gone; changing the
  // double's state alone would leave the old flag in force.
  Update(GrPoint3{0, 0, -300}, GrPoint3{300, 400, -300});
  FacadeDoubles::Get().calls.clear();
  MapRender(0.1f, &models, nullptr, &clear, &colour);
  // The second number of PropsRender is 0 now because no extra list was passed. The debug models
  // of path and occluders are asked for even without the debug preference.
  EXPECT_EQ(FacadeDoubles::Get().calls,
            (Strings{"PropsRender 0 0", "ZonesRender 0", "MapOverlayRenderAll", "TerrainRender 0", "PathDebugCollectModel",
                     "OccludersAddDebugModels", "OccludersGather", "EnvRender", "EnvSelectLightZone 2",
                     "EnvSelectLightZone 0"}));
  EXPECT_EQ(clear, 0u);
}

TEST_F(MapFacadeTest, ReflectionPassFollowsPreferenceAndWaterFlags) {
  ASSERT_TRUE(Open("outpost"));
  Furnish();
  FacadeDoubles::Get().visReflection  = 1;
  FacadeDoubles::Get().reflectionFlag = true;
  FacadeDoubles::Get().waterLevel     = 10;
  Update(GrPoint3{0, 0, -300}, GrPoint3{300, 400, -200});
  HGrMaterial material = GrMaterialCreateFromColor(0xFF00FF00);
  // Two real quads, so that the count passed to the water shows whether the extras were taken over
  // (2) or left out (0).
  HGrModel    extra[2] = {GrBuildQuad(MathRect{0, 0, 1, 1}, 0, 0, material),
                          GrBuildQuad(MathRect{0, 0, 1, 1}, 0, 0, material)};
  ASSERT_TRUE(extra[0] && extra[1]);
  // What each pass must hold, from the rules: extras with q > 1 and (bit 0
  // or q 3); props and zones with q > 1 and (bit 1 or q 3); terrain with
  // (q > 0 and bit 2) or q 3; the sky always.
  struct Case {
    // The last three fields are the expected outcome. For example q 2 with flags 4 gives terrain
    // alone, q 2 with flags 7 gives everything, and q 3 gives everything even with flags 0.
    uint32_t q, flags;
    bool     extras, props, terrain;
  } cases[] = {
      {0, 7, false, false, false}, {1, 0, false, false, false}, {1, 3, false, false, false},
      {1, 4, false, false, true},  {2, 1, true, false, false},  {2, 2, false, true, false},
      {2, 4, false, false, true},  {2, 7, true, true, true},    {3, 0, true, true, true},
  };
  for (const Case& c : cases) {
    MapSetPref(MAP_PREF_REFLECTIONS, c.q);
    FacadeDoubles::Get().waterFlags = c.flags;
    FacadeDoubles::Get().calls.clear();
    MapRenderReflection(0.1f, 2, extra);
    Strings expected;
    // Props and zones depend on the same condition, so they appear together or not at all.
    if (c.props)
      expected = {"PropsRender 1 0", "ZonesRender 1"};
    if (c.terrain)
      expected.push_back("TerrainRender 1");
    expected.push_back("OccludersGather");
    expected.push_back("EnvRender");
    // The water's own call is made in every case; without extras it gets a count of 0 instead of
    // being skipped.
    expected.push_back(c.extras ? "MapWaterRenderReflection 2" : "MapWaterRenderReflection 0");
    Strings calls = FacadeDoubles::Calls();
    // The first entry is the ModelSetView call, the same for each case; it is checked once after
    // the loop.
    calls.erase(calls.begin());  // the mirrored view
    EXPECT_EQ(calls, expected) << c.q << " " << c.flags;
    // The pass collects into the map's own list and must leave it empty, or the next pass would
    // draw these models again.
    EXPECT_EQ(Map()->renderModels.Count(), 0u);
  }
  // The model layer sees the mirrored eye: z 10 - (-300 - 10) = 320.
  EXPECT_EQ(FacadeDoubles::Get().calls.front(), "ModelSetView 0 0 320");
  // Without the environment's reflection flag or a visible reflection the
  // pass is skipped.
  FacadeDoubles::Get().reflectionFlag = false;
  FacadeDoubles::Get().calls.clear();
  MapRenderReflection(0.1f, 2, extra);
  EXPECT_TRUE(FacadeDoubles::Get().calls.empty());
  // The test created these handles and still owns them after the passes, so it closes them itself.
  HandleClose(extra[0]);
  HandleClose(extra[1]);
  HandleClose(material);
}

TEST_F(MapFacadeTest, HighDetailRaisesTheModelCountersOnce) {
  ASSERT_TRUE(Open("outpost"));
  Furnish();
  // Set twice on purpose: the counters are sums, so acting on both calls would give 2 instead of
  // 1, and the scale calls would be listed twice.
  MapSetPref(MAP_PREF_NO_LOD, 1);
  MapSetPref(MAP_PREF_NO_LOD, 1);
  EXPECT_EQ(FacadeDoubles::Get().renderMode, 1);
  EXPECT_EQ(FacadeDoubles::Get().maxDetail, 1);
  EXPECT_EQ(FacadeDoubles::Calls("TerrainSetDetailScale"), Strings{"TerrainSetDetailScale 10"});
  EXPECT_EQ(FacadeDoubles::Calls("TerrainSetViewScale"), Strings{"TerrainSetViewScale 2"});
  EXPECT_EQ(FacadeDoubles::Calls("PropsSetDistanceScale"), Strings{"PropsSetDistanceScale 2"});
  // The scales are checked before the setting is turned off, because Calls gathers everything
  // recorded so far.
  EXPECT_EQ(FacadeDoubles::Calls("EnvSetHazeScale"), Strings{"EnvSetHazeScale 1.55"});
  // The second call must not lower the counters again, which would leave them at -1.
  MapSetPref(MAP_PREF_NO_LOD, 0);
  MapSetPref(MAP_PREF_NO_LOD, 0);
  EXPECT_EQ(FacadeDoubles::Get().renderMode, 0);
  EXPECT_EQ(FacadeDoubles::Get().maxDetail, 0);
}

TEST_F(MapFacadeTest, TerrainLightIsAskedByTheChunksFirstSample) {
  ASSERT_TRUE(Open("outpost"));
  // A chunk is 32 samples wide, so chunk (2, 3) begins at sample (64, 96). The double returns null
  // in any case, so the call list below is what tells an answered request from a refused one.
  EXPECT_EQ(MapGetTerrainLight(2, 3), nullptr);
  EXPECT_EQ(MapGetTerrainLight(1u << 27, 0), nullptr);  // 32 x 2^27 would wrap to sample 0
  EXPECT_EQ(FacadeDoubles::Calls("TerrainGetChunkLight"), Strings{"TerrainGetChunkLight 64 96"});
}

TEST_F(MapFacadeTest, PreferencesKeepTheirRanges) {
  LogCapture log;
  // 3 and 4 are the highest values accepted for these two preferences; the values just above and
  // far above are tried next.
  MapSetPref(MAP_PREF_REFLECTIONS, 3);
  MapSetPref(MAP_PREF_TERRAIN_QUALITY, 4);
  // Stored preferences out of range are refused, not asserted on.
  MapSetPref(MAP_PREF_REFLECTIONS, 4);
  MapSetPref(MAP_PREF_TERRAIN_QUALITY, 77);
  // A refused value leaves the earlier one in place; it is neither clamped nor stored.
  EXPECT_EQ(MapGetPref(MAP_PREF_REFLECTIONS), 3u);
  EXPECT_EQ(MapGetPref(MAP_PREF_TERRAIN_QUALITY), 4u);
  EXPECT_EQ(log.Count(L"out of range"), 2);
  MapSetPref(9, 1);  // ids above 3 change nothing
  MapSetPref(MAP_PREF_VIS_DEBUG, 1);
  EXPECT_EQ(MapGetPref(MAP_PREF_VIS_DEBUG), 1u);
  MapSetPref(MAP_PREF_VIS_DEBUG, 0);
}

// Needs neither a map nor the fixture. EXPECT_DEATH runs the call in a child process, so the
// assertion does not end this one.
TEST(MapFacadeDeathTest, HighDetailHasNoGetter) {
  EXPECT_DEATH(MapGetPref(MAP_PREF_NO_LOD), "No valid case for switch variable 'pref'");
}

TEST_F(MapFacadeTest, RenderToTargetRestoresOnlyAStoredCamera) {
  ASSERT_TRUE(Open("outpost"));
  // Before any camera: one update from the given camera, none from a zero
  // camera afterwards, and the camera still counts as unset.
  FacadeDoubles::Get().calls.clear();
  MapRenderToTarget(GrPoint3{0, 0, -500}, GrPoint3{100, 0, -500}, GrPoint3{0, 0, -1}, nullptr);
  // Each MapUpdate asks the visibility grid once, so this counts the updates made inside the call.
  EXPECT_EQ(FacadeDoubles::Calls("MapVisUpdate").size(), 1u);
  EXPECT_FALSE(Map()->updateFlags & MAP_UPDATE_CAMERA_STORED);
  // Rendering to the target collects into the map's list, which must be empty again afterwards.
  EXPECT_EQ(Map()->renderModels.Count(), 0u);
  // With a stored camera it comes back.
  Update(GrPoint3{1, 2, -3}, GrPoint3{4, 5, -6});
  FacadeDoubles::Get().calls.clear();
  MapRenderToTarget(GrPoint3{0, 0, -500}, GrPoint3{100, 0, -500}, GrPoint3{0, 0, -1}, nullptr);
  // Two updates: one with the target's camera and one that puts the stored camera back.
  EXPECT_EQ(FacadeDoubles::Calls("MapVisUpdate").size(), 2u);
  EXPECT_EQ(Map()->eye.x, 1.0f);
  EXPECT_EQ(Map()->target.z, -6.0f);
  EXPECT_TRUE(Map()->updateFlags & MAP_UPDATE_CAMERA_STORED);
  // The counters are back where they were.
  EXPECT_EQ(FacadeDoubles::Get().renderMode, 0);
}

// Queries.

PathPoint P(float x, float y, uint32_t plane = 0) { return PathPoint{x, y, plane, 0}; }

TEST_F(MapFacadeTest, PathLengthIsSymmetric) {
  ASSERT_TRUE(Open("outpost"));
  // A detour that depends on which end starts: the order must not.
  FacadeDoubles::Get().findPath = [](const PathPoint& s, const PathPoint& t, float) {
    // The corner takes x from the start and y from the target, so swapping the ends gives another
    // route and usually another length.
    return std::vector<PathPoint>{P(s.x, t.y + 100)};
  };
  // The pairs cover ends that differ in both coordinates, in y alone, in plane, and in x alone, so
  // that the rule for picking the start has to settle each kind of tie.
  struct Case {
    PathPoint a, b;
  } cases[] = {{P(0, 0), P(300, 400)}, {P(10, 5), P(10, -500)}, {P(0, 0, 2), P(50, 50, 1)}, {P(7, 7), P(-7, 7)}};
  for (const Case& c : cases) {
    float ab = MapGetPathLength(c.a, c.b, 5000, false);
    // The comparison is exact, not within a tolerance: both calls must run the same search from
    // the same end.
    float ba = MapGetPathLength(c.b, c.a, 5000, false);
    EXPECT_EQ(ab, ba);
  }
  // (0,0)-(300,400): the start is (300,400) (higher y); detour via
  // (300, 100): 300 + hypot(300, 100).
  EXPECT_NEAR(MapGetPathLength(P(0, 0), P(300, 400), 5000, false), 300 + std::hypot(300.0f, 100.0f), 1e-3);
  // Straight, or within 1 unit on one plane: the distance; capped at
  // limit + 1; no path found: limit + 1.
  EXPECT_FLOAT_EQ(MapGetPathLength(P(0, 0), P(300, 400), 5000, true), 500);
  EXPECT_FLOAT_EQ(MapGetPathLength(P(0, 0), P(0.6f, 0.8f), 5000, false), 1);
  // The detour is about 616 long, far over the limit of 100, so the answer is 101. A caller can
  // thus recognise a result above its limit as out of reach.
  EXPECT_FLOAT_EQ(MapGetPathLength(P(0, 0), P(300, 400), 100, false), 101);
  FacadeDoubles::Get().findPath = nullptr;
  EXPECT_FLOAT_EQ(MapGetPathLength(P(0, 0), P(30, 40), 1000, false), 1001);
  // The search is given more room than the caller's limit, 1500 for 1000.
  EXPECT_EQ(FacadeDoubles::Calls("PathFindPath").back(), "PathFindPath 1500");
}

TEST_F(MapFacadeTest, PathMovesReachTheirTarget) {
  ASSERT_TRUE(Open("outpost"));
  PathPoint points[8];
  uint32_t  count = 0;
  // 0.0003 units away: reached at once with one point.
  MapPathMoveTo(P(10, 10), P(10.0003f, 10), 1000, 8, &count, points);
  ASSERT_EQ(count, 1u);
  EXPECT_EQ(points[0].x, 10.0003f);
  // The goal counts as reached before any path call is made.
  EXPECT_TRUE(FacadeDoubles::Calls("Path").empty());
  // A straight move that arrives: the target is its last point.
  FacadeDoubles::Get().moveDir = [](const PathPoint& s, const GrPoint2& d, float l) {
    return std::vector<PathPoint>{P(s.x + d.x * l, s.y + d.y * l)};
  };
  MapPathMoveTo(P(0, 0), P(30, 40), 1000, 8, &count, points);
  ASSERT_EQ(count, 1u);
  EXPECT_EQ(points[0].x, 30.0f);
  EXPECT_EQ(points[0].y, 40.0f);
  EXPECT_EQ(FacadeDoubles::Calls("Path"), Strings{"PathMoveDir 50.5"});
  // One that ends short falls back to the search.
  FacadeDoubles::Get().calls.clear();
  // Stops after 20 units at (12, 16), 30 short of the target, so the straight move does not count
  // as arriving.
  FacadeDoubles::Get().moveDir = [](const PathPoint& s, const GrPoint2& d, float) {
    return std::vector<PathPoint>{P(s.x + d.x * 20, s.y + d.y * 20)};
  };
  FacadeDoubles::Get().findPath = [](const PathPoint&, const PathPoint& t, float) {
    return std::vector<PathPoint>{P(5, 5), t};
  };
  MapPathMoveTo(P(0, 0), P(30, 40), 1000, 8, &count, points);
  // The straight move is tried first and the search follows with the caller's own limit; the two
  // points then come from the search.
  EXPECT_EQ(FacadeDoubles::Calls("Path"), (Strings{"PathMoveDir 50.5", "PathFindPath 1000"}));
  EXPECT_EQ(count, 2u);
  // A move by a displacement goes over its length + 0.5; none is the start.
  FacadeDoubles::Get().calls.clear();
  MapPathMoveDir(P(1, 2), GrPoint2{3, 4}, 0, 8, &count, points);
  EXPECT_EQ(FacadeDoubles::Calls("Path"), Strings{"PathMoveDir 5.5"});
  // A zero displacement gives one point equal to the start, so callers need not treat it as a
  // special case.
  MapPathMoveDir(P(1, 2), GrPoint2{0, 0}, 0, 8, &count, points);
  ASSERT_EQ(count, 1u);
  EXPECT_EQ(points[0].y, 2.0f);
}

TEST_F(MapFacadeTest, PathEngineWithAMeshAnswersWalksPathsAndAltitudes) {
  ASSERT_TRUE(Open("outpost"));
  // Swaps the open map's engine for one with or without a mesh. The flag must be set before the
  // engine is created, and the old engine is destroyed before its pointer is overwritten. Both
  // call lists are cleared last, so the swap itself does not appear in them.
  auto engine = [](bool mesh) {
    MapDoublesGet().engineMesh = mesh;
    PeObject* pe               = PeCreateFromData(0, nullptr);
    if (Map()->pathEngine)
      PeDestroy(Map()->pathEngine);
    Map()->pathEngine = pe;
    MapDoublesGet().calls.clear();
    FacadeDoubles::Get().calls.clear();
  };
  // Keeps the calls whose text begins with "Pe"; searching backwards from position 0 can match at
  // the very start alone.
  auto engineCalls = [] {
    Strings out;
    for (const std::string& c : MapDoublesGet().calls)
      if (c.rfind("Pe", 0) == 0)
        out.push_back(c);
    return out;
  };
  engine(true);
  PathPoint points[8];
  uint32_t  count = 0;
  // The third argument is 1 here and 0 in the next move, which shows as "PeMoveDir stop" against
  // plain "PeMoveDir" in the list. The move ends at (1 + 3, 2 + 4).
  MapPathMoveDir(P(1, 2), GrPoint2{3, 4}, 1, 8, &count, points);
  ASSERT_EQ(count, 1u);
  EXPECT_EQ(points[0].x, 4.0f);
  // The engine answers a zero move too.
  MapPathMoveDir(P(1, 2), GrPoint2{0, 0}, 0, 8, &count, points);
  MapPathMoveTo(P(0, 0), P(30, 40), 1000, 8, &count, points);
  ASSERT_EQ(count, 2u);
  EXPECT_EQ(points[1].y, 40.0f);
  // A goal already reached asks no one.
  MapPathMoveTo(P(10, 10), P(10.0003f, 10), 1000, 8, &count, points);
  float    altitude = 0;
  GrPoint3 normal{1, 1, 1};
  EXPECT_TRUE(MapQueryAltitude(P(10, 10, 3), 0, &altitude, &normal));
  EXPECT_EQ(altitude, 3.0f);
  EXPECT_EQ(normal.z, -1.0f);
  // A point the engine cannot place gives false, and the ground is not asked instead, as the empty
  // terrain list below confirms.
  EXPECT_FALSE(MapQueryAltitude(P(-10, 10), 0, &altitude, nullptr));
  // Five entries for six queries: the goal already reached adds none.
  EXPECT_EQ(engineCalls(), (Strings{"PeMoveDir stop", "PeMoveDir", "PeFindPath", "PeQueryAltitude", "PeQueryAltitude"}));
  EXPECT_TRUE(FacadeDoubles::Calls("Path").empty());
  EXPECT_TRUE(FacadeDoubles::Calls("TerrainQueryAltitude").empty());
  // An engine without a mesh leaves the map's own path data and ground.
  engine(false);
  // Without a mesh the same move goes to the map's path data, with the length hypot(3, 4) + 0.5 =
  // 5.5.
  MapPathMoveDir(P(1, 2), GrPoint2{3, 4}, 0, 8, &count, points);
  MapQueryAltitude(P(10, 10), 0, &altitude, nullptr);
  EXPECT_TRUE(engineCalls().empty());
  EXPECT_EQ(FacadeDoubles::Calls("Path"), Strings{"PathMoveDir 5.5"});
  EXPECT_EQ(FacadeDoubles::Calls("TerrainQueryAltitude").size(), 1u);
}

TEST_F(MapFacadeTest, WithoutPathDataTheGroundIsOpen) {
  // Must come before Open, because the map's objects are created while it opens.
  MapDoublesGet().on = false;  // no path, props, terrain or sight
  ASSERT_TRUE(Open("outpost"));
  ASSERT_FALSE(Map()->path);
  PathPoint points[4];
  uint32_t  count = 0;
  // With no path data nothing can block the way, so the target comes back as the one point.
  MapPathMoveTo(P(0, 0), P(300, -400), 1000, 4, &count, points);
  ASSERT_EQ(count, 1u);
  EXPECT_EQ(points[0].x, 300.0f);
  EXPECT_EQ(points[0].y, -400.0f);
  MapPathMoveDir(P(1, 1), GrPoint2{10, -20}, 0, 4, &count, points);
  ASSERT_EQ(count, 1u);
  EXPECT_EQ(points[0].x, 11.0f);
  EXPECT_EQ(points[0].y, -19.0f);
  // Falls back to the straight distance, hypot(300, 400) = 500, even though the last argument asks
  // for a real path.
  EXPECT_FLOAT_EQ(MapGetPathLength(P(0, 0), P(300, -400), 1000, false), 500);
  EXPECT_TRUE(MapPathIsWalkable(P(2000, 2000)));
  PathPoint p = P(5, 5);
  EXPECT_TRUE(MapPathFixPoint(&p));
  EXPECT_FLOAT_EQ(MapQueryAltitudeSimple(P(100, 100), 0), 0);  // flat ground
  GrPoint3 hit;
  uint32_t portal = 9;
  // The ray points down at flat ground and still reports no hit: without terrain, props or path
  // data there is nothing to intersect.
  EXPECT_FALSE(MapIntersectSegment(GrPoint3{0, 0, -100}, GrPoint3{0, 0, 1}, &hit, &portal));
  EXPECT_TRUE(FacadeDoubles::Calls("Path").empty());
}

TEST_F(MapFacadeTest, IntersectionBeyondRangeIsNoHit) {
  ASSERT_TRUE(Open("outpost"));
  // Non-zero values show that the miss below clears both outputs instead of leaving them.
  GrPoint3 hit{1, 1, 1};
  uint32_t portal = 5;
  // The double reports a hit only below the limit it is given, so a hit at 25001 lies out of the
  // facade's range.
  FacadeDoubles::Get().terrainHit = 25001;
  EXPECT_FALSE(MapIntersectSegment(GrPoint3{0, 0, -100}, GrPoint3{1, 0, 0}, &hit, &portal));
  EXPECT_EQ(hit.x, 0.0f);
  EXPECT_EQ(portal, 0u);
  FacadeDoubles::Get().terrainHit = 100;
  // The second vector acts as a direction, not as an end point: the hit is the start plus 100
  // times (1, 0, 0).
  EXPECT_TRUE(MapIntersectSegment(GrPoint3{0, 0, -100}, GrPoint3{1, 0, 0}, &hit, &portal));
  EXPECT_EQ(hit.x, 100.0f);
  EXPECT_EQ(hit.z, -100.0f);
}

// The sight data's and the terrain's hits are fractions of the segment; with
// query flag 0x10 the nearer one is kept.
TEST_F(MapFacadeTest, SightTestKeepsTheNearerFractionOfSightAndTerrain) {
  ASSERT_TRUE(Open("outpost"));
  // Both objects must exist, otherwise a source left out for want of an object would look like one
  // left out by the flags.
  ASSERT_TRUE(Map()->sight && Map()->terrain);
  const GrPoint3 from{0, 0, -100}, to{4000, 0, -100};
  // With 0x10 the smaller of two hits wins: sight 0.5 and terrain 0.25 give 0.25, but terrain 0.75
  // leaves 0.5. Without it the terrain does not count, so 0.25 is ignored and 0.5 stays. A value
  // of 0 means no hit from that source, and with none at all the fraction is 1.
  const struct {
    float    sight, terrain;
    uint32_t flags;
    bool     blocked;
    float    fraction;
  } cases[] = {
      {0.5f, 0, 0x10, true, 0.5f},     {0.5f, 0.25f, 0x10, true, 0.25f}, {0.5f, 0.75f, 0x10, true, 0.5f},
      {0, 0.3f, 0x10, true, 0.3f},     {0, 0.3f, 0x04, false, 1.0f},     {0.5f, 0.25f, 0x04, true, 0.5f},
      {0, 0, 0x10 | 0x04, false, 1.0f},
  };
  for (const auto& c : cases) {
    FacadeDoubles::Get().sightHit          = c.sight;
    FacadeDoubles::Get().terrainSegmentHit = c.terrain;
    // The starting value of 7 lies outside any fraction, so an output left unwritten would be
    // noticed.
    float f                                = 7;
    EXPECT_EQ(MapSightTest(from, to, c.flags, &f, 0), c.blocked) << c.sight << " " << c.terrain << " " << c.flags;
    EXPECT_EQ(f, c.fraction) << c.sight << " " << c.terrain << " " << c.flags;
  }
  // Equal ends ask nothing.
  float f = 7;
  // For a segment of no length the output is not written either, so a caller must set it
  // beforehand.
  EXPECT_FALSE(MapSightTest(from, from, 0x10, &f, 0));
  EXPECT_EQ(f, 7.0f);
}

TEST_F(MapFacadeTest, FollowLineGoesToTheTerrain) {
  CArray<GrPoint3> points;
  // Runs before any map is open; the points keep their x and y and get height 0.
  MapTerrainFollowLine(GrPoint2{1, 2}, GrPoint2{3, 4}, &points);  // no map: flat end points
  ASSERT_EQ(points.Count(), 2u);
  EXPECT_EQ(points[1].x, 3.0f);
  EXPECT_EQ(points[1].z, 0.0f);
  // No map: no vertices and no height grid.
  uint32_t bounds[4] = {1, 1, 1, 1};
  MapGetTerrainBounds(bounds);
  // The OR of the four values is zero exactly when each of them is zero.
  EXPECT_EQ(bounds[0] | bounds[1] | bounds[2] | bounds[3], 0u);
  const uint32_t cells[4] = {0, 0, 1, 1};
  EXPECT_EQ(MapGetTerrainRect(cells), nullptr);
  ASSERT_TRUE(Open("outpost"));
  // Both answers append to the list, so it has to be emptied before the points are counted again.
  points.Clear();
  MapTerrainFollowLine(GrPoint2{1, 2}, GrPoint2{3, 4}, &points);
  EXPECT_EQ(FacadeDoubles::Calls("TerrainFollowLine"), Strings{"TerrainFollowLine 1 2 3 4"});
  ASSERT_EQ(points.Count(), 2u);
  // Height 2 is what the terrain double gives the second point, so this line came from the terrain
  // and not from the flat fallback.
  EXPECT_EQ(points[1].z, 2.0f);
}

TEST_F(MapFacadeTest, AltitudeOnPropPlanesAndOutsideTheMap) {
  ASSERT_TRUE(Open("outpost"));
  FacadeDoubles::Get().terrainFound    = true;
  FacadeDoubles::Get().terrainAltitude = -40;
  // Deliberately tilted, so that a normal pointing straight up cannot have come from the terrain.
  FacadeDoubles::Get().terrainNormal   = {0.6f, 0, -0.8f};
  GrPoint3 normal;
  float    altitude = 0;
  // The point lies on plane 3. For planes other than 0 the normal is straight up, (0, 0, -1),
  // whatever the terrain below says.
  EXPECT_TRUE(MapQueryAltitude(P(10, 10, 3), 0, &altitude, &normal));
  EXPECT_EQ((std::vector<float>{normal.x, normal.y, normal.z}), (std::vector<float>{0, 0, -1}));
  MapGetGroundNormal(P(10, 10, 3), 0, &normal);
  EXPECT_EQ(normal.x, 0.0f);
  // The same place on plane 0 takes the terrain's tilted normal.
  MapGetGroundNormal(P(10, 10, 0), 0, &normal);
  EXPECT_EQ(normal.x, 0.6f);
  // Outside the rect: logged and clamped 1 unit inside; NaN lands on the
  // low edge.
  struct Case {
    // x and y are asked for, cx and cy must reach the terrain. The map spans -3072 to 3072, so
    // 5000 becomes 3071 and -9000 becomes -3071. Each axis is handled by itself: a NaN in x leaves
    // y at 12.
    float x, y;
    float cx, cy;
  } cases[] = {{5000, 0, 3071, 0}, {-5000, -9000, -3071, -3071},
               {std::numeric_limits<float>::quiet_NaN(), 12, -3071, 12},
               {std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN(), 3071, -3071}};
  for (const Case& c : cases) {
    // A new capture for each case, so the count of 1 below means one line per bad query, not one
    // per process.
    LogCapture log;
    FacadeDoubles::Get().calls.clear();
    MapQueryAltitude(P(c.x, c.y), 0, &altitude, nullptr);
    char expected[80];
    // Uses the same %g format as the double, so both texts round alike.
    snprintf(expected, sizeof(expected), "TerrainQueryAltitude %g %g", c.cx, c.cy);
    EXPECT_EQ(FacadeDoubles::Calls("TerrainQueryAltitude"), Strings{expected}) << c.x << " " << c.y;
    EXPECT_EQ(log.Count(L"MapQueryAltitude() invalid params"), 1);
    // The query still answers after clamping; it does not fail.
    EXPECT_EQ(altitude, -40.0f);
  }
}

TEST(MapQuery, WalkableTileMapTextureSizes) {
  // Each side is rounded up to a power of two, and the width is then raised to at least the
  // height: 30 x 100 gives 32 x 128 first and 128 x 128 in the end, while 100 x 30 stays 128 x 32.
  // A side of 0 or above 4096 gives 0 x 0, including 0x80000001, whose next power of two does not
  // fit in 32 bits.
  struct Case {
    uint32_t w, h, tw, th;
  } cases[] = {{100, 30, 128, 32}, {30, 100, 128, 128}, {64, 64, 64, 64}, {1, 1, 1, 1},
               {4096, 4096, 4096, 4096}, {4097, 10, 0, 0}, {10, 0x80000001u, 0, 0}, {0, 5, 0, 0}};
  for (const Case& c : cases) {
    uint32_t out[2];
    MapTileMapTextureDims(c.w, c.h, out);
    EXPECT_EQ(out[0], c.tw) << c.w << " x " << c.h;
    EXPECT_EQ(out[1], c.th) << c.w << " x " << c.h;
  }
}

TEST(MapQuery, BlitToPow2WeighsTheTilesItCovers) {
  // Same size: red 15 for every non-zero byte.
  {
    const uint8_t  tiles[4] = {0, 1, 7, 0};
    const uint32_t dims[2]  = {2, 2};
    uint16_t       pixels[4];
    MapBlitToPow2(dims, tiles, dims, pixels);
    // 0x7800 is 15 << 11, full strength in the top bits of the pixel. The tile value 7 gives the
    // same as 1, since any non-zero byte counts as walkable.
    EXPECT_EQ((std::vector<uint16_t>(pixels, pixels + 4)), (std::vector<uint16_t>{0, 0x7800, 0x7800, 0}));
  }
  // 3 tiles onto 4 pixels: pixel X spans [0.75 X, 0.75 X + 0.75); the
  // middle pixels cover a third of a walkable tile each: round(15 / 3) = 5.
  {
    // Pixel 1 spans 0.75 to 1.5 and so covers 0.25 of tile 0, a third of its own width.
    const uint8_t  tiles[3] = {1, 0, 1};
    const uint32_t src[2] = {3, 1}, dst[2] = {4, 1};
    uint16_t       pixels[4];
    MapBlitToPow2(src, tiles, dst, pixels);
    EXPECT_EQ((std::vector<uint16_t>(pixels, pixels + 4)),
              (std::vector<uint16_t>{15 << 11, 5 << 11, 5 << 11, 15 << 11}));
  }
  // 3 x 3 onto 4 x 4 with one walkable corner tile: pixel (1, 1) covers
  // 0.25 x 0.25 of it over an area of 0.75 x 0.75: round(15 / 9) = 2.
  {
    const uint8_t  tiles[9] = {1, 0, 0, 0, 0, 0, 0, 0, 0};
    const uint32_t src[2] = {3, 3}, dst[2] = {4, 4};
    uint16_t       pixels[16];
    MapBlitToPow2(src, tiles, dst, pixels);
    EXPECT_EQ(pixels[0], 15 << 11);
    // Pixel 1 lies in the top row, so the walkable tile fills its height and a third of its width:
    // 15 / 3 = 5.
    EXPECT_EQ(pixels[1], 5 << 11);
    // Index 5 is row 1, column 1 of the four-wide image.
    EXPECT_EQ(pixels[5], 2 << 11);
    // Pixel 2 starts at 1.5, past the end of the walkable tile at 1, and gets nothing.
    EXPECT_EQ(pixels[2], 0);
  }
}

TEST_F(MapFacadeTest, WalkableAreaOverlayToggles) {
  ASSERT_TRUE(Open("outpost"));
  // 100 x 30 fits the size limit and needs a 128 x 32 texture.
  FacadeDoubles::Get().tileDims[0] = 100;
  FacadeDoubles::Get().tileDims[1] = 30;
  MapShowWalkableArea();
  // The texture is handed over before the display mode is switched on, so the terrain does not
  // show the overlay without it.
  EXPECT_EQ(FacadeDoubles::Calls("Terrain"), (Strings{"TerrainSetOverlayTexture 1", "TerrainSetDisplayMode 1"}));
  FacadeDoubles::Get().calls.clear();
  MapShowWalkableArea();
  // The second call switches the mode off and sends no texture.
  EXPECT_EQ(FacadeDoubles::Calls("Terrain"), Strings{"TerrainSetDisplayMode 0"});
  // A tile map above 4,096 a side is refused, logged.
  FacadeDoubles::Get().tileDims[0] = 5000;
  FacadeDoubles::Get().calls.clear();
  LogCapture log;
  // The overlay is off at this point, so this call tries to show it again. The refusal comes
  // before the terrain is told anything, so neither texture nor mode changes.
  MapShowWalkableArea();
  EXPECT_TRUE(FacadeDoubles::Calls("Terrain").empty());
  EXPECT_EQ(log.Count(L"tile map 5000 x 30 refused"), 1);
}

TEST(MapQueryDeathTest, ElementBelowTwo) {
  GrPoint2 size;
  // The terrain double accepts any element, so the assertion must come from the facade itself;
  // valid elements are 0 and 1.
  EXPECT_DEATH(MapGetElementSize(&size, 2), "element < MAP_ELEMENTS");
}

}  // namespace
