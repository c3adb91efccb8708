// The skill bar and the skill tool tip on the frame system over the
// recording graphics back end, with doubles of their neighbours (in this
// file): the skill images record the messages they are sent, the character
// client the requests. Expected values are the rules worked out case by
// case.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "base/rtl/array.h"
#include "base/rtl/handle.h"
#include "ov/ui/game/testing/gmskbar_doubles.h"
#include "base/rtl/propctx.h"
#include "engine/controls/controls.h"
#include "engine/controls/ctltextml.h"
#include "engine/frame/frameint.h"
#include "engine/frame/testing/doubles.h"
#include "ov/ui/game/testing/gmframes.h"
#include "ov/char/charcli.h"
#include "ov/agentview/avapi.h"
#include "ov/char/cli/charattrib.h"
#include "ov/char/cli/charbuff.h"
#include "ov/char/cli/charscore.h"
#include "ov/char/cli/charstat.h"
#include "base/rtl/time.h"
#include "ov/char/cli/charentry.h"
#include "ov/char/cli/charrequest.h"
#include "ov/char/cli/charskill.h"
#include "ov/const/const.h"
#include "ov/mission/missioncli.h"
#include "ov/pref/pref.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/game/controls/gmctl.h"
#include "ov/ui/game/gmeffect.h"
#include "ov/ui/game/gmeffectfloater.h"
#include "ov/ui/game/gmselect.h"
#include "ov/ui/game/gmskbar.h"
#include "ov/ui/game/gmskmonitor.h"
#include "ov/ui/game/gmtipskill.h"
#include "ov/ui/game/gmwindows.h"

void IFrameBroadcast(uint32_t msgId, void* data, void* result);

// The frame under the mouse as a test names it (no mouse here).
FrameId g_mouseOver;
FrameId FrameGetMouseOver() { return g_mouseOver; }

using gmskbar_doubles::HotKey;
using gmskbar_doubles::S;
using gmskbar_doubles::Str;

namespace {

constexpr uint32_t kAgent = 1, kHero = 2;

// The game view's and the deck builder's answers.
int Watcher(const FrameMsgHdr* hdr, void* data, void* result) {
  uint32_t* w = static_cast<uint32_t*>(data);
  switch (hdr->msgId) {
    case 0x1000019B: *w = S().suppressing; return 1;
    case 0x1000018C: *w = S().deckAgent; return 1;
    case 0x1000018D: S().calls.push_back("DeckBuilderOpen " + Str(*w)); return 1;
    case UI_MSG_GAME_SELECT: {
      const auto* m = static_cast<const UiMsgGameSelect*>(data);
      S().calls.push_back("Select " + Str(m->flags) + " " + Str(m->agent));
      return 1;
    }
    default: return FrameCallNextProc(hdr, data, result);
  }
}

ConstSkill Row(uint32_t id, uint32_t recharge, uint16_t adrenaline = 0, uint32_t flags = 0) {
  ConstSkill r{};
  r.id = id;
  r.type = 3;
  r.flags = flags;
  r.recharge = recharge;
  r.adrenaline = adrenaline;
  r.relatedSkill = SKILLS;
  r.name = 40000 + id;
  r.attribute = CHAR_ATTRIB_NONE;
  r.title = TITLE_NONE;
  return r;
}

class GmSkillBarTest : public testing::Test {
 protected:
  void SetUp() override {
    S() = gmskbar_doubles::State();
    m_root = gmframes::Start(&m_prop);
    FrameId w = FrameCreate(m_root, 0, 99, Watcher, 0, nullptr);
    for (uint32_t msg : {0x1000019Bu, 0x1000018Cu, 0x1000018Du, uint32_t(UI_MSG_GAME_SELECT)})
      FrameRegisterMessage(w, msg);
    for (uint32_t id : {10u, 11u, 12u, 13u, 14u})
      S().skills[id] = Row(id, 8, id == 11 ? 100 : 0);
    S().skills[15] = Row(15, 0x7FFFFFFF);
    S().skills[16] = Row(16, 4, 0, 0x80000);  // its removal is told in the chat
    S().bars[kAgent][0] = {10, 0, 0, 0};
    S().bars[kAgent][1] = {11, 0, 40, 5000};
    S().bars[kAgent][3] = {15, 0, 0, 0x7FFFFFFF};
  }
  void TearDown() override {
    gmframes::Stop(m_prop);
  }
  FrameId MakeBar(uint32_t styles, uint32_t agent, float w = 320, float h = 40) {
    FrameId bar = FrameCreate(m_root, styles, 101, GmSkillBarProc, 0, nullptr);
    FrameSetRectOrigin(bar, FramePoint{340, 0}, FramePoint{w, h});
    uint32_t a = agent;
    FrameSendMessage(bar, GM_SKBAR_MSG_AGENT, &a, nullptr);
    FrameLayoutPass();
    return bar;
  }
  static FrameId Slot(FrameId bar, int32_t i) { return FrameGetChild(bar, i); }
  static void Down(FrameId slot) {
    FrameMouseMsg m = {0, 0, 5, 5, 1, 1, 0};
    IFrame::Send(IFrame::Get(slot), FRAME_MSG_MOUSE_DOWN, &m, nullptr);
  }
  static uint32_t DragOver(FrameId slot, GmSkDragData d) {
    uint32_t answer = 99;
    FrameDragMsg m = {0, 0, GM_MOUSE_OP_DRAG_SKILL, &d, reinterpret_cast<uintptr_t>(&answer), 0, 0};
    IFrame::Send(IFrame::Get(slot), FRAME_MSG_DRAG_OVER, &m, nullptr);
    return answer;
  }
  static void Drop(FrameId slot, GmSkDragData d) {
    uint32_t answer = 3;
    FrameDragMsg m = {0, 0, GM_MOUSE_OP_DRAG_SKILL, &d, reinterpret_cast<uintptr_t>(&answer), 0, 0};
    IFrame::Send(IFrame::Get(slot), FRAME_MSG_DROP, &m, nullptr);
  }
  static void DragEnd(FrameId slot, GmSkDragData d, uint32_t effect) {
    FrameDragMsg m = {0, 0, GM_MOUSE_OP_DRAG_SKILL, &d, effect, 0, 0};
    IFrame::Send(IFrame::Get(slot), FRAME_MSG_DRAG_END, &m, nullptr);
  }
  PropContext* m_prop = nullptr;
  FrameId      m_root = 0;
};

TEST_F(GmSkillBarTest, SlotsRefreshInOrderForTheAgent) {
  S().remap[30] = 164;  // key 30 uses skill 1
  S().remap[31] = 165;
  FrameId bar = MakeBar(0xC000, kAgent);
  for (int32_t i = 0; i < 8; ++i)
    ASSERT_TRUE(Slot(bar, i)) << i;
  // After the agent: agent, then the refresh in its order, then the key.
  const std::vector<uint32_t> order = {72, 87, 73, 75, 82, 83, 84, 78, 86, 80};
  for (int32_t i : {0, 1, 2}) {
    const auto& got = S().image[i];
    ASSERT_GE(got.size(), order.size());
    EXPECT_EQ(std::vector<uint32_t>(got.end() - order.size(), got.end()), order) << i;
  }
  EXPECT_EQ(S().imageValue[0][GM_SKILL_IMAGE_MSG_SKILL], "10");
  EXPECT_EQ(S().imageValue[0][GM_SKILL_IMAGE_MSG_KEY], "30");
  EXPECT_EQ(S().imageValue[1][GM_SKILL_IMAGE_MSG_KEY], "31");
  EXPECT_EQ(S().imageValue[2][GM_SKILL_IMAGE_MSG_KEY], "117");
  // Adrenaline in a game map {hot key's, row's}; none for an empty slot.
  EXPECT_EQ(S().imageValue[1][GM_SKILL_IMAGE_MSG_CHARGE], "40/100");
  EXPECT_EQ(S().imageValue[2][GM_SKILL_IMAGE_MSG_CHARGE], "none");
  // Recharge: 5 s left of a row's 8; an endless one; a row of 0x7FFFFFFF.
  EXPECT_EQ(S().imageValue[1][GM_SKILL_IMAGE_MSG_RECHARGE], "5.000000/8.000000");
  EXPECT_EQ(S().imageValue[0][GM_SKILL_IMAGE_MSG_RECHARGE], "0.000000/0.000000");
  EXPECT_EQ(S().imageValue[3][GM_SKILL_IMAGE_MSG_RECHARGE], "inf/0.000000");
  // The capture hint: own bar, a skill, a game map.
  EXPECT_EQ(S().imageValue[0][GM_SKILL_IMAGE_MSG_STANDBY], "1");
  EXPECT_EQ(S().imageValue[2][GM_SKILL_IMAGE_MSG_STANDBY], "0");
  // Tips only on slots with skills.
  EXPECT_TRUE(FrameHasTip(Slot(bar, 0)));
  EXPECT_FALSE(FrameHasTip(Slot(bar, 2)));
}

TEST_F(GmSkillBarTest, LayoutAndMeasure) {
  FrameId bar = MakeBar(0xC000, kAgent, 320, 40);
  MathRect r;
  FrameGetRect(&r, Slot(bar, 0));
  const float x0 = r.x0;
  FrameGetRect(&r, Slot(bar, 7));
  EXPECT_FLOAT_EQ(r.x0 - x0, 7 * 40.0f);
  EXPECT_FLOAT_EQ(r.x1 - r.x0, 40.0f);
  FramePoint size;
  FrameMeasure(&size, bar, FramePoint{100, 100});  // square: 2 columns of 4
  EXPECT_FLOAT_EQ(size.x, 50.0f);
  EXPECT_FLOAT_EQ(size.y, 100.0f);
  // No height: 8 columns of size 0.
  float zero[2] = {-1, -1};
  FrameMeasureRecord rec = {100, 0, zero};
  IFrame::Send(IFrame::Get(bar), FRAME_MSG_MEASURE, &rec, nullptr);
  EXPECT_EQ(zero[0], 0.0f);
  EXPECT_EQ(zero[1], 0.0f);
  float icon[2] = {0, 0};
  FrameSendMessage(bar, GM_SKBAR_MSG_ICON_SIZE, nullptr, icon);
  EXPECT_FLOAT_EQ(icon[0], 40.0f);
}

TEST_F(GmSkillBarTest, ClicksUseAnnounceAndCommandHeroes) {
  FrameId bar = MakeBar(0xC000, kAgent);
  Down(Slot(bar, 1));
  Down(Slot(bar, 2));  // empty: nothing
  S().map = MISSION_MAP_OUTPOST;
  Down(Slot(bar, 0));  // outpost: no use
  S().announceKey = true;
  Down(Slot(bar, 0));
  EXPECT_EQ(S().calls, (std::vector<std::string>{"Use 1 1", "Announce 9 1"}));
  // A hero's bar in a game map.
  S().calls.clear();
  S().announceKey = false;
  S().map = MISSION_MAP_GAME;
  S().heroes[kHero] = CharCliActiveHero{};
  S().bars[kHero][0] = {12, 0};
  S().bars[kHero][1] = {13, 0};
  S().bars[kHero][1].active = true;
  FrameDestroy(bar);
  bar = MakeBar(0x14100, kHero);
  Down(Slot(bar, 0));
  Down(Slot(bar, 1));
  // While the view suppresses actions a click toggles the hero's use.
  S().suppressing = 1;
  Down(Slot(bar, 0));
  EXPECT_EQ(S().calls, (std::vector<std::string>{"HeroUse 2 0 77", "HeroCancel 2 1", "HeroToggle 2 0"}));
  // A deck builder's bar opens the deck builder for its agent.
  S().calls.clear();
  FrameDestroy(bar);
  bar = MakeBar(0xE000, kAgent);
  S().map = MISSION_MAP_OUTPOST;
  Down(Slot(bar, 0));
  EXPECT_EQ(S().calls, (std::vector<std::string>{"DeckBuilderOpen 1"}));
}

TEST_F(GmSkillBarTest, DarkenerWhileTheDeckBuilderEdits) {
  FrameId bar = MakeBar(0xE000, kAgent);
  EXPECT_FALSE(FrameGetChild(Slot(bar, 0), 0));
  uint32_t agent = kAgent;
  IFrameBroadcast(0x1000018B, &agent, nullptr);
  EXPECT_TRUE(FrameGetChild(Slot(bar, 0), 0));
  EXPECT_EQ(S().imageValue[0][GM_SKILL_IMAGE_MSG_DESATURATED], "1");
  agent = 0;
  IFrameBroadcast(0x1000018B, &agent, nullptr);
  EXPECT_FALSE(FrameGetChild(Slot(bar, 0), 0));
  // A bar without the deck builder's style never darkens.
  FrameId own = MakeBar(0xC000, kAgent);
  agent = kAgent;
  IFrameBroadcast(0x1000018B, &agent, nullptr);
  EXPECT_FALSE(FrameGetChild(Slot(own, 0), 0));
}

TEST_F(GmSkillBarTest, DropsPlaceSwapAndRefuse) {
  S().map = MISSION_MAP_OUTPOST;
  S().learned[12] = 1;
  FrameId bar = MakeBar(0xE000, kAgent);
  // From a list in an outpost: accepted, placed as copy 0.
  EXPECT_EQ(DragOver(Slot(bar, 2), {12, kAgent, 8}), 3u);
  Drop(Slot(bar, 2), {12, kAgent, 8});
  // The same skill dropped again elsewhere moves it.
  Drop(Slot(bar, 5), {12, kAgent, 8});
  // From slot 0 onto slot 4: swapped while slot 0 still holds it.
  Drop(Slot(bar, 4), {10, kAgent, 0});
  Drop(Slot(bar, 4), {11, kAgent, 0});  // slot 0 holds 10, not 11: nothing
  // Not learned: nothing; another agent's drag is refused.
  Drop(Slot(bar, 6), {13, kAgent, 8});
  EXPECT_EQ(DragOver(Slot(bar, 6), {13, 9, 8}), 0u);
  EXPECT_EQ(S().calls,
            (std::vector<std::string>{"Set 1 2 12 0", "Set 1 2 0 0", "Set 1 5 12 0", "Swap 1 0 4"}));
  // A game map takes slot drags but no list drops.
  S().map = MISSION_MAP_GAME;
  EXPECT_EQ(DragOver(Slot(bar, 6), {13, kAgent, 8}), 0u);
  EXPECT_EQ(DragOver(Slot(bar, 6), {10, kAgent, 0}), 3u);
}

TEST_F(GmSkillBarTest, ConflictsClearedWithTheirNotice) {
  S().map = MISSION_MAP_OUTPOST;
  S().learned[12] = 1;
  S().bars[kAgent][6] = {16, 0};
  S().conflicts = (1u << 6) | (1u << 0);
  FrameId bar = MakeBar(0xE000, kAgent);
  Drop(Slot(bar, 2), {12, kAgent, 8});
  EXPECT_EQ(S().calls, (std::vector<std::string>{"Set 1 0 0 0", "Set 1 6 0 0", "Post 10", "Set 1 2 12 0"}));
}

TEST_F(GmSkillBarTest, LinkedAndSealedAndHeroDrops) {
  S().map = MISSION_MAP_OUTPOST;
  S().skills[20] = Row(20, 4, 0, GM_SKBAR_LINKED_FLAG);
  S().skills[20].relatedSkill = 14;
  S().learned[14] = 1;
  FrameId bar = MakeBar(0xE000, kAgent);
  Drop(Slot(bar, 7), {20, kAgent, 8});  // places its linked skill
  // A sealed deck with a seed lists the skill: one copy though unlearned.
  S().sealed = true;
  S().seed = 5;
  S().listed = true;
  Drop(Slot(bar, 6), {13, kAgent, 8});
  EXPECT_EQ(S().calls, (std::vector<std::string>{"Set 1 7 14 0", "Set 1 6 13 0"}));
  // A hero: the account must have unlocked the skill (server bits); a
  // skill it has not is refused, logged, never asserted.
  S().calls.clear();
  S().heroes[kHero] = CharCliActiveHero{};
  FrameDestroy(bar);
  bar = MakeBar(0x16100, kHero);
  Drop(Slot(bar, 1), {12, kHero, 8});
  S().unlocked.push_back(1u << 12);
  Drop(Slot(bar, 1), {12, kHero, 8});
  Drop(Slot(bar, 2), {3000, kHero, 8});  // beyond the bits: refused
  EXPECT_EQ(S().calls, (std::vector<std::string>{"Set 2 1 12 0"}));
}

TEST_F(GmSkillBarTest, DragOffTheBarClearsOnlyTheDraggedSkill) {
  S().map = MISSION_MAP_OUTPOST;
  FrameId bar = MakeBar(0xE000, kAgent);
  DragEnd(Slot(bar, 0), {10, kAgent, 0}, GM_SKBAR_DROP_EFFECT_REMOVE);
  // The hot key changed under the drag: kept.
  S().bars[kAgent][1].skill = 14;
  DragEnd(Slot(bar, 1), {11, kAgent, 1}, GM_SKBAR_DROP_EFFECT_REMOVE);
  DragEnd(Slot(bar, 3), {15, kAgent, 3}, 0);
  EXPECT_EQ(S().calls, (std::vector<std::string>{"Set 1 0 0 0"}));
}

TEST_F(GmSkillBarTest, ServerFaults) {
  // A skill beyond the table shows an empty slot.
  S().bars[kAgent][4] = {SKILLS + 5, 0};
  FrameId bar = MakeBar(0xC000, kAgent);
  EXPECT_EQ(S().imageValue[4][GM_SKILL_IMAGE_MSG_SKILL], "0");
  EXPECT_FALSE(FrameHasTip(Slot(bar, 4)));
  // The hot key changed before its notification: a recharge of the old
  // skill is not shown, the new one's is; no assertion.
  S().bars[kAgent][1].skill = 13;
  CharCliRechargeMsg old = {kAgent, 11, 0, 3, 9};
  IFrameBroadcast(CHAR_UI_RECHARGE, &old, nullptr);
  EXPECT_EQ(S().imageValue[1][GM_SKILL_IMAGE_MSG_RECHARGE], "5.000000/8.000000");
  CharCliRechargeMsg now = {kAgent, 13, 0, 2, 6};
  IFrameBroadcast(CHAR_UI_RECHARGE, &now, nullptr);
  EXPECT_EQ(S().imageValue[1][GM_SKILL_IMAGE_MSG_RECHARGE], "2.000000/6.000000");
  // The hot keys' notification captures the new skill in a game map.
  S().image[1].clear();
  CharCliAgentMsg changed = {kAgent};
  IFrameBroadcast(CHAR_UI_SKILL_BAR, &changed, nullptr);
  ASSERT_FALSE(S().image[1].empty());
  EXPECT_EQ(S().image[1][0], uint32_t(GM_SKILL_IMAGE_MSG_CAPTURE));
  EXPECT_EQ(S().imageValue[1][GM_SKILL_IMAGE_MSG_SKILL], "13");
  // Copies of 8 and more on the bar are not counted: copy 0 is free.
  S().map = MISSION_MAP_OUTPOST;
  S().learned[12] = 2;
  S().bars[kAgent][2] = {12, 9};
  S().calls.clear();
  Drop(Slot(bar, 5), {12, kAgent, 8});
  EXPECT_EQ(S().calls, (std::vector<std::string>{"Set 1 5 12 0"}));
}

TEST_F(GmSkillBarTest, TipsFollowPreference52AndHeroHints) {
  S().noTips = 1;
  FrameId own = MakeBar(0xC000, kAgent);
  EXPECT_FALSE(FrameHasTip(Slot(own, 0)));
  FrameId always = FrameCreate(m_root, 0x1000, 5, GmSkillBarProc, 0, nullptr);
  uint32_t a = kAgent;
  FrameSendMessage(always, GM_SKBAR_MSG_AGENT, &a, nullptr);
  EXPECT_TRUE(FrameHasTip(Slot(always, 0)));
  S().noTips = 0;
  PrefFlagMsg flag = {GM_SKBAR_PREF_NO_TIPS, 0};
  IFrameBroadcast(PREF_MSG_FLAG, &flag, nullptr);
  EXPECT_TRUE(FrameHasTip(Slot(own, 0)));
}

// ---- the tool tip ----

std::wstring Coded(FrameId text) {
  CArray<wchar_t> out;
  FrameSendMessage(text, CTL_TEXTML_MSG_GET_CODED_TEXT, nullptr, &out);
  return out.Count() ? std::wstring(&out[0], wcsnlen(&out[0], out.Count())) : std::wstring();
}

class GmTipSkillTest : public GmSkillBarTest {
 protected:
  FrameId Tip(TipSkillMsgCreate c) {
    return FrameCreate(m_root, 0, 50, GmTipSkillProc, reinterpret_cast<uintptr_t>(&c), nullptr);
  }
};

TEST_F(GmTipSkillTest, StatsShownByTheRow) {
  ConstSkill full = Row(30, 20, 75, 1);
  full.energy = 3;
  full.healthSacrifice = 10;
  full.extraStat = 2;
  full.activation = 0.75f;
  full.scale3Min = SKILL_UPKEEP;
  S().skills[30] = full;
  S().skills[31] = Row(31, 0);
  S().skills[32] = Row(32, 0x7FFFFFFF);
  FrameId tip = Tip({30, 0, TIP_SKILL_POWER_AGENT, kAgent, 0});
  for (int32_t code : {1, 3, 4, 9, 6, 5, 7, 12, 11})
    EXPECT_TRUE(FrameGetChild(tip, code)) << code;
  FrameId bare = Tip({31, 0, TIP_SKILL_POWER_SHORT, 0, 0});
  for (int32_t code : {1, 3, 4, 9, 6, 5, 7})
    EXPECT_FALSE(FrameGetChild(bare, code)) << code;
  EXPECT_FALSE(FrameGetChild(Tip({32, 0, TIP_SKILL_POWER_SHORT, 0, 0}), 6));
  // Descriptions: the agent's level, the short form, the level given.
  EXPECT_EQ(Coded(FrameGetChild(tip, 11)), std::wstring(GmSkDescribeFull(30, 9)));
  EXPECT_EQ(Coded(FrameGetChild(bare, 11)), std::wstring(GmSkDescribeShort(31)));
  FrameId given = Tip({31, 0, TIP_SKILL_POWER_GIVEN, 0, 4});
  EXPECT_EQ(Coded(FrameGetChild(given, 11)), std::wstring(GmSkDescribeFull(31, 4)));
  EXPECT_EQ(Coded(FrameGetChild(given, 12)), std::wstring(TextEncode(40031)));
  // The tip is at least as wide as the description needs at 200 units.
  FramePoint size;
  FrameMeasure(&size, bare, FramePoint{1000, 1000});
  FramePoint desc;
  FrameMeasure(&desc, FrameGetChild(bare, 11), FramePoint{200, 1e6f});
  EXPECT_GE(size.x, desc.x);
}

TEST_F(GmTipSkillTest, HeroHintsNameTheKeyOrUnbound) {
  FrameId unbound = Tip({10, TIP_SKILL_FLAG_SHOW_DISABLE_AI_HINT, TIP_SKILL_POWER_AGENT, kHero, 0});
  std::wstring expected = GmSkDescribeFull(10, 9);
  expected = TextConcat(expected.c_str(), 7);
  expected = TextConcatF(expected.c_str(), 54515, TEXT_PARAM_SEG1, TextEncode(165), 0);
  EXPECT_EQ(Coded(FrameGetChild(unbound, 11)), expected);
  S().keyBound = true;
  S().boundKey = 40;
  FrameId bound = Tip({10, TIP_SKILL_FLAG_SHOW_ENABLE_AI_HINT, TIP_SKILL_POWER_AGENT, kHero, 0});
  expected = GmSkDescribeFull(10, 9);
  expected = TextConcat(expected.c_str(), 7);
  expected = TextConcatF(expected.c_str(), 56680, TEXT_PARAM_SEG1, TextEncode(90040), 0);
  EXPECT_EQ(Coded(FrameGetChild(bound, 11)), expected);
}

// Shown before its texts decode (their strings still to come), the tip is
// measured small; once they decode and take more room it is shown again (on
// the next step) for the frame under the mouse, measured anew. With no frame
// under the mouse that has a tip, it stays as it is.
TEST_F(GmTipSkillTest, ShownAgainOnceItsTextsDecode) {
  FrameId owner = FrameCreate(m_root, 0, 60, nullptr, 0, nullptr);
  FrameSetRectOrigin(owner, FramePoint{100, 100}, FramePoint{50, 50});
  FrameLayoutPass();
  const TipSkillMsgCreate c = {31, 0, TIP_SKILL_POWER_SHORT, 0, 0};
  FrameSetTip(owner, 0, GmTipSkillProc, &c, sizeof(c));
  auto shown = [] {
    FrameLayoutPass();
    return FrameGetChild(0, FRAME_CODE_TOOLTIP);
  };
  for (bool over : {false, true}) {
    SCOPED_TRACE(over);
    g_mouseOver = over ? owner : 0;
    FrameSetActiveTip(owner);
    const FrameId before = shown();
    ASSERT_TRUE(before);
    MathRect small = {0, 0, 0, 0};
    FrameGetRect(&small, before);
    ASSERT_GT(TextDouble::Pending(), 0u);
    TextDouble::CompleteAll();
    FramePoint need = {0, 0};
    FrameMeasureUnbounded(&need, before);
    EXPECT_GT(need.y, small.y1 - small.y0);
    IFrame::TimerPass(0);
    const FrameId after = shown();
    ASSERT_TRUE(after);
    EXPECT_EQ(after != before, over);
    FrameSetActiveTip(0);
    TextDouble::CompleteAll();
  }
  g_mouseOver = 0;
}

TEST_F(GmTipSkillTest, ConcisePreferenceRebuilds) {
  FrameId tip = Tip({10, 0, TIP_SKILL_POWER_SHORT, 0, 0});
  FrameId desc = FrameGetChild(tip, 11);
  CtlTextMlSetCodedText(desc, TextEncode(1));
  PrefFlagMsg other = {51, 1};
  IFrameBroadcast(PREF_MSG_FLAG, &other, nullptr);
  EXPECT_EQ(Coded(desc), std::wstring(TextEncode(1)));
  PrefFlagMsg concise = {50, 1};
  IFrameBroadcast(PREF_MSG_FLAG, &concise, nullptr);
  EXPECT_EQ(Coded(desc), std::wstring(GmSkDescribeShort(10)));
}

// ---- the effects and upkeep bars ----

// The literal a text control shows (coded as text 8 with it).
bool Shows(FrameId text, const wchar_t* literal) {
  CArray<wchar_t> out;
  CtlTextGetCodedText(text, &out);
  const std::wstring got = out.Count() ? std::wstring(&out[0], wcsnlen(&out[0], out.Count())) : std::wstring();
  return got == TextEncodeF(8, TEXT_PARAM_STR1, literal, 0);
}

class GmEffectTest : public GmSkillBarTest {
 protected:
  void SetUp() override {
    GmSkillBarTest::SetUp();
    S().skills[40] = Row(40, 4);
    S().skills[40].type = 8;   // group 4
    S().skills[41] = Row(41, 4);
    S().skills[41].type = 6;   // group 12
    S().skills[42] = Row(42, 4);
    S().skills[42].type = 3;   // group 9
    S().skills[43] = Row(43, 4);
    S().skills[43].type = 0;   // no group: last, logged
  }
  FrameId MakeBar(uint32_t styles, uint32_t agent, float x = 0, float y = 0, float w = 156, float h = 104) {
    FrameId bar = FrameCreate(m_root, styles, 75, GmEffectsProc, 0, nullptr);
    FrameSetRectOrigin(bar, FramePoint{x, y}, FramePoint{w, h});
    FrameLayoutPass();
    uint32_t a = agent;
    FrameSendMessage(bar, GM_EFFECT_MSG_AGENT, &a, nullptr);
    FrameLayoutPass();
    return bar;
  }
  static std::vector<int32_t> Codes(FrameId bar) {
    std::vector<int32_t> codes;
    for (FrameId c = FrameGetRelative(bar, FRAME_REL_CHILD_FIRST, 0); c;
         c = FrameGetRelative(bar, FRAME_REL_CHILD_NEXT, c))
      codes.push_back(FrameGetChildCode(c));
    return codes;
  }
  static void Add(uint32_t agent, BuffTarget t) {
    CharCliBuffTargetMsg m = {agent, &t};
    IFrameBroadcast(CHAR_UI_BUFF_TARGET_ADDED, &m, nullptr);
  }
  static void Remove(uint32_t buff) {
    IFrameBroadcast(CHAR_UI_BUFF_TARGET_REMOVED, reinterpret_cast<void*>(uintptr_t(buff)), nullptr);
  }
  static void Elapse(float seconds) {
    FrameElapsedRecord e = {seconds, seconds};
    IFrameBroadcast(FRAME_MSG_TIME_ELAPSED, &e, nullptr);
  }
};

TEST_F(GmEffectTest, IconsBySortGroupWithMoraleAndCounter) {
  S().morale[kAgent] = 110;
  S().counter[kAgent] = 3;
  // Two effects of skill 41 from the enumeration: one icon holding both.
  S().targets[kAgent] = {{41, 1, 501, 9, 0, 0}, {40, 1, 502, 9, 0, 0}, {41, 2, 507, 8, 0, 0}};
  FrameId bar = MakeBar(0x1000, kAgent);
  EXPECT_EQ(Codes(bar), (std::vector<int32_t>{3, 2, 4 + 40, 4 + 41}));
  EXPECT_TRUE(Shows(FrameGetChild(FrameGetChild(bar, 3), 2), L"+10%"));
  CtlImageListImage high = {}, low = {};
  CtlImageListGetImage(FrameGetChild(FrameGetChild(bar, 3), 1), &high);
  EXPECT_TRUE(Shows(FrameGetChild(FrameGetChild(bar, 2), 2), L"3"));
  // A new effect of a group goes after the others of its group; one of a
  // type without a group goes last.
  Remove(501);
  EXPECT_TRUE(FrameGetChild(bar, 4 + 41));
  Add(kAgent, {41, 1, 501, 9, 0, 0});
  Add(kAgent, {42, 1, 503, 9, 0, 0});
  Add(kAgent, {43, 1, 504, 9, 0, 0});
  Add(kAgent, {45 - 5, 1, 505, 9, 0, 0});  // skill 40 again: the same icon
  EXPECT_EQ(Codes(bar), (std::vector<int32_t>{3, 2, 4 + 40, 4 + 42, 4 + 41, 4 + 43}));
  // Morale back to 100 removes its icon; 85 shows -15%.
  S().morale[kAgent] = 100;
  uint32_t msg[2] = {kAgent, 100};
  IFrameBroadcast(CHAR_UI_MORALE, msg, nullptr);
  EXPECT_FALSE(FrameGetChild(bar, 3));
  S().morale[kAgent] = 85;
  msg[1] = 85;
  IFrameBroadcast(CHAR_UI_MORALE, msg, nullptr);
  EXPECT_TRUE(Shows(FrameGetChild(FrameGetChild(bar, 3), 2), L"-15%"));
  // Image 0 above 100, image 1 below: two pictures.
  CtlImageListGetImage(FrameGetChild(FrameGetChild(bar, 3), 1), &low);
  EXPECT_TRUE(high.imageList && low.imageList);
  EXPECT_NE(high.imageList, low.imageList);
  // The help guide hears of effects but those of type 8.
  EXPECT_EQ(std::count(S().calls.begin(), S().calls.end(), "Guide 40"), 0);
  EXPECT_EQ(std::count(S().calls.begin(), S().calls.end(), "Guide 42"), 1);
}

TEST_F(GmEffectTest, MissionStatusIcon) {
  // A medal mission (kind 5, type 2) not yet complete: image 0, open text.
  S().missionKind = 5;
  S().missionType = 2;
  S().targets[kAgent] = {{40, 1, 1, 9, 0, 0}, {GM_EFFECT_MISSION_SKILL, 1, 2, 9, 0, 0}};
  FrameId bar = MakeBar(0x1000, kAgent);
  EXPECT_EQ(Codes(bar), (std::vector<int32_t>{1, 4 + 40}));
  Elapse(0.5f);  // its fly-in ends
  FrameId icon = FrameGetChild(bar, 1);
  CtlImageListImage image = {};
  CtlImageListGetImage(FrameGetChild(icon, 1), &image);
  EXPECT_EQ(image.index, 0u);
  EXPECT_FALSE(FrameIsShown(FrameGetChild(icon, 2)));  // no counters: no progress
  // Complete (3 from the character client): image 1.
  S().missionAlt = 3;
  uint32_t counters[2] = {0, 0};
  IFrameBroadcast(CHAR_UI_VALUES251, counters, nullptr);
  CtlImageListGetImage(FrameGetChild(icon, 1), &image);
  EXPECT_EQ(image.index, 1u);
  // A counted mission with B left: image 0, the number and the progress.
  S().missionFlags = 0x10000000;
  S().counterA = 3;
  S().counterB = 2;
  IFrameBroadcast(CHAR_UI_VALUES251, counters, nullptr);
  CtlImageListGetImage(FrameGetChild(icon, 1), &image);
  EXPECT_EQ(image.index, 0u);
  EXPECT_TRUE(FrameIsShown(FrameGetChild(icon, 2)));
  EXPECT_TRUE(FrameIsShown(FrameGetChild(icon, 3)));
  // A mission type no completable mission has: not completable, logged.
  S().missionFlags = 0;
  S().missionType = 9;
  IFrameBroadcast(CHAR_UI_VALUES251, counters, nullptr);
  CtlImageListGetImage(FrameGetChild(icon, 1), &image);
  EXPECT_EQ(image.index, 1u);
}

// The content layer's models of a frame, once the frames are rebuilt.
std::vector<HGrModel> LayerModels(FrameId frame, uint32_t layer) {
  FrameLayoutPass();
  IFrame::ContentStep(0);
  std::vector<HGrModel> out;
  for (HGrModel m : IFrame::Get(frame)->content.layers[layer])
    out.push_back(m);
  return out;
}
// A model's textures and texture coordinates (vertex format x, y, z, u, v).
std::pair<std::vector<CIGrTexture*>, std::vector<float>> Picture(HGrModel model) {
  const GrDouble::ModelInfo& info = GrDouble::Model(model);
  // The corners' coordinates from the lower left, by their places.
  std::vector<std::array<float, 4>> corners;
  if (!info.geosets.empty()) {
    const std::vector<float>& v = GrDouble::Geoset(info.geosets[0]).vertices;
    for (size_t i = 0; i + 5 <= v.size(); i += 5)
      corners.push_back({v[i + 1], v[i], v[i + 3], v[i + 4]});
    std::sort(corners.begin(), corners.end());
  }
  std::vector<float> uv;
  for (const std::array<float, 4>& c : corners)
    uv.insert(uv.end(), {c[2], c[3]});
  return {info.materials.empty() ? std::vector<CIGrTexture*>() : GrDouble::Material(info.materials[0]).textures, uv};
}

// Morale, the counter and the mission status fly in as the skills' icons
// do: a floater (child 0, on layer 2, or 3 for the mission) over their
// hidden content, drawing the content's image, until 0.5 s; then the
// content shows again. A mission count reached with nothing left plays it
// again, and the counters show once it ends.
TEST_F(GmEffectTest, ValueAndMissionIconsFlyIn) {
  S().morale[kAgent] = 110;
  S().counter[kAgent] = 3;
  S().missionKind = 5;
  S().missionType = 2;
  S().targets[kAgent] = {{GM_EFFECT_MISSION_SKILL, 1, 2, 9, 0, 0}};
  FrameId bar = MakeBar(0x1000, kAgent);
  ASSERT_EQ(Codes(bar), (std::vector<int32_t>{1, 3, 2}));
  struct Case {
    int32_t code, layer, lastContent;
  };
  const Case cases[] = {{3, 2, 2}, {2, 2, 2}, {1, 3, 3}};
  std::map<int32_t, std::pair<std::vector<CIGrTexture*>, std::vector<float>>> flown;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    FrameId icon = FrameGetChild(bar, c.code);
    FrameId floater = FrameGetChild(icon, 0);
    ASSERT_TRUE(floater);
    EXPECT_EQ(FrameGetLayer(floater), c.layer);
    for (int32_t child = 1; child <= c.lastContent; ++child)
      EXPECT_FALSE(FrameIsShown(FrameGetChild(icon, child))) << child;
    const std::vector<HGrModel> models = LayerModels(floater, 5);
    ASSERT_EQ(models.size(), 1u);
    EXPECT_EQ(GrDouble::Model(models[0]).color >> 24, 0u);  // opacity 0 at first
    flown[c.code] = Picture(models[0]);
    EXPECT_FALSE(flown[c.code].first.empty());
  }
  Elapse(0.25f);
  for (const Case& c : cases)
    EXPECT_TRUE(FrameGetChild(FrameGetChild(bar, c.code), 0)) << c.code;
  Elapse(0.25f);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    FrameId icon = FrameGetChild(bar, c.code);
    EXPECT_FALSE(FrameGetChild(icon, 0));
    EXPECT_TRUE(FrameIsShown(FrameGetChild(icon, 1)));
    // The floater drew the image the content draws.
    const std::vector<HGrModel> own = LayerModels(FrameGetChild(icon, 1), 5);
    ASSERT_EQ(own.size(), 1u);
    EXPECT_EQ(flown[c.code], Picture(own[0]));
  }
  EXPECT_TRUE(FrameIsShown(FrameGetChild(FrameGetChild(bar, 3), 2)));  // the morale's text
  FrameId mission = FrameGetChild(bar, 1);
  EXPECT_FALSE(FrameIsShown(FrameGetChild(mission, 2)));  // no counters yet
  // Four counted, none left: the fly-in again, the progress after it.
  S().counterA = 4;
  uint32_t counters[2] = {4, 0};
  IFrameBroadcast(CHAR_UI_VALUES251, counters, nullptr);
  EXPECT_TRUE(FrameGetChild(mission, 0));
  EXPECT_FALSE(FrameIsShown(FrameGetChild(mission, 2)));
  Elapse(0.5f);
  EXPECT_FALSE(FrameGetChild(mission, 0));
  EXPECT_TRUE(FrameIsShown(FrameGetChild(mission, 2)));
  EXPECT_FALSE(FrameIsShown(FrameGetChild(mission, 3)));  // the number waits for some left
  // With some left it does not fly in again.
  S().counterB = 2;
  counters[1] = 2;
  IFrameBroadcast(CHAR_UI_VALUES251, counters, nullptr);
  EXPECT_FALSE(FrameGetChild(mission, 0));
  EXPECT_TRUE(FrameIsShown(FrameGetChild(mission, 3)));
}

TEST_F(GmEffectTest, InstancesDuplicatesAndBadIds) {
  FrameId bar = MakeBar(0x1000, kAgent);
  // Two casters: one icon; one removal keeps it, the second removes it.
  Add(kAgent, {40, 1, 601, 9, 0, 0});
  Add(kAgent, {40, 2, 602, 8, 0, 0});
  Remove(601);
  EXPECT_TRUE(FrameGetChild(bar, 4 + 40));
  Remove(602);
  EXPECT_FALSE(FrameGetChild(bar, 4 + 40));
  // One buff reported twice: one removal clears it.
  Add(kAgent, {40, 1, 603, 9, 0, 0});
  Add(kAgent, {40, 1, 603, 9, 0, 0});
  Remove(603);
  EXPECT_FALSE(FrameGetChild(bar, 4 + 40));
  // Skill ids from the server beyond the table: refused, no icon.
  Add(kAgent, {SKILLS, 1, 604, 9, 0, 0});
  Add(kAgent, {0x2000000, 1, 605, 9, 0, 0});
  EXPECT_EQ(Codes(bar), std::vector<int32_t>{});
  // Another agent's effects are not this bar's.
  Add(kHero, {40, 1, 606, 9, 0, 0});
  EXPECT_FALSE(FrameGetChild(bar, 4 + 40));
}

TEST_F(GmEffectTest, UpkeepBarAndItsClicks) {
  S().sources[kAgent] = {{12, 1, 700, 33}, {13, 1, 0x1000000, 33}};
  S().known = {33};
  FrameId bar = MakeBar(0x3000, kAgent);
  EXPECT_EQ(Codes(bar), (std::vector<int32_t>{int32_t(GM_EFFECT_CODE_UPKEEP + 700)}));
  FrameId icon = FrameGetChild(bar, GM_EFFECT_CODE_UPKEEP + 700);
  S().announceKey = true;
  FrameMouseMsg click = {0, 0, 1, 1, 1, 1, 0};
  IFrame::Send(IFrame::Get(icon), FRAME_MSG_MOUSE_DOWN, &click, nullptr);
  click.doubleClick = 1;
  IFrame::Send(IFrame::Get(icon), FRAME_MSG_MOUSE_DOWN, &click, nullptr);
  EXPECT_EQ(S().calls, (std::vector<std::string>{"SelectTarget 33", "Request31 1 700", "Request39 700"}));
  CharCliBuffRemovedMsg removed = {kAgent, 700};
  IFrameBroadcast(CHAR_UI_BUFF_SOURCE_REMOVED, &removed, nullptr);
  EXPECT_FALSE(FrameGetChild(bar, GM_EFFECT_CODE_UPKEEP + 700));
}

TEST_F(GmEffectTest, SkillIconClicksSelectTheCasterAndAnnounce) {
  S().known = {8};
  FrameId bar = MakeBar(0x1000, kAgent);
  Add(kAgent, {40, 1, 801, 8, 0, 0});
  Add(kAgent, {40, 3, 802, 9, 0, 0});  // caster 9 unknown: the next one back
  S().announceKey = true;
  FrameMouseMsg click = {0, 0, 1, 1, 1, 1, 0};
  IFrame::Send(IFrame::Get(FrameGetChild(bar, 4 + 40)), FRAME_MSG_MOUSE_DOWN, &click, nullptr);
  EXPECT_EQ(S().calls, (std::vector<std::string>{"Select 6 8", "Request32 1 40"}));
}

TEST_F(GmEffectTest, TimedEffectsBlinkThenDim) {
  FrameId bar = MakeBar(0x1000, kAgent);
  Add(kAgent, {40, 1, 901, 0, 10, S().now});
  FrameId image = FrameGetChild(FrameGetChild(bar, 4 + 40), 0);
  Elapse(8.0f);
  EXPECT_EQ(FrameGetOpacity(image), 1.0f);
  Elapse(0.0625f);
  EXPECT_EQ(FrameGetOpacity(image), 0.25f);
  Elapse(5);
  EXPECT_EQ(FrameGetOpacity(image), 0.25f);
  // Dimmed until the server removes it.
  EXPECT_TRUE(FrameGetChild(bar, 4 + 40));
  // An effect that started long ago has no time left: no timer.
  Add(kAgent, {41, 1, 902, 0, 10, S().now - 20000});
  EXPECT_EQ(FrameGetOpacity(FrameGetChild(FrameGetChild(bar, 4 + 41), 0)), 1.0f);
}

TEST_F(GmEffectTest, GridFromTheLowerRightCorner) {
  S().targets[kAgent] = {{40, 1, 1, 9, 0, 0}, {42, 1, 2, 9, 0, 0}, {41, 1, 3, 9, 0, 0}};
  // A horizontal bar in the lower right of the screen (y grows upward).
  FrameId bar = MakeBar(0x1000, kAgent, 800, 10, 156, 52);
  FrameMovedRecord moved = {800, 10, 156, 52, 1000, 500};
  IFrame::Send(IFrame::Get(bar), FRAME_MSG_MOVED, &moved, nullptr);
  FrameLayoutPass();
  MathRect r;
  FrameGetRect(&r, FrameGetChild(bar, 4 + 40));
  MathRect second;
  FrameGetRect(&second, FrameGetChild(bar, 4 + 42));
  EXPECT_FLOAT_EQ(r.x1 - r.x0, 52.0f);
  EXPECT_FLOAT_EQ(second.x0, r.x0 - 52.0f);  // leftward from the right edge
}

TEST_F(GmEffectTest, UpkeepTipWithoutAName) {
  S().known = {33};
  S().kind[33] = 219;
  GmUpkeepInfoCreate c = {5, 12, 33};
  FrameId tip = FrameCreate(m_root, 0, 60, GmUpkeepInfoProc, reinterpret_cast<uintptr_t>(&c), nullptr);
  const std::wstring none = TextEncode(GM_UPKEEP_TEXT_NOT_CHARACTER);
  CArray<wchar_t> out;
  CtlTextGetCodedText(FrameGetChild(tip, 1), &out);
  EXPECT_EQ(std::wstring(&out[0], wcsnlen(&out[0], out.Count())), none);
  S().names[33] = TextEncodeF(8, TEXT_PARAM_STR1, L"Named", 0);
  FrameId named = FrameCreate(m_root, 0, 61, GmUpkeepInfoProc, reinterpret_cast<uintptr_t>(&c), nullptr);
  CtlTextGetCodedText(FrameGetChild(named, 1), &out);
  EXPECT_EQ(std::wstring(&out[0], wcsnlen(&out[0], out.Count())), S().names[33]);
}

// ---- the floater ----

int NotifyRecorder(const FrameMsgHdr* hdr, void* data, void* result) {
  if (hdr->msgId == FRAME_MSG_CHILD_NOTIFY && static_cast<const FrameNotifyRecord*>(data)->notifyId == 6)
    S().calls.push_back("Notify " + Str(static_cast<const FrameNotifyRecord*>(data)->notifyId));
  return FrameCallNextProc(hdr, data, result);
}

TEST_F(GmEffectTest, FloaterEndsAtItsLongestTrack) {
  FrameId parent = FrameCreate(m_root, 0, 70, NotifyRecorder, 0, nullptr);
  const GmTrackKey *alpha, *scale;
  const GmTrackPointKey* pos;
  uint32_t na, np, ns;
  GmEffectFlyInTracks(true, &alpha, &na, &pos, &np, &scale, &ns);
  GmEffectFloaterCreate c = {nullptr, 0, 0, 1, 1, 1, 1, alpha, na, pos, np, scale, ns};
  FrameCreate(parent, 0x1080, 0, GmEffectFloaterProc, reinterpret_cast<uintptr_t>(&c), nullptr);
  Elapse(0.2f);
  Elapse(0.2f);
  EXPECT_TRUE(S().calls.empty());
  Elapse(0.1f);
  EXPECT_EQ(S().calls, (std::vector<std::string>{"Notify 6"}));
  Elapse(1);
  EXPECT_EQ(S().calls.size(), 1u);
  // Tracks of one key each: done on the first elapsed time.
  S().calls.clear();
  const GmTrackKey one[] = {{0, 0, 1}};
  const GmTrackPointKey onePoint[] = {{0, 0, 0.5f, 0.5f}};
  GmEffectFloaterCreate single = {nullptr, 0, 0, 1, 1, 1, 1, one, 1, onePoint, 1, one, 1};
  FrameCreate(parent, 0x1080, 1, GmEffectFloaterProc, reinterpret_cast<uintptr_t>(&single), nullptr);
  Elapse(0.01f);
  EXPECT_EQ(S().calls, (std::vector<std::string>{"Notify 6"}));
}

// The floater draws its model with the tracks' opacity, scale and place:
// at 0.1 s of the fly-in (relative, over a 52 x 52 frame) opacity
// (0.5)^(1/3), scale 0.25 + 1.35 x (0.5)^(1/3), centred.
TEST_F(GmEffectTest, FloaterDrawsItsModelAtTheTracksValues) {
  const uint16_t indices[6] = {0, 2, 1, 1, 2, 3};
  const float    vertices[4][5] = {{0, 0, 0, 0, 1}, {1, 0, 0, 1, 1}, {0, 1, 0, 0, 0}, {1, 1, 0, 1, 0}};
  HGrGeoset   geoset = GrGeosetCreate(4, GR_FVF_POSITION | GR_FVF_TEXCOORDS(1), vertices, 6, indices, 0);
  HGrMaterial material = GrMaterialCreateFromColor(0xFFFFFFFF);
  HGrModel    model = GrModelCreateSimple(1, &geoset, &material, nullptr, nullptr);
  ASSERT_TRUE(model);
  const GmTrackKey *alpha, *scale;
  const GmTrackPointKey* pos;
  uint32_t na, np, ns;
  GmEffectFlyInTracks(true, &alpha, &na, &pos, &np, &scale, &ns);
  GmEffectFloaterCreate c = {model, 0, 0, 1, 1, 1, 1, alpha, na, pos, np, scale, ns};
  // Style 0x80 fills the parent: an icon of 52 x 52.
  FrameId icon = FrameCreate(m_root, 0, 80, nullptr, 0, nullptr);
  FrameSetRectOrigin(icon, FramePoint{100, 100}, FramePoint{52, 52});
  FrameId floater = FrameCreate(icon, 0x1080, 1, GmEffectFloaterProc, reinterpret_cast<uintptr_t>(&c), nullptr);
  Elapse(0.1f);
  FrameLayoutPass();
  IFrame::ContentStep(0.1f);
  const GrDouble::ModelInfo& info = GrDouble::Model(model);
  const float a = std::cbrt(0.5f);
  EXPECT_EQ(info.color >> 24, uint32_t(std::lround(a * 255))) << std::hex << info.color;
  EXPECT_EQ(info.color & 0xFFFFFF, 0xFFFFFFu);
  const float size = (0.25f + 1.35f * a) * 52;
  EXPECT_NEAR(info.world.m[0][0], size, 0.01f);
  EXPECT_NEAR(info.world.m[1][1], size, 0.01f);
  EXPECT_NEAR(info.world.m[0][3], 26 - size / 2, 0.01f);
  GrDouble::EndFrame();
  FrameDestroy(icon);
  HandleRelease(reinterpret_cast<HandleRec*>(model));
  HandleRelease(reinterpret_cast<HandleRec*>(material));
  HandleRelease(reinterpret_cast<HandleRec*>(geoset));
}

// ---- the skill monitor and warm-up ----

void Use(uint32_t msg, uint32_t agent, uint32_t skill, float seconds = 0) {
  GmSkillUseMsg m = {agent, skill, seconds};
  IFrameBroadcast(msg, &m, nullptr);
}

TEST_F(GmEffectTest, MonitorPanesPerAgent) {
  S().manual = 20;
  S().target = 20;
  FrameId mon = FrameCreate(m_root, 0, 102, GmSkillMonitorProc, 0, nullptr);
  Use(GM_UI_MSG_SKILL_USE_START, 20, 40, 1.0f);
  Use(GM_UI_MSG_SKILL_USE_INSTANT, 21, 41);
  FrameId selected = FrameGetChild(mon, GM_SKMON_CHILD_AGENT_FIRST + 20);
  FrameId other = FrameGetChild(mon, GM_SKMON_CHILD_AGENT_FIRST + 21);
  ASSERT_TRUE(selected && other);
  EXPECT_EQ(FrameGetOpacity(other), 0.0f);
  EXPECT_EQ(S().progress[GM_SKMON_CHILD_WARMUP_FIRST], (std::vector<std::string>{"skill 40", "seconds 1.000000"}));
  EXPECT_EQ(S().progress[GM_SKMON_CHILD_INSTANT_FIRST], (std::vector<std::string>{"skill 41", "completed"}));
  // An instant skill stands half the pane size right of and below a warm-up.
  FrameSetRectOrigin(mon, FramePoint{0, 100}, FramePoint{60, 40});
  FrameLayoutPass();
  MathRect pane, instant;
  FrameGetRect(&pane, other);
  FrameGetRect(&instant, FrameGetChild(other, GM_SKMON_CHILD_INSTANT_FIRST));
  EXPECT_FLOAT_EQ(instant.x0 - pane.x0, 20.0f);
  EXPECT_FLOAT_EQ(instant.y0 - pane.y0, -20.0f);
  // The selected agent's uses tell the help guide.
  EXPECT_EQ(std::count(S().calls.begin(), S().calls.end(), "Guide 40"), 1);
  Use(GM_UI_MSG_SKILL_USE_DONE, 20, 40);
  EXPECT_EQ(S().progress[GM_SKMON_CHILD_WARMUP_FIRST].back(), "completed");
  // Faults from the server: agent ids of 0xFFFFFF and more, skill 0, an
  // activation time that is no number; a huge one is held at 3600 s.
  Use(GM_UI_MSG_SKILL_USE_START, 0xFFFFFF, 40, 2);
  Use(GM_UI_MSG_SKILL_USE_START, 22, 0, 2);
  Use(GM_UI_MSG_SKILL_USE_START, 23, 40, NAN);
  EXPECT_FALSE(FrameGetChild(mon, GM_SKMON_CHILD_AGENT_FIRST + 22));
  EXPECT_FALSE(FrameGetChild(mon, GM_SKMON_CHILD_AGENT_FIRST + 23));
  Use(GM_UI_MSG_SKILL_USE_START, 24, 40, 1e9f);
  EXPECT_TRUE(FrameGetChild(mon, GM_SKMON_CHILD_AGENT_FIRST + 24));
  // Retargeting fades the old pane out and the new one in.
  uint32_t target[6] = {0, 0, 0, 0, 21, 1};
  IFrameBroadcast(AV_MSG_TARGET, target, nullptr);
  IFrameBroadcast(AV_MSG_CHAR_REMOVED, reinterpret_cast<void*>(uintptr_t(20)), nullptr);
  EXPECT_FALSE(FrameGetChild(mon, GM_SKMON_CHILD_AGENT_FIRST + 20));
  target[4] = 0x1000000;  // beyond the agents: none
  IFrameBroadcast(AV_MSG_TARGET, target, nullptr);
}

// A click on a monitored skill, with the announce key held, announces it:
// the skill child passes on the frame system's click record, whose first
// word is the button (the left one, 0, announces).
TEST_F(GmEffectTest, MonitorAnnouncesALeftClickedSkill) {
  S().manual = 20;
  FrameId mon = FrameCreate(m_root, 0, 102, GmSkillMonitorProc, 0, nullptr);
  Use(GM_UI_MSG_SKILL_USE_START, 20, 40, 1.0f);
  FrameId pane = FrameGetChild(mon, GM_SKMON_CHILD_AGENT_FIRST + 20);
  ASSERT_TRUE(pane);
  FrameId child = FrameGetChild(pane, GM_SKMON_CHILD_WARMUP_FIRST);
  ASSERT_TRUE(child);
  FrameMouseMsg right = {1, 0, 1, 1, 1, 2, 0}, left = {0, 0, 1, 1, 1, 1, 0};
  S().announceKey = false;
  FrameNotify(child, 7, 0, &left);
  S().announceKey = true;
  FrameNotify(child, 7, 0, &right);
  EXPECT_EQ(std::count(S().calls.begin(), S().calls.end(), "Request34 20 44"), 0);
  FrameNotify(child, 7, 0, &left);
  EXPECT_EQ(std::count(S().calls.begin(), S().calls.end(), "Request34 20 44"), 1);
}

TEST_F(GmEffectTest, WarmupFromOneAndAHalfSeconds) {
  S().controlled = kAgent;
  FrameId warm = FrameCreate(m_root, 0, 104, GmSkillWarmupProc, 0, nullptr);
  Use(GM_UI_MSG_SKILL_USE_START, kAgent, 40, 1.0f);
  EXPECT_FALSE(FrameGetRelative(warm, FRAME_REL_CHILD_FIRST, 0));
  Use(GM_UI_MSG_SKILL_USE_START, kHero, 40, 3.0f);  // not the player's
  EXPECT_FALSE(FrameGetRelative(warm, FRAME_REL_CHILD_FIRST, 0));
  Use(GM_UI_MSG_SKILL_USE_START, kAgent, 41, 1.5f);
  FrameId child = FrameGetRelative(warm, FRAME_REL_CHILD_FIRST, 0);
  ASSERT_TRUE(child);
  const int32_t code = FrameGetChildCode(child);
  Use(GM_UI_MSG_SKILL_USE_INTERRUPTED, kAgent, 41);
  EXPECT_EQ(S().progress[code], (std::vector<std::string>{"skill 41", "seconds 1.500000", "cancelled"}));
  float size[2] = {0, 0};
  FrameMeasureRecord rec = {400, 100, size};
  IFrame::Send(IFrame::Get(warm), FRAME_MSG_MEASURE, &rec, nullptr);
  EXPECT_FLOAT_EQ(size[1], 32.0f);
}

}  // namespace
