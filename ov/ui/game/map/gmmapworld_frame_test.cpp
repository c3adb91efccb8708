// The world map screen, its location tags and the travel panel on the frame
// system and the recording graphics back end, with doubles of the
// neighbours in this file (mission table, map utilities, clients, the UI
// controls the panel holds): opening, the tags a world wants, the panel
// beside its tag, the travel requests and their payloads, the guild hall
// key, port lists, the camera's states under the mouse, keys, and the
// faults the screen turns into refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "base/rtl/log.h"
#include "engine/controls/controls.h"
#include "engine/frame/frameint.h"
#include "engine/map/path.h"
#include "ov/agentview/avapi.h"
#include "ov/char/charcli.h"
#include "ov/char/cli/charentry.h"
#include "ov/party/partycli.h"
#include "ov/char/cli/charmap.h"
#include "ov/char/cli/charquest.h"
#include "ov/const/const.h"
#include "ov/guild/guildcli.h"
#include "ov/mission/missioncli.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/game/gmapi.h"
#include "ov/ui/game/gmwindows.h"
#include "ov/ui/game/map/gmmap.h"
#include "ov/ui/game/map/gmmaptagint.h"
#include "ov/ui/game/testing/gmframes.h"

namespace {
constexpr float kInf = std::numeric_limits<float>::infinity();

struct State {
  std::map<uint32_t, ConstMission> rows;
  std::map<uint32_t, uint32_t>     travel;  // travel flags; missing: all three
  std::vector<uint32_t>            ports;   // the port list of every world
  uint32_t                         mission = 10, kind = 1, guildStatus = 40, hall = 13;
  bool                             observer = false, gm = false, pvp = false, holder = false;
  float                            agent[3] = {0, 0, 0};
  bool                             agentKnown = true;
  std::vector<std::string>         calls, logs;
  std::vector<GmMapTravelRequest>  travels;
  std::vector<std::vector<uint32_t>> keys;
  uint32_t                         halls = 0, closes = 0;
  FrameId                          destroyOnTravel = 0;  // the map the game root takes away
  GmContext                        context;
  CBitArray                        none;
};
State* g;

// World 1: 4,096 x 8,192 continent units (large); the mission rectangle of
// mission 10 is {900, 1900, 1100, 2100} and world points map one to one.
const ConstWorld kWorld1{0, 8, 16, 2, 4, 512, 2, 4, 0, 0, 4096, 8192};

ConstMission Row(uint32_t world, uint32_t kind, uint32_t x, uint32_t y, uint32_t flags = 0) {
  ConstMission r{};
  r.world = world, r.type = kind, r.iconX = x, r.iconY = y, r.flags = flags;
  r.successor = MISSIONS, r.name = 1000 + x, r.description = 2000 + x;
  return r;
}

std::string Narrow(const wchar_t* s) {
  std::string out;
  for (; s && *s; ++s)
    out += (char)*s;
  return out;
}
}  // namespace

// Tables and clients.
const ConstMission* ConstMissionFind(uint32_t m) {
  auto it = g->rows.find(m);
  return it == g->rows.end() ? nullptr : &it->second;
}
const ConstMission* ConstMissionGetClientData(uint32_t m) { return ConstMissionFind(m); }
const uint32_t*     ConstMissionFindWorldMissions(uint32_t world, uint32_t* count) {
  static std::vector<uint32_t> list;
  list.clear();
  for (const auto& [m, r] : g->rows)
    if (r.world == world)
      list.push_back(m);
  *count = (uint32_t)list.size();
  return list.data();
}
const ConstWorld* ConstWorldFind(uint32_t world) { return world == 1 ? &kWorld1 : nullptr; }
const ConstWorld* ConstWorldGetData(uint32_t) { return &kWorld1; }
const wchar_t*    ConstWorldMapGetChunkFile(uint32_t, ConstWorldTile) { return nullptr; }
const wchar_t*    ConstWorldMapGetParchmentFile(uint32_t, ConstWorldTile) { return nullptr; }
const wchar_t*    ConstWorldMapGetSatelliteFile(uint32_t, ConstWorldTile) { return nullptr; }
uint32_t          ConstGuildGetEmblem(uint32_t) { return 5; }
uint32_t          ConstCharGetFactionName(uint32_t f) { return 800 + f; }
void ConstColorGetFillParams(uint32_t colorId, ConstColorShift* shift) { *shift = {(float)colorId, 1, 0, 1, 1}; }
void MapGetRect(MathRect* out) { *out = {0, 0, 19200, 19200}; }

uint32_t MissionCliGetMissionId() { return g->mission; }
uint32_t MissionCliGetMissionKind() { return g->kind; }
uint32_t MissionCliGetMap() { return MISSION_MAP_OUTPOST; }
bool     MissionCliIsObserver() { return g->observer; }
bool     MissionCliIsGameMaster() { return g->gm; }
bool     MissionCliIsPrivileged() { return false; }
uint32_t MissionCliGetMissionFlags() { return 0; }
uint32_t MissionCliGetWorld() { return 1; }

uint32_t CharCliAgentGetControlled() { return g->agentKnown ? 7 : 0; }
uint32_t CharCliIsPvpCharacter() { return g->pvp; }
bool     AvValidate(uint32_t agent) { return agent == 7 && g->agentKnown; }
bool     AvGetPosition(float p[3], uint32_t) {
  memcpy(p, g->agent, sizeof(g->agent));
  return true;
}
void CharCliMoveToPoint(const PathPoint& p) {
  g->calls.push_back("MoveTo " + std::to_string((int)p.x) + " " + std::to_string((int)p.y));
}
bool CharCliGetActiveQuestMarker(uint32_t* quest, PathPoint* marker, uint32_t* map) {
  if (quest)
    *quest = 0;
  if (marker)
    *marker = {kInf, kInf, 0, 0};
  if (map)
    *map = MISSIONS;
  return false;
}
uint32_t         CharCliTestMission(uint32_t) { return 0; }
uint32_t         CharCliTestMissionAlt(uint32_t) { return 0; }
const CBitArray& CharCliGetMissionsCompleted() { return g->none; }
const CBitArray& CharCliGetMissionsBonus() { return g->none; }
const CBitArray& CharCliGetMissionsCompletedAlt() { return g->none; }
const CBitArray& CharCliGetMissionsBonusAlt() { return g->none; }
const CBitArray& CharCliGetMissionsUnlocked() { return g->none; }
const CBitArray& CharCliGetLocationBits() { return g->none; }
CharCliMapDims   CharCliGetMapDims() { return {0, 0}; }
const CArray<uint32_t>& CharCliGetMapBits() {
  static CArray<uint32_t> none;
  return none;
}
const uint16_t* AvGetFootprintGrid(uint32_t* w, uint32_t* h) {
  *w = *h = 0;
  return nullptr;
}
bool     PartyCliGetMissionMode() { return false; }
uint32_t GuildCliGetOwnStatus() { return g->guildStatus; }
uint32_t GuildCliGetGuildHallMission() { return g->guildStatus >= 40 ? g->hall : MISSIONS; }
void     GuildCliGetOwnKey(uint32_t key[4]) { key[0] = 0xA1, key[1] = 0xB2, key[2] = 0xC3, key[3] = 0xD4; }
const GuildCliLocationHolder* GuildCliFindLocationHolder(uint32_t m) {
  static GuildCliLocationHolder holder{7, 0, 3, L"Realm Guild", L"RG", {}, 30};
  return g->holder && m == 30 ? &holder : nullptr;
}
uint32_t GmMissionGetLabelKind(uint32_t m) { return ConstMissionFind(m) ? ConstMissionFind(m)->type : 0; }

// The embedded map window's neighbours (not opened here).
uint32_t       AvGetFocusAgent() { return 0; }
uint32_t       AvGetFocusMarker() { return 0; }
void           AvEnumAgents(uint32_t, CArray<uint32_t>*) {}
uint32_t       AvGetNameColor(uint32_t) { return 0; }
const wchar_t* CharCliGetCharacterName(uint32_t) { return nullptr; }
uint32_t       CharCliGetActiveHeroCount() { return 0; }
const CharCliActiveHero* CharCliEnumActiveHeroes(uint32_t*) { return nullptr; }
void           CharCliGetServerPosition(PathPoint* out) { *out = {kInf, kInf, 0, 0}; }
bool           CharCliGetMarker(uint32_t, CharCliMarkerInfo*) { return false; }
bool           CharCliEnumMarkers(uint32_t*, CharCliMarkerInfo*) { return false; }
void           CharCliSelectMarker(uint32_t) {}
bool           PartyCliIsLeader() { return false; }
uint32_t       PartyCliGetHenchmanCount(uint32_t) { return 0; }
uint32_t       PartyCliGetOwnPartyId() { return 0; }
uint32_t       GuildCliGetFactionValue() { return 0; }
uint32_t       MissionCliGetChapterMask() { return 0; }

// The map utilities (tested on their own).
GmMapRect GmMapGetMissionRect(uint32_t m) {
  return m == 10 ? GmMapRect{900, 1900, 1100, 2100} : GmMapRect{0, 0, 0, 0};
}
GmMapPoint GmMapWorldToMap(const MathRect& r, float x, float y) {
  if (!(r.x0 < r.x1 && r.y0 < r.y1))
    return {r.x0, r.y0};
  return {x, y};
}
GmMapPoint GmMapGetMissionMarkerPos(const MathRect&, uint32_t m) {
  if (m >= MISSIONS)
    ADD_FAILURE() << "marker of mission " << m;
  return {kInf, kInf};
}
bool     GmMapShowFootprints(uint32_t, uint32_t) { return false; }
uint32_t GmMapGetActiveQuestMission() { return MISSIONS; }
uint32_t GmMapGetTravelFlags(uint32_t m) {
  auto it = g->travel.find(m);
  return it == g->travel.end() ? 7u : it->second;
}
void GmMapGetPortList(uint32_t, CArray<uint32_t>* list) {
  list->SetCount(0);
  for (uint32_t p : g->ports)
    list->Add(p);
}
uint32_t GmMapGetFactionControl(uint32_t m) { return m == 30 && g->holder ? 0 : GM_MAP_NO_FACTION; }
bool     GmMapIsBlockExplored(float, float) { return true; }
bool     GmMapAllMarkersVisible() { return false; }

// Camera, context, preferences, defaults.
void       GmCamGetLookVector(GrPoint3* v, bool) { *v = {0, 0, -1}; }  // straight down
void       GmCamGetView(GrPoint3* p, GrPoint3* t, float* fov) { *p = {0, 0, -500}, *t = {0, 0, 0}, *fov = 1; }
GmContext* GmContextGet() { return &g->context; }
uint32_t   PrefGetFlag(uint32_t) { return 0; }
void       PrefSetFlag(uint32_t pref, uint32_t value) {
  g->calls.push_back("Pref " + std::to_string(pref) + " " + std::to_string(value));
}
void UiGetDefaultTerritoryLanguage(uint32_t mission, int32_t* territory, int32_t* language) {
  *territory = 2;
  *language  = (int32_t)(mission % 10);
}
void GrTextureFill(HGrTexture, const float*) {}

// The controls the screen and the panel hold: a button presses itself on
// message 70; a view makes its page; the others are plain frames.
int UiCtlBtnProc(const FrameMsgHdr* hdr, void* data, void* result) {
  if (hdr->msgId == 70)
    FrameNotify(hdr->frameId, 6, 0, nullptr);
  return FrameCallNextProc(hdr, data, result);
}
int UiCtlViewProc(const FrameMsgHdr* hdr, void* data, void* result) {
  if (hdr->msgId == CTL_VIEW_MSG_CREATE_PAGE && data) {
    const CtlViewChildParam* p = static_cast<const CtlViewChildParam*>(data);
    FrameCreate(hdr->frameId, p->style, 1, p->proc, p->createParam, nullptr);
    return 1;
  }
  if (hdr->msgId == CTL_VIEW_MSG_GET_PAGE && result) {
    *static_cast<FrameId*>(result) = FrameGetChild(hdr->frameId, 1);
    return 1;
  }
  return FrameCallNextProc(hdr, data, result);
}
int UiCtlDistrictProc(const FrameMsgHdr* hdr, void* data, void* result) {
  if (hdr->msgId == UI_DISTRICT_MSG_SET && data) {
    const UiDistrict* d = static_cast<const UiDistrict*>(data);
    g->calls.push_back("District " + std::to_string(d->mission) + " " + std::to_string(d->territory) + " " +
                       std::to_string(d->language) + " " + std::to_string(d->instance));
  }
  return FrameCallNextProc(hdr, data, result);
}
int UiCtlDlgProc(const FrameMsgHdr* hdr, void* data, void* result) { return FrameCallNextProc(hdr, data, result); }
int UiCtlPanelBorderProc(const FrameMsgHdr* hdr, void* data, void* result) { return FrameCallNextProc(hdr, data, result); }
int UiCtlSeparatorProc(const FrameMsgHdr* hdr, void* data, void* result) { return FrameCallNextProc(hdr, data, result); }
int UiTabardProc(const FrameMsgHdr* hdr, void* data, void* result) { return FrameCallNextProc(hdr, data, result); }
int UiTipTextProc(const FrameMsgHdr* hdr, void* data, void* result) { return FrameCallNextProc(hdr, data, result); }

namespace {
void Sink(int, const wchar_t* text) { g->logs.push_back(Narrow(text)); }

// The game view's place: hears the close notification and the travel broadcasts.
int Watcher(const FrameMsgHdr* hdr, void* data, void* result) {
  if (hdr->msgId == FRAME_MSG_CHILD_NOTIFY) {
    const FrameNotifyRecord* n = static_cast<const FrameNotifyRecord*>(data);
    if (n->childCode == 133 && n->notifyId == 6)
      ++g->closes;
  } else if (hdr->msgId == 0x1000017A && data) {
    g->travels.push_back(*static_cast<const GmMapTravelRequest*>(data));
    if (g->destroyOnTravel)
      FrameDestroy(g->destroyOnTravel);
  } else if (hdr->msgId == 0x10000177 && data) {
    const uint32_t* k = static_cast<const uint32_t*>(data);
    g->keys.push_back({k[0], k[1], k[2], k[3]});
  } else if (hdr->msgId == 0x10000179) {
    ++g->halls;
  }
  return FrameCallNextProc(hdr, data, result);
}

class GmMapWorldTest : public testing::Test {
 protected:
  void SetUp() override {
    g = new State;
    g->rows[10] = Row(1, 1, 1000, 2000);                 // the outpost the character stands in
    g->rows[11] = Row(1, 5, 1200, 2100);                 // a mission right of it
    g->rows[12] = Row(1, 1, 900, 1800, GM_MAP_ROW_PORTS);  // reached through ports
    g->rows[13] = Row(1, 4, 1100, 1900);                 // the own guild's hall
    g->rows[14] = Row(1, 1, 1300, 2000, GM_MAP_ROW_SPECIAL);  // stands for 15
    g->rows[14].successor = 15;
    g->rows[15] = Row(1, 1, 0, 0);                       // no continent data: no tag
    g->rows[16] = Row(1, 1, 4000, 8000);                 // far away
    g->rows[17] = Row(1, 4, 1150, 1950);                 // another guild's hall
    g->rows[20] = Row(2, 1, 300, 300);                   // a port in another world
    g->rows[21] = Row(1, 1, 800, 2200);                  // a port in this world
    g->agent[0] = 1000, g->agent[1] = 2000;
    LogSinkRegister(Sink);
    m_root   = gmframes::Start(&m_prop);
    FrameOnSizeEvent(1000, 800);
    FrameSetRectOrigin(m_root, FramePoint{0, 0}, FramePoint{1000, 800});
    m_parent = FrameCreate(m_root, 0, 1, Watcher, 0, nullptr);
    FrameSetRectOrigin(m_parent, FramePoint{0, 0}, FramePoint{1000, 800});
    for (uint32_t id : {0x1000017Au, 0x10000177u, 0x10000179u})
      FrameRegisterMessage(m_parent, id);
  }
  void TearDown() override {
    gmframes::Stop(m_prop);
    LogSinkUnregister(Sink);
    delete g;
    g = nullptr;
  }
  void Open() {
    m_map = FrameCreate(m_parent, 160, 133, GmMapWorldProc, 1, nullptr);
    ASSERT_TRUE(m_map);
    FrameSetRectOrigin(m_map, FramePoint{0, 0}, FramePoint{1000, 800});
    uint32_t open = 1;
    Send(70, &open);
    FrameArrangeRecord a{1000, 800, {0, 0, 1000, 800}};
    Send(FRAME_MSG_ARRANGE, &a);
  }
  void Send(uint32_t msg, void* data, void* result = nullptr) { IFrame::Send(IFrame::Get(m_map), msg, data, result); }
  void Tick(float t) {
    FrameElapsedRecord e{t, t};
    Send(FRAME_MSG_TIME_ELAPSED, &e);
  }
  void Timers(float t) { IFrame::TimerPass(t); }
  // A mouse message at a pixel of the 1000 x 800 frame.
  void Mouse(uint32_t msg, float px, float py, uint32_t button, uint32_t held) {
    FrameMouseMsg m{button, 0, px / 500 - 1, py / 400 - 1, 1, held, 0};
    Send(msg, &m);
  }
  GmMapWorldProbe Probe() {
    GmMapWorldProbe p;
    EXPECT_TRUE(GmMapWorldGetProbe(m_map, &p));
    return p;
  }
  FrameId Tag(uint32_t mission) { return FrameGetChild(m_map, (int32_t)(GM_MAP_TAG_CHILD_FIRST + mission)); }
  FrameId Panel() { return FrameGetChild(m_map, 5); }
  GmMapTravelDestination Destination() {
    GmMapTravelDestination d{-9, -9, 9999, -9};
    FrameSendMessage(Panel(), GM_MAP_INFO_MSG_DESTINATION, nullptr, &d);
    return d;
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

TEST_F(GmMapWorldTest, OpensInTheDetailViewOnThePlayer) {
  Open();
  const GmMapWorldProbe p = Probe();
  EXPECT_EQ(p.state, GM_MAP_STATE_DETAIL);
  EXPECT_TRUE(p.large);
  EXPECT_EQ(p.blend, 1.0f);
  // One continent unit a pixel around the player.
  EXPECT_FLOAT_EQ(p.rect.x0, 500);
  EXPECT_FLOAT_EQ(p.rect.y0, 1600);
  EXPECT_FLOAT_EQ(p.rect.x1, 1500);
  EXPECT_FLOAT_EQ(p.rect.y1, 2400);
  EXPECT_TRUE(FrameGetChild(m_map, 0));   // close
  EXPECT_FALSE(FrameGetChild(m_map, 1));  // no guild hall button outside a hall
  EXPECT_TRUE(FrameGetChild(m_map, 4));   // player icon
  EXPECT_TRUE(FrameGetChild(m_map, 7));   // title
  // The tags wanted here: not the far one, not the one without continent
  // data, not another guild's hall, no port-list location without ports.
  for (uint32_t m : {10u, 11u, 13u, 14u, 21u})
    EXPECT_TRUE(Tag(m)) << m;
  for (uint32_t m : {12u, 15u, 16u, 17u, 20u})
    EXPECT_FALSE(Tag(m)) << m;
  // A tag sits centred on its location's pixel: mission 11 at (700, 300).
  MathRect r;
  FrameLayoutPass();
  FrameGetRect(&r, Tag(11));
  EXPECT_FLOAT_EQ((r.x0 + r.x1) / 2, 700);
  EXPECT_FLOAT_EQ((r.y0 + r.y1) / 2, 300);
}

TEST_F(GmMapWorldTest, GuildHallButtonAndHallsOnlyWorld) {
  g->kind = GM_MAP_KIND_GUILD_HALL;
  Open();
  ASSERT_TRUE(FrameGetChild(m_map, 1));
  FrameNotify(FrameGetChild(m_map, 1), 6, 0, nullptr);
  EXPECT_EQ(g->halls, 1u);
}

TEST_F(GmMapWorldTest, PanelOpensBesideTheTagAndTravels) {
  Open();
  FrameNotify(Tag(11), 6, 0, nullptr);
  ASSERT_TRUE(Panel());
  // Right half of the frame, lower half (y up): left of the location, above it.
  MathRect r;
  FrameLayoutPass();
  FrameGetRect(&r, Panel());
  EXPECT_FLOAT_EQ(r.x1, 700 - 28);
  EXPECT_FLOAT_EQ(r.y0, 300 + 28);
  // The defaults: the mission's territory and language, any district.
  GmMapTravelDestination d = Destination();
  EXPECT_EQ(d.mission, 11u);
  EXPECT_EQ(d.district, 0);
  EXPECT_EQ(d.territory, 2);
  EXPECT_EQ(d.language, 1);
  // A district chosen, then Travel.
  UiDistrict chosen{11, 3, 4, 5};
  FrameNotify(FrameGetChild(Panel(), 3), UI_DISTRICT_NOTIFY_CHOSEN, 0, &chosen);
  FrameNotify(FrameGetChild(Panel(), 2), 6, 0, nullptr);
  ASSERT_EQ(g->travels.size(), 1u);
  EXPECT_EQ(g->travels[0].mission, 11u);
  EXPECT_EQ(g->travels[0].territory, 3);
  EXPECT_EQ(g->travels[0].language, 4);
  EXPECT_EQ(g->travels[0].district, 5);
  EXPECT_FALSE(Panel());
  // The map closes half a second later.
  Timers(0.4f);
  EXPECT_EQ(g->closes, 0u);
  Timers(0.15f);
  EXPECT_EQ(g->closes, 1u);
}

TEST_F(GmMapWorldTest, DoubleClickTravelsAtOnceThroughTheSuccessor) {
  Open();
  FrameNotify(Tag(14), 7, 0, nullptr);
  ASSERT_EQ(g->travels.size(), 1u);
  EXPECT_EQ(g->travels[0].mission, 15u);
  EXPECT_EQ(g->travels[0].district, 0);
  EXPECT_EQ(g->travels[0].language, 4);  // the default of mission 14
  // A location the player may not travel to: no panel, no travel.
  g->travel[11] = GM_MAP_SHOWN1 | GM_MAP_SHOWN2;
  FrameNotify(Tag(11), 7, 0, nullptr);
  FrameNotify(Tag(11), 6, 0, nullptr);
  EXPECT_EQ(g->travels.size(), 1u);
  EXPECT_FALSE(Panel());
}

TEST_F(GmMapWorldTest, GuildHallSendsTheKeyAndNothingWithoutAGuild) {
  Open();
  FrameNotify(Tag(13), 7, 0, nullptr);
  ASSERT_EQ(g->keys.size(), 1u);
  EXPECT_EQ(g->keys[0], (std::vector<uint32_t>{0xA1, 0xB2, 0xC3, 0xD4}));
  EXPECT_TRUE(g->travels.empty());
  // The panel of the hall has no district selector; the guild is left
  // while it is open: Travel sends nothing, logged.
  FrameNotify(Tag(13), 6, 0, nullptr);
  ASSERT_TRUE(Panel());
  EXPECT_FALSE(FrameGetChild(Panel(), 3));
  g->guildStatus = 0;
  FrameNotify(FrameGetChild(Panel(), 2), 6, 0, nullptr);
  EXPECT_EQ(g->keys.size(), 1u);
  EXPECT_TRUE(Logged("without a guild"));
}

TEST_F(GmMapWorldTest, PortListPanelAndDroppedRequests) {
  g->ports = {21, 20};  // one in this world, one in world 2
  Open();
  ASSERT_TRUE(Tag(12));
  FrameNotify(Tag(12), 6, 0, nullptr);
  ASSERT_TRUE(Panel());
  FrameId list = 0;
  FrameSendMessage(FrameGetChild(Panel(), 5), CTL_VIEW_MSG_GET_PAGE, nullptr, &list);
  ASSERT_TRUE(list);
  EXPECT_TRUE(FrameGetChild(list, 20));
  EXPECT_FALSE(FrameGetChild(list, 21));  // same world: not listed
  EXPECT_EQ(Destination().mission, 20u);
  // Choosing a port resets the district and takes its defaults.
  g->rows[22] = Row(2, 1, 400, 400);
  FrameNotify(FrameGetChild(Panel(), 5), CTL_FRAMELIST_NOTIFY_SELECTED, 22, nullptr);
  GmMapTravelDestination d = Destination();
  EXPECT_EQ(d.mission, 22u);
  EXPECT_EQ(d.language, 2);
  EXPECT_EQ(d.district, 0);
  // The location itself is never travelled to.
  FrameNotify(Tag(12), 7, 0, nullptr);
  EXPECT_TRUE(g->travels.empty());
}

// Every port in the location's own world: the list is empty, Travel is
// disabled and the destination stays none.
TEST_F(GmMapWorldTest, PortListWithoutOtherWorldsDisablesTravel) {
  g->ports = {21};
  Open();
  FrameNotify(Tag(12), 6, 0, nullptr);
  ASSERT_TRUE(Panel());
  EXPECT_FALSE(FrameIsEnabled(FrameGetChild(Panel(), 2)));
  EXPECT_EQ(Destination().mission, (uint32_t)MISSIONS);
  FrameNotify(FrameGetChild(Panel(), 2), 6, 0, nullptr);
  EXPECT_TRUE(g->travels.empty());
  EXPECT_TRUE(Logged("no port"));
}

TEST_F(GmMapWorldTest, HoldZoomsOutAndAPressZoomsIn) {
  Open();
  Mouse(FRAME_MSG_MOUSE_MOVE, 500, 400, 0, 0);
  Mouse(FRAME_MSG_MOUSE_DOWN, 500, 400, 0, 1);
  Timers(0.1f);
  EXPECT_EQ(Probe().state, GM_MAP_STATE_DETAIL);
  Timers(0.15f);
  EXPECT_EQ(Probe().state, GM_MAP_STATE_ZOOM_OUT);
  Mouse(FRAME_MSG_MOUSE_UP, 500, 400, 0, 0);
  for (int i = 0; i < 5; ++i)
    Tick(0.1f);
  GmMapWorldProbe p = Probe();
  EXPECT_EQ(p.state, GM_MAP_STATE_OVERVIEW);
  EXPECT_EQ(p.blend, 0.0f);
  // The whole world fitted by the shorter side: 8,192 units over 800 pixels.
  EXPECT_NEAR(p.rect.y1 - p.rect.y0, 8192, 0.5f);
  // The far tag is built now (all of them in the overview).
  EXPECT_TRUE(Tag(16));
  // A press zooms in on the point under it.
  Mouse(FRAME_MSG_MOUSE_DOWN, 500, 400, 0, 1);
  EXPECT_EQ(Probe().state, GM_MAP_STATE_ZOOM_IN);
  Mouse(FRAME_MSG_MOUSE_UP, 500, 400, 0, 0);
  Tick(0.2f);
  p = Probe();
  EXPECT_NEAR(p.blend, 0.5f, 1e-5f);  // 3p² - 2p³ at 0.5
  Tick(0.25f);
  p = Probe();
  EXPECT_EQ(p.state, GM_MAP_STATE_DETAIL);
  EXPECT_EQ(p.blend, 1.0f);
}

TEST_F(GmMapWorldTest, DragsAfterThreePixelsOrAtOnceWithTheRightButton) {
  Open();
  Mouse(FRAME_MSG_MOUSE_MOVE, 500, 400, 0, 0);
  Mouse(FRAME_MSG_MOUSE_DOWN, 500, 400, 0, 1);
  Mouse(FRAME_MSG_MOUSE_MOVE, 502, 401, 0, 1);  // under 3 pixels
  EXPECT_EQ(Probe().state, GM_MAP_STATE_DETAIL);
  Mouse(FRAME_MSG_MOUSE_MOVE, 503, 400, 0, 1);
  EXPECT_EQ(Probe().state, GM_MAP_STATE_DRAGGING);
  Timers(0.3f);  // the hold's timer was stopped
  EXPECT_EQ(Probe().state, GM_MAP_STATE_DRAGGING);
  // The map follows the mouse: 100 pixels right moves the centre 100 left.
  const float before = Probe().target.x;
  Mouse(FRAME_MSG_MOUSE_MOVE, 603, 400, 0, 1);
  EXPECT_FLOAT_EQ(Probe().target.x, before - 100);
  Mouse(FRAME_MSG_MOUSE_UP, 603, 400, 0, 0);
  EXPECT_EQ(Probe().state, GM_MAP_STATE_DETAIL);
  // The right button drags at once, and closes an open panel; the drag
  // goes on while the right button is still held.
  FrameNotify(Tag(11), 6, 0, nullptr);
  ASSERT_TRUE(Panel());
  Mouse(FRAME_MSG_MOUSE_DOWN, 500, 400, 2, 4);
  EXPECT_EQ(Probe().state, GM_MAP_STATE_DRAGGING);
  EXPECT_FALSE(Panel());
  Mouse(FRAME_MSG_MOUSE_UP, 500, 400, 0, 4);
  EXPECT_EQ(Probe().state, GM_MAP_STATE_DRAGGING);
  Mouse(FRAME_MSG_MOUSE_UP, 500, 400, 2, 0);
  EXPECT_EQ(Probe().state, GM_MAP_STATE_DETAIL);
}

// Key 84 of a game master moves the character under the mouse; while
// observing (registered before) it is ignored, not fatal.
TEST_F(GmMapWorldTest, GameMasterMoveIgnoredWhileObserving) {
  g->gm = true;
  Open();
  Mouse(FRAME_MSG_MOUSE_MOVE, 600, 400, 0, 0);
  FrameKeyRecord k{84, 0, 6};
  Send(FRAME_MSG_KEY_DOWN, &k);
  ASSERT_EQ(g->calls.size(), 1u);
  EXPECT_EQ(g->calls[0], "MoveTo 19200 9600");  // (1100 - 900) x 96, 19200 - (2000 - 1900) x 96
  g->observer = true;
  Send(FRAME_MSG_KEY_DOWN, &k);
  EXPECT_EQ(g->calls.size(), 1u);
}

// A quest's map from the server beyond the mission table reaches no
// mission row: taken as none, logged.
TEST_F(GmMapWorldTest, QuestMissionBeyondTheTableIsNone) {
  Open();
  CharCliQuestNote note{5, {1000, 2000, 0, 0}, 900, 0};
  Send(CHAR_UI_QUEST_UPDATED, &note);
  EXPECT_TRUE(Logged("beyond the table"));
  note.mapId = MISSIONS;
  Send(CHAR_UI_QUEST_UPDATED, &note);
}

// A camera looking straight down keeps the icon's last direction (no NaN).
TEST_F(GmMapWorldTest, IconKeepsItsDirectionLookingDown) {
  Open();
  Tick(0.016f);
  const GmMapWorldProbe p = Probe();
  EXPECT_EQ(p.iconDirection.x, 0.0f);
  EXPECT_EQ(p.iconDirection.y, 1.0f);
}

// A world the game view could not name (no row) gives an empty screen.
TEST_F(GmMapWorldTest, UnknownWorldIsRefused) {
  m_map = FrameCreate(m_parent, 160, 133, GmMapWorldProc, 77, nullptr);
  ASSERT_TRUE(m_map);
  FrameArrangeRecord a{1000, 800, {0, 0, 1000, 800}};
  Send(FRAME_MSG_ARRANGE, &a);
  Tick(0.1f);
  EXPECT_TRUE(Logged("world 77 refused"));
  EXPECT_FALSE(Tag(11));
}
}  // namespace

namespace {
// The tag of a mission to play: a name, an image control stacking the base
// image and a pulsing one; the overview style hides the name and swaps the
// images; a second message with the same style changes nothing.
TEST_F(GmMapWorldTest, TagImagesAndStyles) {
  Open();
  const FrameId tag = Tag(11);
  ASSERT_TRUE(tag);
  const FrameId name = FrameGetChild(tag, GM_MAP_TAG_CHILD_NAME), image = FrameGetChild(tag, GM_MAP_TAG_CHILD_IMAGE);
  ASSERT_TRUE(name);
  ASSERT_TRUE(image);
  const FrameId base = FrameGetChild(image, GM_MAP_TAG_IMAGE_FIRST), pulse = FrameGetChild(image, GM_MAP_TAG_IMAGE_FIRST + 1);
  ASSERT_TRUE(base);
  ASSERT_TRUE(pulse);
  EXPECT_FALSE(FrameGetChild(image, GM_MAP_TAG_IMAGE_FIRST + 2));
  EXPECT_FLOAT_EQ(FrameGetOpacity(pulse), 0.2f);
  // Lists 7 and 8's images less their insets: 128 - 80 by 128 - 54.
  FramePoint size{0, 0};
  FrameMeasureUnbounded(&size, image);
  EXPECT_EQ(size.x, 48);
  EXPECT_EQ(size.y, 74);
  uint32_t mission = 0;
  FrameSendMessage(tag, GM_MAP_TAG_MSG_MISSION, nullptr, &mission);
  EXPECT_EQ(mission, 11u);
  // A click on the image reaches the screen as the tag's notification.
  FrameMouseMsg down{0, 0, 0, 0, 1, 1, 0};
  IFrame::Send(IFrame::Get(image), FRAME_MSG_MOUSE_DOWN, &down, nullptr);
  EXPECT_TRUE(Panel());
  // The overview style (the screen sends it while zoomed out).
  uint32_t style = 1;
  FrameSendMessage(tag, GM_MAP_TAG_MSG_STYLE, &style, nullptr);
  EXPECT_FALSE(FrameIsShown(name));
  EXPECT_EQ(FrameGetChild(image, GM_MAP_TAG_IMAGE_FIRST), base);  // set up again, not made anew
  FrameMeasureUnbounded(&size, image);
  EXPECT_EQ(size.x, 28);  // lists 1 and 2: 32 - 4 by 32
  EXPECT_EQ(size.y, 32);
  FrameSendMessage(tag, GM_MAP_TAG_MSG_STYLE, &style, nullptr);
  EXPECT_EQ(FrameGetChild(image, GM_MAP_TAG_IMAGE_FIRST), base);
  // A completed mission stops pulsing: one image less.
  style = 0;
  g->rows[11].chapter = 1;
  FrameSendMessage(tag, GM_MAP_TAG_MSG_STYLE, &style, nullptr);
  EXPECT_TRUE(FrameIsShown(name));
  EXPECT_FALSE(FrameGetChild(image, GM_MAP_TAG_IMAGE_FIRST + 1));
}

// A location shown by name only has no image control and measures its name.
TEST_F(GmMapWorldTest, NameOnlyTagHasNoImage) {
  g->travel[11] = GM_MAP_SHOWN2;
  Open();
  ASSERT_TRUE(Tag(11));
  EXPECT_FALSE(FrameGetChild(Tag(11), GM_MAP_TAG_CHILD_IMAGE));
  EXPECT_TRUE(FrameGetChild(Tag(11), GM_MAP_TAG_CHILD_NAME));
}
}  // namespace

namespace {
// A contested location held by an alliance: its tag stacks the base, the
// faction's background and the alliance's emblem (the emblem texture keeps
// its last level); the panel names the alliance and shows its cape.
TEST_F(GmMapWorldTest, AllianceHeldLocation) {
  g->holder   = true;
  g->rows[30] = Row(1, 7, 1050, 2050);
  g->rows[30].chapter   = 2;
  g->rows[30].threshold = 5;
  Open();
  ASSERT_TRUE(Tag(30));
  const FrameId image = FrameGetChild(Tag(30), GM_MAP_TAG_CHILD_IMAGE);
  ASSERT_TRUE(image);
  EXPECT_TRUE(FrameGetChild(image, GM_MAP_TAG_IMAGE_FIRST + 2));
  EXPECT_FALSE(FrameGetChild(image, GM_MAP_TAG_IMAGE_FIRST + 3));
  FrameNotify(Tag(30), 6, 0, nullptr);
  ASSERT_TRUE(Panel());
  EXPECT_TRUE(FrameIsShown(FrameGetChild(Panel(), 7)));
}
}  // namespace

namespace {
// The game root may take the screen away while it handles the request (a
// map change): nothing of the screen is touched after it (ASan).
TEST_F(GmMapWorldTest, TravelThatTakesTheScreenAway) {
  Open();
  FrameNotify(Tag(11), 6, 0, nullptr);
  ASSERT_TRUE(Panel());
  g->destroyOnTravel = m_map;
  FrameNotify(FrameGetChild(Panel(), 2), 6, 0, nullptr);
  EXPECT_EQ(g->travels.size(), 1u);
  EXPECT_FALSE(FrameIsValid(m_map));
  g->destroyOnTravel = 0;
  Open();
  g->destroyOnTravel = m_map;
  FrameNotify(Tag(14), 7, 0, nullptr);
  EXPECT_EQ(g->travels.size(), 2u);
  EXPECT_FALSE(FrameIsValid(m_map));
}
}  // namespace
