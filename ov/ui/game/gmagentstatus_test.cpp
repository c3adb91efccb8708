// The agent status, target and dialogue panes and the agent and pet
// commander bars on the frame system over the recording graphics
// back end, with doubles of its neighbours (in this file): the bars record
// what they are sent. Expected values are the rules worked out case by case.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "base/rtl/log.h"
#include "base/rtl/propctx.h"
#include "engine/frame/frameint.h"
#include "engine/frame/testing/doubles.h"
#include "ov/ui/game/testing/gmframes.h"
#include "ov/agentview/avapi.h"
#include "ov/char/charcli.h"
#include "ov/char/cli/charrequest.h"
#include "ov/mission/missioncli.h"
#include "ov/ui/controls/uictl.h"
#include "base/rtl/time.h"
#include "engine/sound/snd.h"
#include "ov/char/cli/charchat.h"
#include "ov/char/cli/charentry.h"
#include "ov/char/cli/charequip.h"
#include "ov/char/cli/charhero.h"
#include "ov/ui/game/gmapi.h"
#include "ov/ui/game/gmselect.h"
#include "ov/ui/game/gmwindows.h"
#include "ov/party/partycli.h"
#include "ov/ui/uiplace.h"

void IFrameBroadcast(uint32_t msgId, void* data, void* result);

namespace {
struct State {
  std::map<uint32_t, AvCharStat> health, energy;
  std::set<uint32_t>             characters, invalid;
  std::map<uint32_t, uint32_t>   charFlags, team;
  uint32_t                       manual = 0, target = 0, map = MISSION_MAP_GAME, missionFlags = 0;
  std::map<uint32_t, uint32_t>   kind, token, allegiance, nameColour;
  std::vector<uint32_t>          backColours;
  float                          display = 4.0f;
  uint32_t                       now = 100000;
  std::vector<std::wstring>      chat;
  std::map<uint32_t, CharCliPetInfo> pets;
  uint32_t                       petNumber = 0;  // 0: nobody answers
  std::map<uint32_t, CharCliActiveHero> heroes;
  std::map<uint32_t, uint32_t>   bundles;
  uint32_t                       controlled = 1;
  uint32_t                       ownPlayer = 1, ownParty = 9;
  bool                           observer = false;
  std::set<uint32_t>             members, ready;
  bool                           announceKey = false;
  std::vector<std::string>       calls;
  // Messages each bar (by child code) was sent last: message -> value.
  std::map<int32_t, std::map<uint32_t, uintptr_t>> bars;
};
State& S() {
  static State s;
  return s;
}
}  // namespace

bool AvIsCharacter(uint32_t agent) { return S().characters.count(agent); }
bool AvGetHealth(uint32_t agent, AvCharStat* out) {
  auto it = S().health.find(agent);
  *out    = it == S().health.end() ? AvCharStat{} : it->second;
  return it != S().health.end();
}
bool AvGetEnergy(uint32_t agent, AvCharStat* out) {
  auto it = S().energy.find(agent);
  *out    = it == S().energy.end() ? AvCharStat{} : it->second;
  return it != S().energy.end();
}
bool     AvValidate(uint32_t agent) { return agent && !S().invalid.count(agent); }
uint32_t AvGetCharFlags(uint32_t agent) { return S().charFlags[agent]; }
uint32_t AvGetManualTarget() { return S().manual; }
uint32_t AvGetTeamColorIndex(uint32_t agent) { return S().team[agent]; }
uint32_t AvGetTarget() { return S().target; }
void     AvSelectTarget(uint32_t agent) { S().calls.push_back("SelectTarget " + std::to_string(agent)); }
uint32_t AvGetKind(uint32_t agent) { return S().kind[agent]; }
uint32_t AgentGetTeamToken(uint32_t agent) { return S().token[agent]; }
bool     ConstCharIsNoneCode(uint32_t code) { return code == 0; }
uint32_t AvGetAllegiance(uint32_t agent) { return S().allegiance[agent]; }
uint32_t AvGetNameColor(uint32_t agent) { return S().nameColour[agent]; }
uint32_t MissionCliGetMissionFlags() { return S().missionFlags; }
float    GmTextDisplaySeconds(const wchar_t*) { return S().display; }
bool     CharCliGetPetInfo(uint32_t agent, CharCliPetInfo* out) {
  auto it = S().pets.find(agent);
  if (it == S().pets.end())
    return false;
  *out = it->second;
  return true;
}
void CharCliHeroLockTarget(uint32_t agent, uint32_t target) {
  S().calls.push_back("LockTarget " + std::to_string(agent) + " " + std::to_string(target));
}
void CharCliHeroSetAiMode(uint32_t agent, uint32_t mode) {
  S().calls.push_back("SetAiMode " + std::to_string(agent) + " " + std::to_string(mode));
}
// The effects bars' icon sizes (message 71 carries a const float*).
std::vector<float> s_effectSizes;
int GmEffectsProc(const FrameMsgHdr* hdr, void* data, void* result) {
  if (hdr->msgId == 71) {
    if (reinterpret_cast<uintptr_t>(data) < 0x10000)
      ADD_FAILURE() << "the icon size sent as a word";
    else
      s_effectSizes.push_back(*static_cast<const float*>(data));
    return 1;
  }
  return FrameCallNextProc(hdr, data, result);
}
int GmSkillBarProc(const FrameMsgHdr* hdr, void* data, void* result) { return FrameCallNextProc(hdr, data, result); }
const CharCliActiveHero* CharCliGetActiveHero(uint32_t agent) {
  auto it = S().heroes.find(agent);
  return it == S().heroes.end() ? nullptr : &it->second;
}
uint32_t       CharCliAgentGetBundleItem(uint32_t agent) { return S().bundles[agent]; }
void           CharCliHeroDropBundle(uint32_t agent) { S().calls.push_back("HeroDropBundle " + std::to_string(agent)); }
void           CharCliDropHeldBundle() { S().calls.push_back("DropHeldBundle"); }
uint32_t       CharCliAgentGetControlled() { return S().controlled; }
const wchar_t* CharCliGetCharacterName(uint32_t) { return TextEncode(706); }
const wchar_t* GmPosseProfessionText(uint32_t, bool) { return TextEncode(707); }
bool           AgentIsValid(uint32_t agent) { return agent != 0; }
uint32_t MissionCliGetPlayerId() { return S().ownPlayer; }
bool     MissionCliIsObserver() { return S().observer; }
uint32_t PartyCliGetOwnPartyId() { return S().ownParty; }
bool     PartyCliFindPlayer(uint32_t party, uint32_t player, uint32_t* index) {
  *index = 0;
  return party == S().ownParty && S().members.count(player);
}
bool PartyCliIsPlayerReady(uint32_t party, uint32_t player) { return party == S().ownParty && S().ready.count(player); }
GmContext&     Context() {
  static GmContext s_context;
  return s_context;
}
GmContext*     GmContextGet() { return &Context(); }
uint32_t TimeGetMs() { return S().now; }
HSound   SndPlay(const wchar_t*, uint32_t) {
  S().calls.push_back("SndPlay");
  return nullptr;
}
// The tooltip background records its colours (data: const uint32_t*).
int UiCtlTipProc(const FrameMsgHdr* hdr, void* data, void* result) {
  if (hdr->msgId == UI_CTL_MSG_SET_COLOR) {
    S().backColours.push_back(*static_cast<const uint32_t*>(data));
    return 1;
  }
  return FrameCallNextProc(hdr, data, result);
}
uint32_t MissionCliGetMap() { return S().map; }
bool     GmChatIsAnnounceKeyHeld() { return S().announceKey; }
uint32_t CharCliGetPlayerAgent(uint32_t player) { return player + 1000; }
void     CharCliAnnounce(uint32_t kind, uint32_t id) {
  S().calls.push_back("Announce " + std::to_string(kind) + " " + std::to_string(id));
}
int GmAgentDollNameProc(const FrameMsgHdr* hdr, void* data, void* result) {
  return FrameCallNextProc(hdr, data, result);
}
int GmAgentStatusDotProc(const FrameMsgHdr* hdr, void* data, void* result) {
  return FrameCallNextProc(hdr, data, result);
}
// The dialogue portrait's neighbours: models, linked objects, appearances
// and visual slots by agent; the doll records what it is sent.
std::map<uint32_t, const HandleRec*>            s_models;
std::set<uint32_t>                               s_linked;
std::map<uint32_t, uint32_t>                     s_appearance;
std::map<uint32_t, std::vector<uint32_t>>        s_visuals;  // five {visual, param} pairs
std::vector<std::vector<float>>                  s_doll;     // {message, words...}
const HandleRec* AvGetModel(uint32_t agent) { return s_models.count(agent) ? s_models[agent] : nullptr; }
bool             AvHasLinkedObject(uint32_t agent) { return s_linked.count(agent); }
bool             CharCliGetAgentAppearance(uint32_t agent, CharCliFixedAppearance* out) {
  if (!s_appearance.count(agent))
    return false;
  *out = {s_appearance[agent], {}};
  return true;
}
uint32_t CharCliGetAgentVisual(uint32_t agent, uint32_t slot) {
  return s_visuals.count(agent) ? s_visuals[agent][2 * slot] : 0;
}
uint32_t CharCliGetAgentVisualParam(uint32_t agent, uint32_t slot) {
  return s_visuals.count(agent) ? s_visuals[agent][2 * slot + 1] : 0;
}
int UiCtlAnimSelectionProc(const FrameMsgHdr* hdr, void* data, void* result) {
  return FrameCallNextProc(hdr, data, result);
}
int GmDollProc(const FrameMsgHdr* hdr, void* data, void* result) {
  const uint32_t* w = static_cast<const uint32_t*>(data);
  switch (hdr->msgId) {
    case 71:
      s_doll.push_back({71, (float)reinterpret_cast<uintptr_t>(data)});
      return 1;
    case 74:
      s_doll.push_back({74, (float)reinterpret_cast<uintptr_t>(*static_cast<const HandleRec* const*>(data))});
      return 1;
    case 77:
    case 83:
      s_doll.push_back({(float)hdr->msgId, (float)w[0], (float)w[1], (float)w[2]});
      return 1;
    case 82:
      s_doll.push_back({82, (float)w[0], (float)w[1]});
      return 1;
    case 78:
      s_doll.push_back({78, *static_cast<const float*>(data)});
      return 1;
    default:
      break;
  }
  return FrameCallNextProc(hdr, data, result);
}

// The tooltips set, by frame (the coded text as set); the frame system's own
// tooltips are not needed here.
std::map<FrameId, std::wstring> s_tips;
void FrameSetTip(FrameId frameId, uint32_t, FrameProc, const void* createParam, uint32_t createBytes) {
  s_tips[frameId].assign(static_cast<const wchar_t*>(createParam), createBytes / sizeof(wchar_t));
}
void FrameClearTip(FrameId frameId) { s_tips.erase(frameId); }
int  UiTipTextProc(const FrameMsgHdr* hdr, void* data, void* result) { return FrameCallNextProc(hdr, data, result); }
const wchar_t* ItemCliComposeName(uint32_t, uint32_t, uint32_t) { return TextEncode(708); }
// The portraits record the messages they are sent: {message, words...}.
std::vector<std::vector<uint32_t>> s_portrait;
int GmAgentDollProc(const FrameMsgHdr* hdr, void* data, void* result) {
  const uint32_t* w = static_cast<const uint32_t*>(data);
  switch (hdr->msgId) {
    case 84:
      s_portrait.push_back({84, (uint32_t)reinterpret_cast<uintptr_t>(data)});
      return 1;
    case 88:
      s_portrait.push_back({88, w[0], w[1], w[2]});
      return 1;
    case 90:
      s_portrait.push_back({90, w[0], w[1]});
      return 1;
    default:
      break;
  }
  return FrameCallNextProc(hdr, data, result);
}
// The action child records the agents it is given and measures 20 wide.
std::vector<uint32_t> s_actionAgents;
int GmCoreActionProc(const FrameMsgHdr* hdr, void* data, void* result) {
  if (hdr->msgId == 70) {
    s_actionAgents.push_back((uint32_t)reinterpret_cast<uintptr_t>(data));
    return 1;
  }
  if (hdr->msgId == FRAME_MSG_MEASURE) {
    const FrameMeasureRecord* m = static_cast<const FrameMeasureRecord*>(data);
    if (m && m->size)
      m->size[0] = 20, m->size[1] = 20;
    return 1;
  }
  return FrameCallNextProc(hdr, data, result);
}
int UiCtlProgressStatProc(const FrameMsgHdr* hdr, void* data, void* result) {
  if (hdr->msgId >= 70 && hdr->msgId <= 90) {
    const int32_t code = FrameGetChildCode(hdr->frameId);
    S().bars[code][hdr->msgId] = reinterpret_cast<uintptr_t>(data);
    if (hdr->msgId == CTL_PROGRESS_MSG_SET_CODED)
      S().bars[code][1000] = data ? 1 : 0;
    return 1;
  }
  return FrameCallNextProc(hdr, data, result);
}

namespace {

enum : int32_t { kHealth = 3, kEnergy = 4 };
constexpr uint32_t kAgent = 10;

// Records the game select broadcasts.
int SelectWatcher(const FrameMsgHdr* hdr, void* data, void* result) {
  if (hdr->msgId == UI_MSG_GAME_SELECT || hdr->msgId == UI_MSG_GAME_SELECT_PLAYER) {
    const auto* m = static_cast<const UiMsgGameSelect*>(data);
    S().calls.push_back((hdr->msgId == UI_MSG_GAME_SELECT ? "Select " : "SelectPlayer ") + std::to_string(m->flags) +
                        " " + std::to_string(m->agent));
  }
  return FrameCallNextProc(hdr, data, result);
}

class GmStatusTest : public testing::Test {
 protected:
  void SetUp() override {
    S()    = State();
    m_root = gmframes::Start(&m_prop);
    FrameId w = FrameCreate(m_root, 0, 99, SelectWatcher, 0, nullptr);
    FrameRegisterMessage(w, UI_MSG_GAME_SELECT);
    FrameRegisterMessage(w, UI_MSG_GAME_SELECT_PLAYER);
  }
  void TearDown() override {
    gmframes::Stop(m_prop);
  }
  FrameId Pane(uint32_t styles, uint32_t agent) {
    FrameId pane = FrameCreate(m_root, styles, 1, GmStatProc, agent, nullptr);
    FrameSetRectOrigin(pane, FramePoint{10, 10}, FramePoint{200, 30});
    return pane;
  }
  static void Elapse(float seconds) {
    FrameElapsedRecord e = {seconds, seconds};
    IFrameBroadcast(FRAME_MSG_TIME_ELAPSED, &e, nullptr);
  }
  static void Click(FrameId pane, bool doubleClick) {
    FrameMouseMsg m = {0, doubleClick ? 1u : 0u, 5, 5, 1, 1, 0};
    IFrame::Send(IFrame::Get(pane), FRAME_MSG_MOUSE_DOWN, &m, nullptr);
  }
  static uintptr_t Bar(int32_t code, uint32_t msg) { return S().bars[code][msg]; }
  PropContext* m_prop = nullptr;
  FrameId      m_root = 0;
};

TEST_F(GmStatusTest, OwnBars) {
  S().characters           = {kAgent};
  S().health[kAgent]       = {0.5f, 480, 0.25f, 1, 0};
  S().energy[kAgent]       = {0.25f, 60, 0.066f, 1, 0};
  const FrameId health     = Pane(0xA2000, kAgent);
  const FrameId energy     = FrameCreate(m_root, 0x92000, 2, GmStatProc, kAgent, nullptr);
  ASSERT_TRUE(FrameGetChild(health, kHealth));
  EXPECT_FALSE(FrameGetChild(health, kEnergy));
  EXPECT_FALSE(FrameGetChild(health, 2));  // no name with bars only
  EXPECT_FALSE(FrameGetChild(health, 5));  // nor a dot
  ASSERT_TRUE(FrameGetChild(energy, kEnergy));
  Elapse(0.02f);
  EXPECT_EQ(Bar(kHealth, CTL_PROGRESS_MSG_SET_CURRENT), 1024u);
  EXPECT_EQ(Bar(kHealth, UI_CTL_PROGRESS_STAT_MSG_SET_CAP), 2048u);
  EXPECT_EQ(Bar(kHealth, UI_CTL_PROGRESS_STAT_MSG_SET_ARROWS), 60u);  // 0.25 x 480 / 2
  EXPECT_EQ(Bar(kHealth, UI_CTL_PROGRESS_STAT_MSG_SET_SKIN), 5u);
  EXPECT_EQ(Bar(kHealth, UI_CTL_PROGRESS_STAT_MSG_SET_COLOR), 8u);
  EXPECT_EQ(Bar(kHealth, 1000), 1u);  // a number
  EXPECT_EQ(Bar(kEnergy, CTL_PROGRESS_MSG_SET_CURRENT), 512u);
  EXPECT_EQ(Bar(kEnergy, UI_CTL_PROGRESS_STAT_MSG_SET_ARROWS), 12u);  // 0.066 x 60 / 0.33
  EXPECT_EQ(Bar(kEnergy, UI_CTL_PROGRESS_STAT_MSG_SET_SKIN), 3u);

  // Stat flag 0x20: scaled to 0.8; 0x40 colours the bar 7.
  S().health[kAgent] = {0.5f, 480, 0, 1, 0x20 | 0x40};
  Elapse(0.02f);
  EXPECT_EQ(Bar(kHealth, CTL_PROGRESS_MSG_SET_CURRENT), 819u);
  EXPECT_EQ(Bar(kHealth, UI_CTL_PROGRESS_STAT_MSG_SET_CAP), 1638u);
  EXPECT_EQ(Bar(kHealth, UI_CTL_PROGRESS_STAT_MSG_SET_SKIN), 7u);

  // Pips beyond the fixed-point range from the server: at its limit.
  S().health[kAgent] = {1, 1e6f, 1e30f, 1, 0};
  Elapse(0.02f);
  EXPECT_EQ(Bar(kHealth, UI_CTL_PROGRESS_STAT_MSG_SET_ARROWS), 0x1FFFFFu);

  // Inactive: reset with colour 2.
  FrameSendMessage(health, 71, nullptr, nullptr);
  EXPECT_EQ(Bar(kHealth, CTL_PROGRESS_MSG_SET_CURRENT), 0u);
  EXPECT_EQ(Bar(kHealth, UI_CTL_PROGRESS_STAT_MSG_SET_SKIN), 2u);
  EXPECT_EQ(Bar(kHealth, 1000), 0u);
  Elapse(0.02f);
  EXPECT_EQ(Bar(kHealth, UI_CTL_PROGRESS_STAT_MSG_SET_SKIN), 2u);
}

TEST_F(GmStatusTest, TeamColoursAndNoCharacter) {
  S().characters     = {kAgent};
  S().health[kAgent] = {1, 100, 0, 1, 0};
  S().team[kAgent]   = 4;
  const FrameId pane = Pane(0x120100, kAgent);
  Elapse(0.02f);
  EXPECT_EQ(Bar(kHealth, UI_CTL_PROGRESS_STAT_MSG_SET_SKIN), 5u);
  EXPECT_EQ(Bar(kHealth, UI_CTL_PROGRESS_STAT_MSG_SET_COLOR), 4u);
  EXPECT_EQ(Bar(kHealth, 1000), 0u);  // no number outside the own bars
  S().invalid = {kAgent};
  Elapse(0.02f);
  EXPECT_EQ(Bar(kHealth, UI_CTL_PROGRESS_STAT_MSG_SET_COLOR), 7u);
  // Another agent without character data: an empty bar.
  FrameSendMessage(pane, 70, reinterpret_cast<void*>(uintptr_t(11)), nullptr);
  EXPECT_EQ(Bar(kHealth, CTL_PROGRESS_MSG_SET_CURRENT), 0u);
  EXPECT_EQ(Bar(kHealth, UI_CTL_PROGRESS_STAT_MSG_SET_SKIN), 8u);
}

TEST_F(GmStatusTest, DeadAgent) {
  S().characters        = {kAgent};
  S().charFlags[kAgent] = 0x10;
  S().health[kAgent]    = {0, 480, 0, 1, 0x10};
  Pane(0xA2000, kAgent);
  Elapse(0.02f);
  EXPECT_EQ(Bar(kHealth, CTL_PROGRESS_MSG_SET_CURRENT), 0u);
  EXPECT_EQ(Bar(kHealth, 1000), 1u);  // the number 0
}

TEST_F(GmStatusTest, ClicksAnnounceAndSelect) {
  S().characters     = {kAgent};
  S().health[kAgent] = {1, 100, 0, 1, 0};
  const FrameId health = Pane(0xA2000, kAgent);
  const FrameId energy = FrameCreate(m_root, 0x92000, 2, GmStatProc, kAgent, nullptr);
  struct {
    const char* what;
    FrameId     pane;
    bool        key, dead, doubleClick;
    std::vector<std::string> calls;
  } cases[] = {
      {"health, key held", health, true, false, false, {"Announce 5 10", "Select 6 10"}},
      {"energy, key held", energy, true, false, false, {"Announce 1 10", "Select 6 10"}},
      {"dead, key held", health, true, true, true, {"Announce 0 10", "Select 7 10"}},
      {"no key", health, false, false, true, {"Select 7 10"}},
  };
  for (const auto& c : cases) {
    S().calls.clear();
    S().announceKey = c.key;
    const uint32_t flags[3] = {kAgent, c.dead ? 0x10u : 0u, 0x10};
    FrameBroadcastMessage(0x10000009, const_cast<uint32_t*>(flags), nullptr);
    Click(c.pane, c.doubleClick);
    EXPECT_EQ(S().calls, c.calls) << c.what;
  }
  // A pane that is not the own bars selects with 3 or 6 and never announces.
  const FrameId target = FrameCreate(m_root, 0x20100, 3, GmStatProc, kAgent, nullptr);
  S().calls.clear();
  Click(target, true);
  Click(target, false);
  EXPECT_EQ(S().calls, (std::vector<std::string>{"Select 3 10", "Select 6 10"}));
  // A party member's pane selects the player.
  FrameSendMessage(target, 72, reinterpret_cast<void*>(uintptr_t(5)), nullptr);
  S().calls.clear();
  Click(target, false);
  EXPECT_EQ(S().calls, (std::vector<std::string>{"SelectPlayer 6 5"}));
}

TEST_F(GmStatusTest, TargetPane) {
  S().characters = {kAgent};
  S().kind[kAgent] = 219;
  S().token[kAgent] = 5;
  S().nameColour[kAgent] = 0xFFFF2020;
  S().allegiance[kAgent] = 3;
  // An automatic target without a manual one: all three children hidden.
  S().target     = kAgent;
  const FrameId pane = FrameCreate(m_root, 0, 5, GmTargetProc, 0, nullptr);
  FrameSetRectOrigin(pane, FramePoint{0, 0}, FramePoint{300, 60});
  for (int32_t code : {0, 1, 2}) {
    ASSERT_TRUE(FrameGetChild(pane, code)) << code;
    EXPECT_FALSE(FrameIsShown(FrameGetChild(pane, code))) << code;
  }
  EXPECT_EQ(S().backColours.back(), 0u);
  // A manual target: shown at full opacity at once, the name colour half
  // transparent behind.
  S().manual = kAgent;
  FrameBroadcastMessage(AV_MSG_TARGET, nullptr, nullptr);
  const FrameId status = FrameGetChild(pane, 0);
  for (int32_t code : {0, 1, 2})
    EXPECT_TRUE(FrameIsShown(FrameGetChild(pane, code))) << code;
  EXPECT_EQ(FrameGetOpacity(status), 1.0f);
  EXPECT_EQ(S().backColours.back(), 0x80FF2020u);
  // Selected again while shown: a flash from 0.65 to full over 0.25 s.
  FrameBroadcastMessage(AV_MSG_TARGET, nullptr, nullptr);
  IFrame::ContentStep(0.1f);
  EXPECT_GE(FrameGetOpacity(status), 0.65f);
  EXPECT_LT(FrameGetOpacity(status), 1.0f);
  IFrame::ContentStep(0.2f);
  EXPECT_EQ(FrameGetOpacity(status), 1.0f);
  // In missions with flag 0x20000 only enemies tint; outposts never.
  S().missionFlags = 0x20000;
  S().allegiance[kAgent] = 4;
  FrameBroadcastMessage(AV_MSG_TARGET, nullptr, nullptr);
  EXPECT_EQ(S().backColours.back(), 0u);
  S().missionFlags = 0;
  S().map          = MISSION_MAP_OUTPOST;
  FrameBroadcastMessage(AV_MSG_TARGET, nullptr, nullptr);
  EXPECT_EQ(S().backColours.back(), 0u);
  // The clear button clears the manual target.
  S().calls.clear();
  const FrameId clear = FrameGetChild(pane, 2);
  FrameMouseMsg m = {0, 0, 5, 5, 1, 1, 0};
  IFrame::Send(IFrame::Get(clear), FRAME_MSG_MOUSE_DOWN, &m, nullptr);
  IFrame::Send(IFrame::Get(clear), FRAME_MSG_MOUSE_UP, &m, nullptr);
  EXPECT_EQ(S().calls, (std::vector<std::string>{"SelectTarget 0"}));
}

// A watcher of the chat log's lines (0x1000007f).
int ChatWatcher(const FrameMsgHdr* hdr, void* data, void* result) {
  if (hdr->msgId == 0x1000007f) {
    const auto* m = static_cast<const CharCliChatNamedMsg*>(data);
    S().calls.push_back("Chat " + std::to_string(m->channel) + " " + std::to_string(m->agent) + " " +
                        std::to_string(m->zero));
    S().chat.push_back(m->text);
  }
  return FrameCallNextProc(hdr, data, result);
}

class GmDialogueTest : public GmStatusTest {
 protected:
  void SetUp() override {
    GmStatusTest::SetUp();
    static const uint32_t kPriority = 3;
    m_queue = FrameCreate(m_root, 0, 20, UiFrameQueueProc, (uintptr_t)&kPriority, nullptr);
    FrameSetRectOrigin(m_queue, FramePoint{0, 200}, FramePoint{400, 100});
    FrameId w = FrameCreate(m_root, 0, 98, ChatWatcher, 0, nullptr);
    FrameRegisterMessage(w, 0x1000007f);
  }
  // A line as the game view queues it; the payload's texts are gone after.
  FrameId Say(uint32_t agent, int32_t code, uint32_t styles = 0) {
    std::wstring name = TextEncode(700), text = TextEncode(701);
    CharCliAgentSpeakMsg speech = {agent, name.c_str(), 1, 0, text.c_str()};
    UiPlacementItemCreate item = {styles, code, GmSpeechProc, (uintptr_t)&speech};
    FrameId created = 0;
    FrameSendMessage(m_queue, UI_QUEUE_MSG_ENQUEUE, &item, &created);
    name.assign(name.size(), L'x');
    text.assign(text.size(), L'x');
    return created;
  }
  // The texts decode once drawn.
  static void Decode() {
    FrameLayoutPass();
    IFrame::ContentStep(0.0f);
    TextDouble::CompleteAll();
    FrameLayoutPass();
    IFrame::ContentStep(0.0f);
  }
  static void Fire(FrameId pane) {
    FrameTimerMsg timer = {0, 1};
    IFrame::Send(IFrame::Get(pane), FRAME_MSG_TIMER, &timer, nullptr);
  }
  FrameId m_queue = 0;
};

TEST_F(GmDialogueTest, LineShownThenCut) {
  const FrameId first = Say(kAgent, 1);
  ASSERT_TRUE(first);
  EXPECT_EQ(FrameGetOpacity(first), 0.0f);
  EXPECT_TRUE(S().calls.empty());  // waits for its decoded text
  Decode();
  // Started: the sound and the chat line (copies of the texts, flag 1).
  EXPECT_EQ(S().calls, (std::vector<std::string>{"SndPlay", "Chat 11 10 1"}));
  ASSERT_EQ(S().chat.size(), 1u);
  EXPECT_EQ(S().chat[0], std::wstring(TextEncode(701)));
  // 4 s of text, nothing waiting: 5 s on screen. A second line comes after
  // 1.5 s: cut to 4 s from the start, so 2.5 s remain.
  S().now += 1500;
  const FrameId second = Say(kAgent + 1, 2);
  ASSERT_TRUE(second);
  Decode();
  EXPECT_EQ(S().chat.size(), 1u);  // the second waits
  EXPECT_TRUE(FrameIsShown(first));
  // The timer fires: fade out, the queue moves on to the second line.
  S().calls.clear();
  Fire(first);
  EXPECT_EQ(S().calls, (std::vector<std::string>{"SndPlay", "Chat 11 11 1"}));
}

TEST_F(GmDialogueTest, DoubleClickDestroysAndTheQueueGoesOn) {
  const FrameId first = Say(kAgent, 1);
  Decode();
  Say(kAgent + 1, 2);
  Decode();
  S().calls.clear();
  FrameMouseMsg m = {0, 1, 5, 5, 1, 1, 0};
  IFrame::Send(IFrame::Get(first), FRAME_MSG_MOUSE_DOWN, &m, nullptr);
  EXPECT_FALSE(FrameIsValid(first));
  // The waiting line started: the queue was told.
  EXPECT_EQ(S().calls, (std::vector<std::string>{"SndPlay", "Chat 11 11 1"}));
  // A single click does nothing.
  const FrameId second = FrameGetChild(m_queue, 2);
  ASSERT_TRUE(second);
  m.doubleClick = 0;
  IFrame::Send(IFrame::Get(second), FRAME_MSG_MOUSE_DOWN, &m, nullptr);
  EXPECT_TRUE(FrameIsValid(second));
}

// The portrait: none without a model; the model, or the appearance with the
// visual slots whose low half is set; controls, framing, the pane's opacity,
// followed every frame; 70 x 70 at the left, at the right with style 0x1000.
TEST_F(GmDialogueTest, Portrait) {
  s_models.clear(), s_linked.clear(), s_appearance.clear(), s_visuals.clear(), s_doll.clear();
  const FrameId none = Say(kAgent, 1);
  EXPECT_FALSE(FrameGetChild(none, 2));
  FrameMouseMsg twice = {0, 1, 5, 5, 1, 1, 0};  // a double click dequeues and destroys
  IFrame::Send(IFrame::Get(none), FRAME_MSG_MOUSE_DOWN, &twice, nullptr);
  const HandleRec* model = reinterpret_cast<const HandleRec*>(uintptr_t(0x1234));
  s_models[kAgent + 1] = model;
  const FrameId plain = Say(kAgent + 1, 2);
  FrameId doll = FrameGetChild(plain, 2);
  ASSERT_TRUE(doll);
  EXPECT_EQ(FrameTestStyles(doll, 0x28000), 0x8000u);
  EXPECT_TRUE(FrameHasClass(doll, UiCtlAnimSelectionProc));
  EXPECT_EQ(s_doll, (std::vector<std::vector<float>>{{77, 0, 0, 14}, {74, (float)0x1234}, {82, 3, 1}, {78, 0}}));
  IFrame::Send(IFrame::Get(plain), FRAME_MSG_MOUSE_DOWN, &twice, nullptr);
  // The appearance wins over the model; slot 2's low half is 0: not sent.
  s_doll.clear();
  s_models[kAgent + 2] = model;
  s_linked.insert(kAgent + 2);
  s_appearance[kAgent + 2] = 0x2345;
  s_visuals[kAgent + 2] = {0x00070005, 9, 0, 0, 0x00030000, 4, 0x11, 2, 0, 0};
  const FrameId dressed = Say(kAgent + 2, 3, 0x1000);
  doll = FrameGetChild(dressed, 2);
  ASSERT_TRUE(doll);
  EXPECT_EQ(FrameTestStyles(doll, 0x28000), 0x28000u);
  EXPECT_EQ(s_doll, (std::vector<std::vector<float>>{{77, 0, 0, 14},
                                                    {74, 0},
                                                    {71, (float)0x2345},
                                                    {83, 5, 7, 9},
                                                    {83, 0x11, 0, 2},
                                                    {82, 3, 1},
                                                    {78, 0}}));
  // Started, the pane fades in and the portrait follows it.
  Decode();
  IFrame::ContentStep(0.5f);
  Elapse(0.5f);
  ASSERT_FALSE(s_doll.empty());
  EXPECT_EQ(s_doll.back()[0], 78);
  EXPECT_FLOAT_EQ(s_doll.back()[1], FrameGetOpacity(dressed));
  EXPECT_GT(FrameGetOpacity(dressed), 0.0f);
  // At the right with style 0x1000; the texts 4 units from it.
  FrameSetRectOrigin(dressed, FramePoint{0, 0}, FramePoint{300, 80});
  FrameLayoutPass();
  MathRect pane = {}, portrait = {}, name = {};
  FrameGetClientRect(&pane, dressed);
  FrameGetRect(&portrait, doll);
  FrameGetRect(&name, FrameGetChild(dressed, 0));
  EXPECT_FLOAT_EQ(portrait.x1, pane.x1);
  EXPECT_FLOAT_EQ(portrait.x1 - portrait.x0, 70);
  EXPECT_FLOAT_EQ(portrait.y1 - portrait.y0, 70);
  EXPECT_FLOAT_EQ(name.x0, pane.x0);
  EXPECT_FLOAT_EQ(name.x1, portrait.x0 - 4);
  EXPECT_FLOAT_EQ(portrait.y1, pane.y1);  // the top: coordinates grow upward
  EXPECT_FLOAT_EQ(name.y1, pane.y1);
  // Measured (its queue places it at that size): the portrait, 4 units and
  // the wider text; the taller of the portrait and name, line and text.
  FramePoint size = {0, 0}, n = {0, 0}, t = {0, 0};
  FrameMeasure(&size, dressed, FramePoint{400, 300});
  FrameMeasure(&n, FrameGetChild(dressed, 0), FramePoint{326, 300});
  FrameMeasure(&t, FrameGetChild(dressed, 1), FramePoint{326, 300});
  ASSERT_GT(t.x, 0);
  EXPECT_FLOAT_EQ(size.x, 74 + std::max(n.x, t.x));
  EXPECT_FLOAT_EQ(size.y, std::max(70.0f, 2 * n.y + t.y));
  const FrameId bare = Say(kAgent + 3, 4);  // no model: no portrait
  ASSERT_TRUE(bare);
  TextDouble::CompleteAll();
  FrameMeasure(&size, bare, FramePoint{400, 300});
  FrameMeasure(&n, FrameGetChild(bare, 0), FramePoint{400, 300});
  FrameMeasure(&t, FrameGetChild(bare, 1), FramePoint{400, 300});
  EXPECT_FLOAT_EQ(size.x, std::max(n.x, t.x));
  EXPECT_FLOAT_EQ(size.y, 2 * n.y + t.y);
}

// Answers the pet number query as a party window would.
int NumberAnswer(const FrameMsgHdr* hdr, void* data, void* result) {
  if (hdr->msgId == 0x100001A4 && S().petNumber)
    static_cast<uint32_t*>(data)[1] = S().petNumber;
  return FrameCallNextProc(hdr, data, result);
}

class GmPetTest : public GmStatusTest {
 protected:
  static constexpr uint32_t kPet = 30, kFoe = 40, kOtherFoe = 41;
  void SetUp() override {
    GmStatusTest::SetUp();
    FrameId w = FrameCreate(m_root, 0, 97, NumberAnswer, 0, nullptr);
    FrameRegisterMessage(w, 0x100001A4);
    m_name = TextEncode(705);
    S().pets[kPet] = {kPet, kAgent, m_name.c_str(), 1, 0};
    for (uint32_t foe : {kFoe, kOtherFoe}) {
      S().kind[foe] = 219;
      S().allegiance[foe] = 3;
    }
  }
  FrameId Bar() {
    FrameId bar = FrameCreate(m_root, 0x20, 30, GmPetCommanderProc, kPet, nullptr);
    FrameSetRectOrigin(bar, FramePoint{0, 300}, FramePoint{200, 40});
    return bar;
  }
  static void Press(FrameId bar, int32_t button) {
    FrameMouseMsg m = {0, 0, 5, 5, 1, 1, 0};
    IFrame::Send(IFrame::Get(FrameGetChild(bar, button)), FRAME_MSG_MOUSE_DOWN, &m, nullptr);
  }
  static uint32_t Shown(FrameId bar) {  // the mode the buttons draw as chosen
    uint32_t out = 0;
    FrameNotify(FrameGetChild(bar, 1), 7, 1, &out);
    return out;
  }
  // A title as decoded, compared with that of a plain frame given the
  // expected coded title.
  std::wstring Expected(const wchar_t* coded) {
    const FrameId ref = FrameCreate(m_root, 0, 96, nullptr, 0, nullptr);
    FrameSetTitle(ref, coded);
    TextDouble::CompleteAll();
    std::wstring title = FrameGetTitle(ref);
    FrameDestroy(ref);
    return title;
  }
  static std::wstring Title(FrameId bar) {
    TextDouble::CompleteAll();
    return FrameGetTitle(bar);
  }
  std::wstring m_name;
};

TEST_F(GmPetTest, LockAndReleaseByTheAggressiveButton) {
  const FrameId bar = Bar();
  uint32_t pet = 0;
  FrameSendMessage(bar, 70, &pet, nullptr);
  EXPECT_EQ(pet, kPet);
  EXPECT_EQ(Shown(bar), 1u);
  // Locking onto the current target.
  S().target = kFoe;
  S().calls.clear();
  Press(bar, 0);
  EXPECT_EQ(S().calls, (std::vector<std::string>{"LockTarget 30 40", "SetAiMode 30 0"}));
  EXPECT_EQ(Shown(bar), 0u);  // locked: the aggressive button is chosen
  // The server's mode change while locked keeps the mode shown.
  const uint32_t mode[2] = {kPet, 2};
  FrameBroadcastMessage(CHAR_UI_PET_AI_MODE, const_cast<uint32_t*>(mode), nullptr);
  uint32_t kept = 0;
  FrameNotify(FrameGetChild(bar, 1), 7, 0, &kept);
  EXPECT_EQ(kept, 1u);
  // Pressing again on the locked target releases, keeping the pet's mode.
  S().calls.clear();
  Press(bar, 0);
  EXPECT_EQ(S().calls, (std::vector<std::string>{"LockTarget 30 0", "SetAiMode 30 1"}));
  // Another target locks onto it; the other buttons only set their mode.
  S().target = kOtherFoe;
  S().calls.clear();
  Press(bar, 0);
  Press(bar, 2);
  EXPECT_EQ(S().calls, (std::vector<std::string>{"LockTarget 30 41", "SetAiMode 30 0", "LockTarget 30 0",
                                                 "SetAiMode 30 2"}));
  // The aggressive button is enabled with an attackable target or a lock.
  const uint32_t unlocked[2] = {kPet, 0};
  FrameBroadcastMessage(CHAR_UI_PET_TARGET, const_cast<uint32_t*>(unlocked), nullptr);
  S().target = 0;
  FrameBroadcastMessage(AV_MSG_TARGET, nullptr, nullptr);
  EXPECT_FALSE(FrameIsEnabled(FrameGetChild(bar, 0)));
  S().target = kFoe;
  FrameBroadcastMessage(AV_MSG_TARGET, nullptr, nullptr);
  EXPECT_TRUE(FrameIsEnabled(FrameGetChild(bar, 0)));
}

TEST_F(GmPetTest, TitleQueriesAndClosing) {
  S().petNumber = 3;
  const FrameId bar = Bar();
  EXPECT_EQ(Title(bar), Expected(TextEncodeF(63271, TEXT_PARAM_NUM1, 3, TEXT_PARAM_SEG1, m_name.c_str(), 0)));
  EXPECT_NE(Title(bar), Expected(TextEncodeF(63271, TEXT_PARAM_NUM1, 4, TEXT_PARAM_SEG1, m_name.c_str(), 0)));
  // A name change sets the title again; an unanswered number query is 0.
  S().petNumber = 0;
  S().pets[kPet].name = nullptr;
  FrameBroadcastMessage(CHAR_UI_PET_RENAMED, reinterpret_cast<void*>(uintptr_t(kPet)), nullptr);
  EXPECT_EQ(Title(bar), Expected(TextEncodeF(63271, TEXT_PARAM_NUM1, 0, TEXT_PARAM_SEG1, TextEncode(704), 0)));
  // The view's query finds the bar open.
  uint32_t query[2] = {kPet, 0};
  FrameBroadcastMessage(0x100001AC, query, nullptr);
  EXPECT_EQ(query[1], 1u);
}

TEST_F(GmPetTest, FaultsOfTheCharacterClientsData) {
  // A bar for a pet whose record is gone closes itself (no assertion).
  S().pets.erase(kPet);
  FrameId bar = Bar();
  FrameTimerMsg timer = {1, 0};
  IFrame::Send(IFrame::Get(bar), FRAME_MSG_TIMER, &timer, nullptr);
  EXPECT_FALSE(FrameIsValid(bar));
  // An AI mode above 2: drawn as none, and a release keeps aggressive.
  S().pets[kPet] = {kPet, kAgent, m_name.c_str(), 7, 0};
  bar = Bar();
  EXPECT_EQ(Shown(bar), 3u);
  S().target = 0;
  S().calls.clear();
  Press(bar, 0);
  EXPECT_EQ(S().calls, (std::vector<std::string>{"LockTarget 30 0", "SetAiMode 30 0"}));
  const uint32_t mode[2] = {kPet, 9};
  FrameBroadcastMessage(CHAR_UI_PET_AI_MODE, const_cast<uint32_t*>(mode), nullptr);
  EXPECT_EQ(Shown(bar), 3u);
}

class GmCommanderTest : public GmStatusTest {
 protected:
  static constexpr uint32_t kHero = 50, kHeroId = 5, kFoe = 40;
  void SetUp() override {
    GmStatusTest::SetUp();
    CharCliActiveHero hero = {};
    hero.hero  = kHeroId;
    hero.agent = kHero;
    hero.aiMode = 1;
    S().heroes[kHero] = hero;
    Context().heroCommanders.SetCount(0);
    Context().heroCommanders.Add(GmHeroCommander{kHeroId, 0, 2});
    S().kind[kFoe] = 219;
    S().allegiance[kFoe] = 3;
  }
  FrameId Bar() {
    FrameId bar = FrameCreate(m_root, 0x20, 40, GmAgentCommanderProc, 0, nullptr);
    FrameSetRectOrigin(bar, FramePoint{0, 300}, FramePoint{300, 80});
    FrameSendMessage(bar, 70, reinterpret_cast<void*>(uintptr_t(kHero)), nullptr);
    return bar;
  }
  static void Press(FrameId bar, int32_t child) {
    FrameMouseMsg m = {0, 0, 5, 5, 1, 1, 0};
    IFrame::Send(IFrame::Get(FrameGetChild(bar, child)), FRAME_MSG_MOUSE_DOWN, &m, nullptr);
  }
  std::wstring Expected(const wchar_t* coded) {
    const FrameId ref = FrameCreate(m_root, 0, 96, nullptr, 0, nullptr);
    FrameSetTitle(ref, coded);
    TextDouble::CompleteAll();
    std::wstring title = FrameGetTitle(ref);
    FrameDestroy(ref);
    return title;
  }
  static std::wstring Title(FrameId bar) {
    TextDouble::CompleteAll();
    return FrameGetTitle(bar);
  }
};

TEST_F(GmCommanderTest, OpenQueryTitleAndButtons) {
  const FrameId bar = Bar();
  // The party row's query finds the bar open for its hero only.
  uint32_t open = 0;
  FrameBroadcastMessage(0x10000182, reinterpret_cast<void*>(uintptr_t(kHero)), &open);
  EXPECT_EQ(open, 1u);
  open = 0;
  FrameBroadcastMessage(0x10000182, reinterpret_cast<void*>(uintptr_t(kHero + 1)), &open);
  EXPECT_EQ(open, 0u);
  EXPECT_EQ(Title(bar), Expected(TextEncodeF(50497, TEXT_PARAM_NUM1, 3, TEXT_PARAM_SEG1, TextEncode(707),
                                             TEXT_PARAM_SEG1 + 1, TextEncode(706), 0)));
  // The AI-mode buttons ask for their modes.
  S().calls.clear();
  Press(bar, 0);
  Press(bar, 2);
  EXPECT_EQ(S().calls, (std::vector<std::string>{"SetAiMode 50 0", "SetAiMode 50 2"}));
}

TEST_F(GmCommanderTest, TargetButton) {
  S().target = kFoe;
  const FrameId bar = Bar();
  EXPECT_TRUE(FrameIsEnabled(FrameGetChild(bar, 8)));
  // Lock onto the current target; with a lock, a press releases it even
  // with another foe targeted.
  S().calls.clear();
  Press(bar, 8);
  S().heroes[kHero].targetAgent = kFoe;
  S().target = kFoe + 1;
  Press(bar, 8);
  EXPECT_EQ(S().calls, (std::vector<std::string>{"LockTarget 50 40", "LockTarget 50 0"}));
  // A hero carrying a bundle drops it (the hero's drop, not the player's).
  S().bundles[kHero] = 77;
  S().calls.clear();
  Press(bar, 8);
  EXPECT_EQ(S().calls, (std::vector<std::string>{"HeroDropBundle 50"}));
  // Without a lock or an attackable target, or in an outpost: disabled.
  S().bundles.clear();
  S().heroes[kHero].targetAgent = 0;
  S().target = 0;
  FrameBroadcastMessage(AV_MSG_TARGET, nullptr, nullptr);
  EXPECT_FALSE(FrameIsEnabled(FrameGetChild(bar, 8)));
  S().target = kFoe;
  FrameBroadcastMessage(AV_MSG_TARGET, nullptr, nullptr);
  EXPECT_TRUE(FrameIsEnabled(FrameGetChild(bar, 8)));
  S().map = MISSION_MAP_OUTPOST;
  FrameBroadcastMessage(AV_MSG_TARGET, nullptr, nullptr);
  EXPECT_FALSE(FrameIsEnabled(FrameGetChild(bar, 8)));
}

TEST_F(GmCommanderTest, AHeroThatLeaves) {
  const FrameId bar = Bar();
  // Its commander goes first: the title loses the number, no assertion.
  Context().heroCommanders.SetCount(0);
  const uint32_t name[1] = {kHero};
  FrameBroadcastMessage(0x1000001E, const_cast<uint32_t*>(name), nullptr);
  EXPECT_EQ(Title(bar), Expected(TextEncodeF(44155, TEXT_PARAM_SEG1, TextEncode(707), TEXT_PARAM_SEG1 + 1,
                                             TextEncode(706), 0)));
  // Then the hero entry: presses are ignored.
  S().heroes.clear();
  S().target = kFoe;
  S().calls.clear();
  Press(bar, 8);
  Press(bar, 1);
  EXPECT_TRUE(S().calls.empty());
}

// Counts the log lines that hold a part.
std::vector<std::wstring>* s_lines;
void LineSink(int, const wchar_t* text) {
  if (s_lines)
    s_lines->push_back(text);
}

TEST_F(GmCommanderTest, ModeAboveTwoDrawnAsNone) {
  std::vector<std::wstring> lines;
  s_lines = &lines;
  LogSinkRegister(LineSink);
  S().heroes[kHero].aiMode = 7;
  const FrameId bar = Bar();
  FrameLayoutPass();
  IFrame::ContentStep(0.02f);
  LogSinkUnregister(LineSink);
  s_lines = nullptr;
  size_t logged = 0;
  for (const std::wstring& l : lines)
    logged += l.find(L"AI mode 7; shown as none") != std::wstring::npos;
  EXPECT_GT(logged, 0u);
  EXPECT_TRUE(FrameIsValid(bar));
}

TEST_F(GmStatusTest, PartyMark) {
  S().map     = MISSION_MAP_OUTPOST;
  S().members = {1, 5, 6};
  S().ready   = {5};
  const FrameId pane = FrameCreate(m_root, 0x20100, 7, GmStatProc, 0, nullptr);
  struct {
    const char* what;
    uint32_t    player;
    bool        has, shown;
  } cases[] = {{"ready member", 5, true, true},     {"member not ready", 6, true, false},
               {"the player", 1, false, false},     {"no member", 8, false, false}};
  for (const auto& c : cases) {
    FrameSendMessage(pane, 72, reinterpret_cast<void*>(uintptr_t(c.player)), nullptr);
    const FrameId mark = FrameGetChild(pane, 1);
    EXPECT_EQ(mark != 0, c.has) << c.what;
    if (mark)
      EXPECT_EQ(FrameIsShown(mark), c.shown) << c.what;
  }
  // The member becomes ready: the mark shows.
  FrameSendMessage(pane, 72, reinterpret_cast<void*>(uintptr_t(6)), nullptr);
  S().ready.insert(6);
  const PartyPlayer player = {6, 0, 2};
  PartyMsgPlayer    msg    = {0, &player};
  FrameBroadcastMessage(UI_MSG_PARTY_PLAYER_READY, &msg, nullptr);
  EXPECT_TRUE(FrameIsShown(FrameGetChild(pane, 1)));
  // Not in game maps, nor while observing.
  S().map = MISSION_MAP_GAME;
  FrameSendMessage(pane, 72, reinterpret_cast<void*>(uintptr_t(5)), nullptr);
  EXPECT_FALSE(FrameGetChild(pane, 1));
  S().map      = MISSION_MAP_OUTPOST;
  S().observer = true;
  FrameSendMessage(pane, 72, reinterpret_cast<void*>(uintptr_t(6)), nullptr);
  EXPECT_FALSE(FrameGetChild(pane, 1));
}

// Style 0x4000 adds the action child at the left, given the pane's agent;
// the bars start 3 units to its right. Without the style there is none.
TEST_F(GmStatusTest, ActionChild) {
  S().characters = {kAgent, 11};
  s_actionAgents.clear();
  const FrameId plain = Pane(0x30000, kAgent);
  EXPECT_FALSE(FrameGetChild(plain, 0));
  EXPECT_TRUE(s_actionAgents.empty());
  const FrameId pane = FrameCreate(m_root, 0x34000, 2, GmStatProc, kAgent, nullptr);
  FrameSetRectOrigin(pane, FramePoint{10, 50}, FramePoint{200, 30});
  const FrameId action = FrameGetChild(pane, 0);
  ASSERT_TRUE(action);
  FrameSendMessage(pane, 70, reinterpret_cast<void*>(uintptr_t(11)), nullptr);
  EXPECT_EQ(s_actionAgents, (std::vector<uint32_t>{kAgent, 11}));
  FrameLayoutPass();
  MathRect a = {}, health = {}, energy = {};
  FrameGetRect(&a, action);
  FrameGetRect(&health, FrameGetChild(pane, kHealth));
  FrameGetRect(&energy, FrameGetChild(pane, kEnergy));
  EXPECT_FLOAT_EQ(a.x0, 10);
  EXPECT_FLOAT_EQ(a.x1 - a.x0, 20);
  EXPECT_FLOAT_EQ(health.x0, 33);
  EXPECT_FLOAT_EQ(health.x1, 210);
  EXPECT_FLOAT_EQ(energy.x0, 33);
  EXPECT_FLOAT_EQ(energy.y1 - energy.y0, 12);
  // Coordinates grow upward: the energy bar along the bottom, health above.
  EXPECT_FLOAT_EQ(energy.y0, 50);
  EXPECT_FLOAT_EQ(health.y0, 62);
  EXPECT_FLOAT_EQ(health.y1, 80);
}

std::wstring Coded(const wchar_t* coded) { return std::wstring(coded, TextCodedLength(coded)); }

// The portrait (child 3, style 0x2000): controls {0, 0, 14} at creation,
// then the agent and framing {3, 1}; a square at the top left, 3 in.
TEST_F(GmCommanderTest, Portrait) {
  s_portrait.clear();
  const FrameId bar = Bar();
  const FrameId portrait = FrameGetChild(bar, 3);
  ASSERT_TRUE(portrait);
  EXPECT_TRUE(FrameTestStyles(portrait, 0x2000));
  EXPECT_EQ(s_portrait, (std::vector<std::vector<uint32_t>>{{88, 0, 0, 14}, {84, kHero}, {90, 3, 1}}));
  s_effectSizes.clear();
  FrameLayoutPass();
  MathRect r = {}, energy = {};
  FrameGetRect(&r, portrait);
  FrameGetRect(&energy, FrameGetChild(bar, 6));
  // The bar's client area is 300 x 80: 80 - 32 - 3 = 45 above the row.
  MathRect client = {};
  FrameGetClientRect(&client, bar);
  const float room = client.y1 - client.y0 - 35;
  EXPECT_FLOAT_EQ(r.x0 - client.x0, 3);
  EXPECT_FLOAT_EQ(r.y1, client.y1);  // at the top: coordinates grow upward
  EXPECT_FLOAT_EQ(r.x1 - r.x0, room);
  EXPECT_FLOAT_EQ(r.y1 - r.y0, room);
  EXPECT_FLOAT_EQ(energy.x0, r.x1);
  // The effects' icons as tall as the room below the bars (the second
  // bar's at most 26).
  ASSERT_EQ(s_effectSizes.size(), 2u);
  EXPECT_FLOAT_EQ(s_effectSizes[0], std::min(room - 2 * (room / 3), 26.0f));
  EXPECT_FLOAT_EQ(s_effectSizes[1], room - 2 * (room / 3));
  // Coordinates grow upward: the target button in the bottom row, energy
  // at the top.
  MathRect target = {};
  FrameGetRect(&target, FrameGetChild(bar, 8));
  EXPECT_FLOAT_EQ(target.y0, client.y0);
  EXPECT_FLOAT_EQ(energy.y1, client.y1);
}

// The tips: the modes' texts, and the target button's by its state, with
// the hero's name (706: every character's name here) and the item's (708)
// or the target's (704 when it is no valid character).
TEST_F(GmCommanderTest, Tips) {
  const FrameId bar = Bar();
  for (uint32_t mode = 0; mode < 3; ++mode)
    EXPECT_EQ(s_tips[FrameGetChild(bar, (int32_t)mode)], Coded(TextEncode(44156 + mode))) << mode;
  const std::wstring hero = Coded(TextEncode(706)), item = Coded(TextEncode(708));
  S().kind[kFoe + 1] = 219;
  S().invalid.insert(kFoe + 1);
  struct {
    const char* what;
    uint32_t    map, bundle, locked, target;
    uint32_t    text;
    uint32_t    second;  // 0: none, else the text id of parameter 11
  } cases[] = {
      {"carrying a bundle", MISSION_MAP_GAME, 77, kFoe, kFoe, 57912, 708},
      {"bundle in an outpost", MISSION_MAP_OUTPOST, 77, 0, 0, 57912, 708},
      {"outpost", MISSION_MAP_OUTPOST, 0, kFoe, kFoe, 56288, 0},
      {"locked", MISSION_MAP_GAME, 0, kFoe, 0, 56286, 706},
      {"locked on no character", MISSION_MAP_GAME, 0, kFoe + 1, 0, 56286, 704},
      {"attackable target", MISSION_MAP_GAME, 0, 0, kFoe, 56285, 706},
      {"no target", MISSION_MAP_GAME, 0, 0, 0, 56287, 0},
      {"target not attackable", MISSION_MAP_GAME, 0, 0, kFoe + 1, 56287, 0},
  };
  for (const auto& c : cases) {
    S().map = c.map;
    S().bundles[kHero] = c.bundle;
    S().heroes[kHero].targetAgent = c.locked;
    S().target = c.target;
    FrameBroadcastMessage(AV_MSG_TARGET, nullptr, nullptr);
    const wchar_t* want = c.second ? TextEncodeF(c.text, TEXT_PARAM_SEG1, TextEncode(706), TEXT_PARAM_SEG1 + 1,
                                                 TextEncode(c.second), 0)
                                   : TextEncodeF(c.text, TEXT_PARAM_SEG1, TextEncode(706), 0);
    EXPECT_EQ(s_tips[FrameGetChild(bar, 8)], Coded(want)) << c.what;
  }
  // The locked target's view created again: its name is set again.
  S().map = MISSION_MAP_GAME;
  S().bundles.clear();
  S().heroes[kHero].targetAgent = kFoe;
  s_tips.erase(FrameGetChild(bar, 8));
  FrameBroadcastMessage(AV_MSG_CHAR_CREATED, reinterpret_cast<void*>(uintptr_t(kFoe)), nullptr);
  EXPECT_EQ(s_tips[FrameGetChild(bar, 8)],
            Coded(TextEncodeF(56286, TEXT_PARAM_SEG1, TextEncode(706), TEXT_PARAM_SEG1 + 1, TextEncode(706), 0)));
}

// The pet bar's portrait (child 4) and its buttons' tips: modes 1 and 2
// their texts, the aggressive one its lock, its target or none.
TEST_F(GmPetTest, PortraitAndTips) {
  s_portrait.clear();
  S().kind[kPet] = 219;
  const FrameId bar = Bar();
  const FrameId portrait = FrameGetChild(bar, 4);
  ASSERT_TRUE(portrait);
  EXPECT_TRUE(FrameTestStyles(portrait, 0x2000));
  EXPECT_EQ(s_portrait, (std::vector<std::vector<uint32_t>>{{88, 0, 0, 14}, {84, kPet}, {90, 3, 1}}));
  FrameLayoutPass();
  IFrame::ContentStep(0.02f);
  EXPECT_EQ(s_tips[FrameGetChild(bar, 1)], Coded(TextEncode(58775)));
  EXPECT_EQ(s_tips[FrameGetChild(bar, 2)], Coded(TextEncode(58776)));
  const FrameId aggressive = FrameGetChild(bar, 0);
  S().kind[kOtherFoe] = 0;
  struct {
    const char* what;
    uint32_t    locked, target, text, second;
  } cases[] = {{"locked", kFoe, 0, 56286, 706},          {"locked on no character", kOtherFoe, kFoe, 56286, 704},
               {"attackable target", 0, kFoe, 56285, 706}, {"target not attackable", 0, kOtherFoe, 56287, 0},
               {"no target", 0, 0, 56287, 0}};
  for (const auto& c : cases) {
    const uint32_t locked[2] = {kPet, c.locked};
    FrameBroadcastMessage(CHAR_UI_PET_TARGET, const_cast<uint32_t*>(locked), nullptr);
    S().target = c.target;
    FrameInvalidate(aggressive);
    IFrame::ContentStep(0.02f);
    const wchar_t* want = c.second ? TextEncodeF(c.text, TEXT_PARAM_SEG1, TextEncode(706), TEXT_PARAM_SEG1 + 1,
                                                 TextEncode(c.second), 0)
                                   : TextEncodeF(c.text, TEXT_PARAM_SEG1, TextEncode(706), 0);
    EXPECT_EQ(s_tips[aggressive], Coded(want)) << c.what;
  }
}

}  // namespace
