// The compass window on the frame system over the recording graphics back
// end, with doubles of its neighbours defined here (agent view, camera,
// character, mission and party clients, constants, map, preferences,
// sound, clock). The map reads the pictures of testdata/gen_compass.py.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "base/rtl/array.h"
#include "base/rtl/log.h"
#include "base/rtl/propctx.h"
#include "engine/frame/frameint.h"
#include "engine/frame/testing/doubles.h"
#include "engine/map/mapquery.h"
#include "engine/map/path.h"
#include "ov/char/cli/charentry.h"
#include "ov/char/cli/charhero.h"
#include "ov/char/cli/charmap.h"
#include "ov/char/cli/charquest.h"
#include "ov/const/const.h"
#include "ov/mission/missioncli.h"
#include "ov/party/partycli.h"
#include "ov/ui/game/compass/compassint.h"
#include "ov/ui/game/gmwindows.h"
#include "ov/ui/uitip.h"

#include "compass_cases.inc"

namespace {

// One World holds everything the doubles below answer with, and they reach it through the pointer
// w. A test fills it in, calls Open to create the compass, then steps time with Render or sends
// messages. It checks the result through the compass's own parts or through the lists the doubles
// append to: sent, sounds and calls. Changing a field here notifies nobody, so the compass sees it
// on a later Render or when the test sends the matching message.
struct World {
  uint32_t                         now = 1000;
  uint32_t                         focus = 0, target = 0, marker = 0;
  // AvValidate and the position getters read this map, while AvEnumAgents reads kinds; an agent
  // needs an entry in both to exist and be enumerated. Tests move an agent by assigning here
  // alone, which leaves its kinds as they were.
  std::map<uint32_t, std::pair<float, float>> agents;  // id -> position
  std::map<uint32_t, uint32_t>     kinds;             // id -> view-kind bits
  bool                             northUp = false, observer = false;
  GrPoint3                         look{0, 1, 0};
  uint32_t                         mapKind = MISSION_MAP_GAME;
  ConstMission                     row{};
  std::map<uint32_t, CharCliMarkerInfo> markers;
  CharCliMapDims                   dims{0, 0};
  CArray<uint32_t>                 bits;
  uint32_t                         activeQuest = 0;
  // One entry per CharCliCompassDraw call, flattened: the first argument, then x and y of each
  // point.
  std::vector<std::vector<int32_t>> sent;
  std::vector<std::wstring>        sounds;
  // Backs the pointer that ConstWorldMapFindChunkFile returns, so the text lasts only until the
  // next successful lookup.
  std::wstring                     chunkName;
  std::vector<CharCliActiveHero>   heroes;
  bool                             leader = false;
  uint32_t                         henchmen = 0;
  // Infinite x and y stand for a flag that is not placed, here and in each hero's movePoint.
  PathPoint                        allFlag{INFINITY, INFINITY, 0, 0};
  std::vector<std::string>         calls;  // flag requests and world flags
  bool                             groundHit = true;
};
// Null outside a running test. The doubles dereference it unchecked, so nothing may call them
// before SetUp or after TearDown.
World* w;

}  // namespace

// ---- doubles of the neighbours ----
uint32_t TimeGetMs() { return w->now; }
uint32_t AvGetFocusAgent() { return w->focus; }
uint32_t AvGetFocusMarker() { return w->marker; }
uint32_t AvGetTarget() { return w->target; }
bool     AvValidate(uint32_t agent) { return w->agents.count(agent) != 0; }
// Leaves p untouched and returns false for an unknown agent, unlike AgentGetPosition2d, which
// reports (0, 0).
bool     AvGetPosition(float p[3], uint32_t agent) {
  auto it = w->agents.find(agent);
  if (it == w->agents.end())
    return false;
  p[0] = it->second.first;
  p[1] = it->second.second;
  p[2] = 0;
  return true;
}
void AgentGetPosition2d(float* x, float* y, uint32_t agent) {
  auto it = w->agents.find(agent);
  *x = it == w->agents.end() ? 0 : it->second.first;
  *y = it == w->agents.end() ? 0 : it->second.second;
}
// Appends without clearing out first, in ascending id order because the map is sorted. An agent is
// listed once per call however many bits of the mask it matches.
void AvEnumAgents(uint32_t mask, CArray<uint32_t>* out) {
  for (const auto& kv : w->kinds)
    if (kv.second & mask)
      *out->New() = kv.first;
}
uint32_t AvGetNameColor(uint32_t agent) { return 0xFF000000 | agent; }
void     GmCamGetLookVector(GrPoint3* v, bool) { *v = w->look; }
uint32_t PrefGetFlag(uint32_t pref) { return pref == 92 && w->northUp; }
bool     MissionCliIsObserver() { return w->observer; }
uint32_t MissionCliGetMap() { return w->mapKind; }
uint32_t MissionCliGetMissionId() { return 7; }
uint32_t MissionCliGetWorld() { return 0; }
uint32_t MissionCliGetMissionFlags() { return 0; }
const ConstMission* ConstMissionGetClientData(uint32_t) { return &w->row; }
// Only world 0 has pictures, on a 3 by 3 grid without its corner tile (2, 2). That leaves eight
// tiles with a file and makes the lookup fail for the ninth.
const wchar_t* ConstWorldMapFindChunkFile(uint32_t world, ConstWorldTile t) {
  if (world || t.x > 2 || t.y > 2 || (t.x == 2 && t.y == 2))
    return nullptr;
  const std::string s = std::string(OV_COMPASS_DATA) + "/compass_w0_" + std::to_string(t.x) + "_" +
                        std::to_string(t.y) + ".dds";
  w->chunkName.assign(s.begin(), s.end());
  return w->chunkName.c_str();
}
void ConstColorGetFillParams(uint32_t, ConstColorShift* s) { *s = ConstColorShift{}; }
void MapGetRect(MathRect* out) { *out = MathRect{kMapRect[0], kMapRect[1], kMapRect[2], kMapRect[3]}; }
bool GmMapAllMarkersVisible() { return false; }
// The index is the lowest id still wanted, not a position, so ids with gaps work. With markers 5
// and 18, index 0 yields 5 and becomes 6, then yields 18 and becomes 19, and the next call returns
// false.
bool CharCliEnumMarkers(uint32_t* index, CharCliMarkerInfo* out) {
  auto it = w->markers.lower_bound(*index);
  if (it == w->markers.end())
    return false;
  *out   = it->second;
  *index = it->first + 1;
  return true;
}
bool CharCliGetMarker(uint32_t id, CharCliMarkerInfo* out) {
  auto it = w->markers.find(id);
  if (it == w->markers.end()) {
    // A failed lookup hands back a zeroed record, so the caller never reads leftovers of an
    // earlier marker.
    std::memset(out, 0, sizeof *out);
    return false;
  }
  *out = it->second;
  return true;
}
CharCliMapDims          CharCliGetMapDims() { return w->dims; }
const CArray<uint32_t>& CharCliGetMapBits() { return w->bits; }
// Reports an active quest but with an infinite position, so opening the compass finds a quest and
// no place for it. The quest test depends on this: the marker may only appear through a message.
bool CharCliGetActiveQuestMarker(uint32_t* quest, PathPoint* at, uint32_t*) {
  *quest = w->activeQuest;
  *at    = PathPoint{INFINITY, INFINITY, 0, 0};
  return w->activeQuest != 0;
}
uint32_t  CharCliGetActiveQuestId() { return w->activeQuest; }
void      CharCliCompassDraw(uint32_t a, uint32_t count, const int32_t* points) {
  std::vector<int32_t> v{(int32_t)a};
  // The points are x, y pairs, hence two values for each counted point.
  v.insert(v.end(), points, points + 2 * count);
  w->sent.push_back(v);
}
// Advances the caller's index and returns a pointer into the heroes vector, which
// CompassCommandTest::Heroes invalidates when it refills the list.
const CharCliActiveHero* CharCliEnumActiveHeroes(uint32_t* index) {
  return *index < w->heroes.size() ? &w->heroes[(*index)++] : nullptr;
}
uint32_t CharCliGetActiveHeroCount() { return (uint32_t)w->heroes.size(); }
uint32_t PartyCliGetOwnPartyId() { return 3; }
bool     PartyCliIsLeader() { return w->leader; }
uint32_t PartyCliGetHenchmanCount(uint32_t) { return w->henchmen; }
uint32_t PartyCliGetHeroCount(uint32_t) { return 0; }
// Succeeds even when no flag is placed; the caller has to tell that from the infinite coordinates.
bool     CharCliGetAllHeroesFlag(PathPoint* out) {
  *out = w->allFlag;
  return true;
}
// Makes the text the command tests compare with. %g drops trailing zeros and prints infinity as
// "inf", so (300, -400) on map 0 becomes "300 -400 0" and a cleared flag "inf inf 0".
std::string Pt(const PathPoint& p) {
  char b[64];
  std::snprintf(b, sizeof b, "%g %g %u", (double)p.x, (double)p.y, p.map);
  return b;
}
// Logs the request and also stores it in the matching hero, so a later look at the hero list finds
// the flag as placed or cleared. The log entry is made even if no hero has this agent.
void CharCliSetHeroFlag(uint32_t agent, const PathPoint& at) {
  w->calls.push_back("hero " + std::to_string(agent) + " " + Pt(at));
  for (CharCliActiveHero& h : w->heroes)
    if (h.agent == agent)
      h.movePoint = at;
}
void CharCliSetAllHeroesFlag(const PathPoint& at) {
  w->calls.push_back("all " + Pt(at));
  w->allFlag = at;
}
// The plane travels in the map field of the PathPoint, which Pt prints as the third number.
void AvFlagSet(uint32_t flag, float x, float y, uint32_t plane) {
  w->calls.push_back("set " + std::to_string(flag) + " " + Pt(PathPoint{x, y, plane, 0}));
}
void AvFlagClear(uint32_t flag) { w->calls.push_back("clear " + std::to_string(flag)); }
// Hits the same point on plane 2 whatever the segment, so a drop in the world has a known result,
// "all 1234 5678 2", without real terrain.
bool MapIntersectSegment(const GrPoint3& start, const GrPoint3&, GrPoint3* hit, uint32_t* plane) {
  if (!w->groundHit)
    return false;
  *hit   = GrPoint3{start.x * 0 + 1234, 5678, 0};
  *plane = 2;
  return true;
}
int UiTipTextProc(const FrameMsgHdr* hdr, void* data, void* result) { return FrameCallNextProc(hdr, data, result); }
uintptr_t UiPlaySound(const wchar_t* name, bool) {
  w->sounds.push_back(name);
  return 0;
}

namespace {

// Sets up the frame system for each test and gives short helpers to open the compass, pass time
// and send input. The test framework builds a new fixture object per test, so m_world starts from
// its defaults each time.
class CompassFrameTest : public testing::Test {
 protected:
  // The order matters: w is set before anything that could call a double, the property context is
  // made current before FrameInit, and the recording back end is reset so that it holds nothing
  // from an earlier test.
  void SetUp() override {
    w = &m_world;
    // The mission places the map in world 0's picture (game maps' words).
    m_world.row.area[1][0] = (uint32_t)kMapPlace[0];
    m_world.row.area[1][1] = (uint32_t)kMapPlace[1];
    m_world.row.area[1][2] = (uint32_t)kMapPlace[2];
    m_world.row.area[1][3] = (uint32_t)kMapPlace[3];
    m_prop = PropContextCreate(PROP_CONTEXT_INTERACTIVE);
    PropContextSet(m_prop);
    GrDouble::Reset();
    FrameInit(GrDouble::Device());
    FrameOnSizeEvent(1000, 800);
    m_root = FrameCreate(0, 0, 0, nullptr, 0, nullptr);
    FrameSetRectOrigin(m_root, FramePoint{0, 0}, FramePoint{1000, 800});
  }
  // Frames are shut down while the property context and w are still there, since their teardown
  // may still use both. Clearing w comes last.
  void TearDown() override {
    FrameShutdown();
    PropContextSet(nullptr);
    PropContextDestroy(m_prop);
    w = nullptr;
  }
  // The height is 1.1 times the width. The disc takes the bottom square and the strip above it is
  // the extra tenth: at 100 by 110 the square runs from y 10 to 110. The layout pass runs before
  // the first build, so the content is made for the final size.
  void Open(float width = 256, float height = 281.6f) {
    m_compass = FrameCreate(m_root, 0, 13, CompassProc, 0, L"Compass");
    FrameSetRectOrigin(m_compass, FramePoint{600, 400}, FramePoint{width, height});
    FrameLayoutPass();
    Build();
  }
  // A drawn frame: content built where invalid, then the render step.
  void Build() { Render(0.016f); }
  void Render(float seconds) {
    const uint32_t ms = (uint32_t)std::lround(seconds * 1000);
    // The clock of TimeGetMs and the frame update advance by the same whole milliseconds, so
    // timers based on either agree. 0.016 seconds becomes 16 ms.
    m_world.now += ms;
    FrameOnUpdateEvent(ms);
    FrameOnFrameEvent(m_sample);
  }
  // Returns a copy taken now: values such as the view go stale after the next Render, so tests
  // that follow a change call this again.
  CompassParts Parts() {
    CompassParts p{};
    EXPECT_TRUE(CompassGetParts(m_compass, &p));
    return p;
  }
  // Sends straight to the compass, with no hit test in between, so x and y are in its own frame
  // units and inside is set even for points off the disc.
  void Mouse(uint32_t msg, float x, float y) {
    FrameMouseMsg m{};
    m.x = x;
    m.y = y;
    m.inside = 1;
    IFrame::Send(IFrame::Get(m_compass), msg, &m, nullptr);
  }
  void Agent(uint32_t id, float x, float y, uint32_t kinds) {
    m_world.agents[id] = {x, y};
    m_world.kinds[id]  = kinds;
  }
  // Adds or overwrites a marker in the world only; an open compass learns of it from message
  // 0x1000008F. The flags end up in value: 0x2 gives the marker an icon and 0x1 reveals it, so 3
  // is a visible marker. The reference stays valid when further markers are added.
  CharCliMarkerInfo& Marker(uint32_t id, float x, float y, uint32_t flags) {
    CharCliMarkerInfo& m = m_world.markers[id];
    m = CharCliMarkerInfo{id, PathPoint{x, y, 0, 0}, 0, flags, 60000 + id, L"marker"};
    return m;
  }

  World        m_world;
  PropContext* m_prop = nullptr;
  FrameId      m_root = 0, m_compass = 0;
  uint32_t     m_sample[2] = {};
};

TEST_F(CompassFrameTest, RectangleMeasureAndTheMapUnderTheCentre) {
  Agent(1, 0, 0, 0x800);
  m_world.focus = 1;
  Open(100, 110);
  const CompassParts p = Parts();
  EXPECT_FLOAT_EQ(p.rect.x0, 0);
  EXPECT_FLOAT_EQ(p.rect.y0, 10);
  EXPECT_FLOAT_EQ(p.rect.x1, 100);
  EXPECT_FLOAT_EQ(p.rect.y1, 110);
  float      size[2] = {0, 0};
  // Offered 300 by 110, the height is the tighter limit: 110 / 1.1 gives a width of 100, and the
  // spare 200 units are not taken.
  FrameMeasureRecord m{300, 110, size};
  IFrame::Send(IFrame::Get(m_compass), FRAME_MSG_MEASURE, &m, nullptr);
  EXPECT_FLOAT_EQ(size[0], 100);
  EXPECT_FLOAT_EQ(size[1], 110);
  // The buffer under the centre (0, 0) is the script's first checkpoint,
  // made into the disc's texture.
  ASSERT_NE(p.map, nullptr);
  EXPECT_EQ(std::memcmp(p.map->Buffer().Bits(), kPathBytes[0], COMPASS_MAP_BYTES), 0);
  const GrDouble::ModelInfo& disc = GrDouble::Model(p.map->Model());
  ASSERT_EQ(disc.materials.size(), 1u);
  const GrDouble::MaterialInfo& mat = GrDouble::Material(disc.materials[0]);
  ASSERT_EQ(mat.textures.size(), 1u);
  const GrDouble::TextureInfo& tex = GrDouble::Texture(mat.textures[0]);
  EXPECT_EQ(tex.format, (unsigned)GR_FORMAT_DXT1);
  EXPECT_EQ(tex.dims.width, 128u);
  ASSERT_EQ(tex.dxt1.size(), (size_t)COMPASS_MAP_BYTES);
  EXPECT_EQ(std::memcmp(tex.dxt1.data(), kPathBytes[0], COMPASS_MAP_BYTES), 0);
  // A step within the alignment makes no new texture.
  m_world.agents[1] = {500, 300};
  // Copied before rendering because tex refers to the back end's own record. The check afterwards
  // looks the texture up again from the model, so a replaced material or texture would show as
  // another serial.
  const unsigned serial = tex.serial;
  Render(0.016f);
  EXPECT_EQ(GrDouble::Texture(GrDouble::Material(GrDouble::Model(p.map->Model()).materials[0]).textures[0]).serial,
            serial);
}

TEST_F(CompassFrameTest, CentreFollowsTheFocusElseTheMarkerElseStays) {
  Agent(1, 1000, 2000, 0x800);
  m_world.focus = 1;
  Open();
  EXPECT_FLOAT_EQ(Parts().view.cx, 1000);
  EXPECT_FLOAT_EQ(Parts().view.cy, 2000);
  m_world.focus = 0;
  // Without a focus agent the centre is taken from the focused marker, and its jump from (1000,
  // 2000) is immediate because nobody is observing yet.
  Marker(5, -300, 400, 3);
  m_world.marker = 5;
  Render(0.016f);
  EXPECT_FLOAT_EQ(Parts().view.cx, -300);
  m_world.marker = 0;
  Render(0.016f);
  EXPECT_FLOAT_EQ(Parts().view.cx, -300);
  EXPECT_FLOAT_EQ(Parts().view.cy, 400);
  // Observing, the centre follows damped.
  m_world.observer = true;
  m_world.focus    = 1;
  // A tenth of a second covers only part of the way from -300 to 1000, so the test checks a range
  // and not the damping constant.
  Render(0.1f);
  const float cx = Parts().view.cx;
  EXPECT_GT(cx, -300);
  EXPECT_LT(cx, 1000);
}

TEST_F(CompassFrameTest, DirectionTurnsWithTheCameraUnlessNorthUp) {
  Agent(1, 0, 0, 0x800);
  m_world.focus = 1;
  // Only the horizontal part counts: (3, 4) has length 5, giving the direction (0.6, 0.8), and the
  // -2 plays no part.
  m_world.look  = GrPoint3{3, 4, -2};
  Open();
  EXPECT_NEAR(Parts().view.dx, 0.6, 1e-6);
  EXPECT_NEAR(Parts().view.dy, 0.8, 1e-6);
  // A look straight down keeps the previous direction.
  m_world.look = GrPoint3{0.01f, 0.01f, -1};
  Render(0.016f);
  EXPECT_NEAR(Parts().view.dx, 0.6, 1e-6);
  m_world.northUp = true;
  Render(0.016f);
  EXPECT_EQ(Parts().view.dx, 0);
  EXPECT_EQ(Parts().view.dy, 1);
}

TEST_F(CompassFrameTest, AgentsOnTheRimAndBeyond) {
  Agent(1, 0, 0, 0x800);
  // The range is inclusive: 4500 from the centre still gets a dot, 4501 does not.
  Agent(2, 4500, 0, 0x1F808);  // on the rim
  Agent(3, 0, -4501, 0x1F808);  // just beyond
  Agent(4, 1000, 1000, 0x80);
  m_world.focus  = 1;
  m_world.target = 4;
  Open();
  // An agent is drawn once per group its kinds match (later over earlier).
  const std::vector<uint32_t>& all = Parts().target->DotAgents();
  // Compared as sets because the list may name an agent more than once.
  EXPECT_EQ(std::set<uint32_t>(all.begin(), all.end()), (std::set<uint32_t>{1, 2, 4}));
  EXPECT_EQ(std::count(all.begin(), all.end(), 4u), 1);  // kind 0x80: group 4 only
  // North up: the focus agent is the arrow, not a dot.
  m_world.northUp = true;
  Render(0.016f);
  const std::vector<uint32_t>& northUp = Parts().target->DotAgents();
  EXPECT_EQ(std::set<uint32_t>(northUp.begin(), northUp.end()), (std::set<uint32_t>{2, 4}));
}

TEST_F(CompassFrameTest, QuestMarkerOfTheActiveQuestAndItsArrivalEffect) {
  Agent(1, 0, 0, 0x800);
  m_world.focus       = 1;
  m_world.activeQuest = 9;
  Open();
  EXPECT_FALSE(Parts().target->QuestShown());
  // Another quest's note is ignored.
  CharCliQuestNote note{8, PathPoint{100, 100, 0, 0}, 0, 0};
  FrameSendMessage(m_compass, 0x1000014C, &note, nullptr);
  EXPECT_FALSE(Parts().target->QuestShown());
  note.questId = 9;
  FrameSendMessage(m_compass, 0x1000014C, &note, nullptr);
  EXPECT_TRUE(Parts().target->QuestShown());
  // The arrival effect is a child frame with id 0, which is how the test sees it start and end.
  // The marker itself outlives it: 70 renders of 16 ms pass 1,120 ms, the child is gone and the
  // quest is still shown.
  EXPECT_NE(FrameGetChild(m_compass, 0), 0u);
  ASSERT_FALSE(m_world.sounds.empty());
  // The effect ends itself after a second.
  for (int i = 0; i < 70; ++i)
    Render(0.016f);
  EXPECT_EQ(FrameGetChild(m_compass, 0), 0u);
  EXPECT_TRUE(Parts().target->QuestShown());
  // An infinite position clears it; so does 0x1000014B.
  note.marker = PathPoint{INFINITY, INFINITY, 0, 0};
  FrameSendMessage(m_compass, 0x1000014E, &note, nullptr);
  EXPECT_FALSE(Parts().target->QuestShown());
  note.marker = PathPoint{5, 5, 0, 0};
  FrameSendMessage(m_compass, 0x1000014F, &note, nullptr);
  EXPECT_TRUE(Parts().target->QuestShown());
  FrameSendMessage(m_compass, 0x1000014B, nullptr, nullptr);
  EXPECT_FALSE(Parts().target->QuestShown());
}

TEST_F(CompassFrameTest, MarkersCellsAtlasesAndExploration) {
  Agent(1, 0, 0, 0x800);
  m_world.focus = 1;
  for (uint32_t id = 1; id <= 16; ++id)
    Marker(id, 100.0f * id, 0, 3);
  Open();
  // An atlas holds 16 icons, so ids 1 to 16 fill cells 0 to 15 of the first one.
  EXPECT_EQ(Parts().markers->AtlasCount(), 1u);
  // The 17th marker opens atlas 2.
  Marker(17, 9000, 9000, 3);
  // The message's data pointer is the marker id itself, not the address of one.
  FrameSendMessage(m_compass, 0x1000008F, reinterpret_cast<void*>(uintptr_t(17)), nullptr);
  EXPECT_EQ(Parts().markers->AtlasCount(), 2u);
  // Cells are numbered on across atlases: 16 is the first cell of the second atlas.
  EXPECT_EQ(Parts().markers->Cell(17), 16);
  // An exploration map: a marker outside it is unexplored (no fault), one
  // lacking flag 0x2 gets no icon.
  m_world.dims = CharCliMapDims{4, 4};
  *m_world.bits.New() = 0;
  Marker(18, -1e7f, 1e7f, 2);
  FrameSendMessage(m_compass, 0x1000008F, reinterpret_cast<void*>(uintptr_t(18)), nullptr);
  EXPECT_FALSE(Parts().markers->Visible(18));
  EXPECT_EQ(Parts().markers->Cell(18), 17);  // flag 0x2: an icon, hidden
  Marker(19, 0, 0, 0);
  FrameSendMessage(m_compass, 0x1000008F, reinterpret_cast<void*>(uintptr_t(19)), nullptr);
  EXPECT_EQ(Parts().markers->Cell(19), -1);
  // Revealed by flag 0x1 on the refresh.
  m_world.markers[18].value = 3;
  // Carries no id: it makes the compass read the markers again, which is how the changed value of
  // marker 18 is noticed.
  FrameSendMessage(m_compass, 0x1000008E, nullptr, nullptr);
  EXPECT_TRUE(Parts().markers->Visible(18));
  // Picking: the marker 17's far point is pinned to the rim, picked there.
  Render(0.016f);
  const CompassParts p = Parts();
  // Marker 17 lies at (9000, 9000), diagonal from the centre, so its pinned icon sits on the rim
  // at 45 degrees. Dividing the radius by the square root of 2 gives the equal x and y offsets of
  // that point.
  const float r = kCompassRadius / std::sqrt(2.0f);
  float x = 0, y = 0;
  CompassToFrame(p.rect, 0.5f + r, 0.5f + r, &x, &y);
  EXPECT_EQ(p.markers->Pick(x, y), 17u);
  EXPECT_EQ(p.markers->Pick(x + 20, y), 0u);
  // Hovered: opaque, with its tip; moving off clears it.
  Mouse(FRAME_MSG_MOUSE_MOVE, x, y);
  EXPECT_EQ(p.markers->Hovered(), 17u);
  EXPECT_TRUE(FrameHasTip(m_compass));
  Mouse(FRAME_MSG_MOUSE_MOVE, x + 20, y);
  EXPECT_EQ(p.markers->Hovered(), 0u);
  EXPECT_FALSE(FrameHasTip(m_compass));
}

TEST_F(CompassFrameTest, MarkerIdsFromTheServerAndAtMost64Atlases) {
  Agent(1, 0, 0, 0x800);
  m_world.focus = 1;
  // Ids far apart (records by id, not an array grown to the id).
  for (uint32_t i = 0; i < 1025; ++i)
    Marker(60000 + i * 5, 10.0f * (float)i, 0, 3);
  Open();
  // 64 atlases of 16 cells hold 1,024 markers. The double lists ids in ascending order, so the one
  // left over is the highest id, 65120, while 65115 gets the last cell, 1023.
  EXPECT_EQ(Parts().markers->AtlasCount(), 64u);
  EXPECT_EQ(Parts().markers->Cell(60000 + 1023 * 5), 1023);
  EXPECT_EQ(Parts().markers->Cell(60000 + 1024 * 5), -1);  // logged, not drawn
}

TEST_F(CompassFrameTest, TheGamesPathReplacedByControlMessage73) {
  Agent(1, 0, 0, 0x800);
  m_world.focus = 1;
  Open();
  const float    a[6] = {0, 0, 500, 500, 900, 100};
  CompassPathMsg path{3, a};
  FrameSendMessage(m_compass, 73, &path, nullptr);
  // The game's path is kept among the strokes under the key (-1, -1), apart from strokes that
  // players draw.
  const CompassStroke* s = Parts().canvas->State().Find(-1, -1);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->points.size(), 3u);
  EXPECT_EQ(s->color, (uint32_t)COMPASS_COLOR_PATH);
  path = CompassPathMsg{1, a};
  FrameSendMessage(m_compass, 73, &path, nullptr);
  // One point, not four: a new path replaces the old one instead of extending it. The render after
  // it draws a path too short to have a segment.
  EXPECT_EQ(Parts().canvas->State().Find(-1, -1)->points.size(), 1u);
  Render(0.016f);
}

TEST_F(CompassFrameTest, ClicksLandAboutTheDampedCentreNotTheAgent) {
  // Observing, the centre lags behind the focus agent that jumped away: a
  // click at the disc's middle is the centre's point, not the agent's.
  Agent(1, 0, 0, 0x800);
  m_world.focus    = 1;
  m_world.observer = true;
  Open();
  m_world.agents[1] = {5000, 0};
  // In 50 ms the centre covers only part of the 5,000 units, which keeps it well apart from the
  // agent. The two assertions make sure of that gap, as without it the click could not tell centre
  // and agent apart.
  Render(0.05f);
  const CompassParts p = Parts();
  ASSERT_GT(p.view.cx, 0);
  ASSERT_LT(p.view.cx, 4000);
  float x = 0, y = 0;
  CompassToFrame(p.rect, 0.5f, 0.5f, &x, &y);
  Mouse(FRAME_MSG_MOUSE_DOWN, x, y);
  const CompassStroke* s = p.canvas->State().Find(0, 0);
  ASSERT_NE(s, nullptr);
  EXPECT_NEAR(s->points[0].x, p.view.cx, 1.0);
  EXPECT_NEAR(s->points[0].y, p.view.cy, 1.0);
}

TEST_F(CompassFrameTest, AClickIsAPingSentAsOnePoint) {
  Agent(1, 960, 960, 0x800);
  m_world.focus = 1;
  Open();
  const CompassParts p = Parts();
  float x = 0, y = 0;
  CompassToFrame(p.rect, 0.6f, 0.5f, &x, &y);
  Mouse(FRAME_MSG_MOUSE_DOWN, x, y);
  Mouse(FRAME_MSG_MOUSE_UP, x, y);
  ASSERT_EQ(p.canvas->State().Pings().size(), 1u);
  // Sending waits for time to pass after the release; 20 renders give it 320 ms.
  for (int i = 0; i < 20; ++i)
    Render(0.016f);
  ASSERT_EQ(m_world.sent.size(), 1u);
  // Stroke 0, one point 0.1 of the rectangle east of the centre (960, 960):
  // x = 960 + 1,107.7 = 2,067.7, step 22 of 96; y stays at step 10.
  EXPECT_EQ(m_world.sent[0], (std::vector<int32_t>{0, 22, 10}));
  // Outside the disc nothing starts.
  Mouse(FRAME_MSG_MOUSE_DOWN, p.rect.x0 + 1, p.rect.y0 + 1);
  EXPECT_FALSE(p.canvas->State().Drawing());
  // Others' single point is a ping, their line replayed.
  const int32_t one[2] = {3, 3};
  CharCliMinimapDrawMsg d{5, 1, 1, one};
  FrameSendMessage(m_compass, 0x1000009C, &d, nullptr);
  // The own ping is only about 320 ms old and still counted, so the received one makes two.
  EXPECT_EQ(p.canvas->State().Pings().size(), 2u);
  const int32_t line[6] = {1, 1, 2, 2, 3, 3};
  d = CharCliMinimapDrawMsg{5, 2, 3, line};
  FrameSendMessage(m_compass, 0x1000009C, &d, nullptr);
  ASSERT_NE(p.canvas->State().Find(5, 2), nullptr);
  // Pings end after three seconds, and their models go.
  for (int i = 0; i < 200; ++i)
    Render(0.016f);
  EXPECT_EQ(p.canvas->State().Pings().size(), 0u);
}


// Adds the flag commands: command 0 places the flag of all heroes, and 1 upwards that of the hero
// in this place of the active list.
class CompassCommandTest : public CompassFrameTest {
 protected:
  // Hero i gets agent id 200 + i and no placed flag, so command 2 shows up in the log as "hero
  // 202". Calling it again with a smaller number makes the last heroes leave.
  void Heroes(uint32_t n) {
    m_world.heroes.clear();
    for (uint32_t i = 1; i <= n; ++i)
      m_world.heroes.push_back(CharCliActiveHero{i, 200 + i, 0, 0, PathPoint{INFINITY, INFINITY, 0, 0}, 0});
  }
  uint32_t Control(uint32_t msg, void* data) {
    // Starts at a value the tests never expect, so a message that is not answered cannot pass for
    // a 0 or 1.
    uint32_t result = 99;
    FrameSendMessage(m_compass, msg, data, &result);
    return result;
  }
  // Acts like the command's key: the press only becomes pending, and time must pass before the
  // command is armed.
  void Press(uint32_t k) { Control(74, &k); }
  void Drop(float x, float y, uint32_t modifiers = 0) {
    FrameDragMsg m{};
    m.x = x;
    m.y = y;
    m.modifiers = modifiers;
    IFrame::Send(IFrame::Get(m_compass), FRAME_MSG_DROP, &m, nullptr);
  }
  // The centre of button i (frame units, the compass 256 wide).
  static void ButtonPoint(uint32_t i, float* x, float* y) {
    // Cosines of the angles at which the buttons sit on an arc of radius 0.42 about the middle;
    // the sine is taken negative to put them in the upper half. Button 0: x = (-0.40 * 0.42 + 0.5)
    // * 256 = 85.0 and y = (-0.9165 * 0.42 + 0.5) * 256 = 29.5. Only 0 to 3 have an entry, so i
    // must stay below 4.
    const float a[4] = {-0.40f, -0.10f, 0.20f, 0.48f};
    const float c = a[i], r = 0.42f, b = -std::sqrt(1 - c * c) * r;
    *x = (c * r + 0.5f) * 256;
    *y = (b + 0.5f) * 256;
  }
  void OpenGame(uint32_t heroes) {
    Agent(1, 0, 0, 0x800);
    m_world.focus = 1;
    Heroes(heroes);
    Open();
  }
};

TEST_F(CompassCommandTest, NoCommandsInAnOutpost) {
  m_world.mapKind = MISSION_MAP_OUTPOST;
  OpenGame(3);
  EXPECT_EQ(Parts().ai, nullptr);
  // The key is ignored as well, even after waiting past the time in which a press would become
  // armed.
  Press(1);
  for (int i = 0; i < 20; ++i)
    Render(0.016f);
  EXPECT_EQ(Parts().armed, (uint32_t)COMPASS_COMMAND_NONE);
  EXPECT_EQ(Control(72, nullptr), 0u);
}

TEST_F(CompassCommandTest, ArmedAfterTheDoublePressTimeThenPlacedAtAWorldPoint) {
  OpenGame(3);
  ASSERT_NE(Parts().ai, nullptr);
  Press(2);
  EXPECT_EQ(Parts().pending, 2u);
  EXPECT_EQ(Parts().armed, (uint32_t)COMPASS_COMMAND_NONE);
  for (int i = 0; i < 20; ++i)
    Render(0.016f);
  EXPECT_EQ(Parts().armed, 2u);
  // Message 72 tells whether a command is armed, 76 which one, 71 places it at a world point, and
  // 77 whether the flag of the given command is placed.
  EXPECT_EQ(Control(72, nullptr), 1u);
  EXPECT_EQ(Control(76, nullptr), 2u);
  float at[2] = {300, -400};
  Control(71, at);
  EXPECT_EQ(Parts().armed, (uint32_t)COMPASS_COMMAND_NONE);
  EXPECT_EQ(m_world.calls, (std::vector<std::string>{"hero 202 300 -400 0"}));
  uint32_t two = 2, three = 3;
  EXPECT_EQ(Control(77, &two), 1u);
  EXPECT_EQ(Control(77, &three), 0u);
}

TEST_F(CompassCommandTest, APressTwiceWithinTheTimeClearsTheFlag) {
  OpenGame(2);
  m_world.heroes[0].movePoint = PathPoint{10, 20, 0, 0};
  Press(1);
  // No Render lies between the two presses, so the clock stands still and the second one counts as
  // a double press.
  Press(1);
  EXPECT_EQ(Parts().pending, (uint32_t)COMPASS_COMMAND_NONE);
  EXPECT_EQ(Parts().armed, (uint32_t)COMPASS_COMMAND_NONE);
  ASSERT_EQ(m_world.calls.size(), 1u);
  EXPECT_EQ(m_world.calls[0], "hero 201 inf inf 0");
  // Unavailable commands are ignored: a third hero is not there.
  Press(3);
  EXPECT_EQ(Parts().pending, (uint32_t)COMPASS_COMMAND_NONE);
}

TEST_F(CompassCommandTest, AHeroGoneBeforeTheDropPlacesNothing) {
  OpenGame(3);
  Press(3);
  for (int i = 0; i < 20; ++i)
    Render(0.016f);
  ASSERT_EQ(Parts().armed, 3u);
  // The hero leaves while its command is armed, so availability has to be checked again at the
  // drop and not only at the press.
  Heroes(2);
  float at[2] = {1, 2};
  Control(71, at);
  EXPECT_TRUE(m_world.calls.empty());
  EXPECT_EQ(Parts().armed, (uint32_t)COMPASS_COMMAND_NONE);
}

TEST_F(CompassCommandTest, DropsOnTheDiscOutsideItAndOnTheWorld) {
  OpenGame(1);
  Press(0);
  for (int i = 0; i < 20; ++i)
    Render(0.016f);
  ASSERT_EQ(Parts().armed, 0u);
  // On the frame beyond the disc: nothing placed, disarmed.
  const CompassParts p = Parts();
  // The bottom left corner of the square, outside the circle. A missed drop still uses up the
  // armed command, so it has to be pressed again below.
  Drop(p.rect.x0 + 2, p.rect.y1 - 2);
  EXPECT_TRUE(m_world.calls.empty());
  EXPECT_EQ(Parts().armed, (uint32_t)COMPASS_COMMAND_NONE);
  // On the disc: the world point under it (the centre here).
  Press(0);
  for (int i = 0; i < 20; ++i)
    Render(0.016f);
  float x = 0, y = 0;
  CompassToFrame(p.rect, 0.5f, 0.5f, &x, &y);
  Drop(x, y);
  ASSERT_EQ(m_world.calls.size(), 1u);
  EXPECT_EQ(m_world.calls[0], "all 0 0 0");
  // Dropped in the world (control message 70): the ground under the point.
  Press(0);
  for (int i = 0; i < 20; ++i)
    Render(0.016f);
  float screen[2] = {0.1f, -0.2f};
  EXPECT_EQ(Control(70, screen), 1u);
  ASSERT_EQ(m_world.calls.size(), 2u);
  EXPECT_EQ(m_world.calls[1], "all 1234 5678 2");
  EXPECT_EQ(Control(70, screen), 0u);  // nothing armed
}

TEST_F(CompassCommandTest, ButtonsArmByReleaseAndTheClearButtonClears) {
  OpenGame(3);
  m_world.heroes[1].movePoint = PathPoint{5, 5, 0, 0};
  float x = 0, y = 0;
  ButtonPoint(1, &x, &y);
  ASSERT_EQ(CompassPickButton(x, y, 256, true), 1u);
  Mouse(FRAME_MSG_MOUSE_MOVE, x, y);
  EXPECT_EQ(Parts().ai->Hovered(), 1u);
  // Armed at once, with no Render in between: a button has no double press to wait for, unlike
  // Press.
  Mouse(FRAME_MSG_MOUSE_UP, x, y);
  EXPECT_EQ(Parts().armed, 1u);
  // The clear button clears every placed flag and disarms.
  const float c = 0.75f, r = 0.42f;
  const float cx = (c * r + 0.5f) * 256, cy = (-std::sqrt(1 - c * c) * r + 0.5f) * 256;
  ASSERT_EQ(CompassPickButton(cx, cy, 256, true), (uint32_t)COMPASS_BUTTON_CLEAR);
  Mouse(FRAME_MSG_MOUSE_UP, cx, cy);
  EXPECT_EQ(Parts().armed, (uint32_t)COMPASS_COMMAND_NONE);
  // Only hero 202 had a flag, so there is exactly one request; the heroes without one and the
  // unplaced flag of all heroes cause none.
  EXPECT_EQ(m_world.calls, (std::vector<std::string>{"hero 202 inf inf 0"}));
}

TEST_F(CompassCommandTest, FlagMessagesFromTheServer) {
  OpenGame(6);
  // The fifth hero's flag: slot 5, shown in the world and on the disc.
  CharCliHeroMovePointMsg m{205, 800, 900, 0, 0};
  FrameSendMessage(m_compass, 0x1000009E, &m, nullptr);
  // The slot is the hero's place in the active list, counted from 1, so agent 205 is slot 5. Slot
  // 0 is left to the flag of all heroes.
  EXPECT_NE(Parts().canvas->FlagModel(5), nullptr);
  EXPECT_EQ(m_world.calls, (std::vector<std::string>{"set 5 800 900 0"}));
  ASSERT_FALSE(m_world.sounds.empty());
  // A hero that is not active: ignored.
  m = CharCliHeroMovePointMsg{999, 1, 1, 0, 0};
  FrameSendMessage(m_compass, 0x1000009E, &m, nullptr);
  EXPECT_EQ(m_world.calls.size(), 1u);
  // Infinite x and y with a plane: in the world, not on the disc.
  m = CharCliHeroMovePointMsg{201, INFINITY, INFINITY, 3, 0};
  // The plane decides between the two infinite cases: with plane 3 the world flag is still set,
  // with plane 0 it is cleared. The disc has nowhere to draw an infinite point, so neither leaves
  // a model there.
  FrameSendMessage(m_compass, 0x1000009E, &m, nullptr);
  EXPECT_EQ(Parts().canvas->FlagModel(1), nullptr);
  EXPECT_EQ(m_world.calls.back(), "set 1 inf inf 3");
  Render(0.016f);
  // Infinite without a plane: removed.
  m = CharCliHeroMovePointMsg{205, INFINITY, INFINITY, 0, 0};
  FrameSendMessage(m_compass, 0x1000009E, &m, nullptr);
  EXPECT_EQ(Parts().canvas->FlagModel(5), nullptr);
  EXPECT_EQ(m_world.calls.back(), "clear 5");
  Render(0.016f);
}

}  // namespace
