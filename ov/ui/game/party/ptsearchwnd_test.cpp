// The minion roster, the battle guide and the party search window on the
// frame system over the recording graphics back end. The clients, the team
// agent row, the game edit box and the game context are doubles in this
// file; what the frames ask of the clients is recorded as calls.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "base/rtl/propctx.h"
#include "engine/controls/controls.h"
#include "engine/dialog/dlgmsg.h"
#include "engine/frame/frame.h"
#include "engine/frame/frameint.h"
#include "engine/text/text.h"
#include "ov/char/charcli.h"
#include "ov/char/cli/charentry.h"
#include "ov/char/cli/charhero.h"
#include "ov/char/cli/charrequest.h"
#include "ov/char/cli/charstat.h"
#include "ov/chat/chatcli.h"
#include "ov/lang/lang.h"
#include "ov/net/cli/gcsession.h"
#include "ov/pref/pref.h"
#include "ov/ui/game/gmposseroster.h"
#include "ov/const/const.h"
#include "ov/mission/missioncli.h"
#include "ov/party/partycli.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/game/gmapi.h"
#include "ov/ui/game/gmwindows.h"
#include "ov/ui/game/party/ptsearchrules.h"
#include "ov/ui/game/party/ptsearchwnd.h"
#include "ov/ui/game/party/ptwnd.h"
#include "ov/ui/game/testing/gmframes.h"

namespace {
struct World {
  uint32_t                     kind = PT_BATTLE_KIND_GUILD_HALL;
  std::vector<uint32_t>        minions;             // own party's team agents
  std::map<uint32_t, uint32_t> flags;               // agent -> monster flags
  std::vector<PartyBattle>     battles;             // index = position + 1
  std::map<uint32_t, MissionCliTournament*> tourns;  // id -> record
  std::vector<std::string>     calls;
  std::vector<uint32_t>        broadcasts;
};
World& W() {
  static World w;
  return w;
}
void        Call(const std::string& s) { W().calls.push_back(s); }
std::string Str(uint32_t v) { return std::to_string(v); }
GmContext   s_context;
}  // namespace

// ---- the clients ----
uint32_t        PartyCliGetMinionCount(uint32_t party) { return party ? 0 : (uint32_t)W().minions.size(); }
const uint32_t* PartyCliGetMinionEntry(uint32_t party, uint32_t i) {
  return !party && i < W().minions.size() ? &W().minions[i] : nullptr;
}
const PartyBattle* PartyCliGetBattle(uint32_t index) {
  return index && index <= W().battles.size() ? &W().battles[index - 1] : nullptr;
}
const PartyBattle* PartyCliEnumBattles(uint32_t* index) {
  while (*index < W().battles.size()) {
    const PartyBattle* b = &W().battles[(*index)++];
    if (b->index)
      return b;
  }
  return nullptr;
}
void PartyCliJoinBattle(uint32_t index, const wchar_t* text) {
  std::string s;
  for (const wchar_t* c = text; *c; ++c)
    s += (char)*c;
  Call("JoinBattle " + Str(index) + " '" + s + "'");
}
void PartyCliCancelEnterMission() { Call("CancelEnterMission"); }
const CharCliClassRecord* CharCliGetClassRecord(uint32_t agent) {
  static CharCliClassRecord rec;
  auto it = W().flags.find(agent);
  if (it == W().flags.end())
    return nullptr;
  rec       = CharCliClassRecord{};
  rec.flags = it->second;
  return &rec;
}
uint32_t MissionCliGetMissionKind() { return W().kind; }
const MissionCliTournament* MissionCliGetTournament(uint32_t id) {
  auto it = W().tourns.find(id);
  return it == W().tourns.end() ? nullptr : it->second;
}
uint32_t   ConstTournamentGetTicketName(uint32_t type) { return 7000 + type; }
GmContext* GmContextGet() { return &s_context; }

// What the party utilities ask, answered for an own party of one.
uint32_t           PartyCliGetPlayerCount(uint32_t party) { return party ? 0 : 1; }
uint32_t           PartyCliGetHeroCount(uint32_t) { return 0; }
uint32_t           PartyCliGetHenchmanCount(uint32_t) { return 0; }
uint32_t           PartyCliGetBattleValue(uint32_t) { return 0; }
const PartyPlayer* PartyCliGetPlayerEntry(uint32_t, uint32_t) { return nullptr; }
bool               PartyCliFindPlayer(uint32_t, uint32_t, uint32_t*) { return false; }
bool               PartyCliFindHenchman(uint32_t, uint32_t, uint32_t*) { return false; }
bool               PartyCliIsPlayerOfLinkedParty2(uint32_t) { return false; }
uint32_t           AvGetPlayerId(uint32_t) { return 0; }
const wchar_t*     CharCliGetPlayerName(uint32_t) { return nullptr; }
uint32_t           MissionCliGetMap() { return MISSION_MAP_OUTPOST; }
uint32_t           MissionCliGetMissionFlags() { return 0; }
uint32_t           MissionCliPartyGetRank(uint32_t) { return 0; }
const wchar_t*     MissionCliTeamGetPartyName(uint32_t) { return nullptr; }
// The selection highlight and the panel border: plain frames.
int GmCtlSelectionProc(const FrameMsgHdr* hdr, void* data, void* result) {
  return FrameCallNextProc(hdr, data, result);
}
int UiCtlPanelBorderProc(const FrameMsgHdr* hdr, void* data, void* result) {
  return FrameCallNextProc(hdr, data, result);
}

// The party window's sizing, which the minion window shares.
void PtFrameUpdateSize(FrameId) { Call("UpdateSize"); }

// The team agent row: a plain frame of its agent.
int PtTeamAgentProc(const FrameMsgHdr* hdr, void* data, void* result) {
  if (hdr->msgId == FRAME_MSG_MEASURE) {
    auto* m = static_cast<FrameMeasureRecord*>(data);
    if (m && m->size) {
      m->size[0] = m->availWidth;
      m->size[1] = 20;
    }
    return 1;
  }
  return FrameCallNextProc(hdr, data, result);
}

namespace {
std::vector<uint32_t> s_notes;
int ParentProc(const FrameMsgHdr* hdr, void* data, void* result) {
  if (hdr->msgId == FRAME_MSG_CHILD_NOTIFY) {
    const auto* n = static_cast<const FrameNotifyRecord*>(data);
    if (n->notifyId >= FRAME_NOTIFY_EX)
      s_notes.push_back(n->notifyId);
    return 1;
  }
  if (hdr->msgId == 0x10000187 && data)
    W().broadcasts.push_back(*static_cast<const uint32_t*>(data));
  return FrameCallNextProc(hdr, data, result);
}

class PartySearchFrames : public ::testing::Test {
 protected:
  void SetUp() override {
    W() = World();
    s_notes.clear();
    s_context.partyBattleKind = GM_CONTEXT_BATTLE_KIND_DEFAULT;
    s_context.battleListA.Clear();
    s_context.battleListB.Clear();
    m_root   = gmframes::Start(&m_prop);
    m_parent = FrameCreate(m_root, 0, 1, ParentProc, 0, nullptr);
    FrameRegisterMessage(m_parent, 0x10000187);
    FrameSetRectOrigin(m_parent, FramePoint{0, 0}, FramePoint{600, 450});
  }
  void TearDown() override { gmframes::Stop(m_prop); }

  FrameId Make(FrameProc proc, uint32_t styles = 0x300, uintptr_t param = 0) {
    FrameId f = FrameCreate(m_parent, styles, 5, proc, param, nullptr);
    if (f)
      FrameSetRectOrigin(f, FramePoint{0, 0}, FramePoint{500, 400});
    return f;
  }
  std::vector<std::string> Sent() {
    std::vector<std::string> c = W().calls;
    W().calls.clear();
    return c;
  }
  static void Agent(uint32_t party, uint32_t agent) {
    const PartyMsgMinion m = {party, &agent};
    FrameBroadcastMessage(UI_MSG_PARTY_MINION_ADD, const_cast<PartyMsgMinion*>(&m), nullptr);
  }
  static void AgentGone(uint32_t party, uint32_t agent) {
    PartyMsgIds m = {party, agent};
    FrameBroadcastMessage(UI_MSG_PARTY_MINION_REMOVE, &m, nullptr);
  }
  static uint32_t Rows(FrameId roster, int32_t list) {
    const FrameId l = FrameGetChild(roster, list);
    uint32_t      n = 0;
    for (FrameId c = l ? FrameGetRelative(l, FRAME_REL_CHILD_FIRST, 0) : 0; c; c = FrameGetRelative(l, FRAME_REL_CHILD_NEXT, c))
      ++n;
    return n;
  }
  static bool Shown(FrameId roster, int32_t code) {
    const FrameId f = FrameGetChild(roster, code);
    return f && FrameIsShown(f);
  }

  PropContext* m_prop = nullptr;
  FrameId      m_root = 0, m_parent = 0;
};
using Calls = std::vector<std::string>;

// Groups by monster flags, headers with their lists; an agent reported
// twice is listed once; a removal finds the agent wherever it is, even
// after its flags changed or went.
TEST_F(PartySearchFrames, MinionRosterGroupsDuplicatesAndRemovals) {
  W().flags     = {{10, 0x100}, {11, 0x4000}, {12, 0x100}, {13, 0x200}, {14, 0x500}};
  W().minions   = {10, 11};
  const FrameId r = Make(PtMinionRosterProc);
  ASSERT_TRUE(r);
  EXPECT_EQ(Rows(r, 1), 1u);
  EXPECT_EQ(Rows(r, 2), 1u);
  EXPECT_TRUE(Shown(r, 4));
  EXPECT_TRUE(Shown(r, 5));
  Agent(0, 12);
  Agent(0, 12);  // reported twice
  Agent(0, 13);  // neither group
  Agent(7, 14);  // another party
  EXPECT_EQ(Rows(r, 1), 2u);
  uint32_t changed = 0;
  FrameSendMessage(r, PT_MINIONS_MSG_CHANGED, nullptr, &changed);
  EXPECT_EQ(changed, 1u);
  FrameSendMessage(r, PT_MINIONS_MSG_CHANGED, nullptr, &changed);
  EXPECT_EQ(changed, 0u);
  // Agent 11's flags went: it still leaves the second group.
  W().flags.erase(11);
  AgentGone(0, 11);
  EXPECT_EQ(Rows(r, 2), 0u);
  EXPECT_FALSE(Shown(r, 5));
  // Agent 10 now reads as a second-group agent: it leaves the first.
  W().flags[10] = 0x4000;
  AgentGone(0, 10);
  EXPECT_EQ(Rows(r, 1), 1u);
  EXPECT_TRUE(Shown(r, 4));  // the other row keeps the header
  AgentGone(0, 12);
  EXPECT_FALSE(Shown(r, 4));
  AgentGone(0, 12);  // gone already: nothing
  // The filtered roster lists only agents flagged 0x400.
  const FrameId f = FrameCreate(m_parent, 0x1300, 6, PtMinionRosterProc, 0, nullptr);
  Agent(0, 12);
  Agent(0, 14);
  EXPECT_EQ(Rows(f, 1), 1u);
  EXPECT_TRUE(FrameGetChild(FrameGetChild(f, 1), 14));
}

TEST_F(PartySearchFrames, MinionWindowHoldsTheRosterAndLeavesClosingToTheView) {
  W().flags   = {{10, 0x100}};
  W().minions = {10};
  const FrameId w = Make(GmPartyMinionsProc);
  ASSERT_TRUE(w);
  FrameId view = FrameGetChild(w, 0), roster = 0;
  ASSERT_TRUE(view);
  FrameSendMessage(view, CTL_VIEW_MSG_GET_PAGE, nullptr, &roster);
  EXPECT_EQ(Rows(roster, 1), 1u);
  uint32_t veto = 0;
  IFrame::Send(IFrame::Get(w), FRAME_MSG_QUERY_CLOSE, nullptr, &veto);
  EXPECT_EQ(s_notes, (std::vector<uint32_t>{6}));
}

namespace {
PartyBattle Battle(uint32_t index, uint32_t type, uint32_t tournament = 0) {
  PartyBattle b  = {};
  b.index        = index;
  b.type         = type;
  b.tournamentId = tournament;
  b.name[0]      = L'B';
  return b;
}
FrameId List(FrameId guide) {
  FrameId page = 0;
  FrameSendMessage(FrameGetChild(guide, 5), CTL_VIEW_MSG_GET_PAGE, nullptr, &page);
  return page;
}
std::vector<int32_t> Order(FrameId list) {
  std::vector<int32_t> codes;
  for (FrameId c = FrameGetRelative(list, FRAME_REL_CHILD_FIRST, 0); c; c = FrameGetRelative(list, FRAME_REL_CHILD_NEXT, c))
    codes.push_back(FrameGetChildCode(c));
  return codes;
}
}  // namespace

// Types 8 and 9 are never listed; the rest sort by kind (tournaments
// first); the enter button needs a name for type 3 and Enter in the name
// box presses it; the typed name is kept for the next opening.
TEST_F(PartySearchFrames, BattleGuideListsSortsAndEntersWithAName) {
  MissionCliTournament t6 = {};
  t6.id                   = 60;
  W().tourns[60]          = &t6;
  W().battles = {Battle(1, 0), Battle(2, 3), Battle(3, 8), Battle(4, 6, 60), Battle(5, 9), Battle(6, 2)};
  const FrameId g = Make(GmPartyBattleProc);
  ASSERT_TRUE(g);
  const FrameId list = List(g), enter = FrameGetChild(g, 0), edit = FrameGetChild(g, 4);
  ASSERT_TRUE(list && enter && edit);
  EXPECT_EQ(Order(list), (std::vector<int32_t>{4, 1, 2, 6}));
  EXPECT_FALSE(FrameIsEnabled(enter));
  EXPECT_FALSE(FrameIsShown(edit));
  CtlFrameListSelectItem(list, 2);
  EXPECT_TRUE(FrameIsShown(edit));
  EXPECT_FALSE(FrameIsEnabled(enter));
  FrameNotify(edit, CTL_EDIT_NOTIFY_ENTER, 0, nullptr);  // not enabled: nothing
  EXPECT_EQ(Sent(), Calls{});
  for (const wchar_t* c = L"Lions"; *c; ++c) {  // typed
    FrameCharRecord ch = {(uint32_t)*c, 1, 0};
    IFrame::Send(IFrame::Get(edit), FRAME_MSG_CHAR, &ch, nullptr);
  }
  EXPECT_TRUE(FrameIsEnabled(enter));
  CtlFrameListSelectItem(list, 4);
  EXPECT_FALSE(FrameIsShown(edit));
  EXPECT_TRUE(FrameIsShown(FrameGetChild(g, 2)));
  FrameSendMessage(FrameGetChild(g, 2), CTL_BTN_MSG_CLICK, nullptr, nullptr);
  EXPECT_EQ(W().broadcasts, (std::vector<uint32_t>{60}));
  CtlFrameListSelectItem(list, 2);
  FrameNotify(edit, CTL_EDIT_NOTIFY_ENTER, 0, nullptr);
  EXPECT_EQ(Sent(), (Calls{"JoinBattle 2 'Lions'"}));
  EXPECT_FALSE(FrameIsValid(g));
  // The name and the battle's kind are remembered.
  EXPECT_EQ(s_context.battleListA.Count(), 5u);
  EXPECT_EQ(s_context.partyBattleKind, 3u);
  const FrameId again = Make(GmPartyBattleProc);
  int32_t       sel   = 0;
  EXPECT_TRUE(CtlFrameListGetSelection(List(again), &sel));
  EXPECT_EQ(sel, 2);
  EXPECT_TRUE(FrameIsEnabled(FrameGetChild(again, 0)));
  // Closing cancels a pending entry.
  uint32_t veto = 1;
  IFrame::Send(IFrame::Get(again), FRAME_MSG_QUERY_CLOSE, nullptr, &veto);
  EXPECT_EQ(veto, 0u);
  EXPECT_EQ(Sent(), (Calls{"CancelEnterMission"}));
}

// A tournament asks for confirmation and enters on it; a ticket of type 1
// or an unknown tournament cannot be entered; the confirmation closes
// when its tournament leaves the battles.
TEST_F(PartySearchFrames, BattleGuideTournamentConfirmation) {
  MissionCliTournament t7 = {}, t8 = {};
  t7.id = 70, t8.id = 71, t8.ticketType = 1;
  W().tourns  = {{70, &t7}, {71, &t8}};
  W().kind    = PT_BATTLE_KIND_ARENA;
  W().battles = {Battle(1, 7, 70), Battle(2, 7, 71), Battle(3, 7, 99)};
  const FrameId g = Make(GmPartyBattleProc);
  ASSERT_TRUE(g);
  const FrameId list = List(g), enter = FrameGetChild(g, 0);
  CtlFrameListSelectItem(list, 2);
  EXPECT_FALSE(FrameIsEnabled(enter));
  CtlFrameListSelectItem(list, 3);
  EXPECT_FALSE(FrameIsEnabled(enter));
  CtlFrameListSelectItem(list, 1);
  ASSERT_TRUE(FrameIsEnabled(enter));
  FrameSendMessage(enter, CTL_BTN_MSG_CLICK, nullptr, nullptr);
  const FrameId box = FrameGetChild(g, 3);
  ASSERT_TRUE(box);
  EXPECT_EQ(FrameGetUserData(box), 70u);
  // The box draws above the list's items (they would otherwise cover it).
  {
    uint32_t      count = 0;
    Frame* const* order = FrCacheGetDrawList(&count);
    uint32_t      boxDepth = 0, itemDepth = 0;
    for (uint32_t i = 0; i < count; ++i) {
      const FrameId id = FrameGetId(order[i]);
      if (id == box)
        boxDepth = FrCacheGetDepth(order[i]);
      else if (FrameIsAncestorOf(list, id))
        itemDepth = std::max(itemDepth, FrCacheGetDepth(order[i]));
    }
    EXPECT_GT(itemDepth, 0u);
    EXPECT_GT(boxDepth, itemDepth);
  }
  EXPECT_EQ(Sent(), Calls{});
  // The tournament leaves: the box closes.
  W().battles[0].index = 0;
  FrameBroadcastMessage(UI_MSG_PARTY_BATTLES, nullptr, nullptr);
  EXPECT_FALSE(FrameGetChild(g, 3));
  W().battles[0].index = 1;
  FrameBroadcastMessage(UI_MSG_PARTY_BATTLES, nullptr, nullptr);
  CtlFrameListSelectItem(List(g), 1);
  FrameSendMessage(FrameGetChild(g, 0), CTL_BTN_MSG_CLICK, nullptr, nullptr);
  FrameNotify(FrameGetChild(g, 3), DLG_MSG_NOTIFY_YES, 0, nullptr);
  EXPECT_EQ(Sent(), (Calls{"JoinBattle 1 ''"}));
  EXPECT_FALSE(FrameIsValid(g));
}

// Opened in an outpost of another kind the guide closes itself.
TEST_F(PartySearchFrames, BattleGuideElsewhereCloses) {
  W().kind    = 5;
  W().battles = {Battle(1, 0)};
  const FrameId g = FrameCreate(m_parent, 0x300, 5, GmPartyBattleProc, 0, nullptr);
  EXPECT_FALSE(g && FrameIsValid(g));
}
}  // namespace

// ---- the party search ----
namespace {
struct Search {
  bool                                 leader = true;
  uint32_t                             ownId = 0, district = 3, language = 1, territory = 0, size = 2, limit = 8;
  std::map<uint32_t, PartySearchEntry> entries;
  std::map<uint32_t, bool>             to, from;
  std::vector<uint32_t>                henchmen;      // available
  std::vector<PartyHenchman>           partyHench;    // in the own party
  std::vector<CharCliPoolHero>         pool;
  std::map<uint32_t, CharCliHeroData>  heroData;
  std::map<uint32_t, uint32_t>         prefs;
  std::vector<std::wstring>            whispers, votes;
};
Search& S() {
  static Search s;
  return s;
}
PartySearchEntry Ad(uint32_t id, uint32_t type, uint32_t members, const wchar_t* leader, uint32_t language = 1) {
  PartySearchEntry e = {};
  e.entryId          = id;
  e.value1           = type;
  e.district         = 3;
  e.language         = language;
  e.value3           = members;
  for (uint32_t i = 0; i < 20 && leader[i]; ++i)
    e.leaderName[i] = leader[i];
  return e;
}
}  // namespace

uint32_t                PartyCliSearchGetOwnId() { return S().ownId; }
const PartySearchEntry* PartyCliSearchGetEntry(uint32_t id) {
  auto it = S().entries.find(id);
  return it == S().entries.end() ? nullptr : &it->second;
}
const PartySearchEntry* PartyCliSearchEnumEntries(uint32_t* index) {
  uint32_t i = 0;
  for (auto& e : S().entries)
    if (i++ == *index) {
      ++*index;
      return &e.second;
    }
  return nullptr;
}
bool PartyCliSearchInSet1(uint32_t id) { return S().to[id]; }
bool PartyCliSearchInSet2(uint32_t id) { return S().from[id]; }
bool PartyCliIsLeader() { return S().leader; }
bool PartyCliGetMissionMode() { return false; }
const PartyHenchman* PartyCliGetHenchmanEntry(uint32_t party, uint32_t i) {
  return !party && i < S().partyHench.size() ? &S().partyHench[i] : nullptr;
}
void PartyCliSearchAction1(uint32_t id) { Call("Request " + Str(id)); }
void PartyCliSearchAction2(uint32_t id) { Call("Withdraw " + Str(id)); }
void PartyCliSearchSetValue(uint32_t v) { Call("SetType " + Str(v)); }
void PartyCliAdvertise(uint32_t type, const wchar_t* text, uint32_t id) {
  std::string s;
  for (const wchar_t* c = text; *c; ++c)
    s += (char)*c;
  Call("Advertise " + Str(type) + " '" + s + "' " + Str(id));
}
void     PartyCliWithdrawAdvert() { Call("Cancel"); }
void     PartyCliAddHenchman(uint32_t a) { Call("InviteAgent " + Str(a)); }
void     PartyCliKickHenchman(uint32_t a) { Call("KickHenchman " + Str(a)); }
void     CharCliAddHero(uint32_t h) { Call("AddHero " + Str(h)); }
void     CharCliKickHero(uint32_t h) { Call("KickHero " + Str(h)); }
uint32_t CharCliEnumHenchmen(uint32_t* index) {
  return *index < S().henchmen.size() ? S().henchmen[(*index)++] : 0;
}
const CharCliPoolHero* CharCliHeroEnumPool(uint32_t* cursor) {
  return *cursor < S().pool.size() ? &S().pool[(*cursor)++] : nullptr;
}
const CharCliHeroData* CharCliGetHeroData(uint32_t hero) {
  auto it = S().heroData.find(hero);
  return it == S().heroData.end() ? nullptr : &it->second;
}
const CharCliActiveHero* CharCliEnumActiveHeroes(uint32_t* index) {
  static CharCliActiveHero h;
  uint32_t                 i = 0;
  for (auto& d : S().heroData)
    if (d.second.agent && i++ == *index) {
      ++*index;
      h      = CharCliActiveHero{};
      h.hero = d.first;
      return &h;
    }
  return nullptr;
}
const wchar_t* CharCliGetCharacterName(uint32_t agent) { return TextEncode(4000 + agent); }
const wchar_t* GmAgentProfessionText(uint32_t, bool) { return TextEncode(1); }
const wchar_t* GmProfessionText(uint32_t, uint32_t, int32_t) { return TextEncode(1); }
uint32_t       ChatFilterApply(wchar_t*, uint32_t) { return 0; }
uint32_t       PrefGetChatFilterLevel() { return 0; }
uint32_t       PrefGetFlag(uint32_t pref) { return S().prefs[pref]; }
void           PrefSetFlag(uint32_t pref, uint32_t value) { S().prefs[pref] = value; }
uint32_t       LangGetNameText(uint32_t l) { return 500 + l; }
uint32_t       LangGetAltNameText(uint32_t l) { return 600 + l; }
uint32_t       GcApiGetTerritory() { return S().territory; }
uint32_t       MissionCliGetDistrictValue() { return S().district; }
uint32_t       MissionCliGetDistrictLanguage() { return S().language; }
uint32_t       MissionCliGetMissionId() { return 5; }
const ConstMission* ConstMissionFind(uint32_t) {
  static ConstMission row;
  row              = ConstMission{};
  row.maxPartySize = S().limit;
  return &row;
}
const wchar_t* PtGetLeaderName(uint32_t) { return TextEncode(3); }
uint32_t       PtGetPartySizeNoHenchmen(uint32_t) { return S().size; }
uint32_t       PtGetMissionPartySize() { return S().limit; }
int            GmCtlEditProc(const FrameMsgHdr* hdr, void* data, void* result) {
  if (hdr->msgId == FRAME_MSG_QUERY_BASE) {
    *static_cast<FrameBaseQuery*>(data)->baseProc = CtlEditProc;
    return 1;
  }
  return FrameCallNextProc(hdr, data, result);
}

namespace {
int Listener(const FrameMsgHdr* hdr, void* data, void* result) {
  if (hdr->msgId == 0x10000090 && data)
    S().whispers.push_back(static_cast<const wchar_t*>(data));
  if (hdr->msgId == 0x1000006D && data)
    S().votes.push_back(static_cast<const wchar_t* const*>(data)[1]);
  return FrameCallNextProc(hdr, data, result);
}

class PartySearchWindow : public PartySearchFrames {
 protected:
  void SetUp() override {
    PartySearchFrames::SetUp();
    S()                       = Search();
    W().kind                  = 0;  // an outpost
    s_context.partySearchTab  = 0;
    m_listener                = FrameCreate(m_root, 0, 2, Listener, 0, nullptr);
    FrameRegisterMessage(m_listener, 0x10000090);
    FrameRegisterMessage(m_listener, 0x1000006D);
  }
  FrameId Window() {
    const FrameId w = FrameCreate(m_parent, 0x300, 5, GmPartySearchProc, 0, nullptr);
    if (w)
      FrameSetRectOrigin(w, FramePoint{0, 0}, FramePoint{600, 400});
    return w;
  }
  static FrameId Page(FrameId w, uint32_t p) { return CtlPageGetPageFrame(FrameGetChild(w, 13), (int32_t)p); }
  static FrameId Category(FrameId w, uint32_t type) {
    FrameId list = 0;
    FrameSendMessage(FrameGetChild(Page(w, 0), 1), CTL_VIEW_MSG_GET_PAGE, nullptr, &list);
    return list ? FrameGetChild(list, (int32_t)type) : 0;
  }
  static std::vector<int32_t> Entries(FrameId w, uint32_t type) {
    const FrameId c = Category(w, type);
    return c ? Order(FrameGetChild(c, 1)) : std::vector<int32_t>{};
  }
  static void Select(FrameId w, uint32_t type, uint32_t id) {
    CtlFrameListSelectItem(FrameGetChild(Category(w, type), 1), (int32_t)id);
  }
  static bool Enabled(FrameId w, uint32_t b) {
    const FrameId f = FrameGetChild(w, (int32_t)b);
    return f && FrameIsShown(f) && FrameIsEnabled(f);
  }
  static bool Shown(FrameId w, uint32_t b) {
    const FrameId f = FrameGetChild(w, (int32_t)b);
    return f && FrameIsShown(f);
  }
  static void Press(FrameId w, uint32_t b) { FrameSendMessage(FrameGetChild(w, (int32_t)b), CTL_BTN_MSG_CLICK, nullptr, nullptr); }
  FrameId m_listener = 0;
};

// Advertisements by category and order; a type without a category is
// skipped; requests move an entry up; the merge button follows the size
// limit; a removed selection leaves no buttons.
TEST_F(PartySearchWindow, PartiesCategoriesRequestsAndButtons) {
  S().entries[4] = Ad(4, 1, 2, L"Aria");
  S().entries[5] = Ad(5, 1, 7, L"Bram");
  S().entries[6] = Ad(6, 2, 1, L"Cato");
  S().entries[7] = Ad(7, 6, 1, L"Dax");  // no category
  S().entries[5].value5 = 1;
  S().entries[4].value5 = 2;
  const FrameId w = Window();
  ASSERT_TRUE(w);
  EXPECT_EQ(Entries(w, 1), (std::vector<int32_t>{5, 4}));
  EXPECT_EQ(Entries(w, 2), (std::vector<int32_t>{6}));
  EXPECT_FALSE(FrameIsShown(Category(w, 0)));
  EXPECT_TRUE(FrameIsShown(Category(w, 1)));
  // The first shown entry (display order 1, 2, 0, 4, 3) is selected: too big to merge.
  EXPECT_TRUE(Shown(w, PT_SEARCH_BTN_MERGE));
  EXPECT_FALSE(Enabled(w, PT_SEARCH_BTN_MERGE));
  EXPECT_TRUE(Enabled(w, PT_SEARCH_BTN_WHISPER));
  EXPECT_TRUE(Enabled(w, PT_SEARCH_BTN_VOTE));
  // A double click presses nothing: merge disabled, accept hidden.
  FrameNotify(FrameGetChild(FrameGetChild(Category(w, 1), 1), 5), PT_SEARCH_ITEM_NOTIFY_DOUBLE, 0, nullptr);
  EXPECT_EQ(Sent(), Calls{});
  Select(w, 2, 6);
  EXPECT_TRUE(Enabled(w, PT_SEARCH_BTN_MERGE));
  EXPECT_TRUE(Entries(w, 1).size() == 2);
  Press(w, PT_SEARCH_BTN_MERGE);  // no own advertisement: advertise asking party 6
  EXPECT_EQ(Sent(), (Calls{"Advertise 1 '' 6"}));
  // A request from party 4 moves it first and offers accept and decline.
  S().from[4] = true;
  uint32_t id = 4;
  FrameBroadcastMessage(UI_MSG_PARTY_SEARCH_PAIRED2, &id, nullptr);
  EXPECT_EQ(Entries(w, 1), (std::vector<int32_t>{4, 5}));
  Select(w, 1, 4);
  FrameLayoutPass();
  {
    // The buttons shown now have their places along the bottom.
    MathRect r = {};
    FrameGetRect(&r, FrameGetChild(w, PT_SEARCH_BTN_ACCEPT));
    EXPECT_GT(r.x1 - r.x0, 99.0f);
    EXPECT_GT(r.y1 - r.y0, 0.0f);
  }
  EXPECT_TRUE(Enabled(w, PT_SEARCH_BTN_ACCEPT));
  EXPECT_TRUE(Enabled(w, PT_SEARCH_BTN_DECLINE));
  EXPECT_FALSE(Shown(w, PT_SEARCH_BTN_MERGE));
  FrameNotify(FrameGetChild(FrameGetChild(Category(w, 1), 1), 4), PT_SEARCH_ITEM_NOTIFY_DOUBLE, 0, nullptr);
  Press(w, PT_SEARCH_BTN_DECLINE);
  EXPECT_EQ(Sent(), (Calls{"Request 4", "Withdraw 4"}));
  // A request naming an entry never listed is skipped.
  id = 77;
  FrameBroadcastMessage(UI_MSG_PARTY_SEARCH_PAIRED1, &id, nullptr);
  // The server removes the selected advertisement: no selection, no buttons.
  S().entries.erase(4);
  id = 4;
  FrameBroadcastMessage(UI_MSG_PARTY_SEARCH_REMOVE, &id, nullptr);
  EXPECT_EQ(Entries(w, 1), (std::vector<int32_t>{5}));
  EXPECT_FALSE(Shown(w, PT_SEARCH_BTN_WHISPER));
  EXPECT_FALSE(Shown(w, PT_SEARCH_BTN_ACCEPT));
  // The last entry of a category hides it.
  S().entries.erase(6);
  id = 6;
  FrameBroadcastMessage(UI_MSG_PARTY_SEARCH_REMOVE, &id, nullptr);
  EXPECT_FALSE(FrameIsShown(Category(w, 2)));
}

// The realm's answer to a merge request shows the withdraw button in the
// merge button's place along the right, nothing else changing in the
// window: the row is laid out again, so that the button does not stay at
// the window's origin under the whisper button (where a click hits the
// whisper).
TEST_F(PartySearchWindow, ButtonsShownByARequestTakeTheirPlaces) {
  S().entries[4] = Ad(4, 1, 2, L"Aria");
  const FrameId w = Window();
  ASSERT_TRUE(w);
  Select(w, 1, 4);
  FrameLayoutPass();
  ASSERT_TRUE(Enabled(w, PT_SEARCH_BTN_MERGE));
  auto rect = [&](uint32_t b) {
    MathRect r = {};
    FrameGetRect(&r, FrameGetChild(w, (int32_t)b));
    return r;
  };
  const MathRect merge = rect(PT_SEARCH_BTN_MERGE), close = rect(PT_SEARCH_BTN_CLOSE);
  EXPECT_EQ(merge.x1, close.x0);
  S().to[4]   = true;
  uint32_t id = 4;
  FrameBroadcastMessage(UI_MSG_PARTY_SEARCH_PAIRED1, &id, nullptr);
  FrameLayoutPass();
  ASSERT_TRUE(Enabled(w, PT_SEARCH_BTN_WITHDRAW));
  ASSERT_FALSE(Shown(w, PT_SEARCH_BTN_MERGE));
  const MathRect withdraw = rect(PT_SEARCH_BTN_WITHDRAW), whisper = rect(PT_SEARCH_BTN_WHISPER);
  EXPECT_EQ(withdraw.x1, close.x0);
  EXPECT_EQ(withdraw.y0, close.y0);
  EXPECT_GT(withdraw.x1 - withdraw.x0, 99.0f);
  EXPECT_LE(whisper.x1, withdraw.x0);
  // Withdrawn: merge again in the same place.
  S().to[4] = false;
  FrameBroadcastMessage(UI_MSG_PARTY_SEARCH_UNPAIRED, &id, nullptr);
  FrameLayoutPass();
  ASSERT_TRUE(Shown(w, PT_SEARCH_BTN_MERGE));
  EXPECT_EQ(rect(PT_SEARCH_BTN_MERGE).x1, close.x0);
  Press(w, PT_SEARCH_BTN_MERGE);
  EXPECT_EQ(Sent(), (Calls{"Advertise 1 '' 4"}));
}

// The leader name of 20 units without a terminator reaches the whisper
// and the vote bounded; another district disables the vote.
TEST_F(PartySearchWindow, WhisperAndVoteTakeTheBoundedLeaderName) {
  S().leader     = false;
  S().entries[4] = Ad(4, 1, 2, L"ABCDEFGHIJKLMNOPQRSTUVWXYZ");
  S().entries[4].district = 9;
  const FrameId w = Window();
  ASSERT_TRUE(w);
  EXPECT_FALSE(FrameIsShown(FrameGetChild(w, 11)));  // no advertising row
  EXPECT_FALSE(Shown(w, PT_SEARCH_BTN_MERGE));
  EXPECT_TRUE(Shown(w, PT_SEARCH_BTN_VOTE));
  EXPECT_FALSE(Enabled(w, PT_SEARCH_BTN_VOTE));
  Press(w, PT_SEARCH_BTN_WHISPER);
  ASSERT_EQ(S().whispers.size(), 1u);
  EXPECT_EQ(S().whispers[0], L"ABCDEFGHIJKLMNOPQRST");
  S().entries[4].district = 3;
  FrameBroadcastMessage(UI_MSG_PARTY_LEADER, nullptr, nullptr);
  Press(w, PT_SEARCH_BTN_VOTE);
  ASSERT_EQ(S().votes.size(), 1u);
  EXPECT_EQ(S().votes[0], L"ABCDEFGHIJKLMNOPQRST");
}

// Heroes listed by profession (others left out), henchmen added and
// removed; the last henchman going moves to the next enabled tab.
TEST_F(PartySearchWindow, HeroesAndHenchmen) {
  S().pool     = {{30, 0, 3, 0, 5}, {31, 0, 1, 0, 5}, {32, 0, 0, 0, 5}, {33, 0, 11, 0, 5}};
  S().heroData[30] = CharCliHeroData{};
  S().heroData[31] = CharCliHeroData{};
  S().heroData[31].agent = 600;  // in the party
  S().heroData[32] = CharCliHeroData{};
  S().heroData[32].agent = 601;  // active, of profession 0: no entry to mark (skipped)
  S().henchmen = {500, 501};
  S().limit    = 1;  // no party search: the parties' tab is disabled
  s_context.partySearchTab = 2;
  const FrameId w = Window();
  ASSERT_TRUE(w);
  FrameId list = 0;
  FrameSendMessage(FrameGetChild(Page(w, 1), 1), CTL_VIEW_MSG_GET_PAGE, nullptr, &list);
  EXPECT_EQ(Order(list), (std::vector<int32_t>{31, 30}));
  FrameId hlist = 0;
  FrameSendMessage(FrameGetChild(Page(w, 2), 1), CTL_VIEW_MSG_GET_PAGE, nullptr, &hlist);
  EXPECT_EQ(Order(hlist), (std::vector<int32_t>{500, 501}));
  CtlFrameListSelectItem(hlist, 501);
  EXPECT_TRUE(Enabled(w, PT_SEARCH_BTN_HENCH_ADD));
  EXPECT_FALSE(Enabled(w, PT_SEARCH_BTN_REMOVE));
  FrameNotify(FrameGetChild(hlist, 501), PT_SEARCH_ITEM_NOTIFY_DOUBLE, 0, nullptr);
  EXPECT_EQ(Sent(), (Calls{"InviteAgent 501"}));
  // A henchman leaving that was never listed is skipped.
  uint32_t agent = 999;
  FrameBroadcastMessage(CHAR_UI_HENCHMAN_REMOVED, reinterpret_cast<void*>(uintptr_t(agent)), nullptr);
  // Both go: the heroes' tab takes over.
  S().henchmen.clear();
  for (uint32_t a : {500u, 501u}) {
    agent = a;
    FrameBroadcastMessage(CHAR_UI_HENCHMAN_REMOVED, reinterpret_cast<void*>(uintptr_t(agent)), nullptr);
  }
  EXPECT_EQ(s_context.partySearchTab, 1u);
  CtlFrameListSelectItem(list, 31);
  EXPECT_TRUE(Enabled(w, PT_SEARCH_BTN_REMOVE));
  Press(w, PT_SEARCH_BTN_REMOVE);
  CtlFrameListSelectItem(list, 30);
  Press(w, PT_SEARCH_BTN_HERO_ADD);
  EXPECT_EQ(Sent(), (Calls{"KickHero 31", "AddHero 30"}));
  // Hero 30 joins once the list is laid out: its in-party text takes its
  // place at the entry's right, clear of the name.
  FrameLayoutPass();
  S().heroData[30].agent = 602;
  CharCliActiveHero joined = {};
  joined.hero              = 30;
  joined.agent             = 602;
  FrameBroadcastMessage(CHAR_UI_HERO_ACTIVATED, &joined, nullptr);
  FrameLayoutPass();
  {
    const FrameId item = FrameGetChild(list, 30), in = FrameGetChild(item, 1), name = FrameGetChild(item, 0);
    ASSERT_TRUE(in && FrameIsShown(in));
    MathRect ri = {}, rt = {}, rn = {};
    FrameGetRect(&ri, item);
    FrameGetRect(&rt, in);
    FrameGetRect(&rn, name);
    EXPECT_NEAR(rt.x1, ri.x1 - 4, 0.5f);
    EXPECT_LE(rn.x1, rt.x0 + 0.5f);
  }
}
}  // namespace
