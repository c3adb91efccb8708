// The skill bar and the skill tool tip on the frame system over the
// recording graphics back end, with doubles of their neighbours (in this
// file): the skill images record the messages they are sent, the character
// client the requests. Expected values are the rules worked out case by
// case.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "base/rtl/array.h"
#include "base/rtl/propctx.h"
#include "engine/controls/ctltextml.h"
#include "engine/frame/frameint.h"
#include "engine/frame/testing/doubles.h"
#include "ov/char/charcli.h"
#include "ov/char/cli/charattrib.h"
#include "ov/char/cli/charentry.h"
#include "ov/char/cli/charrequest.h"
#include "ov/char/cli/charskill.h"
#include "ov/const/const.h"
#include "ov/mission/missioncli.h"
#include "ov/pref/pref.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/game/controls/gmctl.h"
#include "ov/ui/game/gmskbar.h"
#include "ov/ui/game/gmtipskill.h"
#include "ov/ui/game/gmwindows.h"

void IFrameBroadcast(uint32_t msgId, void* data, void* result);

namespace {
struct HotKey {
  uint32_t skill = 0, copy = 0, adrenaline = 0, recharge = 0;
  bool     aiOff = false, pending = false, active = false;
};
struct State {
  std::map<uint32_t, ConstSkill>                       skills;
  std::map<uint32_t, std::map<uint32_t, HotKey>>       bars;  // agent -> hot key
  std::map<uint32_t, CharCliActiveHero>                heroes;
  std::map<uint32_t, uint32_t>                         learned;
  std::set<uint32_t>                                   disallowed;
  uint32_t controlled = 1, map = MISSION_MAP_GAME, mission = 10, target = 77, conflicts = 0;
  uint32_t noTips = 0, seed = 0, suppressing = 0, deckAgent = 0;
  bool     announceKey = false, allSkills = false, sealed = false, listed = false;
  std::vector<uint32_t> unlocked;
  uint32_t         remap[117] = {};
  bool             keyBound = false;
  uint32_t         boundKey = 0;
  std::vector<std::string> calls;
  // The messages each slot's image was sent, in order (slot -> list).
  std::map<int32_t, std::vector<uint32_t>> image;
  std::map<int32_t, std::map<uint32_t, std::string>> imageValue;
};
State& S() {
  static State s;
  return s;
}
std::string Str(uint32_t v) { return std::to_string(v); }
}  // namespace

// ---- neighbours ----
const ConstSkill* ConstSkillFind(uint32_t skill) {
  auto it = S().skills.find(skill);
  return it == S().skills.end() ? nullptr : &it->second;
}
const int32_t* ConstSkillGetEnergy(uint32_t index) {
  static const int32_t kEnergy[SKILL_ENERGY_ENTRIES] = {0, 1, 5, 10, 15, 25};
  return &kEnergy[index < SKILL_ENERGY_ENTRIES ? index : 0];
}
uint32_t ConstSkillGetBarConflicts(uint32_t, uint32_t, const uint32_t*) { return S().conflicts; }
bool     ConstMissionIsAllSkills(uint32_t) { return S().allSkills; }
bool     ConstSealedDeckIsMission(uint32_t) { return S().sealed; }
bool     ConstSealedDeckHasSkill(uint32_t, uint32_t, uint32_t, bool) { return S().listed; }
bool     ConstKeyIsValid(uint32_t key) { return key < 117 || (key >= 128 && key < 298); }
const wchar_t* ConstKeyGetInfo(uint32_t key) { return TextEncode(90000 + key); }
void AccountCliGetUnlockedSkills(const CArray<uint32_t>** bits) {
  static CArray<uint32_t> s_bits;
  s_bits.SetCount(0);
  for (uint32_t w : S().unlocked)
    s_bits.Add(w);
  *bits = &s_bits;
}
void     CommCliPostCoded(uint32_t type, const wchar_t*) { S().calls.push_back("Post " + Str(type)); }
uint32_t AvGetTarget() { return S().target; }
uint32_t MissionCliGetMap() { return S().map; }
uint32_t MissionCliGetMissionId() { return S().mission; }
uint32_t PrefGetFlag(uint32_t pref) { return pref == GM_SKBAR_PREF_NO_TIPS ? S().noTips : 0; }
uint32_t PrefGetValue(uint32_t pref) { return pref == GM_SK_PREF_SEALED_SEED ? S().seed : 0; }
bool     GmChatIsAnnounceKeyHeld() { return S().announceKey; }
void     GmSkUseHotkey(uint32_t agent, uint32_t slot) { S().calls.push_back("Use " + Str(agent) + " " + Str(slot)); }
bool     GmSkIsAllowed(uint32_t skill) { return !S().disallowed.count(skill); }
uint32_t GmSkGetAgentLevel(uint32_t, uint32_t agent) { return agent ? 9 : 0; }
const wchar_t* GmSkDescribeFull(uint32_t skill, uint32_t level) { return TextEncodeF(50000 + skill, 1, level, 0); }
const wchar_t* GmSkDescribeShort(uint32_t skill) { return TextEncode(60000 + skill); }
uint32_t CharCliAgentGetControlled() { return S().controlled; }
const CharCliActiveHero* CharCliGetActiveHero(uint32_t agent) {
  auto it = S().heroes.find(agent);
  return it == S().heroes.end() ? nullptr : &it->second;
}
void CharCliGetHotKeySkill(uint32_t agent, uint32_t hotKey, uint32_t* skill, uint32_t* copy) {
  const HotKey& k = S().bars[agent][hotKey];
  *skill = k.skill;
  *copy = k.copy;
}
uint32_t CharCliGetHotKeyAdrenaline(uint32_t agent, uint32_t hotKey) { return S().bars[agent][hotKey].adrenaline; }
bool     CharCliTestHotKeyFlag(uint32_t agent, uint32_t hotKey) { return S().bars[agent][hotKey].aiOff; }
bool     CharCliIsHotKeyPending(uint32_t agent, uint32_t hotKey) { return S().bars[agent][hotKey].pending; }
bool     CharCliIsHotKeyActive(uint32_t agent, uint32_t hotKey) { return S().bars[agent][hotKey].active; }
uint32_t CharCliGetHotKeyRecharge(uint32_t agent, uint32_t hotKey) { return S().bars[agent][hotKey].recharge; }
uint32_t CharCliIsSkillLearned(uint32_t skill) { return S().learned[skill]; }
void     CharCliAgentUseSkill(uint32_t agent, uint32_t hotKey, uint32_t target) {
  S().calls.push_back("HeroUse " + Str(agent) + " " + Str(hotKey) + " " + Str(target));
}
void CharCliAgentCancelSkill(uint32_t agent, uint32_t hotKey) {
  S().calls.push_back("HeroCancel " + Str(agent) + " " + Str(hotKey));
}
void CharCliUseHeroSkill(uint32_t agent, uint32_t hotKey) {
  S().calls.push_back("HeroToggle " + Str(agent) + " " + Str(hotKey));
}
void CharCliAnnounce(uint32_t kind, uint32_t id) { S().calls.push_back("Announce " + Str(kind) + " " + Str(id)); }
uint32_t CharCliSetHotKey(uint32_t agent, uint32_t hotKey, uint32_t skill, uint32_t copy) {
  S().calls.push_back("Set " + Str(agent) + " " + Str(hotKey) + " " + Str(skill) + " " + Str(copy));
  S().bars[agent][hotKey].skill = skill;
  S().bars[agent][hotKey].copy = copy;
  return 0;
}
void CharCliSwapHotKeys(uint32_t agent, uint32_t a, uint32_t b) {
  S().calls.push_back("Swap " + Str(agent) + " " + Str(a) + " " + Str(b));
}
void FrameKeyGetRemapTable(uint32_t count, uint32_t* table) {
  for (uint32_t i = 0; i < count && i < 117; ++i)
    table[i] = S().remap[i];
}
bool FrameEnumKeyMappings(uint32_t key, uint32_t* index, uint32_t* osKey) {
  if (key != GM_TIP_SKILL_HINT_KEY_COMMAND || !S().keyBound || *index)
    return false;
  *osKey = S().boundKey;
  ++*index;
  return true;
}
// The skill image records its messages (the drag frame's under "drag").
int GmCtlSkillImageProc(const FrameMsgHdr* hdr, void* data, void* result) {
  if (hdr->msgId >= 70 && hdr->msgId <= 87) {
    const FrameId parent = FrameGetParent(hdr->frameId);
    const int32_t slot = parent && FrameHasClass(parent, GmSkillSlotProc) ? FrameGetChildCode(parent) : -1;
    S().image[slot].push_back(hdr->msgId);
    std::string v;
    if (hdr->msgId == GM_SKILL_IMAGE_MSG_CHARGE)
      v = data ? Str(static_cast<const GmSkillImageCharge*>(data)->current) + "/" +
                     Str(static_cast<const GmSkillImageCharge*>(data)->required)
               : "none";
    else if (hdr->msgId == GM_SKILL_IMAGE_MSG_RECHARGE)
      v = std::to_string(static_cast<const GmSkillImageTime*>(data)->remaining) + "/" +
          std::to_string(static_cast<const GmSkillImageTime*>(data)->total);
    else if (hdr->msgId == GM_SKILL_IMAGE_MSG_CHARGE_TIMER)
      v = std::to_string(*static_cast<const float*>(data));
    else
      v = Str(uint32_t(reinterpret_cast<uintptr_t>(data)));
    S().imageValue[slot][hdr->msgId] = v;
    return 1;
  }
  return FrameCallNextProc(hdr, data, result);
}
int GmCtlSkillStatProc(const FrameMsgHdr* hdr, void* data, void* result) {
  if (hdr->msgId == FRAME_MSG_MEASURE) {
    auto* m = static_cast<FrameMeasureRecord*>(data);
    m->size[0] = 30;
    m->size[1] = 24;
    return 1;
  }
  return FrameCallNextProc(hdr, data, result);
}
int UiCtlTipProc(const FrameMsgHdr* hdr, void* data, void* result) { return FrameCallNextProc(hdr, data, result); }

namespace {

constexpr uint32_t kAgent = 1, kHero = 2;

// The game view's and the deck builder's answers.
int Watcher(const FrameMsgHdr* hdr, void* data, void* result) {
  uint32_t* w = static_cast<uint32_t*>(data);
  switch (hdr->msgId) {
    case 0x1000019B: *w = S().suppressing; return 1;
    case 0x1000018C: *w = S().deckAgent; return 1;
    case 0x1000018D: S().calls.push_back("DeckBuilderOpen " + Str(*w)); return 1;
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
    S() = State();
    m_prop = PropContextCreate(PROP_CONTEXT_INTERACTIVE);
    PropContextSet(m_prop);
    GrDouble::Reset();
    TextDouble::Reset();
    FrameInit(GrDouble::Device());
    FrameOnSizeEvent(1000, 500);
    m_root = FrameCreate(0, 0, 0, nullptr, 0, nullptr);
    FrameSetRectOrigin(m_root, FramePoint{0, 0}, FramePoint{1000, 500});
    FrameId w = FrameCreate(m_root, 0, 99, Watcher, 0, nullptr);
    for (uint32_t msg : {0x1000019Bu, 0x1000018Cu, 0x1000018Du})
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
    FrameShutdown();
    TextFreeScratch();
    PropContextSet(nullptr);
    PropContextDestroy(m_prop);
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

}  // namespace
