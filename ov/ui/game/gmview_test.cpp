// The game view frame on the frame system over the recording graphics back
// end, with doubles of its neighbours (testing/gm_doubles.cpp): its HUD and
// show types, arrange and timers, the camera applied to the frame, mouse
// input and selection, and the per-frame work.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "base/rtl/log.h"
#include "base/rtl/propctx.h"
#include "engine/frame/frameint.h"
#include "engine/frame/testing/doubles.h"
#include "ov/ui/game/testing/gmframes.h"
#include "ov/agentview/avapi.h"
#include "ov/char/cli/charchat.h"
#include "ov/cinematic/cli/ciclint.h"
#include "ov/mission/missioncli.h"
#include "ov/param/param.h"
#include "ov/pref/pref.h"
#include "ov/ui/game/gmcam.h"
#include "ov/ui/game/gmselect.h"
#include "ov/ui/game/gmview.h"
#include "ov/ui/game/gmviewint.h"
#include "ov/ui/game/testing/gm_doubles.h"

// The frame system's broadcast of its per-frame messages.
void IFrameBroadcast(uint32_t msgId, void* data, void* result);

namespace {
using GmDoubles::Count;
using GmDoubles::Find;
using GmDoubles::S;

std::vector<std::wstring>* s_log;
void Sink(int, const wchar_t* text) {
  if (s_log)
    s_log->push_back(text);
}

constexpr uint32_t kMission = 100, kOwn = 10, kFoe = 20, kNpc = 21, kGadget = 30;

// Measures 200 x 40: the score summary stand-in.
int SummaryProc(const FrameMsgHdr* hdr, void* data, void* result) {
  if (hdr->msgId == FRAME_MSG_MEASURE) {
    auto* m    = static_cast<FrameMeasureRecord*>(data);
    m->size[0] = 200;
    m->size[1] = 40;
    return 1;
  }
  return FrameCallNextProc(hdr, data, result);
}

class GmViewTest : public testing::Test {
 protected:
  void SetUp() override {
    GmDoubles::Reset();
    m_root = gmframes::Start(&m_prop);
    ConstMission row = {};
    row.world = 2;
    row.type  = 2;
    S().missions[kMission] = row;
    S().controlled = kOwn;
    S().kindOf = {{kOwn, 219}, {kFoe, 219}, {kNpc, 219}, {kGadget, 512}};
    S().playerOf = {{kOwn, 1}};
    S().allegiance = {{kOwn, 1}, {kFoe, 3}, {kNpc, 1}};
    m_log.clear();
    s_log = &m_log;
    LogSinkRegister(Sink);
  }
  void TearDown() override {
    if (m_view && FrameIsValid(m_view))
      FrameDestroy(m_view);
    gmframes::Stop(m_prop);
    LogSinkUnregister(Sink);
    s_log = nullptr;
  }
  FrameId Create(uintptr_t param = 0) {
    m_view = FrameCreate(m_root, FRAME_STYLE_FILL_PARENT, 6, GmViewProc, param, nullptr);
    FrameLayoutPass();
    return m_view;
  }
  bool Has(uint32_t code) { return FrameGetChild(m_view, (int32_t)code) != 0; }
  bool Shown(uint32_t code) {
    FrameId child = FrameGetChild(m_view, (int32_t)code);
    return child && FrameIsShown(child);
  }
  size_t Logged(const wchar_t* part) {
    size_t n = 0;
    for (const std::wstring& line : m_log)
      n += line.find(part) != std::wstring::npos;
    return n;
  }
  // Frame messages as the frame system delivers them, UI messages as sent.
  void Send(uint32_t msg, void* data, void* result = nullptr) {
    if (msg >= FRAME_MSG_EX)
      FrameSendMessage(m_view, msg, data, result);
    else
      IFrame::Send(IFrame::Get(m_view), msg, data, result);
  }
  void Mouse(uint32_t msg, uint32_t button, uint32_t held, float x = 0.1f, float y = 0.2f, uint32_t dbl = 0,
             uint32_t modifiers = 0) {
    FrameMouseMsg m = {button, dbl, x, y, 1, held, modifiers};
    Send(msg, &m);
  }
  PropContext*              m_prop = nullptr;
  FrameId                   m_root = 0, m_view = 0;
  std::vector<std::wstring> m_log;
};

const uint32_t kPlayerOnly[] = {92, 93, 11, 13, 75, 95, 79, 84, 101, 104, 103, 108, 109, 112, 113};
const uint32_t kCommon[]     = {94, 12, 14, 77, 15, 85, 96, 102, 110, 111, 1};

TEST_F(GmViewTest, PlayersAndObserversGetTheirChildren) {
  for (bool observer : {false, true}) {
    S().observer = observer;
    Create();
    for (uint32_t code : kPlayerOnly)
      EXPECT_EQ(Has(code), !observer) << code << " observer " << observer;
    for (uint32_t code : {86u, 88u})
      EXPECT_EQ(Has(code), observer) << code;
    for (uint32_t code : kCommon)
      EXPECT_TRUE(Has(code)) << code;
    EXPECT_FALSE(Has(GM_CHILD_PERF));
    EXPECT_FALSE(Has(GM_CHILD_DISTRICT));  // no district value
    FrameDestroy(m_view);
  }
  // The controlled agent goes to the panes that show it.
  S().observer = false;
  S().calls.clear();
  Create();
  for (const char* line : {"GmEffectsProc 70 10", "GmSkillBarProc 71 10", "GmStatProc 70 10"})
    EXPECT_GE(Find(line), 0) << line;
  // The trade button starts hidden; the skill bar's style tells the map.
  EXPECT_FALSE(Shown(GM_CHILD_BTN_TRADE));
  EXPECT_TRUE(Shown(GM_CHILD_BUNDLE));
}

TEST_F(GmViewTest, DistrictOnlyInOutpostsWithAValueAndPerfWithItsOption) {
  struct Case {
    uint32_t map, district;
    bool     exists;
  } cases[] = {{MISSION_MAP_OUTPOST, 0xFFFFFFFF, false}, {MISSION_MAP_OUTPOST, 3, true}, {MISSION_MAP_GAME, 3, false}};
  for (const Case& c : cases) {
    S().map = c.map;
    S().districtValue = c.district;
    S().calls.clear();
    Create();
    EXPECT_EQ(Has(GM_CHILD_DISTRICT), c.exists);
    EXPECT_EQ(Find("GmDistrictProc 70 100") >= 0, c.exists);
    FrameDestroy(m_view);
  }
  S().params = {PARAM_FLAG_PERF};
  Create();
  EXPECT_TRUE(Has(GM_CHILD_PERF));
  EXPECT_EQ(FrameGetLayer(FrameGetChild(m_view, GM_CHILD_PERF)), 8);
}

TEST_F(GmViewTest, StartInsideACinematic) {
  Create(1);
  const GmViewState& v = GmViewGetState();
  EXPECT_EQ(v.flags & 0x40020u, 0x40020u);
  EXPECT_FALSE(Shown(GM_CHILD_CHAT));
  EXPECT_TRUE(Has(GM_CHILD_CINE_FX));
  EXPECT_EQ(FrameTestStyles(FrameGetChild(m_view, GM_CHILD_CINE_FX), 0xFFFFFFFF), 4224u);
  EXPECT_EQ(Count("GmMapLabelShow"), 0u);
  EXPECT_EQ(Count("GmMatchShow"), 0u);
  // No post-processing while the entry cinematic is awaited.
  Send(FRAME_MSG_RENDER_CLIENT, nullptr);
  EXPECT_EQ(Count("PostProcRender"), 0u);
  uint32_t start = 1;
  Send(UI_MSG_CINE_START, &start);
  EXPECT_TRUE(S().camModes[GM_CAM_MODE_CINEMATIC]);
  EXPECT_FALSE(v.flags & GM_VIEW_ENTRY_CINEMATIC);
  Send(UI_MSG_CINE_END, nullptr);
  EXPECT_FALSE(S().camModes[GM_CAM_MODE_CINEMATIC]);
  EXPECT_TRUE(Shown(GM_CHILD_CHAT));
  EXPECT_EQ(Count("GmMapLabelShow"), 1u);  // owed once
  Send(FRAME_MSG_RENDER_CLIENT, nullptr);
  EXPECT_EQ(Count("PostProcRender"), 1u);
  FrameDestroy(m_view);
  // Without the start flag: the label at once, the plain effects style.
  S().calls.clear();
  S().map = MISSION_MAP_GAME;
  S().missions[kMission].type = 12;
  Create();
  EXPECT_EQ(FrameTestStyles(FrameGetChild(m_view, GM_CHILD_CINE_FX), 0xFFFFFFFF), 128u);
  EXPECT_EQ(Count("GmMapLabelShow"), 1u);
  EXPECT_EQ(Count("GmMatchShow"), 1u);
}

TEST_F(GmViewTest, AChildHiddenByTwoShowTypes) {
  Create();
  GmViewSetChildShown(m_view, GM_CHILD_CHAT, false, GM_SHOW_CUSTOM);
  GmViewSetShowType(m_view, GM_SHOW_CINEMATIC, false);
  EXPECT_FALSE(Shown(GM_CHILD_CHAT));
  GmViewSetShowType(m_view, GM_SHOW_CINEMATIC, true);
  EXPECT_FALSE(Shown(GM_CHILD_CHAT));  // the customisation still hides it
  GmViewSetChildShown(m_view, GM_CHILD_CHAT, true, GM_SHOW_CUSTOM);
  EXPECT_TRUE(Shown(GM_CHILD_CHAT));
  // Out of range: refused and logged, nothing changes.
  GmViewSetChildShown(m_view, 134, false, GM_SHOW_LOGIC);
  GmViewSetChildShown(m_view, GM_CHILD_CHAT, false, 4);
  EXPECT_TRUE(Shown(GM_CHILD_CHAT));
  EXPECT_EQ(Logged(L"refused"), 2u);
}

TEST_F(GmViewTest, AlwaysShownChildrenIgnoreTheirHiddenPreference) {
  // Every window preference says hidden.
  for (uint32_t slot = 0; slot < 35; ++slot)
    S().windowFlags[slot] = 0;
  Create();
  for (uint32_t code : {11u, 85u, 110u})
    EXPECT_TRUE(Shown(code)) << code;
  for (uint32_t code : {12u, 13u, 101u, 111u})
    EXPECT_FALSE(Shown(code)) << code;
  // The preference's edges 1, 4, 3, 2 and flags map onto the placement.
  S().windowFlags[7] = PREF_WINDOW_SHOWN | 2 | 4 | 8 | 0x10 | 0x20;
  GmViewPlaceCustomHud(m_view, 2);  // Compass
  FramePlacement p;
  FrameGetPlacement(FrameGetChild(m_view, GM_CHILD_COMPASS), &p);
  EXPECT_EQ(p.flags, 3u | 0x10 | 8 | 4);
  EXPECT_EQ(p.x0, 1.0f);
  EXPECT_EQ(p.y0, 4.0f);
  EXPECT_EQ(p.x1, 3.0f);
  EXPECT_EQ(p.y1, 2.0f);
  EXPECT_TRUE(Shown(GM_CHILD_COMPASS));
  GmViewPlaceCustomHud(m_view, 26);  // past the list: refused
  EXPECT_EQ(Logged(L"customisable child 26 refused"), 1u);
}

// A window preference becomes the child's placement; what the player moved
// goes back into it.
TEST_F(GmViewTest, PlacementFromAndToThePreference) {
  Create();
  FrameId chat = FrameGetChild(m_view, GM_CHILD_CHAT);
  GmViewApplyPlacement(chat, true, true, 4);
  FramePlacement p;
  FrameGetPlacement(chat, &p);
  EXPECT_EQ(p.flags, (uint32_t)PREF_WINDOW_SHOWN);
  EXPECT_EQ(p.x0, 1.0f);
  EXPECT_EQ(p.y1, 4.0f);
  FrameSetPlacement(chat, FramePlacement{1, 10, 20, 30, 40});
  GmViewStorePlacement(chat, 4);
  EXPECT_GE(Find("PrefSetWindow 4 10"), 0);
}

TEST_F(GmViewTest, ScoreSummarySitsAboveTheBottom) {
  for (uintptr_t start : {0u, 1u}) {
    Create(start);
    FrameId summary = FrameCreate(m_view, 0, GM_CHILD_SCORE_SUMMARY, SummaryProc, 0, nullptr);
    FrameArrangeRecord arrange = {1000, 500, {0, 0, 1000, 500}};
    Send(FRAME_MSG_ARRANGE, &arrange);
    FrameLayoutPass();
    MathRect r;
    FrameGetRect(&r, summary);
    EXPECT_FLOAT_EQ(r.x0, 400.0f);
    EXPECT_FLOAT_EQ(r.y1, start ? 500.0f - 195.0f : 500.0f - 95.0f);
    EXPECT_EQ(GmViewGetSize().x, 1000.0f);
    FrameDestroy(m_view);
    EXPECT_EQ(GmViewGetSize().x, 0.0f);
  }
}

// The y tangent of the projection for a 2:1 view: the vertical type keeps
// the vertical angle of the field of view read as a 4:3 diagonal, the
// diagonal type the diagonal angle.
TEST_F(GmViewTest, PerspectiveTypesAndTheInvalidFrustumLog) {
  Create();
  const float fov = 1.2f, t = std::tan(fov / 2);
  // The diagonal form as the frame system makes it when asked by name.
  FrameSetPerspective(m_view, fov, 48000.0f, GR_PERSPECTIVE_DIAGONAL);
  float diagonal[2];
  GrTransformGetFovTangents(diagonal);
  ASSERT_GT(std::fabs(diagonal[1] - t * 0.6f), 1e-3f);
  struct Case {
    bool  oldfov, cinematic;
    float tanY;
  } cases[] = {{false, false, t * 0.6f}, {true, false, diagonal[1]}, {false, true, diagonal[1]}};
  for (const Case& c : cases) {
    S().params.clear();
    if (c.oldfov)
      S().params.insert(PARAM_FLAG_OLDFOV);
    S().cinematic = c.cinematic;
    GmViewApplyPerspective(m_view, {0, -400, -200}, {0, 0, 0}, fov);
    float tangents[2];
    GrTransformGetFovTangents(tangents);
    EXPECT_NEAR(tangents[1], c.tanY, 1e-4f) << c.oldfov << c.cinematic;
    EXPECT_NEAR(tangents[0] / tangents[1], 2.0f, 1e-4f);
  }
  EXPECT_EQ(Logged(L"Invalid frustum"), 0u);
  GmViewApplyPerspective(m_view, {5e6f, 0, 0}, {5e6f, 1, 0}, fov);
  EXPECT_EQ(Logged(L"Invalid frustum:"), 1u);
  EXPECT_EQ(Logged(L"Fov = "), 2u);
  EXPECT_EQ(Logged(L"Point "), 8u);
  EXPECT_EQ(Logged(L"Point 7: "), 1u);
}

// The popup or the world map may be gone when their timers fire.
TEST_F(GmViewTest, TimersWithTheirChildGone) {
  Create();
  FrameTimerMsg timer0 = {0, 1.5f}, timer1 = {1, 0.3f};
  Send(FRAME_MSG_TIMER, &timer0);
  Send(FRAME_MSG_TIMER, &timer1);
  EXPECT_FALSE(GmViewGetState().flags & GM_VIEW_WORLD_MAP_SHOWN);
  EXPECT_TRUE(Shown(GM_CHILD_CHAT));
  // With the world map there: fully shown, the HUD hidden under it.
  FrameId map = FrameCreate(m_view, 0, GM_CHILD_WORLD_MAP, nullptr, 0, nullptr);
  Send(FRAME_MSG_TIMER, &timer1);
  EXPECT_EQ(FrameGetUserData(map), 2u);
  EXPECT_TRUE(GmViewGetState().flags & GM_VIEW_WORLD_MAP_SHOWN);
  EXPECT_FALSE(Shown(GM_CHILD_CHAT));
  // No post-processing under the world map unless it is hidden itself.
  Send(FRAME_MSG_RENDER_CLIENT, nullptr);
  EXPECT_EQ(Count("PostProcRender"), 0u);
  GmViewSetChildShown(m_view, GM_CHILD_WORLD_MAP, false, GM_SHOW_LOGIC);
  Send(FRAME_MSG_RENDER_CLIENT, nullptr);
  EXPECT_EQ(Count("PostProcRender"), 1u);
  // A popup fades.
  FrameId popup = FrameCreate(m_view, 0, GM_CHILD_POPUP_TEXT, nullptr, 0, nullptr);
  Send(FRAME_MSG_TIMER, &timer0);
  EXPECT_TRUE(FrameIsValid(popup));
}

// Agent ids come from other modules' UI messages: beyond the agents' range
// they make no child code.
TEST_F(GmViewTest, RangeCodesRefuseIdsThatAreNoAgents) {
  EXPECT_EQ(GmViewRangeCode(GM_RANGE_PARTY_TAGS, 0), 0x4000000u);
  EXPECT_EQ(GmViewRangeCode(GM_RANGE_FLOATERS, 65535), 0x100FFFFu);
  EXPECT_EQ(GmViewRangeCode(GM_RANGE_SPEECH, 65536), 0u);
  EXPECT_EQ(GmViewRangeCode(GM_RANGE_FOLLOWERS, 0xFFFFFF), 0u);
  EXPECT_EQ(GmViewRangeCode(GM_RANGE_PARTY_TAGS, 0xFFFFFFFF), 0u);
  EXPECT_EQ(Logged(L"refused for a floating text"), 3u);
  // A party tag for a player whose agent is out of range makes nothing.
  Create();
  S().playerOf[70000] = 5;
  GmViewAddPartyTag(m_view, 5);
  EXPECT_EQ(Count("create AtPartyTagProc"), 0u);
  // One of the own party gets its tag.
  S().playerOf[40] = 6;
  S().kindOf[40]   = 219;
  S().partyPlayers = {6};
  GmViewAddPartyTag(m_view, 6);
  EXPECT_TRUE(Has(0x4000000 + 40));
}

TEST_F(GmViewTest, MiddleAndRightButtonsBlockEachOther) {
  Create();
  S().calls.clear();
  Mouse(FRAME_MSG_MOUSE_DOWN, 2, 4 | 2);  // right while the middle is held
  EXPECT_EQ(Count("EventBeginMouseLook"), 0u);
  Mouse(FRAME_MSG_MOUSE_DOWN, 1, 2 | 4);  // middle while the right is held
  EXPECT_EQ(Count("EventBeginMouseLook"), 0u);
  Mouse(FRAME_MSG_MOUSE_DOWN, 2, 4);
  EXPECT_GE(Find("EventBeginMouseLook 2"), 0);
  EXPECT_TRUE(S().camModes[GM_CAM_MODE_MOUSE_LOOK]);
  Mouse(FRAME_MSG_MOUSE_UP, 2, 0);
  EXPECT_FALSE(S().camModes[GM_CAM_MODE_MOUSE_LOOK]);
  Mouse(FRAME_MSG_MOUSE_DOWN, 1, 2);
  EXPECT_GE(Find("EventBeginMouseLook 1"), 0);
}

TEST_F(GmViewTest, ClickToMoveAndWhereItIsRefused) {
  struct Case {
    uint32_t mission;
    uint32_t flags;  // view flags set before the click
    bool     observer;
    bool     walks;
  } cases[] = {
      {kMission, 0, false, true},
      {467, 0, false, false},
      {kMission, GM_VIEW_ACTIONS_OFF, false, false},
      {kMission, GM_VIEW_NO_CLICK_MOVE, false, false},
      {kMission, 0, true, false},
  };
  S().prefFlags[23] = true;
  for (const Case& c : cases) {
    S().missionId = c.mission;
    S().missions[c.mission] = S().missions[kMission];
    S().observer = c.observer;
    Create();
    GmViewGetState().flags |= c.flags;
    S().calls.clear();
    Mouse(FRAME_MSG_MOUSE_DOWN, 0, 1, 0.25f, -0.5f);
    EXPECT_EQ(Find("WalkOnGroundClick 0.25 -0.5") >= 0, c.walks) << c.mission << " " << c.flags;
    EXPECT_EQ(Find("GmCamNoteClickMove") >= 0, c.walks);
    EXPECT_EQ(Count("WalkMouseDown 1"), c.observer ? 0u : 1u);
    FrameDestroy(m_view);
  }
  // A point at infinity does nothing but pass the buttons to walking.
  S().missionId = kMission;
  S().observer = false;
  Create();
  S().calls.clear();
  Mouse(FRAME_MSG_MOUSE_DOWN, 0, 1, HUGE_VALF, 0);
  EXPECT_EQ(Count("WalkOnGroundClick"), 0u);
  EXPECT_EQ(Count("AvPick"), 0u);
}

TEST_F(GmViewTest, ClicksOnAgentsBroadcastTheSelection) {
  Create();
  struct Listener {
    static int Proc(const FrameMsgHdr* hdr, void* data, void* result) {
      if (hdr->msgId == UI_MSG_GAME_SELECT) {
        auto* s = static_cast<const UiMsgGameSelect*>(data);
        GmDoubles::Call("broadcast %u %u", s->flags, s->agent);
      }
      return FrameCallNextProc(hdr, data, result);
    }
  };
  FrameRegisterMessage(FrameCreate(m_root, 0, 50, Listener::Proc, 0, nullptr), UI_MSG_GAME_SELECT);
  S().pick = kNpc;
  S().calls.clear();
  Mouse(FRAME_MSG_MOUSE_DOWN, 0, 1, 0.1f, 0.2f, 0);
  Mouse(FRAME_MSG_MOUSE_DOWN, 0, 1, 0.1f, 0.2f, 1);
  EXPECT_GE(Find("broadcast 2 21"), 0);
  EXPECT_GE(Find("broadcast 3 21"), 0);
  EXPECT_GE(Find("AvPick 0.1 0.2 60026db"), 0);
  EXPECT_EQ(Count("WalkOnGroundClick"), 0u);
  // Alt, Ctrl and Shift with privileges: the camera follows the character.
  S().privileged = true;
  S().calls.clear();
  Mouse(FRAME_MSG_MOUSE_DOWN, 0, 1, 0.1f, 0.2f, 0, 7);
  EXPECT_GE(Find("AvPick 0.1 0.2 db"), 0);
  EXPECT_GE(Find("GmCamSetAgent 21"), 0);
  EXPECT_EQ(Count("broadcast"), 0u);
}

TEST_F(GmViewTest, SelectionAndInteraction) {
  Create();
  S().coreAction = 2;
  struct Case {
    uint32_t agent, flags, viewFlags;
    bool     dead;
    const char* action;  // the core action run, or none
  } cases[] = {
      {kNpc, 2, 0, false, nullptr},                  // single click on an ally: no action
      {kFoe, 2, 0, false, "GmCoreActionRunWorld 2 20 1"},
      {kFoe, 3, 0, false, "GmCoreActionRunWorld 2 20 0"},
      {kNpc, 3, 0, false, "GmCoreActionRunWorld 2 21 0"},
      {kOwn, 3, 0, false, nullptr},                  // the own agent: never
      {kFoe, 3, 0, true, nullptr},                   // dead
      {kFoe, 3, GM_VIEW_ACTIONS_OFF, false, nullptr},
      {kFoe, 2, GM_VIEW_CLICK_NO_INTERACT, false, nullptr},
      {kFoe, 3, GM_VIEW_CLICK_NO_INTERACT, false, "GmCoreActionRunWorld 2 20 0"},
      {kFoe, 6, 0, false, nullptr},                  // no interaction asked
  };
  for (const Case& c : cases) {
    GmViewGetState().flags = c.viewFlags;
    S().charFlags[kOwn] = c.dead ? 0x10 : 0;
    S().calls.clear();
    UiMsgGameSelect select = {c.flags, c.agent};
    Send(UI_MSG_GAME_SELECT, &select);
    EXPECT_GE(Find("AvSelectTarget"), 0);
    if (c.action)
      EXPECT_GE(Find(c.action), 0) << c.agent << " " << c.flags;
    else
      EXPECT_EQ(Count("GmCoreActionRunWorld"), 0u) << c.agent << " " << c.flags << " " << c.viewFlags;
  }
  // The server hears of the own player's agent as a player, of others as agents.
  GmViewGetState().flags = 0;
  S().charFlags[kOwn] = 0x10;
  S().partyHenchmen = {kNpc};
  S().calls.clear();
  UiMsgGameSelect own = {4, kOwn}, hench = {4, kNpc}, foe = {4, kFoe}, byPlayer = {4, 1};
  Send(UI_MSG_GAME_SELECT, &own);
  Send(UI_MSG_GAME_SELECT, &hench);
  Send(UI_MSG_GAME_SELECT, &foe);
  Send(UI_MSG_GAME_SELECT_PLAYER, &byPlayer);
  EXPECT_EQ(Count("select player 1"), 2u);
  EXPECT_EQ(Count("select agent 21"), 1u);
  EXPECT_EQ(Count("select agent 20"), 0u);
  // A double click not due to a click is refused.
  S().calls.clear();
  UiMsgGameSelect bad = {1, kFoe};
  Send(UI_MSG_GAME_SELECT, &bad);
  EXPECT_TRUE(S().calls.empty());
  // No action with the announce key held: the party hears of the agent.
  S().charFlags[kOwn] = 0;
  S().announceKeyHeld = true;
  S().calls.clear();
  UiMsgGameSelect ownAgain = {3, kOwn};
  Send(UI_MSG_GAME_SELECT, &ownAgain);
  EXPECT_GE(Find("CharCliAnnounce 10 10"), 0);
}

TEST_F(GmViewTest, ExamineHintAtTheFifthSelection) {
  S().missions[kMission].region = 7;
  Create();
  S().coreAction = 0;
  struct Listener {
    static int Proc(const FrameMsgHdr* hdr, void* data, void* result) {
      // The character client's hint record: the text coded, the id of the
      // client's own hints, no picture, 15 s, no hint number.
      if (hdr->msgId == 0x100000df) {
        const auto* h = static_cast<const CharCliHintMsg*>(data);
        GmDoubles::Call("hint %u %x %u %u %u", h->text && std::wstring(h->text) == TextEncode(2243) ? 2243u : 0u,
                        h->hintId, h->b, h->ms, h->c);
      }
      return FrameCallNextProc(hdr, data, result);
    }
  };
  FrameRegisterMessage(FrameCreate(m_root, 0, 50, Listener::Proc, 0, nullptr), 0x100000df);
  S().calls.clear();
  UiMsgGameSelect select = {3, kFoe};
  for (int i = 0; i < 4; ++i)
    Send(UI_MSG_GAME_SELECT, &select);
  EXPECT_EQ(Count("hint"), 0u);
  Send(UI_MSG_GAME_SELECT, &select);
  EXPECT_EQ(Count("hint 2243 10000000 0 15000 18"), 1u);
  // Pauses of over a second per click keep the counter low.
  for (int i = 0; i < 8; ++i) {
    Send(UI_MSG_GAME_SELECT, &select);
    FrameElapsedRecord elapsed = {1.1f, 1.1f};
    Send(FRAME_MSG_TIME_ELAPSED, &elapsed);
  }
  EXPECT_EQ(Count("hint"), 1u);
  EXPECT_EQ(GmViewGetState().examine, 0.0f);
}

TEST_F(GmViewTest, WheelNotches) {
  Create();
  S().calls.clear();
  for (int32_t delta : {119, -240, 120, -119})
    Mouse(FRAME_MSG_MOUSE_WHEEL, (uint32_t)delta, 0);
  EXPECT_EQ(S().calls, (std::vector<std::string>{"GmCamZoomInput -2", "GmCamZoomInput 1"}));
  S().cinematic = true;
  Mouse(FRAME_MSG_MOUSE_WHEEL, 240, 0);
  EXPECT_EQ(Count("GmCamZoomInput"), 2u);
}

TEST_F(GmViewTest, DragQueryAndDrop) {
  Create();
  struct Case {
    uint32_t map;
    bool     cinematic;
    uint32_t kind, itemFlags, thirdWord;
    uint32_t reply;  // 77: none written
  } cases[] = {
      {1, false, 0, 0, 0, 1},      {0, false, 0, 0, 0, 1},     {1, false, 3, 0, 0, 5},
      {0, false, 3, 0, 0, 0},      {1, true, 3, 0, 0, 0},      {1, false, 5, 0, 0, 5},
      {1, false, 5, 0x100, 0, 0},  {0, false, 5, 0, 0, 0},     {1, false, 7, 0, 0, 5},
      {0, false, 8, 0, 3, 5},      {0, false, 8, 0, 8, 77},    {1, false, 8, 0, 3, 77},
      {1, false, 9, 0, 0, 9},      {1, false, 10, 0, 0, 10},   {1, false, 1, 0, 0, 77},
      {1, false, 4, 0, 0, 77},     {1, false, 11, 0, 0, 77},   {1, false, 16, 0, 0, 77},
  };
  for (const Case& c : cases) {
    S().map = c.map;
    GmViewGetState().mapKind = c.map;
    S().cinematic = c.cinematic;
    S().itemFlags = c.itemFlags;
    uint32_t record[3] = {7, 0, c.thirdWord};
    uint32_t reply = 77;
    FrameDragMsg d = {0.1f, 0.2f, c.kind, record, (uintptr_t)&reply, 0, 0};
    Send(FRAME_MSG_DRAG_OVER, &d);
    EXPECT_EQ(reply, c.reply) << c.map << " " << c.cinematic << " " << c.kind;
  }
  // Kind 6: a bag and no second value.
  S().map = 1;
  GmViewGetState().mapKind = 1;
  S().cinematic = false;
  for (auto [bag, second, expected] : {std::tuple{3u, 0u, 5u}, {0u, 0u, 0u}, {3u, 1u, 0u}}) {
    S().ownedBag = bag, S().ownedSecond = second;
    uint32_t record[3] = {7, 0, 0}, reply = 77;
    FrameDragMsg d = {0, 0, 6, record, (uintptr_t)&reply, 0, 0};
    Send(FRAME_MSG_DRAG_OVER, &d);
    EXPECT_EQ(reply, expected);
  }
  // Kind 15: the drag point becomes the mouse point; a gadget hovered.
  S().hover = kGadget;
  uint32_t reply = 77;
  FrameDragMsg d = {0.3f, 0.4f, 15, nullptr, (uintptr_t)&reply, 0, 0};
  Send(FRAME_MSG_DRAG_OVER, &d);
  EXPECT_EQ(reply, 15u);
  EXPECT_EQ(GmViewGetState().flags & 0x301u, 0x301u);
  S().hover = kFoe;
  Send(FRAME_MSG_DRAG_OVER, &d);
  EXPECT_EQ(reply, 0u);
  // A move clears the item-target drag.
  Mouse(FRAME_MSG_MOUSE_MOVE, 0, 0);
  EXPECT_FALSE(GmViewGetState().flags & GM_VIEW_DRAG_ITEMS);
  // Drop kind 0 goes to the compass.
  S().calls.clear();
  uint32_t data[2] = {42, 0};
  FrameDragMsg drop = {0, 0, 0, data, 0, 0, 0};
  Send(FRAME_MSG_DROP, &drop);
  EXPECT_GE(Find("CompassProc 70 42"), 0);
}

TEST_F(GmViewTest, RenderOrderAndTheReflection) {
  for (uint32_t flags : {0u, 0x20000u}) {
    S().map = MISSION_MAP_GAME;
    S().missions[kMission].flags = flags;
    Create();
    // The camera's view: eye and target apart.
    FrameTickRecord tick = {0.016f, 0.016f, nullptr};
    Send(FRAME_MSG_TICK, &tick);
    S().calls.clear();
    FrameRenderRecord render = {0.016f};
    Send(FRAME_MSG_RENDER, &render);
    std::vector<std::string> order;
    for (const std::string& c : S().calls)
      if (c.rfind("AvPick", 0) != 0 && c.rfind("AvSetHover", 0) != 0)
        order.push_back(c);
    EXPECT_EQ(order, (std::vector<std::string>{"ModelAdvanceTime", "MapUpdate -1", "ModelSetView", "AvRenderCollect",
                                               flags ? "MapRenderReflection 1" : "MapRenderReflection 0",
                                               "MapRender 1 1"}));
    EXPECT_TRUE(GmViewGetState().flags & GM_VIEW_POST_WANTED);
    GrDouble::ClearLog();
    Send(FRAME_MSG_RENDER_CLIENT, nullptr);
    EXPECT_GE(Find("PostProcRender 1 1 ff102030"), 0);
    // Cleared to the map's colour before the chain draws.
    EXPECT_NE(std::find(GrDouble::Log().begin(), GrDouble::Log().end(), "clear 3 " + std::to_string(0xFF102030u)), GrDouble::Log().end());
    FrameDestroy(m_view);
  }
}

// Without a view (nothing to follow yet: eye at the target) the world's
// models are not drawn through it; the screen keeps the map's colour.
TEST_F(GmViewTest, NoViewDrawsOnlyTheMapsColour) {
  S().map = MISSION_MAP_GAME;
  Create();
  FrameTickRecord   tick   = {0.016f, 0.016f, nullptr};
  FrameRenderRecord render = {0.016f};
  struct Case {
    GrPoint3    eye, target;
    const char* call;
  } cases[] = {{{0, 0, 0}, {0, 0, 0}, "PostProcRender 0 1 ff102030"},
               {{100, 200, -50}, {100, 200, -50}, "PostProcRender 0 1 ff102030"},
               {{0, -400, -200}, {0, 0, 0}, "PostProcRender 1 1 ff102030"}};
  for (const Case& c : cases) {
    S().eye = c.eye, S().target = c.target;
    Send(FRAME_MSG_TICK, &tick);
    Send(FRAME_MSG_RENDER, &render);
    S().calls.clear();
    GrDouble::ClearLog();
    Send(FRAME_MSG_RENDER_CLIENT, nullptr);
    EXPECT_GE(Find(c.call), 0) << c.call;
    EXPECT_NE(std::find(GrDouble::Log().begin(), GrDouble::Log().end(), "clear 3 " + std::to_string(0xFF102030u)),
              GrDouble::Log().end()) << c.call;
  }
}

TEST_F(GmViewTest, HoverCursorEveryFourthRender) {
  Create();
  FrameMouseMsg move = {0, 0, 0.5f, 0.5f, 1, 0, 0};
  Send(FRAME_MSG_MOUSE_MOVE, &move);
  S().calls.clear();
  FrameRenderRecord render = {0.016f};
  for (uint32_t pick : {kFoe, kNpc, 0u}) {
    S().pick = pick;
    for (int i = 0; i < 4; ++i)
      Send(FRAME_MSG_RENDER, &render);
  }
  EXPECT_EQ(Count("AvPick 0.5 0.5"), 3u);
  EXPECT_EQ(Count("AvSetHover"), 3u);
  // 9077 over an enemy character, 9075 over any other agent, cleared over
  // none; set only when the hovered kind changes.
  std::vector<std::string> cursors;
  for (const std::string& c : S().calls)
    if (c.rfind("cursor", 0) == 0)
      cursors.push_back(c);
  EXPECT_EQ(cursors, (std::vector<std::string>{"cursor 9077 at 0 0", "cursor cleared"}));
  S().calls.clear();
  for (uint32_t pick : {kGadget, kGadget, kFoe}) {
    S().pick = pick;
    for (int i = 0; i < 4; ++i)
      Send(FRAME_MSG_RENDER, &render);
  }
  cursors.clear();
  for (const std::string& c : S().calls)
    if (c.rfind("cursor", 0) == 0)
      cursors.push_back(c);
  EXPECT_EQ(cursors, (std::vector<std::string>{"cursor 9075 at 0 0", "cursor 9077 at 0 0"}));
  // A cinematic clears it.
  S().cinematic = true;
  S().calls.clear();
  Send(FRAME_MSG_RENDER, &render);
  EXPECT_EQ(Count("cursor cleared"), 1u);
  EXPECT_EQ(Count("AvPick"), 0u);
}

TEST_F(GmViewTest, FrameTickAndElapsedTime) {
  Create();
  S().calls.clear();
  FrameTickRecord tick = {0.25f, 0.25f, nullptr};
  uint64_t random = 0xFFFFFFFFFFFFFFFFull;
  Send(FRAME_MSG_TICK, &tick, &random);
  // The root's housekeeping first (the root hands it over while the view
  // exists): downloads, coded text, the game connection's flush interval.
  EXPECT_EQ(S().calls, (std::vector<std::string>{"DownloadPump", "TextUpdate 250", "GcFlushInterval 16",
                                                 "GmCamFrame 0.25", "AvSetCamera -400", "AtFloaterAvoidStep 0.25",
                                                 "GmPersonUpdate 0.25"}));
  EXPECT_EQ(random >> 32, 0u);
  EXPECT_EQ(GmViewGetState().eye.y, -400.0f);
  // Milliseconds rounded; the mission's flush interval when it gives one.
  S().flushMs = 40;
  S().calls.clear();
  FrameTickRecord odd = {0.0166f, 0.0166f, nullptr};
  Send(FRAME_MSG_TICK, &odd);
  EXPECT_EQ(Count("TextUpdate 17"), 1u);
  EXPECT_EQ(Count("GcFlushInterval 40"), 1u);
  S().calls.clear();
  FrameElapsedRecord elapsed = {0.5f, 0.5f};
  Send(FRAME_MSG_TIME_ELAPSED, &elapsed);
  EXPECT_EQ(S().calls, (std::vector<std::string>{"WalkUpdate 0.5", "AvUpdate 0.5", "MissionCliUpdateProgress 0.5"}));
  // The cinematic's camera query gets the camera's view.
  float position[3] = {}, lookAt[3] = {}, fov = 0;
  CineCameraQuery query = {position, lookAt, &fov};
  Send(UI_MSG_CINE_CAMERA_QUERY, &query);
  EXPECT_EQ(position[1], -400.0f);
  EXPECT_EQ(position[2], -200.0f);
  EXPECT_EQ(fov, 1.3f);
  // The camera follows the agent the agent view focuses.
  uint32_t focus = kNpc;
  S().calls.clear();
  Send(AV_MSG_FOCUS_AGENT, &focus);
  EXPECT_EQ(S().calls, (std::vector<std::string>{"GmCamSetAgent 21"}));
  // Without a view yet (eye at the target, no field of view) the frame
  // keeps its perspective: nothing is refused every frame.
  S().eye = S().target = {0, 0, 0};
  S().fov = 0;
  Send(FRAME_MSG_TICK, &tick);
  EXPECT_EQ(Logged(L"field of view"), 0u);
}

// The view takes the per-frame messages the frame system broadcasts.
TEST_F(GmViewTest, PerFrameBroadcastsReachTheView) {
  Create();
  S().calls.clear();
  FrameElapsedRecord elapsed = {0.5f, 0.5f};
  FrameTickRecord    tick    = {0.25f, 0.25f, nullptr};
  FrameRenderRecord  render  = {0.25f};
  IFrameBroadcast(FRAME_MSG_TIME_ELAPSED, &elapsed, nullptr);
  IFrameBroadcast(FRAME_MSG_TICK, &tick, nullptr);
  IFrameBroadcast(FRAME_MSG_RENDER, &render, nullptr);
  EXPECT_EQ(Count("AvUpdate 0.5"), 1u);
  EXPECT_EQ(Count("GmCamFrame 0.25"), 1u);
  EXPECT_EQ(Count("MapRender 1"), 1u);
}

TEST_F(GmViewTest, EnteringAMapTellsTheHelpGuideOnce) {
  Create();
  EXPECT_EQ(Count("HelpGuideAddMission 100 0"), 1u);
  FrameTickRecord tick = {0.25f, 0.25f, nullptr};
  Send(FRAME_MSG_TICK, &tick);
  EXPECT_EQ(Count("HelpGuideAddMission"), 1u);
  FrameDestroy(m_view);
  EXPECT_GE(Find("SndPlay 265626 65"), 0);
  EXPECT_GE(Find("ChatLogGameViewEnded"), 0);
  S().missions[kMission].type = 14;
  S().calls.clear();
  Create();
  EXPECT_EQ(Count("HelpGuideAddMission"), 0u);
}
}  // namespace
