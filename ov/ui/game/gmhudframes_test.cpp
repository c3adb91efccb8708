// The weapon bar and the level progress bar on the frame system over the
// recording graphics back end, with the UI's real buttons and progress bars
// and doubles of the item and character clients and the preferences (in
// this file). Expected values are the rules worked out case by case: a
// switch asked once until the server answers, a refused switch returning
// the highlight, a held bundle dropped, a slot cleared closing the gap, a
// weapon dropped on a slot, slots of no size, an active set past the four,
// two bars at once; the level bar's fill, its hint after a level gain and
// the hint's side.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "base/rtl/propctx.h"
#include "base/rtl/str.h"
#include "engine/controls/ctltest.h"
#include "ov/agentview/avapi.h"
#include "ov/char/charcli.h"
#include "ov/char/chardata.h"
#include "ov/char/cli/charattrib.h"
#include "ov/char/cli/charequip.h"
#include "ov/char/cli/charrequest.h"
#include "ov/char/cli/charstat.h"
#include "ov/item/itemcli.h"
#include "ov/mission/missioncli.h"
#include "ov/const/const.h"
#include "ov/ui/ui.h"
#include "engine/text/text.h"
#include "ov/pref/pref.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/controls/uictltest.h"
#include "ov/ui/game/controls/gmctl.h"
#include "ov/ui/game/gmhudpanes.h"
#include "ov/ui/game/gmstartmenu.h"
#include "ov/char/cli/charscore.h"
#include "ov/party/partycli.h"
#include "ov/ui/uitip.h"
#include "ov/ui/game/gmwindows.h"
#include "ov/ui/uiicon.h"

namespace {
struct State {
  uint32_t                     activeSet = 0;
  uint32_t                     setItems[4][2] = {};
  std::map<uint32_t, uint32_t> equipMask;  // equippable items
  uint32_t                     controlled = 7, held = 0;
  bool                         announceKey = false;
  std::map<uint32_t, uint32_t> flags;
  std::map<uint32_t, int32_t>  stats;
  std::vector<std::string>     sent;
  uint32_t                     selected = 0;
  bool                         inventory = true;  // the player's inventory has arrived
};
State& S() {
  static State s;
  return s;
}
std::string Str(uint32_t v) { return std::to_string(v); }
}  // namespace

uint32_t ItemCliHasInventory() { return S().inventory ? 1 : 0; }
uint32_t ItemCliGetActiveEquipSet() {
  EXPECT_TRUE(S().inventory);  // the item client stops without one
  return S().activeSet;
}
uint32_t ItemCliGetEquipSetItems(uint32_t set, uint32_t out[2]) {
  EXPECT_TRUE(S().inventory);
  out[0] = set < 4 ? S().setItems[set][0] : 0;
  out[1] = set < 4 ? S().setItems[set][1] : 0;
  return (out[0] != 0) + (out[1] != 0);
}
bool     ItemCliIsEquippable(uint32_t item) { return S().equipMask.count(item) != 0; }
uint32_t ItemCliGetEquipSlotMask(uint32_t item) { return S().equipMask.count(item) ? S().equipMask[item] : 0; }
uint32_t CharCliAgentGetControlled() { return S().controlled; }
uint32_t CharCliGetHeldItem(uint32_t agent) { return agent == S().controlled ? S().held : 0; }
void     CharCliSelectWeaponSet(uint32_t set) { S().sent.push_back("48 " + Str(set)); }
void     CharCliDropHeldBundle() { S().sent.push_back("44"); }
void     CharCliSetWeapons(uint32_t agent, uint32_t a, uint32_t b) {
  S().sent.push_back("35 " + Str(agent) + " " + Str(a) + " " + Str(b));
}
void    CharCliAnnounce(uint32_t kind, uint32_t id) { S().sent.push_back("33 " + Str(kind) + " " + Str(id)); }
int32_t CharCliGetStat(uint32_t stat) { return S().stats[stat]; }
bool    GmChatIsAnnounceKeyHeld() { return S().announceKey; }
bool    AvValidate(uint32_t agent) { return agent == S().controlled; }
void    AvSelectTarget(uint32_t agent) { S().selected = agent; }
uint32_t PrefGetFlag(uint32_t pref) { return S().flags[pref]; }
void     PrefSetFlag(uint32_t pref, uint32_t value) {
  if (S().flags[pref] == value)
    return;
  S().flags[pref] = value;
  PrefFlagMsg msg = {pref, value};
  FrameBroadcastMessage(PREF_MSG_FLAG, &msg, nullptr);
}
HGrTexture UiIconGetItemTexture(uint32_t item) { return GrTextureCreateColor(0xFF000000 | item); }

// The teams of the game: parties by team token.
struct Party {
  uint32_t team, id, rank, rating, territory, colour;
};
std::vector<Party>& Parties() {
  static std::vector<Party> parties;
  return parties;
}
uint32_t& MissionKind() {
  static uint32_t kind;
  return kind;
}
uint32_t& MapKind() {
  static uint32_t map;
  return map;
}
std::map<uint32_t, std::vector<std::pair<uint32_t, uintptr_t>>>& CapeMessages() {
  static std::map<uint32_t, std::vector<std::pair<uint32_t, uintptr_t>>> sent;
  return sent;
}
const Party* PartyOf(uint32_t id) {
  for (const Party& p : Parties())
    if (p.id == id)
      return &p;
  return nullptr;
}
uint32_t MissionCliGetMap() { return MapKind(); }
uint32_t MissionCliGetMissionKind() { return MissionKind(); }
void     MissionCliTeamListTokens(CArray<uint32_t>* tokens) {
  for (const Party& p : Parties())
    tokens->Add(p.team);
}
uint32_t MissionCliTeamGetParty(uint32_t team, uint32_t n) {
  for (const Party& p : Parties())
    if (p.team == team && p.id && !n--)
      return p.id;
  return 0;
}
uint32_t MissionCliTeamGetPartyValue(uint32_t id) { return PartyOf(id) ? PartyOf(id)->rank : 0; }
uint32_t MissionCliTeamGetPartyValue2(uint32_t id) { return PartyOf(id) ? PartyOf(id)->rating : 0; }
uint32_t MissionCliTeamGetPartyExtra(uint32_t id) { return PartyOf(id) ? PartyOf(id)->territory : 7; }
uint32_t MissionCliPartyGetColor(uint32_t id) { return PartyOf(id) ? PartyOf(id)->colour : 0; }
const uint32_t* MissionCliPartyGetTabard(uint32_t) { return nullptr; }
const wchar_t*  MissionCliTeamGetPartyName(uint32_t id) { return TextEncodeF(7, TEXT_PARAM_NUM1, id, 0); }
uint32_t        ConstColorGetArgb(uint32_t colour) { return 0xFF000000u | colour; }
uint32_t        UiGetTerritoryTextId(int32_t territory) { return 900 + (uint32_t)territory; }
// The cape is the game controls' doll (tested there): it records what it is
// sent, by its panel's team.
int GmDollProc(const FrameMsgHdr* hdr, void* data, void* result) {
  if (hdr->msgId >= 70 && hdr->msgId <= 84) {
    const uint32_t team = (uint32_t)FrameGetChildCode(FrameGetParent(hdr->frameId));
    uintptr_t      word = reinterpret_cast<uintptr_t>(data);
    if (hdr->msgId == 72 && data)
      word = static_cast<const uint32_t*>(data)[0];
    CapeMessages()[team].push_back({hdr->msgId, word});
    return 1;
  }
  return FrameCallNextProc(hdr, data, result);
}
int UiCtlPanelBorderProc(const FrameMsgHdr* hdr, void* data, void* result) {
  return FrameCallNextProc(hdr, data, result);
}
// The start menu's facts and the window preferences.
uint32_t& MissionFlags() {
  static uint32_t flags;
  return flags;
}
std::map<uint32_t, PrefWindow>& Windows() {
  static std::map<uint32_t, PrefWindow> windows;
  return windows;
}
uint32_t MissionCliGetMissionFlags() { return MissionFlags(); }
bool     MissionCliIsObserver() { return false; }
bool     MissionCliIsPrivileged() { return false; }
bool     MissionCliIsGameMaster() { return false; }
bool     MissionCliIsChapter5Map() { return false; }
uint32_t CharCliNextScoreTeam(uint32_t*) { return 0; }
uint32_t PartyCliGetOwnPartyId() { return 0; }
void     PrefGetWindow(uint32_t pref, PrefWindow* out) {
  auto it = Windows().find(pref);
  *out    = it == Windows().end() ? PrefWindow{1, 0, 0, 0, 0} : it->second;
}
void PrefSetWindow(uint32_t pref, const PrefWindow& window) { Windows()[pref] = window; }
int  UiTipTextProc(const FrameMsgHdr* hdr, void* data, void* result) { return FrameCallNextProc(hdr, data, result); }
// The selection highlight is the game controls' (tested there).
int GmCtlSelectionProc(const FrameMsgHdr* hdr, void* data, void* result) {
  if (hdr->msgId == GM_SELECTION_MSG_HOVER)
    return 1;
  return FrameCallNextProc(hdr, data, result);
}
// The item tips are the game controls' (tested there): plain frames here.
int GmTipItemProc(const FrameMsgHdr* hdr, void* data, void* result) { return FrameCallNextProc(hdr, data, result); }
int GmTipItemPairProc(const FrameMsgHdr* hdr, void* data, void* result) {
  return FrameCallNextProc(hdr, data, result);
}

namespace {

constexpr int32_t kSlot0 = GM_WEAPON_SLOT_CODE0;

std::vector<int32_t> g_heard;  // notifications the parent heard
struct Heard {
  int32_t  code;
  uint32_t id;
  uint32_t words[3];
};
std::vector<Heard> g_notes;
int HudParentProc(const FrameMsgHdr* hdr, void* data, void*) {
  const auto* n = static_cast<FrameNotifyRecord*>(data);
  // The start button's own click (its base button's) the view ignores.
  const bool buttonClick = hdr->msgId == FRAME_MSG_CHILD_NOTIFY && n->childCode == 110 && n->notifyId == 6;
  if (hdr->msgId == FRAME_MSG_CHILD_NOTIFY && n->notifyId >= FRAME_NOTIFY_EX && !buttonClick) {
    g_heard.push_back((int32_t)n->notifyId);
    Heard h = {n->childCode, n->notifyId, {0, 0, 0}};
    if (n->data)
      __builtin_memcpy(h.words, n->data, n->notifyId == 9 && n->childCode == 110 ? 12 : n->notifyId == 11 ? 8 : 4);
    g_notes.push_back(h);
  }
  return 0;
}

class GmHudFrameTest : public CtlFixture {
 protected:
  void SetUp() override {
    prop = PropContextCreate(PROP_CONTEXT_INTERACTIVE);
    PropContextSet(prop);
    CtlFixture::SetUp();
    S() = State();
    g_heard.clear();
    g_notes.clear();
    for (uint32_t p = GM_WEAPON_PREF_FIRST; p < GM_WEAPON_PREF_FIRST + 4; ++p)
      S().flags[p] = 1;
    S().setItems[0][0] = 101;
    S().setItems[1][0] = 111;
    S().setItems[1][1] = 112;
    S().activeSet      = 1;
    root               = FrameCreate(0, 0, 0, HudParentProc, 0, nullptr);
    FrameSetRectOrigin(root, FramePoint{0, 0}, FramePoint{1000, 800});
  }
  void TearDown() override {
    CtlFixture::TearDown();
    TextFreeScratch();
    PropContextSet(nullptr);
    PropContextDestroy(prop);
  }
  FrameId MakeBar(float w = 400, float h = 100) {
    FrameId bar = FrameCreate(root, 0, 113, GmWeaponBarProc, 0, L"WeaponBar");
    FrameSetRectOrigin(bar, FramePoint{100, 50}, FramePoint{w, h});
    Step();
    return bar;
  }
  static FrameId SlotOf(FrameId bar, uint32_t set) { return FrameGetChild(bar, kSlot0 + (int32_t)set); }
  static void Click(FrameId slot) { Press(slot, FramePoint{20, 20}); }
  static void Word2(uint32_t msg, uint32_t a, uint32_t b) {
    uint32_t w[2] = {a, b};
    FrameBroadcastMessage(msg, w, nullptr);
  }
  static MathRect RectOf(FrameId frame) {
    MathRect r;
    FrameGetRect(&r, frame);
    return r;
  }
  FrameId      root = 0;
  PropContext* prop = nullptr;
};

TEST_F(GmHudFrameTest, WeaponSlotsLaidOutInARowAndTheActiveOneOnTop) {
  const FrameId bar = MakeBar();
  for (uint32_t s = 0; s < 4; ++s) {
    const FrameId slot = SlotOf(bar, s);
    ASSERT_TRUE(slot) << s;
    EXPECT_EQ(FrameFindNamedChild(bar, StrHash((L"Slot" + std::to_wstring(s + 1)).c_str())), slot);
    const MathRect r = RectOf(slot);
    EXPECT_FLOAT_EQ(r.x0, 100 + 75.0f * (float)s) << s;  // size 100, overlapping by 25
    EXPECT_FLOAT_EQ(r.x1 - r.x0, 100) << s;
    EXPECT_EQ(FrameGetLayer(slot), s == 1 ? 1 : 0) << s;
    EXPECT_EQ(FrameHasTip(slot), s < 2) << s;
  }
  const FramePoint size = Measure(bar, 400, 100);
  EXPECT_FLOAT_EQ(size.x, 325);
  EXPECT_FLOAT_EQ(size.y, 100);
  // The inactive slot answers only over its shrunken icon.
  uint32_t code = 9;
  FrameHitTestMsg hit = {{5, 50}, {100, 100}, &code};
  Send(SlotOf(bar, 0), FRAME_MSG_HIT_TEST_CLIENT, &hit);
  EXPECT_EQ(code, 0u);
  hit.point = {50, 50};
  Send(SlotOf(bar, 0), FRAME_MSG_HIT_TEST_CLIENT, &hit);
  EXPECT_EQ(code, 1u);
  hit.point = {5, 50};
  Send(SlotOf(bar, 1), FRAME_MSG_HIT_TEST_CLIENT, &hit);
  EXPECT_EQ(code, 1u);
}

TEST_F(GmHudFrameTest, ASwitchIsAskedOnceAndARefusalReturnsTheHighlight) {
  const FrameId bar = MakeBar();
  Click(SlotOf(bar, 2));
  EXPECT_EQ(S().sent, std::vector<std::string>{"48 2"});
  EXPECT_EQ(FrameGetLayer(SlotOf(bar, 2)), 1);  // lit at once
  EXPECT_EQ(FrameGetLayer(SlotOf(bar, 1)), 0);
  Click(SlotOf(bar, 3));  // pending: nothing
  uint32_t key = 3;
  FrameSendMessage(bar, 70, &key, nullptr);
  EXPECT_EQ(S().sent.size(), 1u);
  Word2(UI_MSG_ITEM_SERVER_315, 0, 2);  // refused
  EXPECT_EQ(FrameGetLayer(SlotOf(bar, 1)), 1);
  EXPECT_EQ(FrameGetLayer(SlotOf(bar, 2)), 0);
  // The highlight animates back to the dimmed size and stops.
  Advance(0.5f);
  Click(SlotOf(bar, 2));
  EXPECT_EQ(S().sent.back(), "48 2");
  Word2(UI_MSG_ITEM_ACTIVE_SET, 7, 2);  // confirmed
  S().activeSet = 2;
  Click(SlotOf(bar, 0));
  EXPECT_EQ(S().sent.back(), "48 0");
  // An unknown set from the view is refused.
  key = 9;
  FrameSendMessage(bar, 70, &key, nullptr);
  EXPECT_EQ(S().sent.size(), 3u);
}

TEST_F(GmHudFrameTest, TheActiveSetDropsAHeldBundleAndAnnouncesTheSet) {
  const FrameId bar = MakeBar();
  S().held          = 555;
  S().announceKey   = true;
  Click(SlotOf(bar, 1));
  EXPECT_EQ(S().sent, (std::vector<std::string>{"44", "35 7 111 112"}));
  S().sent.clear();
  S().held = 0;
  Click(SlotOf(bar, 3));  // switches; set 3 holds nothing to announce
  EXPECT_EQ(S().sent, std::vector<std::string>{"48 3"});
}

TEST_F(GmHudFrameTest, ClearingASetsPreferenceRemovesItsSlotAndClosesTheGap) {
  const FrameId bar = MakeBar();
  PrefSetFlag(GM_WEAPON_PREF_FIRST + 1, 0);
  Step();
  EXPECT_FALSE(SlotOf(bar, 1));
  EXPECT_FLOAT_EQ(RectOf(SlotOf(bar, 0)).x0, 100);
  EXPECT_FLOAT_EQ(RectOf(SlotOf(bar, 2)).x0, 175);
  EXPECT_FLOAT_EQ(RectOf(SlotOf(bar, 3)).x0, 250);
  // A cleared set is not used, by click or key.
  uint32_t key = 1;
  FrameSendMessage(bar, 70, &key, nullptr);
  EXPECT_TRUE(S().sent.empty());
  PrefSetFlag(GM_WEAPON_PREF_FIRST + 1, 1);
  Step();
  EXPECT_TRUE(SlotOf(bar, 1));
  EXPECT_FLOAT_EQ(RectOf(SlotOf(bar, 2)).x0, 250);
}

// The item client's active set comes from the server: one of 4 or more is
// taken as set 0 by the bar and its slots, and cycling steps from there.
// Before the player's inventory arrives (a login screen's game windows) the
// bar shows set 0 and asks the item client nothing; offered the whole view
// without a stored placement, its slots keep their art's size.
TEST_F(GmHudFrameTest, NoInventoryYetAndTheWholeViewOffered) {
  S().inventory     = false;
  const FrameId bar = MakeBar();
  EXPECT_EQ(FrameGetLayer(SlotOf(bar, 0)), 1);
  const FramePoint size = Measure(bar, 1280, 1024);
  EXPECT_FLOAT_EQ(size.x, 128 * 2 - 32);  // two columns of 128, overlapping by a quarter
  EXPECT_FLOAT_EQ(size.y, 128 * 2 - 32);
  S().inventory = true;
}

TEST_F(GmHudFrameTest, AnActiveSetPastTheFourIsSetZero) {
  S().activeSet     = 6;
  const FrameId bar = MakeBar();
  EXPECT_EQ(FrameGetLayer(SlotOf(bar, 0)), 1);
  uint32_t forward = 1;
  FrameSendMessage(bar, 71, &forward, nullptr);
  EXPECT_EQ(S().sent, std::vector<std::string>{"48 1"});
  Word2(UI_MSG_ITEM_SERVER_315, 0, 1);
  uint32_t back = 0;
  S().flags[GM_WEAPON_PREF_FIRST + 3] = 0;
  FrameSendMessage(bar, 71, &back, nullptr);
  EXPECT_EQ(S().sent.back(), "48 2");
}

// A map's new bar may be made before the old one goes: both share the
// background; slots laid out with no size draw nothing.
TEST_F(GmHudFrameTest, TwoBarsAtOnceAndSlotsOfNoSize) {
  const FrameId first  = MakeBar();
  const FrameId second = MakeBar();
  Advance(0.1f);
  EXPECT_GT(Layer(SlotOf(first, 0), 4).Count(), 0u);
  FrameDestroy(first);
  Advance(0.1f);
  EXPECT_GT(Layer(SlotOf(second, 0), 4).Count(), 0u);
  // The background is still held: the slot draws it again.
  FrameInvalidate(SlotOf(second, 0));
  Advance(0.1f);
  ASSERT_GT(Layer(SlotOf(second, 0), 4).Count(), 1u);
  EXPECT_EQ(UiDrawing(SlotOf(second, 0), 4)[0].art, 0x01023875u);
  // Content asked of a slot with no size: no model.
  const uint32_t before = GrDouble::Live("model");
  FrameBuildRecord none = {1u << 4, 0, 0, {0, 0, 0, 0}, {0, 0, 0, 0}, 0, 0};
  Send(SlotOf(second, 1), FRAME_MSG_BUILD_CONTENT, &none);
  EXPECT_EQ(GrDouble::Live("model"), before);
}

TEST_F(GmHudFrameTest, TheActiveSlotsLitBackgroundIsOpaqueAndTheOthersClear) {
  const FrameId bar = MakeBar();
  Advance(0.1f);
  // Background halves, the off-hand and weapon icons (where present), the
  // key glyph.
  const std::vector<UiDrawn> active = UiDrawing(SlotOf(bar, 1), 4);
  ASSERT_EQ(active.size(), 5u);
  EXPECT_EQ(active[1].color >> 24, 255u);
  const std::vector<UiDrawn> idle = UiDrawing(SlotOf(bar, 3), 4);
  ASSERT_EQ(idle.size(), 3u);
  EXPECT_EQ(idle[1].color >> 24, 0u);
  // The inactive icon is three quarters of the slot, centred (on whole
  // pixels).
  EXPECT_NEAR(idle[0].rect.x0, 12.5f, 0.51f);
  EXPECT_NEAR(idle[0].rect.x1, 87.5f, 0.51f);
  EXPECT_NEAR(active[0].rect.x1 - active[0].rect.x0, 100, 1e-3f);
}

TEST_F(GmHudFrameTest, AWeaponDroppedOnASlot) {
  const FrameId bar = MakeBar();
  S().equipMask[300] = 1;
  S().equipMask[301] = 4;  // armour: refused
  uint32_t  item = 300, answer = 0;
  FrameDragMsg drag = {10, 10, 5, &item, (uintptr_t)&answer, 0, 0};
  Send(SlotOf(bar, 1), FRAME_MSG_DRAG_OVER, &drag);
  EXPECT_EQ(answer, 6u);
  uint32_t armour = 301;
  answer          = 0;
  FrameDragMsg refused = {10, 10, 5, &armour, (uintptr_t)&answer, 0, 0};
  Send(SlotOf(bar, 1), FRAME_MSG_DRAG_OVER, &refused);
  EXPECT_EQ(answer, 0u);
  // On the active set: equipped at once.
  std::vector<std::pair<uint32_t, uint32_t>> equipped;
  struct Listener {
    static int Proc(const FrameMsgHdr* hdr, void* data, void* result) {
      if (hdr->msgId == 0x1000019D) {
        const uint32_t* w = static_cast<const uint32_t*>(data);
        S().sent.push_back("equip " + Str(w[0]) + " " + Str(w[1]));
      }
      return FrameCallNextProc(hdr, data, result);
    }
  };
  FrameId listener = FrameCreate(root, 0, 5, Listener::Proc, 0, nullptr);
  FrameRegisterMessage(listener, 0x1000019D);
  Send(SlotOf(bar, 1), FRAME_MSG_DROP, &drag);
  EXPECT_EQ(S().sent, std::vector<std::string>{"equip 300 7"});
  // On another set: the switch is asked, which lights the slot at once, and
  // the item follows.
  S().sent.clear();
  Send(SlotOf(bar, 2), FRAME_MSG_DROP, &drag);
  EXPECT_EQ(S().sent, (std::vector<std::string>{"48 2", "equip 300 7"}));
  // While that switch is pending another set stays dark: nothing is sent.
  S().sent.clear();
  Send(SlotOf(bar, 3), FRAME_MSG_DROP, &drag);
  EXPECT_TRUE(S().sent.empty());
}

// ---- level progress bar ----

class GmLevelFrameTest : public GmHudFrameTest {
 protected:
  FrameId MakeLevel(float x = 300, float y = 10) {
    FrameId level = FrameCreate(root, 0, 79, GmLevelProgressProc, 0, L"LevelProgress");
    FrameSetRectOrigin(level, FramePoint{x, y}, FramePoint{400, 10});
    Step();
    return level;
  }
  static uint32_t Get(FrameId level, uint32_t msg) {
    uint32_t value = 0;
    FrameSendMessage(FrameGetChild(level, 1), msg, nullptr, &value);
    return value;
  }
};

// The steps of the curve as gen_hudpanes.py works them out; the stat's
// word is the experience unsigned, so -1 is the curve's top (its end
// saturated): a full bar.
TEST_F(GmLevelFrameTest, FillAtAStepsEndsAndAtTheCurvesTop) {
  struct {
    int32_t  experience;
    uint32_t maximum, value;
  } cases[] = {{2000, 2600, 0}, {4599, 2600, 2599}, {0, 2000, 0}, {0x7FFFFFFF, 15000, 6047}, {-1, 1, 1}};
  for (const auto& c : cases) {
    S().stats[0]      = c.experience;
    const FrameId lvl = MakeLevel();
    EXPECT_EQ(Get(lvl, CTL_PROGRESS_MSG_GET_MAX), c.maximum) << c.experience;
    EXPECT_EQ(Get(lvl, CTL_PROGRESS_MSG_GET_CURRENT), c.value) << c.experience;
    FrameDestroy(lvl);
  }
}

TEST_F(GmLevelFrameTest, ALevelGainShowsTheHintUntilDismissed) {
  S().stats[0]        = 2000;
  const FrameId level = MakeLevel();
  EXPECT_FALSE(FrameGetChild(level, 0));
  S().stats[9] = 3;
  FrameBroadcastMessage(CHAR_UI_STAT, reinterpret_cast<void*>(uintptr_t(9)), nullptr);
  Step();
  EXPECT_EQ(S().flags[GM_LEVEL_PREF_HINT], 1u);
  const FrameId hint = FrameGetChild(level, 0);
  ASSERT_TRUE(hint);
  // The bar lies in the lower half: the hint sits above it.
  EXPECT_GE(RectOf(hint).y0, RectOf(level).y1);
  FrameSetRectOrigin(level, FramePoint{300, 700}, FramePoint{400, 10});
  Step();
  Step();
  EXPECT_LE(RectOf(FrameGetChild(level, 0)).y1, RectOf(level).y0);
  // Clicking it clears the preference (the hint stays away at the next
  // start) and tells the parent.
  FrameNotifyRecord click = {FrameGetChild(level, 0), 0, 6, 0, nullptr};
  Send(level, FRAME_MSG_CHILD_NOTIFY, &click);
  EXPECT_EQ(S().flags[GM_LEVEL_PREF_HINT], 0u);
  EXPECT_FALSE(FrameGetChild(level, 0));
  EXPECT_EQ(g_heard, std::vector<int32_t>{6});
  FrameDestroy(level);
  EXPECT_FALSE(FrameGetChild(MakeLevel(), 0));
}

TEST_F(GmLevelFrameTest, SpentPointsClearTheHintAndAClickSelectsThePlayer) {
  S().flags[GM_LEVEL_PREF_HINT] = 1;
  const FrameId level           = MakeLevel();
  EXPECT_TRUE(FrameGetChild(level, 0));
  Word2(CHAR_UI_ATTRIB_POINTS, 7, 3);
  EXPECT_TRUE(FrameGetChild(level, 0));
  Word2(CHAR_UI_ATTRIB_POINTS, 7, 0);
  EXPECT_FALSE(FrameGetChild(level, 0));
  S().announceKey         = true;
  FrameNotifyRecord click = {FrameGetChild(level, 1), 1, FRAME_NOTIFY_CLICK, 0, nullptr};
  Send(level, FRAME_MSG_CHILD_NOTIFY, &click);
  EXPECT_EQ(S().selected, 7u);
  EXPECT_EQ(S().sent, std::vector<std::string>{"33 2 7"});
  const FramePoint size = Measure(level, 400, 50);
  EXPECT_FLOAT_EQ(size.x, 400);
  EXPECT_FLOAT_EQ(size.y, 32);
}

// ---- match-up display ----

class GmMatchFrameTest : public GmHudFrameTest {
 protected:
  void SetUp() override {
    GmHudFrameTest::SetUp();
    Parties().clear();
    CapeMessages().clear();
    MapKind()     = 1;
    MissionKind() = 3;
  }
  FrameId Display() { return FrameGetChild(root, 0); }
  std::vector<int32_t> PanelTeams() {
    std::vector<int32_t> teams;
    for (FrameId c = FrameGetRelative(Display(), FRAME_REL_CHILD_FIRST, 0); c;
         c = FrameGetRelative(Display(), FRAME_REL_CHILD_NEXT, c))
      teams.push_back(FrameGetChildCode(c));
    return teams;
  }
  // Rendered frames of 50 ms (fades step by the frames drawn).
  static void Frames(float seconds) {
    for (float t = 0; t < seconds - 1e-4f; t += 0.05f)
      Advance(0.05f);
  }
  static std::wstring Coded(FrameId text) {
    CArray<wchar_t> coded;
    CtlTextGetCodedText(text, &coded);
    return coded.Count() ? std::wstring(coded.Ptr()) : std::wstring();
  }
};

TEST_F(GmMatchFrameTest, OnlyCompetitiveMapsWithTwoTeamsOrMore) {
  Parties() = {{1, 11, 0, 0, 2, 1}, {1, 12, 0, 0, 2, 1}};  // one team of two parties
  GmMatchShow(root);
  EXPECT_FALSE(Display());
  Parties().push_back({2, 21, 0, 0, 3, 2});
  MissionKind() = 2;
  GmMatchShow(root);
  EXPECT_FALSE(Display());
  MissionKind() = 16;
  MapKind()     = 0;
  GmMatchShow(root);
  EXPECT_FALSE(Display());
  MapKind() = 1;
  GmMatchShow(root);
  ASSERT_TRUE(Display());
  EXPECT_EQ(PanelTeams(), (std::vector<int32_t>{1, 2}));
  // Two teams face each other above and below the centre at radius 100.
  FrameSetRectOrigin(Display(), FramePoint{0, 0}, FramePoint{1000, 800});
  Step();
  const MathRect first = RectOf(FrameGetChild(Display(), 1)), second = RectOf(FrameGetChild(Display(), 2));
  EXPECT_FLOAT_EQ((first.x0 + first.x1) / 2, 500);
  EXPECT_FLOAT_EQ((first.y0 + first.y1) / 2, 500);
  MathRect client;
  FrameGetClientRect(&client, FrameGetChild(Display(), 1));
  EXPECT_FLOAT_EQ(client.x1 - client.x0, 300);
  EXPECT_FLOAT_EQ(client.y1 - client.y0, 96);
  EXPECT_NEAR((second.y0 + second.y1) / 2, 300, 1e-3f);
  // Mission kind 16 names rank and rating with its own text; an unranked
  // team shows text 537 and a rating of 1000.
  const std::wstring expected = TextEncodeF(61746, TEXT_PARAM_SEG1, TextEncode(537), TEXT_PARAM_NUM1, 1000, 0);
  EXPECT_EQ(Coded(FrameGetChild(FrameGetChild(Display(), 1), 2)), expected);
  EXPECT_EQ(Coded(FrameGetChild(FrameGetChild(Display(), 1), 1)), std::wstring(TextEncode(902)));
}

TEST_F(GmMatchFrameTest, FiveTeamsOnACircleRankedFirstAndInTurn) {
  Parties() = {{1, 11, 0, 0, 1, 1}, {2, 21, 4, 1500, 1, 2}, {3, 31, 2, 0, 1, 3}, {4, 41, 0, 0, 1, 4},
               {5, 51, 9, 1200, 1, 5}};
  GmMatchShow(root);
  ASSERT_TRUE(Display());
  EXPECT_EQ(PanelTeams(), (std::vector<int32_t>{3, 2, 5, 1, 4}));
  FrameSetRectOrigin(Display(), FramePoint{0, 0}, FramePoint{1000, 800});
  Step();
  const float kPi = 3.14159265f;
  for (int32_t i = 0; i < 5; ++i) {
    const MathRect r = RectOf(FrameGetChild(Display(), PanelTeams()[(size_t)i]));
    EXPECT_NEAR((r.x0 + r.x1) / 2, 500 + 240 * std::sin((float)i * 2 * kPi / 5), 1e-2f) << i;
    EXPECT_NEAR((r.y0 + r.y1) / 2, 400 + 240 * std::cos((float)i * 2 * kPi / 5), 1e-2f) << i;
  }
  const std::wstring ranked = TextEncodeF(531, TEXT_PARAM_SEG1, TextEncodeF(4, TEXT_PARAM_NUM1, 2, 0),
                                          TEXT_PARAM_NUM1, 1000, 0);
  EXPECT_EQ(Coded(FrameGetChild(FrameGetChild(Display(), 3), 2)), ranked);
  // The first appears 2.0 s after the start, the fifth 2.8 s after.
  Advance(1.95f);
  EXPECT_FLOAT_EQ(FrameGetOpacity(FrameGetChild(Display(), 3)), 0);
  Advance(0.1f);
  EXPECT_GT(FrameGetOpacity(FrameGetChild(Display(), 3)), 0);
  EXPECT_FLOAT_EQ(FrameGetOpacity(FrameGetChild(Display(), 4)), 0);
  Advance(0.7f);
  EXPECT_FLOAT_EQ(FrameGetOpacity(FrameGetChild(Display(), 4)), 0);
  Advance(0.1f);
  EXPECT_GT(FrameGetOpacity(FrameGetChild(Display(), 4)), 0);
  // 12 s after the start the first starts fading out over 0.5 s; the
  // display goes with its last panel.
  Advance(11.9f - 2.85f);
  EXPECT_FLOAT_EQ(FrameGetOpacity(FrameGetChild(Display(), 3)), 1);
  Advance(0.2f);
  ASSERT_TRUE(FrameGetChild(Display(), 3));
  EXPECT_LT(FrameGetOpacity(FrameGetChild(Display(), 3)), 1);
  EXPECT_FLOAT_EQ(FrameGetOpacity(FrameGetChild(Display(), 4)), 1);
  Frames(0.5f);
  EXPECT_FALSE(FrameGetChild(Display(), 3));
  ASSERT_TRUE(FrameGetChild(Display(), 4));
  Frames(0.9f);  // 13.5 s: the fifth went at 13.3 s
  EXPECT_FALSE(Display());
}

// The teams come from the server: one without a party is left out, a
// party without a colour gets colour 7.
TEST_F(GmMatchFrameTest, ATeamWithoutAPartyAndAPartyWithoutAColour) {
  Parties() = {{1, 11, 1, 0, 1, 0}, {2, 0, 0, 0, 1, 2}, {3, 31, 2, 0, 1, 3}};
  GmMatchShow(root);
  ASSERT_TRUE(Display());
  EXPECT_EQ(PanelTeams(), (std::vector<int32_t>{1, 3}));
  const auto& cape = CapeMessages()[1];
  EXPECT_NE(std::find(cape.begin(), cape.end(), std::make_pair(80u, uintptr_t(7))), cape.end());
  EXPECT_NE(std::find(cape.begin(), cape.end(), std::make_pair(72u, uintptr_t(0xFF000007u))), cape.end());
  Parties() = {{1, 11, 1, 0, 1, 1}, {2, 0, 0, 0, 1, 2}};
  FrameDestroy(Display());
  GmMatchShow(root);
  EXPECT_FALSE(Display());
}

// ---- start menu ----

class StartMenuFrameTest : public GmMatchFrameTest {
 protected:
  void SetUp() override {
    GmMatchFrameTest::SetUp();
    Windows().clear();
    MissionFlags() = 0;
    MapKind()      = 0;  // an outpost
    MissionKind()  = 3;
    Step();
  }
  FrameId MakeButton(float x = 10, float y = 10) {
    FrameId bar = FrameCreate(root, 32, 110, GmStartMenuBarProc, 0, L"StartMenuBar");
    FrameSetRectOrigin(bar, FramePoint{x, y}, FramePoint{84, 21});
    Step();
    return bar;
  }
  static FrameId List(FrameId bar) { return FrameGetChild(bar, 0); }
  // A point over an entry, in the button's coordinates.
  static FramePoint Over(FrameId bar, uint32_t item) {
    FramePoint p;
    FrameMapPoint(&p, FrameGetChild(List(bar), (int32_t)item), FramePoint{40, 12}, bar);
    return p;
  }
  static void Mouse(FrameId frame, uint32_t msg, FramePoint p, uint32_t held) {
    FrameMouseMsg m = {0, 0, p.x, p.y, 1, held, 0};
    Send(frame, msg, &m);
  }
};

TEST_F(StartMenuFrameTest, APressTogglesTheListOfListedItemsInOrder) {
  const FrameId bar = MakeButton();
  Mouse(bar, FRAME_MSG_MOUSE_DOWN, {10, 10}, 1);
  Mouse(bar, FRAME_MSG_MOUSE_UP, {10, 10}, 0);
  Step();
  const FrameId list = List(bar);
  ASSERT_TRUE(list);
  // In an outpost: item 13 (party, game maps only) and 11 (observing) are
  // not listed; the three separators are.
  std::vector<int32_t> order;
  float                lastY = -1;
  for (uint32_t slot = 0, sep = 0; slot < START_MENU_LIST_SLOTS; ++slot) {
    const uint32_t item = kStartMenuListOrder[slot];
    const int32_t  code = item == START_MENU_NONE ? (int32_t)(sep++ - 16) : (int32_t)item;
    const FrameId  c    = FrameGetChild(list, code);
    if (!c)
      continue;
    order.push_back(code);
    const float y = RectOf(c).y0;
    EXPECT_GT(y, lastY) << code;  // each next one above
    lastY = y;
  }
  EXPECT_EQ(order, (std::vector<int32_t>{3, 12, 6, -16, 16, 14, 5, 4, -15, 10, 9, 8, -14, 15, 2, 0, 7, 1}));
  // The button lies in the lower left: the list opens above it, from its
  // left edge, overlapping it by 15.
  EXPECT_FLOAT_EQ(RectOf(list).x0, RectOf(bar).x0);
  EXPECT_NEAR(RectOf(list).y0, RectOf(bar).y1 - 15, 1e-3f);
  Mouse(bar, FRAME_MSG_MOUSE_DOWN, {10, 10}, 1);
  EXPECT_FALSE(List(bar));
  StartMenuToggle(bar);
  EXPECT_TRUE(List(bar));
}

TEST_F(StartMenuFrameTest, PressDragOverAnEntryAndReleaseChoosesIt) {
  const FrameId bar = MakeButton();
  Mouse(bar, FRAME_MSG_MOUSE_DOWN, {10, 10}, 1);
  Step();
  const FramePoint over = Over(bar, 7);
  Mouse(bar, FRAME_MSG_MOUSE_MOVE, over, 1);
  Mouse(bar, FRAME_MSG_MOUSE_UP, over, 0);
  ASSERT_EQ(g_notes.size(), 1u);
  EXPECT_EQ(g_notes[0].code, 110);
  EXPECT_EQ(g_notes[0].id, 10u);
  EXPECT_EQ(g_notes[0].words[0], 7u);
  // The list goes once the choice has returned.
  EXPECT_TRUE(List(bar));
  Advance(0.05f);
  EXPECT_FALSE(List(bar));
}

TEST_F(StartMenuFrameTest, ADisabledEntryKeepsTheListOpen) {
  MissionKind()     = 4;  // a guild hall: the map window (item 9) is disabled
  const FrameId bar = MakeButton();
  Mouse(bar, FRAME_MSG_MOUSE_DOWN, {10, 10}, 1);
  Step();
  const FramePoint over = Over(bar, 9);
  Mouse(bar, FRAME_MSG_MOUSE_MOVE, over, 1);
  Mouse(bar, FRAME_MSG_MOUSE_UP, over, 0);
  Advance(0.05f);
  EXPECT_TRUE(g_notes.empty());
  EXPECT_TRUE(List(bar));
  // A click on an entry chooses it too.
  const FrameId entry = FrameGetChild(List(bar), 4);
  Press(entry, FramePoint{5, 5});
  Release(entry, true, FramePoint{5, 5});
  ASSERT_EQ(g_notes.size(), 1u);
  EXPECT_EQ(g_notes[0].words[0], 4u);
}

TEST_F(StartMenuFrameTest, AnEntryDroppedOnTheScreenBecomesAnIcon) {
  const FrameId bar = MakeButton();
  Mouse(bar, FRAME_MSG_MOUSE_DOWN, {10, 10}, 1);
  Step();
  const FrameId entry = FrameGetChild(List(bar), 7);
  FrameDragMsg  end   = {30, 20, 9, nullptr, 9, 0, 0};
  Send(entry, FRAME_MSG_DRAG_END, &end);
  ASSERT_EQ(g_notes.size(), 1u);
  EXPECT_EQ(g_notes[0].id, 9u);
  EXPECT_EQ(g_notes[0].words[0], 7u);
  FramePoint expected;
  FrameMapPoint(&expected, entry, FramePoint{18, 8}, root);
  float point[2];
  __builtin_memcpy(point, &g_notes[0].words[1], sizeof(point));
  EXPECT_NEAR(point[0], expected.x, 1e-3f);
  EXPECT_NEAR(point[1], expected.y, 1e-3f);
  // No result: nothing.
  g_notes.clear();
  FrameDragMsg none = {30, 20, 9, nullptr, 0, 0, 0};
  Send(entry, FRAME_MSG_DRAG_END, &none);
  EXPECT_TRUE(g_notes.empty());
}

// Screen icons keep their place in the item's window preference: in the
// middle no anchor on that axis, near the right edge the right one; after
// a restart the icon comes back there; one dragged onto the button goes
// (flags 3).
TEST_F(StartMenuFrameTest, ScreenIconsPlacedStoredRestoredAndRemoved) {
  StartMenuRebuildIcon(root, 7, std::vector<float>{488, 388}.data());
  FrameId icon = FrameGetChild(root, 114 + 7);
  ASSERT_TRUE(icon);
  Step();
  FramePlacement placement;
  FrameGetPlacement(icon, &placement);
  EXPECT_EQ(placement.flags, 0u);
  EXPECT_EQ(Windows()[42].flags, 1u);
  EXPECT_NEAR((RectOf(icon).x0 + RectOf(icon).x1) / 2, 500, 1e-3f);
  StartMenuRebuildIcon(root, 7, std::vector<float>{970, 20}.data());
  icon = FrameGetChild(root, 114 + 7);
  FrameGetPlacement(icon, &placement);
  EXPECT_EQ(placement.flags, (uint32_t)(FRAME_PLACE_RIGHT | FRAME_PLACE_BOTTOM));
  EXPECT_EQ(Windows()[42].flags, 1u | 0x10 | 0x20);
  Step();
  const MathRect before = RectOf(icon);
  // The next start.
  FrameDestroy(icon);
  EXPECT_TRUE(StartMenuItemHasIcon(7));
  StartMenuIconCreate(7, root, 114 + 7);
  Step();
  icon = FrameGetChild(root, 114 + 7);
  EXPECT_FLOAT_EQ(RectOf(icon).x0, before.x0);
  EXPECT_FLOAT_EQ(RectOf(icon).y0, before.y0);
  // A record from the server placing it far off the screen: kept on it.
  FrameDestroy(icon);
  Windows()[42] = PrefWindow{1 | 0x10, 4000, 0, 0, -50};  // anchored right, 4000 in, no height
  StartMenuIconCreate(7, root, 114 + 7);
  Step();
  Step();
  icon = FrameGetChild(root, 114 + 7);
  EXPECT_FLOAT_EQ(RectOf(icon).x0, 0);
  EXPECT_FLOAT_EQ(RectOf(icon).x1, 24);
  EXPECT_FLOAT_EQ(RectOf(icon).y1 - RectOf(icon).y0, 24);  // its own size, whatever the record's
  EXPECT_GE(RectOf(icon).y0, 0);
  EXPECT_LE(RectOf(icon).y1, 800);
  // Dragged onto the button (which answers the icon's drag with 9): gone.
  FrameDragMsg end = {5, 5, 10, nullptr, 9, 0, 0};
  Send(icon, FRAME_MSG_DRAG_END, &end);
  ASSERT_EQ(g_notes.size(), 1u);
  EXPECT_EQ(g_notes[0].code, 114 + 7);
  EXPECT_EQ(g_notes[0].id, 9u);
  StartMenuRebuildIcon(root, 7, nullptr);
  EXPECT_FALSE(FrameGetChild(root, 114 + 7));
  EXPECT_EQ(Windows()[42].flags, 3u);
  EXPECT_FALSE(StartMenuItemHasIcon(7));
  // Dropped elsewhere on the screen (the view answers 10): moved.
  StartMenuIconCreate(8, root, 114 + 8);
  g_notes.clear();
  FrameDragMsg moved = {40, 30, 10, nullptr, 10, 0, 0};
  Send(FrameGetChild(root, 114 + 8), FRAME_MSG_DRAG_END, &moved);
  ASSERT_EQ(g_notes.size(), 1u);
  EXPECT_EQ(g_notes[0].id, 11u);
  MakeButton();
  uint32_t answer = 0;
  FrameDragMsg over = {5, 5, 10, nullptr, (uintptr_t)&answer, 0, 0};
  Send(FrameGetChild(root, 110), FRAME_MSG_DRAG_OVER, &over);
  EXPECT_EQ(answer, 9u);
}

}  // namespace
