// The map window on the frame system and the recording graphics back end,
// with doubles of its neighbours in this file (missions, world table, map
// rectangle, agent view, character and party clients, camera, context):
// the layers a window gets, following and holding, the drag and both
// zooms, the markers' pages, visibility, tips, clicks and the refused ones,
// the flags' rows, the agents' dots and clicks, drops on the map.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "base/rtl/log.h"
#include "base/rtl/propctx.h"
#include "engine/frame/frameint.h"
#include "engine/frame/testing/doubles.h"
#include "engine/gr/img/img.h"
#include "engine/map/path.h"
#include "ov/agentview/avapi.h"
#include "ov/char/charcli.h"
#include "ov/char/cli/charentry.h"
#include "ov/char/cli/charmap.h"
#include "ov/char/cli/charquest.h"
#include "ov/const/const.h"
#include "ov/mission/missioncli.h"
#include "ov/ui/game/gmapi.h"
#include "ov/ui/game/gmselect.h"
#include "ov/ui/game/gmwindows.h"
#include "ov/ui/game/map/gmmap.h"
#include "ov/ui/game/map/gmmapwndint.h"
#include "ov/ui/game/testing/gmframes.h"

namespace {
constexpr float kInf = std::numeric_limits<float>::infinity();
// "Gate" as a coded literal.
const wchar_t kGate[] = {0x108, 0x107, 'G', 'a', 't', 'e', 0x1, 0};

struct Marker {
  float          x, y;
  uint32_t       tint, flags, image;
  std::wstring   text;
};
struct State {
  uint32_t                             mission = 100, missionFlags = 0, map = MISSION_MAP_OUTPOST;
  bool                                 observer = false, privileged = false, leader = false;
  uint32_t                             henchmen = 0;
  ConstMission                         row{};
  std::map<uint32_t, GrPoint3>         agents;  // agent -> world position
  std::map<uint32_t, uint32_t>         kinds;   // agent -> view kind
  uint32_t                             focusAgent = 0, focusMarker = 0;
  std::map<uint32_t, Marker>           markers;
  std::set<std::pair<int, int>>        explored;  // map blocks of 32 units
  PathPoint                            partyFlag{kInf, kInf, 0, 0};
  std::vector<CharCliActiveHero>       heroes;
  GrPoint3                             look{0, 1, 0};
  std::vector<std::string>             calls, logs;
  GmContext                            context;
  // The mission image GrImageLoad answers: format and size (none: unreadable).
  uint32_t                             imageFormat = 0, imageW = 0, imageH = 0;
};
State* g;

// The map rectangle: 200 x 150 map units around the world's origin.
const MathRect kMapRect{-9600, -7200, 9600, 7200};
const ConstWorld kWorld0{0, 4, 4, 2, 2, 512, 2, 2, 0, 0, 2048, 2048};

std::string Narrow(const wchar_t* s) {
  std::string out;
  for (; s && *s; ++s)
    out += (char)*s;
  return out;
}
}  // namespace

// Mission client and tables.
uint32_t MissionCliGetMissionId() { return g->mission; }
uint32_t MissionCliGetMissionFlags() { return g->missionFlags; }
uint32_t MissionCliGetMap() { return g->map; }
bool     MissionCliIsObserver() { return g->observer; }
bool     MissionCliIsPrivileged() { return g->privileged; }
const ConstMission* ConstMissionGetClientData(uint32_t) { return &g->row; }
const ConstWorld*   ConstWorldGetData(uint32_t) { return &kWorld0; }
const ConstWorld*   ConstWorldFind(uint32_t world) { return world == 0 ? &kWorld0 : nullptr; }
const wchar_t*      ConstWorldMapGetChunkFile(uint32_t, ConstWorldTile) { return nullptr; }
const wchar_t*      ConstWorldMapGetParchmentFile(uint32_t, ConstWorldTile) { return L"\x101\x102"; }
const wchar_t*      ConstWorldMapGetSatelliteFile(uint32_t, ConstWorldTile) { return nullptr; }
const uint32_t*     ConstMissionFindWorldMissions(uint32_t, uint32_t* count) {
  *count = 0;
  return nullptr;
}
void ConstColorGetFillParams(uint32_t colorId, ConstColorShift* shift) { *shift = {(float)colorId, 1, 0, 1, 1}; }
void MapGetRect(MathRect* out) { *out = kMapRect; }

// The map utilities (their rules are tested on their own).
GmMapRect GmMapGetMissionRect(uint32_t) { return {100, 100, 300, 250}; }
GmMapPoint GmMapWorldToMap(const MathRect& rect, float x, float y) {
  if (!(rect.x0 < rect.x1 && rect.y0 < rect.y1))
    return {rect.x0, rect.y0};
  return {(x - kMapRect.x0) / 96.0f + rect.x0, (kMapRect.y1 - y) / 96.0f + rect.y0};
}
bool GmMapIsBlockExplored(float x, float y) { return g->explored.count({(int)std::floor(x / 32), (int)std::floor(y / 32)}) != 0; }
bool GmMapAllMarkersVisible() { return g->observer; }
bool GmMapShowFootprints(uint32_t, uint32_t) { return false; }
uint32_t GmMapGetFactionControl(uint32_t) { return GM_MAP_NO_FACTION; }
const uint16_t* AvGetFootprintGrid(uint32_t* w, uint32_t* h) {
  *w = *h = 0;
  return nullptr;
}

// Agent view.
uint32_t AvGetFocusAgent() { return g->focusAgent; }
uint32_t AvGetFocusMarker() { return g->focusMarker; }
bool     AvValidate(uint32_t agent) { return g->agents.count(agent) != 0; }
bool     AvGetPosition(float p[3], uint32_t agent) {
  auto it = g->agents.find(agent);
  if (it == g->agents.end())
    return false;
  p[0] = it->second.x;
  p[1] = it->second.y;
  p[2] = it->second.z;
  return true;
}
void AvEnumAgents(uint32_t mask, CArray<uint32_t>* out) {
  for (const auto& [agent, kind] : g->kinds)
    if (kind & mask)
      out->Add(agent);
}
uint32_t       AvGetNameColor(uint32_t agent) { return 0xFF000000u | agent; }
const wchar_t* CharCliGetCharacterName(uint32_t agent) {
  static const wchar_t kAldo[] = {0x108, 0x107, 'A', 'l', 'd', 'o', 0x1, 0};
  return agent == 11 ? kAldo : nullptr;
}

// Character and party clients.
uint32_t                 CharCliGetActiveHeroCount() { return (uint32_t)g->heroes.size(); }
const CharCliActiveHero* CharCliEnumActiveHeroes(uint32_t* index) {
  return *index < g->heroes.size() ? &g->heroes[(*index)++] : nullptr;
}
void CharCliGetServerPosition(PathPoint* out) { *out = g->partyFlag; }
bool CharCliGetMarker(uint32_t id, CharCliMarkerInfo* out) {
  auto it = g->markers.find(id);
  if (it == g->markers.end()) {
    *out = {};
    return false;
  }
  const Marker& m = it->second;
  *out            = {id, PathPoint{m.x, m.y, 0, 0}, m.tint, m.flags, m.image, m.text.c_str()};
  return true;
}
bool CharCliEnumMarkers(uint32_t* index, CharCliMarkerInfo* out) {
  auto it = g->markers.lower_bound(*index);
  if (it == g->markers.end())
    return false;
  *index = it->first + 1;
  return CharCliGetMarker(it->first, out);
}
void CharCliMoveToPoint(const PathPoint& p) {
  g->calls.push_back("MoveTo " + std::to_string((int)p.x) + " " + std::to_string((int)p.y));
}
void CharCliSelectMarker(uint32_t id) { g->calls.push_back("SelectMarker " + std::to_string(id)); }
bool CharCliGetActiveQuestMarker(uint32_t* quest, PathPoint* marker, uint32_t*) {
  if (quest)
    *quest = 0;
  if (marker)
    *marker = {kInf, kInf, 0, 0};
  return false;
}
CharCliMapDims CharCliGetMapDims() { return {0, 0}; }
const CArray<uint32_t>& CharCliGetMapBits() {
  static CArray<uint32_t> none;
  return none;
}
bool     PartyCliIsLeader() { return g->leader; }
uint32_t PartyCliGetHenchmanCount(uint32_t) { return g->henchmen; }
uint32_t PartyCliGetOwnPartyId() { return 5; }

// The mission image: DXT1 blocks numbered in their bytes, or another format.
uint8_t ImageByte(size_t i) { return (uint8_t)(i * 7 + i / 8 + 1); }
bool GrImageLoad(const wchar_t*, void** bits, uint32_t** palette, unsigned* format, GrDims* dims, unsigned* levels) {
  if (!g->imageW)
    return false;
  *format = g->imageFormat;
  *dims   = GrDims{g->imageW, g->imageH};
  *levels = 1;
  if (palette)
    *palette = nullptr;
  uint32_t bytes = 0;
  *bits          = GrImageAlloc(g->imageFormat, *dims, 1, &bytes);
  uint8_t* level = static_cast<uint8_t*>(static_cast<void**>(*bits)[0]);
  const size_t n = g->imageFormat == GR_FORMAT_DXT1 ? (size_t)((g->imageW + 3) / 4) * ((g->imageH + 3) / 4) * 8
                                                    : (size_t)g->imageW * g->imageH * 4;
  for (size_t i = 0; i < n; ++i)
    level[i] = ImageByte(i);
  return true;
}

// Camera, context, tips, colour fills.
void GmCamGetView(GrPoint3* position, GrPoint3* target, float* fov) {
  *position = {0, 0, -500};
  *target   = {0, 0, 0};
  *fov      = 1;
}
void       GmCamGetLookVector(GrPoint3* v, bool) { *v = g->look; }
GmContext* GmContextGet() { return &g->context; }
int        UiTipTextProc(const FrameMsgHdr* hdr, void* data, void* result) { return FrameCallNextProc(hdr, data, result); }
void       GrTextureFill(HGrTexture, const float params[5]) {
  g->calls.push_back("Fill " + std::to_string((int)params[0]));
}

namespace {
std::string Last() { return g->calls.empty() ? std::string() : g->calls.back(); }

void Sink(int, const wchar_t* text) { g->logs.push_back(Narrow(text)); }

int Watcher(const FrameMsgHdr* hdr, void* data, void* result) {
  if (hdr->msgId == UI_MSG_GAME_SELECT) {
    const UiMsgGameSelect* s = static_cast<const UiMsgGameSelect*>(data);
    g->calls.push_back("Select " + std::to_string(s->agent) + " " + std::to_string(s->flags));
  } else if (hdr->msgId == FRAME_MSG_CHILD_NOTIFY) {
    const FrameNotifyRecord* n = static_cast<const FrameNotifyRecord*>(data);
    const GmMapPoint*        p = static_cast<const GmMapPoint*>(n->data);
    if (n->notifyId == 6 && p)
      g->calls.push_back("Notify " + std::to_string(n->notifyId) + " " + std::to_string((int)p->x) + " " +
                       std::to_string((int)p->y));
  }
  return FrameCallNextProc(hdr, data, result);
}

class GmMapWindowTest : public testing::Test {
 protected:
  void SetUp() override {
    g = new State;
    g->row.world              = 0;
    g->row.name               = 0;
    g->context.worldMapZoom   = 2;
    LogSinkRegister(Sink);
    m_root   = gmframes::Start(&m_prop);
    m_parent = FrameCreate(m_root, 0, 1, Watcher, 0, nullptr);
    FrameRegisterMessage(m_parent, UI_MSG_GAME_SELECT);
  }
  void TearDown() override {
    gmframes::Stop(m_prop);
    LogSinkUnregister(Sink);
    delete g;
    g = nullptr;
  }
  FrameId Open(uint32_t styles = 0) {
    m_map = FrameCreate(m_parent, styles, 6, GmMapWindowProc, 0, nullptr);
    FrameSetRectOrigin(m_map, FramePoint{10, 10}, FramePoint{400, 300});
    FrameArrangeRecord a{400, 300, {0, 0, 400, 300}};
    Send(FRAME_MSG_ARRANGE, &a);
    return m_map;
  }
  void Send(uint32_t msg, void* data, void* result = nullptr) {
    IFrame::Send(IFrame::Get(m_map), msg, data, result);
  }
  void Frame(float t) {
    FrameRenderRecord r{t};
    Send(FRAME_MSG_RENDER, &r);
  }
  void Mouse(uint32_t msg, float x, float y, uint32_t buttons = 0, uint32_t button = 0, uint32_t dbl = 0,
             uint32_t modifiers = 0) {
    FrameMouseMsg m{button, dbl, x, y, 1, buttons, modifiers};
    Send(msg, &m);
  }
  GmMapWindowProbe Probe() {
    GmMapWindowProbe p;
    EXPECT_TRUE(GmMapWindowGetProbe(m_map, &p));
    return p;
  }
  // The normalised point of a map point at the current centre and zoom.
  GmMapPoint Norm(float mx, float my) {
    const GmMapWindowProbe p = Probe();
    const GmMapPoint       c = p.view->Center();
    const float            z = p.view->GetZoom();
    return {(mx - c.x) / (400 / z * 0.5f), -(my - c.y) / (300 / z * 0.5f)};
  }
  bool Logged(const std::string& part) const {
    for (const std::string& l : g->logs)
      if (l.find(part) != std::string::npos)
        return true;
    return false;
  }
  PropContext* m_prop = nullptr;
  FrameId      m_root = 0, m_parent = 0, m_map = 0;
};

// World (x, y) of map (mx, my) with the origin rectangle {100, 100, ...}.
float Wx(float mx) { return (mx - 100) * 96 + kMapRect.x0; }
float Wy(float my) { return kMapRect.y1 - (my - 100) * 96; }

TEST_F(GmMapWindowTest, LayersChosenByMissionMapPartyAndObserver) {
  const struct {
    uint32_t map;
    bool     observer, leader;
    uint32_t henchmen, heroes, imageId, flags;
    uint32_t layers;
    bool     image;
  } cases[] = {
      {MISSION_MAP_OUTPOST, false, true, 2, 1, 0, 0, 2, false},  // no flags in an outpost
      {MISSION_MAP_GAME, false, false, 0, 0, 0, 0, 2, false},
      {MISSION_MAP_GAME, false, true, 2, 0, 0, 0, 3, false},      // henchmen: flags
      {MISSION_MAP_GAME, false, false, 0, 1, 0, 0, 3, false},     // heroes: flags
      {MISSION_MAP_GAME, false, false, 0, 0, 77, 0x40000, 2, true},  // the mission's own image
      {MISSION_MAP_OUTPOST, false, false, 0, 0, 77, 0x40000, 2, false},
      {MISSION_MAP_GAME, true, false, 0, 0, 0, 0, 3, true},       // observing: image and agents
  };
  for (const auto& c : cases) {
    g->map = c.map;
    g->observer = c.observer;
    g->leader = c.leader;
    g->henchmen = c.henchmen;
    g->heroes.assign(c.heroes, CharCliActiveHero{1, 50, 0, 0, {kInf, kInf, 0, 0}, 0});
    g->row.imageFileId = c.imageId;
    g->missionFlags = c.flags;
    g->context.worldMapZoom = 1;
    Open();
    const GmMapWindowProbe p = Probe();
    EXPECT_EQ(p.layers->Count(), c.layers) << c.map << " " << c.observer << " " << c.heroes;
    EXPECT_EQ(p.view->imageMap, c.image);
    // An image map starts at zoom 2.5.
    EXPECT_EQ(g->context.worldMapZoom, c.image ? 2.5f : 1.0f);
    EXPECT_TRUE(p.arrow);
    FrameDestroy(m_map);
  }
}

TEST_F(GmMapWindowTest, FollowsTheFocusedAgentAndHoldsAfterADrag) {
  g->agents[7]    = {Wx(200), Wy(175), 0};
  g->focusAgent   = 7;
  Open();
  Frame(0.016f);
  EXPECT_FLOAT_EQ(Probe().view->Target().x, 200);
  // The agent walks: the view re-centres on it.
  g->agents[7] = {Wx(230), Wy(175), 0};
  Frame(0.016f);
  EXPECT_FLOAT_EQ(Probe().view->Target().x, 230);
  // A press that no layer takes drags; the left button pans by the mouse's
  // movement in map units (zoom 2: 400 pixels show 200 units).
  for (int i = 0; i < 60; ++i)
    Frame(0.1f);
  Mouse(FRAME_MSG_MOUSE_DOWN, 0, 0);
  EXPECT_TRUE(Probe().dragging);
  const float before = Probe().view->Center().x;
  Mouse(FRAME_MSG_MOUSE_MOVE, 0.5f, 0, 1);
  EXPECT_FLOAT_EQ(Probe().view->Center().x, before - 50);
  // Moving while dragged: 1 s of hold (6 when observing).
  g->agents[7] = {Wx(240), Wy(175), 0};
  Frame(0.1f);
  EXPECT_FLOAT_EQ(Probe().hold, 1.0f);
  Mouse(FRAME_MSG_MOUSE_UP, 0.5f, 0);
  EXPECT_FALSE(Probe().dragging);
  g->agents[7] = {Wx(250), Wy(175), 0};
  Frame(0.5f);
  EXPECT_FLOAT_EQ(Probe().view->Target().x, before - 50);  // held
  g->agents[7] = {Wx(260), Wy(175), 0};
  Frame(0.6f);
  EXPECT_FLOAT_EQ(Probe().view->Target().x, 260);
}

TEST_F(GmMapWindowTest, WheelAndMiddleDragZoomWithinLimits) {
  g->context.worldMapZoom = 1;
  Open();
  Mouse(FRAME_MSG_MOUSE_WHEEL, 0, 0, 0, 120);
  EXPECT_FLOAT_EQ(g->context.worldMapZoom, 1.5f);
  Mouse(FRAME_MSG_MOUSE_WHEEL, 0, 0, 0, 2400);
  EXPECT_FLOAT_EQ(g->context.worldMapZoom, 3.5f);
  Mouse(FRAME_MSG_MOUSE_WHEEL, 0, 0, 0, (uint32_t)-4800);
  EXPECT_FLOAT_EQ(g->context.worldMapZoom, 1.0f);
  // A middle drag over the whole frame height (2 units) gives 0.5.
  Mouse(FRAME_MSG_MOUSE_DOWN, 0, -1, 0, 1);
  Mouse(FRAME_MSG_MOUSE_MOVE, 0, 1, 2);
  EXPECT_FLOAT_EQ(g->context.worldMapZoom, 1.5f);
  Mouse(FRAME_MSG_MOUSE_UP, 0, 1);
  FrameDestroy(m_map);
  // The embedded view stays at 1; the wheel still writes the context.
  Open(GM_MAP_WIN_EMBEDDED);
  Mouse(FRAME_MSG_MOUSE_WHEEL, 0, 0, 0, 240);
  EXPECT_FLOAT_EQ(g->context.worldMapZoom, 2.5f);
  EXPECT_EQ(Probe().view->GetZoom(), 1.0f);
  EXPECT_FALSE(Probe().view->IsFloating());
  // Always the mission area's middle.
  EXPECT_FLOAT_EQ(Probe().view->Center().x, 200);
  EXPECT_FLOAT_EQ(Probe().view->Center().y, 175);
}

TEST_F(GmMapWindowTest, MarkersPagesVisibilityTipsAndClicks) {
  g->markers[5] = {Wx(210), Wy(175), 0, 1, 5001, kGate};   // shown everywhere
  g->markers[6] = {Wx(250), Wy(175), 3, 0, 5002, kGate};   // on unexplored ground, tinted
  g->markers[8] = {Wx(170), Wy(175), 0, 1, 5001, L"Well"};  // a tip that is not a coded text
  Open();
  Frame(0.016f);
  GmMapWindowProbe p = Probe();
  ASSERT_EQ(p.markers, 3u);
  ASSERT_EQ(p.markerPages, 1u);
  ASSERT_TRUE(p.markerModel);
  EXPECT_EQ((std::vector<std::string>{"Fill 3"}), g->calls);
  {
    const GrDouble::ModelInfo& m = GrDouble::Model(p.markerModel);
    ASSERT_EQ(m.geosets.size(), 1u);
    const GrDouble::GeosetInfo& geo = GrDouble::Geoset(m.geosets[0]);
    ASSERT_EQ(geo.vertices.size(), 12u * 6);
    // The hidden marker's quad is there, transparent.
    uint32_t c0, c1;
    memcpy(&c0, &geo.vertices[3], 4);
    memcpy(&c1, &geo.vertices[4 * 6 + 3], 4);
    EXPECT_EQ(c0, 0xFFFFFFFFu);
    EXPECT_EQ(c1, 0x00FFFFFFu);
    // Each image copied into its cell, never more than the cell.
    const GrDouble::MaterialInfo& mat = GrDouble::Material(m.materials[0]);
    const GrDouble::TextureInfo&  tex = GrDouble::Texture(mat.textures[0]);
    ASSERT_EQ(tex.blits.size(), 3u);
    EXPECT_EQ(tex.blits[1].destPos.x, 32.0f);
    EXPECT_EQ(tex.blits[1].sourceRect.x1, 32.0f);
    EXPECT_EQ(tex.blits[1].sourceRect.y1, 32.0f);
  }
  // A tip over the shown marker; none over the hidden one.
  const GmMapPoint a = Norm(210, 175), b = Norm(250, 175);
  Mouse(FRAME_MSG_MOUSE_MOVE, a.x, a.y);
  EXPECT_TRUE(FrameHasTip(m_map));
  Mouse(FRAME_MSG_MOUSE_MOVE, b.x, b.y);
  EXPECT_FALSE(FrameHasTip(m_map));
  // A tip from the server that is not a coded text is not shown.
  const GmMapPoint w = Norm(170, 175);
  Mouse(FRAME_MSG_MOUSE_MOVE, w.x, w.y);
  EXPECT_FALSE(FrameHasTip(m_map));
  EXPECT_TRUE(Logged("not a coded text"));
  // A press on a marker is taken (no drag); observing, it is followed.
  Mouse(FRAME_MSG_MOUSE_DOWN, a.x, a.y);
  EXPECT_FALSE(Probe().dragging);
  g->observer = true;
  Mouse(FRAME_MSG_MOUSE_DOWN, a.x, a.y);
  EXPECT_EQ("SelectMarker 5", Last());
  g->observer = false;
  // Explored now: both shown after 0x1000008E.
  g->explored.insert({250 / 32, 175 / 32});
  FrameBroadcastMessage(CHAR_UI_MAP_EXPLORED, nullptr, nullptr);
  Frame(0.016f);
  {
    const GrDouble::GeosetInfo& geo = GrDouble::Geoset(GrDouble::Model(Probe().markerModel).geosets[0]);
    uint32_t                    c1;
    memcpy(&c1, &geo.vertices[4 * 6 + 3], 4);
    EXPECT_EQ(c1, 0xFFFFFFFFu);
  }
  // The followed marker's ring; gone with the marker, without a fault.
  g->focusMarker = 5;
  Frame(0.016f);
  EXPECT_TRUE(Probe().ringShown);
  g->markers.erase(5);
  FrameBroadcastMessage(CHAR_UI_MARKER, reinterpret_cast<void*>(uintptr_t(5)), nullptr);
  Frame(0.016f);
  EXPECT_FALSE(Probe().ringShown);
  {
    const GrDouble::GeosetInfo& geo = GrDouble::Geoset(GrDouble::Model(Probe().markerModel).geosets[0]);
    uint32_t                    c0;
    memcpy(&c0, &geo.vertices[3], 4);
    EXPECT_EQ(c0, 0x00FFFFFFu);  // the cell stays, transparent
  }
}

TEST_F(GmMapWindowTest, MarkersBeyondTheLimitAreRefused) {
  Open();
  // Ids anywhere in the 32-bit range; pages only from the table.
  for (uint32_t i = 0; i < GM_MAP_MARKER_MAX + 4; ++i)
    g->markers[0xFFFFFFF0u - i * 1000u] = {Wx(110), Wy(110), 0, 1, 0, L""};
  FrameBroadcastMessage(CHAR_UI_MAP_EXPLORED, nullptr, nullptr);
  Frame(0.016f);
  const GmMapWindowProbe p = Probe();
  EXPECT_EQ(p.markers, (uint32_t)GM_MAP_MARKER_MAX);
  EXPECT_EQ(p.markerPages, 256u);
  EXPECT_EQ(GrDouble::Model(p.markerModel).geosets.size(), 256u);
  EXPECT_TRUE(Logged("refused"));
}

TEST_F(GmMapWindowTest, FlagsShowWhenFiniteAndTurnNearMarkers) {
  g->map = MISSION_MAP_GAME;
  g->heroes = {CharCliActiveHero{1, 50, 0, 0, {Wx(150), Wy(150), 0, 0}, 0},
               CharCliActiveHero{2, 51, 0, 0, {kInf, kInf, 0, 0}, 0}};
  g->partyFlag = {Wx(120), kInf, 0, 0};
  g->markers[9] = {Wx(150) + 300, Wy(150), 0, 1, 0, L""};  // 300 world units from hero 1's flag
  Open();
  GmMapWindowProbe p = Probe();
  EXPECT_EQ(GrDouble::Model(p.flagModels[0]).submodelFlags, 0u);  // (finite, infinity): hidden
  EXPECT_EQ(GrDouble::Model(p.flagModels[1]).submodelFlags, 1u);
  EXPECT_EQ(p.flagRows[1], 1u);
  EXPECT_EQ(GrDouble::Model(p.flagModels[2]).submodelFlags, 0u);
  EXPECT_EQ(GrDouble::Model(p.flagModels[3]).submodelFlags, 0u);
  // The party flag moves onto the map.
  g->partyFlag = {Wx(120), Wy(120), 0, 0};
  FrameBroadcastMessage(0x1000009F, nullptr, nullptr);
  p = Probe();
  EXPECT_EQ(GrDouble::Model(p.flagModels[0]).submodelFlags, 1u);
  EXPECT_EQ(p.flagRows[0], 0u);
  // Hero 2's flag; a hero not active moves none.
  CharCliHeroMovePointMsg m{51, Wx(200), Wy(200), 0, 0};
  FrameBroadcastMessage(0x1000009E, &m, nullptr);
  CharCliHeroMovePointMsg other{99, Wx(200), Wy(200), 0, 0};
  FrameBroadcastMessage(0x1000009E, &other, nullptr);
  p = Probe();
  EXPECT_EQ(GrDouble::Model(p.flagModels[2]).submodelFlags, 1u);
  EXPECT_EQ(GrDouble::Model(p.flagModels[3]).submodelFlags, 0u);
  // A flag is 32 pixels at any zoom: its scale is 1 / zoom.
  EXPECT_FLOAT_EQ(GrDouble::Model(p.flagModels[2]).world.m[0][0], 0.5f);
}

TEST_F(GmMapWindowTest, ObserverDotsFocusRingAndClicks) {
  g->observer = true;
  g->map      = MISSION_MAP_GAME;
  // An image map: its origin is the map rectangle's corner (map 100, 75 is
  // the middle of its 200 x 150 units).
  g->agents   = {{11, {Wx(200), Wy(175), 0}}, {12, {Wx(204), Wy(175), 0}}, {13, {Wx(250), Wy(175), 0}}};
  g->kinds    = {{11, 0x8}, {12, 0x10}, {13, 0x1}};
  g->focusAgent = 13;
  Open();
  Frame(0.016f);
  GmMapWindowProbe p = Probe();
  // Agent 11 is in groups 1 and 5 (kind 8), 12 in group 4, 13 in 3 and 7.
  EXPECT_EQ(p.agentQuads, 5u);
  EXPECT_TRUE(p.agentFocus);
  EXPECT_EQ(GrDouble::Model(p.agentRing).color, 0xFFFFFF00u);
  // A double click on a dot selects with flags 3, a single one with 6; the
  // focus change that follows does not move the view.
  const GmMapPoint a = Norm(100, 75);
  Mouse(FRAME_MSG_MOUSE_DOWN, a.x, a.y, 0, 0, 1);
  EXPECT_EQ("Select 11 3", Last());
  EXPECT_FALSE(Probe().dragging);
  Mouse(FRAME_MSG_MOUSE_DOWN, a.x, a.y);
  EXPECT_EQ("Select 11 6", Last());
  const GmMapPoint target = Probe().view->Target();
  g->focusAgent           = 11;
  Frame(0.016f);
  FrameBroadcastMessage(0x10000022, reinterpret_cast<void*>(uintptr_t(11)), nullptr);
  EXPECT_EQ(Probe().view->Target().x, target.x);
  // The name as the dot's tip.
  Mouse(FRAME_MSG_MOUSE_MOVE, a.x, a.y);
  EXPECT_TRUE(FrameHasTip(m_map));
  // No agents: no quads and no ring.
  g->kinds.clear();
  Frame(0.016f);
  p = Probe();
  EXPECT_EQ(p.agentQuads, 0u);
  EXPECT_FALSE(p.agentFocus);
  EXPECT_EQ(GrDouble::Model(p.agentRing).color, 0u);
}

TEST_F(GmMapWindowTest, MissionImageInTilesOfTwoHundredFiftySix) {
  g->map          = MISSION_MAP_GAME;
  g->missionFlags = 0x40000;
  g->row.imageFileId = 77;
  g->imageFormat  = GR_FORMAT_DXT1;
  g->imageW       = 300;
  g->imageH       = 200;
  Open();
  GmMapWindowProbe p = Probe();
  ASSERT_TRUE(p.imageGrid);
  // 300 x 200: 2 x 1 tiles; the right one holds 11 blocks of each of the
  // 50 block rows, zeros beyond.
  const GrDouble::ModelInfo& grid = GrDouble::Model(p.imageGrid);
  ASSERT_EQ(grid.materials.size(), 2u);
  const GrDouble::TextureInfo& right = GrDouble::Texture(GrDouble::Material(grid.materials[1]).textures[0]);
  ASSERT_EQ(right.dims.width, 256u);
  ASSERT_EQ(right.dxt1.size(), 32768u);
  for (uint32_t r = 0; r < 64; ++r)
    for (uint32_t b = 0; b < 64; ++b)
      for (uint32_t k = 0; k < 8; ++k) {
        const uint8_t want = (r < 50 && b < 11) ? ImageByte(((size_t)r * 75 + 64 + b) * 8 + k) : 0;
        ASSERT_EQ(right.dxt1[(r * 64 + b) * 8 + k], want) << "block " << b << " row " << r;
      }
  const GrDouble::TextureInfo& left = GrDouble::Texture(GrDouble::Material(grid.materials[0]).textures[0]);
  EXPECT_EQ(left.dxt1[8 * 63], ImageByte(8 * 63));
  FrameDestroy(m_map);
  // Too large, or not DXT1: no picture (logged), the rest of the window
  // still there.
  const struct {
    uint32_t format, w, h;
    const char* log;
  } refused[] = {{GR_FORMAT_DXT1, 8196, 4, "refused"}, {GR_FORMAT_ARGB_8888, 64, 64, "not DXT1"}};
  for (const auto& c : refused) {
    g->imageFormat = c.format;
    g->imageW      = c.w;
    g->imageH      = c.h;
    g->logs.clear();
    Open();
    p = Probe();
    EXPECT_FALSE(p.imageGrid) << c.w;
    EXPECT_TRUE(Logged(c.log)) << c.w;
    EXPECT_EQ(p.layers->Count(), 2u);
    FrameDestroy(m_map);
  }
}

TEST_F(GmMapWindowTest, DropsInsideTheMapRectNotifyTheParent) {
  Open();
  FrameDragMsg inside{0, 0, 0, nullptr, 0, 0, 0};
  uint32_t     accept = 7;
  inside.result       = reinterpret_cast<uintptr_t>(&accept);
  Send(FRAME_MSG_DRAG_OVER, &inside);
  EXPECT_EQ(accept, 1u);
  Send(FRAME_MSG_DROP, &inside);
  ASSERT_FALSE(g->calls.empty());
  EXPECT_EQ(Last().rfind("Notify 6 ", 0), 0u);
  // Far outside the map rectangle: refused, nothing notified.
  g->calls.clear();
  Mouse(FRAME_MSG_MOUSE_WHEEL, 0, 0, 0, (uint32_t)-2400);  // zoom 1
  FrameDragMsg outside{1, 1, 0, nullptr, reinterpret_cast<uintptr_t>(&accept), 0, 0};
  Send(FRAME_MSG_DRAG_OVER, &outside);
  EXPECT_EQ(accept, 0u);
  Send(FRAME_MSG_DROP, &outside);
  EXPECT_TRUE(g->calls.empty());
  // A privileged player's Ctrl+Shift press moves the character there.
  g->privileged = true;
  Mouse(FRAME_MSG_MOUSE_DOWN, 0, 0, 0, 0, 0, 6);
  ASSERT_FALSE(g->calls.empty());
  EXPECT_EQ(Last().rfind("MoveTo ", 0), 0u);
  EXPECT_FALSE(Probe().dragging);
}

TEST_F(GmMapWindowTest, ArrowKeepsItsDirectionLookingStraightDown) {
  Open();
  g->look = {1, 0, 0};
  Frame(0.016f);
  EXPECT_FLOAT_EQ(Probe().arrowDirection.x, 1);
  g->look = {0, 0, -1};
  Frame(0.016f);
  const GmMapWindowProbe p = Probe();
  EXPECT_FLOAT_EQ(p.arrowDirection.x, 1);
  EXPECT_FLOAT_EQ(p.arrowDirection.y, 0);
  EXPECT_TRUE(std::isfinite(GrDouble::Model(p.arrow).world.m[0][0]));
}
}  // namespace
