// The party window, its formation panel (party buttons, mode selector,
// invite and join panels), the observer panel and the redirect dialog on
// the frame system over the recording graphics back end. The clients, the
// clock, the roster (a frame that reports the selection the test sets), the
// game edit box and the text tooltip are doubles in this file; what the
// frames ask of the clients is recorded as calls.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "base/rtl/propctx.h"
#include "base/rtl/time.h"
#include "engine/controls/controls.h"
#include "engine/dialog/dlgmsg.h"
#include "engine/frame/frame.h"
#include "engine/frame/frameint.h"
#include "engine/text/text.h"
#include "ov/agentview/avapi.h"
#include "ov/char/charcli.h"
#include "ov/char/cli/charentry.h"
#include "ov/char/cli/charhero.h"
#include "ov/char/cli/charrequest.h"
#include "ov/char/cli/charstat.h"
#include "ov/const/const.h"
#include "ov/mission/missioncli.h"
#include "ov/net/cli/gcsession.h"
#include "ov/party/partycli.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/game/controls/gmctl.h"
#include "ov/ui/game/gmwindows.h"
#include "ov/ui/game/party/ptformrules.h"
#include "ov/ui/game/party/ptformwnd.h"
#include "ov/ui/game/party/ptrules.h"
#include "ov/ui/game/party/ptwnd.h"
#include "ov/ui/game/skilldlg/skilldlgwnd.h"
#include "ov/ui/game/testing/gmframes.h"
#include "ov/ui/uitip.h"

namespace {
struct World {
  bool                        leader = true, locked = false, entering = false, waiting = false, observer = false;
  uint32_t                    players = 1, heroes = 0, henchmen = 0, mode = 0, ownParty = 0, modeFlag = 0;
  uint32_t                    ownPlayer = 21, map = MISSION_MAP_OUTPOST, missionKind = 0, missionFlags = 0;
  uint32_t                    minSize = 1, maxSize = 8, maxPlayers = 8, target = 0, now = 5000;
  bool                        searchAvailable = true;
  std::map<uint32_t, uint32_t> playerOfAgent, activeHeroOfAgent;  // agent -> player, agent -> hero id
  std::vector<uint32_t>       teams;                               // first party of each team (0: none yet)
  std::map<uint32_t, PartySelection> selection;                    // roster party id -> its selection
  std::vector<std::string>    calls;
  std::vector<uint32_t>       colorAsked;
};
World& W() {
  static World w;
  return w;
}
void Call(const std::string& s) { W().calls.push_back(s); }
std::string Str(uint32_t v) { return std::to_string(v); }
}  // namespace

// ---- the clock ----
uint32_t TimeGetMs() { return W().now; }

// ---- the party client ----
uint32_t PartyCliGetOwnPartyId() { return W().ownParty; }
bool     PartyCliIsLeader() { return W().leader; }
bool     PartyCliIsEnterLocked() { return W().locked; }
bool     PartyCliIsEnteringMission() { return W().entering; }
bool     PartyCliIsWaiting() { return W().waiting; }
bool     PartyCliGetMissionMode() { return W().mode != 0; }
uint32_t PartyCliGetPlayerCount(uint32_t party) { return party ? 0 : W().players; }
uint32_t PartyCliGetHeroCount(uint32_t party) { return party ? 0 : W().heroes; }
uint32_t PartyCliGetHenchmanCount(uint32_t party) { return party ? 0 : W().henchmen; }
uint32_t PartyCliGetBattleValue(uint32_t) { return 0; }
const PartyPlayer* PartyCliGetPlayerEntry(uint32_t, uint32_t) { return nullptr; }
bool PartyCliFindPlayer(uint32_t, uint32_t, uint32_t*) { return false; }
bool PartyCliFindHenchman(uint32_t, uint32_t, uint32_t*) { return false; }
bool PartyCliIsPlayerOfLinkedParty2(uint32_t) { return false; }
void PartyCliSetMissionMode(uint32_t mode) { Call("SetMissionMode " + Str(mode)); }
void PartyCliKickHenchman(uint32_t agent) { Call("KickHenchman " + Str(agent)); }
void PartyCliKickPlayer(uint32_t player) { Call("KickPlayer " + Str(player)); }
void PartyCliLinkedParty1Answer1(uint32_t party) { Call("Accept " + Str(party)); }
void PartyCliLinkedParty1Answer2(uint32_t party) { Call("Decline " + Str(party)); }
void PartyCliLinkedParty2Action(uint32_t party) { Call("CancelInvite " + Str(party)); }
void PartyCliLeaveParty() { Call("Leave"); }
void PartyCliInviteByName(const wchar_t* name) {
  std::string s;
  for (const wchar_t* c = name; *c; ++c)
    s += (char)*c;
  Call("InviteByName " + s);
}
void PartyCliAddHenchman(uint32_t agent) { Call("InviteAgent " + Str(agent)); }
void PartyCliInvitePlayer(uint32_t player) { Call("InvitePlayer " + Str(player)); }
void PartyCliEnterMission() { Call("EnterMission"); }
void PartyCliCancelEnterMission() { Call("CancelEnterMission"); }
void PartyCliStartMission(uint32_t mission, uint32_t value, uint32_t byte) {
  Call("StartMission " + Str(mission) + " " + Str(value) + " " + Str(byte));
}
void PartyCliStatusPaneRequest() { Call("CancelWaiting"); }
void PartyCliRequestFormation() { Call("RequestMissionList"); }
void PartyCliJoinBattleByTournament(uint32_t key) { Call("EnterListed " + Str(key)); }
void PartyCliAcceptRedirect() { Call("Redirect"); }

// ---- the character client, agent view and start menu ----
void     CharCliKickHero(uint32_t hero) { Call("KickHero " + Str(hero)); }
const CharCliActiveHero* CharCliGetActiveHero(uint32_t agent) {
  static CharCliActiveHero hero;
  auto it = W().activeHeroOfAgent.find(agent);
  if (it == W().activeHeroOfAgent.end())
    return nullptr;
  hero       = CharCliActiveHero{};
  hero.hero  = it->second;
  hero.agent = agent;
  return &hero;
}
uint32_t       CharCliGetValue111() { return W().modeFlag; }
uint32_t       CharCliGetPlayerAgent(uint32_t player) { return player + 1000; }
const wchar_t* CharCliGetPlayerName(uint32_t player) { return player == 77 ? nullptr : TextEncode(3000 + player); }
const wchar_t* CharCliGetCharacterName(uint32_t agent) { return TextEncode(4000 + agent); }
const CharCliClassRecord* CharCliGetClassRecord(uint32_t agent) {
  static CharCliClassRecord recruitable = {0x10, 0, 0, 0, 0, 0, 0};
  return agent >= 500 && agent < 600 ? &recruitable : nullptr;
}
uint32_t AvGetPlayerId(uint32_t agent) {
  auto it = W().playerOfAgent.find(agent);
  return it == W().playerOfAgent.end() ? 0 : it->second;
}
uint32_t AvGetTarget() { return W().target; }
bool     StartMenuItemIsAvailable(uint32_t item) { return item == PT_START_MENU_SEARCH && W().searchAvailable; }

// ---- the mission client and tables ----
uint32_t       MissionCliGetPlayerId() { return W().ownPlayer; }
bool           MissionCliIsObserver() { return W().observer; }
uint32_t       MissionCliGetMissionId() { return 5; }
uint32_t       MissionCliGetMissionFlags() { return W().missionFlags; }
uint32_t       MissionCliGetMissionKind() { return W().missionKind; }
uint32_t       MissionCliGetMap() { return W().map; }
const wchar_t* MissionCliTeamGetPartyName(uint32_t party) { return party ? TextEncode(8000 + party) : nullptr; }
uint32_t       MissionCliPartyGetRank(uint32_t) { return 0; }
uint32_t       MissionCliPartyGetColor(uint32_t party) {
  W().colorAsked.push_back(party);
  return party % 7 + 1;
}
const uint32_t* MissionCliPartyGetTabard(uint32_t) { return nullptr; }
void            MissionCliTeamListTokens(CArray<uint32_t>* tokens) {
  for (uint32_t i = 0; i < W().teams.size(); ++i)
    tokens->Add(i + 1);
}
uint32_t MissionCliTeamGetParty(uint32_t token, uint32_t n) {
  return n == 0 && token >= 1 && token <= W().teams.size() ? W().teams[token - 1] : 0;
}
uint32_t GcApiGetTerritory() { return 0; }
const ConstMission* ConstMissionFind(uint32_t) {
  static ConstMission row;
  row                 = ConstMission{};
  row.flags           = W().missionFlags;
  row.type            = W().missionKind;
  row.minPartySize    = W().minSize;
  row.maxPartySize    = W().maxSize;
  row.maxPartySizeAlt = W().maxPlayers;
  row.name            = 9100;
  return &row;
}
uint32_t       ConstColorGetArgb(uint32_t color) { return 0xFF000000u | color; }
void           ConstColorGetFillParams(uint32_t, ConstColorShift* shift) { *shift = ConstColorShift{}; }
uint32_t       ConstGuildGetEmblem(uint32_t) { return 0; }
const wchar_t* ConstKeyGetInfoChecked(uint32_t) { return TextEncode(1); }

// ---- neighbouring frames ----
namespace {
std::map<FrameId, std::wstring> s_tips;
}  // namespace
int UiTipTextProc(const FrameMsgHdr* hdr, void* data, void* result) { return FrameCallNextProc(hdr, data, result); }
// The game edit box: the engine's.
int GmCtlEditProc(const FrameMsgHdr* hdr, void* data, void* result) {
  if (hdr->msgId == FRAME_MSG_QUERY_BASE) {
    *static_cast<FrameBaseQuery*>(data)->baseProc = CtlEditProc;
    return 1;
  }
  return FrameCallNextProc(hdr, data, result);
}
// The roster: answers the selection the test set for its party (its
// incoming-only form under party 0xFFFF).
int PtRosterProc(const FrameMsgHdr* hdr, void* data, void* result) {
  switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
      const auto* c = static_cast<const FrameCreateRecord*>(data);
      uint32_t    party = c ? (uint32_t)c->createParam : 0;
      if (FrameTestStyles(hdr->frameId, ROSTER_STYLE_INCOMING_INVITES_ONLY))
        party = 0xFFFF;
      FrameSetUserData(hdr->frameId, party);
      return 1;
    }
    case PT_ROSTER_MSG_SELECTION:
      *static_cast<PartySelection*>(result) = W().selection[FrameGetUserData(hdr->frameId)];
      return 1;
    case PT_ROSTER_MSG_DIRTY:
      *static_cast<uint32_t*>(result) = 1;
      return 1;
    case FRAME_MSG_MEASURE: {
      auto* m = static_cast<FrameMeasureRecord*>(data);
      if (m && m->size) {
        m->size[0] = m->availWidth;
        m->size[1] = 120;
      }
      return 1;
    }
    default:
      break;
  }
  return FrameCallNextProc(hdr, data, result);
}

namespace {
struct Note {
  uint32_t id, value;
};
std::vector<Note> s_notes;
// The missions of each mission list notified, read as the mission
// selection reads its parameter.
std::vector<std::vector<uint32_t>> s_lists;
int ParentProc(const FrameMsgHdr* hdr, void* data, void* result) {
  if (hdr->msgId == FRAME_MSG_CHILD_NOTIFY) {
    const auto* n = static_cast<const FrameNotifyRecord*>(data);
    if (n->notifyId >= FRAME_NOTIFY_EX)
      s_notes.push_back(Note{n->notifyId, n->value});
    if (n->notifyId == PT_FORM_NOTIFY_LIST && n->data) {
      const auto* p = static_cast<const SkdlgMissionParam*>(n->data);
      s_lists.emplace_back(p->missions, p->missions + p->missionCount);
      EXPECT_EQ(p->foeCount, 0u);
    }
    return 1;
  }
  return FrameCallNextProc(hdr, data, result);
}

// A window's title as decoded, and a coded title decoded the same way.
std::wstring Title(FrameId w) {
  TextDouble::CompleteAll();
  const wchar_t* t = FrameGetTitle(w);
  return t ? std::wstring(t) : std::wstring();
}
std::wstring Expected(FrameId root, const wchar_t* coded) {
  const FrameId ref = FrameCreate(root, 0, 96, nullptr, 0, nullptr);
  FrameSetTitle(ref, coded);
  std::wstring title = Title(ref);
  FrameDestroy(ref);
  return title;
}

int Raw(FrameId f, uint32_t msg, void* data, void* result) { return IFrame::Send(IFrame::Get(f), msg, data, result); }

// The roster a view holds.
FrameId RosterIn(FrameId view) {
  FrameId page = 0;
  FrameSendMessage(view, CTL_VIEW_MSG_GET_PAGE, nullptr, &page);
  return page;
}

class PartyFormation : public ::testing::Test {
 protected:
  void SetUp() override {
    W() = World();
    s_notes.clear();
    s_lists.clear();
    m_root   = gmframes::Start(&m_prop);
    m_parent = FrameCreate(m_root, 0, 1, ParentProc, 0, nullptr);
    FrameSetRectOrigin(m_parent, FramePoint{0, 0}, FramePoint{400, 450});
  }
  void TearDown() override { gmframes::Stop(m_prop); }

  FrameId Make(FrameProc proc, uintptr_t param = 0) {
    FrameId f = FrameCreate(m_parent, 0x300, 5, proc, param, nullptr);
    FrameSetRectOrigin(f, FramePoint{0, 0}, FramePoint{300, 400});
    return f;
  }
  void Click(FrameId button) { FrameSendMessage(button, CTL_BTN_MSG_CLICK, nullptr, nullptr); }
  std::vector<std::string> Sent() {
    std::vector<std::string> c = W().calls;
    W().calls.clear();
    return c;
  }

  PropContext* m_prop = nullptr;
  FrameId      m_root = 0, m_parent = 0;
};
using Calls = std::vector<std::string>;

TEST_F(PartyFormation, RemoveButtonFollowsTheSelectionAndRefusesAHeroGone) {
  const FrameId remove = Make(PtButtonProc, PARTY_BUTTON_REMOVE);
  ASSERT_TRUE(remove);
  EXPECT_FALSE(FrameIsEnabled(remove));
  // The leader selects an outgoing invitation: enabled, and pressing cancels it.
  PartySelection sel = {MEMBER_TYPE_INVITE_OUT, 1, 45};
  FrameSendMessage(remove, PT_BUTTON_MSG_SELECTION, &sel, nullptr);
  EXPECT_TRUE(FrameIsEnabled(remove));
  Click(remove);
  EXPECT_EQ(Sent(), (Calls{"CancelInvite 45"}));
  EXPECT_FALSE(FrameIsEnabled(remove));  // the copy of the selection is cleared
  Click(remove);
  EXPECT_EQ(Sent(), Calls{});
  // Player, henchman and the own hero (agent 300 = hero 9).
  W().activeHeroOfAgent[300] = 9;
  for (PartySelection s : {PartySelection{MEMBER_TYPE_PLAYER, 1, 30}, PartySelection{MEMBER_TYPE_HENCHMAN, 1, 500},
                           PartySelection{MEMBER_TYPE_HERO, 1, 21u << 16 | 300}}) {
    FrameSendMessage(remove, PT_BUTTON_MSG_SELECTION, &s, nullptr);
    FrameSendMessage(remove, PT_BUTTON_MSG_ACTIVATE, nullptr, nullptr);
  }
  EXPECT_EQ(Sent(), (Calls{"KickPlayer 30", "KickHenchman 500", "KickHero 9"}));
  // The server dismissed the hero after it was selected: refused, nothing sent.
  sel = {MEMBER_TYPE_HERO, 1, 21u << 16 | 301};
  FrameSendMessage(remove, PT_BUTTON_MSG_SELECTION, &sel, nullptr);
  EXPECT_TRUE(FrameIsEnabled(remove));
  Click(remove);
  EXPECT_EQ(Sent(), Calls{});
  // Each activation told the parent first.
  uint32_t activations = 0;
  for (const Note& n : s_notes)
    activations += n.id == PT_BUTTON_NOTIFY_ACTIVATE;
  EXPECT_EQ(activations, 5u);  // not the press of the disabled button
}

TEST_F(PartyFormation, LeaveButtonFromTwoMembersDismissesTheHeroes) {
  const FrameId leave = Make(PtButtonProc, PARTY_BUTTON_LEAVE);
  EXPECT_FALSE(FrameIsShown(leave));
  W().henchmen = 1;
  FrameBroadcastMessage(UI_MSG_PARTY_HENCHMAN_ADD, nullptr, nullptr);
  EXPECT_TRUE(FrameIsShown(leave));
  Click(leave);
  EXPECT_EQ(Sent(), (Calls{"Leave", "KickHero " + Str(HEROES)}));
  W().locked = true;
  FrameBroadcastMessage(UI_MSG_PARTY_LOCK, nullptr, nullptr);
  EXPECT_FALSE(FrameIsShown(leave));
}

TEST_F(PartyFormation, JoinPanelAnswersTheSelectedInvitationOnly) {
  W().selection[0xFFFF] = PartySelection{MEMBER_TYPE_INVITE_IN, 1, 44};
  const FrameId join    = Make(PtJoinProc);
  const FrameId accept = FrameGetChild(join, PT_JOIN_CHILD_ACCEPT), decline = FrameGetChild(join, PT_JOIN_CHILD_DECLINE);
  ASSERT_TRUE(accept && decline);
  EXPECT_TRUE(FrameIsEnabled(accept));
  Click(accept);
  EXPECT_EQ(Sent(), (Calls{"Accept 44"}));
  EXPECT_FALSE(FrameIsEnabled(accept));
  EXPECT_FALSE(FrameIsEnabled(decline));
  // The last invitation went: the roster reports the cleared selection.
  W().selection[0xFFFF] = PartySelection{0, 0, 0};
  const FrameId  roster = RosterIn(FrameGetChild(join, PT_JOIN_CHILD_VIEW));
  PartySelection none   = {0, 0, 0};
  FrameNotify(roster, PT_NOTIFY_SELECT, 0, &none);
  FrameNotify(roster, PT_ROSTER_NOTIFY_COUNT, 0, nullptr);
  EXPECT_TRUE(FrameIsShown(accept));
  EXPECT_FALSE(FrameIsEnabled(accept));
  EXPECT_FALSE(FrameIsEnabled(decline));
  Click(decline);
  EXPECT_EQ(Sent(), Calls{});
  EXPECT_EQ(s_notes.back().id, (uint32_t)PT_JOIN_NOTIFY_COUNT);
  EXPECT_EQ(s_notes.back().value, 0u);
  // Not the leader: no buttons.
  W().leader = false;
  FrameBroadcastMessage(UI_MSG_PARTY_LEADER, nullptr, nullptr);
  EXPECT_FALSE(FrameIsShown(accept));
}

TEST_F(PartyFormation, ChildrenByMissionAndStartMenu) {
  struct Case {
    uint32_t kind, flags;
    bool     search;
    uint32_t modeFlag;
  } cases[] = {{0, 0, true, 1}, {3, 0, false, 0}, {0, 0x80000, true, 0}, {9, 0x1000000, false, 1}};
  for (const Case& c : cases) {
    W().missionKind     = c.kind;
    W().missionFlags    = c.flags;
    W().searchAvailable = c.search;
    W().modeFlag        = c.modeFlag;
    const FrameId panel = Make(PtFormationProc);
    const uint32_t want = PtFormationChildrenOf(PtIsFormationMissionOf(c.kind, c.flags), PtCanFormPartyOf(c.flags),
                                                c.search, c.modeFlag != 0);
    uint32_t have = 0;
    for (uint32_t code = 0; code < 12; ++code)
      if (FrameGetChild(panel, (int32_t)code))
        have |= 1u << code;
    EXPECT_EQ(have, want) << c.kind << " " << c.flags;
    uint32_t placement = 0;
    FrameSendMessage(panel, PT_FORM_MSG_PLACEMENT, nullptr, &placement);
    EXPECT_EQ(placement, PtCanFormPartyOf(c.flags) ? 2u : 3u);
    FrameDestroy(panel);
  }
  // The mode selector follows the character client's flag.
  W()           = World();
  const FrameId panel = Make(PtFormationProc);
  EXPECT_FALSE(FrameGetChild(panel, PT_FORM_CHILD_MODE));
  W().modeFlag = 1;
  FrameBroadcastMessage(0x10000035, nullptr, nullptr);
  const FrameId mode = FrameGetChild(panel, PT_FORM_CHILD_MODE);
  ASSERT_TRUE(mode);
  FrameMouseMsg press = {0, 0, 1, 1, 1, 1, 0};
  Raw(FrameGetChild(mode, PT_MODE_CHILD_MODE1), FRAME_MSG_MOUSE_DOWN, &press, nullptr);
  EXPECT_EQ(Sent(), (Calls{"SetMissionMode 1"}));
  W().modeFlag = 0;
  FrameBroadcastMessage(0x10000035, nullptr, nullptr);
  EXPECT_FALSE(FrameGetChild(panel, PT_FORM_CHILD_MODE));
}

TEST_F(PartyFormation, InvitationsByNameOrTargetWithTheThrottle) {
  W().playerOfAgent[1030] = 30;
  W().target              = 1030;
  const FrameId panel     = Make(PtFormationProc);
  const FrameId invite    = FrameGetChild(panel, PT_FORM_CHILD_INVITE);
  ASSERT_TRUE(invite);
  const FrameId button = FrameGetChild(invite, PT_INVITE_CHILD_BUTTON), edit = FrameGetChild(invite, PT_INVITE_CHILD_EDIT);
  ASSERT_TRUE(button && edit);
  EXPECT_TRUE(FrameIsShown(edit));
  EXPECT_TRUE(FrameIsEnabled(button));
  // The target: a player.
  FrameSendMessage(button, PT_BUTTON_MSG_ACTIVATE, nullptr, nullptr);
  EXPECT_EQ(Sent(), (Calls{"InvitePlayer 30"}));
  // Typed text wins; 999 ms later nothing goes, 1,000 ms later it does.
  CtlEditSetTextEx(edit, L"Bram");
  W().now += 999;
  FrameSendMessage(button, PT_BUTTON_MSG_ACTIVATE, nullptr, nullptr);
  EXPECT_EQ(Sent(), Calls{});
  W().now += 1;
  FrameNotify(edit, CTL_EDIT_NOTIFY_ENTER, 0, nullptr);  // Enter presses the button
  EXPECT_EQ(Sent(), (Calls{"InviteByName Bram"}));
  // A recruitable agent as the new target (the throttle starts afresh).
  CtlEditSetTextEx(edit, L"");
  W().target       = 520;
  uint32_t word[6] = {520, 1, 0, 0, 0, 0};
  FrameBroadcastMessage(AV_MSG_TARGET, word, nullptr);
  FrameSendMessage(button, PT_BUTTON_MSG_ACTIVATE, nullptr, nullptr);
  EXPECT_EQ(Sent(), (Calls{"InviteAgent 520"}));
  // No target and no text: the button is disabled and nothing goes.
  W().target = 0;
  word[0]    = 0;
  FrameBroadcastMessage(AV_MSG_TARGET, word, nullptr);
  EXPECT_FALSE(FrameIsEnabled(button));
  W().now += 5000;
  FrameSendMessage(button, PT_BUTTON_MSG_ACTIVATE, nullptr, nullptr);
  EXPECT_EQ(Sent(), Calls{});
  // A full party cannot invite; in a guild hall it can.
  W().players = 8;
  FrameBroadcastMessage(UI_MSG_PARTY_LEADER, nullptr, nullptr);
  EXPECT_FALSE(FrameIsShown(edit));
  W().missionKind = PT_MISSION_KIND_GUILD_HALL;
  FrameBroadcastMessage(UI_MSG_PARTY_LEADER, nullptr, nullptr);
  EXPECT_TRUE(FrameIsShown(edit));
}

TEST_F(PartyFormation, EnterButtonRequestsAndDialogs) {
  W().missionFlags = 0x100;
  W().minSize      = 4;
  const FrameId panel = Make(PtFormationProc);
  const FrameId enter = FrameGetChild(panel, PT_FORM_CHILD_ENTER);
  ASSERT_TRUE(enter);
  // Under strength: asks first; its confirmation enters with the flag.
  Click(enter);
  EXPECT_EQ(Sent(), Calls{});
  const FrameId confirm = FrameGetChild(panel, PT_FORM_CHILD_CONFIRM);
  ASSERT_TRUE(confirm);
  FrameNotify(confirm, DLG_MSG_NOTIFY_YES, 0, nullptr);
  EXPECT_EQ(Sent(), (Calls{"StartMission " + Str(MISSION_NONE) + " 0 1"}));
  EXPECT_FALSE(FrameIsEnabled(enter));  // a request is out
  FrameBroadcastMessage(UI_MSG_PARTY_NOTICE, nullptr, nullptr);
  EXPECT_TRUE(FrameIsEnabled(enter));
  // A mission of the server's list: 877 refused, 12 asked for.
  uint32_t enterMsg[2] = {MISSION_NONE, 3};
  FrameSendMessage(panel, PT_FORM_MSG_ENTER, enterMsg, nullptr);
  EXPECT_EQ(Sent(), Calls{});
  EXPECT_TRUE(FrameIsEnabled(enter));
  enterMsg[0] = 12;
  FrameSendMessage(panel, PT_FORM_MSG_ENTER, enterMsg, nullptr);
  EXPECT_EQ(Sent(), (Calls{"StartMission 12 3 0"}));
  // A refusal with its text opens the error dialog; kind 8 does not.
  PartyMsgJoinNotice notice = {42, PARTY_JOIN_NOTICE, TextEncode(2540)};
  FrameBroadcastMessage(UI_MSG_PARTY_JOIN_NOTICE, &notice, nullptr);
  EXPECT_FALSE(FrameGetChild(panel, PT_FORM_CHILD_ERROR));
  notice.second = 0;
  FrameBroadcastMessage(UI_MSG_PARTY_JOIN_NOTICE, &notice, nullptr);
  const FrameId error = FrameGetChild(panel, PT_FORM_CHILD_ERROR);
  ASSERT_TRUE(error);
  FrameNotify(error, DLG_MSG_NOTIFY_YES, 0, nullptr);
  EXPECT_EQ(Sent(), (Calls{"StartMission " + Str(MISSION_NONE) + " 0 0"}));
  // In a guild hall outpost: enter and cancel entering.
  FrameDestroy(panel);
  W()             = World();
  W().missionKind = PT_MISSION_KIND_GUILD_HALL;
  const FrameId hall = Make(PtFormationProc);
  Click(FrameGetChild(hall, PT_FORM_CHILD_ENTER));
  W().entering = true;
  FrameBroadcastMessage(UI_MSG_PARTY_NOTICE, nullptr, nullptr);
  Click(FrameGetChild(hall, PT_FORM_CHILD_ENTER));
  EXPECT_EQ(Sent(), (Calls{"EnterMission", "CancelEnterMission"}));
  // The mission list: asked for, then the waiting bit holds the button.
  FrameDestroy(hall);
  W()              = World();
  W().missionFlags = 0x100000;
  const FrameId listed = Make(PtFormationProc);
  Click(FrameGetChild(listed, PT_FORM_CHILD_ENTER));
  EXPECT_EQ(Sent(), (Calls{"RequestMissionList"}));
  EXPECT_FALSE(FrameIsEnabled(FrameGetChild(listed, PT_FORM_CHILD_ENTER)));
  // The lists the party client names (its list of mission ids) reach the
  // parent as the mission selection's parameter: the missions and their count.
  CArray<uint32_t> ids(4);
  ids.Add(10);
  ids.Add(11);
  FrameBroadcastMessage(UI_MSG_PARTY_FORMATION, &ids, nullptr);
  EXPECT_EQ(s_lists, (std::vector<std::vector<uint32_t>>{{10, 11}}));
  uint32_t off = 0;
  FrameSendMessage(listed, PT_FORM_MSG_WAITING, &off, nullptr);
  EXPECT_TRUE(FrameIsEnabled(FrameGetChild(listed, PT_FORM_CHILD_ENTER)));
}

// The party window is made by the game view; here under a plain parent.
FrameId Window(FrameId parent) {
  FrameId w = FrameCreate(parent, 32, 89, PtFrameProc, 0, L"Party");
  if (w)
    FrameSetRectOrigin(w, FramePoint{10, 10}, FramePoint{250, 300});
  return w;
}

TEST_F(PartyFormation, WindowContentTitleAndTintBySituation) {
  // An outpost with formation: the panel and the size title.
  FrameId w = Window(m_parent);
  ASSERT_TRUE(w);
  EXPECT_TRUE(FrameGetChild(w, PT_FRAME_CHILD_FORMATION));
  EXPECT_FALSE(FrameGetChild(w, PT_FRAME_CHILD_VIEW));
  EXPECT_EQ(Title(w), Expected(m_root, TextEncodeF(52068, 1, 1, 2, 8, 0)));
  FrameDestroy(w);
  // In a game before the server names the party: the roster, no tint.
  W().map = MISSION_MAP_GAME;
  w       = Window(m_parent);
  EXPECT_TRUE(FrameGetChild(w, PT_FRAME_CHILD_VIEW));
  EXPECT_EQ(W().colorAsked, std::vector<uint32_t>{});
  FrameDestroy(w);
  W().ownParty = 5;
  w            = Window(m_parent);
  EXPECT_EQ(W().colorAsked, std::vector<uint32_t>{5});
  FrameDestroy(w);
  // Observing: teams without a party yet are left out; the first party's
  // roster shows; choosing another retitles and recolours.
  W().observer   = true;
  W().teams      = {0, 31, 32};
  W().colorAsked.clear();
  w = Window(m_parent);
  const FrameId observe = FrameGetChild(w, PT_FRAME_CHILD_OBSERVE);
  ASSERT_TRUE(observe);
  const FrameId sw = FrameGetChild(observe, PT_OBSERVE_CHILD_SWITCH);
  EXPECT_FALSE(FrameGetChild(sw, 1));
  EXPECT_TRUE(FrameGetChild(sw, 32) && FrameGetChild(sw, 33) && FrameGetChild(sw, 0));
  EXPECT_EQ(FrameGetUserData(observe), 31u);
  EXPECT_EQ(Title(w), Expected(m_root, TextEncode(8031)));
  W().colorAsked.clear();
  Click(FrameGetChild(sw, 33));
  EXPECT_EQ(FrameGetUserData(observe), 32u);
  EXPECT_EQ(FrameGetUserData(RosterIn(FrameGetChild(observe, PT_OBSERVE_CHILD_VIEW))), 32u);
  EXPECT_EQ(Title(w), Expected(m_root, TextEncode(8032)));
  EXPECT_FALSE(W().colorAsked.empty());
  EXPECT_EQ(W().colorAsked.back(), 32u);
  // The game view's choice (window message 72) reaches the switch.
  uint32_t pick = 31;
  FrameSendMessage(w, 72, &pick, nullptr);
  EXPECT_EQ(FrameGetUserData(observe), 31u);
  EXPECT_EQ(Title(w), Expected(m_root, TextEncode(8031)));
  FrameDestroy(w);
  // No team has a party yet: no roster.
  W().teams = {0, 0};
  w         = Window(m_parent);
  EXPECT_FALSE(FrameGetChild(FrameGetChild(w, PT_FRAME_CHILD_OBSERVE), PT_OBSERVE_CHILD_VIEW));
  EXPECT_EQ(Title(w), Expected(m_root, TextEncode(PT_TEXT_PARTY)));
}

TEST_F(PartyFormation, RedirectButtonForTheLeaderOnly) {
  FrameId d = FrameCreate(m_parent, 0, 90, PtRedirectProc, 0, L"DlgRedirect");
  ASSERT_TRUE(d);
  EXPECT_TRUE(FrameIsShown(FrameGetChild(d, 0)));
  Click(FrameGetChild(d, 0));
  EXPECT_EQ(Sent(), (Calls{"Redirect"}));
  W().leader = false;
  FrameBroadcastMessage(UI_MSG_PARTY_LEADER, nullptr, nullptr);
  EXPECT_FALSE(FrameIsShown(FrameGetChild(d, 0)));
}

}  // namespace
